#include "frame/s3docwindow.h"

#include "frame/s3modalityhelper.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

s3DocWindow::s3DocWindow(s3EventModel* model, Kind kind, int subWindowNumber, bool nativeWindows)
    : s3Widget<s3FrameKind>(nullptr), m_model(model), m_kind(kind), m_subWindowNumber(subWindowNumber)
{
    if (nativeWindows) {
        setNativeWindows();
        create();
    }
    if (model != nullptr)
        model->registerFrame(this);
}

s3DocWindow::~s3DocWindow()
{
    m_closing = true;
    deleteChildren();
    if (m_modalityHelper)
        m_modalityHelper->release();
    if (m_model.isNull())
        return;
    s3EventModel* model = m_model.data();
    model->frameClosing();
    model->unregisterFrame(this);
    if (model->frameCount() == 0)
        delete model;
}

s3EventModel* s3DocWindow::eventModel() const { return m_model.data(); }

void s3DocWindow::setModalityHelper(s3ModalityHelper* helper)
{
    if (m_modalityHelper)
        m_modalityHelper->release();
    m_modalityHelper.reset(helper);
}

bool s3DocWindow::tryClose()
{
    if (m_modalityHelper && !m_modalityHelper->s3shutdown())
        return false;
    if (isNormalWindow() && !m_model.isNull() && !m_model->canClose(this))
        return false;
    hide();
    deleteLater();
    return true;
}

bool s3DocWindow::eventsOn() const
{
    if (glob::testFlags()->contains(137))
        s3TestausProxy::instance()->write(s3String("s3DocWindow::eventsOn") + s3String("() this=%1 eventsOn=%2 title='%3'")
                                                                                 .arg(s3String::hex(static_cast<const void*>(this)),
                                                                                      s3String::fromBool(m_eventsOn), windowTitle()));
    return m_eventsOn;
}

void s3DocWindow::stopEvents()
{
    ASSERT(1111, m_eventsOn, s3Literal("dialogName=%1").arg(m_dialogName));
    m_eventsOn = false;
}

void s3DocWindow::startEvents(bool)
{
    ASSERT(1111, !m_eventsOn, s3Literal("dialogName=%1").arg(m_dialogName));
    m_eventsOn = true;
}

void s3DocWindow::startEventsOnError(bool discardSavedEvents) { startEvents(discardSavedEvents); }
