#include "comm/s3socketthread.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"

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

s3String s3SocketThreadCommEvent::toString() const
{
    return s3Literal("connector=%1, subType=%2")
        .arg(s3String::hex(static_cast<const void*>(m_connection)), subTypeName(m_subType));
}

s3SocketThread::s3SocketThread(connection* con, s3CommHandlerMainThread* mainHandler)
    : s3ThreadBase(true), m_connection(con), m_mainHandler(mainHandler)
{
    static std::atomic<quint64> serials{0};
    m_serial = ++serials;
    setObjectName(s3Literal("s3SocketThread-%1").arg(s3String::hex(static_cast<const void*>(this))));
    start();
}

void s3SocketThread::postThreadEvent(int subType)
{
    if (eventReceiver() == nullptr)
        return;
    postEvent(new s3SocketThreadCommEvent(m_connection, subType));
}

bool s3SocketThread::quit(bool waitEnd) { return s3ThreadBase::quit(waitEnd); }

void s3SocketThread::stopAndJoin()
{
    {
        std::lock_guard<std::mutex> lock(socketLock);
        const qintptr fd = socketDescriptor.load();
        if (fd >= 0)
            ::shutdown(int(fd), SHUT_RDWR);
    }
    QThread::quit();
    wait();
    cleanUp();
}

void s3SocketThread::run()
{
    s3CommHandlerSocketThread handler(this);
    QObject::connect(&handler, &s3CommHandlerSocketThread::signalAppMessage, m_mainHandler,
                     &s3CommHandlerMainThread::slotAppMessage);
    setEventReceiver(&handler);
    handler.start(m_connection);
    exec();
    setEventReceiver(nullptr);
    runFinish();
}
