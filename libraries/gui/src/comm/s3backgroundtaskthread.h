#pragma once

// The worker thread of one background task; it deletes itself after its end.

#include <core/s3threadbase.h>

#include <atomic>

class s3BackgroundTaskEventModel;

class s3BackgroundTaskThread : public s3ThreadBase
{
public:
    // Named "s3BackgroundTaskThread-<address>"; started by startTask.
    explicit s3BackgroundTaskThread(s3BackgroundTaskEventModel* model);

    // A model that goes away first lets go of its thread.
    void forgetModel() { m_model = nullptr; }

protected:
    void run() override;

private:
    void terminated();

    std::atomic<s3BackgroundTaskEventModel*> m_model;
};
