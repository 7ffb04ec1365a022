#pragma once

// Packet framing: one message at a time over a connection's socket, as a 64-byte
// header (big-endian total length, service name) and the packed values, sent in
// blocks of the maximum packet size, each full block acknowledged with "s3_ack".
// Trace flag 103.

#include <socket/s3packetbuffer.h>

#include <core/s3string.h>

#include <QElapsedTimer>
#include <QSet>

class QTcpSocket;

// The framing state of one connection, kept by its socket thread.
struct pakChannel
{
    QTcpSocket* socket = nullptr;
    // Total length announced by the message being received; 0 when none.
    int paketLength = 0;
    // Name of the message last sent, or of the one being received.
    s3String serviceName;
    // Why the last exchange failed on the protocol level (a refused length, a
    // wrong acknowledgement, a stalled peer); socket failures leave their text in
    // s3SocketErrorText. Cleared when an exchange starts. errorReason is the
    // plain reason the user hears (s3LossReason), errorText goes to the trace.
    s3String errorText;
    int errorReason = 0;
    // The stall time in milliseconds: once a message has begun (either way, its
    // acknowledgements included), every stall time must bring at least
    // pak_minimumProgress bytes of it, or its rest; a peer silent that long or
    // trickling slower ends the exchange. 0 waits until the connection fails.
    int stallTimeoutMs = 0;
    // The current window of that rule: since when, and the bytes it brought.
    QElapsedTimer progressWindow;
    int progressBytes = 0;
    // Block size of this connection once fixed (the value announced to the server
    // in communicationInit), so a later change of the process-wide value cannot
    // leave both sides waiting for acknowledgements at different points; 0 follows
    // the process-wide value.
    int maxPaketSize = 0;
};

// What a begun message must bring per stall time: 64 KiB.
enum { pak_minimumProgress = 64 * 1024 };

// The block size, process-wide, 8192 until set; at least 128.
void pak_setMaxPaketSize(int maxPaketSize);
int pak_getMaxPaketSize();
// Longest message accepted from a peer; a longer announced length is refused
// before anything is allocated. 16 MiB until set: the largest screens and list
// answers take a few MiB, and files travel in blocks well below it.
enum { pak_defaultMaxMessageLength = 16 * 1024 * 1024 };
void pak_setMaxMessageLength(int maxMessageLength);
int pak_getMaxMessageLength();
// Services whose messages carry passwords or tokens: the packet trace shows only
// the length of their data, never the bytes.
void pak_setSecretServices(const QSet<s3String>& serviceNames);
bool pak_isSecretService(const s3String& serviceName);

// What a receive call came to, one case each; a failure leaves its reason in the
// channel's errorText where the protocol, not the socket, ended it.
enum class pakReceive {
    // pak_init_recv: the header and the first block are here; pak_recv: the whole message.
    Done,
    // An acknowledgement could not be sent.
    AckNotSent,
    // The announced length is refused (too long, or shorter than what came).
    LengthRefused,
    // The socket read brought nothing: the peer left, or the stall time ran out.
    NothingRead,
    // The socket read failed.
    ReadFailed,
};

struct pakReceived
{
    pakReceive outcome = pakReceive::ReadFailed;
    // pak_init_recv: the bytes of the first read once Done; 0 otherwise.
    int bytes = 0;
    bool done() const { return outcome == pakReceive::Done; }
};

bool pak_send(pakChannel* channel, const s3String& serviceName, s3PacketBuffer* buffer);
pakReceived pak_init_recv(pakChannel* channel, s3PacketBuffer* buffer);
pakReceived pak_recv(pakChannel* channel, s3PacketBuffer* buffer);
void pak_put_header(char* header, const s3String& serviceName, int paketLength);
bool pak_send_ack(pakChannel* channel);
bool pak_recv_ack(pakChannel* channel);
s3String pak_getServiceName(pakChannel* channel);
int pak_getPaketLength(pakChannel* channel);
void pak_clearPaketLength(pakChannel* channel);
// Printable bytes as they are, others as "(0x" + hex + ")".
s3String pak_dumpBytes(const char* data, int len);
