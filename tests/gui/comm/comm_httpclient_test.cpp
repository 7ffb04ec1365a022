// The HTTP client against a real loopback server: the headers it sends, the
// form body of a POST, a redirect that ends the request with its resolved
// address, cookies reported and kept, an HTTP error as an answer, a
// transport error and a time-out, each reported once; https trusts a site's
// own certificate authority only when the client is told of it, and a
// refused certificate is named; an answer past its bound is cut off, its
// headers as well as its content; an answer that is no HTTP or that ends
// early is refused.
#include "comm/s3httpclient.h"

#include "frame_support.h"
#include "../../support/http_support.h"
#include "../../support/testsupport.h"
#include "../../support/tls_support.h"

#include <core/s3messagedictionary.h>
#include <socket/socket.h>

#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int calls = 0;
    int status = -1;
    QString content;
    QString location;
    QList<QNetworkCookie> cookies;
    bool error = false;
    QString errorText;
};

// Runs one request and waits for its end; the client stays for a second look.
Outcome run(s3HttpClient& client, const std::function<void()>& start)
{
    Outcome out;
    QObject::connect(&client, &s3HttpClient::finished, &client,
                     [&out](s3HttpClient*, int status, s3String content, s3String location,
                            QList<QNetworkCookie> cookies, bool error, s3String errorText) {
                         ++out.calls;
                         out.status = status;
                         out.content = content;
                         out.location = location;
                         out.cookies = cookies;
                         out.error = error;
                         out.errorText = errorText;
                     });
    start();
    waitFor([&] { return out.calls > 0; }, 20000);
    // Once only: nothing more arrives.
    waitFor([] { return false; }, 100);
    QObject::disconnect(&client, &s3HttpClient::finished, &client, nullptr);
    return out;
}

// A server that answers every request with the same bytes, then, while the
// client reads, with `repeat` again and again (an endless answer), or ends
// the connection when `repeat` is empty and `close` is set.
class RawHttpServer
{
public:
    RawHttpServer(QByteArray first, QByteArray repeat, bool close) : m_first(std::move(first)), m_repeat(std::move(repeat))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, close] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, close] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(m_first);
                    if (!m_repeat.isEmpty()) {
                        socket->write(m_repeat);
                        m_sent += m_repeat.size();
                        // More whenever the last has gone out, until the client goes.
                        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                            if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
                                socket->write(m_repeat);
                                m_sent += m_repeat.size();
                            }
                        });
                    } else if (close) {
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/answer?code=secret").arg(m_server.serverPort())); }
    qint64 sent() const { return m_sent; }

private:
    QTcpServer m_server;
    QByteArray m_first;
    QByteArray m_repeat;
    QByteArray m_request;
    qint64 m_sent = 0;
};

} // namespace

TEST(HttpClient, SendsItsHeadersAndAFormBodySplitAtTheFirstEqualsSign)
{
    TestHttpServer server([](const TestHttpRequest&) {
        return TestHttpAnswer{200, {{"Content-Type", "text/plain; charset=ISO-8859-1"}}, "Gr\xfc\xdf"
                                                                                         "e"};
    });
    s3HttpClient client;
    const QUrl url(QString::fromLatin1(server.base() + "/form?x=1"));
    const Outcome post = run(client, [&] {
        client.post(url, {QStringLiteral("a=b=c"), QStringLiteral("name=M\u00fcller & S\u00f6hne+1"), QStringLiteral("flag")},
                    true, QStringLiteral("Bearer abc"));
    });
    ASSERT_EQ(post.calls, 1);
    EXPECT_EQ(post.status, 200);
    EXPECT_FALSE(post.error);
    EXPECT_EQ(post.content, QStringLiteral("Gr\u00fc\u00dfe")) << "decoded by the answer's charset";
    EXPECT_EQ(client.lastUrl(), url);
    ASSERT_EQ(server.requests().size(), 1);
    const TestHttpRequest& sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/form?x=1");
    EXPECT_EQ(sent.body, "a=b%3Dc&name=M%C3%BCller%20%26%20S%C3%B6hne%2B1&flag=");
    EXPECT_EQ(sent.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.headers.value("authorization"), "Bearer abc");
    EXPECT_EQ(sent.headers.value("accept-charset"), "utf-8");
    EXPECT_FALSE(sent.headers.value("accept-language").isEmpty());
    EXPECT_FALSE(sent.headers.value("accept-language").contains('_'));
    EXPECT_TRUE(sent.headers.value("user-agent").contains('/'));

    // A GET without authorization sends no such header at all.
    const Outcome get = run(client, [&] { client.get(url, true, s3String()); });
    ASSERT_EQ(get.calls, 1);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(1).method, "GET");
    EXPECT_FALSE(server.requests().at(1).headers.contains("authorization"));
}

TEST(HttpClient, ARedirectEndsTheRequestAndItsCookiesAreReportedAndKept)
{
    TestHttpServer server([](const TestHttpRequest& request) {
        if (request.target == "/login")
            return TestHttpAnswer{302,
                                  {{"Location", "/home?step=2"},
                                   {"Set-Cookie", "session=s1; Path=/; HttpOnly"},
                                   {"Set-Cookie", "lang=de"}},
                                  "",
                                  false};
        return TestHttpAnswer{200, {}, request.headers.value("cookie"), false};
    });
    s3HttpClient client;
    const Outcome redirect = run(client, [&] { client.get(QUrl(QString::fromLatin1(server.base() + "/login")), true, s3String()); });
    ASSERT_EQ(redirect.calls, 1);
    EXPECT_EQ(redirect.status, 302);
    EXPECT_FALSE(redirect.error);
    EXPECT_EQ(redirect.location, QString::fromLatin1(server.base() + "/home?step=2")) << "resolved against the request";
    EXPECT_EQ(server.requests().size(), 1) << "the redirect is not followed";
    ASSERT_EQ(redirect.cookies.size(), 2);
    EXPECT_EQ(redirect.cookies.at(0).name(), "session");
    EXPECT_TRUE(redirect.cookies.at(0).isHttpOnly());
    EXPECT_EQ(redirect.cookies.at(1).domain(), QStringLiteral("127.0.0.1")) << "filled from the address";
    EXPECT_EQ(client.cookieJar()->cookiesForUrl(QUrl(QString::fromLatin1(server.base() + "/"))).size(), 2);

    // The next request of the same client carries them.
    const Outcome home = run(client, [&] { client.get(QUrl(redirect.location), true, s3String()); });
    EXPECT_TRUE(home.content.contains(QLatin1String("session=s1"))) << qPrintable(home.content);
    EXPECT_TRUE(home.content.contains(QLatin1String("lang=de"))) << qPrintable(home.content);
}

TEST(HttpClient, ErrorsAreReportedOnceAndAnHttpErrorIsAnAnswer)
{
    TestHttpServer server([](const TestHttpRequest& request) {
        if (request.target == "/hang")
            return TestHttpAnswer{0, {}, "", true};
        return TestHttpAnswer{404, {}, "not here", false};
    });
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    struct Case
    {
        const char* what;
        QUrl url;
        int timeoutMs;
        int status;
        bool error;
        const char* textPart;
    };
    const Case cases[] = {
        {"http error", QUrl(QString::fromLatin1(server.base() + "/missing")), 30000, 404, false, ""},
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)), 30000, 0, true, ""},
        {"time-out", QUrl(QString::fromLatin1(server.base() + "/hang")), 300, 0, true, "timeout after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3HttpClient client;
        client.setTimeout(c.timeoutMs);
        const Outcome out = run(client, [&] { client.get(c.url, true, s3String()); });
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.error, c.error);
        EXPECT_EQ(out.errorText.isEmpty(), !c.error) << qPrintable(out.errorText);
        EXPECT_TRUE(out.errorText.contains(QLatin1String(c.textPart))) << qPrintable(out.errorText);
    }
}

TEST(HttpClient, ASecondRequestReplacesTheRunningOneWithoutItsEnd)
{
    TestHttpServer server([](const TestHttpRequest& request) {
        if (request.target == "/slow")
            return TestHttpAnswer{0, {}, "", true};
        return TestHttpAnswer{200, {}, "fast", false};
    });
    s3HttpClient client;
    const Outcome out = run(client, [&] {
        client.get(QUrl(QString::fromLatin1(server.base() + "/slow")), true, s3String());
        client.get(QUrl(QString::fromLatin1(server.base() + "/fast")), true, s3String());
    });
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.content, QStringLiteral("fast"));
}

// A site with a certificate authority of its own: its https server is
// trusted once the authority is named (the "sslCaCertificates" setting goes
// through s3SocketSetCaCertificatesFile at start), and refused without it.
TEST(HttpClient, HttpsTrustsTheSitesOwnAuthorityOnlyWhenItIsNamed)
{
    TestCertificates certificates;
    for (const QString& error : {certificates.makeAuthority(), certificates.makeSigned("server", "localhost")})
        ASSERT_EQ(error, QString());
    TestHttpServer server([](const TestHttpRequest&) { return TestHttpAnswer{200, {}, "vertraut", false}; },
                          certificates.file("server.pem"), certificates.file("server.key"));
    const struct
    {
        const char* what;
        const char* authority;
        bool trusted;
    } cases[] = {
        {"not named", nullptr, false},
        {"named", "ca.pem", true},
        {"no longer named", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s3SocketSetCaCertificatesFile(c.authority ? s3String(certificates.file(c.authority)) : s3String()));
        s3HttpClient client;
        const Outcome out = run(client, [&] { client.get(QUrl(QString::fromLatin1(server.base() + "/")), true, s3String()); });
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.error, !c.trusted) << qPrintable(out.errorText);
        EXPECT_EQ(out.status, c.trusted ? 200 : 0);
        EXPECT_EQ(out.content, c.trusted ? QStringLiteral("vertraut") : QString());
    }
    EXPECT_EQ(server.requests().size(), 1) << "an untrusted server hears no request";
}

// An answer past the client's bound is refused as soon as it is known to be
// past it: by its announced length, or by the byte that passes the bound,
// while the rest is still on its way.
TEST(HttpClient, AnAnswerPastItsBoundIsCutOffAsSoonAsItIsPassed)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    constexpr int bound = 64 * 1024;
    const struct
    {
        const char* what;
        TestHttpAnswer answer;
        bool refused;
    } cases[] = {
        {"exactly the bound", TestHttpAnswer{200, {}, QByteArray(bound, 'x'), false, -1, false}, false},
        {"50 MB announced, more to come", TestHttpAnswer{200, {}, QByteArray(100, 'x'), false, 50 << 20, true}, true},
        {"no length, a byte past the bound, more to come",
         TestHttpAnswer{200, {}, QByteArray(bound + 1, 'x'), false, -2, true}, true},
        {"no length, 32 MB on their way", TestHttpAnswer{200, {}, QByteArray(32 << 20, 'x'), false, -2, true}, true},
        {"an error page past the bound", TestHttpAnswer{500, {}, QByteArray(2 * bound, 'x'), false, -1, false}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHttpServer server([&](const TestHttpRequest&) { return c.answer; });
        s3HttpClient client;
        client.setMaxAnswerSize(bound);
        // Far beyond the wait below: a refusal that waited for the end would show as the time-out.
        client.setTimeout(60000);
        const QUrl url(QString::fromLatin1(server.base() + "/big?code=secret"));
        const Outcome out = run(client, [&] { client.get(url, true, s3String()); });
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.error, c.refused);
        if (c.refused) {
            EXPECT_EQ(out.errorText, s3GetMessageText(10453).arg(QString::fromLatin1(server.base() + "/big"), QStringLiteral("64")));
            EXPECT_EQ(out.content, QString());
        } else {
            EXPECT_EQ(out.content.size(), bound);
        }
        if (c.answer.body.size() > (8 << 20)) {
            EXPECT_TRUE(waitFor([&] { return server.cutOff() > 0; })) << "the rest was never taken";
        }
    }
    s3UnloadMessageDictionary();
}

// A failed handshake names its reason: an authority nobody trusts, a
// certificate for another host, one that has expired.
TEST(HttpClient, AFailedHandshakeSaysWhyTheCertificateWasRefused)
{
    s3String dictionaryError;
    ASSERT_TRUE(loadBuiltDictionary(&dictionaryError)) << qPrintable(dictionaryError);
    TestCertificates certificates;
    for (const QString& error : {certificates.makeAuthority(), certificates.makeSigned("server", "localhost"),
                                 certificates.makeSigned("other", "erp.example.org"),
                                 certificates.makeExpired("old", "localhost"),
                                 certificates.makeSelfSigned("self", "localhost")})
        ASSERT_EQ(error, QString());
    const struct
    {
        const char* what;
        const char* certificate;
        const char* authority;
        QString expected;
    } cases[] = {
        {"authority not named", "server", nullptr, s3GetMessageText(10454).arg(QStringLiteral("localhost"))},
        {"self-signed", "self", "ca.pem", s3GetMessageText(10454).arg(QStringLiteral("localhost"))},
        {"another host", "other", "ca.pem",
         s3GetMessageText(10455).arg(QStringLiteral("localhost"), QStringLiteral("erp.example.org"))},
        {"expired", "old", "ca.pem",
         s3GetMessageText(10456).arg(QStringLiteral("localhost"), QStringLiteral("2020-01-02 00:00:00"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(s3SocketSetCaCertificatesFile(c.authority ? s3String(certificates.file(c.authority)) : s3String()));
        TestHttpServer server([](const TestHttpRequest&) { return TestHttpAnswer{200, {}, "vertraut", false}; },
                              certificates.file(QLatin1String(c.certificate) + ".pem"),
                              certificates.file(QLatin1String(c.certificate) + ".key"));
        s3HttpClient client;
        const Outcome out = run(client, [&] { client.get(QUrl(QString::fromLatin1(server.base() + "/")), true, s3String()); });
        EXPECT_EQ(out.calls, 1);
        EXPECT_TRUE(out.error);
        EXPECT_EQ(out.errorText, c.expected);
        EXPECT_TRUE(server.requests().isEmpty());
    }
    ASSERT_TRUE(s3SocketSetCaCertificatesFile(s3String()));
    s3UnloadMessageDictionary();
}

// The headers of an answer are bounded by its kind's bound as they arrive:
// 40 MB of them, or an endless stream of header lines or interim answers,
// end at once with a text that says the headers were too large. Chunks are
// read and bounded alike; an answer that is no HTTP, or whose connection ends
// before its content is whole, is refused.
TEST(HttpClient, HeadersPastTheBoundEndTheRequestAtOnceAndBrokenAnswersAreRefused)
{
    s3String dictionaryError;
    ASSERT_TRUE(loadBuiltDictionary(&dictionaryError)) << qPrintable(dictionaryError);
    constexpr int bound = 64 * 1024;
    const QByteArray line = "X-Filler: " + QByteArray(1000, 'h') + "\r\n";
    QByteArray lines;
    while (lines.size() < 256 * 1024)
        lines += line;
    QByteArray interim;
    while (interim.size() < 256 * 1024)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    QByteArray withinBound = "HTTP/1.1 200 OK\r\n";
    while (withinBound.size() + line.size() < bound - 100)
        withinBound += line;
    withinBound += "Content-Length: 2\r\n\r\nok";
    const QString headersRefused = s3GetMessageText(10466);
    const QString contentRefused = s3GetMessageText(10453);
    enum Verdict { Taken,
                   Headers,
                   Content,
                   Malformed,
                   Cut };
    struct Case
    {
        const char* what;
        QByteArray first;
        QByteArray repeat;
        bool close;
        Verdict outcome;
        const char* content;
    };
    const Case cases[] = {
        {"headers within the bound", withinBound, {}, false, Taken, "ok"},
        {"endless header lines", "HTTP/1.1 200 OK\r\n", lines, false, Headers, ""},
        {"endless interim answers", {}, interim, false, Headers, ""},
        {"one endless line", "HTTP/1.1 200 OK\r\nX-Filler: ", QByteArray(256 * 1024, 'h'), false, Headers, ""},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\nGr\xc3\xbc\r\n3\r\n\xc3\x9f"
         "e\r\n0\r\nX-T: 1\r\n\r\n",
         {},
         false,
         Taken,
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"a chunk announced past the bound", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n", "x", false, Content, ""},
        {"endless small chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n", false, Content, ""},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", {}, false, Taken, "ok"},
        {"no status line", "SSH-2.0-OpenSSH_9.2\r\n\r\n", {}, true, Malformed, ""},
        {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", {}, true, Malformed, ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nok", {}, true, Cut, ""},
        {"content to the end", "HTTP/1.0 200 OK\r\n\r\nbis zum Ende", {}, true, Taken, "bis zum Ende"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawHttpServer server(c.first, c.repeat, c.close);
        s3HttpClient client;
        client.setMaxAnswerSize(bound);
        // Far beyond the wait of run(): a refusal that waited for the time-out would show as no answer.
        client.setTimeout(60000);
        const Outcome out = run(client, [&] { client.get(server.url(), true, s3String()); });
        const QString address = server.url().toString(QUrl::RemoveQuery);
        ASSERT_EQ(out.calls, 1);
        EXPECT_EQ(out.error, c.outcome != Taken) << qPrintable(out.errorText);
        switch (c.outcome) {
        case Taken:
            EXPECT_EQ(out.status, 200);
            EXPECT_EQ(out.content, QString::fromUtf8(c.content));
            break;
        case Headers:
            EXPECT_EQ(out.errorText, headersRefused.arg(address, QStringLiteral("64")));
            EXPECT_LT(server.sent(), 64 << 20) << "the client stopped reading";
            break;
        case Content:
            EXPECT_EQ(out.errorText, contentRefused.arg(address, QStringLiteral("64")));
            break;
        case Malformed:
            EXPECT_EQ(out.errorText, s3GetMessageText(10467).arg(address));
            break;
        case Cut:
            EXPECT_EQ(out.errorText, s3GetMessageText(10468).arg(address));
            break;
        }
    }

    // 40 MB of headers in one piece, as the test server sends them.
    TestHttpServer big([](const TestHttpRequest&) {
        return TestHttpAnswer{200, {{"X-Filler", QByteArray(40 << 20, 'h')}}, "x", false, -1, true};
    });
    s3HttpClient client;
    client.setMaxAnswerSize(s3HttpAnswerLimit::Discovery);
    client.setTimeout(60000);
    const QUrl url(QString::fromLatin1(big.base() + "/.well-known/openid-configuration"));
    const Outcome out = run(client, [&] { client.get(url, true, s3String()); });
    ASSERT_EQ(out.calls, 1);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(out.errorText, headersRefused.arg(url.toString(), QStringLiteral("256")));
    EXPECT_TRUE(waitFor([&] { return big.cutOff() > 0; })) << "the rest was never taken";
    s3UnloadMessageDictionary();
}

// Through the system's proxy unless told otherwise: a plain request asks an
// HTTP proxy for the whole address, with the proxy's own credentials.
TEST(HttpClient, APlainRequestGoesThroughTheProxyWithItsWholeAddress)
{
    TestHttpServer proxy([](const TestHttpRequest&) { return TestHttpAnswer{200, {}, "vom Proxy", false}; });
    class Factory : public QNetworkProxyFactory
    {
    public:
        explicit Factory(quint16 port) : m_port(port) {}
        QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override
        {
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_port, QStringLiteral("p"),
                                  QStringLiteral("w"))};
        }

    private:
        quint16 m_port;
    };
    s3HttpClient client;
    QNetworkProxyFactory::setApplicationProxyFactory(new Factory(proxy.port()));
    const Outcome through = run(client, [&] {
        client.get(QUrl(QStringLiteral("http://erp.example.invalid:8080/seite?a=1#teil")), false, s3String());
    });
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    EXPECT_EQ(through.content, QStringLiteral("vom Proxy")) << qPrintable(through.errorText);
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().at(0).target, "http://erp.example.invalid:8080/seite?a=1");
    EXPECT_EQ(proxy.requests().at(0).headers.value("host"), "erp.example.invalid:8080");
    EXPECT_EQ(proxy.requests().at(0).headers.value("proxy-authorization"), "Basic " + QByteArray("p:w").toBase64());
}
