/*
 * Gives tests their helpers for printing, odd files, runtime folders and the web engine's sandbox,
 * and gives the whole run its temporary folder. Several of them work by changing the process's
 * environment, which programs started later inherit. RunTempFolder changes it for the run and
 * privateFolderOf() for a single call; both put back what they found, including whether a variable
 * was set at all.
 */
#include "testsupport.h"
#include "runtempfolder.h"

#include <platform/localpeer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toUtf8().constData() << '"';
}

void PrintTo(const s3String& text, std::ostream* os)
{
    // The cast picks the QString overload; without it the function would call itself without end.
    PrintTo(static_cast<const QString&>(text), os);
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << "hex[" << bytes.toHex(' ').constData() << ']';
}

QByteArray fromHex(const char* hex)
{
    QByteArray compact(hex);
    // simplified() turns tabs and line breaks into single spaces, which then go: "00 0a", a line
    // break and "ff" become "000aff", three bytes.
    compact = compact.simplified().replace(' ', QByteArray());
    return QByteArray::fromHex(compact);
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSparseFile(const QString& path, qint64 size)
{
    QFile file(path);
    // Growing the file by resize() sets its size without writing any data.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

FileOpenWatch::FileOpenWatch(const QString& path) : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // When the watch cannot be added, the descriptor is closed and set to -1, so isWatching() is
    // false and opens() returns 0.
    if (m_watch >= 0 && ::inotify_add_watch(m_watch, QFile::encodeName(path).constData(), IN_OPEN) < 0) {
        ::close(m_watch);
        m_watch = -1;
    }
}

FileOpenWatch::~FileOpenWatch()
{
    if (m_watch >= 0)
        ::close(m_watch);
}

int FileOpenWatch::opens()
{
    int count = 0;
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char events[4096];
    // The descriptor does not block, so read() fails once the queue is empty and the loop ends;
    // what was read is gone, hence a count since the last call.
    for (ssize_t n; m_watch >= 0 && (n = ::read(m_watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            count += (event->mask & IN_OPEN) != 0;
            // Records vary in length: a fixed head followed by len bytes of name.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    return count;
}

QString privateFolderOf(const QString& runtime, const QString& name)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv() gives the same empty value for an unset and an empty variable, so this is asked
    // separately.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const QString folder = winvyx::privateRuntimeFolder(name);
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    return folder;
}

QString longRuntimeFolder(const QString& parent)
{
    // Parent and padding together reach the limit, and "/runtime-" and the six characters add 15
    // more. With a limit of 100 and a parent of 30 bytes, 70 are padded and the path has 115. A
    // parent already over the limit still gets one.
    const int padding = qMax(1, winvyx::maxSocketPath - int(QFile::encodeName(parent).size()));
    QByteArray folder = QFile::encodeName(parent) + "/runtime-" + QByteArray(padding, 'r') + "XXXXXX";
    // Owner-only and never an existing one.
    return ::mkdtemp(folder.data()) != nullptr ? QFile::decodeName(folder) : QString();
}

QStringList shortFoldersServing(const QString& runtime)
{
    const QString served = QFileInfo(runtime).canonicalFilePath();
    const QDir root(QStringLiteral("/tmp/vyx-%1").arg(::getuid()));
    QStringList found;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const QString target = QFile::symLinkTarget(root.filePath(entry) + QStringLiteral("/runtime"));
        // The link may hold the path as given or resolved, so both are compared. A missing link
        // reads as empty, and would otherwise match a runtime folder that does not exist, whose
        // canonical path is empty too.
        if (!target.isEmpty() && (target == served || target == runtime))
            found << root.filePath(entry);
    }
    return found;
}

QString webEngineSandboxUnavailable()
{
    if (::geteuid() == 0)
        return QStringLiteral("the tests run as root, and Chromium refuses its sandbox to root");
    // The namespaces Chromium's sandbox is made of, asked for in a child that does nothing else.
    const pid_t child = ::fork();
    // The child tries the namespaces so that the test process keeps its own, and leaves by _exit()
    // so that exit handlers and output buffers copied from the parent do not run or print twice.
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET) == 0 ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return QStringLiteral("no process could be started to try the sandbox's namespaces");
    // A child ended by a signal counts as a refusal too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("this machine lets no ordinary process make the user, process and network namespaces "
                              "the sandbox is made of");
    return QString();
}

void disableWebEngineSandboxWhereUnavailable()
{
    // A value of 0, or one that is no number, does not count as set and the machine is tried.
    if (qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") != 0) {
        std::printf("[ NOTE     ] The web engine runs without its sandbox: QTWEBENGINE_DISABLE_SANDBOX is set.\n");
        return;
    }
    const QString why = webEngineSandboxUnavailable();
    if (why.isEmpty()) {
        std::printf("[ NOTE     ] The web engine runs in its sandbox.\n");
        return;
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::printf("[ NOTE     ] The web engine runs without its sandbox: %s.\n", qPrintable(why));
}

// Each variable is changed only when its folder could be made. If the run's folder itself fails,
// m_path stays empty, the environment stays as it was and the destructor does nothing.
RunTempFolder::RunTempFolder(const char* programPath)
{
    const QString name = QFileInfo(QFile::decodeName(programPath)).fileName();
    // The machine's temporary folder is asked for here, before TMPDIR points into the run's own. A
    // program "/build/foo_test" gets "foo_test.run-" with six characters filled in by mkdtemp().
    QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".run-XXXXXX"));
    // Owner-only and never an existing one.
    if (::mkdtemp(path.data()) == nullptr)
        return;
    m_path = path;
    set("TMPDIR", m_path);
    // Qt, the local channels and the programs a test starts make their sockets
    // in the runtime folder: the run's own, also where the user has one.
    const QByteArray runtime = m_path + "/runtime";
    if (::mkdir(runtime.constData(), 0700) == 0)
        set("XDG_RUNTIME_DIR", runtime);
    // A home of the run's own, with the XDG folders where Qt, the web engine,
    // Mesa and openbox look first.
    const QByteArray home = m_path + "/home";
    const struct
    {
        const char* variable;
        const char* folder;
    } homes[] = {{"HOME", ""},
                 {"XDG_CONFIG_HOME", "/.config"},
                 {"XDG_DATA_HOME", "/.local/share"},
                 {"XDG_CACHE_HOME", "/.cache"}};
    for (const auto& h : homes) {
        const QByteArray folder = home + h.folder;
        if (QDir().mkpath(QFile::decodeName(folder)))
            set(h.variable, folder);
    }
    // Code under test that writes beside itself (a settings file with no
    // folder named, a trace file) writes into the run's folder, not the build's.
    const QByteArray work = m_path + "/work";
    char before[4096];
    // The old folder is remembered only when all three calls succeed, so the destructor goes back
    // only if the process really moved.
    if (::getcwd(before, sizeof before) != nullptr && ::mkdir(work.constData(), 0700) == 0 &&
        ::chdir(work.constData()) == 0)
        m_cwdBefore = before;
}

void RunTempFolder::set(const char* name, const QByteArray& value)
{
    // Saved before the change. Only the pointer to the name is kept, so the name must outlive this
    // object, as the literals passed here do.
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
}

RunTempFolder::~RunTempFolder()
{
    if (m_path.isEmpty())
        return;
    // Undone in reverse, so a variable set twice would end with its first saved value.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
    // The process leaves its work folder before that folder is removed below.
    if (!m_cwdBefore.isEmpty() && ::chdir(m_cwdBefore.constData()) != 0)
        std::perror("chdir");
    // Runtime folders of the run too long for a socket had short ones of their own.
    winvyx::removeShortRuntimeFolders(QFile::decodeName(m_path));
    QDir(QFile::decodeName(m_path)).removeRecursively();
}
