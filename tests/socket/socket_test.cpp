#include <socket/socket.h>

#include "sockettestpeer.h"
#include "sockettestsupport.h"
#include "../support/testsupport.h"
#include "../support/tls_support.h"

#include <core/s3exception.h>
#include <core/s3messagedictionary.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {
QTcpSocket* connectTo(quint16 port)
{
    s3String error;
    QTcpSocket* s = s3SocketCreate(s3String("127.0.0.1"), port, false, error);
    EXPECT_NE(s, nullptr) << error.toStdString();
    return s;
}
} // namespace

TEST(socketTest, ConnectsWithKeepAliveAndMovesBytesBothWays)
{
    QByteArray received;
    TestPeer peer([&](QTcpSocket* s) {
        received = peerRead(s, 5);
        peerWrite(s, "0123456789");
    });
    QTcpSocket* s = connectTo(peer.port());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
    EXPECT_EQ(s->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    EXPECT_TRUE(so_send(s, "hel", 3));
    EXPECT_TRUE(so_send_bytearray(s, "l"));
    EXPECT_TRUE(so_send_char(s, 'o'));
    EXPECT_TRUE(so_send(s, "", 0));
    char buffer[100];
    EXPECT_EQ(so_receive(s, buffer, 100, 0, 0), 0);
    // Returns once four bytes are there, with everything buffered up to the room.
    const int r = so_receive(s, buffer, 100, 4, 0);
    EXPECT_GE(r, 4);
    int total = r;
    while (total < 10) {
        const int more = so_receive(s, buffer + total, 100 - total, 1, 0);
        ASSERT_GT(more, 0);
        total += more;
    }
    EXPECT_EQ(QByteArray(buffer, total), QByteArray("0123456789"));
    peer.wait();
    EXPECT_EQ(received, QByteArray("hello"));
    // The peer has gone: a read returns 0 and the error text is message 3548 alone.
    char c = 'x';
    EXPECT_FALSE(so_receive_char(s, c));
    EXPECT_EQ(c, '\0');
    EXPECT_EQ(s3SocketErrorText(), s3GetMessageText(3548));
    s3SocketDelete(s);
    EXPECT_EQ(s, nullptr);
    s3SocketDelete(s);
}

TEST(socketTest, ConnectsFromAThreadQtDidNotStart)
{
    // A plain std::thread has no event dispatcher until its first event loop:
    // the connect must still be seen, not waited out.
    TestPeer peer([](QTcpSocket* s) { peerWrite(s, "ok"); });
    s3String error;
    QByteArray received;
    std::thread worker([&] {
        QTcpSocket* s = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
        if (!s)
            return;
        char buffer[2];
        if (so_receive(s, buffer, 2, 2, 10000) == 2)
            received = QByteArray(buffer, 2);
        s3SocketDelete(s);
    });
    worker.join();
    EXPECT_EQ(received, QByteArray("ok")) << error.toStdString();
}

TEST(socketTest, PeerClosingDuringAReadGivesZeroNotThePart)
{
    TestPeer peer([](QTcpSocket* s) { peerWrite(s, "abc"); });
    QTcpSocket* s = connectTo(peer.port());
    ASSERT_NE(s, nullptr);
    QByteArray bytes(10, 'z');
    EXPECT_FALSE(so_receive_bytearray(s, bytes));
    EXPECT_TRUE(bytes.isEmpty());
    QByteArray none;
    EXPECT_FALSE(so_receive_bytearray(s, none));
    s3SocketDelete(s);
}

TEST(socketTest, TimeOutGivesWhatCameSoFar)
{
    std::promise<void> done;
    TestPeer peer([&](QTcpSocket* s) {
        peerWrite(s, "ab");
        done.get_future().wait();
    });
    QTcpSocket* s = connectTo(peer.port());
    ASSERT_NE(s, nullptr);
    char buffer[10];
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(so_receive(s, buffer, 10, 5, 600), 2);
    // Each bound is waited out whole, also where the socket keeps a time-out
    // set a little below it for an earlier receive.
    for (const int ms : {600, 590, 400, 450}) {
        SCOPED_TRACE(ms);
        t.restart();
        EXPECT_EQ(so_receive(s, buffer, 10, 5, ms), 0);
        EXPECT_GE(t.elapsed(), ms);
        EXPECT_LT(t.elapsed(), ms + 900);
    }
    done.set_value();
    s3SocketDelete(s);
}

// The wait for the next message has no bound, also on a socket an earlier
// receive gave one: the server may think for longer than that.
TEST(socketTest, AReceiveWithoutBoundOutlastsABoundSetBefore)
{
    TestPeer peer([&](QTcpSocket* s) {
        peerRead(s, 1);
        // Thinks for three times the bound the client's last receive had.
        QThread::msleep(600);
        peerWrite(s, "ab");
        peerRead(s, 1);
    });
    QTcpSocket* s = connectTo(peer.port());
    ASSERT_NE(s, nullptr);
    char buffer[10];
    EXPECT_EQ(so_receive(s, buffer, 10, 1, 200), 0);
    ASSERT_TRUE(so_send_char(s, 'x'));
    EXPECT_EQ(so_receive(s, buffer, 10, 1, 0), 2);
    EXPECT_EQ(QByteArray(buffer, 2), "ab");
    ASSERT_TRUE(so_send_char(s, 'y'));
    s3SocketDelete(s);
}

TEST(socketTest, SendThatThePeerStopsTakingFailsAfterTheStallTime)
{
    std::promise<void> done;
    TestPeer peer([&](QTcpSocket*) { done.get_future().wait(); });
    QTcpSocket* s = connectTo(peer.port());
    ASSERT_NE(s, nullptr);
    // Far more than both kernels' buffers hold while nobody reads.
    const QByteArray bytes(64 << 20, 'x');
    EXPECT_FALSE(so_send(s, bytes.constData(), bytes.size(), 300));
    EXPECT_TRUE(s3SocketLastErrorText().startsWith(s3GetMessageText(3756))) << qPrintable(s3SocketLastErrorText());
    done.set_value();
    s3SocketDelete(s);
}

TEST(socketTest, ContractBreachesAreProgramErrors)
{
    char buffer[4];
    EXPECT_THROW(so_receive(nullptr, buffer, 4, 4, 0), s3Exception);
    EXPECT_THROW(so_send(nullptr, buffer, 4), s3Exception);
    QTcpSocket s;
    EXPECT_THROW(so_receive(&s, buffer, 3, 4, 0), s3Exception);
    EXPECT_FALSE(so_send_string(&s, nullptr));
}

TEST(socketTest, RefusedConnectNamesHostAndPort)
{
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    TraceCapture trace({102});
    s3String error;
    EXPECT_EQ(s3SocketCreate(s3String("127.0.0.1"), port, false, error), nullptr);
    // What failed, why, and where, each a sentence of its own.
    EXPECT_EQ(error, s3GetMessageText(3534) + "\n\n" + s3GetMessageText(11102) + "\n\n" +
                         s3GetMessageText(11106).arg(QStringLiteral("127.0.0.1"), QString::number(port)));
    const QString text = trace.all();
    EXPECT_TRUE(text.contains(QRegularExpression(
        "^s3SocketCreate\\(socket=0x[0-9a-f]{8}\\): connectToHost START: hostname='127.0.0.1' port=\\d+ useSsl=false\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("): connectToHost ERROR: peerName=")));
}

TEST(socketTest, TraceOfSendAndReceive)
{
    TestPeer peer([](QTcpSocket* s) { peerWrite(s, peerRead(s, 2)); });
    QTcpSocket* s = connectTo(peer.port());
    ASSERT_NE(s, nullptr);
    TraceCapture trace({102});
    so_send(s, "ok", 2);
    char b[2];
    so_receive(s, b, 2, 2, 0);
    const QString text = trace.all();
    const QString id = s3String::hex(static_cast<const void*>(s));
    EXPECT_TRUE(text.contains("so_send(socket=" + id + ") START: bufLen=2\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("so_send(socket=" + id + ")      : nLoop=1 bytesSent=2 totalBytesSent=2\n"));
    EXPECT_TRUE(text.contains("so_receive(socket=" + id + ") START: valsize=2 atleast=2\n"));
    s3SocketDelete(s);
}

// TLS with a certificate authority made for the test run.
class tlsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        certificates = new TestCertificates;
        for (const QString& error : {certificates->makeAuthority(), certificates->makeSigned("good", "localhost"),
                                     certificates->makeSigned("wrong", "wrong.example"),
                                     certificates->makeSelfSigned("self", "localhost"),
                                     certificates->makeExpired("old", "localhost")})
            ASSERT_EQ(error, QString());
    }
    static void TearDownTestSuite()
    {
        s3SocketSetCaCertificatesFile(s3String());
        delete certificates;
        certificates = nullptr;
    }
    static QString file(const char* name) { return certificates->file(QLatin1String(name)); }
    static TestCertificates* certificates;
};
TestCertificates* tlsTest::certificates = nullptr;

TEST_F(tlsTest, TrustedCertificateConnects)
{
    ASSERT_TRUE(s3SocketSetCaCertificatesFile(file("ca.pem")));
    QByteArray received;
    TestPeer peer([&](QTcpSocket* s) { received = peerRead(s, 6); }, file("good.pem"), file("good.key"));
    TraceCapture trace({102});
    s3String error;
    QTcpSocket* s = s3SocketCreate(s3String("localhost"), peer.port(), true, error);
    ASSERT_NE(s, nullptr) << error.toStdString();
    EXPECT_TRUE(qobject_cast<QSslSocket*>(s)->isEncrypted());
    EXPECT_EQ(s->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
    EXPECT_TRUE(so_send(s, "secret", 6));
    char c;
    EXPECT_FALSE(so_receive_char(s, c)); // the peer closes after reading
    peer.wait();
    EXPECT_EQ(received, QByteArray("secret"));
    const QString text = trace.all();
    EXPECT_TRUE(text.contains(
        "connectToHostEncrypted END  : peerName='localhost' peerCertificateSubjectInfo(Organization=winvyx test, "
        "CommonName=localhost)"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("   SOL_SOCKET/SO_KEEPALIVE   ok optionValue=1"));
    s3SocketDelete(s);
}

// The user reads why: the reason of the refusal in plain words, after the
// host and port.
TEST_F(tlsTest, UntrustedOrWrongNameIsRefused)
{
    s3SetHandedOverMessageTexts({{10454, s3String("untrusted %1")},
                                 {10455, s3String("%1 is not %2")},
                                 {10456, s3String("%1 expired %2")},
                                 {10458, s3String("%1 other: %2")}});
    const struct
    {
        const char* cert;
        const char* key;
        const char* ca;
        const char* reason;
    } cases[] = {
        {"self.pem", "self.key", "ca.pem", "untrusted localhost"},                 // not signed by a trusted authority
        {"wrong.pem", "wrong.key", "ca.pem", "localhost is not wrong.example"},    // trusted, but for another host
        {"good.pem", "good.key", nullptr, "untrusted localhost"},                  // the test authority is not trusted
        {"old.pem", "old.key", "ca.pem", "localhost expired 2020-01-02 00:00:00"}, // trusted, but no longer valid
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cert);
        s3SocketSetCaCertificatesFile(c.ca ? s3String(file(c.ca)) : s3String());
        TestPeer peer([](QTcpSocket*) {}, file(c.cert), file(c.key));
        TraceCapture trace({102});
        s3String error;
        QTcpSocket* s = s3SocketCreate(s3String("localhost"), peer.port(), true, error);
        EXPECT_EQ(s, nullptr) << c.cert;
        EXPECT_TRUE(error.startsWith(s3GetMessageText(3534) + "\n\n")) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("\n\n") + QLatin1String(c.reason) + QStringLiteral("\n\n")))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(s3GetMessageText(11106).arg(QStringLiteral("localhost"), QString::number(peer.port()))))
            << error.toStdString();
        const QString text = trace.all();
        EXPECT_TRUE(text.contains(QLatin1String("connectToHostEncrypted ERROR: hostname='localhost'")));
        EXPECT_TRUE(text.contains(QLatin1String("\n   sslErrors[0]="))) << text.toStdString();
        EXPECT_FALSE(peer.encrypted());
    }
    s3SetHandedOverMessageTexts({});
}

// What another TLS library (the web engine's) refused as issued by an unknown
// authority is trusted only when the setting's authority issued it and it
// names the host; the reasons otherwise, as for the client's own connections.
TEST_F(tlsTest, AnotherLibrarysRefusalIsOverruledOnlyForTheSettingsAuthorityAndTheRightHost)
{
    s3SetHandedOverMessageTexts({{10454, s3String("untrusted %1")},
                                 {10455, s3String("%1 is not %2")},
                                 {10456, s3String("%1 expired %2")},
                                 {10458, s3String("%1 other: %2")}});
    const auto chain = [](const char* name) { return QSslCertificate::fromPath(file(name), QSsl::Pem); };
    const struct
    {
        const char* what;
        QList<QSslCertificate> chain;
        const char* ca;
        const char* host;
        bool trusted;
        const char* reason;
    } cases[] = {
        {"the authority's certificate for the host", chain("good.pem"), "ca.pem", "localhost", true, ""},
        {"with the authority in the chain", chain("good.pem") + chain("ca.pem"), "ca.pem", "localhost", true, ""},
        {"the host in capitals", chain("good.pem"), "ca.pem", "LOCALHOST", true, ""},
        {"the authority not named", chain("good.pem"), nullptr, "localhost", false, "untrusted localhost"},
        {"for another host", chain("good.pem"), "ca.pem", "erp.example.org", false, "erp.example.org is not localhost"},
        {"another host's certificate", chain("wrong.pem"), "ca.pem", "localhost", false, "localhost is not wrong.example"},
        {"self-signed", chain("self.pem"), "ca.pem", "localhost", false, "untrusted localhost"},
        {"expired", chain("old.pem"), "ca.pem", "localhost", false, "localhost expired 2020-01-02 00:00:00"},
        {"no chain at all", {}, "ca.pem", "localhost", false, "localhost other: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s3SocketSetCaCertificatesFile(c.ca ? s3String(file(c.ca)) : s3String()));
        s3String why;
        EXPECT_EQ(s3SocketAddedCaTrusts(c.chain, s3String(c.host), &why), c.trusted);
        EXPECT_EQ(why.isEmpty(), c.trusted) << why.toStdString();
        if (!c.trusted) {
            EXPECT_TRUE(why.startsWith(QLatin1String(c.reason))) << why.toStdString();
        }
    }
    s3SocketSetCaCertificatesFile(s3String());
    s3SetHandedOverMessageTexts({});
}

TEST_F(tlsTest, CaFileWithoutCertificatesIsRefused)
{
    s3String error;
    EXPECT_FALSE(s3SocketSetCaCertificatesFile(file("good.cnf"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("sslCaCertificates")));
}
