/*
 * Ties a pane to its event model and passes on its size changes. The child record is adopted first
 * and then registered, and the destructor uses that same record to unregister. A resize lays out
 * the children before signal and hook report it.
 */
#include "widget/s3pane.h"

#include "model/s3eventmodel.h"

#include <core/s3testflagset.h>

#include <QResizeEvent>

s3Pane::s3Pane(s3IWidget* parent) : s3Widget<s3PaneKind>(parent) {}

s3Pane::~s3Pane()
{
    setVisible(false);
    deleteChildren();
    if (s3EventModel* model = m_childInfo.m_eventModel) {
        model->unregisterWidget(this, m_childInfo);
        m_childInfo.m_eventModel = nullptr;
    }
}

void s3Pane::sizeChanged(int, int) {}

void s3Pane::setChildInfo(const s3ChildInfo& info)
{
    adoptChildInfo(info);
    // Registers the adopted copy, whose widget pointer is already this pane, not the caller's
    // record.
    if (s3EventModel* model = m_childInfo.m_eventModel)
        model->registerWidget(this, m_childInfo);
}

void s3Pane::adoptChildInfo(const s3ChildInfo& info)
{
    m_childInfo = info;
    // The incoming record may describe another widget or a menu item, so these fields are reset
    // after the copy.
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = -1;
    m_childInfo.m_columnIndex = -1;
    setName(m_childInfo.name());
}

void s3Pane::resizeEvent(QResizeEvent* event)
{
    // Does nothing for a pane without a grid.
    doLayout(false);
    emit signalSizeChanged(event->size().width(), event->size().height());
    if (isNativeWindows()) {
        // Each queued call reports the size at the time it runs.
        QMetaObject::invokeMethod(
            this, [this] { sizeChanged(width(), height()); }, Qt::QueuedConnection);
    } else {
        sizeChanged(width(), height());
    }
}

bool s3PaneUsesScrollBars()
{
    return !glob::testFlags()->contains(391);
}

bool s3DeferWidgetCreation(s3IWidget* widget)
{
    if (glob::testFlags()->contains(253))
        return false;
    return widget && widget->isHidden() && widget->canDelayNativeCreation();
}
