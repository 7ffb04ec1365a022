#pragma once

// A slow peer for the tests of the time rules: it listens on a free loopback
// port and forwards every connection to the real server behind it, the
// client's bytes at once and the server's one byte per `delayMs`, so that the
// client sees a server that keeps sending, only far too slowly. With
// `stallAfter` the server's bytes go at once (delay 0) or trickle up to that
// count, and the rest is held: a server that stops at that point of its
// stream. Plain POSIX sockets in threads of its own; it ends its connections
// when it goes.
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class TrickleProxy
{
public:
    TrickleProxy(quint16 serverPort, int delayMs, qint64 stallAfter = -1)
        : m_serverPort(serverPort), m_delayMs(delayMs), m_stallAfter(stallAfter)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~TrickleProxy()
    {
        m_stop = true;
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& t : m_pipes)
            t.join();
        ::close(m_listener);
    }
    TrickleProxy(const TrickleProxy&) = delete;
    TrickleProxy& operator=(const TrickleProxy&) = delete;

    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }
    // Connections whose client has gone.
    int closedByClient() const { return m_closedByClient; }
    // The server's bytes the clients got, over all connections.
    qint64 forwarded() const { return m_forwardedAll; }

private:
    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                continue;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = loopback(m_serverPort);
            if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                ::close(client);
                ::close(server);
                continue;
            }
            ++m_connections;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pipes.emplace_back([this, client, server] { pipe(client, server); });
        }
    }

    // The client's bytes go on at once; the server's wait in `pending` and
    // leave one at a time (all at once without a delay), up to the stall.
    void pipe(int client, int server)
    {
        std::vector<char> pending;
        qint64 forwarded = 0;
        auto next = std::chrono::steady_clock::now();
        bool serverOpen = true;
        while (!m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, short(serverOpen ? POLLIN : 0), 0}};
            ::poll(p, 2, 5);
            char buffer[4096];
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    ++m_closedByClient;
                    break;
                }
                ::send(server, buffer, size_t(n), MSG_NOSIGNAL);
            }
            if (serverOpen && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0)
                    serverOpen = false;
                else
                    pending.insert(pending.end(), buffer, buffer + n);
            }
            const auto now = std::chrono::steady_clock::now();
            qint64 allowed = m_delayMs > 0 ? 1 : qint64(pending.size());
            if (m_stallAfter >= 0)
                allowed = qMin(allowed, m_stallAfter - forwarded);
            if (!pending.empty() && allowed > 0 && now >= next) {
                ::send(client, pending.data(), size_t(allowed), MSG_NOSIGNAL);
                pending.erase(pending.begin(), pending.begin() + allowed);
                forwarded += allowed;
                m_forwardedAll += allowed;
                next = now + std::chrono::milliseconds(m_delayMs);
            }
            if (!serverOpen && pending.empty())
                break;
        }
        ::close(client);
        ::close(server);
    }

    quint16 m_serverPort;
    int m_delayMs;
    qint64 m_stallAfter;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_closedByClient{0};
    std::atomic<qint64> m_forwardedAll{0};
    std::mutex m_mutex;
    std::thread m_acceptor;
    std::vector<std::thread> m_pipes;
};
