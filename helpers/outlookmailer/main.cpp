// OutlookMailer: one mail job file in, one mail shown or sent by Outlook.
#include "outlookmail.h"

#include <core/s3basicbox.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3qtsetup.h>
#include <helpers/boxjournal.h>
#include <helpers/helperapplication.h>
#include <helpers/helperlog.h>

#include <QFileInfo>

int main(int argc, char** argv)
{
    s3SetupQtPlatform();
    const HelperApplication app(argc, argv);
    installBoxJournal();

    s3String errorText;
    // Without the dictionary the run ends here, before the command line is read.
    if (!s3LoadMessageDictionary(&errorText)) {
        if (!errorText.isEmpty())
            s3ShowCriticalMessage(errorText);
        return ExitNoDictionary;
    }
    s3SetLanguage("A", s3String());

    MailerCommandLineParser parser;
    s3String jobFile;
    const int parsed = parser.parse(app.arguments(), jobFile, errorText);
    if (parsed != s3CommandLineParser::Ok) {
        parser.showHelp(parsed, errorText);
        // A result that is neither Ok nor Error, such as a request for help, ends the run as done
        // and not as a failure.
        return parsed == s3CommandLineParser::Error ? ExitCommandLine : ExitDone;
    }
    // The log goes into the folder of the job file, so it can be set up only after the parser has
    // filled jobFile.
    setLogFile(QFileInfo(jobFile).path(), "outlookmailer.log", true, jobFile);
    const OutlookMail mail(jobFile);
    return mail.exitCode();
}
