/*
 * Gives the process a private directory below the system's temporary path, builds file paths in it
 * and clears it away at the end. The path lives in glob_file_tempDir, which s3TempDirCreate sets
 * and the path, removal and environment functions read. s3TestTempDir creates the directory on
 * demand, and s3TempFilePath goes through it. s3TempDirSetEnvironmentVariables takes the path as
 * it stands, so the directory has to be set up before that call;
 * s3TempDirResetEnvironmentVariables undoes it. A directory that could not be removed gets a
 * marker file, by which a later run finds it.
 */
#include <core/s3appidentity.h>
#include <core/s3crashreporter.h>
#include <core/s3dir.h>
#include <core/s3envvar.h>
#include <core/s3file.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "coreutil/localstrings_p.h"

#include <platform/process.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QVector>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Empty means that no directory has been set up; s3TestTempDir empties it again when the stored
// path no longer names a directory.
s3String glob_file_tempDir;

namespace {

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(226))
        s3TestausProxy::instance()->write(text);
}

// The string is allocated once and not freed, so it stays usable while static objects are
// destroyed at exit.
const s3String& markerName()
{
    static const s3String* name = new s3String("can_be_deleted");
    return *name;
}

// Keeps the variables with their saved values between the set and the reset call.
QVector<s3EnvVar>& redirected()
{
    static auto* list = new QVector<s3EnvVar>;
    return *list;
}

// A traced process finds its tracer's id in this file: "TracerPid: 812" leaves 812 once the ten
// characters of the label are cut off, and 0 means that no debugger is attached.
bool debuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

// Creates the directory itself, owner-only; an existing one is never taken over.
bool makeFreshDirectory(const QString& path, int* error)
{
    // mkdir checks and creates in one step, so nothing can slip in between; an existing file or
    // link of that name also ends in EEXIST.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    *error = errno;
    return false;
}

bool removeTree(const QString& path)
{
    return s3Dir(s3String(path)).removeRecursively(true);
}

void createMarker(const QString& dir)
{
    s3File(s3FilePathInDir(dir, markerName())).createIfMissing();
}

bool ownedByUs(const QFileInfo& info)
{
    // lstat looks at the entry itself, so a symbolic link to a directory does not pass S_ISDIR.
    struct stat st;
    if (::lstat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

} // namespace

s3String s3MakeTempDirName(s3String* errorText)
{
    errorText->clear();
    const QString tempPath = QDir::tempPath();
    if (tempPath.isEmpty()) {
        *errorText = s3GetMessageText(4721) + ".\n\n" + s3GetLastErrorText();
        return s3String();
    }
    const s3AppIdentity* identity = glob::appIdentity();
    s3String base = identity->isActive() ? identity->name() : s3String("vozugui");
    if (debuggerAttached())
        base += ".debug";
    // With process 1234 and random number 567 this gives "/tmp/vozugui.1234.567", or
    // "/tmp/vozugui.debug.1234.567" under a debugger; s3TempDirRemove takes the names apart at
    // these dots.
    const s3String name = s3Literal("%1.%2.%3")
                              .arg(s3FilePathInDir(tempPath, base),
                                   QString::number(QCoreApplication::applicationPid()),
                                   QString::number(QRandomGenerator::global()->generate()));
    trace(s3Literal("s3MakeTempDirName() tempPath=%1").arg(tempPath));
    return name;
}

bool s3TempDirCreate(s3String* errorText)
{
    errorText->clear();
    // Up to ten fresh names; a name that exists belongs to someone else.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            QThread::msleep(10);
        const s3String name = s3MakeTempDirName(errorText);
        if (name.isEmpty())
            return false;
        int error = 0;
        if (makeFreshDirectory(name, &error)) {
            glob_file_tempDir = name;
            // The crash reporter removes it when this process cannot.
            s3NoteErrorReportPlace();
            if (!s3TempDirCreateSubDirs(errorText))
                return false;
            trace("s3TempDirCreate()" + s3FormatKeyValue("glob_file_tempDir", QString(name)));
            return true;
        }
        // Another name helps against a clash, but not against a missing permission, so other
        // errors end the loop at once.
        if (error != EEXIST) {
            *errorText = localstr::createDirectoryErrorText(name);
            return false;
        }
    }
    *errorText = localstr::createDirectoryErrorText(QDir::tempPath());
    return false;
}

bool s3TempDirCheck(s3String* errorText)
{
    errorText->clear();
    if (glob_file_tempDir.isEmpty() || !QFileInfo(glob_file_tempDir).isDir()) {
        *errorText = s3GetMessageText(4977) + ":\n\n" + glob_file_tempDir;
        return false;
    }
    return true;
}

bool s3TempDirCreateSubDirs(s3String* errorText)
{
    errorText->clear();
    for (const char* sub : {"/cache", "/var"}) {
        const QString path = glob_file_tempDir + QLatin1String(sub);
        // Existing subdirectories are kept, so the call can be repeated.
        if (QFileInfo(path).isDir())
            continue;
        if (!s3CreateDirectory(path, errorText))
            return false;
    }
    return true;
}

bool s3TestTempDir(s3String* errorText)
{
    if (s3TempDirCheck(errorText))
        return true;
    // Clearing first keeps a dead path from staying in use when no new directory can be made
    // below.
    glob_file_tempDir.clear();
    s3NoteErrorReportPlace();
    trace(s3String("s3TestTempDir() glob_file_tempDir="));
    if (s3TempDirCreate(errorText))
        return true;
    *errorText = s3GetMessageText(7066) + "\n\n" + *errorText;
    return false;
}

s3String s3TempFilePath(const s3String& name)
{
    s3String ignored;
    s3TestTempDir(&ignored);
    return s3FilePathInDir(glob_file_tempDir, name);
}

s3String s3ConfinedTempFilePath(const s3String& name)
{
    if (name.trimmed().isEmpty())
        return s3String();
    const QString dir = QDir::cleanPath(QFileInfo(s3TempFilePath(s3String())).absoluteFilePath());
    QString relative = QString(name);
    // cleanPath resolves ".." between forward slashes, so backslashes are turned first; otherwise
    // "..\x" could count as a plain file name.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = QDir::cleanPath(QDir(dir).absoluteFilePath(relative));
    // The added slash matters: without it "/tmp/vozugui.1.23/x" would pass as lying in
    // "/tmp/vozugui.1.2". A name such as "../x" is cleaned to "/tmp/x" and gives an empty result.
    if (dir.isEmpty() || !path.startsWith(dir + QLatin1Char('/')))
        return s3String();
    return s3String(path);
}

void s3TempDirRemove()
{
    if (glob_file_tempDir.isEmpty())
        return;
    const QString own = QFileInfo(glob_file_tempDir).absoluteFilePath();
    if (QFileInfo(own).isDir() && !removeTree(own))
        createMarker(own);

    const QFileInfo ownInfo(own);
    const QDir sweep = ownInfo.dir();
    // Both "vozugui.1234.567" and "vozugui.debug.1234.567" give "vozugui", so the sweep covers
    // normal and debug runs alike.
    const QString prefix = ownInfo.fileName().split(QLatin1Char('.')).first();
    const QDir::Filters filters = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;

    // Leftovers of earlier runs that could not be deleted carry the marker.
    const QFileInfoList marked = sweep.entryInfoList({prefix + QStringLiteral(".*")}, filters);
    for (const QFileInfo& dir : marked) {
        if (dir.absoluteFilePath() == own || !ownedByUs(dir))
            continue;
        const QString marker = dir.absoluteFilePath() + QLatin1Char('/') + markerName();
        if (!QFileInfo(marker).isFile())
            continue;
        // The failed removal may already have deleted the marker, so it is written again for the
        // next run.
        if (!removeTree(dir.absoluteFilePath()))
            createMarker(dir.absoluteFilePath());
    }

    if (!glob::testFlags()->contains(201))
        return;
    // Debug runs that were stopped in the debugger never clean up.
    const QFileInfoList debugDirs = sweep.entryInfoList({prefix + QStringLiteral("*.debug.*")}, filters);
    for (const QFileInfo& dir : debugDirs) {
        if (!ownedByUs(dir))
            continue;
        const QStringList parts = dir.fileName().split(QLatin1Char('.'));
        if (parts.size() < 4)
            continue;
        bool ok = false;
        // The process id is counted from the end: "vozugui.debug.1234.567" has four parts, and the
        // last but one is 1234. Dots in the base name therefore do not shift it.
        const qint64 pid = parts.at(parts.size() - 2).toLongLong(&ok);
        // A directory whose process is still running is in use and stays.
        if (!ok || pid == QCoreApplication::applicationPid() || s3ProcessExists(pid))
            continue;
        removeTree(dir.absoluteFilePath());
    }
}

void s3TempDirSetEnvironmentVariables()
{
    for (const char* name : {"TMP", "TEMP", "TMPDIR"})
        redirected().append(s3EnvVar(s3String(name)));
    // The platform's own form of the path: a program started from here reads it.
    const s3String value = QDir::toNativeSeparators(glob_file_tempDir);
    for (s3EnvVar& v : redirected()) {
        v.set(value);
        trace(s3Literal("s3TempDirSetEnvironmentVariables() %1 = \"%2\"  -->  \"%3\"")
                  .arg(v.name(), v.savedValue(), value));
    }
}

void s3TempDirResetEnvironmentVariables()
{
    for (s3EnvVar& v : redirected()) {
        const s3String before = v.refresh();
        v.restore();
        trace(s3Literal("s3TempDirResetEnvironmentVariables() %1 = \"%2\"  -->  \"%3\"")
                  .arg(v.name(), before, s3String(v.refresh())));
    }
}

bool s3ProcessExists(qint64 pid)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize holds the size of the structure.
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (qint64(entry.th32ProcessID) == pid) {
            found = true;
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}
