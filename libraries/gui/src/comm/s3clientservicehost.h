#pragma once

#include <shared/s3servicehost.h>

// The client's side of the services: the operations the server calls on the client
// and what the stubs ask of connections and controllers. The protocol library
// reaches them only through s3ServiceHost; every operation not overridden here
// answers the server with its "no result" values until it is built.
class s3ClientServiceHost : public s3ServiceHost
{
public:
    // The one host of the program, (re)registered with the protocol library.
    static s3ClientServiceHost* install();

    void SERVER_DO_testOut(s3ServiceEndpoint* con, s3EventModel* requestingModel,
                           const s3Request_testOut& request, s3Answer_testOut& answer) override;

    // The connection of a controller; the turn goes to its socket thread.
    s3ServiceEndpoint* connectionOf(s3EventModel* model) override;
    void beginServiceUX(s3ServiceEndpoint* con, s3EventModel* model, int requestCode) override;
    void beginConnect(s3ServiceEndpoint* con, s3EventModel* model, int requestCode) override;
    void beginClose(s3ServiceEndpoint* con, s3EventModel* model, int requestCode) override;
    void endDialog(s3EventModel* model) override;
    // Every call, answer and server dialog of a controller leaves a "Service: "
    // line in the error report's journal: names and window titles, never values.
    void traceServiceUX(s3EventModel* model, const s3String& journalText) override;

    // Block file transfer over the requesting connection.
    void SERVER_DO_fileCopyToClient(s3ServiceEndpoint* con, s3EventModel* model,
                                    const s3Request_fileCopyToClient& request,
                                    s3Answer_fileCopyToClient& answer) override;
    void SERVER_DO_pushFile(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_pushFile& request,
                            s3Answer_pushFile& answer) override;
    void SERVER_DO_fileCopyToServer(s3ServiceEndpoint* con, s3EventModel* model,
                                    const s3Request_fileCopyToServer& request,
                                    s3Answer_fileCopyToServer& answer) override;
    void SERVER_DO_fetchFile(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_fetchFile& request,
                             s3Answer_fetchFile& answer) override;
    // The local copy of a user file: the user's own command page ("userfile2")
    // is read into or written from the command overview.
    void SERVER_DO_accessUserFile(s3ServiceEndpoint* con, s3EventModel* model,
                                  const s3Request_accessUserFile& request,
                                  s3Answer_accessUserFile& answer) override;
    // A copy of the client's error report file to the server, fetched in blocks.
    void SERVER_DO_errorReportsCopyToServer(s3ServiceEndpoint* con, s3EventModel* model,
                                            const s3Request_errorReportsCopyToServer& request,
                                            s3Answer_errorReportsCopyToServer& answer) override;

    // Programs and the shell for the server. Under test flag 516 nothing starts:
    // the request comes back as a test text for an outside test tool.
    void SERVER_DO_starteProgramm(s3ServiceEndpoint* con, s3EventModel* model,
                                  const s3Request_starteProgramm& request,
                                  s3Answer_starteProgramm& answer) override;
    s3EventModel* SERVER_DO_starteProgrammWarten(s3ServiceEndpoint* con, s3EventModel* model,
                                                 const s3Request_starteProgrammWarten& request) override;
    void SERVER_RETURN_starteProgrammWarten(s3EventModel* model, s3Answer_starteProgrammWarten& answer) override;
    s3EventModel* SERVER_DO_shellOpen(s3ServiceEndpoint* con, s3EventModel* model,
                                      const s3Request_shellOpen& request) override;
    void SERVER_RETURN_shellOpen(s3EventModel* model, s3Answer_shellOpen& answer) override;

    // The server's requests on an open record screen or object selection
    // (s3clientservicescreens.cpp).
    s3EventModel* SERVER_DO_requestScreenUpdate(s3ServiceEndpoint* con, s3EventModel* model,
                                                const s3Request_requestScreenUpdate& request) override;
    void SERVER_RETURN_requestScreenUpdate(s3EventModel* model, s3Answer_requestScreenUpdate& answer) override;
#define S3_SCREEN_SERVICE(name)                                                                         \
    void SERVER_DO_##name(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_##name& request, \
                          s3Answer_##name& answer) override;
    S3_SCREEN_SERVICE(setScreenField)
    S3_SCREEN_SERVICE(setScreenField_v2)
    S3_SCREEN_SERVICE(insertScreenRow)
    S3_SCREEN_SERVICE(removeScreenRow)
    S3_SCREEN_SERVICE(moveScreenRows)
    S3_SCREEN_SERVICE(popupMenu)
    S3_SCREEN_SERVICE(dbObjektwahlAddSearchResults)
    S3_SCREEN_SERVICE(setStatusMsg)
    S3_SCREEN_SERVICE(setStatusColor)
    S3_SCREEN_SERVICE(ChartFromFile)
#undef S3_SCREEN_SERVICE

    // A screen the server opens, built by its screen factory.
    s3EventModel* SERVER_DO_showScreen(s3ServiceEndpoint* con, s3EventModel* model,
                                       const s3Request_showScreen& request) override;
    void SERVER_RETURN_showScreen(s3EventModel* model, s3Answer_showScreen& answer) override;

    // Dialogs the server asks for: built over the waiting model, answered when
    // the dialog's model ends (s3clientservicedialogs.cpp).
    s3EventModel* SERVER_DO_readString(s3ServiceEndpoint* con, s3EventModel* model,
                                       const s3Request_readString& request) override;
    void SERVER_RETURN_readString(s3EventModel* model, s3Answer_readString& answer) override;
    s3EventModel* SERVER_DO_dialogBox(s3ServiceEndpoint* con, s3EventModel* model,
                                      const s3Request_dialogBox& request) override;
    void SERVER_RETURN_dialogBox(s3EventModel* model, s3Answer_dialogBox& answer) override;
    s3EventModel* SERVER_DO_errorMessage(s3ServiceEndpoint* con, s3EventModel* model,
                                         const s3Request_errorMessage& request) override;
    s3EventModel* SERVER_DO_listboxDialog(s3ServiceEndpoint* con, s3EventModel* model,
                                          const s3Request_listboxDialog& request) override;
    void SERVER_RETURN_listboxDialog(s3EventModel* model, s3Answer_listboxDialog& answer) override;
    // The plain free-text editor over the waiting model; its end answers ok and cancel.
    s3EventModel* SERVER_DO_textEditorDialog(s3ServiceEndpoint* con, s3EventModel* model,
                                             const s3Request_textEditorDialog& request) override;
    void SERVER_RETURN_textEditorDialog(s3EventModel* model, s3Answer_textEditorDialog& answer) override;
    // The HTML free-text editor the same way; under test flag 516 a question
    // box naming the text stands in for it.
    s3EventModel* SERVER_DO_htmlEditorDialog(s3ServiceEndpoint* con, s3EventModel* model,
                                             const s3Request_htmlEditorDialog& request) override;
    void SERVER_RETURN_htmlEditorDialog(s3EventModel* model, s3Answer_htmlEditorDialog& answer) override;
    s3EventModel* SERVER_DO_calendarDialog(s3ServiceEndpoint* con, s3EventModel* model,
                                           const s3Request_calendarDialog& request) override;
    void SERVER_RETURN_calendarDialog(s3EventModel* model, s3Answer_calendarDialog& answer) override;
    // The local screen editor opens a screen by number or an info-system area;
    // the server waits until the editor replied.
    s3EventModel* SERVER_DO_callScreenEditorVartab(s3ServiceEndpoint* con, s3EventModel* model,
                                                   const s3Request_callScreenEditorVartab& request) override;
    void SERVER_RETURN_callScreenEditorVartab(s3EventModel* model,
                                              s3Answer_callScreenEditorVartab& answer) override;
    s3EventModel* SERVER_DO_callScreenEditorInfosystem(s3ServiceEndpoint* con, s3EventModel* model,
                                                       const s3Request_callScreenEditorInfosystem& request) override;
    void SERVER_RETURN_callScreenEditorInfosystem(s3EventModel* model,
                                                  s3Answer_callScreenEditorInfosystem& answer) override;

    // Output and progress windows and the pause of a running output
    // (s3clientservicelists.cpp), addressed by their ids in the connection's list.
#define S3_LIST_SERVICE(name)                                                                           \
    void SERVER_DO_##name(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_##name& request, \
                          s3Answer_##name& answer) override;
    S3_LIST_SERVICE(lg_makeWin)
    S3_LIST_SERVICE(lg_endWin)
    S3_LIST_SERVICE(lg_lineout)
    S3_LIST_SERVICE(lg_breitFenster)
    S3_LIST_SERVICE(lg_cls)
    S3_LIST_SERVICE(lg_abbrErlaubt)
    S3_LIST_SERVICE(lg_abgebrochen)
    S3_LIST_SERVICE(lg_seiteNeu)
    S3_LIST_SERVICE(lg_dateiAusgeben)
    S3_LIST_SERVICE(progress_makeWin)
    S3_LIST_SERVICE(progress_abgebrochen)
    S3_LIST_SERVICE(progress_initWin)
    S3_LIST_SERVICE(progress_setText)
    S3_LIST_SERVICE(progress_closeWin)
    // The one line file of the connection and the clipboard (s3clientservicefiles.cpp).
    S3_LIST_SERVICE(fileOpen)
    S3_LIST_SERVICE(fileClose)
    S3_LIST_SERVICE(fileWriteLine)
    S3_LIST_SERVICE(fileReadLine)
    S3_LIST_SERVICE(pcGetClip)
    S3_LIST_SERVICE(pcWriteClip)
    // Browser addresses, commands, reusable connections and the session mark
    // (s3clientservicecommands.cpp).
    S3_LIST_SERVICE(callBrowser)
    S3_LIST_SERVICE(execVYXKommando)
    S3_LIST_SERVICE(listConnectionIDs)
    S3_LIST_SERVICE(setSession)
#undef S3_LIST_SERVICE
    s3EventModel* SERVER_DO_execVYXKommandoWarten(s3ServiceEndpoint* con, s3EventModel* model,
                                                  const s3Request_execVYXKommandoWarten& request) override;
    void SERVER_RETURN_execVYXKommandoWarten(s3EventModel* model, s3Answer_execVYXKommandoWarten& answer) override;
    s3EventModel* SERVER_DO_execVYXKommandoFenster(s3ServiceEndpoint* con, s3EventModel* model,
                                                   const s3Request_execVYXKommandoFenster& request) override;
    void SERVER_RETURN_execVYXKommandoFenster(s3EventModel* model, s3Answer_execVYXKommandoFenster& answer) override;
    // DDE conversations with programs on this computer, held by the connection
    // (s3clientservicedde.cpp).
    void SERVER_DO_DDEInit(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_DDEInit& request,
                           s3Answer_DDEInit& answer) override;
    void SERVER_DO_DDEExit(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_DDEExit& request,
                           s3Answer_DDEExit& answer) override;
    void SERVER_DO_DDEInfo(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_DDEInfo& request,
                           s3Answer_DDEInfo& answer) override;
    s3EventModel* SERVER_DO_DDEPoke(s3ServiceEndpoint* con, s3EventModel* model,
                                    const s3Request_DDEPoke& request) override;
    void SERVER_RETURN_DDEPoke(s3EventModel* model, s3Answer_DDEPoke& answer) override;
    s3EventModel* SERVER_DO_DDERequest(s3ServiceEndpoint* con, s3EventModel* model,
                                       const s3Request_DDERequest& request) override;
    void SERVER_RETURN_DDERequest(s3EventModel* model, s3Answer_DDERequest& answer) override;
    s3EventModel* SERVER_DO_DDEExec(s3ServiceEndpoint* con, s3EventModel* model,
                                    const s3Request_DDEExec& request) override;
    void SERVER_RETURN_DDEExec(s3EventModel* model, s3Answer_DDEExec& answer) override;
    s3EventModel* SERVER_DO_pause(s3ServiceEndpoint* con, s3EventModel* model, const s3Request_pause& request) override;
    void SERVER_RETURN_pause(s3EventModel* model, s3Answer_pause& answer) override;

protected:
    // Made by install(); a test may derive a host that watches the calls.
    s3ClientServiceHost() = default;
};

class s3DocWindow;
// The window a server dialog comes up over: while a command request waits,
// the connection's last registered list output window, brought to the front
// when shown; none otherwise (the dialog is then modal to the waiting model only).
s3DocWindow* s3ServiceDialogParent(s3ServiceEndpoint* con, s3EventModel* waitingModel);
// From the socket thread: rows of a pushed batch it answered itself, for the
// selection waiting on the connection (queued to the main thread, in order).
class connection;
void s3PassSearchBatch(connection* con, QVector<DSR>&& rows);
