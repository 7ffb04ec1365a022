#include "comm/connection.h"

#include "comm/s3socketthread.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

namespace {
QMutex g_liveLock;
QSet<const connection*>& live()
{
    static QSet<const connection*> set;
    return set;
}
} // namespace

connection::connection(int connectionId) : m_connectionId(connectionId), m_aufruferNummer(s3NewCallerNumber())
{
    QMutexLocker lock(&g_liveLock);
    live().insert(this);
}

connection::~connection()
{
    {
        QMutexLocker lock(&g_liveLock);
        live().remove(this);
    }
    stopThread();
}

void connection::stopThread()
{
    if (m_thread == nullptr)
        return;
    s3SocketThread* thread = m_thread;
    m_thread = nullptr;
    // The thread may be blocked in a read: closing its socket from here is not
    // allowed, so the quit waits until the read's own bound lets it go.
    thread->stopAndJoin();
}

bool connection::isAlive(const connection* con)
{
    QMutexLocker lock(&g_liveLock);
    return live().contains(con);
}

bool connection_is_ok(const connection* con) { return con != nullptr && con->isConnected(); }

bool connection_is_open(const connection* con) { return connection_is_ok(con) && !con->socketError(); }

s3String s3NewCallerNumber()
{
    static std::atomic<quint32> counter{0};
    const quint32 n = counter++;
    s3String number = s3Literal("%1::%2::%3")
                          .arg(QString::number(QCoreApplication::applicationPid()),
                               QString::number(QRandomGenerator::global()->generate()), QString::number(n % 1000));
    number.remove(QLatin1Char('-'));
    return number;
}
