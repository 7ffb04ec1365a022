// MapiMailer: one mail job file in, one mail in the user's mail program out.
#include "mapimail.h"

#include <core/s3basicbox.h>
#include <core/s3qtsetup.h>
#include <helpers/boxjournal.h>
#include <helpers/helperapplication.h>
#include <helpers/helperlog.h>
#include <helpers/mailjob.h>

#include <QFileInfo>

// The log file lies beside the job file, so it is set up only once the job has been read; failures
// before that show in a box alone.
int main(int argc, char** argv)
{
    s3SetupQtPlatform();
    const HelperApplication app(argc, argv);
    installBoxJournal();

    MailerCommandLineParser parser;
    s3String jobFile, errorText;
    const int parsed = parser.parse(app.arguments(), jobFile, errorText);
    if (parsed != s3CommandLineParser::Ok) {
        parser.showHelp(parsed, errorText);
        // A result that is neither Ok nor Error is no failure, so it shares the exit code of a
        // sent mail.
        return parsed == s3CommandLineParser::Error ? ExitCommandLine : ExitSent;
    }

    const MailJob job(jobFile);
    // The job changed into something unreadable after its check: no mail.
    if (!job.readError().isEmpty()) {
        s3ShowCriticalMessage(QStringLiteral("%1: %2").arg(jobFile, job.readError()));
        return ExitCommandLine;
    }
    setLogFile(QFileInfo(job.fileName()).path(), "mapimailer.log", true, job.fileName());
    setLogCategory("gui.mapimailer");
    setDebugLogging(job.debug());
    logDebug() << QStringLiteral("Reading parameter from file %1").arg(job.fileName());

    // The text alone decides below whether a box appears, and sendMail() takes any text left in it
    // after loading the body for a failure.
    errorText.clear();
    const int result = sendMail(job, errorText);
    // sendMail() leaves the text empty only together with ExitSent.
    if (!errorText.isEmpty())
        s3ShowCriticalMessage(errorText);
    return result;
}
