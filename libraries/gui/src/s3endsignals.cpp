#include "s3endsignals.h"

#include "s3application.h"

#include <core/s3testausproxy.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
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
    std::signal(number, SIG_DFL);
    std::raise(number);
}

} // namespace s3EndSignals
