#include "comm/s3commhandlermainthread.h"

#include "comm/connection.h"
#include "comm/s3clientservicehost.h"
#include "comm/s3connectionlist.h"
#include "comm/s3deleteconnectionerrorbox.h"
#include "comm/s3socketthread.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>
#include <socket/socket.h>

#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3threadbase.h>

namespace {
void traceStack(connection* con, const char* action)
{
    if (!glob::testFlags()->contains(141))
        return;
    s3TestausProxy::instance()->write(
        s3Literal("RueckmeldeStack: n = %1, con=%2, serviceName=%3, aktion=%4")
            .arg(QString::number(con->answerStack().size()), s3String::hex(static_cast<const void*>(con)),
                 QStringLiteral("%1").arg(con->serviceName(), -20), QString::fromLatin1(action)));
}

void push(connection* con, s3EventModel* model, int requestCode, const s3String& name)
{
    con->answerStack().append({QPointer<s3EventModel>(model), requestCode, name});
    traceStack(con, "push");
}

// The text of a broken connection: the socket's last error, or in plain words
// what the server did wrong (the protocol's own wording is in the trace).
s3String brokenConnectionText(const connection* con)
{
    // Always one plain reason; the socket's own wording is the trace's.
    s3String reason = con->lossReasonText();
    if (reason.isEmpty())
        reason = s3GetMessageText(s3LossDropped);
    return s3GetMessageText(3548) + s3Literal("\n(") + reason + s3Literal(")");
}
} // namespace

s3CommHandlerMainThread* s3CommHandlerMainThread::instance()
{
    static s3CommHandlerMainThread* handler = new s3CommHandlerMainThread;
    return handler;
}

s3CommHandlerMainThread::s3CommHandlerMainThread()
{
    qRegisterMetaType<connection*>("connection*");
}

void s3CommHandlerMainThread::beginConnect(connection* con, s3EventModel* model, int requestCode)
{
    s3ThreadBase::assertInMainThread();
    if (con->isConnected() || con->socketError())
        return;
    push(con, model, requestCode, s3String());
    // A thread left from a failed connect ends first.
    con->stopThread();
    con->setThread(new s3SocketThread(con, this));
}

void s3CommHandlerMainThread::beginServiceUX(connection* con, s3EventModel* model, int requestCode)
{
    // A request on a connection that ended is dropped; its model learnt of the
    // loss when the connection broke.
    // What was armed for this request goes with it, or with it is dropped.
    s3FollowUp followUp = con->takeArmedFollowUp();
    if (!connection_is_ok(con))
        return;
    ASSERT(867, s3SoServiceIsUX(con->serviceName()), s3Literal("serviceName=%1").arg(con->serviceName()));
    // The sender switches its frame's events off first, so nothing typed meanwhile
    // reaches a screen that waits for its answer.
    ASSERT(870, model == nullptr || !model->isAktFrameEventsOn(), s3Literal("serviceName=%1").arg(con->serviceName()));
    push(con, model, requestCode, con->serviceName());
    if (con->followUpState() != connection::NoFollowUp) {
        takeFollowUp(con, true);
        return;
    }
    postPacket(con, std::move(followUp));
}

void s3CommHandlerMainThread::takeFollowUp(connection* con, bool sending)
{
    if (con->followUpState() == connection::FollowUpFailed || con->thread() == nullptr) {
        killThread(con);
        return;
    }
    // The reply is handled as if the socket thread had just handed it on.
    const s3String name = con->takeFollowUpReply(sending);
    const int type = s3SoServiceIsUX(name) ? APP_SERVICE_UX_END : APP_SERVICE_PC_BEG;
    const quint64 serial = con->thread()->serial();
    QMetaObject::invokeMethod(
        this, [this, con, type, serial] { slotAppMessage(con, type, serial); }, Qt::QueuedConnection);
}

void s3CommHandlerMainThread::beginClose(connection* con, s3EventModel* model, int requestCode)
{
    if (!connection_is_ok(con) || con->thread() == nullptr)
        return;
    push(con, model, requestCode, s3String());
    con->thread()->postThreadEvent(THREAD_CLOSE);
}

void s3CommHandlerMainThread::postPacket(connection* con, s3FollowUp followUp)
{
    if (con->thread() == nullptr || con->socketError() || !con->thread()->postThreadEvent(THREAD_PACKET, std::move(followUp)))
        killThread(con);
}

void s3CommHandlerMainThread::endEntry(connection* con, bool connectOrClose)
{
    if (con->answerStack().isEmpty())
        return;
    if (!connectOrClose)
        ASSERT(867, s3SoServiceIsUX(con->serviceName()), s3Literal("serviceName=%1").arg(con->serviceName()));
    traceStack(con, "pop");
    const connection::AnswerEntry entry = con->answerStack().takeLast();
    if (!connectOrClose && !entry.model.isNull())
        ASSERT(870, !entry.model->isAktFrameEventsOn(), s3Literal("serviceName=%1").arg(con->serviceName()));
    if (entry.requestCode != 0 && !entry.model.isNull())
        entry.model->endServiceUX(entry.requestCode);
    else if (!connectOrClose)
        // Nobody reads this answer: it counts as read, so that the next send is in turn.
        con->assertSendRecvOrder(entry.serviceName, false);
    if (!connection::isAlive(con))
        return;
    if (con->protocolFailed() && con->thread() != nullptr) {
        killThread(con);
        return;
    }
    if (con->followUpState() != connection::NoFollowUp) {
        // The socket thread sent a follow-up that the answer's reader did not
        // send after it (its model went): the reply is read by nobody.
        push(con, nullptr, 0, con->followUpRequest().serviceName());
        takeFollowUp(con, false);
        return;
    }
    answerEndedTop(con);
}

void s3CommHandlerMainThread::answerEndedTop(connection* con)
{
    // Only while the turn is still here: the model may have sent a new request.
    if (!connection_is_ok(con) || con->answerStack().isEmpty() || !con->answerStack().last().ended)
        return;
    answerServerRequest(con, con->answerStack().last().serviceName);
}

void s3CommHandlerMainThread::slotAppMessage(connection* con, int type, quint64 threadSerial)
{
    // A message of a connection deleted meanwhile, or of a thread already ended,
    // finds nobody.
    if (!connection::isAlive(con) || con->thread() == nullptr || con->thread()->serial() != threadSerial)
        return;
    switch (type) {
    case APP_CONNECT_SYNC:
        con->thread()->postThreadEvent(THREAD_CONNECT);
        break;
    case APP_CONNECT_END:
    case APP_CLOSE_END:
        endEntry(con, true);
        if (connection::isAlive(con) && !con->isConnected() && con->thread() != nullptr &&
            con->thread()->serial() == threadSerial) {
            // The answer's reader may have sent at once and the thread lost that
            // request meanwhile: its own message would find the thread gone.
            if (con->socketError())
                killThread(con);
            else
                con->stopThread();
        }
        freeIfUnused(con);
        break;
    case APP_SERVICE_UX_END:
        if (!connection_is_ok(con))
            break;
        con->fileTransference().confirmDelivered();
        endEntry(con, false);
        break;
    case APP_SERVICE_PC_BEG:
        if (!connection_is_ok(con))
            break;
        con->fileTransference().confirmDelivered();
        beginServerRequest(con);
        break;
    case APP_KILLTHREAD:
        killThread(con);
        freeIfUnused(con);
        break;
    default:
        break;
    }
}

void s3CommHandlerMainThread::freeIfUnused(connection* con)
{
    // The waiting model may have deleted the connection meanwhile.
    if (connection::isAlive(con))
        s3ConnectionList::closeIfUnused(con);
}

void s3CommHandlerMainThread::beginServerRequest(connection* con)
{
    s3EventModel* waiting = nullptr;
    for (int i = con->answerStack().size() - 1; i >= 0 && waiting == nullptr; --i)
        waiting = con->answerStack().at(i).model.data();
    const s3String name = con->serviceName();
    const bool modal = serviceFunc_recv(name) != nullptr;
    if (modal)
        ASSERT(867, serviceFunc_send(name) != nullptr, s3Literal("serviceName=%1").arg(name));
    // The entry exists before the start function runs, so that whatever the
    // start does finds the request open.
    if (modal)
        push(con, nullptr, 0, name);
    const int position = con->answerStack().size() - 1;
    const quint64 serial = con->serial();
    const s3ServerRequest request = s3BeginServerRequest(con, waiting);
    // The request may have waited with events running: its connection may be
    // gone, and another may have its address.
    if (!connection::isAlive(con) || con->serial() != serial)
        return;
    if (!request.known || con->protocolFailed()) {
        killThread(con);
        return;
    }
    if (modal && request.model != nullptr) {
        s3EventModel* model = request.model;
        if (position < con->answerStack().size())
            con->answerStack()[position].model = model;
        if (s3SoServiceIsModalPC(name)) {
            const quint64 serial = con->serial();
            connect(
                model, &s3EventModel::finished, this,
                [this, con, serial, name](QPointer<s3EventModel> ended) { endModalServicePC(ended, con, serial, name); },
                Qt::QueuedConnection);
            model->setServicePCName(name);
            // A model without a window of its own (a background task) has nothing to make modal.
            if (waiting != nullptr && model->aktFrame() != nullptr)
                model->s3Modal(waiting);
            if (model->getConnection() != con)
                model->setConnection(con);
            model->initWidgets();
        }
        return;
    }
    if (modal) {
        answerServerRequest(con, name);
        return;
    }
    if (con->protocolFailed()) {
        killThread(con);
        return;
    }
    con->setServiceName(name);
    postPacket(con);
}

void s3CommHandlerMainThread::endModalServicePC(QPointer<s3EventModel> model)
{
    // Without the model nothing tells which request it ran.
    if (model.isNull())
        return;
    connection* con = model->getConnection();
    endModalServicePC(model, con, connection::isAlive(con) ? con->serial() : 0, model->servicePCName());
}

void s3CommHandlerMainThread::endModalServicePC(QPointer<s3EventModel> model, connection* con, quint64 serial,
                                                const s3String& serviceName)
{
    s3String name = serviceName;
    if (!model.isNull()) {
        con = model->getConnection();
        serial = connection::isAlive(con) ? con->serial() : 0;
        name = model->servicePCName();
    }
    if (!connection::isAlive(con) || con->serial() != serial)
        return;
    endServicePC(con, name);
}

void s3CommHandlerMainThread::endServicePC(connection* con, const s3String& serviceName)
{
    ASSERT(1111, con != nullptr, s3Literal("con != nullptr"));
    if (!connection::isAlive(con) || !connection_is_ok(con))
        return;
    QVector<connection::AnswerEntry>& stack = con->answerStack();
    int index = stack.size() - 1;
    while (index >= 0 && !(stack.at(index).requestCode == 0 && stack.at(index).serviceName == serviceName &&
                           !s3SoServiceIsUX(serviceName)))
        --index;
    const s3String expected = stack.isEmpty() ? s3String() : stack.last().serviceName;
    ASSERT(867, index >= 0,
           s3Literal("serviceNameExpected=%1\nserviceName=%2").arg(expected, serviceName));
    if (index < stack.size() - 1) {
        // A call nested in this request is still open: the answer waits until
        // that call has ended, so that answers close the innermost call first.
        stack[index].ended = true;
        return;
    }
    answerServerRequest(con, serviceName);
}

void s3CommHandlerMainThread::answerServerRequest(connection* con, s3String serviceName)
{
    ASSERT(867, serviceFunc_send(serviceName) != nullptr && serviceFunc_recv(serviceName) != nullptr,
           s3Literal("serviceName=%1").arg(serviceName));
    const connection::AnswerEntry entry = con->answerStack().last();
    con->setServiceName(serviceName);
    traceStack(con, "pop");
    con->answerStack().removeLast();
    s3AnswerServerRequest(con, serviceName, entry.model.data());
    if (!connection::isAlive(con))
        return;
    if (con->protocolFailed()) {
        killThread(con);
        return;
    }
    postPacket(con);
}

void s3CommHandlerMainThread::killThread(connection* con)
{
    if (!connection::isAlive(con))
        return;
    QPointer<s3EventModel> waiting;
    if (!con->answerStack().isEmpty())
        waiting = con->answerStack().last().model;
    const s3String text = brokenConnectionText(con);
    const bool first = con->lostText().isEmpty();
    con->setConnected(false);
    con->setSocketError();
    if (first)
        con->setLostText(text);
    con->stopThread();
    con->setFollowUpState(connection::NoFollowUp);
    con->answerStack().clear();
    if (!first)
        return;
    s3TestausProxy::instance()->write(s3Literal("s3CommHandlerMainThread::killThread() %1").arg(text));
    emit connectionLost(con, text);
    // The user hears of it once the calls on the stack right now have unwound:
    // the box may end every model of the connection.
    const quint64 serial = con->serial();
    QMetaObject::invokeMethod(
        this, [this, con, serial, waiting, text] { reportLoss(con, serial, waiting, text); }, Qt::QueuedConnection);
}

void s3CommHandlerMainThread::reportLoss(connection* con, quint64 serial, QPointer<s3EventModel> waiting,
                                         const s3String& text)
{
    if (!connection::isAlive(con) || con->serial() != serial)
        return;
    s3EventModel* model = waiting.data();
    if (model == nullptr)
        model = con->eventModelList().lastModel();
    // The box ends the connection through the list; one the list does not hold
    // (made by its owner for its own use) is left to that owner.
    if (model != nullptr && !model->connectionKilled() && s3ConnectionList::contains(con)) {
        auto* box = new s3DeleteConnectionErrorBox(model, con, text);
        if (!box->hasFrame())
            delete box;
    }
    freeIfUnused(con);
}

void s3InstallClientServiceHost() { s3ClientServiceHost::install(); }
