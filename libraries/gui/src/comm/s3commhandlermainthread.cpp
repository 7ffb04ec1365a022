#include "comm/s3commhandlermainthread.h"

#include "comm/connection.h"
#include "comm/s3clientservicehost.h"
#include "comm/s3connectionlist.h"
#include "comm/s3socketthread.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>
#include <socket/socket.h>

#include <core/s3testausproxy.h>
#include <core/s3threadbase.h>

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
    con->answerStack().append({QPointer<s3EventModel>(model), requestCode, s3Literal("socket_connect")});
    con->stopThread();
    con->setThread(new s3SocketThread(con, this));
}

void s3CommHandlerMainThread::beginServiceUX(connection* con, s3EventModel* model, int requestCode)
{
    con->answerStack().append({QPointer<s3EventModel>(model), requestCode, con->serviceName()});
    postPacket(con);
}

void s3CommHandlerMainThread::beginClose(connection* con, s3EventModel* model, int requestCode)
{
    con->answerStack().append({QPointer<s3EventModel>(model), requestCode, s3Literal("socket_close")});
    if (con->thread() == nullptr) {
        // Nothing open: the close is done at once.
        SERVER_RECV_socket_close(con);
        SERVER_SEND_socket_close(con, true);
        endEntry(con);
        return;
    }
    con->thread()->postThreadEvent(THREAD_CLOSE);
}

void s3CommHandlerMainThread::postPacket(connection* con)
{
    if (con->thread() == nullptr || con->socketError()) {
        killThread(con, s3SocketErrorText());
        return;
    }
    con->thread()->postThreadEvent(THREAD_PACKET);
}

void s3CommHandlerMainThread::endEntry(connection* con)
{
    if (con->answerStack().isEmpty())
        return;
    const connection::AnswerEntry entry = con->answerStack().takeLast();
    if (entry.requestCode != 0 && !entry.model.isNull())
        entry.model->endServiceUX(entry.requestCode);
    if (connection::isAlive(con) && con->protocolFailed() && con->thread() != nullptr)
        killThread(con, con->protocolErrorText());
}

void s3CommHandlerMainThread::slotAppMessage(connection* con, int type, quint64 threadSerial)
{
    // A message of a connection deleted meanwhile, or of a thread already ended,
    // finds nobody.
    if (!connection::isAlive(con) || con->thread() == nullptr || con->thread()->serial() != threadSerial)
        return;
    switch (type) {
    case APP_CONNECT_SYNC:
        if (con->thread() != nullptr)
            con->thread()->postThreadEvent(THREAD_CONNECT);
        break;
    case APP_CONNECT_END:
    case APP_CLOSE_END:
        endEntry(con);
        if (connection::isAlive(con) && !con->isConnected())
            con->stopThread();
        freeIfUnused(con);
        break;
    case APP_SERVICE_UX_END:
        con->fileTransference().confirmDelivered();
        endEntry(con);
        break;
    case APP_SERVICE_PC_BEG:
        con->fileTransference().confirmDelivered();
        beginServerRequest(con);
        break;
    case APP_KILLTHREAD:
        killThread(con, con->protocolFailed() ? con->protocolErrorText() : s3SocketErrorText());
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
    s3EventModel* requesting = nullptr;
    for (int i = con->answerStack().size() - 1; i >= 0 && requesting == nullptr; --i)
        requesting = con->answerStack().at(i).model.data();
    const s3String name = con->serviceName();
    const s3ServerRequest request = s3BeginServerRequest(con, requesting);
    if (!request.known || con->protocolFailed()) {
        killThread(con, con->protocolErrorText());
        return;
    }
    if (request.modal && request.model != nullptr) {
        con->answerStack().append({QPointer<s3EventModel>(request.model), 0, name});
        connect(request.model, &s3EventModel::finished, this, &s3CommHandlerMainThread::endModalServicePC,
                Qt::QueuedConnection);
        return;
    }
    if (request.modal)
        s3AnswerServerRequest(con, name, nullptr);
    if (con->protocolFailed()) {
        killThread(con, con->protocolErrorText());
        return;
    }
    postPacket(con);
}

void s3CommHandlerMainThread::endModalServicePC(QPointer<s3EventModel> model)
{
    if (model.isNull())
        return;
    connection* con = model->getConnection();
    if (!connection::isAlive(con))
        return;
    for (int i = con->answerStack().size() - 1; i >= 0; --i) {
        if (con->answerStack().at(i).model == model && con->answerStack().at(i).requestCode == 0) {
            const s3String name = con->answerStack().at(i).serviceName;
            con->answerStack().remove(i);
            s3AnswerServerRequest(con, name, model.data());
            if (con->protocolFailed())
                killThread(con, con->protocolErrorText());
            else
                postPacket(con);
            return;
        }
    }
}

void s3CommHandlerMainThread::endServicePC(connection* con, const s3String& serviceName)
{
    if (!connection::isAlive(con))
        return;
    for (int i = con->answerStack().size() - 1; i >= 0; --i) {
        const connection::AnswerEntry entry = con->answerStack().at(i);
        if (entry.requestCode == 0 && entry.serviceName == serviceName) {
            con->answerStack().remove(i);
            s3AnswerServerRequest(con, serviceName, entry.model.data());
            if (con->protocolFailed())
                killThread(con, con->protocolErrorText());
            else
                postPacket(con);
            return;
        }
    }
}

void s3CommHandlerMainThread::killThread(connection* con, const s3String& reason)
{
    if (!connection::isAlive(con))
        return;
    con->setConnected(false);
    con->setLostText(reason);
    con->stopThread();
    con->answerStack().clear();
    s3TestausProxy::instance()->write(s3Literal("s3CommHandlerMainThread::killThread() %1").arg(reason));
    emit connectionLost(con, reason);
}

void s3InstallClientServiceHost() { s3ClientServiceHost::install(); }
