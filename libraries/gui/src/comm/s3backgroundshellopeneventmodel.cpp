#include "comm/s3backgroundshellopeneventmodel.h"

#include <core/s3shellopen.h>

s3BackgroundShellOpenEventModel::s3BackgroundShellOpenEventModel(connection* con, s3EventModel* waitingModel,
                                                                 const s3String& fileNameOrURL,
                                                                 const s3String& operation,
                                                                 const s3String& parameters,
                                                                 const s3String& einmalPw, int waitMs,
                                                                 QObject* parent)
    : s3BackgroundTaskEventModel(con, parent), m_waitingModel(waitingModel), m_fileNameOrURL(fileNameOrURL),
      m_operation(operation), m_parameters(parameters), m_einmalPw(einmalPw), m_waitMs(waitMs)
{
    startTask();
}

s3BackgroundShellOpenEventModel::~s3BackgroundShellOpenEventModel() { waitForTask(); }

void s3BackgroundShellOpenEventModel::task()
{
    taskOk = s3ShellOpen(m_waitingModel.data(), m_fileNameOrURL, m_operation, m_parameters, m_einmalPw, m_waitMs,
                         &taskText);
}
