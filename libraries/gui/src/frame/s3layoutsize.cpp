/*
 * Works out sizes between widgets, their layout records and their document window. A change in a
 * child travels upwards: s3UpdateParentLayouts climbs the containers and s3UpdateLayoutSize writes
 * each new size into a layout record. From there s3AdjustWindowToLayoutSize can carry it to the
 * window, and s3PlaceInCell uses recorded sizes to share a cell between two linked widgets.
 */
#include "frame/s3layoutsize.h"

#include "frame/s3docwindow.h"
#include "gdi/s3fontmetrics.h"
#include "layout/gridlayout.h"
#include "layout/s3griddata.h"
#include "widget/s3iwidget.h"
#include "widget/s3pane.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

QSize s3LayoutPreferredSize(s3IWidget* widget, int width, int height)
{
    if (width != -1 && height != -1)
        return QSize(width, height);
    if (!widget)
        return QSize();
    // The cached size is returned whole, even if one side was asked for: a request of (120, -1)
    // with 180x40 cached gives 180x40. A cachedSize of (-1, -1) means that nothing is cached.
    if (const s3GridData* data = widget->layoutData())
        if (QSize(width, height) != data->layoutSize && data->cachedSize != QSize(-1, -1))
            return data->cachedSize;
    const QSize current = widget->size();
    if (current.isValid() && current != QSize(-1, -1) && !current.isEmpty())
        return current;
    const QWidget* q = widget->qWidget();
    const QFont font = q ? q->font() : QApplication::font();
    return s3FontMetrics(font).sizeOfChars(widget->sizeText().size()) + QSize(10, 10);
}

bool s3UpdateParentLayouts(s3IWidget* widget, bool update)
{
    if (!widget)
        return false;
    s3IWidget* p = widget->parentIWidget();
    s3DoLayoutOf(p, update);
    for (int depth = 0; p && depth < 1024; ++depth) {
        // A scroll area does not end the climb and is not measured here; its record was filled
        // when the pane inside it was updated.
        if (!p->toScrollArea() && !s3UpdateLayoutSize(p, true))
            break;
        p = p->parentIWidget();
    }
    return false;
}

bool s3UpdateLayoutSize(s3IWidget* widget, bool layoutParent)
{
    if (!widget || !widget->gridLayout())
        return false;
    s3GridData* data = widget->layoutData();
    s3IWidget* parent = widget->parentIWidget();
    int extraHeight = 0;
    s3IWidget* scrollArea = nullptr;
    // A pane without a record of its own writes into that of its scroll area. Room for the
    // horizontal scroll bar is added unless that bar is always off: a hint of 300x200 with a bar
    // of 17 pixels is stored as 300x217.
    if (!data && parent && parent->toScrollArea()) {
        scrollArea = parent;
        data = parent->layoutData();
        parent = parent->parentIWidget();
        const auto* area = qobject_cast<const QScrollArea*>(scrollArea->qWidget());
        if (!area || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            extraHeight = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    if (!data)
        return true;
    data->resetCache();
    const QSize size = widget->layoutSizeHint(-1, -1, true);
    data->layoutSize = QSize(size.width(), size.height() + extraHeight);
    if (s3Pane* pane = widget->toPane())
        pane->setSizeHint(size);
    if (scrollArea)
        scrollArea->doLayout(false);
    if (layoutParent)
        s3DoLayoutOf(parent, false);
    return true;
}

void s3AdjustWindowToWidget(s3IWidget* widget, const QSize& newSize, bool growOnly)
{
    s3DocWindow* window = s3DocWindowOfWidget(widget);
    if (!window)
        return;
    QSize delta = newSize - widget->size();
    if (growOnly)
        delta = delta.expandedTo(QSize(0, 0));
    if (delta.isNull())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize work = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    window->setFrameSize((window->frameSize() + delta).boundedTo(work));
    window->storeDefaultSize();
    // After the width has shrunk the widget may have ended up smaller than asked, so a second pass
    // makes up what is lacking. It only grows, its delta is never negative, and so no third pass
    // follows.
    if (delta.width() < 0)
        s3AdjustWindowToWidget(widget, newSize, true);
}

void s3AdjustWindowToLayoutSize(s3IWidget* widget)
{
    QSize size;
    if (s3LayoutDataSize(widget, size))
        s3AdjustWindowToWidget(widget, size, false);
}

bool s3LayoutDataSize(s3IWidget* widget, QSize& out)
{
    const s3GridData* data = s3LayoutDataOf(widget);
    if (!data)
        return false;
    out = data->layoutSize;
    return true;
}

void s3PlaceInCell(s3IWidget* widget, int x, int y, int width, int height, int mode)
{
    const s3GridData* data = s3LayoutDataOf(widget);
    if (!data)
        return;
    // The linked widget takes its width from the cell first. With x = 10, width 200 and a linked
    // width of 20, mode 1 puts the linked widget at 10 and this one at 30; other modes put it at
    // 190 and leave this one at 10. Either way 180 remain, less the margins. A recorded side of -1
    // is an unknown size and takes no room.
    if (const s3GridData* linked = s3LayoutDataOf(data->linked); linked && linked->hidden && linked->layoutSize.width() != -1 && linked->layoutSize.height() != -1) {
        const int w2 = linked->layoutSize.width();
        const int h2 = linked->layoutSize.height();
        if (mode == 1) {
            s3PlaceInCell(data->linked, x, y, w2, h2, mode);
            x += w2;
        } else {
            s3PlaceInCell(data->linked, x + width - w2, y, w2, h2, mode);
        }
        width -= w2;
    }
    const QMargins& m = data->margins;
    widget->setGeometry(x + m.left(), y + m.top(), width - m.left() - m.right(), height - m.top() - m.bottom());
}
