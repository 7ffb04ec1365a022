// A framed message of 1 MB and 50 MB over loopback with the acknowledgement
// protocol (block size 8192 and 65536), beside the same bytes over raw loopback
// TCP without framing. Each transfer ends when the peer has read everything and
// answered, so both sides are timed from first byte to last.
#include <socket/so_pak.h>
#include <socket/so_vpk.h>
#include <socket/socket.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <future>
#include <memory>
#include <vector>

namespace {
// The server's side: reads framed messages (acknowledging each full block) and
// answers each with an empty message; or, raw, reads `rawSize` bytes and answers one byte.
class Peer : public QThread
{
public:
    // The peer's buffer is allocated and touched before it accepts, so no
    // transfer pays for its page faults.
    Peer(int blockSize, int rawSize, int messageSize)
        : m_blockSize(blockSize), m_rawSize(rawSize), m_data(size_t(messageSize) + 64, '\0')
    {
        auto port = m_port.get_future();
        start();
        m_portNumber = port.get();
    }
    ~Peer() override { wait(); }
    quint16 port() const { return m_portNumber; }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port.set_value(server.serverPort());
        if (!server.waitForNewConnection(10000))
            return;
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        // An acknowledgement followed at once by the answer would otherwise wait
        // for the client's delayed TCP acknowledgement (about 40 ms) under Nagle.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        std::vector<char>& data = m_data;
        for (;;) {
            if (m_rawSize > 0) {
                if (!readExactly(s.get(), data.data(), m_rawSize))
                    return;
                s->write("!", 1);
                s->flush();
                continue;
            }
            if (!readExactly(s.get(), data.data(), 64))
                return;
            const uchar* p = reinterpret_cast<const uchar*>(data.data());
            const int length = int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
            int done = 64;
            while (done < length) {
                const int blockEnd = (done / m_blockSize + 1) * m_blockSize;
                const int want = qMin(length, blockEnd) - done;
                if (!readExactly(s.get(), data.data() + done, want))
                    return;
                done += want;
                if (done % m_blockSize == 0) {
                    s->write("s3_ack", 6);
                    s->flush();
                }
            }
            QByteArray answer(64, '\0');
            answer[3] = 64;
            answer.replace(4, 2, "ok");
            s->write(answer);
            s->flush();
        }
    }

private:
    static bool readExactly(QTcpSocket* s, char* out, int n)
    {
        int got = 0;
        while (got < n) {
            if (s->bytesAvailable() == 0 && !s->waitForReadyRead(10000))
                return false;
            const qint64 r = s->read(out + got, n - got);
            if (r < 0)
                return false;
            got += int(r);
        }
        return true;
    }
    int m_blockSize;
    int m_rawSize;
    std::vector<char> m_data;
    std::promise<quint16> m_port;
    quint16 m_portNumber = 0;
};

void BM_FramedTransfer(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int blockSize = int(state.range(1));
    pak_setMaxPaketSize(blockSize);
    Peer peer(blockSize, 0, size);
    s3String error;
    pakChannel channel;
    channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
    if (!channel.socket) {
        state.SkipWithError("connect failed");
        return;
    }
    auto buffer = std::make_unique<s3PacketBuffer>();
    auto answer = std::make_unique<s3PacketBuffer>();
    buffer->resize(size);
    std::memset(buffer->data(), 'x', size_t(size));
    auto transfer = [&] {
        return pak_send(&channel, s3String("pushFile"), buffer.get()) && pak_init_recv(&channel, answer.get()) > 0 &&
               pak_recv(&channel, answer.get()) == 1;
    };
    transfer(); // warm-up: first use of the buffers
    for (auto _ : state) {
        if (!transfer()) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    s3SocketDelete(channel.socket);
    pak_setMaxPaketSize(8192);
}

void BM_RawTransfer(benchmark::State& state)
{
    // The ceiling: a plain blocking POSIX socket, whole buffer in one send.
    const int size = int(state.range(0));
    Peer peer(8192, size, size);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(peer.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    std::vector<char> data(size_t(size), 'x');
    auto transfer = [&] {
        for (size_t sent = 0; sent < data.size();) {
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        char c;
        return ::recv(fd, &c, 1, 0) == 1;
    };
    transfer();
    for (auto _ : state)
        if (!transfer()) {
            state.SkipWithError("transfer failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    ::close(fd);
}
} // namespace

BENCHMARK(BM_FramedTransfer)
    ->Args({1 << 20, 8192})
    ->Args({50 << 20, 8192})
    ->Args({1 << 20, 65536})
    ->Args({50 << 20, 65536})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RawTransfer)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
