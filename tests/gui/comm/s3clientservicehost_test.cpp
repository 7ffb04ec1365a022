/*
 * Plays a server's test output request into the client's service host without a network, and
 * checks that the line reaches the trace callback and that the reply is ready on return.
 */
#include "comm/s3clientservicehost.h"

#include <shared/s3services.h>

#include <core/s3testausproxy.h>

#include <gtest/gtest.h>

namespace {
QString& traced()
{
    static QString text;
    return text;
}
} // namespace

TEST(s3ClientServiceHostTest, TheServersTestLineReachesTheTraceAndIsAnsweredAtOnce)
{
    s3ClientServiceHost* host = s3ClientServiceHost::install();
    EXPECT_EQ(s3GetServiceHost(), host);
    EXPECT_EQ(s3ClientServiceHost::install(), host);
    traced().clear();
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { traced() += piece; });

    s3ServiceEndpoint server(s3CallNesting::ServerSide), client;
    server.setConnected(true);
    client.setConnected(true);
    s3ServiceCodec<s3Service_testOut>::sendRequest(&server, s3Request_testOut{s3String("Zeile vom Server")});
    // Takes the place of the transport: the server's bytes and service name are copied over, and
    // the client reads them as if received.
    client.packet().resize(0);
    client.packet().append(server.packet().constData(), server.packet().size());
    client.setServiceName(server.serviceName());
    const s3ServerRequest r = s3BeginServerRequest(&client, nullptr);
    // Callback and host are global, so both are taken back before the checks.
    s3TestausProxy::instance()->setCallback(nullptr);
    s3SetServiceHost(nullptr);

    EXPECT_TRUE(r.known);
    EXPECT_FALSE(r.modal);
    EXPECT_TRUE(traced().contains(QLatin1String("Zeile vom Server")));
    EXPECT_EQ(client.packet().size(), 64); // answered with the bare header
}
