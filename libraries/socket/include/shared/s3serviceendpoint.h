#pragma once

#include <shared/s3callnesting.h>

#include <socket/s3packetbuffer.h>
#include <socket/socket.h>

#include <core/s3string.h>

#include <QVector>

#include <atomic>
#include <memory>
#include <utility>
#include <typeinfo>

// What the service stubs use of one end of a connection: the packet buffer (the
// 64-byte header, then the values), the name of the current service, the order of
// sends and receives, the stack of open calls, and whether the connection still
// works. The client's `connection` is one; the stand-in server keeps one per
// client it serves.
class s3ServiceEndpoint
{
public:
    explicit s3ServiceEndpoint(s3CallNesting::Side side = s3CallNesting::ClientSide);
    virtual ~s3ServiceEndpoint();
    s3ServiceEndpoint(const s3ServiceEndpoint&) = delete;
    s3ServiceEndpoint& operator=(const s3ServiceEndpoint&) = delete;

    s3PacketBuffer& packet() { return m_packet; }
    const s3PacketBuffer& packet() const { return m_packet; }
    // Back to the bare header (its bytes are not cleared).
    void resetPacket();

    const s3String& serviceName() const { return m_serviceName; }
    void setServiceName(const s3String& serviceName) { m_serviceName = serviceName; }

    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    // Connected and no protocol error: the stubs go on only while this holds.
    bool isUsable() const { return m_connected && !m_failed; }

    // Taken before code that may end the endpoint (a service that waits with
    // events running), it tells afterwards whether the endpoint still exists:
    // expired once it is deleted, also when another takes its address.
    std::weak_ptr<const void> life() const { return m_life; }

    // A protocol error of the peer (malformed values, an unknown name, an answer
    // out of turn): the first text is kept and the connection handling ends the
    // connection with it.
    // The text is the trace's; the user hears the plain reason (s3LossReason).
    void failProtocol(const s3String& text, int reason = s3LossUnreadable);
    bool protocolFailed() const { return m_failed; }
    const s3String& protocolErrorText() const { return m_errorText; }
    int protocolFailReason() const { return m_failReason; }

    // Sends and receives alternate strictly. Two in a row on a connected endpoint
    // is a fault of this program's own code: a fatal assertion (709).
    void assertSendRecvOrder(const s3String& serviceName, bool send);

    // The socket side's stack of open calls: every sent and received name passes it.
    bool noteSent(const s3String& serviceName);
    bool noteReceived(const s3String& serviceName);
    s3CallNesting& openCalls() { return m_openCalls; }

    // Whether the answer of each pending modal server request must mask its hidden
    // fields (the request asked for a password input): kept from start to answer.
    void pushAnswerMask(bool masked) { m_answerMasks.append(masked); }
    bool popAnswerMask();

    // A message the receiving thread unpacked from the packet before handing it
    // on, so that the handling thread takes the values instead of unpacking
    // them itself. It belongs to the packet it came from: receiving the next
    // one drops it, and only the same service and message kind take it.
    struct Unpacked
    {
        s3String serviceName;
        const std::type_info* kind = nullptr;
        std::shared_ptr<void> message;
        bool ok = false;
        s3String errorText;
        bool overBudget = false;
    };
    void setUnpacked(Unpacked unpacked) { m_unpacked = std::move(unpacked); }
    void dropUnpacked() { m_unpacked = Unpacked(); }
    // The message unpacked ahead for this service and kind, taken out; null if none.
    Unpacked takeUnpacked(const s3String& serviceName, const std::type_info& kind)
    {
        if (m_unpacked.kind == nullptr || *m_unpacked.kind != kind || m_unpacked.serviceName != serviceName)
            return Unpacked();
        return std::exchange(m_unpacked, Unpacked());
    }

private:
    std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
    Unpacked m_unpacked;
    s3PacketBuffer m_packet;
    s3String m_serviceName;
    // Written by the socket thread (a server dropping an idle connection) while
    // the main thread reads it.
    std::atomic<bool> m_connected{false};
    bool m_failed = false;
    s3String m_errorText;
    int m_failReason = s3LossNone;
    // -1 before the first stub, else whether the last stub sent.
    int m_lastSend = -1;
    s3String m_lastServiceName;
    s3CallNesting m_openCalls;
    QVector<bool> m_answerMasks;
};
