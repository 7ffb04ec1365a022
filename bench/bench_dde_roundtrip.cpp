// A DDE request answered by another process (the library's asynchronous
// request through the local-socket transport) against a bare QLocalSocket
// ping-pong with the same peer program; both wait in the event loop, as the
// client does. Goal: the DDE round trip within 1.5 times the bare one.
#include "buildpaths.h"
#include "ratioreporter.h"
#include <benchmark/benchmark.h>

#include <dde/ddeconversation.h>
#include <platform/localpeer.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Peer
{
    QProcess process;
    explicit Peer(const QStringList& args, const QString& runtime)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process.setProcessEnvironment(env);
        process.start(buildPath(WINVYX_DDEPEER), args);
        while (process.waitForReadyRead(5000) && !process.readAllStandardOutput().contains("ready")) {
        }
    }
    ~Peer()
    {
        process.kill();
        process.waitForFinished();
    }
};

class QuitOnCompletion : public s3DdeCallBack
{
public:
    explicit QuitOnCompletion(QEventLoop* loop) : m_loop(loop) {}
    int call(const DDECompleteDcliEvt&) override
    {
        m_loop->quit();
        return 0;
    }

private:
    QEventLoop* m_loop;
};

QTemporaryDir& runtime()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_DdeRequestRoundTrip(benchmark::State& state)
{
    Peer peer({QStringLiteral("WinvyxBench")}, runtime().path());
    DDECore core;
    DDEConversation conversation(s3String("WinvyxBench"), s3String("TEST"));
    if (!conversation.hasLiveHandle()) {
        state.SkipWithError("no conversation");
        return;
    }
    QEventLoop loop;
    for (auto _ : state) {
        new s3RequestTrans(new QuitOnCompletion(&loop), &conversation, s3String("item"), CF_UNICODETEXT);
        loop.exec();
    }
}

void BM_LocalSocketPingPong(benchmark::State& state)
{
    const QString path = runtime().filePath(QStringLiteral("echo"));
    Peer peer({QStringLiteral("--echo"), path}, runtime().path());
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) {
        state.SkipWithError("no echo peer");
        return;
    }
    QEventLoop loop;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        socket.readAll();
        loop.quit();
    });
    // About the size of the DDE request's frame.
    const QByteArray message(40, 'x');
    for (auto _ : state) {
        socket.write(message);
        loop.exec();
    }
}

BENCHMARK(BM_DdeRequestRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocalSocketPingPong)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("XDG_RUNTIME_DIR", runtime().path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printPlainRatio("DDE request over a bare local-socket round trip with the same peer (goal <= 1.5x)",
                             "BM_DdeRequestRoundTrip", "BM_LocalSocketPingPong");
    // The runtime folder is too long for socket paths: the short folder in
    // /tmp/vyx-<uid> still holds the socket of the peer, which was killed, and
    // goes with it.
    winvyx::removeShortRuntimeFolders(runtime().path());
    return 0;
}
