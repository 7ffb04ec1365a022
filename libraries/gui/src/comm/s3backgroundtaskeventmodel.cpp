/*
 * Links a model to a worker thread that runs the task its subclass supplies. The result is stored
 * from the worker, and the model's end is then queued to its own thread.
 */
#include "comm/s3backgroundtaskeventmodel.h"

#include "comm/s3backgroundtaskthread.h"

#include <core/s3handoff.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
void trace(const char* what, const void* self)
{
    if (glob::testFlags()->contains(123))
        s3TestausProxy::instance()->write(
            s3Literal("%1(this=%2)").arg(QString::fromLatin1(what), s3String::hex(self)));
}
} // namespace

s3BackgroundTaskEventModel::s3BackgroundTaskEventModel(connection* con, QObject* parent)
    : s3CallbackEventModel(con, parent)
{
    trace("s3BackgroundTaskEventModel::s3BackgroundTaskEventModel", this);
}

s3BackgroundTaskEventModel::~s3BackgroundTaskEventModel()
{
    // Waits only while the thread hands over a result that is just done.
    if (!m_thread.isNull())
        m_thread->forgetModel();
    trace("s3BackgroundTaskEventModel::~s3BackgroundTaskEventModel", this);
}

bool s3BackgroundTaskEventModel::startTask()
{
    m_started = false;
    // task() is virtual, so subclasses call this from their own constructor, after their fields
    // are set.
    auto* thread = new s3BackgroundTaskThread(this, task());
    m_thread = thread;
    m_started = thread->start();
    if (!m_started) {
        // Without a running thread the pointer is cleared, so the destructor has nothing to detach
        // from.
        m_thread = nullptr;
        delete thread;
    }
    return m_started;
}

void s3BackgroundTaskEventModel::finishTask(bool taskOk, const s3String& taskText)
{
    setCallbackResult(taskOk, taskText);
    try {
        // The result is stored before this is queued, so endModel() finds it. Qt discards the
        // queued call if the model is destroyed first.
        QMetaObject::invokeMethod(this, s3HandOff([this] { endModel(); }), Qt::QueuedConnection);
    } catch (...) {
        // The end of a model never takes the worker thread down.
    }
}
