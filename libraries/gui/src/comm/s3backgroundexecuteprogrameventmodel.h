#pragma once

// Starts an outside program and waits for its end in the worker thread.

#include "comm/s3backgroundtaskeventmodel.h"

class s3BackgroundExecuteProgramEventModel : public s3BackgroundTaskEventModel
{
    Q_OBJECT
public:
    s3BackgroundExecuteProgramEventModel(connection* con, const s3String& progName, const s3String& progArgs,
                                         const s3String& einmalPw, QObject* parent = nullptr);

protected:
    Task task() const override;

private:
    s3String m_progName;
    s3String m_progArgs;
    s3String m_einmalPw;
};
