#include "guilaunch.h"
#include "guilaunchddeclient.h"

#include "commands/s3vozuurlparser.h"

#include <core/s3commandtext.h>
#include <core/s3dir.h>
#include <core/s3qtsetup.h>
#include <helpers/helperlog.h>
#include <helpers/parameterfile.h>
#include <platform/localpeer.h>

#include <QCommandLineOption>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <exception>

namespace {

const QString kCommandFileOption = QStringLiteral("f");
const QString kDebugOption = QStringLiteral("d");

// Why a command file cannot be taken ("Can't read file", "Is a folder", "Not a
// regular file", "File is larger than 16 MiB"); empty when it can. A FIFO or a
// device is never opened: it would hold the launcher.
QString commandFileProblem(const QString& path)
{
    const FileRefusal refusal = inputFileRefusal(path);
    return refusal == FileRefusal::None ? QString() : fileRefusalText(refusal, kParameterFileLimit);
}

// A name or text as a box or the log shows it: a control character a link
// put there is named ("U+000A"), not acted on.
QString shown(const QString& text) { return s3VisibleControlCharacters(text); }

} // namespace

GuilaunchCommandLineParser::GuilaunchCommandLineParser()
{
    addPositionalArgument(QStringLiteral("cmdFile"), QStringLiteral("Absolute path to the command file"),
                          QStringLiteral("/ cmdFile /"));
    addPositionalArgument(QStringLiteral("command"), QStringLiteral("Command to execute"));
    addPositionalArgument(QStringLiteral("client"), QStringLiteral("Name of the client"), QStringLiteral("[client]"));
    addPositionalArgument(QStringLiteral("ddeserver"), QStringLiteral("Name of the DDE-Server"),
                          QStringLiteral("[ddeserver]"));
    addPositionalArgument(QStringLiteral("path"), QStringLiteral("Absolute path to the folder with winvyx.exe / vozugui.exe"),
                          QStringLiteral("[path]"));
    addPositionalArgument(QStringLiteral("password"), QStringLiteral("Password of the client"),
                          QStringLiteral("[password]"));
}

GuilaunchCommandLineParser::~GuilaunchCommandLineParser() = default;

int GuilaunchCommandLineParser::parse(const QStringList& arguments, GuilaunchSettings& settings, s3String& errorText)
{
    addOption(QCommandLineOption(kCommandFileOption, QStringLiteral("Path to the command file"),
                                 QStringLiteral("cmdFile")));
    addOption(QCommandLineOption(kDebugOption, QStringLiteral("Enable debug output")));
    const int result = s3CommandLineParser::parse(arguments, errorText);
    if (result != Ok)
        return result;
    if (isSet(kDebugOption))
        settings.debug = true;
    if (isSet(kCommandFileOption)) {
        // What is no file (a folder too) does not exist; a file that cannot
        // be read says so.
        const QString file = value(kCommandFileOption);
        const FileRefusal refusal = inputFileRefusal(file);
        if (refusal != FileRefusal::None) {
            errorText = QStringLiteral("-%1 %2: %3").arg(kCommandFileOption, file, inputFileRefusalText(refusal));
            return Error;
        }
        settings.commandFile = file;
        return Ok;
    }
    const QStringList positional = positionalArguments();
    if (positional.isEmpty()) {
        errorText.clear();
        return Error;
    }
    if (positional.size() == 1) {
        const QString argument = positional.first();
        const QFileInfo info(argument);
        if (!info.exists()) {
            settings.cmd = argument;
            return Ok;
        }
        if (info.isRelative()) {
            errorText = QStringLiteral("%1: Expected a file with an absolute path").arg(argument);
            return Error;
        }
        const QString problem = commandFileProblem(argument);
        if (!problem.isEmpty()) {
            errorText = QStringLiteral("%1: %2").arg(argument, problem);
            return Error;
        }
        settings.commandFile = argument;
        return Ok;
    }
    settings.cmd = positional.value(0);
    settings.client = positional.value(1);
    settings.ddeserver = positional.value(2);
    settings.path2exe = positional.value(3);
    settings.password = positional.value(4);
    return Ok;
}

int loadSettings(GuilaunchSettings& settings, s3String& errorText)
{
    if (!settings.commandFile.isEmpty() && !readCommandFile(settings.commandFile, settings, errorText))
        return ExitSettings;
    resolveUrlCommand(settings);
    applyDefaults(settings);
    qualifyServerName(settings);
    return ExitPassed;
}

bool readCommandFile(const s3String& path, GuilaunchSettings& settings, s3String& errorText)
{
    // Read once: the file checked on the command line may have changed since.
    const ParameterFile file(path, s3String());
    if (!file.readError().isEmpty() || !QFileInfo::exists(path)) {
        errorText = QStringLiteral("Can't open file: %1").arg(path);
        if (!file.readError().isEmpty() && file.readError() != QLatin1String("Can't read file"))
            errorText += QStringLiteral(" (%1)").arg(file.readError());
        return false;
    }
    const s3String serverKey = file.contains("ddeserver") ? s3String("ddeserver") : s3String("dde");
    settings.ddeserver = file.value(serverKey, settings.ddeserver);
    settings.client = file.value("client", settings.client);
    settings.cmd = file.value("cmd", settings.cmd);
    settings.path2exe = file.value("path2exe", settings.path2exe);
    settings.password = file.value("password", settings.password);
    settings.debug = file.toBool("debug", settings.debug);
    return true;
}

void resolveUrlCommand(GuilaunchSettings& settings)
{
    // Only the client reads and judges a link (core/s3commandtext.h): it goes
    // over as it came, whatever its scheme, and a started client gets it with
    // "-command". A vozuurl address names the client to hand it to.
    const QUrl url(settings.cmd, QUrl::TolerantMode);
    if (url.scheme().toLower() != QLatin1String("vozuurl"))
        return;
    const s3VozuUrlData data = s3VozuUrlParser::keysOf(settings.cmd);
    settings.ddeserver = data.ddeServer;
    settings.client = data.client;
    // A link decides what the client does, never which program runs: the
    // folder of the client program is not taken from it.
    settings.path2exe.clear();
    settings.password = data.password;
    settings.debug = data.debug;
}

s3String iniFilePath()
{
    return s3Dir(s3ProgramDir()).filePath("guilaunch.ini");
}

void applyDefaults(GuilaunchSettings& settings)
{
    if (!settings.ddeserver.isEmpty() && !settings.client.isEmpty())
        return;
    const ParameterFile ini(iniFilePath(), "default");
    if (settings.ddeserver.isEmpty())
        settings.ddeserver = ini.value("ddeserver", "vozu-VYX");
    if (settings.client.isEmpty())
        settings.client = ini.value("client", s3String());
}

void qualifyServerName(GuilaunchSettings& settings)
{
    // The name must end with "_" and the client, not merely with the client's
    // text: "vozu-VYX_1100" is not the server of client 100.
    if (!settings.client.isEmpty() && !settings.ddeserver.endsWith(QLatin1Char('_') + settings.client))
        settings.ddeserver += QLatin1Char('_') + settings.client;
}

int passCommand(const GuilaunchSettings& settings, s3String& errorText)
{
    try {
        GuilaunchDdeClient dde(settings.ddeserver, settings.client);
        if (dde.isServerRunning()) {
            s3String serverClient;
            if (!dde.checkClient(serverClient)) {
                errorText = QStringLiteral("Client mismatch with DDE-Server \"%1\".\n\nDDE-Server expected client "
                                           "\"%2\", but client is \"%3\".")
                                .arg(shown(settings.ddeserver), shown(serverClient), shown(settings.client));
                return ExitClientMismatch;
            }
            if (dde.executeCommand(settings.cmd))
                return ExitPassed;
            errorText = QStringLiteral("Couldn't execute command \"%1\" on DDE-Server \"%2\".")
                            .arg(shown(s3MaskLinkPasswords(settings.cmd)), shown(settings.ddeserver));
            return ExitExecuteFailed;
        }
        if (!settings.path2exe.isEmpty())
            return startClient(settings, errorText);
        errorText = QStringLiteral("Can't communicate with DDE-Server \"%1\".\n\nDDE-Server is not running.")
                        .arg(shown(settings.ddeserver));
        // DDE may be off for this user altogether: which folder keeps it off, and why.
        const winvyx::PrivateFolderProblem problem = winvyx::privateRuntimeFolderProblem(QStringLiteral("dde"));
        if (!problem.isNone())
            errorText += QStringLiteral("\n\nDDE is switched off for this user: ") + problem.text();
        return ExitServerNotRunning;
    } catch (const std::exception& e) {
        errorText = QString::fromLocal8Bit(e.what());
        return ExitExecuteFailed;
    }
}

int startClient(const GuilaunchSettings& settings, s3String& errorText)
{
    const QString folder = QDir(QDir::fromNativeSeparators(settings.path2exe)).absolutePath();
    QString program;
    for (const char* name : {"vozugui.exe", "winvyx.exe"}) {
        const QString candidate = QDir(folder).filePath(QString::fromLatin1(name));
        if (QFileInfo(candidate).isFile()) {
            program = candidate;
            break;
        }
    }
    if (program.isEmpty()) {
        errorText = QStringLiteral("Can't communicate with DDE-Server \"%1\".\n\nManual start of Vozu ERP GUI failed: "
                                   "No Vozu ERP GUI found in directory %2.")
                        .arg(shown(settings.ddeserver), folder);
        return ExitNoGuiFound;
    }
    QStringList arguments{QStringLiteral("-command"), settings.cmd};
    if (!settings.password.isEmpty())
        arguments << QStringLiteral("-password") << settings.password;
    const QString shownArguments = maskedArguments(arguments, settings.password).join(QLatin1Char(' '));
    if (!QProcess::startDetached(program, arguments, folder)) {
        errorText = QStringLiteral("Can't communicate with DDE-Server \"%1\".\n\nManual start of Vozu ERP GUI failed: "
                                   "Could't execute command: %2 %3")
                        .arg(shown(settings.ddeserver), program, shownArguments);
        return ExitGuiNotStarted;
    }
    logDebug() << QStringLiteral("Started GUI: %1 %2").arg(program, shownArguments);
    return ExitPassed;
}

QStringList maskedArguments(const QStringList& arguments, const s3String& password)
{
    // Whole arguments are masked where a password stands: after "-password",
    // as a "PASSWORD=" parameter of a link, and the fifth positional value.
    QStringList out;
    int positional = 0;
    bool nextIsPassword = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (nextIsPassword) {
            out << QLatin1String(s3SecretMask);
            nextIsPassword = false;
            continue;
        }
        if (argument == QLatin1String("-password") || argument == QLatin1String("--password")) {
            nextIsPassword = true;
            out << argument;
            continue;
        }
        if (i > 0 && !argument.startsWith(QLatin1Char('-')))
            ++positional;
        if (positional == 5 && !password.isEmpty() && argument == password) {
            out << QLatin1String(s3SecretMask);
            continue;
        }
        out << shown(s3MaskLinkPasswords(argument));
    }
    return out;
}
