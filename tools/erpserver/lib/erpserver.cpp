/*
 * Runs the demo server's loopback connections, one thread for each, and keeps the state those
 * threads share. A listener hands every new socket descriptor to accept(), which starts a thread
 * that builds an erpSession and runs it to its end. erpShared guards its log, failures, releases,
 * passwords and scenario with one mutex, and one condition variable wakes both the waits for a
 * named release and the timed pauses. Shutdown has a fixed order: listeners go first, then
 * sessions are flagged and their sockets cut, then waiters are woken, and last the threads are
 * joined.
 */
#include "erpserver.h"

#include "erpsession.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// As QWaitCondition::wait with a deadline: false once the deadline has passed.
bool waitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, const QDeadlineTimer& deadline)
{
    // A deadline that never expires reports -1 remaining nanoseconds, which wait_for would take as
    // already over, so it needs the plain wait.
    if (deadline.isForever()) {
        changed.wait(lock);
        return true;
    }
    // True may also mean a spurious wakeup, so callers test their own condition again in a loop.
    return changed.wait_for(lock, std::chrono::nanoseconds(deadline.remainingTimeNSecs())) == std::cv_status::no_timeout;
}
} // namespace

class erpServer::Listener : public QTcpServer
{
public:
    explicit Listener(erpServer* owner) : m_owner(owner) {}

protected:
    // Taking the raw descriptor here keeps QTcpServer from making a QTcpSocket in the listening
    // thread; the session thread gets the descriptor instead.
    void incomingConnection(qintptr descriptor) override { m_owner->accept(descriptor); }

private:
    erpServer* m_owner;
};

void erpShared::log(int connection, const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray line = QStringLiteral("erpserver[%1]: %2\n").arg(connection).arg(text).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void erpShared::fail(int connection, const QString& text)
{
    // Logged before the lock is taken: log() locks the same mutex, which is not recursive.
    log(connection, QStringLiteral("MISMATCH ") + text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures << QStringLiteral("connection %1: %2").arg(connection).arg(text);
}

void erpShared::release(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released.insert(name);
    m_releasedChanged.notify_all();
}

// Waits until `name` is released, the time is up or `stop` is set; -1 milliseconds waits without
// limit. A name released beforehand returns at once.
bool erpShared::awaitRelease(const QString& name, int milliseconds, const std::atomic<bool>* stop)
{
    QDeadlineTimer deadline(milliseconds);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counted while waiting, so that another thread can see through awaiting() that a session has
    // reached this point.
    ++m_awaiting[name];
    while (!m_released.contains(name) && !(stop != nullptr && *stop))
        if (!waitUntil(m_releasedChanged, lock, deadline))
            break;
    --m_awaiting[name];
    // Looks at the set again instead of at how the loop ended, so a release that arrives just as
    // the deadline passes still counts.
    return m_released.contains(name);
}

int erpShared::awaiting(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_awaiting.value(name);
}

void erpShared::pause(int milliseconds, const std::atomic<bool>* stop)
{
    QDeadlineTimer deadline(milliseconds);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition variable is shared with release(), so a wakeup may concern some other waiter;
    // the loop then sleeps on for the time that is left.
    while (!(stop != nullptr && *stop) && !deadline.hasExpired())
        waitUntil(m_releasedChanged, lock, deadline);
}

void erpShared::wakeWaiters()
{
    // Under the lock: a waiter between its look at the flag and its wait is not missed.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_releasedChanged.notify_all();
}

// Calls onScriptsDone once the last pending connection is done. With 1 and 2 pending,
// scriptDone(2) only removes 2 and scriptDone(1) then makes the call; a repeated scriptDone(1)
// finds nothing to remove and returns.
void erpShared::scriptDone(int connection)
{
    std::function<void()> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pending.remove(connection) || !m_pending.isEmpty())
            return;
        // Copied under the lock but called after it is released, so the callback may itself use
        // erpShared's locking methods.
        done = onScriptsDone;
    }
    if (done)
        done();
}

QString erpShared::issuePassnr(const QString& user)
{
    QByteArray bytes(16, '\0');
    // Four 32-bit values fill the 16 bytes, which become 32 hex digits.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    const QString passnr = QString::fromLatin1(bytes.toHex());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passnrs.insert(passnr, user);
    return passnr;
}

QString erpShared::issueOneTimePassword(const QString& user)
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    const QString password = QString::fromLatin1(bytes.toHex());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_oneTime.insert(password, user);
    ++m_oneTimeIssued;
    return password;
}

int erpShared::oneTimePasswordsIssued()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_oneTimeIssued;
}

QString erpShared::takeOneTimePassword(const QString& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // take() removes the entry, so a password yields its user once and an empty string after that.
    return password.isEmpty() ? QString() : m_oneTime.take(password);
}

// Checking does not use the number up, unlike takeOneTimePassword(); an unknown number or one
// issued to another user gives false.
bool erpShared::passnrValid(const QString& user, const QString& passnr)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_passnrs.constFind(passnr);
    return it != m_passnrs.constEnd() && it.value() == user;
}

QString erpShared::passnrUser(const QString& passnr)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_passnrs.value(passnr);
}

// Copies of their own: a copy that shared its data with ours would be read by
// the test's thread while a session thread changes ours.
QStringList erpShared::failures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList copy = m_failures;
    copy.detach();
    return copy;
}

QSet<int> erpShared::pendingScripts()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSet<int> copy = m_pending;
    copy.detach();
    return copy;
}

void erpShared::setPendingScripts(const QSet<int>& numbers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending = numbers;
}

void erpShared::setWebBase(const QString& base)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_webBase = base;
}

void erpShared::addChartChange(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_chartChanges << text;
}

QStringList erpShared::chartChanges()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chartChanges;
}

QString erpShared::webBase()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_webBase;
}

std::shared_ptr<const erpScenario> erpShared::scenario()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scenario;
}

void erpShared::setScenario(std::shared_ptr<const erpScenario> scenario)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scenario = std::move(scenario);
}

// One connection's thread and the flags it shares with the server. The thread works on a raw
// pointer to this object, so the object must outlive it: it is destroyed only after a join.
struct erpServer::Session
{
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};

    // Ends the connection: the session's reads and writes return, and the
    // client sees the end, which the duplicate would otherwise hold back.
    void cut()
    {
        // Both the session thread at its end and stop() may call this; the lock and the -1 let
        // only the first call act.
        std::lock_guard<std::mutex> guard(lock);
        if (cutDescriptor < 0)
            return;
        ::shutdown(cutDescriptor, SHUT_RDWR);
        ::close(cutDescriptor);
        cutDescriptor = -1;
    }

    std::mutex lock;
    // A duplicate of the session's socket, the server's own (under `lock`):
    // its number cannot be handed out again while the server may still cut
    // it, whatever the session did with its own.
    int cutDescriptor = -1;
};

erpServer::erpServer(std::shared_ptr<erpShared> shared) : m_shared(std::move(shared)) {}

erpServer::~erpServer()
{
    stop();
}

void erpServer::stop()
{
    // No listener means no further accept(), so no session can be added after the list is taken
    // below. A second call, such as the destructor's after an explicit stop(), finds nothing left
    // to do.
    m_v4.reset();
    m_v6.reset();
    std::vector<std::unique_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> lock(m_sessionsLock);
        sessions.swap(m_sessions);
    }
    for (const std::unique_ptr<Session>& session : sessions) {
        session->stop = true;
        session->cut();
    }
    // Comes after every stop flag is set: a session sleeping in awaitRelease() or pause() is not
    // woken by the cut socket and would hold up the join.
    m_shared->wakeWaiters();
    for (const std::unique_ptr<Session>& session : sessions)
        session->thread.join();
}

// Joins sessions that have finished. It runs at each new connection, so an ended session stays in
// the list until the next accept() or stop().
void erpServer::reapEnded()
{
    std::vector<std::unique_ptr<Session>> ended;
    {
        std::lock_guard<std::mutex> lock(m_sessionsLock);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            // The flag is the last thing the thread sets, so the join below waits only for the
            // thread to exit.
            if ((*it)->ended) {
                ended.push_back(std::move(*it));
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::unique_ptr<Session>& session : ended)
        session->thread.join();
}

bool erpServer::listen(quint16 port, QString* error)
{
    m_v4.reset(new Listener(this));
    if (!m_v4->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 port %1: %2").arg(port).arg(m_v4->errorString());
        return false;
    }
    // The IPv6 loopback shares the port; a machine without IPv6 serves IPv4 only.
    m_v6.reset(new Listener(this));
    // Asks the IPv4 listener for its port, since a requested port 0 lets the system choose one.
    if (!m_v6->listen(QHostAddress::LocalHostIPv6, m_v4->serverPort())) {
        m_shared->log(0, QStringLiteral("no ::1 (%1); serving 127.0.0.1 only").arg(m_v6->errorString()));
        m_v6.reset();
    }
    return true;
}

quint16 erpServer::port() const
{
    return m_v4 ? m_v4->serverPort() : 0;
}

void erpServer::accept(qintptr descriptor)
{
    reapEnded();
    const int number = ++m_next;
    std::shared_ptr<erpShared> shared = m_shared;
    auto session = std::make_unique<Session>();
    // Duplicated before the thread starts, while the descriptor is surely still open. If this
    // fails, the -1 turns cut() into a no-op.
    session->cutDescriptor = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
    Session* state = session.get();
    // Raised before the thread exists, so the count never misses a started session or drops below
    // zero.
    ++shared->runningSessions;
    session->thread = std::thread([shared, descriptor, number, state] {
        {
            // The inner block destroys the session before the connection is cut and `ended` is
            // set.
            erpSession served(shared.get(), descriptor, number, &state->stop);
            served.run();
        }
        state->cut();
        --shared->runningSessions;
        state->ended = true;
    });
    std::lock_guard<std::mutex> lock(m_sessionsLock);
    m_sessions.push_back(std::move(session));
}

// Uses up one of the refusals set in refuseLogins. With 2 set, the first two logins get true and
// the third false.
bool erpShared::takeLoginRefusal()
{
    for (int left = refuseLogins.load(); left > 0;)
        if (refuseLogins.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}
