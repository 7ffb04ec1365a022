/*
 * Writes the session's client name and user code, with the connection's id, into the status line
 * of each window of a model.
 */
#include "model/s3sessionstatusline.h"

#include "comm/connection.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3session.h>

void s3ShowSessionInStatusLine(connection* con, s3EventModel* model)
{
    if (model == nullptr)
        return;
    const s3Session* session = glob::session();
    // Without a connection the id is -1, and item 4 keeps the text it had.
    const int id = con != nullptr ? con->connectionId() : -1;
    for (s3DocWindow* frame : model->allFrames()) {
        if (frame == nullptr)
            continue;
        frame->setStatusText(3, session->clientName());
        frame->setStatusText(2, session->userCode());
        if (id >= 0)
            frame->setStatusText(4, s3String::number(id));
    }
}
