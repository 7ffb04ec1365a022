#pragma once

#include <core/s3string.h>

#include <QVector>

// The stack of open calls on one connection, as one side sees the messages it
// sends and receives. A request (a client-to-server name sent by the client, a
// server-to-client name sent by the server) opens a call; an answer must carry the
// name of the innermost open call and closes it. A received name that no table
// knows, or an answer out of turn, is a protocol error of the peer: the check
// fails and the connection ends, never the program.
class s3CallNesting
{
public:
    enum Side { ClientSide,
                ServerSide };

    explicit s3CallNesting(Side side = ClientSide) : m_side(side) {}

    bool sent(const s3String& serviceName);
    bool received(const s3String& serviceName);

    int depth() const { return m_open.size(); }
    // The innermost open call; empty when none.
    s3String innermost() const { return m_open.isEmpty() ? s3String() : m_open.last(); }
    const s3String& errorText() const { return m_errorText; }
    void clear();

private:
    bool open(const s3String& serviceName);
    bool close(const s3String& serviceName, const char* direction);

    Side m_side;
    QVector<s3String> m_open;
    s3String m_errorText;
};
