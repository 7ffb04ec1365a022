/*
 * Builds the text of an error report, chooses the file it belongs in and appends it there.
 * s3AssembleErrorReport joins the head, the error text, the recent events and the machine data.
 * s3WriteErrorReport puts a text and a stack trace into a temporary file, which
 * s3ErrorReportAppend adds to the target file, with fallback files for when that is not possible.
 * In s3ErrorReportPath, forWriting separates the choice of a place for a new report from the
 * search for one already there. The program arguments, GUI folder, hook and fetchable flag are
 * process-wide state without locks, to be set before a report is built.
 */
#include <core/s3appidentity.h>
#include <core/s3commandtext.h>
#include <core/s3assert.h>
#include <core/s3basicbox.h>
#include <core/s3crashcontext.h>
#include <core/s3crashreporter.h>
#include <core/s3errorreport.h>
#include <core/s3file.h>
#include <core/s3messagedictionary.h>
#include <core/s3osversion.h>
#include <core/s3pathutil.h>
#include <core/s3recentevents.h>
#include <core/s3servercharset.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3systemqueries.h>
#include <core/s3terminalsession.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryFile>
#include <QVariantMap>
#include <qpa/qplatformnativeinterface.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Counts the calls of s3WriteErrorReport, also those that fail, and is not reset here.
int reportEntries = 0;
// Goes from false to true once and stays there. It decides in s3ErrorReportPath whether a new
// report gets a file named after server and client folder.
bool fetchable = false;
QStringList& programArguments()
{
    // Allocated once and not deleted, so the list can still be read while static objects are being
    // destroyed at exit.
    static QStringList* list = new QStringList;
    return *list;
}
s3String& guiDir()
{
    static s3String* dir = new s3String;
    return *dir;
}
s3ErrorReportHookFunction reportHook = nullptr;

const s3String dashes()
{
    return s3String(90, QLatin1Char('-'));
}

// Said on stderr so that a report that could not be written is never silent.
void sayOnStderr(const s3String& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Windows file names, compared with the loaded Linux files through moduleKey. The list is built on
// the first call, so the application's name has to be set by then.
const QStringList& ownModules()
{
    static const QStringList* list = new QStringList{
        qAppName() + QStringLiteral(".exe"), "vozubitmaps.dll", "Qt5Core.dll", "Qt5Gui.dll",
        "Qt5Widgets.dll", "Qt5Network.dll", "Qt5Positioning.dll", "Qt5PrintSupport.dll",
        "Qt5Qml.dll", "Qt5Quick.dll", "Qt5QuickWidgets.dll", "Qt5WebChannel.dll",
        "Qt5WebEngineCore.dll", "Qt5WebEngineWidgets.dll", "Qt5Widgets.dll", "Qt5WinExtras.dll",
        "libEGL.dll", "libGLESv2.dll", "qgif.dll", "qico.dll", "qjpeg.dll", "qtiff.dll",
        "qwinvozu.dll", "qwindows.dll", "qwindowsvistastyle.dll", "windowsprintersupport.dll",
        "rovivev.dll", "Cfx4032.ocx", "SfxBar.DLL", "cfx4res_d.dll", "cfx4res_e.dll",
        "ssleay32.dll", "libeay32.dll"};
    return *list;
}

const QStringList& systemModules()
{
    static const QStringList* list = new QStringList{"ntdll.dll", "kernel32.dll", "GDI32.dll",
                                                     "USER32.dll", "ole32.dll", "comctl32.dll",
                                                     "riched20.dll", "wininet.dll"};
    return *list;
}

// The modules mapped into the crash target, in load order.
QStringList loadedModules()
{
    QStringList modules;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(s3CrashTargetPid()));
    if (!maps.open(QIODevice::ReadOnly))
        return modules;
    // Files under /proc give no usable size, so the whole text is read first and split afterwards.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // The path is the last column and starts at the line's first slash. Anonymous mappings and
        // entries such as [heap] have no slash and are left out.
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        // One file is usually mapped in several segments, each with its own line; it is listed
        // once.
        if (!modules.contains(path))
            modules << path;
    }
    return modules;
}

// Strips the leading dashes, cuts the name at the first equals sign and compares it in lower case.
// "--DB-Password=x" becomes "db-password" and matches, as the longer words may stand anywhere in
// the name. "otp" has to be the whole name, so "--otpfile" does not match. An argument without a
// leading dash is not taken for an option.
bool isSecretOption(const QString& argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return false;
    QString name = argument;
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    name = name.section(QLatin1Char('='), 0, 0).toLower();
    return name.contains(QLatin1String("password")) || name.contains(QLatin1String("passwd")) || name.contains(QLatin1String("token")) || name == QLatin1String("otp");
}

} // namespace

// Replaces the values of secret options and keeps their names, so the report still shows which
// options were given. "--token=abc" turns into "--token=" plus the mask; the pair "--token", "abc"
// turns into "--token" and the mask. The number and order of the arguments stay the same.
QStringList s3MaskedArguments(const QStringList& arguments)
{
    QStringList masked;
    bool maskNext = false;
    for (const QString& argument : arguments) {
        // Tested before the option check, so that a value which itself begins with a dash is
        // masked too.
        if (maskNext) {
            masked << QLatin1String(s3SecretMask);
            maskNext = false;
        } else if (isSecretOption(argument)) {
            const int equals = argument.indexOf(QLatin1Char('='));
            if (equals >= 0) {
                masked << argument.left(equals + 1) + QLatin1String(s3SecretMask);
            } else {
                masked << argument;
                // The value is expected in the next argument. If the secret option is the last
                // argument, nothing is added.
                maskNext = true;
            }
        } else {
            masked << argument;
        }
    }
    return masked;
}

void s3SetProgramArguments(const QStringList& arguments)
{
    programArguments() = arguments;
    // The result is not needed: the first call starts the clock that the recorded events take
    // their times from.
    s3ElapsedSinceStart();
}

// Falls back to Qt's own arguments while no list, or an empty one, has been set. Without an
// application object the result is the empty list.
QStringList s3ProgramArguments()
{
    if (programArguments().isEmpty() && QCoreApplication::instance())
        return QCoreApplication::arguments();
    return programArguments();
}

void s3SetGuiDir(const s3String& dir)
{
    guiDir() = dir;
}

void s3SetErrorReportHook(s3ErrorReportHookFunction hook)
{
    reportHook = hook;
}

// The hook's text goes into the report as it is; with no hook set the text is empty.
s3String s3ErrorReportHook()
{
    return reportHook ? reportHook() : s3String();
}

void s3ErrorReportSetFetchable()
{
    // Set before the place is noted, so that a place taken from s3CurrentErrorReportPlace from
    // here on carries the new value.
    fetchable = true;
    s3NoteErrorReportPlace();
}

bool s3ErrorReportFetchable()
{
    return fetchable;
}

// Asks the platform plugin for its "gpu" property, a map whose "printable" entry is the text
// wanted. A program without a GUI application, or a plugin without that map, gives an empty
// string, which leaves a blank line in the report head.
s3String s3GpuDescription()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QPlatformNativeInterface* native = app ? QGuiApplication::platformNativeInterface() : nullptr;
    if (!native)
        return s3String();
    const QVariant gpu = native->property("gpu");
    if (gpu.type() != QVariant::Map)
        return s3String();
    return gpu.toMap().value(QStringLiteral("printable")).toString();
}

namespace {

// A module's name without folder, "lib" and file endings, in lower case, so
// that a listed "Qt5Core.dll" is the loaded "libQt5Core.so.5" and "winvyx.exe"
// is "winvyx". A few listed modules have other names here.
QString moduleKey(const QString& path)
{
    // QFileInfo on Linux knows only the forward slash, so backslashes are turned first; otherwise
    // a Windows path would count as one long file name.
    QString name = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().toLower();
    // Cutting at ".so" also drops the version behind it. A name that starts with ".so" is kept
    // whole, as cutting it would leave an empty key.
    const int so = name.indexOf(QLatin1String(".so"));
    if (so > 0)
        name.truncate(so);
    else if (name.endsWith(QLatin1String(".dll")) || name.endsWith(QLatin1String(".exe")) || name.endsWith(QLatin1String(".ocx")))
        name.chop(4);
    if (name.startsWith(QLatin1String("lib")) && name.size() > 3)
        name.remove(0, 3);
    // The aliases are looked up after the prefix and the ending are gone, so their keys must have
    // that form: "libeay32.dll" arrives here as "eay32", while "ssleay32" has no "lib" to lose.
    static const QHash<QString, QString>* aliases = new QHash<QString, QString>{
        {QStringLiteral("rovivev"), QStringLiteral("pvdtblu")},
        {QStringLiteral("ssleay32"), QStringLiteral("ssl")},
        {QStringLiteral("eay32"), QStringLiteral("crypto")},
        {QStringLiteral("qwindows"), QStringLiteral("qxcb")}};
    return aliases->value(name, name);
}

// Both sides go through moduleKey, so the listed "libeay32.dll" matches a loaded "libcrypto.so"
// with any version behind it.
bool inList(const QStringList& list, const QString& path)
{
    const QString key = moduleKey(path);
    for (const QString& entry : list) {
        if (moduleKey(entry) == key)
            return true;
    }
    return false;
}

} // namespace

// With ownOnly set the system list is not consulted. The path may be a full one, in Windows or
// Linux form.
bool s3IsListedModule(const s3String& path, bool ownOnly)
{
    if (inList(ownModules(), path))
        return true;
    return !ownOnly && inList(systemModules(), path);
}

s3String s3ModuleVersionLine(const s3String& path)
{
    if (path.isEmpty())
        return s3String();
    s3String fileVersion = vs_query_info(path, QStringLiteral("FileVersion"));
    const s3String productVersion = vs_query_info(path, QStringLiteral("ProductVersion"));
    const s3String productName = vs_query_info(path, QStringLiteral("ProductName"));
    // A product version is shown only where it differs: file version 1.2 with product version 1.3
    // becomes "1.2 (1.3)", and equal versions appear once.
    if (!productVersion.isEmpty() && productVersion != fileVersion)
        fileVersion += QStringLiteral(" (") + productVersion + QLatin1Char(')');
    // Names longer than 25 characters are not cut, they push the columns to the right. All three
    // values go into one arg call, so a percent sign in a file name is not taken for a
    // placeholder.
    return QStringLiteral("%1 = %2 %3\n")
        .arg(QFileInfo(path).fileName().leftJustified(25, QLatin1Char(' ')), fileVersion, productName);
}

// Writes the program's own modules, the system modules and then the remaining loaded files, with
// an empty line after each group. Listed modules get a line whether they are loaded or not.
s3String s3ModuleVersions()
{
    // Loaded files that are not literally listed keep their own line, so the
    // libraries that stand for listed modules show with their paths.
    QStringList otherList;
    // The const reference gives all three pointers in the loop below the same type, as the braced
    // list requires. It still sees the entries added after this line.
    const QStringList& others = otherList;
    for (const QString& module : loadedModules()) {
        const QString name = QFileInfo(module).fileName();
        if (!ownModules().contains(name, Qt::CaseInsensitive) && !systemModules().contains(name, Qt::CaseInsensitive))
            otherList << module;
    }
    s3String text;
    for (const QStringList* group : {&ownModules(), &systemModules(), &others}) {
        for (const QString& module : *group)
            text += s3ModuleVersionLine(module);
        text += QLatin1Char('\n');
    }
    return text;
}

// Collects what the choice of path depends on, so that the choice can also be made later from a
// stored place. Call it only when glob::session() has a session, as its members are read at once.
s3ErrorReportPlace s3CurrentErrorReportPlace()
{
    const s3Session* session = glob::session();
    return {s3Settings::localSettingsDir(), session->serverHostName(), session->clientDir(), fetchable};
}

s3String s3ErrorReportPath(bool forWriting)
{
    return s3ErrorReportPath(s3CurrentErrorReportPlace(), forWriting);
}

// Returns an empty string when there is no place for the report. For writing, a place that is not
// fetchable gives SYS.FEHL on a local install without a client folder and nothing otherwise. In
// the other cases the file name is made from server host and client folder, and both must be
// known.
s3String s3ErrorReportPath(const s3ErrorReportPlace& place, bool forWriting)
{
    // Without a local settings folder there is no "errorReports" folder either:
    // never fall back to the file system's root.
    if (place.settingsDir.isEmpty())
        return s3String();
    const s3String folder = place.settingsDir + QStringLiteral("/errorReports/");
    if (forWriting && !place.fetchable) {
        if (s3IsLocalInstall() && place.clientDir.isEmpty())
            return folder + QStringLiteral("SYS.FEHL");
        return s3String();
    }
    // A reader takes an existing SYS.FEHL before the file named after server and client, even when
    // the place is fetchable. Removing a report follows the same order.
    if (!forWriting && QFileInfo(folder + QStringLiteral("SYS.FEHL")).isFile())
        return folder + QStringLiteral("SYS.FEHL");
    const s3String host = place.serverHostName;
    s3String clientDir = place.clientDir;
    clientDir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (host.isEmpty() || clientDir.isEmpty())
        return s3String();
    // Host "srv.a" and client folder "/home/x" give "srv_a_home_x". Slashes have to go because the
    // key is a single file name. Reader and writer must build the same key, or a written report is
    // not found again.
    s3String key = host + clientDir;
    key.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
    // Keeps folder and key together within 250 characters. With a folder of 50, room is 200. A key
    // of 300 with a five-digit checksum leaves 200 - 5 - 2 = 193, split into the first 96 and the
    // last 97 characters, and with the two dashes the name is 200 long again.
    int room = 250 - folder.length();
    if (key.length() > room) {
        // Taken from the whole key before it is cut, so that long keys which differ only in the
        // middle still tend to get different names.
        const QByteArray bytes = key.toUtf8();
        const s3String checksum = QString::number(qChecksum(bytes.constData(), uint(bytes.size())));
        room = room - checksum.length() - 2;
        key = QStringLiteral("%1-%2-%3").arg(checksum, key.left(room / 2), key.right((room + 1) / 2));
    }
    return folder + key;
}

// False means that there is no path or that its folder cannot be created, and the caller should
// turn to the fallback files. True means that the append was attempted; s3AppendFile reports its
// own errors on stderr.
bool s3ErrorReportAppend(QFile& report, const s3String& path)
{
    if (path.isEmpty())
        return false;
    s3String errorText;
    if (!s3CreateDirectory(QFileInfo(path).absolutePath(), &errorText)) {
        sayOnStderr(QStringLiteral("The error report folder cannot be created: %1").arg(errorText));
        return false;
    }
    QFile target(path);
    s3AppendFile(target, report);
    return true;
}

bool s3ErrorReportExists()
{
    const s3String path = s3ErrorReportPath(false);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void s3ErrorReportRemove()
{
    const s3String path = s3ErrorReportPath(false);
    if (!path.isEmpty())
        s3File(path).remove();
}

// Tries the client folder's tmp, then tmp below the working directory, then the working directory
// itself, which is the empty entry. On true the file is left open for appending and carries the
// name that worked; the caller closes it.
bool s3OpenFallbackReportFile(const s3String& name, const s3String& clientDir, s3File& file)
{
    QStringList folders;
    if (!clientDir.isEmpty())
        folders << clientDir + QStringLiteral("/tmp/");
    folders << QStringLiteral("tmp/") << QString();
    for (const QString& folder : folders) {
        file.setFileName(folder + name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            return true;
    }
    return false;
}

// Both files must be closed on entry, since an open QFile cannot be opened again; both are closed
// on return. The target is extended and not truncated, so earlier reports stay in it.
void s3AppendFile(QFile& target, QFile& source)
{
    if (!source.open(QIODevice::ReadOnly))
        return;
    if (target.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QByteArray bytes = source.readAll();
        if (target.write(bytes) != bytes.size())
            sayOnStderr(QStringLiteral("The error report could not be written completely to %1: %2")
                            .arg(target.fileName(), target.errorString()));
        target.close();
    } else {
        sayOnStderr(QStringLiteral("The error report could not be written to %1: %2")
                        .arg(target.fileName(), target.errorString()));
    }
    source.close();
}

s3String s3ErrorReportHead()
{
    const s3Session* session = glob::session();
    const QDateTime now = QDateTime::currentDateTime();
    s3String text = QStringLiteral("%1\n%2 # %3 # %4 # %5 # %6\n")
                        .arg(dashes(), now.toString(QStringLiteral("dd.MM.yyyy")),
                             now.toString(QStringLiteral("hh:mm:ss")), qAppName() + QStringLiteral(".exe"),
                             QString::number(s3CrashTargetPid()), QStringLiteral("v2.3"));
    text += QStringLiteral("Server Version: %1\nClient Version: %2\n").arg(session->version(), s3ClientVersion());
    // The arguments are masked before they enter the text, so the temporary file does not hold the
    // secrets either.
    text += s3MaskedArguments(s3ProgramArguments()).join(QLatin1Char(' ')) + QLatin1Char('\n');
    if (!guiDir().isEmpty())
        text += QStringLiteral("guidir=%1 %2\n")
                    .arg(guiDir(), s3IsLocalInstall() ? QStringLiteral("(local install)") : QString());
    text += QStringLiteral("%1, %2\n").arg(s3OSVersion::description(), s3OSVersion::systemIdentifier());
    if (!s3OSVersion::edition().isEmpty())
        text += QStringLiteral("        Edition: %1\n").arg(s3OSVersion::edition());
    s3String memory;
    if (s3GetMemoryUsage(&memory))
        text += memory + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += s3GpuDescription() + QStringLiteral("\n\n");
    text += QStringLiteral("Server: %1\n%2\n%3\n\n")
                .arg(session->serverHostName().left(40), session->serverBuildInfo(), session->serverSysInfo());
    s3String gui = s3GetHostName().left(80);
    if (!s3GetSessionId().isEmpty())
        gui += QLatin1Char(':') + s3GetSessionId();
    text += QStringLiteral("M=%1 # Z=%2 # GUI:%3 # S=%4\n")
                .arg(session->clientName().left(40), session->userCode().left(40), gui,
                     s3GetHostName().left(80));
    return text;
}

// Both rings are written oldest entry first. The hook's text comes last, without a line end added.
s3String s3ErrorReportEvents()
{
    s3String text = s3RecentServicesText();
    text += dashes() + QLatin1Char('\n');
    text += s3RecentMessagesText();
    text += dashes() + QLatin1Char('\n');
    text += QStringLiteral("ActiveWindow = %1\n").arg(s3ActiveWindowTitle());
    text += s3ErrorReportHook();
    return text;
}

s3String s3ErrorReportMachine()
{
    return s3ModuleVersions() + s3RegisterDump() + s3MemoryDump() + QLatin1Char('\n');
}

// The order of the text is fixed, the order of the calls is not: C++ leaves open which operand is
// evaluated first, so no part may rely on another having run. The stack trace is added later by
// s3WriteErrorReport.
s3String s3AssembleErrorReport()
{
    return s3ErrorReportHead() + s3FatalErrorText() + QLatin1Char('\n') + s3ErrorReportEvents() + s3ErrorReportMachine();
}

void s3WriteErrorReport(const s3String& text, const s3ErrorReportTarget& target)
{
    // The counter is compared before it is raised, so the values 0 to 5 pass: six calls write a
    // report, and later ones return at once.
    if (reportEntries++ > 5)
        return;
    QTemporaryFile temporary;
    if (!temporary.open()) {
        sayOnStderr(QStringLiteral("No error report: no temporary file: ") + temporary.errorString());
        return;
    }
    temporary.write(s3ToServerCharset(text));
    // Brings the text out of Qt's buffer before the stack walk starts writing behind it.
    temporary.flush();
    s3WriteStackTrace(&temporary);
    // Has to be closed here because s3AppendFile opens it again to read from the beginning. The
    // file itself stays until the object is destroyed.
    temporary.close();
    if (s3ErrorReportAppend(temporary, target.path))
        return;
    bool written = false;
    // Not a choice between two names: the report is appended to each file that can be opened.
    for (const char* name : {"SYS.FEHL", "winsysflog"}) {
        // Braces, because round brackets would declare a function here.
        s3File file{QString()};
        if (s3OpenFallbackReportFile(QString::fromLatin1(name), target.clientDir, file)) {
            // The open was only a test of the place. The object keeps the name it found, and
            // s3AppendFile opens it again.
            file.close();
            s3AppendFile(file, temporary);
            written = true;
        }
    }
    if (!written)
        sayOnStderr(QStringLiteral("The error report could not be written anywhere."));
}

// Stops whatever s3WriteErrorReport throws, so that a failing report does not replace the error
// being reported.
void s3WriteErrorReportGuarded(const s3String& text, const s3ErrorReportTarget& target)
{
    try {
        s3WriteErrorReport(text, target);
    } catch (...) {
        const s3String message = s3GetMessageText(3748);
        s3StackTraceWrite(QStringLiteral("\n\n%1: %2\n\n").arg(s3GetMessageText(2187), message));
        // The box gets its own try, as an exception from it would otherwise leave the handler.
        try {
            s3ShowReporterBox(message);
        } catch (...) {
        }
    }
}
