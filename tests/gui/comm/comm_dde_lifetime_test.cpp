// A connection that ends while the server's DDE request waits for a partner
// (its loss box closed meanwhile, or an automatic run ending it): nothing uses
// the connection afterwards. The fault shows under AddressSanitizer.

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3connectionlist.h"

#include <shared/s3services.h>

#include "../dde/ddefixture.h"

#include <platform/localpeer.h>

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Which of the two services that wait for partners the server asks for.
class DdeWaitLifetime : public DdeTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        DdeTest::SetUp();
        s3InstallClientServiceHost();
    }
    void TearDown() override
    {
        s3SetServiceHost(nullptr);
        DdeTest::TearDown();
    }
};

// The request as the server sends it, handed to the client's request start.
template <class Service>
void serveRequest(connection* con, const typename Service::Request& request)
{
    s3ServiceEndpoint server(s3CallNesting::ServerSide);
    server.setConnected(true);
    s3ServiceCodec<Service>::sendRequest(&server, request);
    con->packet().resize(0);
    con->packet().append(server.packet().constData(), server.packet().size());
    con->setServiceName(server.serviceName());
    s3BeginServerRequest(con, nullptr);
}

} // namespace

TEST_P(DdeWaitLifetime, AConnectionClosedWhileTheServiceWaitsIsNotUsedAfterwards)
{
    const QString folder = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
    ASSERT_FALSE(folder.isEmpty());
    // A partner that takes the connection and does not answer holds the request in its wait.
    auto silent = startPeer({QStringLiteral("--silent"), folder + QStringLiteral("/silent.1.1")});
    connection* con = s3ConnectionList::createConnection();
    con->setConnected(true);
    const int before = s3ConnectionList::count();
    bool closed = false;
    // In the wait the connection ends, then the partner goes away and the wait with it.
    QTimer::singleShot(0, [&] {
        s3ConnectionList::closeConnectionAndWindows(con, false);
        closed = true;
        silent->process().kill();
    });
    if (QLatin1String(GetParam()) == QLatin1String("DDEInit"))
        serveRequest<s3Service_DDEInit>(con, s3Request_DDEInit{s3String("Silent"), s3String("TEST"), false});
    else
        serveRequest<s3Service_DDEInfo>(con, s3Request_DDEInfo{s3String("Silent"), s3String("TEST")});
    EXPECT_TRUE(closed) << "the connection ended during the wait";
    EXPECT_EQ(s3ConnectionList::count(), before - 1);
}

INSTANTIATE_TEST_SUITE_P(Services, DdeWaitLifetime, ::testing::Values("DDEInit", "DDEInfo"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
