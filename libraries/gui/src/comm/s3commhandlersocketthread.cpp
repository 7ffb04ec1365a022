#include "comm/s3commhandlersocketthread.h"

#include <core/s3handoff.h>

#include "comm/connection.h"
#include "comm/s3clientservicehost.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3connectionsetup.h"

#include <network/vyxdclient.h>

#include <shared/s3services.h>
#include <socket/socket.h>

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QTcpSocket>

#include <atomic>

namespace {

// The plain reason of a loss: the channel's own, else what became of the socket.
int lossReasonOf(const pakChannel& channel)
{
    if (channel.errorReason != s3LossNone)
        return channel.errorReason;
    const QAbstractSocket* socket = channel.socket;
    if (socket != nullptr && socket->error() == QAbstractSocket::RemoteHostClosedError)
        return s3LossClosed;
    return s3LossDropped;
}

} // namespace

namespace {
std::atomic<int> g_setUpTimeoutMs{20000};

void trace(bool on, const s3String& text)
{
    if (on)
        s3TestausProxy::instance()->write(text);
}
} // namespace

s3String s3CommHandlerSocketThread::setUpTooLongText()
{
    return s3Literal("the connection set-up and the login did not end within %1 ms")
        .arg(QString::number(g_setUpTimeoutMs.load()));
}

void s3CommHandlerSocketThread::setSetUpTimeoutMs(int ms)
{
    g_setUpTimeoutMs = ms;
    vyxdClient::setAnswerTimeoutMs(ms);
}

int s3CommHandlerSocketThread::setUpTimeoutMs() { return g_setUpTimeoutMs; }

s3CommHandlerSocketThread::s3CommHandlerSocketThread(s3SocketThread* thread) : m_socketThread(thread)
{
}

s3CommHandlerSocketThread::~s3CommHandlerSocketThread() { deleteSocket(); }

void s3CommHandlerSocketThread::deleteSocket()
{
    if (m_channel.socket == nullptr)
        return;
    QObject::disconnect(m_channel.socket, nullptr, this, nullptr);
    {
        // From here on the main thread leaves the descriptor alone; the close
        // itself may wait and must not hold a close of the connection up.
        std::lock_guard<std::mutex> lock(m_socketThread->socketLock);
        m_socketThread->socketDescriptor = -1;
    }
    s3SocketDelete(m_channel.socket);
}

void s3CommHandlerSocketThread::start(connection* con) { postAppMessage(con, APP_CONNECT_SYNC); }

void s3CommHandlerSocketThread::customEvent(QEvent* event)
{
    if (QCoreApplication::instance() == nullptr || event->type() != s3SocketThreadCommEvent::type())
        return;
    auto* e = static_cast<s3SocketThreadCommEvent*>(event);
    s3HandOffAcquire(e);
    dispatch(e->getConnection(), e->subType(), e->takeFollowUp());
}

void s3CommHandlerSocketThread::dispatch(connection* con, int subType, s3FollowUp followUp)
{
    trace(glob::testFlags()->contains(110),
          s3Literal("s3CommHandlerSocketThread::dispatch('%1') aufruferNummer=%2, serviceName='%3'")
              .arg(s3SocketThreadCommEvent::subTypeName(subType),
                   QString::number(con ? con->connectionId() : -1),
                   con ? con->serviceName() : s3String(s3Literal("???"))));
    switch (subType) {
    case THREAD_CONNECT: doConnect(con); break;
    case THREAD_PACKET: doPacket(con, std::move(followUp)); break;
    case THREAD_CLOSE: doClose(con); break;
    default:
        trace(glob::testFlags()->contains(400) && !m_broken,
              s3Literal("s3CommHandlerSocketThread::dispatch(%1) Event nicht behandelt!").arg(subType));
    }
}

void s3CommHandlerSocketThread::doConnect(connection* con)
{
    if (m_broken || con == nullptr || con->isConnected())
        return;
    int portNr = 0;
    s3String serverName;
    bool useSsl = false;
    s3String mandantDirServer;
    SERVER_RECV_socket_connect(con, portNr, serverName, useSsl, mandantDirServer);
    s3String resultString;
    // The set-up and the login after it end within the stall time, however
    // slowly the server sends.
    const QDeadlineTimer deadline(g_setUpTimeoutMs.load());
    con->setSetUpDeadline(deadline);
    so_setThreadDeadline(deadline);
    if (!m_socketThread->beginOpening()) {
        m_broken = true;
        return;
    }
    m_channel.socket = s3SocketCreate(serverName, quint16(portNr), useSsl, resultString);
    if (!m_socketThread->endOpening(m_channel.socket ? m_channel.socket->socketDescriptor() : -1)) {
        // The connection was closed meanwhile and may be gone: touch nothing of it.
        m_broken = true;
        deleteSocket();
        return;
    }
    bool initOk = m_channel.socket != nullptr;
    if (initOk) {
        m_channel.stallTimeoutMs = g_setUpTimeoutMs;
        initOk = setUpConnection(con, serverName, mandantDirServer, resultString);
    }
    if (!initOk && deadline.hasExpired()) {
        // Whatever step ran out of time, the connect too, says what it saw; the
        // reason follows once.
        s3TestausProxy::instance()->write(s3Literal("s3CommHandlerSocketThread::doConnect() %1").arg(setUpTooLongText()));
        const s3String reason = s3GetMessageText(s3LossTooSlow);
        if (resultString.isEmpty())
            resultString = s3GetMessageText(3534);
        if (!resultString.endsWith(reason))
            resultString += s3Literal("\n\n") + reason;
    } else if (!initOk && m_channel.socket != nullptr && resultString.startsWith(s3GetMessageText(3534)) &&
               m_channel.socket->state() != QAbstractSocket::ConnectedState) {
        // A server that ended the connection during the set-up: that is the reason.
        const s3String reason = s3GetMessageText(lossReasonOf(m_channel));
        if (!resultString.endsWith(reason))
            resultString += s3Literal("\n\n") + reason;
    }
    so_setThreadDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    if (initOk) {
        con->setConnected(true);
        QObject::connect(m_channel.socket, &QAbstractSocket::disconnected, this,
                         &s3CommHandlerSocketThread::slotSocketDisconnected, Qt::QueuedConnection);
    } else if (m_channel.socket != nullptr) {
        deleteSocket();
    }
    SERVER_SEND_socket_connect(con, initOk, resultString);
    postAppMessage(con, APP_CONNECT_END);
}

void s3CommHandlerSocketThread::doClose(connection* con)
{
    if (con == nullptr || m_broken)
        return;
    SERVER_RECV_socket_close(con);
    deleteSocket();
    con->setConnected(false);
    SERVER_SEND_socket_close(con, true);
    postAppMessage(con, APP_CLOSE_END);
}

bool s3CommHandlerSocketThread::updateOpenCalls(connection* con, const s3String& serviceName, bool send)
{
    return send ? con->noteSent(serviceName) : con->noteReceived(serviceName);
}

void s3CommHandlerSocketThread::doPacket(connection* con, s3FollowUp followUp)
{
    if (con == nullptr || m_broken)
        return;
    // While the login runs, its exchanges stay within the bound of the set-up.
    const bool bounded = con->loginRunning();
    so_setThreadDeadline(bounded ? con->setUpDeadline() : QDeadlineTimer(QDeadlineTimer::Forever));
    const auto failed = [&] {
        if (bounded && so_threadDeadline().hasExpired()) {
            m_channel.errorText = setUpTooLongText();
            m_channel.errorReason = s3LossTooSlow;
        }
        so_setThreadDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
        handleSocketError(con);
    };
    // A follow-up armed for this request goes out when its answer comes back.
    // A server request the main thread must answer leaves the turn, and the
    // follow-up, to it; those answered here hand it nothing to overtake.
    if (followUp.after != con->serviceName())
        followUp = s3FollowUp();
    bool pc = false;
    do {
        s3String recvName;
        const bool ok = exchange(con, con->serviceName(), con->packet(), con->packet(), recvName);
        // A message that fails half-way keeps its name, for the loss's trace.
        if (!recvName.isEmpty())
            con->setServiceName(recvName);
        if (!ok) {
            failed();
            return;
        }
        pc = !s3SoServiceIsUX(recvName);
    } while (pc && (answerFileBlock(con) || answerSearchBatch(con)));
    if (!m_broken && !pc && followUp.make && con->serviceName() == followUp.after) {
        sendFollowUp(con, followUp);
        so_setThreadDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
        postAppMessage(con, APP_SERVICE_UX_END);
        return;
    }
    so_setThreadDeadline(QDeadlineTimer(QDeadlineTimer::Forever));
    if (m_broken)
        return;
    unpackAhead(con, pc);
    postAppMessage(con, pc ? APP_SERVICE_PC_BEG : APP_SERVICE_UX_END);
}

// The answer is unpacked here for the main thread; when it asks for the
// follow-up, that is sent and its reply (an answer or a server request) kept
// for the main thread, which takes both in one hand-off. A connection that
// fails on the follow-up still hands the answer on: what the clerk sent did
// arrive, and the main thread ends the connection when it comes to the follow-up.
void s3CommHandlerSocketThread::sendFollowUp(connection* con, const s3FollowUp& followUp)
{
    con->dropUnpacked();
    s3ServiceEndpoint::Unpacked answer;
    s3ServiceEndpoint& request = con->followUpRequest();
    const bool follows = followUp.make(con->packet(), answer, request);
    con->setUnpacked(std::move(answer));
    if (!follows)
        return;
    s3String replyName;
    const bool ok = exchange(con, request.serviceName(), request.packet(), con->followUpReply(), replyName);
    if (ok) {
        con->setFollowUpState(connection::FollowUpAnswered, replyName);
        return;
    }
    if (!m_channel.errorText.isEmpty())
        s3TestausProxy::instance()->write(
            s3Literal("s3CommHandlerSocketThread::sendFollowUp() %1").arg(m_channel.errorText));
    m_broken = true;
    con->setLossReason(lossReasonOf(m_channel));
    deleteSocket();
    con->setFollowUpState(connection::FollowUpFailed);
}

// One turn of the wire: sends `request` under `sendName`, receives the next
// message into `reply` and names it in `replyName` as soon as its header is in.
// Both directions are checked against the open calls.
bool s3CommHandlerSocketThread::exchange(connection* con, const s3String& sendName, s3PacketBuffer& request,
                                         s3PacketBuffer& reply, s3String& replyName)
{
    if (!updateOpenCalls(con, sendName, true) || !pak_send(&m_channel, sendName, &request) ||
        !pak_init_recv(&m_channel, &reply).done())
        return false;
    replyName = pak_getServiceName(&m_channel);
    return updateOpenCalls(con, replyName, false) && pak_recv(&m_channel, &reply).done();
}

// The rows of an object selection are the bulk of what a server sends: they are
// unpacked here, while the main thread goes on filling the rows before them, and
// the main thread takes them as they are, and gives a portion's rows back once
// written (`connection::giveBackSearchRows`). Every other message it unpacks itself.
void s3CommHandlerSocketThread::unpackAhead(connection* con, bool serverRequest)
{
    static const s3String pushed = s3Service_dbObjektwahlAddSearchResults::serviceName();
    static const s3String portion = s3Service_dbObjektwahlFillTab2::serviceName();
    con->dropUnpacked();
    if (serverRequest && con->serviceName() == pushed)
        s3ServiceCodec<s3Service_dbObjektwahlAddSearchResults>::unpackAhead<s3Request_dbObjektwahlAddSearchResults>(con);
    else if (!serverRequest && con->serviceName() == portion) {
        // Into the rows of a portion written before, when the main thread gave one back.
        auto answer = std::make_shared<s3Answer_dbObjektwahlFillTab2>();
        answer->searchResults = con->takeSpareSearchRows();
        s3ServiceCodec<s3Service_dbObjektwahlFillTab2>::unpackAhead(con, std::move(answer));
    }
}

// A batch of results pushed while the waiting selection takes them all is
// answered here ("go on") and its rows follow to the main thread in order, before
// the portion's answer: a search of many portions then passes without a hand-off
// to the main thread and back for each batch. Otherwise the main thread answers.
bool s3CommHandlerSocketThread::answerSearchBatch(connection* con)
{
    using Codec = s3ServiceCodec<s3Service_dbObjektwahlAddSearchResults>;
    static const s3String pushed = s3Service_dbObjektwahlAddSearchResults::serviceName();
    if (con->serviceName() != pushed || !con->takesSearchBatches())
        return false;
    s3Request_dbObjektwahlAddSearchResults request;
    // The rows are read from this packet, never from one unpacked before it.
    con->dropUnpacked();
    if (!Codec::recvRequest(con, request)) {
        handleSocketError(con);
        return false;
    }
    s3PassSearchBatch(con, std::move(request.searchResults));
    s3Answer_dbObjektwahlAddSearchResults answer;
    answer.weitermachen = true;
    Codec::sendAnswer(con, answer);
    con->setServiceName(pushed);
    return true;
}

// The blocks of a file to the client are answered here while they cannot be
// its last: writing one is all they ask, so a whole run of them passes without
// a hand-off to the main thread each. The last block (the file's commit and
// cache entry) and every other request go to the main thread. False when the
// request is left to it; true when answered here, the answer in the packet.
bool s3CommHandlerSocketThread::answerFileBlock(connection* con)
{
    static const s3String pushFile = s3Service_pushFile::serviceName();
    if (con->serviceName() != pushFile || !con->fileTransference().blockCannotEnd(con->packet().size()))
        return false;
    handle_pushFile(con, nullptr);
    if (con->protocolFailed()) {
        handleSocketError(con);
        return false;
    }
    con->setServiceName(pushFile);
    return true;
}

bool s3CommHandlerSocketThread::exchangePacket(connection* con)
{
    if (con == nullptr || m_channel.socket == nullptr)
        return false;
    if (!pak_send(&m_channel, con->serviceName(), &con->packet()))
        return false;
    // The first block of an answer has no bound of its own; the set-up has one.
    if (!so_wait_for_data(m_channel.socket, g_setUpTimeoutMs)) {
        if (m_channel.socket->state() == QAbstractSocket::ConnectedState) {
            m_channel.errorText = s3Literal("the answer to \"%1\" did not begin within %2 ms")
                                      .arg(con->serviceName(), QString::number(g_setUpTimeoutMs.load()));
            m_channel.errorReason = s3LossTooSlow;
        }
        return false;
    }
    return pak_init_recv(&m_channel, &con->packet()).done() && pak_recv(&m_channel, &con->packet()).done();
}

void s3CommHandlerSocketThread::postAppMessage(connection* con, int type)
{
    // A queued call of its own per message: it hands over what was written
    // before it was posted, and nothing written after (s3HandOff).
    s3CommHandlerMainThread* mainHandler = m_socketThread->mainHandler();
    const quint64 serial = m_socketThread->serial();
    QMetaObject::invokeMethod(
        mainHandler, s3HandOff([mainHandler, con, type, serial] { mainHandler->slotAppMessage(con, type, serial); }),
        Qt::QueuedConnection);
}

void s3CommHandlerSocketThread::handleSocketError(connection* con)
{
    if (con == nullptr || m_broken)
        return;
    m_broken = true;
    if (!m_channel.errorText.isEmpty())
        s3TestausProxy::instance()->write(
            s3Literal("s3CommHandlerSocketThread::handleSocketError() %1").arg(m_channel.errorText));
    con->setLossReason(lossReasonOf(m_channel));
    deleteSocket();
    con->setConnected(false);
    con->setSocketError();
    postAppMessage(con, APP_KILLTHREAD);
}

void s3CommHandlerSocketThread::slotSocketDisconnected()
{
    if (m_socketThread == nullptr || m_channel.socket == nullptr || m_socketThread->getConnection() == nullptr ||
        m_channel.socket->error() == QAbstractSocket::UnknownSocketError)
        return;
    trace(glob::testFlags()->contains(102) || glob::testFlags()->contains(540),
          s3Literal("s3CommHandlerSocketThread::slotSocketDisconnected() error='%1'")
              .arg(m_channel.socket->errorString()));
    handleSocketError(m_socketThread->getConnection());
}

bool s3CommHandlerSocketThread::setUpConnection(connection* con, const s3String& serverName,
                                                const s3String& mandantDirServer, s3String& resultText)
{
    resultText.clear();
    s3Session* session = glob::session();
    vyxdClient daemon(m_channel.socket);
    if (!daemon.loginAndStart(session->loginName(), session->password(), mandantDirServer, resultText)) {
        if (resultText.isEmpty())
            resultText = vyxdErrorText(s3SocketErrorText());
        return false;
    }
    s3String errorText;
    if (!initConnection(m_channel.socket, mandantDirServer, errorText) || !checkServerVersion(con, errorText)) {
        resultText = errorText + s3Literal("\n\n%1: %2\n%3: %4")
                                     .arg(s3GetMessageText(3655), serverName, s3GetMessageText(9185),
                                          mandantDirServer);
        return false;
    }
    const bool requestAvailable = session->userCode().isEmpty();
    // The set-up's own exchange is outside the turn of the main thread: the order
    // check of the stubs starts afresh after it.
    // The block size announced here holds for the whole connection, whatever the
    // setting says later.
    m_channel.maxPaketSize = pak_getMaxPaketSize();
    CLIENT_SEND_communicationInit(con, m_channel.maxPaketSize, requestAvailable);
    // The user hears one plain reason; the protocol's own wording goes to the trace.
    if (!exchangePacket(con)) {
        if (m_channel.errorText.isEmpty()) {
            resultText = s3SocketErrorText();
        } else {
            s3TestausProxy::instance()->write(
                s3Literal("s3CommHandlerSocketThread::setUpConnection() %1").arg(m_channel.errorText));
            resultText = s3GetMessageText(3534) + s3Literal("\n\n") +
                         s3GetMessageText(m_channel.errorReason != s3LossNone ? m_channel.errorReason : s3LossUnreadable);
        }
        return false;
    }
    QVector<s3String> names;
    if (!CLIENT_RECV_communicationInit(con, names)) {
        resultText = s3GetMessageText(3534) + s3Literal("\n\n") + con->lossReasonText();
        return false;
    }
    if (requestAvailable)
        s3ServerFunctionsSet(names);
    return true;
}

bool s3CommHandlerSocketThread::checkServerVersion(connection*, s3String& errorText)
{
    return s3CheckServerVersion(m_channel.socket, errorText);
}
