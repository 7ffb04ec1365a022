#include "comm/connection.h"

#include "comm/s3socketthread.h"

#include <QMutex>
#include <QSet>

namespace {
QMutex g_liveLock;
QSet<const connection*>& live()
{
    static QSet<const connection*> set;
    return set;
}
} // namespace

connection::connection(int connectionId) : m_connectionId(connectionId)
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
