#pragma once

// The worker thread of one background task; it deletes itself after its end.

#include "comm/s3backgroundtaskeventmodel.h"

#include <core/s3threadbase.h>

#include <mutex>

class s3BackgroundTaskThread : public s3ThreadBase
{
public:
    // Named "s3BackgroundTaskThread-<address>"; started by startTask.
    s3BackgroundTaskThread(s3BackgroundTaskEventModel* model, s3BackgroundTaskEventModel::Task task);

    // A model that goes away first lets go of its thread; once this returns, the
    // thread never touches the model again.
    void forgetModel();

protected:
    void run() override;

private:
    void terminated();

    std::mutex m_modelLock;
    s3BackgroundTaskEventModel* m_model;
    s3BackgroundTaskEventModel::Task m_task;
    bool m_taskOk = false;
    s3String m_taskText;
};
