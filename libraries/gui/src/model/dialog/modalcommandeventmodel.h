#pragma once

// A command the server waits for: run on a connection of its own, logged in
// for it, or in the window of a connection kept for reuse. The model ends with
// the command's outcome, which answers the server.
#include "comm/s3callbackeventmodel.h"

class modalCommandEventModel : public s3CallbackEventModel
{
    Q_OBJECT
public:
    modalCommandEventModel();
    ~modalCommandEventModel() override;

    // On a new connection (caller number = connectionId when given); the
    // request's own dialogs are modal over the waiting model's window.
    void startCommand(const s3String& command, const s3String& connectionId, s3EventModel* waitingModel);
    // In the newest window of the reusable connection connectionId; false
    // (with the reason as result) when no such window takes the command.
    bool startCommandWindow(const s3String& connectionId, const s3String& command);

public slots:
    void slotResult(bool ok, s3String text);
};
