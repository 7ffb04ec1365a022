#pragma once

// A modal server service that waits for one blocking task (a program run, a
// shell open) in a worker thread while the main thread's event loop goes on.

#include "comm/s3callbackeventmodel.h"

#include <QPointer>

#include <functional>

class s3BackgroundTaskThread;

class s3BackgroundTaskEventModel : public s3CallbackEventModel
{
    Q_OBJECT
public:
    // The blocking work: true on success, else the error text in the argument.
    using Task = std::function<bool(s3String* text)>;

    explicit s3BackgroundTaskEventModel(connection* con = nullptr, QObject* parent = nullptr);
    // Never waits for a task that still runs (a program may run for hours): the
    // task goes on in its thread and its end finds nobody.
    ~s3BackgroundTaskEventModel() override;

    // Starts the worker thread with the model's task; subclasses call it last in
    // their constructor.
    bool startTask();
    bool isStarted() const { return m_started; }

    // In the worker thread after the task: stores the result and ends the model.
    // The end reaches the main thread queued, so that it finds the connection to
    // finished that the creator makes after the constructor.
    void finishTask(bool taskOk, const s3String& taskText);

protected:
    // The task, made in the main thread from copies of the model's inputs: it
    // runs on when the model ends first, so it must not reach back into it.
    virtual Task task() const = 0;

private:
    bool m_started = false;
    QPointer<s3BackgroundTaskThread> m_thread;
};
