/*
 * Packs a program start into a task for the worker thread and launches it as soon as the model is
 * constructed.
 */
#include "comm/s3backgroundexecuteprogrameventmodel.h"

#include <core/s3executeprogram.h>

s3BackgroundExecuteProgramEventModel::s3BackgroundExecuteProgramEventModel(connection* con, const s3String& progName,
                                                                           const s3String& progArgs,
                                                                           const s3String& einmalPw, QObject* parent)
    : s3BackgroundTaskEventModel(con, parent), m_progName(progName), m_progArgs(progArgs), m_einmalPw(einmalPw)
{
    startTask();
}

s3BackgroundTaskEventModel::Task s3BackgroundExecuteProgramEventModel::task() const
{
    // The lambda captures these copies instead of the model, so it stays valid if the model is
    // deleted while the program still runs.
    const s3String progName = m_progName;
    const s3String progArgs = m_progArgs;
    const s3String einmalPw = m_einmalPw;
    return [progName, progArgs, einmalPw](s3String* text) {
        return s3ExecuteProgram(progName, progArgs, einmalPw, true, text);
    };
}
