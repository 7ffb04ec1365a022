/*
 * Runs a command along one of two routes. startCommand creates a request whose result signal comes
 * back to slotResult, which stores the outcome before it ends the model; startCommandWindow
 * instead hands the model itself to the command manager and returns whether the manager took it.
 */
#include "model/dialog/modalcommandeventmodel.h"

#include "commands/s3commandmanager.h"
#include "model/login/verbindereventmodel.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {
void traceLife(const char* what, const void* self)
{
    if (glob::testFlags()->contains(123))
        s3TestausProxy::instance()->write(
            s3Literal("%1(this=%2)").arg(QLatin1String(what)).arg(quintptr(self), 0, 16));
}
} // namespace

modalCommandEventModel::modalCommandEventModel()
{
    traceLife("modalCommandEventModel::modalCommandEventModel", this);
}

modalCommandEventModel::~modalCommandEventModel()
{
    traceLife("modalCommandEventModel::~modalCommandEventModel", this);
}

void modalCommandEventModel::startCommand(const s3String& command, const s3String& connectionId,
                                          s3EventModel* waitingModel)
{
    auto* request = new verbinderEventModel(waitingModel);
    // Queued delivery runs slotResult from the event loop, so a result emitted while
    // requestModalCommand is still running ends this model only after startCommand has returned.
    connect(request, &verbinderEventModel::connectResult, this, &modalCommandEventModel::slotResult,
            Qt::QueuedConnection);
    // A request that cannot start reports false with its reason through the same signal.
    request->requestModalCommand(command, connectionId);
}

bool modalCommandEventModel::startCommandWindow(const s3String& connectionId, const s3String& command)
{
    s3CommandManager* manager = s3CommandManager::instance();
    return manager != nullptr && manager->doKommandoVorhanden(this, connectionId, command);
}

void modalCommandEventModel::slotResult(bool ok, s3String text)
{
    setCallbackResult(ok, text);
    endModel();
}
