#pragma once

// A modal server service that waits for one blocking task (a program run, a
// shell open) in a worker thread while the main thread's event loop goes on.

#include "comm/s3callbackeventmodel.h"

#include <QPointer>

class s3BackgroundTaskThread;

class s3BackgroundTaskEventModel : public s3CallbackEventModel
{
    Q_OBJECT
public:
    explicit s3BackgroundTaskEventModel(connection* con = nullptr, QObject* parent = nullptr);
    // Waits for a task that still runs: the task works on this object.
    ~s3BackgroundTaskEventModel() override;

    // Starts the worker thread; subclasses call it last in their constructor.
    bool startTask();
    bool isStarted() const { return m_started; }

    // Runs in the worker thread and writes taskOk and taskText.
    virtual void task() = 0;
    // In the worker thread after the task: stores the result and ends the model.
    // The end reaches the main thread queued, so that it finds the connection to
    // finished that the creator makes after the constructor.
    void finishTask();

protected:
    // Subclasses call it first in their destructor, before their inputs go.
    void waitForTask();

    bool taskOk = false;
    s3String taskText;

private:
    bool m_started = false;
    QPointer<s3BackgroundTaskThread> m_thread;
};
