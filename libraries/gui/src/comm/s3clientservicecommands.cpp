// The server's commands to the client: addresses for the browser, commands of
// the command manager (at once, waited for on a connection of their own, or in
// another connection's window), the list of reusable connections and the
// session's maintenance mark.
#include "comm/s3clientservicehost.h"

#include "comm/s3connectionlist.h"
#include "commands/commandovervieweventmodel.h"
#include "commands/s3browsermanager.h"
#include "commands/s3commandmanager.h"
#include "model/dialog/modalcommandeventmodel.h"

#include <core/s3messagedictionary.h>
#include <core/s3session.h>

void s3ClientServiceHost::SERVER_DO_callBrowser(s3ServiceEndpoint*, s3EventModel*,
                                                const s3Request_callBrowser& request, s3Answer_callBrowser&)
{
    // The flags have a fixed precedence: newWindow wins when showInCommandOverview is set as well,
    // and with neither of them the address goes to the current browser.
    s3BrowserLoadTarget target = CURRENT_BROWSER;
    if (request.newWindow)
        target = NEW_BROWSER;
    else if (request.showInCommandOverview)
        target = COMMANDOVERVIEW;
    // Only a request marked vyxDatei gets the client directory as its base; for other requests the
    // base is empty and the URL is handed over as it came.
    const s3String base = request.vyxDatei ? glob::session()->clientDir() : s3String();
    s3BrowserManager::load(base, request.URL, target);
}

void s3ClientServiceHost::SERVER_DO_execVYXKommando(s3ServiceEndpoint*, s3EventModel*,
                                                    const s3Request_execVYXKommando& request,
                                                    s3Answer_execVYXKommando& answer)
{
    // Cleared before the checks, so that a request without a command or without a manager answers
    // with no new connection; doKommando() fills it in otherwise.
    answer.connectionIDNeu.clear();
    s3CommandManager* manager = s3CommandManager::instance();
    if (manager == nullptr || request.kommandoText.isEmpty())
        return;
    // A server's command never starts a local program ("%"): that is the user's own.
    manager->doKommando(nullptr, request.kommandoText, s3String(), request.reuse, request.connectionID,
                        answer.connectionIDNeu, s3CommandOrigin::Server);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_execVYXKommandoWarten(s3ServiceEndpoint*, s3EventModel* model,
                                                                   const s3Request_execVYXKommandoWarten& request)
{
    // Without a command there is no model to wait for, and SERVER_RETURN_execVYXKommandoWarten()
    // turns the null model into a failure.
    if (request.kommandoText.isEmpty())
        return nullptr;
    auto* command = new modalCommandEventModel;
    // The waiting model is passed on to the command, and the outcome is read from the returned
    // model only after it has ended.
    command->startCommand(request.kommandoText, request.connectionID, model);
    return command;
}

void s3ClientServiceHost::SERVER_RETURN_execVYXKommandoWarten(s3EventModel* model,
                                                              s3Answer_execVYXKommandoWarten& answer)
{
    answer.ok = false;
    answer.retMsg.clear();
    // qobject_cast gives null for a null model as well as for one of another type, so both keep
    // the failure set above. Otherwise one call fills the text and the flag together.
    if (auto* command = qobject_cast<modalCommandEventModel*>(model))
        answer.ok = command->callbackResult(answer.retMsg);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_execVYXKommandoFenster(s3ServiceEndpoint*, s3EventModel*,
                                                                    const s3Request_execVYXKommandoFenster& request)
{
    if (request.kommandoText.isEmpty())
        return nullptr;
    auto* command = new modalCommandEventModel;
    // A window command can fail to start. Its model would then never end, so it is deleted here
    // and the server gets its answer without waiting.
    if (!command->startCommandWindow(request.connectionID, request.kommandoText)) {
        delete command;
        return nullptr;
    }
    return command;
}

void s3ClientServiceHost::SERVER_RETURN_execVYXKommandoFenster(s3EventModel* model,
                                                               s3Answer_execVYXKommandoFenster& answer)
{
    answer.ok = false;
    answer.retMsg.clear();
    // A command that never started arrives here as null and keeps ok false with an empty message.
    if (auto* command = qobject_cast<modalCommandEventModel*>(model))
        answer.ok = command->callbackResult(answer.retMsg);
}

void s3ClientServiceHost::SERVER_DO_listConnectionIDs(s3ServiceEndpoint*, s3EventModel*,
                                                      const s3Request_listConnectionIDs&,
                                                      s3Answer_listConnectionIDs& answer)
{
    answer.listIDs = s3ConnectionList::callerNumbers();
}

void s3ClientServiceHost::SERVER_DO_setSession(s3ServiceEndpoint*, s3EventModel*, const s3Request_setSession& request,
                                               s3Answer_setSession&)
{
    // The session takes the mark in both directions, and before the overview is looked up, so it
    // is set even when no overview exists. The status text below is written only when maintenance
    // is switched on.
    glob::session()->setWartung(request.isWartung);
    commandOverviewEventModel* overview = commandOverviewEventModel::instance();
    if (!request.isWartung || overview == nullptr)
        return;
    // Only the message is put in capitals; the user code keeps its case.
    overview->setStatusTextOnAllFrames(
        2, s3Literal("%1 %2").arg(s3GetMessageText(1207).toUpper(), glob::session()->userCode()));
}
