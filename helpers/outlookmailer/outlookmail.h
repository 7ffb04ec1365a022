#pragma once

#include <helpers/mailjob.h>

// What a run of OutlookMailer ended with; every failure has its own code.
enum OutlookMailerExit {
    ExitDone = 0,
    ExitCommandLine = 1,
    ExitNoDictionary = 2,
    ExitBodyFile = 3,
    ExitNoOutlook = 4,
    ExitNoMailItem = 5,
    ExitNotShownOrSent = 6,
    ExitAutomationError = -1,
};

// One run: the job's mail composed in Outlook, then shown or sent.
class OutlookMail
{
public:
    explicit OutlookMail(const s3String& jobFile);
    int exitCode() const { return m_exitCode; }

private:
    void showError(const s3String& text, int exitCode);

    MailJob m_job;
    int m_exitCode = ExitDone;
};
