#include "comm/s3backgroundexecuteprogrameventmodel.h"

#include <core/s3executeprogram.h>

s3BackgroundExecuteProgramEventModel::s3BackgroundExecuteProgramEventModel(connection* con, const s3String& progName,
                                                                           const s3String& progArgs,
                                                                           const s3String& einmalPw, QObject* parent)
    : s3BackgroundTaskEventModel(con, parent), m_progName(progName), m_progArgs(progArgs), m_einmalPw(einmalPw)
{
    startTask();
}

s3BackgroundExecuteProgramEventModel::~s3BackgroundExecuteProgramEventModel() { waitForTask(); }

void s3BackgroundExecuteProgramEventModel::task()
{
    taskOk = s3ExecuteProgram(m_progName, m_progArgs, m_einmalPw, true, &taskText);
}
