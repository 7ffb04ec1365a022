#include "widget/s3pane.h"

#include "widget/s3controlsupport.h"

#include <core/s3testflagset.h>

#include <QResizeEvent>

s3Pane::s3Pane(s3IWidget* parent) : s3Widget<s3PaneKind>(parent) {}

s3Pane::~s3Pane()
{
    setVisible(false);
    deleteChildren();
    s3ReleaseChildInfo(this, m_childInfo);
}

void s3Pane::sizeChanged(int, int) {}

void s3Pane::setChildInfo(const s3ChildInfo& info)
{
    s3TakeChildInfo(this, m_childInfo, info, false);
}

void s3Pane::resizeEvent(QResizeEvent* event)
{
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
