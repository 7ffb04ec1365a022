// The server's DDE conversations with programs on this computer: the
// connection holds them by slot number (the protocol's kanalNr) and ends them
// with itself; pokes, requests and executes wait in a DDE model for the partner.
// Every conversation the server opens, or lists, says that it is the server's:
// a winvyx client refuses it, and one that says it is a winvyx client's
// service is left, so the server reaches no winvyx's services at all.
#include "comm/s3clientservicehost.h"

#include "comm/connection.h"
#include "comm/ddemodal.h"

#include <dde/ddeconversation.h>

#include <core/s3testausproxy.h>

#include <memory>

namespace {
// A DDE model that could not start leaves nothing to wait for: the server
// hears "not done" at once.
s3EventModel* startedDdeModel(std::unique_ptr<DDEModal> model)
{
    return model->start() ? model.release() : nullptr;
}

// The command topics of a client (this one's or another's), named as a DDE
// server finds its topic: without regard to case.
bool namesCommandTopic(const s3String& topic)
{
    for (const char* name : {"COMMAND", "COMMANDFILE"}) {
        const QString wanted = QLatin1String(name);
        if (topic.toUpper() == wanted || topic.toCaseFolded() == wanted.toCaseFolded())
            return true;
    }
    return false;
}

void refuseConversation(const s3Request_DDEInit& request, const char* why)
{
    glob::traceLine(s3Literal("s3ClientServiceHost::SERVER_DO_DDEInit() refused (%1): '%2' '%3'")
                        .arg(QLatin1String(why), request.application, request.topic));
}
} // namespace

void s3ClientServiceHost::SERVER_DO_DDEInit(s3ServiceEndpoint* con, s3EventModel*, const s3Request_DDEInit& request,
                                            s3Answer_DDEInit& answer)
{
    answer.kanalNr = -1;
    auto* owner = static_cast<connection*>(con);
    if (owner == nullptr || !DDECore::exists() || !owner->hasDDEConversationRoom())
        return;
    // A conversation the server opens is the server's. It never reaches a
    // client's command topics, where what it executes would run as a command
    // of the user's own program, nor any service of this client or another.
    if (namesCommandTopic(request.topic)) {
        refuseConversation(request, "a client's command topic");
        return;
    }
    if (DDECore::instance()->servesName(request.application)) {
        refuseConversation(request, "this client's own service");
        return;
    }
    // Each attempt waits half a second first; the partner may still be starting.
    const quint64 serial = owner->serial();
    std::unique_ptr<DDEConversation> conversation(
        WaitForValidConversation(request.mehrfach ? 50 : 1, nullptr, request.application, request.topic,
                                 DDEOpenedFor::Server));
    // The waits run DDE's own events: the connection may have ended meanwhile.
    if (!connection::isAlive(owner) || owner->serial() != serial)
        return;
    // Whoever answered (any service may be asked for) must not be this client.
    if (conversation) {
        const s3String partner = conversation->partnerService();
        if (partner.isEmpty() || DDECore::instance()->servesName(partner)) {
            refuseConversation(request, "this client's own service");
            return;
        }
    }
    answer.kanalNr = owner->addDDEConversation(std::move(conversation));
}

void s3ClientServiceHost::SERVER_DO_DDEExit(s3ServiceEndpoint* con, s3EventModel*, const s3Request_DDEExit& request,
                                            s3Answer_DDEExit&)
{
    if (con != nullptr)
        static_cast<connection*>(con)->removeDDEConversation(request.kanalNr);
}

void s3ClientServiceHost::SERVER_DO_DDEInfo(s3ServiceEndpoint*, s3EventModel*, const s3Request_DDEInfo& request,
                                            s3Answer_DDEInfo& answer)
{
    answer.ok = false;
    answer.data.clear();
    if (!DDECore::exists())
        return;
    s3String list;
    answer.ok = GetDdeServerList(request.application, request.topic, list, DDEOpenedFor::Server);
    if (answer.ok)
        answer.data = list;
}

s3EventModel* s3ClientServiceHost::SERVER_DO_DDEPoke(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_DDEPoke& request)
{
    return startedDdeModel(
        std::make_unique<DDEPoke>(static_cast<connection*>(con), request.kanalNr, request.item, request.daten));
}

void s3ClientServiceHost::SERVER_RETURN_DDEPoke(s3EventModel* model, s3Answer_DDEPoke& answer)
{
    answer.ok = s3DdeModalResult(model);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_DDERequest(s3ServiceEndpoint* con, s3EventModel*,
                                                        const s3Request_DDERequest& request)
{
    return startedDdeModel(std::make_unique<DDERequest>(static_cast<connection*>(con), request.kanalNr, request.item));
}

void s3ClientServiceHost::SERVER_RETURN_DDERequest(s3EventModel* model, s3Answer_DDERequest& answer)
{
    answer.ok = s3DdeModalResult(model, &answer.data);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_DDEExec(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_DDEExec& request)
{
    return startedDdeModel(std::make_unique<DDEExec>(static_cast<connection*>(con), request.kanalNr, request.cmd));
}

void s3ClientServiceHost::SERVER_RETURN_DDEExec(s3EventModel* model, s3Answer_DDEExec& answer)
{
    answer.ok = s3DdeModalResult(model);
}
