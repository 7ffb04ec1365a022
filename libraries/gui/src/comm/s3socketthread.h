#pragma once

// The socket thread of one connection and the events the main thread posts to it.

#include <core/s3customeventbase.h>
#include <core/s3threadbase.h>

#include "comm/connection.h"

#include <QDeadlineTimer>

#include <atomic>
#include <mutex>

class s3CommHandlerMainThread;

enum s3ThreadEventType { THREAD_CONNECT = 201,
                         THREAD_PACKET = 202,
                         THREAD_CLOSE = 203 };

enum s3AppMessageType {
    APP_CONNECT_SYNC = 301,
    APP_CONNECT_END = 302,
    APP_CLOSE_END = 303,
    APP_SERVICE_UX_END = 304,
    APP_SERVICE_PC_BEG = 305,
    APP_KILLTHREAD = 306
};

// "APP_CONNECT_SYNC" ... "APP_KILLTHREAD"; any other value as its decimal number.
s3String s3AppMessageTypeName(int type);

class s3SocketThreadCommEvent : public s3CustomEventBase<s3SocketThreadCommEvent>
{
public:
    s3SocketThreadCommEvent(connection* con, int subType, s3FollowUp followUp = s3FollowUp())
        : m_connection(con), m_subType(subType), m_followUp(std::move(followUp))
    {
    }
    connection* getConnection() const { return m_connection; }
    int subType() const { return m_subType; }
    // The follow-up armed for the request this THREAD_PACKET sends: it travels
    // with the request, so the main thread may arm the next one at any moment.
    s3FollowUp takeFollowUp() { return std::exchange(m_followUp, s3FollowUp()); }
    s3String toString() const override;
    static s3String subTypeName(int subType);

private:
    connection* m_connection;
    int m_subType;
    s3FollowUp m_followUp;
};

class s3SocketThread : public s3ThreadBase
{
public:
    s3SocketThread(connection* con, s3CommHandlerMainThread* mainHandler);

    connection* getConnection() const { return m_connection; }
    // Takes the thread's app messages.
    s3CommHandlerMainThread* mainHandler() const { return m_mainHandler; }
    // Unique for the process: an app message of an ended thread is told from one
    // of a later thread, even where a new connection took the old one's address.
    quint64 serial() const { return m_serial; }
    // False when the thread has ended (or not begun): nothing is posted, and a
    // follow-up given along is dropped with the request.
    bool postThreadEvent(int subType, s3FollowUp followUp = s3FollowUp());
    bool quit(bool waitEnd) override;
    // Main thread: cuts the socket so that a waiting read returns, ends the event
    // loops (a connect or TLS handshake in progress with them) and waits for the
    // thread, which ends at once; the object then deletes itself.
    void stopAndJoin();
    // The program's end: cuts as stopAndJoin does, without waiting.
    void cut();
    // Waits for the thread's end until the deadline; true when it ended.
    bool waitForEnd(QDeadlineTimer deadline);

    // Socket thread, around the opening of the socket: false when the connection
    // is being closed, and the thread must then leave the connection alone.
    bool beginOpening();
    bool endOpening(qintptr descriptor);

    // The socket's descriptor while one is open (-1 otherwise): the one thing the
    // main thread may use of it, to cut a read that waits for a silent peer.
    std::atomic<qintptr> socketDescriptor{-1};
    // Held while the descriptor is cut or closed, so that a number the system
    // hands out again is never cut by mistake.
    std::mutex socketLock;

protected:
    void run() override;

private:
    connection* m_connection;
    s3CommHandlerMainThread* m_mainHandler;
    quint64 m_serial;
    // Under socketLock.
    bool m_stopRequested = false;
};
