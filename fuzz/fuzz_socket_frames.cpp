// Feeds bytes from a real loopback peer to the frame receiver, or as the
// acknowledgements the frame sender awaits. Any input must end the exchange
// cleanly: no crash, no hang (the peer closes after its bytes), no allocation
// beyond the accepted message length.
#include <socket/so_pak.h>
#include <socket/so_vpk.h>
#include <socket/socket.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int listener = -1;
quint16 port = 0;

void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz_socket_frames";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(listener, 16) != 0)
        std::abort();
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    pak_setMaxMessageLength(1 << 20);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = (setUp(), true);
    (void)once;
    if (size < 3)
        return 0;
    pak_setMaxPaketSize(128 + (data[1] % 4) * 64);
    QTcpSocket* socket = new QTcpSocket;
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0 || !socket->waitForConnected(5000))
        std::abort();
    // The peer's bytes, then the end of its sending side.
    const size_t n = size - 3;
    if (n > 0 && ::send(peer, data + 3, n, MSG_NOSIGNAL) != ssize_t(n))
        std::abort();
    ::shutdown(peer, SHUT_WR);

    pakChannel channel;
    channel.socket = socket;
    s3PacketBuffer buffer;
    if (data[0] & 1) {
        // Send a message of up to 1 KiB and read the peer's bytes as acknowledgements.
        buffer.resize(SIZE_PAKET_HEADER + data[2] * 4);
        pak_send(&channel, s3String("fuzz"), &buffer);
    } else {
        const pakReceived first = pak_init_recv(&channel, &buffer);
        if (first.done()) {
            if (pak_recv(&channel, &buffer).done() && buffer.size() != pak_getPaketLength(&channel))
                std::abort();
        } else if (first.outcome == pakReceive::LengthRefused && channel.errorText.isEmpty()) {
            // A refused length always says why.
            std::abort();
        }
        if (buffer.capacity() > (1 << 20) + 16384)
            std::abort();
    }
    ::close(peer);
    socket->abort();
    delete socket;
    return 0;
}
