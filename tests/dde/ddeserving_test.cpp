// The serving side of a conversation against peers that do not keep to the
// protocol, as a hostile program of the same user is one: bare local sockets
// that send a malformed first frame, send nothing, stop mid-frame, or come in
// numbers. Each is closed and its conversation destroyed, so that no peer can
// take the client's open files or hold it; a well-behaved peer is served.
#include "ddefixture.h"

#include <platform/localpeer.h>

#include <platform/ddewire.h>

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class EchoTopic : public DDETopicServer
{
public:
    EchoTopic() : DDETopicServer(s3String("TEST")) {}
    HDDEDATA request(const DDERequestDservEvt& event) override
    {
        return event.createReply(s3String("echo:") + event.item());
    }
};

QByteArray acceptFrame()
{
    ddewire::Frame accept;
    accept.kind = ddewire::Kind::Accept;
    accept.service = QStringLiteral("Served");
    return ddewire::encode(accept);
}

int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()); }

class DdeServingTest : public DdeTest
{
protected:
    void SetUp() override
    {
        DdeTest::SetUp();
        m_topic = std::make_unique<EchoTopic>();
        m_name = std::make_unique<DDEServerName>(s3String("Served"));
        const QDir folder(winvyx::privateRuntimeFolder(QStringLiteral("dde")));
        const QStringList sockets = folder.entryList({QStringLiteral("served.*")}, QDir::System);
        ASSERT_EQ(sockets.size(), 1);
        m_path = folder.filePath(sockets.first());
    }
    void TearDown() override
    {
        for (int fd : m_peers)
            ::close(fd);
        m_name.reset();
        m_topic.reset();
        DdeTest::TearDown();
    }

    // A peer as a bare socket; the server takes it up before the next comes.
    int connectPeer()
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(fd);
            return -1;
        }
        m_peers.push_back(fd);
        QCoreApplication::processEvents();
        return fd;
    }
    static bool sendBytes(int fd, const QByteArray& bytes)
    {
        return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Whether the server has closed the peer's connection (read gives its end).
    static bool closedByServer(int fd)
    {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // The next frame the server sends the peer.
    static bool readFrame(int fd, ddewire::Reader& reader, ddewire::Frame* frame)
    {
        bool got = false;
        bool closed = false;
        waitFor([&] {
            if (got || closed)
                return true;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                reader.append(QByteArray(buffer, int(n)));
            got = reader.next(frame) == ddewire::Reader::Status::Frame;
            closed = n == 0 && !got;
            return got || closed;
        });
        return got;
    }
    static QByteArray connectFrame()
    {
        ddewire::Frame hello;
        hello.kind = ddewire::Kind::Connect;
        hello.service = QStringLiteral("Served");
        hello.topic = QStringLiteral("TEST");
        hello.codePage = CP_WINUNICODE;
        return ddewire::encode(hello);
    }
    // A request for `item` as text.
    static QByteArray requestFrame(quint32 id, const QString& item)
    {
        ddewire::Frame ask;
        ask.kind = ddewire::Kind::Transaction;
        ask.id = id;
        ask.type = XTYP_REQUEST;
        ask.format = CF_UNICODETEXT;
        ask.item = item;
        return ddewire::encode(ask);
    }
    // A peer that keeps to the protocol: connects and asks.
    void expectServed(int fd)
    {
        ddewire::Reader reader;
        ddewire::Frame frame;
        ASSERT_TRUE(sendBytes(fd, connectFrame()));
        ASSERT_TRUE(readFrame(fd, reader, &frame));
        EXPECT_EQ(frame.kind, ddewire::Kind::Accept);
        ASSERT_TRUE(sendBytes(fd, requestFrame(7, QStringLiteral("x"))));
        ASSERT_TRUE(readFrame(fd, reader, &frame));
        EXPECT_EQ(frame.kind, ddewire::Kind::Result);
        EXPECT_TRUE(frame.hasData);
    }

    std::unique_ptr<EchoTopic> m_topic;
    std::unique_ptr<DDEServerName> m_name;
    QString m_path;
    std::vector<int> m_peers;
};

// 300 such peers took the client from 15 to 315 open files: each was marked
// dead and kept.
TEST_F(DdeServingTest, APeerWhoseFirstFrameIsMalformedIsClosedAndLeavesNoOpenFile)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int before = openFiles();
    const QByteArray malformed[] = {
        QByteArray("\x01\x00\x00\x00\xff", 5), // an unknown kind
        QByteArray("\x00\x00\x00\x00", 4),     // an empty frame
        QByteArray("\xff\xff\xff\xff", 4),     // beyond the largest
        acceptFrame(),                         // a kind only a server sends
    };
    std::vector<int> peers;
    for (int i = 0; i < 100; ++i) {
        const int fd = connectPeer();
        ASSERT_GE(fd, 0) << i;
        ASSERT_TRUE(sendBytes(fd, malformed[i % 4]));
        peers.push_back(fd);
    }
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(peers.begin(), peers.end(), [](int fd) { return closedByServer(fd); });
    })) << "every such peer is closed";
    for (int fd : peers)
        ::close(fd);
    m_peers.clear();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return openFiles() <= before;
    })) << openFiles()
        << " open files, " << before << " before";
    // Peers that leave before their first frame leave nothing either.
    for (int i = 0; i < 20; ++i)
        ::close(connectPeer());
    m_peers.clear();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return openFiles() <= before;
    })) << openFiles()
        << " open files, " << before << " before";
    expectServed(connectPeer());
}

TEST_F(DdeServingTest, TheConversationsOneClientServesAreBounded)
{
    std::vector<int> held;
    for (int i = 0; i < 64; ++i) {
        const int fd = connectPeer();
        ASSERT_GE(fd, 0) << i;
        ASSERT_TRUE(sendBytes(fd, connectFrame()));
        held.push_back(fd);
    }
    // Those beyond the bound keep to the protocol too: they are closed for the bound alone.
    std::vector<int> beyond;
    for (int i = 0; i < 6; ++i) {
        beyond.push_back(connectPeer());
        ASSERT_GE(beyond.back(), 0);
        sendBytes(beyond.back(), connectFrame());
    }
    EXPECT_TRUE(waitFor([&] {
        return std::all_of(beyond.begin(), beyond.end(), [](int fd) { return closedByServer(fd); });
    }));
    EXPECT_TRUE(std::none_of(held.begin(), held.end(), [](int fd) { return closedByServer(fd); }));
    // Once they leave, a new peer is served again.
    for (int fd : held)
        ::close(fd);
    for (int fd : beyond)
        ::close(fd);
    m_peers.clear();
    EXPECT_TRUE(waitFor([&] {
        const int fd = connectPeer();
        ddewire::Reader reader;
        ddewire::Frame frame;
        return fd >= 0 && sendBytes(fd, connectFrame()) && readFrame(fd, reader, &frame) && frame.kind == ddewire::Kind::Accept;
    }));
}

TEST_F(DdeServingTest, APeerThatSendsNothingForTheStallTimeIsEnded)
{
    const int silent = connectPeer();
    const int halfFrame = connectPeer();
    const int served = connectPeer();
    ASSERT_GE(silent, 0);
    ASSERT_GE(halfFrame, 0);
    ASSERT_GE(served, 0);
    // The length of a frame and a piece of it, then nothing.
    const QByteArray frame = connectFrame();
    ASSERT_TRUE(sendBytes(halfFrame, frame.left(frame.size() / 2)));
    ddewire::Reader reader;
    ddewire::Frame accepted;
    ASSERT_TRUE(sendBytes(served, frame));
    ASSERT_TRUE(readFrame(served, reader, &accepted));
    EXPECT_TRUE(waitFor([&] { return closedByServer(silent) && closedByServer(halfFrame); }, 15000));
    EXPECT_FALSE(closedByServer(served)) << "a conversation that owes nothing stays";
    // The well-behaved conversation is served after its idle time.
    ASSERT_TRUE(sendBytes(served, requestFrame(9, QStringLiteral("after"))));
    ddewire::Frame result;
    ASSERT_TRUE(readFrame(served, reader, &result));
    EXPECT_EQ(result.kind, ddewire::Kind::Result);
    EXPECT_TRUE(result.hasData);
}

} // namespace
