/*
 * Lets a modal window close only after its model's end has been offered to a receiver. s3shutdown
 * moves the state from 2 to 1, and release sets it to 0 and cuts the tie to the parent.
 */
#include "frame/s3modalityhelper.h"

#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>

s3ModalityHelper::s3ModalityHelper(s3EventModel* model, s3DocWindow* parentFrame)
    : m_model(model), m_parentFrame(parentFrame)
{
}

s3EventModel* s3ModalityHelper::model() const { return m_model.data(); }

bool s3ModalityHelper::s3shutdown()
{
    switch (m_modal) {
    case 0:
        return true;
    case 1:
        return false; // the end is already on its way
    case 2:
        // Set before the signal, so that a close request arriving during it gets false and does
        // not announce the end twice. If nobody takes the end, the state goes back to 2 and the
        // window may close at once.
        m_modal = 1;
        if (!m_model.isNull() && m_model->emitFinished())
            return false; // the parent deletes the window when it takes the end
        m_modal = 2;
        return true;
    default:
        s3AssertFailed(1111, "false", s3Literal("falscher Modalzustand m_modal=%1").arg(m_modal), __FILE__, __LINE__,
                       "s3ModalityHelper::s3shutdown");
    }
}

void s3ModalityHelper::release(bool activateParent)
{
    if (s3DocWindow* parent = m_parentFrame.data()) {
        parent->setModalChild(nullptr);
        if (activateParent)
            parent->setForegroundWindow(true);
    }
    m_modal = 0;
    m_parentFrame.clear();
}

void s3ModalityHelper::registerModalChild(s3DocWindow* window)
{
    if (s3DocWindow* parent = m_parentFrame.data())
        parent->setModalChild(window);
}
