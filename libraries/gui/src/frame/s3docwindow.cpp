#include "frame/s3docwindow.h"

#include "frame/s3modalityhelper.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCloseEvent>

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

void s3DocWindow::setChildInfo(const s3ChildInfo& info)
{
    ASSERT(1111, m_model.isNull(), s3Literal("m_eventModel == nullptr"));
    m_childInfo = info;
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = -1;
    m_childInfo.m_columnIndex = -1;
    if (info.m_eventModel != nullptr)
        info.m_eventModel->registerFrame(this);
    setName(m_childInfo.name());
    m_model = info.m_eventModel;
}

void s3DocWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_eventsOn && !m_closing)
        tryClose();
}

void s3DocWindow::resizeEvent(QResizeEvent*)
{
    if (!isMinimized() && centralWidget() == nullptr)
        doLayout(false);
}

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
