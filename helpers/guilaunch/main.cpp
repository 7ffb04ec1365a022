// guilaunch: passes one command to a running client, or starts the client.
#include "guilaunch.h"

#include <core/s3basicbox.h>
#include <core/s3qtsetup.h>
#include <helpers/boxjournal.h>
#include <helpers/helperapplication.h>
#include <helpers/helperlog.h>

#include <QFileInfo>

// Parses the command line, completes the settings and passes the command. A failure in either of
// the last two steps ends in the shared log entry and warning box below, and the exit code tells
// them apart.
int main(int argc, char** argv)
{
    s3SetupQtPlatform();
    const HelperApplication app(argc, argv);
    installBoxJournal();
    const QStringList arguments = app.arguments();

    GuilaunchCommandLineParser parser;
    GuilaunchSettings settings;
    s3String errorText;
    const int parsed = parser.parse(arguments, settings, errorText);
    if (parsed != s3CommandLineParser::Ok) {
        parser.showHelp(parsed, errorText);
        // A result that is neither Ok nor Error is no failure and ends with ExitPassed.
        return parsed == s3CommandLineParser::Error ? ExitCommandLine : ExitPassed;
    }

    // The log lies beside the command file when one was given, otherwise in the program folder.
    const s3String logFolder = settings.commandFile.isEmpty() ? s3ProgramDir()
                                                              : s3String(QFileInfo(settings.commandFile).path());
    setLogFile(logFolder, "guilaunch.log", true, settings.commandFile);
    setLogCategory("gui.guilaunch");
    // At this point only the command line has spoken. The switch is set again after
    // loadSettings(), because a command file or a vozuurl link may change it.
    setDebugLogging(settings.debug);

    int result = loadSettings(settings, errorText);
    if (result == ExitPassed) {
        setDebugLogging(settings.debug);
        if (settings.commandFile.isEmpty())
            logDebug() << QStringLiteral("Reading config from commandline: %1")
                              .arg(maskedArguments(arguments, settings.password).join(QLatin1Char(' ')));
        else
            logDebug() << QStringLiteral("Reading config from file: %1").arg(settings.commandFile);
        result = passCommand(settings, errorText);
        if (result == ExitPassed)
            return ExitPassed;
    }
    logDebug() << errorText;
    s3ShowWarningMessage(errorText + QStringLiteral("\n\nProgram call:\n") + maskedArguments(arguments, settings.password).join(QLatin1Char(' ')));
    return result;
}
