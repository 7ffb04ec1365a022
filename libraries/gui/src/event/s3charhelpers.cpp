/*
 * Decides two questions about a widget's text and switches the menus of scroll bars. The number
 * sign is judged by the event model of the widget's window and by the server type in the child
 * record the model finds for the widget. Truncation is judged by geometry: the aligned text
 * rectangle is compared with the part of the widget that its parents and the work area leave
 * visible. Both answers can be traced through test flags and change nothing in the widget.
 */
#include "event/s3charhelpers.h"

#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "s3windowfunctions.h"
#include "widget/s3iwidget.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractScrollArea>
#include <QScrollBar>

bool s3NumberCharAllowed(const s3IWidget* widget, bool pasteOrDrop, int column)
{
    // Flag 194 lifts the rule for pasting and dropping only; typed characters still go through the
    // checks below.
    if (pasteOrDrop && glob::testFlags()->contains(194))
        return true;
    s3StopWatch watch(true);
    auto* w = const_cast<s3IWidget*>(widget);
    const s3DocWindow* frame = w ? s3DocWindowOfWidget(w) : nullptr;
    s3EventModel* model = frame ? frame->eventModel() : nullptr;
    // Without a window or model there is no rule to apply, so the character is let through.
    if (!model || model->anyCharInNumberFields())
        return true;
    // Table columns are found by the widget too until the tables register
    // their columns by index.
    (void)column;
    s3ChildInfo* child = nullptr;
    const bool found = model->findChildByWidget(widget, child) && child;
    const s3String type = found ? child->m_s3Item.m_s3Type : s3String();
    // A widget without a child record is refused, because the model restricts number fields at
    // this point.
    const bool allowed = found && (type == QLatin1String("URL") || type == QLatin1String("URL0"));
    if (glob::testFlags()->contains(125))
        s3TestausProxy::instance()->write(
            s3String("s3NumberCharAllowed")
            + s3String("(IWidget=%1, doPasteOrDrop=%2, logicalColumnIndex=%3)=%4, s3Type='%5', t=%6 µs")
                  .arg(s3IWidgetTraceName(widget))
                  .arg(pasteOrDrop)
                  .arg(column)
                  .arg(allowed)
                  .arg(type)
                  .arg(watch.elapsed()));
    return allowed;
}

bool s3IsContentTruncatedBase(const s3IWidget* widget, const s3String& text, Qt::Alignment alignment, QMargins margins)
{
    if (!widget || text.isEmpty())
        return false;
    const s3RefFont* font = widget->refFont(false);
    if (!s3IsValidRefFont(font))
        return false;
    const QRect content = widget->rect().marginsRemoved(margins);
    const QSize size = font->textSize(text, widget);
    QRect textRect(content.topLeft(), size);
    // The mask keeps the horizontal bits and 0x1e0 below the vertical ones, so AlignCenter (0x84)
    // splits into AlignHCenter (0x04) and AlignVCenter (0x80). Other values leave the text at the
    // left or top edge.
    const int h = int(alignment) & 0x1f;
    // The shift is negative for text wider than the content: 140 in 100 moves it by -40, so the
    // overhang lies on the left. Centred, it moves by -20 and sticks out on both sides.
    if (h == Qt::AlignRight)
        textRect.translate(content.width() - size.width(), 0);
    else if (h == Qt::AlignHCenter)
        textRect.translate((content.width() - size.width()) / 2, 0);
    const int v = int(alignment) & 0x1e0;
    if (v == Qt::AlignBottom)
        textRect.translate(0, content.height() - size.height());
    else if (v == Qt::AlignVCenter)
        textRect.translate(0, (content.height() - size.height()) / 2);

    // What of the widget the parents leave visible, up to its window.
    QRect visible = content;
    auto* self = const_cast<s3IWidget*>(widget);
    if (s3DocWindow* frame = s3DocWindowOfWidget(self)) {
        for (s3IWidget* p = self->parentIWidget(); p; p = p->parentIWidget()) {
            QPoint origin(0, 0);
            // The parent's corner is brought into this widget's coordinates through the screen,
            // since the rectangles can only be intersected in one system. A parent that cannot be
            // mapped does not narrow the result.
            if (s3MapToGlobal(p, origin) && s3MapFromGlobal(widget, origin))
                visible &= QRect(origin, p->size());
            // Tested after the intersection, so that the window itself clips too.
            if (p == frame)
                break;
        }
    }
    QRect work = s3GetWorkArea();
    QPoint workOrigin = work.topLeft();
    if (!work.isNull() && s3MapFromGlobal(widget, workOrigin))
        visible &= QRect(workOrigin, work.size());
    // The intersection equals the text rectangle only if the text lies wholly inside: text from 0
    // to 139 in a visible range from 0 to 99 is cut to 100 and counts as truncated.
    const bool truncated = (textRect & visible) != textRect;
    if (glob::testFlags()->contains(267))
        s3TestausProxy::instance()->write(s3String("s3IsContentTruncatedBase")
                                          + s3String("()=%1, rect={%2,%3,%4,%5} rectText={%6,%7,%8,%9}")
                                                .arg(truncated)
                                                .arg(visible.left())
                                                .arg(visible.top())
                                                .arg(visible.right())
                                                .arg(visible.bottom())
                                                .arg(textRect.left())
                                                .arg(textRect.top())
                                                .arg(textRect.right())
                                                .arg(textRect.bottom()));
    return truncated;
}

void s3SetScrollBarContextMenu(QAbstractScrollArea* area, bool enabled)
{
    if (!area)
        return;
    // PreventContextMenu rather than NoContextMenu, which would pass the request on to the parent
    // widget.
    const Qt::ContextMenuPolicy policy = enabled ? Qt::DefaultContextMenu : Qt::PreventContextMenu;
    if (QScrollBar* bar = area->horizontalScrollBar())
        bar->setContextMenuPolicy(policy);
    if (QScrollBar* bar = area->verticalScrollBar())
        bar->setContextMenuPolicy(policy);
}
