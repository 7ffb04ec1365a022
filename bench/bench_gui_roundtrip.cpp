// A connection's own costs against one plain POSIX peer on loopback that plays
// the daemon and the server program (low delay on its sockets), each beside an
// anchor that does the same exchange on plain sockets in the same run:
// - the connection set-up (socket thread, daemon login and program start, line
//   and version handshakes, communicationInit) beside the same turns on a plain
//   socket with low delay on both ends;
// - a call round trip (model → socket thread → server → main thread) beside two
//   thread hand-offs around a plain ping-pong of the same bytes, back to back
//   and after the connection was idle;
// - a 50 MB copy to the client in pushFile blocks beside a plain client that
//   takes the same messages with the same acknowledgements into a plain file;
//   the fsync of QSaveFile::commit is timed apart.
// The closing note gives the ratios.
#include "ratioreporter.h"
#include "rawsocket.h"
#include "samples.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>
#include <socket/so_pak.h>

#include <core/s3session.h>
#include <core/s3tempdir.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kHeader = 64;
constexpr int kBlock = 8192;
constexpr int kFileBlock = 524288;
constexpr int kFileSize = 50 << 20;
constexpr int kIdleMs = 20;
const char kAck[] = "s3_ack";

bool sendLine(int fd, const QByteArray& line)
{
    return sendAll(fd, line.constData(), size_t(line.size()));
}

QByteArray recvLine(int fd)
{
    QByteArray line;
    char c = 0;
    while (recvAll(fd, &c, 1) && c != '\n')
        line += c;
    return line;
}

// A framed message with the acknowledgement of every full block.
bool sendFramed(int fd, const QByteArray& message)
{
    for (int sent = 0; sent < message.size(); sent += kBlock) {
        const int n = std::min(kBlock, message.size() - sent);
        char ack[6];
        if (!sendAll(fd, message.constData() + sent, size_t(n)) || (n == kBlock && !recvAll(fd, ack, 6)))
            return false;
    }
    return true;
}

// A framed message into `into` (grown as needed), acknowledging every full block.
bool recvFramed(int fd, std::vector<char>& into)
{
    if (into.size() < size_t(kHeader))
        into.resize(kHeader);
    if (!recvAll(fd, into.data(), kHeader))
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(into.data());
    const int length = int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
    if (length < kHeader || length > (64 << 20))
        return false;
    if (into.size() < size_t(length))
        into.resize(size_t(length));
    for (int done = kHeader; done < length;) {
        const int want = std::min(length, (done / kBlock + 1) * kBlock) - done;
        if (!recvAll(fd, into.data() + done, size_t(want)))
            return false;
        done += want;
        if (done % kBlock == 0 && !sendAll(fd, kAck, 6))
            return false;
    }
    return true;
}

QByteArray nameOf(const std::vector<char>& message)
{
    return QByteArray(message.data() + 4);
}

// One message as the wire carries it, packed by the protocol library.
QByteArray wireBytes(s3ServiceEndpoint& ep, const s3String& name)
{
    QByteArray bytes(ep.packet().constData(), ep.packet().size());
    pak_put_header(bytes.data(), name, bytes.size());
    return bytes;
}

template <class Svc>
QByteArray packedRequest(const typename Svc::Request& request)
{
    s3ServiceEndpoint ep(s3CallNesting::ClientSide);
    s3ServiceCodec<Svc>::sendRequest(&ep, request);
    return wireBytes(ep, Svc::serviceName());
}

template <class Svc>
QByteArray packedAnswer(const typename Svc::Answer& answer)
{
    s3ServiceEndpoint ep(s3CallNesting::ServerSide);
    s3ServiceCodec<Svc>::sendAnswer(&ep, answer);
    return wireBytes(ep, Svc::serviceName());
}

// Every message both sides exchange, built before anything is timed.
struct Messages
{
    Messages()
    {
        s3Request_communicationInit init;
        init.maxPaketSize = kBlock;
        initRequest = packedRequest<s3Service_communicationInit>(init);
        initAnswer = packedAnswer<s3Service_communicationInit>(s3Answer_communicationInit());
        callRequest = packedRequest<s3Service_anwendungFinish>(s3Request_anwendungFinish());
        callAnswer = packedAnswer<s3Service_anwendungFinish>(s3Answer_anwendungFinish());
        s3Answer_fileCopyToClient copied;
        copied.blockSize = kFileBlock;
        copyAnswer = packedAnswer<s3Service_fileCopyToClient>(copied);
        pushAnswer = packedAnswer<s3Service_pushFile>(s3Answer_pushFile());
        s3Request_pushFile push;
        push.block = QByteArray(kFileBlock, 'x');
        pushRequest = packedRequest<s3Service_pushFile>(push);
    }
    QByteArray copyRequest(const QString& destination) const
    {
        s3Request_fileCopyToClient request;
        request.destination = destination;
        request.fileSize = kFileSize;
        return packedRequest<s3Service_fileCopyToClient>(request);
    }
    QByteArray initRequest, initAnswer, callRequest, callAnswer, copyAnswer, pushAnswer, pushRequest;
};

const Messages& messages()
{
    static const Messages m;
    return m;
}

// The daemon and the server program: serves one connection after the other
// until it is destroyed. A call is answered at once, or after a copy of
// kFileSize bytes to `destination` when one is set.
class PlainServer
{
public:
    // Connections are served one after the other, or each in a thread of its own.
    explicit PlainServer(const QString& destination = QString(), bool concurrent = false) : m_concurrent(concurrent)
    {
        if (!destination.isEmpty())
            m_copyRequest = messages().copyRequest(destination);
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listener, 4);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd < 0)
                    return;
                lowDelay(fd);
                auto session = [this, fd] {
                    serve(fd);
                    ::close(fd);
                };
                if (m_concurrent)
                    m_connections.emplace_back(session);
                else
                    session();
            }
        });
    }
    // Every client has closed its connection by now.
    ~PlainServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        for (std::thread& t : m_connections)
            t.join();
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    static bool daemonRequest(int fd)
    {
        char head[8];
        if (!recvAll(fd, head, 8))
            return false;
        const uchar* p = reinterpret_cast<const uchar*>(head + 4);
        std::vector<char> body(size_t(int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]) - 8));
        char answer[16] = {0, 0, 0, 4};
        return recvAll(fd, body.data(), body.size()) && sendAll(fd, answer, sizeof answer);
    }
    void serve(int fd)
    {
        char id[30];
        if (!daemonRequest(fd) || !daemonRequest(fd) || !sendLine(fd, recvLine(fd) + '\n') ||
            !sendLine(fd, recvLine(fd) + '\n') || recvLine(fd).isEmpty() || !sendLine(fd, "\n") ||
            !recvAll(fd, id, 1) || !sendAll(fd, "S", 1) || !recvAll(fd, id, 15) || !sendAll(fd, id, 15) ||
            !recvAll(fd, id, 30) || !sendAll(fd, id, 30))
            return;
        std::vector<char> message;
        while (recvFramed(fd, message)) {
            const QByteArray name = nameOf(message);
            if (name == "communicationInit") {
                if (!sendFramed(fd, messages().initAnswer))
                    return;
                continue;
            }
            if (!m_copyRequest.isEmpty() && !copy(fd, message))
                return;
            if (!sendFramed(fd, messages().callAnswer))
                return;
        }
    }
    bool copy(int fd, std::vector<char>& message)
    {
        if (!sendFramed(fd, m_copyRequest) || !recvFramed(fd, message))
            return false;
        for (int pos = 0; pos < kFileSize; pos += kFileBlock)
            if (!sendFramed(fd, messages().pushRequest) || !recvFramed(fd, message))
                return false;
        return true;
    }
    QByteArray m_copyRequest;
    bool m_concurrent;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_connections;
};

// The anchors' client side: the same turns on a plain socket with low delay.
int plainSetUp(quint16 port)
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
    // Daemon requests of the client's size: an 8-byte head and its arguments.
    QByteArray request(120, 'a');
    request[0] = request[1] = request[2] = 0;
    request[3] = 4;
    request[4] = request[5] = request[6] = 0;
    request[7] = char(request.size());
    char answer[30];
    std::vector<char> message;
    const bool ok = sendLine(fd, request) && recvAll(fd, answer, 16) && sendLine(fd, request) &&
                    recvAll(fd, answer, 16) && sendLine(fd, "winvyx\n") && !recvLine(fd).isEmpty() &&
                    sendLine(fd, "/m\n") && !recvLine(fd).isEmpty() && sendLine(fd, "XXX\n") &&
                    recvLine(fd).isEmpty() && sendAll(fd, "C", 1) && recvAll(fd, answer, 1) &&
                    sendAll(fd, "ABCDEFGHIJKLMNO", 15) && recvAll(fd, answer, 15) &&
                    sendAll(fd, "0123456789012345678901234567892", 30) && recvAll(fd, answer, 30) &&
                    sendFramed(fd, messages().initRequest) && recvFramed(fd, message);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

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

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Client
{
    explicit Client(quint16 port) : con(1), model(&con)
    {
        do_send_socket_connect(&model, 1, port, s3Literal("127.0.0.1"), false, s3Literal("/m"));
        waitDone(model);
        s3String text;
        R_socket_connect(&model, ok, text);
    }
    ~Client()
    {
        if (!ok)
            return;
        do_send_socket_close(&model, 3);
        waitDone(model);
        bool closed = false;
        R_socket_close(&model, closed);
    }
    bool call()
    {
        do_send_anwendungFinish(&model, 2);
        waitDone(model);
        return R_anwendungFinish(&model);
    }
    bool ok = false;
    connection con;
    Model model;
};

// The samples of each measurement and its anchor, taken in turn so that both
// see the same load of the machine; the note compares their medians, means
// and 99th percentiles.
std::map<std::string, std::vector<double>> g_samples;

template <class F>
double timedUs(F work, bool* ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work();
    return double(timer.nsecsElapsed()) / 1e3;
}

// Iterations time the measured work; each is followed by one run of its anchor.
// `before` runs untimed ahead of each.
template <class M, class A, class B>
void inTurns(benchmark::State& state, const std::string& name, M measured, A anchor, B before)
{
    std::vector<double>& mine = g_samples[name];
    std::vector<double>& theirs = g_samples[name + " anchor"];
    for (auto _ : state) {
        bool ok = false, anchorOk = false;
        before();
        const double us = timedUs(measured, &ok);
        state.SetIterationTime(us / 1e6);
        before();
        theirs.push_back(timedUs(anchor, &anchorOk));
        if (!ok || !anchorOk) {
            state.SkipWithError("an exchange failed");
            return;
        }
        mine.push_back(us);
    }
    state.counters["anchor_us"] = summarize(theirs).median;
}

void BM_ConnectionSetUp(benchmark::State& state)
{
    PlainServer server;
    {
        Client warm(server.port());
    }
    ::close(plainSetUp(server.port()));
    std::unique_ptr<Client> client;
    inTurns(
        state, "set-up",
        [&] {
            client = std::make_unique<Client>(server.port());
            return client->ok;
        },
        [&] {
            const int fd = plainSetUp(server.port());
            ::close(fd);
            return fd >= 0;
        },
        // The client's close is not timed.
        [&] { client.reset(); });
}
BENCHMARK(BM_ConnectionSetUp)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

// The anchor of a call: the main thread posts to a worker thread, which does a
// plain ping-pong of the call's bytes and posts back.
class PingPongWorker : public QObject
{
public:
    PingPongWorker(int fd, QObject* back) : m_fd(fd), m_back(back) {}
    bool ok = true;

protected:
    void customEvent(QEvent*) override
    {
        ok = sendAll(m_fd, messages().callRequest.constData(), size_t(messages().callRequest.size())) &&
             recvFramed(m_fd, m_message);
        QCoreApplication::postEvent(m_back, new QEvent(QEvent::User));
    }

private:
    int m_fd;
    QObject* m_back;
    std::vector<char> m_message;
};

class Waiter : public QObject
{
public:
    bool done = false;

protected:
    void customEvent(QEvent*) override { done = true; }
};

// A call through the connection, in turns with two hand-offs around a plain
// ping-pong; with idleMs both wait that long first, the event loops idle.
void calls(benchmark::State& state, const std::string& name, int idleMs)
{
    PlainServer server(QString(), true);
    const int fd = plainSetUp(server.port());
    Client client(server.port());
    if (fd < 0 || !client.ok || !client.call()) {
        state.SkipWithError("the connect failed");
        return;
    }
    Waiter waiter;
    QThread thread;
    PingPongWorker worker(fd, &waiter);
    worker.moveToThread(&thread);
    thread.start();
    auto handOffs = [&] {
        QCoreApplication::postEvent(&worker, new QEvent(QEvent::User));
        while (!waiter.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        waiter.done = false;
        return worker.ok;
    };
    handOffs();
    inTurns(
        state, name, [&] { return client.call(); }, handOffs, [idleMs] {
        if (idleMs > 0)
            idle(idleMs); });
    // Back to this thread before the worker goes, from its own thread.
    QThread* here = QThread::currentThread();
    QMetaObject::invokeMethod(
        &worker, [&worker, here] { worker.moveToThread(here); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    ::close(fd);
}

void BM_ClientCall(benchmark::State& state) { calls(state, "call", 0); }
BENCHMARK(BM_ClientCall)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20000);
void BM_ClientCallOnIdleConnection(benchmark::State& state) { calls(state, "idle call", kIdleMs); }
BENCHMARK(BM_ClientCallOnIdleConnection)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(50);

void BM_FileToClient(benchmark::State& state)
{
    QTemporaryDir dir;
    PlainServer server(dir.filePath(QStringLiteral("ziel.bin")));
    Client client(server.port());
    if (!client.ok || !client.call()) {
        state.SkipWithError("the first copy failed");
        return;
    }
    for (auto _ : state)
        if (!client.call()) {
            state.SkipWithError("the copy failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(BM_FileToClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same messages taken by a plain client into a plain file, without fsync.
void BM_PlainFileToClient(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("ziel.bin")));
    PlainServer server(dir.filePath(QStringLiteral("ziel.bin")));
    const int fd = plainSetUp(server.port());
    std::vector<char> message;
    auto copy = [&] {
        if (!sendFramed(fd, messages().callRequest))
            return false;
        int file = -1;
        bool ok = true;
        while (ok && recvFramed(fd, message)) {
            const QByteArray name = nameOf(message);
            const uchar* p = reinterpret_cast<const uchar*>(message.data());
            const int length = int(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
            if (name == "fileCopyToClient") {
                file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                ok = file >= 0 && sendFramed(fd, messages().copyAnswer);
            } else if (name == "pushFile") {
                ok = ::write(file, message.data() + kHeader, size_t(length - kHeader)) == length - kHeader &&
                     sendFramed(fd, messages().pushAnswer);
            } else {
                break;
            }
        }
        return file >= 0 && ::close(file) == 0 && ok;
    };
    if (fd < 0 || !copy()) {
        state.SkipWithError("the first plain copy failed");
        return;
    }
    for (auto _ : state)
        if (!copy()) {
            state.SkipWithError("the plain copy failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
    ::close(fd);
}
BENCHMARK(BM_PlainFileToClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// What the copy's end costs for its safety alone: QSaveFile::commit of the
// written 50 MB (its fsync and rename), timed apart.
void BM_SaveFileCommit(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray block(kFileBlock, 'x');
    for (auto _ : state) {
        state.PauseTiming();
        QSaveFile file(dir.filePath(QStringLiteral("ziel.bin")));
        file.open(QIODevice::WriteOnly);
        for (int pos = 0; pos < kFileSize; pos += kFileBlock)
            file.write(block);
        state.ResumeTiming();
        if (!file.commit()) {
            state.SkipWithError("commit failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveFileCommit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    s3String error;
    s3TempDirCreate(&error);
    s3InstallClientServiceHost();
    glob::session()->setLoginName(s3Literal("bench"));
    messages();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nnote: a connection against plain sockets with low delay on both ends, samples taken in turns\n");
    const struct
    {
        const char* name;
        const char* text;
    } pairs[] = {{"set-up", "connection set-up"},
                 {"call", "call round trip vs two thread hand-offs and a plain ping-pong (goal <= 1.2x)"},
                 {"idle call", "call on a connection idle for 20 ms vs the same anchor after 20 ms"}};
    for (const auto& p : pairs)
        printSampleRatio(p.text, g_samples[p.name], g_samples[std::string(p.name) + " anchor"], "us");
    const double copy = reporter.time("BM_FileToClient/min_time:2.000/real_time");
    const double plainCopy = reporter.time("BM_PlainFileToClient/min_time:2.000/real_time");
    const double commit = reporter.time("BM_SaveFileCommit/iterations:5/real_time");
    if (copy > 0 && plainCopy > 0 && commit > 0)
        std::printf("50 MB copy to the client: %.1f ms, of which QSaveFile::commit (fsync, rename) %.1f ms; without "
                    "it %.1f ms over a plain client's %.1f ms, ratio %.2fx (with it %.2fx)\n",
                    copy, commit, copy - commit, plainCopy, (copy - commit) / plainCopy, copy / plainCopy);
    s3TempDirRemove();
    return 0;
}
