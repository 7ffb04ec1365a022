// The output windows, progress windows and pauses the server opens while one of
// its programs runs: each window is registered in the connection's model list
// and addressed by that id afterwards; an id that names no window (closed by the
// user or never opened) makes the service do nothing.
#include "comm/s3clientservicehost.h"

#include "comm/connection.h"
#include "comm/s3eventmodellist.h"
#include "frame/s3docwindow.h"
#include "model/output/progresseventmodel.h"
#include "model/output/zuboutputeventmodel.h"

#include <core/s3testflagset.h>

#include <QWidget>

namespace {

// An unchecked cast: an endpoint given to these services has to be a connection. Null stays null,
// which pick and unregister test for.
connection* asConnection(s3ServiceEndpoint* con)
{
    return static_cast<connection*>(con);
}

// Looks only in the list of the given connection, so an id has meaning only together with the
// connection it was issued on. The model may be of any kind; the two helpers below narrow it.
s3EventModel* pick(s3ServiceEndpoint* con, int id)
{
    connection* c = asConnection(con);
    return c != nullptr ? c->eventModelList().pickModel(id) : nullptr;
}

// An id that belongs to another kind of model gives null, just like an unknown one: a progress
// window's id finds nothing here.
zubOutputEventModel* outputWindow(s3ServiceEndpoint* con, int id)
{
    return qobject_cast<zubOutputEventModel*>(pick(con, id));
}

progressEventModel* progressWindow(s3ServiceEndpoint* con, int id)
{
    return qobject_cast<progressEventModel*>(pick(con, id));
}

// Takes the model out of the list, so that later requests with its id find nothing. Callers do
// this before they end the window, while the pointer is still good.
void unregister(s3ServiceEndpoint* con, s3EventModel* model)
{
    if (connection* c = asConnection(con))
        c->eventModelList().unregisterModel(model);
}

} // namespace

void s3ClientServiceHost::SERVER_DO_lg_makeWin(s3ServiceEndpoint* con, s3EventModel*,
                                               const s3Request_lg_makeWin& request, s3Answer_lg_makeWin& answer)
{
    // The default title stands in for an empty one first; test flag 195 then clears either, so the
    // window gets no title whatever the server sent.
    s3String title = request.title.isEmpty() ? s3DefaultWindowTitle() : request.title;
    if (glob::testFlags()->contains(195))
        title.clear();
    zubOutputEventModel* model = nullptr;
    answer.winOk = do_lg_makeWin(asConnection(con), title, request.tempLayoutFileName, model);
    if (answer.winOk && con != nullptr && model != nullptr) {
        // The window already belongs to the connection's list; its id is what the server addresses.
        if (model->evtModelId() < 0)
            asConnection(con)->eventModelList().registerModel(model);
        // A negative id marks a model that is not registered yet, so registration has to come
        // before this read. If the window failed or there is no connection, lgEvtModelId keeps the
        // value it came in with.
        answer.lgEvtModelId = model->evtModelId();
    }
}

void s3ClientServiceHost::SERVER_DO_lg_endWin(s3ServiceEndpoint* con, s3EventModel*,
                                              const s3Request_lg_endWin& request, s3Answer_lg_endWin&)
{
    zubOutputEventModel* model = outputWindow(con, request.lgEvtModelId);
    if (model == nullptr)
        return;
    // The id is given up whatever fensterSchliessen says, so after this call the server can no
    // longer address the window.
    unregister(con, model);
    do_lg_endWin(model, request.fensterSchliessen);
}

void s3ClientServiceHost::SERVER_DO_lg_lineout(s3ServiceEndpoint* con, s3EventModel*,
                                               const s3Request_lg_lineout& request, s3Answer_lg_lineout& answer)
{
    // These values are the answer for a missing window: it counts as aborted, not as stopped,
    // which tells the server's program that its output has nowhere to go.
    answer.gestoppt = false;
    answer.abbruchGedrueckt = true;
    zubOutputEventModel* model = outputWindow(con, request.lgEvtModelId);
    if (model == nullptr)
        return;
    // With lf set "abc" goes out as "abc\n"; without it the text is passed on as sent.
    answer.abbruchGedrueckt = do_lg_lineOut(model, request.lf ? request.line + QLatin1Char('\n') : request.line);
    // Read after the output call, so that a stop which came in during it is already reported with
    // this line.
    answer.gestoppt = model->gestoppt();
}

void s3ClientServiceHost::SERVER_DO_lg_breitFenster(s3ServiceEndpoint* con, s3EventModel*,
                                                    const s3Request_lg_breitFenster& request, s3Answer_lg_breitFenster&)
{
    // The lookup result is handed on without a test, so do_lg_resize has to accept null for an id
    // that names no output window. The same holds for the other do_lg_ calls below that take the
    // lookup directly.
    do_lg_resize(outputWindow(con, request.lgEvtModelId), request.breit);
}

void s3ClientServiceHost::SERVER_DO_lg_cls(s3ServiceEndpoint* con, s3EventModel*, const s3Request_lg_cls& request,
                                           s3Answer_lg_cls&)
{
    do_lg_cls(outputWindow(con, request.lgEvtModelId));
}

void s3ClientServiceHost::SERVER_DO_lg_abbrErlaubt(s3ServiceEndpoint* con, s3EventModel*,
                                                   const s3Request_lg_abbrErlaubt& request, s3Answer_lg_abbrErlaubt&)
{
    do_lg_abbrErlaubt(outputWindow(con, request.lgEvtModelId), request.erlaubt);
}

void s3ClientServiceHost::SERVER_DO_lg_abgebrochen(s3ServiceEndpoint* con, s3EventModel*,
                                                   const s3Request_lg_abgebrochen& request,
                                                   s3Answer_lg_abgebrochen& answer)
{
    zubOutputEventModel* model = outputWindow(con, request.lgEvtModelId);
    // A missing window answers false here, whereas lg_lineout reports an abort for it.
    answer.abgebrochen = model != nullptr && model->abgebrochen();
}

void s3ClientServiceHost::SERVER_DO_lg_seiteNeu(s3ServiceEndpoint* con, s3EventModel*,
                                                const s3Request_lg_seiteNeu& request, s3Answer_lg_seiteNeu&)
{
    do_lg_seiteNeu(outputWindow(con, request.lgEvtModelId));
}

void s3ClientServiceHost::SERVER_DO_lg_dateiAusgeben(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_lg_dateiAusgeben& request,
                                                     s3Answer_lg_dateiAusgeben&)
{
    do_lg_dateiAusgeben(outputWindow(con, request.lgEvtModelId), request.tempFileName);
}

void s3ClientServiceHost::SERVER_DO_progress_makeWin(s3ServiceEndpoint* con, s3EventModel* waiting,
                                                     const s3Request_progress_makeWin& request,
                                                     s3Answer_progress_makeWin& answer)
{
    // The progress window goes over the current window of the waiting model; without one it is
    // created with no parent.
    s3DocWindow* owner = waiting != nullptr ? waiting->aktFrame() : nullptr;
    progressEventModel* model = nullptr;
    answer.winOk = do_progress_makeWin(owner != nullptr ? owner->qWidget() : nullptr, request.titel, request.inhalt,
                                       request.abbrechbar, model);
    // On failure progressEvtModelId is left untouched, so winOk has to be looked at first.
    if (!answer.winOk || model == nullptr)
        return;
    if (con != nullptr) {
        // Set before the id is read. Unlike lg_makeWin, this service does not call registerModel
        // itself.
        model->setConnection(asConnection(con));
        answer.progressEvtModelId = model->evtModelId();
    }
    // Comes last, when the connection is set and the answer is filled; it also runs when there is
    // no connection.
    model->startModal(waiting, false);
}

void s3ClientServiceHost::SERVER_DO_progress_abgebrochen(s3ServiceEndpoint* con, s3EventModel* waiting,
                                                         const s3Request_progress_abgebrochen& request,
                                                         s3Answer_progress_abgebrochen& answer)
{
    // Uses pick rather than progressWindow, so a model of any kind can answer. If the id finds
    // nothing, the waiting model is asked instead, and its own abort still reaches the server;
    // with neither, the answer is false.
    s3EventModel* model = pick(con, request.progressEvtModelId);
    if (model == nullptr)
        model = waiting;
    answer.abgebrochen = model != nullptr && model->abgebrochen();
}

void s3ClientServiceHost::SERVER_DO_progress_initWin(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_progress_initWin& request,
                                                     s3Answer_progress_initWin&)
{
    // As with the output windows, an unknown id arrives as null, which do_progress_initWin and
    // do_progress_setText have to accept.
    do_progress_initWin(progressWindow(con, request.progressEvtModelId), request.titel, request.inhalt,
                        request.abbrechbar);
}

void s3ClientServiceHost::SERVER_DO_progress_setText(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_progress_setText& request,
                                                     s3Answer_progress_setText&)
{
    do_progress_setText(progressWindow(con, request.progressEvtModelId), request.inhalt, request.zusatz);
}

void s3ClientServiceHost::SERVER_DO_progress_closeWin(s3ServiceEndpoint* con, s3EventModel*,
                                                      const s3Request_progress_closeWin& request,
                                                      s3Answer_progress_closeWin&)
{
    progressEventModel* model = progressWindow(con, request.progressEvtModelId);
    if (model == nullptr)
        return;
    // Same order as in lg_endWin: out of the list first, then closed, so the list is not left
    // holding a closed window.
    unregister(con, model);
    do_progress_closeWin(model);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_pause(s3ServiceEndpoint* con, s3EventModel*,
                                                   const s3Request_pause& request)
{
    // No new model is made for a pause: the addressed window, of whatever kind, is itself what the
    // server waits for. If it is missing or startPause refuses, nullptr says that there is nothing
    // to wait for.
    s3EventModel* model = pick(con, request.evtModelId);
    if (model != nullptr && model->startPause(asConnection(con), request.pauseTitel, request.pauseText))
        return model;
    return nullptr;
}

void s3ClientServiceHost::SERVER_RETURN_pause(s3EventModel* model, s3Answer_pause& answer)
{
    // Reads the abort state from the same model that SERVER_DO_pause returned; a null model counts
    // as not aborted.
    answer.abgebrochen = model != nullptr && model->abgebrochen();
}
