#include <socket/so_pak.h>
#include <socket/so_vpk.h>
#include <socket/socket.h>

#include "so_keyvalue.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QTcpSocket>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
std::atomic<int> maxPaketSize{8192};
std::atomic<int> maxMessageLength{pak_defaultMaxMessageLength};
const char ack[] = "s3_ack";
enum { AckLength = 6,
       NameField = 60 };

std::mutex secretMutex;
QSet<s3String>& secretServices()
{
    // The services whose fields hold a password, a one-time password or a token.
    static QSet<s3String> names{s3String("anwendungInit"), s3String("anwendungInit_v4"),
                                s3String("getGuiResources_v2"), s3String("getOneTimePasswd"),
                                s3String("starteProgramm"), s3String("starteProgrammWarten"),
                                s3String("shellOpen"), s3String("readString")};
    return names;
}

bool traceOn()
{
    return glob::testFlags()->contains(103);
}

void traceBlock(const char* function, const s3String& pairs, const s3String& serviceName,
                const char* data, int len)
{
    s3String text = QString::fromLatin1(function) + s3Literal("():") + pairs;
    if (pak_isSecretService(serviceName))
        text += s3Literal(" data=<%1 bytes not shown>").arg(QString::number(len));
    else
        text += s3Literal(" data='\n") + pak_dumpBytes(data, len) + s3Literal("\n'");
    s3TestausProxy::instance()->write(text, true);
}

int blockSize(const pakChannel* channel)
{
    return channel->maxPaketSize > 0 ? channel->maxPaketSize : int(maxPaketSize);
}

int readLength(const char* header)
{
    const uchar* p = reinterpret_cast<const uchar*>(header);
    return int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]));
}

s3String readName(const char* header)
{
    const char* name = header + 4;
    const void* zero = std::memchr(name, 0, NameField);
    const int len = zero ? int(static_cast<const char*>(zero) - name) : int(NameField);
    return QString::fromUtf8(name, len);
}

// The minimum rate of a begun message: a window of one stall time starts with
// the message and starts anew each time it has brought pak_minimumProgress bytes.
void addProgress(pakChannel* channel, int bytes)
{
    channel->progressBytes += bytes;
    if (channel->progressBytes >= pak_minimumProgress) {
        channel->progressWindow.restart();
        channel->progressBytes = 0;
    }
}

void startProgress(pakChannel* channel, int bytes)
{
    channel->progressWindow.start();
    channel->progressBytes = 0;
    addProgress(channel, bytes);
}

// What is left of the window as a socket time-out: 0 for no bound, -1 when it
// has run out.
int progressLeftMs(const pakChannel* channel)
{
    if (channel->stallTimeoutMs <= 0)
        return 0;
    const qint64 left = channel->stallTimeoutMs - channel->progressWindow.elapsed();
    return left > 0 ? int(left) : -1;
}

// Why a begun message ended unfinished while its peer was still there.
s3String tooSlowText(const pakChannel* channel, const char* function, const char* what)
{
    if (channel->progressBytes == 0)
        return s3Literal("%1: %2 \"%3\" did not arrive within %4 ms")
            .arg(QString::fromLatin1(function), QString::fromLatin1(what), channel->serviceName,
                 QString::number(channel->stallTimeoutMs));
    return s3Literal("%1: %2 \"%3\" came slower than %4 KiB in %5 ms")
        .arg(QString::fromLatin1(function), QString::fromLatin1(what), channel->serviceName,
             QString::number(pak_minimumProgress / 1024), QString::number(channel->stallTimeoutMs));
}
} // namespace

void pak_setMaxPaketSize(int size)
{
    ASSERT(1111, size >= 2 * static_cast<int>((sizeof(qint32) + 60)));
    maxPaketSize = size;
}

int pak_getMaxPaketSize()
{
    return maxPaketSize;
}

void pak_setMaxMessageLength(int length)
{
    ASSERT(1111, length >= SIZE_PAKET_HEADER);
    maxMessageLength = length;
}

int pak_getMaxMessageLength()
{
    return maxMessageLength;
}

void pak_setSecretServices(const QSet<s3String>& serviceNames)
{
    std::lock_guard<std::mutex> lock(secretMutex);
    secretServices() = serviceNames;
}

bool pak_isSecretService(const s3String& serviceName)
{
    std::lock_guard<std::mutex> lock(secretMutex);
    return secretServices().contains(serviceName);
}

void pak_put_header(char* header, const s3String& serviceName, int paketLength)
{
    const quint32 len = quint32(paketLength);
    header[0] = char(len >> 24);
    header[1] = char(len >> 16);
    header[2] = char(len >> 8);
    header[3] = char(len);
    const QByteArray name = serviceName.toUtf8().left(NameField - 1);
    std::memset(header + 4, 0, NameField);
    std::memcpy(header + 4, name.constData(), size_t(name.size()));
}

s3String pak_dumpBytes(const char* data, int len)
{
    s3String text;
    text.reserve(len);
    for (int i = 0; i < len; ++i) {
        const uchar c = uchar(data[i]);
        if (c >= 0x20 && c <= 0x7e)
            text += QChar(c);
        else
            text += s3Literal("(0x%1)").arg(QString::number(c, 16));
    }
    return text;
}

bool pak_send_ack(pakChannel* channel)
{
    if (traceOn())
        s3TestausProxy::instance()->write(s3String("pak_send_ack()"), true);
    return so_send_string(channel->socket, ack);
}

bool pak_recv_ack(pakChannel* channel)
{
    if (traceOn())
        s3TestausProxy::instance()->write(s3String("? pak_recv_ack()"), true);
    char bytes[AckLength];
    const int left = progressLeftMs(channel);
    const int r = left < 0 ? 0 : so_receive(channel->socket, bytes, AckLength, AckLength, left);
    if (traceOn())
        s3TestausProxy::instance()->write(s3String("! pak_recv_ack()"), true);
    if (r != AckLength || std::memcmp(bytes, ack, AckLength) != 0) {
        channel->errorText = r == AckLength
                                 ? s3Literal("pak_recv_ack: the peer did not acknowledge the block, it sent '%1'")
                                       .arg(pak_dumpBytes(bytes, AckLength))
                                 : s3String("pak_recv_ack: no acknowledgement of the block arrived");
        channel->errorReason = r == AckLength ? s3LossUnreadable : s3LossTooSlow;
        return false;
    }
    return true;
}

bool pak_send(pakChannel* channel, const s3String& serviceName, s3PacketBuffer* buffer)
{
    const int paketLength = buffer->size();
    ASSERT(1111, paketLength >= SIZE_PAKET_HEADER, soKeyValue("paketLength", paketLength));
    channel->errorText.clear();
    channel->errorReason = s3LossNone;
    channel->serviceName = serviceName;
    pak_put_header(buffer->data(), serviceName, paketLength);
    startProgress(channel, 0);
    int sent = 0;
    while (sent < paketLength) {
        const int max = blockSize(channel);
        const int block = qMin(paketLength - sent, max);
        const int left = progressLeftMs(channel);
        if (left < 0 || !so_send(channel->socket, buffer->constData() + sent, block, left)) {
            if (left < 0 || channel->socket->state() == QAbstractSocket::ConnectedState) {
                channel->errorText = tooSlowText(channel, "pak_send", "the message");
                channel->errorReason = s3LossTooSlow;
            }
            return false;
        }
        sent += block;
        addProgress(channel, block);
        if (traceOn()) {
            // The header is not shown: it is in the pairs.
            const int skip = sent == block ? SIZE_PAKET_HEADER : 0;
            traceBlock("pak_send",
                       soKeyValue("len_send", block) + soKeyValue("len_done", sent) +
                           soKeyValue("paketLength", paketLength) + soKeyValue("serviceName", serviceName),
                       serviceName, buffer->constData() + sent - block + skip, block - skip);
        }
        if (block == max && !pak_recv_ack(channel))
            return false;
    }
    return true;
}

namespace {
// The socket read's failure (0 or -1) as a receive's outcome.
pakReceived readFailure(int r)
{
    return {r == 0 ? pakReceive::NothingRead : pakReceive::ReadFailed, 0};
}
} // namespace

pakReceived pak_init_recv(pakChannel* channel, s3PacketBuffer* buffer)
{
    const int max = blockSize(channel);
    channel->errorText.clear();
    channel->errorReason = s3LossNone;
    buffer->resize(max);
    channel->paketLength = 0;
    // Waiting for the next message has no bound; once its first byte is here the
    // rest of the header is due like the rest of the message.
    int r = so_receive(channel->socket, buffer->data(), max, 1, 0);
    if (r > 0)
        startProgress(channel, r);
    while (r > 0 && r < SIZE_PAKET_HEADER) {
        const int left = progressLeftMs(channel);
        const int more = left < 0 ? 0 : so_receive(channel->socket, buffer->data() + r, max - r, 1, left);
        if (more > 0) {
            r += more;
            addProgress(channel, more);
            continue;
        }
        if (more == 0 && channel->socket->state() == QAbstractSocket::ConnectedState) {
            channel->errorText = s3Literal("pak_init_recv: the header of the message did not arrive within %1 ms")
                                     .arg(QString::number(channel->stallTimeoutMs));
            channel->errorReason = s3LossTooSlow;
        }
        r = qMin(more, 0);
    }
    if (r > 0) {
        ASSERT(709, SIZE_PAKET_HEADER <= static_cast<size_t>(r), soKeyValue("len_recv", r));
        channel->paketLength = readLength(buffer->constData());
        channel->serviceName = readName(buffer->constData());
        if (traceOn())
            traceBlock("pak_init_recv",
                       soKeyValue("len_recv", r) + soKeyValue("paketLength", channel->paketLength) +
                           soKeyValue("serviceName", channel->serviceName),
                       channel->serviceName, buffer->constData() + SIZE_PAKET_HEADER, r - SIZE_PAKET_HEADER);
        if (channel->paketLength > pak_getMaxMessageLength()) {
            channel->errorText = s3Literal("pak_init_recv: the message \"%1\" announces %2 bytes, more than "
                                           "the %3 accepted")
                                     .arg(channel->serviceName, QString::number(channel->paketLength),
                                          QString::number(pak_getMaxMessageLength()));
            channel->errorReason = s3LossTooLarge;
            buffer->resize(0);
            channel->paketLength = 0;
            return {pakReceive::LengthRefused, 0};
        } else if (channel->paketLength >= r) {
            buffer->resize(r);
        } else {
            channel->errorText = s3Literal("pak_init_recv: the message \"%1\" announces %2 bytes, fewer than "
                                           "the %3 received")
                                     .arg(channel->serviceName, QString::number(channel->paketLength),
                                          QString::number(r));
            channel->errorReason = s3LossUnreadable;
            buffer->resize(0);
            channel->paketLength = 0;
            return {pakReceive::LengthRefused, 0};
        }
    }
    if (r <= 0) {
        channel->paketLength = 0;
        return readFailure(r);
    }
    if (r == max && !pak_send_ack(channel)) {
        channel->paketLength = 0;
        return {pakReceive::AckNotSent, 0};
    }
    return {pakReceive::Done, r};
}

pakReceived pak_recv(pakChannel* channel, s3PacketBuffer* buffer)
{
    const int max = blockSize(channel);
    const int total = channel->paketLength;
    int done = buffer->size();
    buffer->resize(total);
    int inBlock = done == max ? 0 : done;
    while (done < total) {
        const int want = qMin(total - done, max - inBlock);
        const int left = progressLeftMs(channel);
        const int r = left < 0 ? 0 : so_receive(channel->socket, buffer->data() + done, want, 1, left);
        if (r <= 0) {
            channel->paketLength = 0;
            if (r == 0 && channel->stallTimeoutMs > 0 && channel->socket->state() == QAbstractSocket::ConnectedState) {
                channel->errorText = tooSlowText(channel, "pak_recv", "the rest of the message");
                channel->errorReason = s3LossTooSlow;
            }
            if (traceOn())
                s3TestausProxy::instance()->write(s3String("pak_recv():") + soKeyValue("len_recv", r), true);
            return readFailure(r);
        }
        done += r;
        inBlock += r;
        addProgress(channel, r);
        if (traceOn())
            traceBlock("pak_recv",
                       soKeyValue("len_recv", r) + soKeyValue("len_done", done) + soKeyValue("paketLength", total) +
                           soKeyValue("serviceName", channel->serviceName),
                       channel->serviceName, buffer->constData() + done - r, r);
        if (inBlock == max) {
            if (!pak_send_ack(channel))
                return {pakReceive::AckNotSent, 0};
            inBlock = 0;
        }
    }
    return {pakReceive::Done, 0};
}

s3String pak_getServiceName(pakChannel* channel)
{
    return channel->serviceName;
}

int pak_getPaketLength(pakChannel* channel)
{
    return channel->paketLength;
}

void pak_clearPaketLength(pakChannel* channel)
{
    channel->paketLength = 0;
}
