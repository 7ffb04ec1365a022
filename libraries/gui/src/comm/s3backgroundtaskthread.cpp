/*
 * Runs one blocking task in a worker thread and hands its result to the model that started it, as
 * long as that model is still attached. run() keeps the result in the thread's own members, and
 * the finished signal then calls terminated(), which delivers it and cleans up. forgetModel() and
 * terminated() share one lock, so the model cannot go away in the middle of the delivery.
 */
#include "comm/s3backgroundtaskthread.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
void trace(const char* what, const void* self)
{
    if (glob::testFlags()->contains(110))
        s3TestausProxy::instance()->write(
            s3Literal("%1(this=%2)").arg(QString::fromLatin1(what), s3String::hex(self)));
}
} // namespace

s3BackgroundTaskThread::s3BackgroundTaskThread(s3BackgroundTaskEventModel* model,
                                               s3BackgroundTaskEventModel::Task task)
    : s3ThreadBase(true), m_model(model), m_task(std::move(task))
{
    setObjectName(s3Literal("s3BackgroundTaskThread-%1").arg(s3String::hex(static_cast<const void*>(this))));
    // Runs in the worker thread, after run() has returned.
    connect(
        this, &QThread::finished, this, [this] { terminated(); }, Qt::DirectConnection);
}

void s3BackgroundTaskThread::forgetModel()
{
    std::lock_guard<std::mutex> lock(m_modelLock);
    m_model = nullptr;
}

void s3BackgroundTaskThread::run()
{
    trace("s3BackgroundTaskThread::run", this);
    // An empty task leaves m_taskOk false and ends as a failure without text.
    if (m_task)
        m_taskOk = m_task(&m_taskText);
    runFinish();
}

void s3BackgroundTaskThread::terminated()
{
    trace("s3BackgroundTaskThread::terminated", this);
    {
        // The lock is held during finishTask() and is not recursive, so finishTask() must not lead
        // back into forgetModel() on this thread.
        std::lock_guard<std::mutex> lock(m_modelLock);
        if (m_model != nullptr)
            m_model->finishTask(m_taskOk, m_taskText);
    }
    cleanUp();
}
