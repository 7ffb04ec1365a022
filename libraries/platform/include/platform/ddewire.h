#pragma once

// The frames DDE conversations exchange over their local socket: a 32-bit
// little-endian payload length, then the payload. The peer is another program,
// so the reader takes nothing on trust: a frame that is too long, cut short or
// of an unknown kind, or a name that holds a NUL (a reader that stops there
// would see another name), is an error and ends the conversation.
#include <QByteArray>
#include <QString>

namespace ddewire {

enum class Kind : quint8 {
    Connect = 1, // service, topic, code page, the opener's context flags
    Accept = 2,  // the server's registered service name, its context flags
    Refuse = 3,
    Transaction = 4, // id, type, format, item, data
    Result = 5,      // id, result flags, data
};

// Larger payloads are refused; DDE carries command lines and short answers.
constexpr quint32 maxPayload = 4u << 20;
constexpr int maxText = 1 << 16;

struct Frame
{
    Kind kind = Kind::Refuse;
    QString service;
    QString topic;
    QString item;
    quint32 codePage = 0;
    // Connect: what the opener says of the conversation (CONVCONTEXT::wFlags);
    // Accept: what the serving side says of itself.
    quint32 flags = 0;
    quint32 id = 0;
    quint32 type = 0;
    quint32 format = 0;
    quint32 result = 0;
    bool hasData = false;
    QByteArray data;
};

QByteArray encode(const Frame& frame);

// Collects bytes as they arrive and gives whole frames.
class Reader
{
public:
    void append(const QByteArray& bytes) { m_buffer.append(bytes); }
    enum class Status { Frame,
                        NeedMore,
                        Error };
    Status next(Frame* frame);
    // Bytes of a frame not yet complete are waiting.
    bool hasPartial() const { return !m_buffer.isEmpty(); }

private:
    QByteArray m_buffer;
};

// Decodes one payload; false for a malformed one.
bool decodePayload(const QByteArray& payload, Frame* frame);

} // namespace ddewire
