#include "comm/s3deleteconnectionerrorbox.h"

#include "comm/connection.h"
#include "comm/s3connectionlist.h"
#include "dialog/s3messagebox.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3messagedictionary.h>

s3String s3DeleteConnectionErrorBox::boxText(const s3String& brokenText)
{
    // What happened, then what the clerk can do next.
    return brokenText + s3Literal("\n\n") + s3GetMessageText(3549) + s3Literal("\n\n") + s3GetMessageText(11107);
}

s3DeleteConnectionErrorBox::s3DeleteConnectionErrorBox(s3EventModel* model, connection* con,
                                                       const s3String& brokenText)
    : m_connection(con)
{
    m_frame = s3ErrorBox(model, s3Literal("APP_KILLTHREAD"), boxText(brokenText), false);
    if (m_frame.isNull())
        return;
    // However the box goes, the connection goes with it.
    connect(m_frame.data(), &QObject::destroyed, this, [this] { deleteLater(); });
    if (s3EventModel* boxModel = m_frame->eventModel()) {
        connect(boxModel, &s3EventModel::finished, this, [this] { deleteLater(); });
        if (model != nullptr)
            boxModel->s3Modal(model);
    }
}

s3DeleteConnectionErrorBox::~s3DeleteConnectionErrorBox()
{
    delete m_frame.data();
    // The program's end may have closed the connection while the box was open.
    if (connection::isAlive(m_connection) && s3ConnectionList::contains(m_connection))
        s3ConnectionList::closeConnectionAndWindows(m_connection, false);
}
