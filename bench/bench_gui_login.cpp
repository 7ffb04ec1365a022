// The login round trip against the stand-in ERP server on loopback: the
// client's session login (a model on a connection of its own, its socket
// thread, the daemon login and program start, the handshakes, the login,
// resources and user-file services, the end of the session) beside the same
// exchange done directly on a socket with the protocol library, in a plain
// std::thread, writing the pushed resource files itself. The closing note
// gives the median, mean and 99th percentile of each and their ratios.
#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3connectionlist.h"
#include "comm/s3connectionsetup.h"
#include "model/login/verbindereventmodel.h"

#include "inprocessserver.h"

#include <network/vyxdclient.h>
#include <shared/s3servicemessages.h>
#include <shared/s3services.h>
#include <socket/so_pak.h>
#include <socket/socket.h>

#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTcpSocket>

#include "samples.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const kUser = "clerk";
const char* const kPassword = "Kennwort-1";

InProcessServer* g_server = nullptr;

InProcessServer& server()
{
    static InProcessServer* s = g_server = new InProcessServer(kUser, kPassword);
    return *s;
}

std::vector<double> g_client;
std::vector<double> g_raw;

void prepareSession()
{
    s3Session* session = glob::session();
    session->clear();
    session->setServerHostName(s3Literal("127.0.0.1"));
    session->setPortNr(server().server->port());
    session->setClientDir(s3Literal("/demo"));
    session->setClientWinDir(s3Literal("/demo"));
    session->setLoginName(s3String(kUser));
    session->setPassword(s3String(kPassword));
    session->setPasswdNr(s3String(kPassword));
}

void BM_LoginThroughTheClient(benchmark::State& state)
{
    s3InstallClientServiceHost();
    for (auto _ : state) {
        prepareSession();
        QElapsedTimer timer;
        timer.start();
        bool ok = false;
        QPointer<verbinderEventModel> model = new verbinderEventModel(nullptr);
        QObject::connect(model, &verbinderEventModel::connectResult, [&ok](bool result, s3String) { ok = result; });
        s3LoginParameters parameters;
        parameters.entry.name = s3Literal("Demo");
        model->startLogin(parameters);
        // Without a command overview the session ends with its login: finish, close, end.
        while (!model.isNull())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (!ok) {
            state.SkipWithError("the login failed");
            return;
        }
        g_client.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_LoginThroughTheClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

// While it prepares an answer the server may call the client: the resources
// come as files pushed in blocks, which a plain client writes as they arrive,
// and the user file is handed over to be read.
struct RawFiles
{
    QTemporaryDir dir;
    QFile file;
    qint64 left = 0;
};

bool serve(pakChannel* channel, s3ServiceEndpoint* ep, const s3String& service, RawFiles& files)
{
    if (service == s3Service_fileCopyToClient::serviceName()) {
        s3Request_fileCopyToClient request;
        if (!s3ServiceCodec<s3Service_fileCopyToClient>::recvRequest(ep, request))
            return false;
        const QString path = files.dir.filePath(QString(request.destination));
        QDir().mkpath(QFileInfo(path).absolutePath());
        files.file.close();
        files.file.setFileName(path);
        s3Answer_fileCopyToClient answer;
        answer.ok = files.file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        answer.blockSize = 524288;
        files.left = request.fileSize;
        if (files.left == 0)
            files.file.close();
        s3ServiceCodec<s3Service_fileCopyToClient>::sendAnswer(ep, answer);
    } else if (service == s3Service_pushFile::serviceName()) {
        s3Request_pushFile request;
        if (!s3ServiceCodec<s3Service_pushFile>::recvRequest(ep, request))
            return false;
        s3Answer_pushFile answer;
        answer.ok = files.file.isOpen() && request.block.size() <= files.left && files.file.write(request.block) == request.block.size();
        files.left -= request.block.size();
        if (files.left <= 0)
            files.file.close();
        s3ServiceCodec<s3Service_pushFile>::sendAnswer(ep, answer);
    } else if (service == s3Service_accessUserFile::serviceName()) {
        // The user file just copied (or none): read and left as it was.
        s3Request_accessUserFile request;
        if (!s3ServiceCodec<s3Service_accessUserFile>::recvRequest(ep, request))
            return false;
        s3Answer_accessUserFile answer;
        answer.changed = false;
        s3ServiceCodec<s3Service_accessUserFile>::sendAnswer(ep, answer);
    } else {
        return false;
    }
    return pak_send(channel, service, &ep->packet());
}

template <class Svc>
bool call(pakChannel* channel, s3ServiceEndpoint* ep, const typename Svc::Request& request,
          typename Svc::Answer& answer, RawFiles& files)
{
    s3ServiceCodec<Svc>::sendRequest(ep, request);
    if (!pak_send(channel, ep->serviceName(), &ep->packet()))
        return false;
    for (;;) {
        if (!pak_init_recv(channel, &ep->packet()).done() || !pak_recv(channel, &ep->packet()).done())
            return false;
        const s3String service = pak_getServiceName(channel);
        if (service == Svc::serviceName())
            return s3ServiceCodec<Svc>::recvAnswer(ep, answer);
        if (!serve(channel, ep, service, files))
            return false;
    }
}

// The same messages in the same order, on one socket in this thread.
bool rawLogin()
{
    s3String text;
    QTcpSocket* socket = s3SocketCreate(s3Literal("127.0.0.1"), server().server->port(), false, text);
    if (!socket)
        return false;
    vyxdClient daemon(socket);
    bool ok = daemon.loginAndStart(s3String(kUser), s3String(kPassword), s3Literal("/demo"), text) && initConnection(socket, s3Literal("/demo"), text) && s3CheckServerVersion(socket, text);
    pakChannel channel;
    channel.socket = socket;
    s3ServiceEndpoint ep;
    RawFiles files;
    if (ok) {
        s3Request_communicationInit request;
        request.maxPaketSize = pak_getMaxPaketSize();
        request.requestAvailableServicesUX = true;
        s3Answer_communicationInit answer;
        ok = call<s3Service_communicationInit>(&channel, &ep, request, answer, files);
    }
    if (ok) {
        s3Request_anwendungInit_v4 request;
        request.userName = s3String(kUser);
        request.passwdnr = s3String(kPassword);
        request.start = true;
        s3Answer_anwendungInit_v4 answer;
        ok = call<s3Service_anwendungInit_v4>(&channel, &ep, request, answer, files) && answer.angemeldet;
    }
    if (ok) {
        s3Answer_getGuiResources_v2 answer;
        ok = call<s3Service_getGuiResources_v2>(&channel, &ep, s3Request_getGuiResources_v2(), answer, files);
    }
    if (ok) {
        s3Request_getUserFile request;
        request.userFileIdentifier = s3Literal("userfile1");
        request.context = s3Literal("winvyx::login");
        request.readOnly = true;
        s3Answer_getUserFile answer;
        ok = call<s3Service_getUserFile>(&channel, &ep, request, answer, files);
    }
    if (ok) {
        s3Answer_anwendungFinish answer;
        ok = call<s3Service_anwendungFinish>(&channel, &ep, s3Request_anwendungFinish(), answer, files);
    }
    s3SocketDelete(socket);
    return ok;
}

// The server accepts in the event loop of this thread: the raw exchange runs
// in a thread of its own while this one serves the loop.
void BM_LoginRawProtocol(benchmark::State& state)
{
    // The server listens in this thread's loop, so it starts here.
    server();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::atomic<int> result{-1};
        std::thread worker([&result] {
            result = rawLogin() ? 1 : 0;
            // Wakes the loop below, which sleeps until an event comes.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        while (result < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worker.join();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (result != 1) {
            state.SkipWithError("the raw login failed");
            return;
        }
        g_raw.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_LoginRawProtocol)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    s3String error;
    s3TempDirCreate(&error);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printSampleRatio("note: login round trip, client over raw protocol", g_client, g_raw, "ms");
    s3ConnectionList::closeAllConnections();
    s3TempDirRemove();
    // The server's users and files: never left behind in the temporary folder.
    if (g_server != nullptr)
        QDir(g_server->dir.path()).removeRecursively();
    return 0;
}
