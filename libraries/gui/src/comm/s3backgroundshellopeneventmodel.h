#pragma once

// Opens a file or URL through the desktop's shell in the worker thread.

#include "comm/s3backgroundtaskeventmodel.h"

#include <platform/windef.h>

class s3BackgroundShellOpenEventModel : public s3BackgroundTaskEventModel
{
    Q_OBJECT
public:
    s3BackgroundShellOpenEventModel(connection* con, s3EventModel* waitingModel, const s3String& fileNameOrURL,
                                    const s3String& operation, const s3String& parameters, const s3String& einmalPw,
                                    int waitMs, QObject* parent = nullptr);

protected:
    Task task() const override;

private:
    // The native window of the waiting model's frame, found in the main thread.
    HWND m_owner = nullptr;
    s3String m_fileNameOrURL;
    s3String m_operation;
    s3String m_parameters;
    s3String m_einmalPw;
    int m_waitMs;
};
