/*
 * Keeps the open calls of one side as a stack, so that an answer is accepted only for the
 * innermost one. A UX service is a call from client to server, a PC service one from server to
 * client, and its answer travels the other way under the same name. Depending on the side, sent
 * and received therefore either push the name with open or take it off with close.
 */
#include <shared/s3callnesting.h>

#include <shared/s3services.h>

bool s3CallNesting::sent(const s3String& serviceName)
{
    const bool ux = s3SoServiceIsUX(serviceName);
    // An unknown name needs no check of its own on this path, as close refuses whatever is not the
    // innermost open call.
    if (m_side == ClientSide)
        return ux ? open(serviceName) : close(serviceName, "sent");
    if (ux)
        return close(serviceName, "sent");
    if (!s3SoServiceIsPC(serviceName)) {
        m_errorText = s3Literal("unknown service \"%1\" sent").arg(serviceName);
        return false;
    }
    return open(serviceName);
}

bool s3CallNesting::received(const s3String& serviceName)
{
    const bool ux = s3SoServiceIsUX(serviceName);
    if (m_side == ServerSide)
        return ux ? open(serviceName) : close(serviceName, "received");
    if (ux)
        return close(serviceName, "received");
    if (!s3SoServiceIsPC(serviceName)) {
        m_errorText = s3Literal("unknown service \"%1\" received").arg(serviceName);
        return false;
    }
    return open(serviceName);
}

void s3CallNesting::clear()
{
    m_open.clear();
    m_errorText.clear();
}

bool s3CallNesting::open(const s3String& serviceName)
{
    m_open.append(serviceName);
    return true;
}

bool s3CallNesting::close(const s3String& serviceName, const char* direction)
{
    if (m_open.isEmpty()) {
        m_errorText = s3Literal("answer \"%1\" %2 with no open call")
                          .arg(serviceName, QString::fromLatin1(direction));
        return false;
    }
    // With A and then B open, an answer to A is refused and both stay open until B is answered.
    if (m_open.last() != serviceName) {
        m_errorText = s3Literal("answer \"%1\" %2 while \"%3\" is the innermost open call")
                          .arg(serviceName, QString::fromLatin1(direction), m_open.last());
        return false;
    }
    m_open.removeLast();
    return true;
}
