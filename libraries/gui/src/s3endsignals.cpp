#include "s3endsignals.h"

#include "s3application.h"

#include <core/s3testausproxy.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_requested = 0;

// Runs in whatever thread the signal meets: it only notes the number and
// writes it into the pipe, which never blocks (a full pipe already says it).
void onEndSignal(int number)
{
    const int savedErrno = errno;
    if (g_requested == 0)
        g_requested = number;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void endRequested(QSocketNotifier* notifier)
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    notifier->setEnabled(false);
    glob::traceLine(QStringLiteral("s3EndSignals: signal %1 (%2) ends the program")
                        .arg(int(g_requested))
                        .arg(QString::fromLocal8Bit(strsignal(g_requested))));
    // Every loop ends, modal ones too; one opened later returns at once.
    s3Application::quit();
}

// A process as /proc shows it: its parent, its name, and whether it still runs.
struct ProcessState
{
    pid_t parent = 0;
    QByteArray name;
    bool running = false;
};

bool readProcess(pid_t pid, ProcessState* state)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state parent ...": the name may hold blanks and brackets.
    const QByteArray line = file.readAll();
    const int open = line.indexOf('(');
    const int close = line.lastIndexOf(')');
    if (open < 0 || close < open)
        return false;
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() < 2)
        return false;
    state->name = line.mid(open + 1, close - open - 1);
    state->running = rest[0] != "Z" && rest[0] != "X";
    state->parent = pid_t(rest[1].toInt());
    return true;
}

// The browser engine's helper processes below this one: its zygote with the
// page renderers it forks, and its GPU and utility processes.
QList<pid_t> engineHelpers()
{
    QHash<pid_t, QList<pid_t>> children;
    QHash<pid_t, QByteArray> names;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        ProcessState state;
        if (number && readProcess(pid, &state)) {
            children[state.parent].append(pid);
            names.insert(pid, state.name);
        }
    }
    QList<pid_t> helpers;
    QList<pid_t> below = children.value(::getpid());
    while (!below.isEmpty()) {
        const pid_t pid = below.takeFirst();
        below += children.value(pid);
        // The system keeps 15 bytes of a process's name.
        if (names.value(pid) == "QtWebEngineProc" || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget().endsWith(QLatin1String("/QtWebEngineProcess")))
            helpers.append(pid);
    }
    return helpers;
}

// Whether a helper has ended (a zombie has); a child of ours is reaped here.
bool ended(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
        return true;
    ProcessState state;
    return !readProcess(pid, &state) || !state.running;
}

// Sends the helpers the signal and waits until each has ended, at most
// `waitMs`; the helpers that still run.
QList<pid_t> endHelpers(QList<pid_t> helpers, int number, int waitMs)
{
    for (pid_t pid : helpers)
        ::kill(pid, number);
    QElapsedTimer waited;
    waited.start();
    while (!helpers.isEmpty()) {
        for (int i = helpers.size() - 1; i >= 0; --i)
            if (ended(helpers[i]))
                helpers.removeAt(i);
        if (helpers.isEmpty() || waited.elapsed() >= waitMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return helpers;
}

// The browser engine's helpers end by themselves once the engine has gone,
// but only a moment after this process: one that outlives it keeps its
// display connection open while whoever started the program cleans up.
void endEngineHelpers()
{
    const QList<pid_t> helpers = engineHelpers();
    if (helpers.isEmpty())
        return;
    const QList<pid_t> stubborn = endHelpers(helpers, SIGTERM, 5000);
    if (!stubborn.isEmpty())
        endHelpers(stubborn, SIGKILL, 2000);
}

} // namespace

namespace s3EndSignals {

void install()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : kEndSignals) {
        struct sigaction before;
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

void watch()
{
    if (g_pipe[0] < 0 || QCoreApplication::instance() == nullptr)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] { endRequested(notifier); });
}

int requested()
{
    return g_requested;
}

void endBySignal()
{
    const int number = g_requested;
    if (number == 0)
        return;
    endEngineHelpers();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace s3EndSignals
