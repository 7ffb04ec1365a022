/*
 * Carries out operations the server asks of this client: trace output, starting programs, opening
 * files through the shell and copying files in blocks. It also gives the service stubs their way
 * to connections, event models and the journal. Short operations fill their answer before they
 * return. Those that must wait return an event model from SERVER_DO_..., and the matching
 * SERVER_RETURN_... later reads the result out of that model; nullptr there means nothing was
 * started. A file copy keeps its state in the connection's s3FileTransference, so the call that
 * starts a copy has to come before the pushFile or fetchFile calls that move its blocks.
 */
#include "comm/s3clientservicehost.h"

#include "comm/connection.h"
#include "comm/s3backgroundexecuteprogrameventmodel.h"
#include "comm/s3backgroundshellopeneventmodel.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3filetransference.h"
#include "dialog/s3messagebox.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"

#include <core/s3errorreport.h>
#include <core/s3executeprogram.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3recentevents.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QFileInfo>
#include <QWidget>

s3ClientServiceHost* s3ClientServiceHost::install()
{
    // Built on the first call and never deleted, so the pointer handed to the protocol library
    // stays valid until the program ends. Later calls register the same object again.
    static s3ClientServiceHost* const host = new s3ClientServiceHost;
    s3SetServiceHost(host);
    return host;
}

void s3ClientServiceHost::SERVER_DO_testOut(s3ServiceEndpoint*, s3EventModel*,
                                            const s3Request_testOut& request, s3Answer_testOut&)
{
    // The server's own line in the client's trace, written at once.
    s3TestausProxy::instance()->write(request.str, true);
}

// --- The host of the service stubs ---------------------------------------------------

s3ServiceEndpoint* s3ClientServiceHost::connectionOf(s3EventModel* model)
{
    // A null model gives a null endpoint, so the result may be null.
    return model ? model->getConnection() : nullptr;
}

void s3ClientServiceHost::beginServiceUX(s3ServiceEndpoint* con, s3EventModel* model, int requestCode)
{
    // Runs before the hand-over, so that the model is already stopped when the request begins.
    // beginConnect and beginClose pass the model on without this step.
    if (model)
        model->stopEvents();
    // The cast is not checked at run time: whatever endpoint arrives here has to be a connection.
    // A null endpoint stays null.
    s3CommHandlerMainThread::instance()->beginServiceUX(static_cast<connection*>(con), model, requestCode);
}

void s3ClientServiceHost::beginConnect(s3ServiceEndpoint* con, s3EventModel* model, int requestCode)
{
    s3CommHandlerMainThread::instance()->beginConnect(static_cast<connection*>(con), model, requestCode);
}

void s3ClientServiceHost::beginClose(s3ServiceEndpoint* con, s3EventModel* model, int requestCode)
{
    s3CommHandlerMainThread::instance()->beginClose(static_cast<connection*>(con), model, requestCode);
}

void s3ClientServiceHost::endDialog(s3EventModel* model)
{
    // The model goes with its windows; a model without windows goes itself.
    s3EndDialog(model);
}

// --- The journal of the error report ------------------------------------------------

namespace {
// A controller as traces name it: its address and the kind of its current
// window; in automatic-test mode two blanks, so that traces compare across runs.
s3String controllerTraceText(const s3EventModel* model)
{
    if (model == nullptr || glob::testFlags()->contains(199))
        return s3Literal("  ");
    const s3DocWindow* frame = model->aktFrame();
    // The marker is two characters wide so that trace columns line up: "? " without a window, "z "
    // for a zoom window, the number for a sub window, blanks otherwise. Width -2 pads on the
    // right, so sub window 3 gives "3 " and 12 gives "12". The zoom test comes first and wins if a
    // window is both.
    s3String marker = s3Literal("  ");
    if (frame == nullptr)
        marker = s3Literal("? ");
    else if (frame->isZoomWindow())
        marker = s3Literal("z ");
    else if (frame->isSubWindow())
        marker = s3String(QStringLiteral("%1").arg(frame->subWindowNumber(), -2));
    // Only the low 32 bits of the address are used: on a 64-bit system 0x00007FF612345678 is
    // passed on as 0x12345678. That is enough to tell models apart in a trace, but it is not a
    // pointer to follow.
    return s3String::hex(unsigned(reinterpret_cast<quintptr>(model)), 8, false) + marker;
}

// Each step from model to window to widget may be missing; the title is then an empty string.
s3String frameTitle(const s3EventModel* model)
{
    const s3DocWindow* frame = model != nullptr ? model->aktFrame() : nullptr;
    const QWidget* widget = frame != nullptr ? frame->qWidget() : nullptr;
    return widget != nullptr ? s3String(widget->windowTitle()) : s3String();
}
} // namespace

void s3ClientServiceHost::traceServiceUX(s3EventModel* model, const s3String& journalText)
{
    s3RecordService(controllerTraceText(model), journalText, frameTitle(model));
}

// --- Programs and the shell ------------------------------------------------------------

namespace {
// Consulted in both halves of a waiting service: SERVER_DO_... chooses between box and task, and
// taskAnswer chooses how to read the model that comes back. Both halves have to see the same
// value, or the result is read from the wrong kind of model.
bool testToolMode() { return glob::testFlags()->contains(516); }

// The request as an outside test tool reads it; the one-time password is never part of it.
s3String testToolText(const char* operation, const QList<QPair<QString, QString>>& fields)
{
    // For progName "calc" and empty progArgs the text is the marker line,
    // "SERVER_DO_starteProgramm()", "progName=calc", "progArgs=" and the marker line again. A
    // field without a value still gets its line.
    const QString marker = QStringLiteral("=== T_SQUISH_TEST ===\n");
    QString text = marker + QLatin1String(operation) + QLatin1String("()\n");
    for (const auto& field : fields)
        text += field.first + QLatin1Char('=') + field.second + QLatin1Char('\n');
    return s3String(text + marker);
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The box of the test tool, or null where no box window came back.
s3EventModel* testToolBox(const char* dialogName, const s3String& text)
{
    // The box's own model is returned as the one to wait for; its Yes or No is read later in
    // taskAnswer.
    s3DocWindow* frame = s3QuestionBox(nullptr, s3String(QString::fromLatin1(dialogName)), text, BU_YES_NO);
    return frame != nullptr ? frame->eventModel() : nullptr;
}

// A task that did not start leaves nothing to wait for.
s3EventModel* startedOrNothing(s3BackgroundTaskEventModel* model)
{
    // The task is expected to have tried its start in its constructor, since nothing else runs
    // between creation and this test. A started model passes to the caller; any other is deleted
    // here, so the pointer given in must not be used afterwards.
    if (model->isStarted())
        return model;
    delete model;
    return nullptr;
}

// Second half shared by starteProgrammWarten and shellOpen. Answer needs the fields ok and retMsg,
// and Model has to be the task class that the matching SERVER_DO_... created. Both fields get
// their failure values first, so a path that finds no result still leaves a complete answer.
template <class Model, class Answer>
void taskAnswer(s3EventModel* model, Answer& answer, const char* testReturnName)
{
    answer.ok = false;
    answer.retMsg.clear();
    if (testToolMode()) {
        // The test tool answers with the box: Yes stands for a program that ran.
        answer.ok = s3SimpleDialogResult(model) == ID_YES;
        // Yes in the box for shellOpen gives "SERVER_RETURN_shellOpen ok=true".
        answer.retMsg = s3Literal("%1 ok=%2").arg(QString::fromLatin1(testReturnName), boolText(answer.ok));
        return;
    }
    // qobject_cast gives null for a null model as well as for one of another class; ok then stays
    // false and the message empty.
    if (auto* task = qobject_cast<Model*>(model))
        answer.ok = task->callbackResult(answer.retMsg);
}
} // namespace

void s3ClientServiceHost::SERVER_DO_starteProgramm(s3ServiceEndpoint*, s3EventModel*,
                                                   const s3Request_starteProgramm& request,
                                                   s3Answer_starteProgramm& answer)
{
    // This operation has no model to wait for, so the test text travels back in errText with ok
    // false instead of appearing in a box.
    if (testToolMode()) {
        answer.ok = false;
        answer.errText = testToolText("SERVER_DO_starteProgramm",
                                      {{QStringLiteral("progName"), request.progName},
                                       {QStringLiteral("progArgs"), request.progArgs}});
        return;
    }
    answer.ok = s3ExecuteProgram(request.progName, request.progArgs, request.einmalPw, false, &answer.errText);
}

s3EventModel* s3ClientServiceHost::SERVER_DO_starteProgrammWarten(s3ServiceEndpoint* con, s3EventModel*,
                                                                  const s3Request_starteProgrammWarten& request)
{
    if (testToolMode())
        return testToolBox("SERVER_DO_starteProgrammWarten",
                           testToolText("SERVER_DO_starteProgrammWarten",
                                        {{QStringLiteral("progName"), request.progName},
                                         {QStringLiteral("progArgs"), request.progArgs}}));
    return startedOrNothing(new s3BackgroundExecuteProgramEventModel(static_cast<connection*>(con), request.progName,
                                                                     request.progArgs, request.einmalPw));
}

void s3ClientServiceHost::SERVER_RETURN_starteProgrammWarten(s3EventModel* model,
                                                             s3Answer_starteProgrammWarten& answer)
{
    taskAnswer<s3BackgroundExecuteProgramEventModel>(model, answer, "SERVER_RETURN_starteProgrammWarten");
}

s3EventModel* s3ClientServiceHost::SERVER_DO_shellOpen(s3ServiceEndpoint* con, s3EventModel* model,
                                                       const s3Request_shellOpen& request)
{
    if (testToolMode())
        return testToolBox("SERVER_DO_shellOpen",
                           testToolText("SERVER_DO_shellOpen", {{QStringLiteral("fileName"), request.fileName},
                                                                {QStringLiteral("aktion"), request.aktion},
                                                                {QStringLiteral("param"), request.param},
                                                                {QStringLiteral("vyxdatei"), boolText(request.vyxdatei)}}));
    // Only a name flagged vyxdatei is mapped to a client path; any other name goes to the shell as
    // the server sent it.
    const s3String path = request.vyxdatei ? s3ClientFilePath(request.fileName) : request.fileName;
    // Ten seconds normally, no wait under test flag 293.
    const int waitMs = glob::testFlags()->contains(293) ? 0 : 10000;
    return startedOrNothing(new s3BackgroundShellOpenEventModel(static_cast<connection*>(con), model, path,
                                                                request.aktion, request.param, request.einmalPw,
                                                                waitMs));
}

void s3ClientServiceHost::SERVER_RETURN_shellOpen(s3EventModel* model, s3Answer_shellOpen& answer)
{
    taskAnswer<s3BackgroundShellOpenEventModel>(model, answer, "SERVER_RETURN_shellOpen");
}

// --- Block file transfer ---------------------------------------------------------------

namespace {
// The folder of a target inside the temporary folder must exist before the file opens.
bool makeFolderOf(const s3String& path, s3String& errText)
{
    // absolutePath drops the file name: "/tmp/a/b.txt" asks for the folder "/tmp/a".
    return s3CreateDirectory(QFileInfo(path).absolutePath(), &errText);
}
} // namespace

void s3ClientServiceHost::SERVER_DO_fileCopyToClient(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_fileCopyToClient& request,
                                                     s3Answer_fileCopyToClient& answer)
{
    s3FileTransference& transfer = static_cast<connection*>(con)->fileTransference();
    // Failure values come first, so that each early return below leaves a valid answer. The block
    // size of -1 also stays in place on a cache hit, where no blocks follow.
    answer.blockSize = -1;
    answer.fileContainedInCache = false;
    answer.ok = false;
    answer.errText.clear();
    const bool localTmp = request.expandClientFileNameWithLocalTmpDir;
    if (localTmp && !s3TestTempDir(&answer.errText))
        return;
    // Brought to forward slashes because the prefix test below looks for and appends '/'.
    const s3String tempDir = s3String(s3TempFilePath(s3String())).toSlashes();
    const s3String clientPath = s3FileTransference::clientFilePath(request.destination);
    // The closing slash keeps similar names apart: with "/tmp/s3" the prefix is "/tmp/s3/", which
    // "/tmp/s3old/a.txt" does not match. An empty folder name is ruled out first, as its prefix
    // would be a bare "/" and match every path from the root. For a target outside the temporary
    // folder no folder is made here.
    if (!tempDir.isEmpty() && clientPath.startsWith(tempDir.endsWith(QLatin1Char('/')) ? tempDir : tempDir + QLatin1Char('/')) &&
        !makeFolderOf(clientPath, answer.errText))
        return;
    if (localTmp) {
        // With localTmp the target is resolved a second time, now with the temporary folder
        // applied, and the folder of that path has to exist too.
        const s3String local = s3FileTransference::localFilePath(request.destination, true);
        if (!local.isEmpty() && !makeFolderOf(local, answer.errText))
            return;
    }
    // Without a checksum the cache is not asked. On a hit the copy is complete at once, and no
    // transfer is started.
    if (!request.fileChecksum.isEmpty() &&
        transfer.pickFromCache(request.destination, request.fileChecksum, localTmp)) {
        answer.fileContainedInCache = true;
        answer.ok = true;
        return;
    }
    answer.ok = transfer.startCopyToClient(request.destination, request.fileSize, request.fileChecksum,
                                           localTmp, answer.errText);
    answer.blockSize = transfer.blockSize();
}

void s3ClientServiceHost::SERVER_DO_pushFile(s3ServiceEndpoint* con, s3EventModel*, const s3Request_pushFile& request,
                                             s3Answer_pushFile& answer)
{
    // Only the block is taken from the request, so it belongs to whichever copy was started on
    // this connection.
    s3FileTransference& transfer = static_cast<connection*>(con)->fileTransference();
    if (request.block.isEmpty()) {
        // An empty block is the server's fault: the connection ends, not the program.
        con->failProtocol(s3Literal("pushFile: empty block"));
        return;
    }
    answer.ok = transfer.pushFile(request.block, answer.errText);
}

void s3ClientServiceHost::SERVER_DO_fileCopyToServer(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_fileCopyToServer& request,
                                                     s3Answer_fileCopyToServer& answer)
{
    s3FileTransference& transfer = static_cast<connection*>(con)->fileTransference();
    answer.fileSize = 0;
    answer.ok = false;
    answer.errText.clear();
    if (request.expandClientFileNameWithLocalTmpDir && !s3TestTempDir(&answer.errText))
        return;
    qint64 size = 0;
    // size is filled by the call and used only if it succeeded; on failure the answer keeps file
    // size 0 and the error text.
    answer.ok = transfer.startCopyToServer(request.source, request.expandClientFileNameWithLocalTmpDir,
                                           request.deleteSourceFile, size, answer.errText);
    if (!answer.ok)
        return;
    // The low 32 bits go out even when the size does not fit.
    answer.fileSize = int(quint32(quint64(size)));
    // A size of 3000000000 bytes wraps to -1294967296, and 5368709120 bytes even to a plausible
    // 1073741824. The server therefore has to judge by ok, not by the sign of fileSize.
    if (size > 2147483647LL) {
        answer.ok = false;
        answer.errText = s3GetMessageText(9074);
    }
}

void s3ClientServiceHost::SERVER_DO_fetchFile(s3ServiceEndpoint* con, s3EventModel*, const s3Request_fetchFile&,
                                              s3Answer_fetchFile& answer)
{
    // Neither a file name nor a position is passed in: the transfer itself has to know its source
    // and which block comes next.
    answer.ok = static_cast<connection*>(con)->fileTransference().fetchFile(answer.block, answer.errText);
}

void s3ClientServiceHost::SERVER_DO_errorReportsCopyToServer(s3ServiceEndpoint* con, s3EventModel* model,
                                                             const s3Request_errorReportsCopyToServer&,
                                                             s3Answer_errorReportsCopyToServer& answer)
{
    // Runs as an ordinary copy to the server, with its size limit. The client sets the path
    // itself, and the report file is kept after the copy.
    s3Request_fileCopyToServer request;
    request.source = s3ErrorReportPath(false);
    request.expandClientFileNameWithLocalTmpDir = false;
    request.deleteSourceFile = false;
    s3Answer_fileCopyToServer copied;
    SERVER_DO_fileCopyToServer(con, model, request, copied);
    answer.fileSize = copied.fileSize;
    answer.ok = copied.ok;
    answer.errText = copied.errText;
}
