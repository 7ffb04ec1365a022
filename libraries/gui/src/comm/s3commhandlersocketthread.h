#pragma once

// Lives inside a connection's socket thread and alone touches its socket: opens
// it and runs the set-up, sends the packet the main thread prepared and receives
// the next message into the same buffer, closes it.

#include "comm/s3socketthread.h"

#include <socket/so_pak.h>

#include <QObject>

class connection;
struct s3FollowUp;

class s3CommHandlerSocketThread : public QObject
{
    Q_OBJECT
public:
    explicit s3CommHandlerSocketThread(s3SocketThread* thread);
    ~s3CommHandlerSocketThread() override;

    virtual void start(connection* con);
    virtual void dispatch(connection* con, int subType, s3FollowUp followUp);
    virtual void doConnect(connection* con);
    virtual void doClose(connection* con);
    virtual void doPacket(connection* con, s3FollowUp followUp);
    virtual void postAppMessage(connection* con, int type);

    bool exchangePacket(connection* con);
    void handleSocketError(connection* con);
    bool updateOpenCalls(connection* con, const s3String& serviceName, bool send);
    bool setUpConnection(connection* con, const s3String& serverName,
                         const s3String& mandantDirServer, s3String& resultText);
    bool checkServerVersion(connection* con, s3String& errorText);

    bool isBroken() const { return m_broken; }

    // The stall time in milliseconds (20000 until set; tests shorten it): the
    // bound of the set-up and the login as a whole, and the time in which a
    // begun message must bring 64 KiB (pak_minimumProgress).
    static void setSetUpTimeoutMs(int ms);
    static int setUpTimeoutMs();
    // The reason given when the set-up and the login took longer.
    static s3String setUpTooLongText();

protected:
    void customEvent(QEvent* event) override;

private:
    bool answerFileBlock(connection* con);
    void unpackAhead(connection* con, bool serverRequest);
    bool answerSearchBatch(connection* con);
    void sendFollowUp(connection* con, const s3FollowUp& followUp);
    bool exchange(connection* con, const s3String& sendName, s3PacketBuffer& request, s3PacketBuffer& reply,
                  s3String& replyName);
    void slotSocketDisconnected();
    void deleteSocket();

    s3SocketThread* m_socketThread;
    bool m_broken = false;
    pakChannel m_channel;
};
