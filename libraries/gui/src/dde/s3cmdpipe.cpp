/*
 * Takes command lines from other programs of the same user over a local socket and passes each on
 * as a signal. Opening the pipe starts one thread, which sets up the listening socket and serves a
 * bounded number of writers in a single poll loop; every message is split into lines, which go
 * back to the pipe object to be emitted. Closing writes a byte to a stop pipe that the loop
 * watches, joins the thread, and only then frees the descriptors and the server. A closing flag,
 * set before that byte, holds back lines that arrive later.
 */
#include "s3cmdpipe.h"

#include <core/s3commandtext.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3terminalsession.h>
#include <core/s3textencoding.h>

#include <platform/localpeer.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool tracing() { return glob::testFlags()->contains(238); }

// Reads errno, so it must be called before another system call can overwrite it.
s3String errnoText() { return s3String(QString::fromLocal8Bit(std::strerror(errno))); }

} // namespace

void s3PipeServer::reset()
{
    // Without an owner init returns false, so a server that was reset needs one before it can run
    // again.
    m_owner = nullptr;
    m_ready = false;
    m_errorText.clear();
}

s3PipeServerLocal::~s3PipeServerLocal()
{
    // Only a server that got its socket listening removes the file. After an init refused because
    // another client holds the pipe, the listener is still -1 and that client's file stays.
    if (m_listener >= 0) {
        ::close(m_listener);
        QFile::remove(m_path);
    }
    // The pipe's socket is gone: its short folder may go too.
    winvyx::releasePrivateRuntimeFolders();
}

QString s3PipeServerLocal::socketPath(const s3String& pipeName)
{
    const QString folder = winvyx::privateRuntimeFolder(QStringLiteral("cmdpipe"));
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + pipeName;
}

// Runs on the wait thread. The order matters: check the path, probe for a running client, remove a
// leftover file, then bind, restrict and listen.
bool s3PipeServerLocal::init()
{
    if (tracing())
        glob::traceLine(s3String("s3PipeServerLocal::init") + s3String("(this=%1)").arg(s3String::hex(this)));
    m_ready = false;
    if (!m_owner || m_owner->name().isEmpty())
        return false;
    m_path = socketPath(m_owner->pipeName());
    const QByteArray path = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A runtime folder too long for a socket has a short one in its place
    // (localpeer.h): only the pipe's own name can still make the path too long.
    if (m_path.isEmpty())
        m_errorText = s3String("no private folder for the pipe: %1")
                          .arg(winvyx::privateRuntimeFolderProblem(QStringLiteral("cmdpipe")).text());
    else if (size_t(path.size()) >= sizeof(address.sun_path))
        m_errorText = s3String("the pipe's path is %1 bytes long, more than a local socket's %2: %3")
                          .arg(path.size())
                          .arg(winvyx::maxSocketPath)
                          .arg(m_path);
    // A text left from an earlier failure would stop this init too; open makes a new server each
    // time, so it starts empty.
    if (!m_errorText.isEmpty()) {
        if (tracing())
            glob::traceLine(s3String("s3PipeServerLocal::init") + s3String("() failed err='%1'").arg(m_errorText));
        return false;
    }
    // The terminating zero comes from the zeroed address: the length check above leaves at least
    // one byte of sun_path free.
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // A socket of this name that answers belongs to a client that runs: leave it.
    const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    // Connecting succeeds only while somebody listens; a file left by a client that crashed
    // refuses. The running client sees the probe as a writer that leaves at once.
    if (probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        ::close(probe);
        m_errorText = s3String("the pipe is in use by another client");
        if (tracing())
            glob::traceLine(s3String("s3PipeServerLocal::init") + s3String("() failed err='%1'").arg(m_errorText));
        return false;
    }
    // No listener answered, so a file of this name is a leftover. It has to go, because bind fails
    // on a path that exists.
    if (probe >= 0)
        ::close(probe);
    ::unlink(path.constData());
    // SOCK_SEQPACKET keeps message boundaries, so one recv yields one whole message. The listener
    // does not block, so accept cannot hang the loop when a waiting writer has gone.
    m_listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The first step that fails ends the chain. The rights are set before listen, so nobody can
    // connect while the file still has its default mode.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::chmod(path.constData(), 0600) != 0 || ::listen(m_listener, instances) != 0) {
        // Taken before the close below, which may change errno.
        m_errorText = errnoText();
        if (tracing())
            glob::traceLine(s3String("s3PipeServerLocal::init") + s3String("() failed err='%1'").arg(m_errorText));
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_ready = true;
    return true;
}

void s3PipeServerLocal::dispatch(const QByteArray& message, int instance)
{
    const s3PipeMessage parts = s3SplitPipeMessage(message);
    for (int i = 0; i < parts.noOperations; ++i)
        if (tracing())
            glob::traceLine(s3String("s3PipeServerLocal::noOperation") + s3String("(%1)").arg(instance));
    // Refused lines are traced whatever the flags; the message's other lines are still delivered.
    for (const QString& reason : parts.refused)
        glob::traceLine(s3String("s3PipeServerLocal::dispatchLines") + s3String("(%1) line refused: %2").arg(instance).arg(reason));
    for (const QString& line : parts.lines) {
        // Only the trace masks passwords in links; the owner gets the line unchanged.
        if (tracing())
            glob::traceLine(s3String("s3PipeServerLocal::notifyDataReceived") + s3String("(%1)%2").arg(instance).arg(s3FormatKeyValue(s3String("data"), s3MaskLinkPasswords(s3String(line)))));
        m_owner->notifyDataReceived(s3String(line));
    }
}

void s3PipeServerLocal::loop()
{
    using Clock = std::chrono::steady_clock;
    const auto idleLimit = std::chrono::milliseconds(idleWriterMs);
    // A slot holds a writer's descriptor, or -1 when free. Slot i is polled at fds[i + 2], behind
    // the stop descriptor and the listener.
    int writers[instances];
    Clock::time_point lastHeard[instances];
    std::fill(std::begin(writers), std::end(writers), -1);
    char buffer[maxMessage + 1];
    for (;;) {
        pollfd fds[instances + 2];
        int count = 0;
        fds[count++] = {m_owner->stopDescriptor(), POLLIN, 0};
        // poll skips entries with a negative descriptor, which serves for the listener here and
        // for free slots below.
        const bool slotFree = std::find(std::begin(writers), std::end(writers), -1) != std::end(writers);
        // With every instance busy a further writer waits in the listen queue.
        fds[count++] = {slotFree ? m_listener : -1, POLLIN, 0};
        // The wait ends when the writer heard from longest ago has been idle too long.
        int timeoutMs = -1;
        const Clock::time_point before = Clock::now();
        for (int i = 0; i < instances; ++i) {
            fds[count++] = {writers[i], POLLIN, 0};
            if (writers[i] < 0)
                continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lastHeard[i] + idleLimit - before);
            // The cast rounds down, so 1 ms is added: 12.7 ms left becomes a wait of 13, not 12,
            // which would wake the loop just short of the limit. An overdue writer gives 0.
            const int ms = int(std::max<qint64>(0, qint64(left.count()) + 1));
            // The value -1 means no writer yet, so the first one sets the wait; with none
            // connected, poll waits without limit.
            timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
        }
        if (::poll(fds, nfds_t(count), timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            m_errorText = errnoText();
            return;
        }
        if (fds[0].revents != 0 || m_owner->isClosing())
            break;
        if (fds[1].revents & POLLIN) {
            // One writer is accepted per round; others still queued keep the listener readable, so
            // the next poll returns at once.
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && !winvyx::peerIsSameUser(fd)) {
                glob::traceLine(s3String("s3PipeServerLocal::loop") + s3String("() writer of another user refused"));
                ::close(fd);
            } else if (fd >= 0) {
                // Always finds a slot: the listener is polled only while one is free, and none is
                // filled in between.
                const auto free = std::find(std::begin(writers), std::end(writers), -1);
                *free = fd;
                lastHeard[free - std::begin(writers)] = Clock::now();
            }
        }
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < instances; ++i) {
            // A writer accepted in this round sits in a slot polled as -1, so its revents is 0 and
            // it is first read in the next round.
            if (writers[i] < 0 || fds[i + 2].revents == 0)
                continue;
            // With MSG_TRUNC the result is the message's full length even when the buffer is
            // shorter, which is how an oversized one is noticed.
            const ssize_t n = ::recv(writers[i], buffer, sizeof buffer, MSG_TRUNC | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n > maxMessage)
                glob::traceLine(s3String("s3PipeServerLocal::loop") + s3String("(%1) message of %2 bytes refused, writer disconnected").arg(i).arg(qint64(n)));
            // Zero means the writer has closed its end. An oversized message is dropped whole,
            // never passed on cut short.
            if (n <= 0 || n > maxMessage) {
                ::close(writers[i]);
                writers[i] = -1;
                continue;
            }
            // Leaves only this inner loop and drops the message just read; the outer loop ends at
            // its next check.
            if (m_owner->isClosing())
                break;
            // Any accepted message renews the time, even one that holds no command line.
            lastHeard[i] = now;
            dispatch(QByteArray(buffer, int(n)), i);
        }
        // A writer that holds its instance without sending keeps others out:
        // one idle for the bound is cut off (written whatever the flags).
        for (int i = 0; i < instances; ++i) {
            // A writer with an event in this round is spared, even if its time has just run out.
            if (writers[i] < 0 || fds[i + 2].revents != 0 || now - lastHeard[i] < idleLimit)
                continue;
            glob::traceLine(s3String("s3PipeServerLocal::loop") + s3String("(%1) writer sent nothing for %2 ms, disconnected").arg(i).arg(idleWriterMs));
            ::close(writers[i]);
            writers[i] = -1;
        }
    }
    for (int fd : writers)
        if (fd >= 0)
            ::close(fd);
    if (tracing())
        glob::traceLine(s3String("s3PipeServerLocal::loop") + s3String("(this=%1) Leave").arg(s3String::hex(this)));
}

s3CmdPipe::~s3CmdPipe()
{
    // The overview closes the pipe; one still open at exit is stopped without traces.
    if (m_thread.joinable()) {
        // Set before the stop byte, so that the thread finds the flag when it wakes.
        m_closing = true;
        const char stop = 1;
        // Without the stop byte a join could wait forever, so the thread is let go instead:
        // destroying a joinable std::thread would end the program.
        if (::write(m_stop[1], &stop, 1) == 1)
            m_thread.join();
        else
            m_thread.detach();
    }
}

s3String s3CmdPipe::pipeName() const
{
    // Both names go in through one arg call, so a "%1" inside the server's name is not taken for a
    // place marker.
    QString name = QStringLiteral("vozugui-cmdpipe-%1-%2")
                       .arg(glob::session()->ddeServerName(), glob::session()->clientName());
    if (!glob::testFlags()->contains(430)) {
        const s3String session = s3GetSessionName();
        // The console, "RDP-Tcp#0" and an unnamed session add no suffix; "RDP-Tcp#12" appends
        // "-RDP-Tcp#12", which keeps clients in different sessions apart.
        if (!session.isEmpty() && session != "RDP-Tcp#0" && session != "Console")
            name += QLatin1Char('-') + session;
    } else {
        name += QStringLiteral("-%1").arg(s3GetSessionIdNumber());
    }
    // A slash would leave the private folder; backslashes and slashes become underscores.
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return s3String(name);
}

void s3CmdPipe::open()
{
    // Flag 239 turns the pipe off. A thread that has already ended, say after a failed init, stays
    // joinable, so close must come before another open.
    if (glob::testFlags()->contains(239) || m_thread.joinable())
        return;
    // The signal is emitted on the wait thread; a queued connection can carry the argument only
    // when its type is registered.
    qRegisterMetaType<s3String>("s3String");
    m_pipeName = pipeName();
    m_name = s3String("\\\\.\\pipe\\") + m_pipeName;
    // Must exist before the thread starts, which uses it without a lock.
    m_server = std::make_unique<s3PipeServerLocal>(this);
    if (tracing())
        glob::traceLine(s3String("s3CmdPipe::open") + s3String("() name = '%1'").arg(m_name));
    createWaitThread();
}

void s3CmdPipe::createWaitThread()
{
    // On failure no thread starts and nothing is joinable, so a later open tries again.
    if (::pipe2(m_stop, O_CLOEXEC) != 0)
        return;
    // Cleared before the thread starts: a flag left from an earlier close would end the new loop
    // at once.
    m_closing = false;
    m_thread = std::thread(&s3CmdPipe::fWaitThread, this);
    if (tracing())
        glob::traceLine(s3String("s3CmdPipe::createWaitThread") + s3String("() started"));
}

void s3CmdPipe::fWaitThread(s3CmdPipe* pipe)
{
    if (tracing())
        glob::traceLine(s3String("s3CmdPipe::fWaitThread") + s3String("(cmdPipe=%1) Begin").arg(s3String::hex(pipe)));
    if (pipe->m_server && pipe->m_server->init())
        pipe->m_server->loop();
    if (tracing())
        glob::traceLine(s3String("s3CmdPipe::fWaitThread") + s3String("(cmdPipe=%1) End").arg(s3String::hex(pipe)));
}

// Called on the wait thread, so a receiver connected directly would run there too.
void s3CmdPipe::notifyDataReceived(const s3String& line)
{
    if (!m_closing)
        emit dataReceived(line);
}

void s3CmdPipe::close()
{
    if (tracing())
        glob::traceLine(s3String("s3CmdPipe::close") + s3String("() Begin open = %1").arg(m_thread.joinable() ? "true" : "false"));
    if (m_thread.joinable()) {
        m_closing = true;
        const char stop = 1;
        if (::write(m_stop[1], &stop, 1) != 1)
            glob::traceLine(s3String("s3CmdPipe::close") + s3String("(): stop failed err = '%1'").arg(errnoText()));
        // The loop wakes on the stop at once: waiting for it keeps the server
        // alive for as long as the thread may touch it.
        m_thread.join();
    }
    // Closed only after the join, since the loop polls the stop pipe until it ends. The -1 makes a
    // second close harmless.
    for (int& fd : m_stop) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Destroying the server closes the listener and removes the socket file, so the name is free
    // for the next open.
    m_server.reset();
    if (tracing())
        glob::traceLine(s3String("s3CmdPipe::close") + s3String("() End"));
}

s3CmdPipe* s3TheCmdPipe()
{
    // Made at the first call and destroyed at exit, where the destructor stops a thread still
    // running.
    static s3CmdPipe pipe;
    return &pipe;
}
