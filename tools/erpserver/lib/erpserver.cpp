#include "erpserver.h"

#include "erpsession.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <thread>

class erpServer::Listener : public QTcpServer
{
public:
    explicit Listener(erpServer* owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_owner->accept(descriptor); }

private:
    erpServer* m_owner;
};

void erpShared::log(int connection, const QString& text)
{
    QMutexLocker lock(&m_mutex);
    const QByteArray line = QStringLiteral("erpserver[%1]: %2\n").arg(connection).arg(text).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void erpShared::fail(int connection, const QString& text)
{
    log(connection, QStringLiteral("MISMATCH ") + text);
    QMutexLocker lock(&m_mutex);
    m_failures << QStringLiteral("connection %1: %2").arg(connection).arg(text);
}

void erpShared::release(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    m_released.insert(name);
    m_releasedChanged.wakeAll();
}

bool erpShared::awaitRelease(const QString& name, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    QMutexLocker lock(&m_mutex);
    while (!m_released.contains(name))
        if (!m_releasedChanged.wait(&m_mutex, deadline))
            return m_released.contains(name);
    return true;
}

void erpShared::scriptDone(int connection)
{
    std::function<void()> done;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_pending.remove(connection) || !m_pending.isEmpty())
            return;
        done = onScriptsDone;
    }
    if (done)
        done();
}

QString erpShared::issuePassnr(const QString& user)
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    const QString passnr = QString::fromLatin1(bytes.toHex());
    QMutexLocker lock(&m_mutex);
    m_passnrs.insert(passnr, user);
    return passnr;
}

QString erpShared::issueOneTimePassword(const QString& user)
{
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    const QString password = QString::fromLatin1(bytes.toHex());
    QMutexLocker lock(&m_mutex);
    m_oneTime.insert(password, user);
    return password;
}

QString erpShared::takeOneTimePassword(const QString& password)
{
    QMutexLocker lock(&m_mutex);
    return password.isEmpty() ? QString() : m_oneTime.take(password);
}

bool erpShared::passnrValid(const QString& user, const QString& passnr)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_passnrs.constFind(passnr);
    return it != m_passnrs.constEnd() && it.value() == user;
}

QString erpShared::passnrUser(const QString& passnr)
{
    QMutexLocker lock(&m_mutex);
    return m_passnrs.value(passnr);
}

QStringList erpShared::failures()
{
    QMutexLocker lock(&m_mutex);
    return m_failures;
}

QSet<int> erpShared::pendingScripts()
{
    QMutexLocker lock(&m_mutex);
    return m_pending;
}

void erpShared::setPendingScripts(const QSet<int>& numbers)
{
    QMutexLocker lock(&m_mutex);
    m_pending = numbers;
}

void erpShared::setWebBase(const QString& base)
{
    QMutexLocker lock(&m_mutex);
    m_webBase = base;
}

void erpShared::addChartChange(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_chartChanges << text;
}

QStringList erpShared::chartChanges()
{
    QMutexLocker lock(&m_mutex);
    return m_chartChanges;
}

QString erpShared::webBase()
{
    QMutexLocker lock(&m_mutex);
    return m_webBase;
}

std::shared_ptr<const erpScenario> erpShared::scenario()
{
    QMutexLocker lock(&m_mutex);
    return m_scenario;
}

void erpShared::setScenario(std::shared_ptr<const erpScenario> scenario)
{
    QMutexLocker lock(&m_mutex);
    m_scenario = std::move(scenario);
}

erpServer::erpServer(std::shared_ptr<erpShared> shared) : m_shared(std::move(shared)) {}

erpServer::~erpServer() = default;

bool erpServer::listen(quint16 port, QString* error)
{
    m_v4.reset(new Listener(this));
    if (!m_v4->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1 port %1: %2").arg(port).arg(m_v4->errorString());
        return false;
    }
    // The IPv6 loopback shares the port; a machine without IPv6 serves IPv4 only.
    m_v6.reset(new Listener(this));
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
    const int number = ++m_next;
    std::shared_ptr<erpShared> shared = m_shared;
    ++shared->runningSessions;
    std::thread([shared, descriptor, number] {
        {
            erpSession session(shared.get(), descriptor, number);
            session.run();
        }
        --shared->runningSessions;
    }).detach();
}

bool erpShared::takeLoginRefusal()
{
    for (int left = refuseLogins.load(); left > 0;)
        if (refuseLogins.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}
