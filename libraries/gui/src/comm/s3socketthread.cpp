/*
 * Runs the socket side of a connection in its own thread and lets the main thread post requests to
 * it or end it. Events go to a handler that lives only while run() is executing. Opening and
 * cutting the socket are coordinated by a stop flag and the descriptor, both changed under one
 * lock, so a stop takes effect whether it comes before, during or after the opening.
 */
#include "comm/s3socketthread.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"

#include <core/s3handoff.h>

#include <QHash>

#include <memory>

#include <sys/socket.h>

s3String s3SocketThreadCommEvent::subTypeName(int subType)
{
    switch (subType) {
    case THREAD_CONNECT: return s3Literal("THREAD_CONNECT");
    case THREAD_PACKET: return s3Literal("THREAD_PACKET");
    case THREAD_CLOSE: return s3Literal("THREAD_CLOSE");
    default: return s3String(QString::number(subType));
    }
}

s3String s3AppMessageTypeName(int type)
{
    static const QHash<int, s3String> names = {
        {APP_CONNECT_SYNC, s3Literal("APP_CONNECT_SYNC")}, {APP_CONNECT_END, s3Literal("APP_CONNECT_END")}, {APP_CLOSE_END, s3Literal("APP_CLOSE_END")}, {APP_SERVICE_UX_END, s3Literal("APP_SERVICE_UX_END")}, {APP_SERVICE_PC_BEG, s3Literal("APP_SERVICE_PC_BEG")}, {APP_KILLTHREAD, s3Literal("APP_KILLTHREAD")}};
    return names.value(type, s3String(QString::number(type)));
}

s3String s3SocketThreadCommEvent::toString() const
{
    return s3Literal("connector=%1, subType=%2")
        .arg(s3String::hex(static_cast<const void*>(m_connection)), subTypeName(m_subType));
}

// start() comes last because run() may begin at once, and the serial and name must be set by then.
// Serials begin at 1.
s3SocketThread::s3SocketThread(connection* con, s3CommHandlerMainThread* mainHandler)
    : s3ThreadBase(true), m_connection(con), m_mainHandler(mainHandler)
{
    static std::atomic<quint64> serials{0};
    m_serial = ++serials;
    setObjectName(s3Literal("s3SocketThread-%1").arg(s3String::hex(static_cast<const void*>(this))));
    start();
}

// Ownership of the event passes on only if posting succeeds. Otherwise the unique_ptr deletes it
// together with its follow-up.
bool s3SocketThread::postThreadEvent(int subType, s3FollowUp followUp)
{
    auto event = std::make_unique<s3SocketThreadCommEvent>(m_connection, subType, std::move(followUp));
    if (!postEvent(event.get()))
        return false;
    event.release();
    return true;
}

bool s3SocketThread::waitForEnd(QDeadlineTimer deadline)
{
    if (!wait(deadline))
        return false;
    s3HandOffAcquire(this);
    return true;
}

bool s3SocketThread::quit(bool waitEnd) { return s3ThreadBase::quit(waitEnd); }

void s3SocketThread::cut()
{
    {
        std::lock_guard<std::mutex> lock(socketLock);
        m_stopRequested = true;
        const qintptr fd = socketDescriptor.load();
        // shutdown() wakes a blocked read but leaves the descriptor open, so closing it remains
        // the socket thread's task.
        if (fd >= 0)
            ::shutdown(int(fd), SHUT_RDWR);
    }
    // Also ends a connect or TLS handshake, which waits in an event loop of the
    // thread: nothing the thread does outlasts the join that follows.
    QThread::quit();
}

void s3SocketThread::stopAndJoin()
{
    cut();
    wait();
    s3HandOffAcquire(this);
    cleanUp();
}

bool s3SocketThread::beginOpening()
{
    std::lock_guard<std::mutex> lock(socketLock);
    return !m_stopRequested;
}

// If cut() took the lock first, the descriptor is not published and the caller gets false. If this
// method was first, cut() finds the descriptor and shuts it down.
bool s3SocketThread::endOpening(qintptr descriptor)
{
    std::lock_guard<std::mutex> lock(socketLock);
    if (m_stopRequested)
        return false;
    socketDescriptor = descriptor;
    return true;
}

void s3SocketThread::run()
{
    s3CommHandlerSocketThread handler(this);
    setEventReceiver(&handler);
    handler.start(m_connection);
    exec();
    // The handler is a local object, so it must be unregistered before run() returns and destroys
    // it.
    setEventReceiver(nullptr);
    runFinish();
}
