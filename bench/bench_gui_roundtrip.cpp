// A client call round trip through a connection (main thread, socket thread,
// packet framing) against a loopback peer that speaks the server's side, beside a
// raw loopback TCP ping-pong of the same size; and a 50 MB copy to the client in
// blocks beside raw loopback blocks with the same answer after each block.
#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3filetransference.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>
#include <socket/so_pak.h>

#include <core/s3session.h>
#include <core/s3tempdir.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kBlock = 524288;

QByteArray readN(QTcpSocket* s, int n)
{
    QByteArray out;
    while (out.size() < n) {
        if (s->bytesAvailable() == 0 && !s->waitForReadyRead(5000))
            return QByteArray();
        out += s->read(n - out.size());
    }
    return out;
}

void writeAll(QTcpSocket* s, const QByteArray& bytes)
{
    s->write(bytes);
    while (s->bytesToWrite() > 0 && s->waitForBytesWritten(5000)) {
    }
}

QByteArray readLine(QTcpSocket* s)
{
    QByteArray line;
    for (;;) {
        const QByteArray c = readN(s, 1);
        if (c.isEmpty() || c == "\n")
            return line;
        line += c;
    }
}

// Plays daemon and server program; answers every anwendungFinish, first pushing
// a file of fileSize bytes to the client when that is set.
class ServerPeer
{
public:
    ServerPeer()
    {
        m_thread = std::thread([this] { run(); });
        while (m_port == 0)
            std::this_thread::yield();
    }
    ~ServerPeer() { m_thread.join(); }
    quint16 port() const { return m_port; }
    std::atomic<int> fileSize{0};
    QString destination;

private:
    bool receive(pakChannel* ch, s3ServiceEndpoint* ep)
    {
        return pak_init_recv(ch, &ep->packet()) > 0 && pak_recv(ch, &ep->packet()) > 0;
    }
    void daemonRequest(QTcpSocket* s)
    {
        const QByteArray head = readN(s, 8);
        readN(s, qFromBigEndian<qint32>(head.constData() + 4) - 8);
        QByteArray answer(16, '\0');
        qToBigEndian<qint32>(4, answer.data());
        writeAll(s, answer);
    }
    void run()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        daemonRequest(s.get());
        daemonRequest(s.get());
        writeAll(s.get(), readLine(s.get()) + "\n");
        writeAll(s.get(), readLine(s.get()) + "\n");
        readLine(s.get());
        writeAll(s.get(), "\n");
        readN(s.get(), 1);
        writeAll(s.get(), "S");
        writeAll(s.get(), readN(s.get(), 15));
        writeAll(s.get(), readN(s.get(), 30));
        pakChannel ch;
        ch.socket = s.get();
        s3ServiceEndpoint ep(s3CallNesting::ServerSide);
        if (!receive(&ch, &ep))
            return;
        s3ServiceCodec<s3Service_communicationInit>::sendAnswer(&ep, s3Answer_communicationInit());
        pak_send(&ch, ep.serviceName(), &ep.packet());
        const QByteArray content(fileSize > 0 ? int(fileSize) : 0, 'x');
        while (receive(&ch, &ep)) {
            if (fileSize > 0) {
                s3Request_fileCopyToClient request;
                request.destination = destination;
                request.fileSize = content.size();
                s3Answer_fileCopyToClient answer;
                s3ServiceCodec<s3Service_fileCopyToClient>::sendRequest(&ep, request);
                pak_send(&ch, ep.serviceName(), &ep.packet());
                receive(&ch, &ep);
                s3ServiceCodec<s3Service_fileCopyToClient>::recvAnswer(&ep, answer);
                for (int pos = 0; pos < content.size(); pos += answer.blockSize) {
                    s3Request_pushFile push;
                    push.block = content.mid(pos, answer.blockSize);
                    s3ServiceCodec<s3Service_pushFile>::sendRequest(&ep, push);
                    pak_send(&ch, ep.serviceName(), &ep.packet());
                    receive(&ch, &ep);
                    s3Answer_pushFile pushed;
                    s3ServiceCodec<s3Service_pushFile>::recvAnswer(&ep, pushed);
                }
            }
            s3ServiceCodec<s3Service_anwendungFinish>::sendAnswer(&ep, s3Answer_anwendungFinish());
            pak_send(&ch, ep.serviceName(), &ep.packet());
        }
    }
    std::thread m_thread;
    std::atomic<quint16> m_port{0};
};

class Model : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int) override { done = true; }
    bool done = false;
};

void waitDone(Model& model)
{
    while (!model.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    model.done = false;
}

struct Client
{
    explicit Client(ServerPeer& peer) : con(1), model(&con)
    {
        do_send_socket_connect(&model, 1, peer.port(), s3Literal("127.0.0.1"), false, s3Literal("/m"));
        waitDone(model);
        bool ok = false;
        s3String text;
        R_socket_connect(&model, ok, text);
        if (!ok)
            std::abort();
    }
    void call()
    {
        do_send_anwendungFinish(&model, 2);
        waitDone(model);
        R_anwendungFinish(&model);
    }
    connection con;
    Model model;
};

void BM_ClientCallRoundTrip(benchmark::State& state)
{
    ServerPeer peer;
    Client client(peer);
    for (auto _ : state)
        client.call();
}
BENCHMARK(BM_ClientCallRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FileToClient(benchmark::State& state)
{
    QTemporaryDir dir;
    ServerPeer peer;
    peer.destination = dir.filePath(QStringLiteral("ziel.bin"));
    peer.fileSize = int(state.range(0));
    Client client(peer);
    for (auto _ : state)
        client.call();
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FileToClient)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raw loopback: `rounds` times the server writes `down` bytes and reads `up` bytes back.
void rawExchange(benchmark::State& state, int down, int up, int rounds)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const int server = ::accept(listener, nullptr, nullptr);
    const int one = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto exact = [](int fd, char* buf, int n, bool send) {
        for (int done = 0; done < n;) {
            const ssize_t r = send ? ::write(fd, buf + done, size_t(n - done)) : ::read(fd, buf + done, size_t(n - done));
            if (r <= 0)
                return false;
            done += int(r);
        }
        return true;
    };
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        std::vector<char> d(static_cast<size_t>(down)), u(static_cast<size_t>(up));
        char go = 0;
        while (exact(server, &go, 1, false) && go == 1)
            for (int i = 0; i < rounds; ++i)
                if (!exact(server, d.data(), down, true) || !exact(server, u.data(), up, false))
                    return;
    });
    std::vector<char> d(static_cast<size_t>(down)), u(static_cast<size_t>(up));
    for (auto _ : state) {
        char go = 1;
        exact(client, &go, 1, true);
        for (int i = 0; i < rounds; ++i) {
            exact(client, d.data(), down, false);
            exact(client, u.data(), up, true);
        }
    }
    char go = 0;
    exact(client, &go, 1, true);
    peer.join();
    ::close(client);
    ::close(server);
    ::close(listener);
}

void BM_RawPingPong(benchmark::State& state) { rawExchange(state, 80, 80, 1); }
BENCHMARK(BM_RawPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RawBlocks(benchmark::State& state)
{
    rawExchange(state, kBlock, 80, int(state.range(0) / kBlock));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawBlocks)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The acknowledgement pattern the packet layer adds: every 8192-byte piece answered
// with a 6-byte acknowledgement.
void BM_RawAckedPieces(benchmark::State& state)
{
    rawExchange(state, 8192, 6, int(state.range(0) / 8192));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawAckedPieces)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    s3String error;
    s3TempDirCreate(&error);
    s3InstallClientServiceHost();
    glob::session()->setLoginName(s3Literal("bench"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    s3TempDirRemove();
    return 0;
}
