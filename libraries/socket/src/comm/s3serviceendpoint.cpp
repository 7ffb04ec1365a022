/*
 * Holds the state of one end of a service connection: the packet under construction, the calls
 * still open, the direction of the last message and the first protocol error. noteSent and
 * noteReceived pass each service name to the call nesting and turn a refusal into a protocol
 * failure.
 */
#include <shared/s3serviceendpoint.h>

#include <socket/so_vpk.h>

#include "so_keyvalue.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>

s3ServiceEndpoint::s3ServiceEndpoint(s3CallNesting::Side side) : m_openCalls(side)
{
    m_packet.resize(SIZE_PAKET_HEADER);
}

s3ServiceEndpoint::~s3ServiceEndpoint() = default;

void s3ServiceEndpoint::resetPacket()
{
    m_packet.resize(SIZE_PAKET_HEADER);
}

void s3ServiceEndpoint::failProtocol(const s3String& text, int reason)
{
    // The first error wins: later ones are mostly its consequences and would hide the reason.
    if (m_failed)
        return;
    m_failed = true;
    m_errorText = text;
    m_failReason = reason;
    s3TestausProxy::instance()->write(s3Literal("s3ServiceEndpoint::failProtocol %1").arg(text));
}

void s3ServiceEndpoint::assertSendRecvOrder(const s3String& serviceName, bool send)
{
    // After a protocol error nothing more is exchanged; the stubs only unwind.
    if (m_connected && !m_failed && m_lastSend == int(send))
        ASSERT(709, m_lastSend != int(send),
               s3String("send/recv-Reihenfolge verletzt") + soKeyValue("serviceName", serviceName) +
                   soKeyValue("lastServiceName", m_lastServiceName) + soKeyValue("send", send));
    m_lastSend = int(send);
    m_lastServiceName = serviceName;
}

bool s3ServiceEndpoint::noteSent(const s3String& serviceName)
{
    if (m_openCalls.sent(serviceName))
        return true;
    failProtocol(m_openCalls.errorText());
    return false;
}

bool s3ServiceEndpoint::noteReceived(const s3String& serviceName)
{
    if (m_openCalls.received(serviceName))
        return true;
    failProtocol(m_openCalls.errorText());
    return false;
}

bool s3ServiceEndpoint::popAnswerMask()
{
    // Masks come off in reverse order, matching nested dialogs; with none left the answer counts
    // as unmasked.
    if (m_answerMasks.isEmpty())
        return false;
    const bool masked = m_answerMasks.last();
    m_answerMasks.removeLast();
    return masked;
}
