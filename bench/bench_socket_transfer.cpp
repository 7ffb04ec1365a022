// Framed transfer against a plain POSIX peer on loopback: one message of 1 MiB
// or 50 MiB sent by the client's framing (blocks of 8 KiB or 64 KiB, each full
// block acknowledged with "s3_ack", then a 64-byte answer), beside a plain POSIX
// client doing exactly the same blocks and acknowledgements; and the same the
// other way (the client receives and acknowledges). Both sides of each pair talk
// to the same peer code with low delay on both ends; contents are built and each
// connection warmed up by one transfer before timing. The closing note gives the
// ratios (goal <= 1.2x).
#include "ratioreporter.h"
#include "rawsocket.h"

#include <socket/so_pak.h>
#include <socket/so_vpk.h>
#include <socket/socket.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <algorithm>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Size of the header that starts each message, and of the whole request or answer. The length sits
// in its first four bytes, the name from byte 4.
constexpr int kHeader = 64;
// Six characters and a terminator; only the six travel.
const char kAck[] = "s3_ack";

// The length includes the header and is written highest byte first: 1 MiB plus 64 is 1048640, sent
// as 00 10 00 40. Clearing first leaves byte 63 zero, so even a cut-off name stays terminated.
void putHeader(char* h, int length, const char* name)
{
    std::memset(h, 0, kHeader);
    h[0] = char(quint32(length) >> 24);
    h[1] = char(quint32(length) >> 16);
    h[2] = char(quint32(length) >> 8);
    h[3] = char(length);
    std::strncpy(h + 4, name, kHeader - 5);
}

int lengthOf(const char* h)
{
    // Read as unsigned, since a plain char from 0x80 upwards could turn negative and spoil the
    // combined value.
    const uchar* p = reinterpret_cast<const uchar*>(h);
    return int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
}

// A framed message in blocks, awaiting the acknowledgement of every full block.
bool sendFramed(int fd, const char* message, int length, int block)
{
    // Blocks are counted from the start of the message, header included. A 1 MiB message in blocks
    // of 8192 has 128 full blocks and a tail of 64 bytes.
    for (int sent = 0; sent < length; sent += block) {
        const int n = std::min(block, length - sent);
        if (!sendAll(fd, message + sent, size_t(n)))
            return false;
        char ack[6];
        // The short tail is not acknowledged, so waiting for one there would hang. A message that
        // ends exactly on a block boundary does get an acknowledgement for its last block.
        if (n == block && (!recvAll(fd, ack, 6) || std::memcmp(ack, kAck, 6) != 0))
            return false;
    }
    return true;
}

// A framed message into `into`, acknowledging every full block counted from its start.
bool receiveFramed(int fd, std::vector<char>& into, int block)
{
    if (!recvAll(fd, into.data(), kHeader))
        return false;
    const int length = lengthOf(into.data());
    // The length comes from the other side, so it must cover the header and fit the vector before
    // more is read. One too large for an int turns negative and is refused here as well.
    if (length < kHeader || size_t(length) > into.size())
        return false;
    // The header already read belongs to the first block. The check below matters only for a block
    // size of exactly 64.
    int done = kHeader;
    if (done == block && !sendAll(fd, kAck, 6))
        return false;
    while (done < length) {
        // Reads up to the next block boundary or the end. With blocks of 8192 and a length of
        // 10000 that is 8128 bytes, an acknowledgement, then 1808 bytes without one.
        const int want = std::min(length, (done / block + 1) * block) - done;
        if (!recvAll(fd, into.data() + done, size_t(want)))
            return false;
        done += want;
        if (done % block == 0 && !sendAll(fd, kAck, 6))
            return false;
    }
    return true;
}

// The peer: for a sink, reads one framed message and answers with a 64-byte
// message; for a source, reads a 64-byte request and sends the prepared message.
class Peer
{
public:
    // Listens before the constructor returns, so a client may connect at once. The thread starts
    // last because run() uses the listener and the prepared message.
    Peer(int block, int size, bool source) : m_block(block), m_source(source), m_data(size_t(size) + kHeader, 'x')
    {
        char header[kHeader];
        putHeader(header, size + kHeader, "pushFile");
        std::copy(header, header + kHeader, m_data.begin());
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The address leaves the port at zero, so the system picks a free one, which getsockname
        // then reports.
        socklen_t len = sizeof addr;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Peer()
    {
        // Waits until run() has seen its connection end. A benchmark must therefore close its
        // socket before its Peer goes out of scope.
        m_thread.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    void run()
    {
        // Serves a single connection, which carries the warm-up and all timed transfers.
        const int fd = ::accept(m_listener, nullptr, nullptr);
        lowDelay(fd);
        char answer[kHeader];
        putHeader(answer, kHeader, "ok");
        // Ends when a read or write fails, which is how the client's closing of the connection
        // shows up here.
        for (;;) {
            if (m_source) {
                char request[kHeader];
                // The request only starts the transfer; its content is not looked at.
                if (!recvAll(fd, request, kHeader) || !sendFramed(fd, m_data.data(), int(m_data.size()), m_block))
                    break;
            } else if (!receiveFramed(fd, m_data, m_block) || !sendAll(fd, answer, kHeader)) {
                break;
            }
        }
        ::close(fd);
    }
    int m_block;
    bool m_source;
    // Header and contents in one block: the message to send for a source, the space received into
    // for a sink.
    std::vector<char> m_data;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

// Returns a connected socket that the caller must close, or -1. Low delay is set as on the peer's
// side, so small acknowledgements are not held back.
int plainConnect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    lowDelay(fd);
    return fd;
}

// Runs `transfer` once to warm up, then times it.
template <class F>
void timed(benchmark::State& state, F transfer, int size)
{
    // Also shows that the connection works, so a failure is reported before any time is taken.
    if (!transfer()) {
        state.SkipWithError("warm-up transfer failed");
        return;
    }
    for (auto _ : state) {
        if (!transfer()) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    // Counts the contents without the 64-byte header, in both directions.
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_FramedSend(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int block = int(state.range(1));
    // A process-wide setting that must equal the peer's block size. Otherwise one side would wait
    // for an acknowledgement the other does not send.
    pak_setMaxPaketSize(block);
    Peer peer(block, size, false);
    s3String error;
    pakChannel channel;
    channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
    if (!channel.socket) {
        state.SkipWithError("connect failed");
        return;
    }
    auto buffer = std::make_unique<s3PacketBuffer>();
    auto answer = std::make_unique<s3PacketBuffer>();
    buffer->resize(size + kHeader);
    std::memset(buffer->data(), 'x', size_t(size + kHeader));
    timed(
        state, [&] {
            // The steps must run in this order: send the message, start receiving the answer, then
            // receive the rest. A failed step ends the transfer, so no later one waits for data
            // that will not come.
            return pak_send(&channel, s3String("pushFile"), buffer.get()) && pak_init_recv(&channel, answer.get()).done() &&
                   pak_recv(&channel, answer.get()).done();
        },
        size);
    // Closing the connection ends the peer's loop, so its destructor can join the thread when this
    // function returns.
    s3SocketDelete(channel.socket);
    // Puts the block size back to 8192, so code that runs later does not inherit this case's size.
    pak_setMaxPaketSize(8192);
}

void BM_PlainSend(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int block = int(state.range(1));
    Peer peer(block, size, false);
    const int fd = plainConnect(peer.port());
    std::vector<char> message(size_t(size + kHeader), 'x');
    char header[kHeader];
    putHeader(header, size + kHeader, "pushFile");
    std::copy(header, header + kHeader, message.begin());
    char answer[kHeader];
    timed(
        state, [&] {
            // The same exchange as in BM_FramedSend: acknowledged blocks, then the 64-byte answer.
            // The answer must be read, or it would be taken for an acknowledgement in the next
            // run.
            return sendFramed(fd, message.data(), int(message.size()), block) && recvAll(fd, answer, kHeader);
        },
        size);
    ::close(fd);
}

void BM_FramedReceive(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int block = int(state.range(1));
    pak_setMaxPaketSize(block);
    Peer peer(block, size, true);
    s3String error;
    pakChannel channel;
    channel.socket = s3SocketCreate(s3String("127.0.0.1"), peer.port(), false, error);
    if (!channel.socket) {
        state.SkipWithError("connect failed");
        return;
    }
    auto request = std::make_unique<s3PacketBuffer>();
    auto buffer = std::make_unique<s3PacketBuffer>();
    // Sized for the whole message before the timing starts.
    buffer->resize(size + kHeader);
    timed(
        state, [&] {
            // The request is a header without contents, as the source peer reads exactly 64 bytes
            // before it sends.
            request->resize(kHeader);
            return pak_send(&channel, s3String("fetch"), request.get()) && pak_init_recv(&channel, buffer.get()).done() &&
                   pak_recv(&channel, buffer.get()).done();
        },
        size);
    s3SocketDelete(channel.socket);
    pak_setMaxPaketSize(8192);
}

void BM_PlainReceive(benchmark::State& state)
{
    const int size = int(state.range(0));
    const int block = int(state.range(1));
    Peer peer(block, size, true);
    const int fd = plainConnect(peer.port());
    // Must hold the header too, as receiveFramed refuses a message longer than its vector.
    std::vector<char> message(size_t(size + kHeader));
    char request[kHeader];
    putHeader(request, kHeader, "fetch");
    timed(
        state, [&] { return sendAll(fd, request, kHeader) && receiveFramed(fd, message, block); }, size);
    ::close(fd);
}

// The ceiling without acknowledgements: the whole message in one send, one byte back.
void BM_PlainUnacknowledged(benchmark::State& state)
{
    const int size = int(state.range(0));
    // With a block as long as the whole message, the peer acknowledges once, at the very end.
    Peer peer(size + kHeader, size, false);
    const int fd = plainConnect(peer.port());
    std::vector<char> message(size_t(size + kHeader), 'x');
    char header[kHeader];
    putHeader(header, size + kHeader, "pushFile");
    std::copy(header, header + kHeader, message.begin());
    char answer[kHeader];
    timed(
        state, [&] {
            // Reads the six bytes of that single acknowledgement first, then the answer; both must
            // be taken off the connection before the next run.
            return sendAll(fd, message.data(), message.size()) && recvAll(fd, answer, 6) &&
                   recvAll(fd, answer, kHeader);
        },
        size);
    ::close(fd);
}

// Pairs of content size and block size. For 50 MiB, blocks of 8192 need 6400 acknowledgements and
// blocks of 65536 need 800.
const std::vector<std::vector<int64_t>> kCases = {{1 << 20, 8192}, {50 << 20, 8192}, {50 << 20, 65536}};
// Received messages stay below the accepted maximum.
const std::vector<std::vector<int64_t>> kReceiveCases = {{1 << 20, 8192}, {15 << 20, 8192}, {15 << 20, 65536}};

void registerPair(const char* measured, const char* anchor, void (*m)(benchmark::State&),
                  void (*a)(benchmark::State&), const std::vector<std::vector<int64_t>>& cases)
{
    for (const auto& c : cases) {
        // Registers the two sides next to each other with the same arguments, so each case has its
        // counterpart for the ratio.
        for (auto [name, fn] : {std::make_pair(measured, m), std::make_pair(anchor, a)}) {
            // Real time is used because the peer's thread and the waiting for acknowledgements
            // belong to the cost. The minimum time becomes part of the benchmark's name.
            benchmark::RegisterBenchmark(name, fn)->Args(c)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The cases must be registered before the run below, as these benchmarks are not declared with
    // the BENCHMARK macro.
    registerPair("BM_FramedSend", "BM_PlainSend", BM_FramedSend, BM_PlainSend, kCases);
    registerPair("BM_FramedReceive", "BM_PlainReceive", BM_FramedReceive, BM_PlainReceive, kReceiveCases);
    benchmark::RegisterBenchmark("BM_PlainUnacknowledged", BM_PlainUnacknowledged)
        ->Arg(50 << 20)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nnote: framed transfer against plain sockets with the same acknowledgements (goal <= 1.2x)\n");
    // Rebuilds the name under which a run is reported, such as
    // BM_FramedSend/1048576/8192/min_time:1.000/real_time. A change to the arguments, MinTime or
    // UseRealTime in registerPair must be repeated here, or the names no longer match.
    auto key = [](const char* name, const std::vector<int64_t>& c) {
        return std::string(name) + "/" + std::to_string(c[0]) + "/" + std::to_string(c[1]) + "/min_time:1.000/real_time";
    };
    // Shifting by 20 turns bytes into MiB for the label: 52428800 becomes 50.
    for (const auto& c : kCases)
        reporter.printPlainRatio(("send " + std::to_string(c[0] >> 20) + " MiB in " + std::to_string(c[1]) +
                                  "-byte blocks")
                                     .c_str(),
                                 key("BM_FramedSend", c), key("BM_PlainSend", c));
    // Uses the receive cases, whose largest size is 15 MiB, so the keys match what was registered
    // for that direction.
    for (const auto& c : kReceiveCases)
        reporter.printPlainRatio(("receive " + std::to_string(c[0] >> 20) + " MiB in " + std::to_string(c[1]) +
                                  "-byte blocks")
                                     .c_str(),
                                 key("BM_FramedReceive", c), key("BM_PlainReceive", c));
    return 0;
}
