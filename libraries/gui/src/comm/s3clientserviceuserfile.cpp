// The server's user-file service: the user's own command page of the command
// overview comes and goes as a file in the temporary folder.
#include "comm/s3clientservicehost.h"

#include "commands/commandovervieweventmodel.h"

#include <core/s3pathutil.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>

#include <QFile>
#include <QFileInfo>

void s3ClientServiceHost::SERVER_DO_accessUserFile(s3ServiceEndpoint*, s3EventModel*,
                                                   const s3Request_accessUserFile& request,
                                                   s3Answer_accessUserFile& answer)
{
    answer.changed = false;
    answer.errText.clear();
    const s3String identifier = request.userFileIdentifier;
    if (identifier != QLatin1String("userfile2")) {
        s3TestausProxy::instance()->write(
            s3Literal("s3ClientServiceHost::SERVER_DO_accessUserFile() '%1' is not handled here").arg(identifier));
        return;
    }
    // The server names a file of the temporary folder: nothing outside it.
    const s3String name = request.tempFileName;
    if (name.isEmpty() || QFileInfo(name).isAbsolute() || name.contains(QLatin1String(".."))) {
        answer.errText = s3Literal("%1: outside the temporary folder").arg(name);
        return;
    }
    const s3String local = s3TempFilePath(name);
    commandOverviewEventModel* overview = commandOverviewEventModel::instance();
    if (request.context == QLatin1String("userCmds::init")) {
        if (overview != nullptr)
            overview->loadUserCommandsPage(local, true);
    } else if (request.context == QLatin1String("userCmds::save")) {
        answer.changed = overview != nullptr && overview->saveUserCommandsPage(local);
    }
    if (request.readOnly || !answer.changed)
        QFile::remove(local);
}
