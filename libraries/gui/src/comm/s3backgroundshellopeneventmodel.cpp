/*
 * Carries a shell open to the worker thread: the constructor collects what the call needs,
 * including the owner window, and starts the task at once.
 */
#include "comm/s3backgroundshellopeneventmodel.h"

#include <core/s3guihooks.h>
#include <core/s3shellopen.h>

s3BackgroundShellOpenEventModel::s3BackgroundShellOpenEventModel(connection* con, s3EventModel* waitingModel,
                                                                 const s3String& fileNameOrURL,
                                                                 const s3String& operation,
                                                                 const s3String& parameters,
                                                                 const s3String& einmalPw, int waitMs,
                                                                 QObject* parent)
    : s3BackgroundTaskEventModel(con, parent), m_owner(s3WinIdOf(s3AktFrameOf(waitingModel))),
      m_fileNameOrURL(fileNameOrURL),
      m_operation(operation), m_parameters(parameters), m_einmalPw(einmalPw), m_waitMs(waitMs)
{
    // Must come last: startTask() calls task(), which reads the fields set above, and the override
    // is reachable only once the base constructor is done.
    startTask();
}

s3BackgroundTaskEventModel::Task s3BackgroundShellOpenEventModel::task() const
{
    // Locals are needed because [=] with member names would capture `this`, and the worker would
    // then read a model that may be gone.
    const HWND owner = m_owner;
    const s3String fileNameOrURL = m_fileNameOrURL;
    const s3String operation = m_operation;
    const s3String parameters = m_parameters;
    const s3String einmalPw = m_einmalPw;
    const int waitMs = m_waitMs;
    return [=](s3String* text) {
        return s3ShellOpenWithOwner(owner, fileNameOrURL, operation, parameters, einmalPw, waitMs, text);
    };
}
