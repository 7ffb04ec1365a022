#include "comm/s3clientservicehost.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3filetransference.h"
#include "model/s3eventmodel.h"

#include <core/s3errorreport.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>

#include <QDir>
#include <QFileInfo>

s3ClientServiceHost* s3ClientServiceHost::install()
{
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
    return model ? model->getConnection() : nullptr;
}

void s3ClientServiceHost::beginServiceUX(s3ServiceEndpoint* con, s3EventModel* model, int requestCode)
{
    if (model)
        model->stopEvents();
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
    if (model)
        model->deleteLater();
}


// --- Block file transfer ---------------------------------------------------------------

namespace {
// The folder of a target inside the temporary folder must exist before the file opens.
bool makeFolderOf(const s3String& path, s3String& errText)
{
    return s3CreateDirectory(QFileInfo(path).absolutePath(), &errText);
}
} // namespace

void s3ClientServiceHost::SERVER_DO_fileCopyToClient(s3ServiceEndpoint* con, s3EventModel*,
                                                     const s3Request_fileCopyToClient& request,
                                                     s3Answer_fileCopyToClient& answer)
{
    s3FileTransference& transfer = static_cast<connection*>(con)->fileTransference();
    answer.blockSize = -1;
    answer.fileContainedInCache = false;
    answer.ok = false;
    answer.errText.clear();
    const bool localTmp = request.expandClientFileNameWithLocalTmpDir;
    if (localTmp && !s3TestTempDir(&answer.errText))
        return;
    const s3String tempDir = s3String(s3TempFilePath(s3String())).toSlashes();
    const s3String clientPath = s3FileTransference::clientFilePath(request.destination);
    if (!tempDir.isEmpty() && clientPath.startsWith(tempDir.endsWith(QLatin1Char('/')) ? tempDir : tempDir + QLatin1Char('/')) &&
        !makeFolderOf(clientPath, answer.errText))
        return;
    if (localTmp) {
        const s3String local = s3FileTransference::localFilePath(request.destination, true);
        if (!local.isEmpty() && !makeFolderOf(local, answer.errText))
            return;
    }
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
    answer.ok = transfer.startCopyToServer(request.source, request.expandClientFileNameWithLocalTmpDir,
                                           request.deleteSourceFile, size, answer.errText);
    if (!answer.ok)
        return;
    // The low 32 bits go out even when the size does not fit.
    answer.fileSize = int(quint32(quint64(size)));
    if (size > 2147483647LL) {
        answer.ok = false;
        answer.errText = s3GetMessageText(9074);
    }
}

void s3ClientServiceHost::SERVER_DO_fetchFile(s3ServiceEndpoint* con, s3EventModel*, const s3Request_fetchFile&,
                                              s3Answer_fetchFile& answer)
{
    answer.ok = static_cast<connection*>(con)->fileTransference().fetchFile(answer.block, answer.errText);
}

void s3ClientServiceHost::SERVER_DO_errorReportsCopyToServer(s3ServiceEndpoint* con, s3EventModel* model,
                                                             const s3Request_errorReportsCopyToServer&,
                                                             s3Answer_errorReportsCopyToServer& answer)
{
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
