/*
 * Answers questions about a widget's content and converts positions between widgets, native
 * windows and the screen. The character rules start from the widget's event model, and a widget
 * without one is not restricted. The truncation test places the aligned text in the widget's
 * coordinates and intersects the visible area with each ancestor and the work area through the
 * mapping helpers. Those helpers build on each other: rectangles map their top left corner as a
 * point, and points between widgets go by way of the screen.
 */
#include "event/s3contenthelpers.h"

#include "event/s3func.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "widget/s3iwidget.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/errhandlingapi.h>
#include <platform/winuser.h>

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

bool s3NumberCharAllowed(s3IWidget* widget, bool pasteOrDrop, int logicalColumn)
{
    if (pasteOrDrop && glob::testFlags()->contains(194))
        return true;
    s3StopWatch watch(true);
    s3EventModel* model = s3GetEventModelOfWidget(widget);
    if (!model || model->numberCharAllowed())
        return true;
    // Columns of a table are named by the table's own records; a widget by its record.
    s3ChildInfo* found = nullptr;
    // A column index of 0 or more skips the lookup, so the result for a table column is false once
    // the model restricts the sign. Only a widget asked with a negative index can pass by its
    // type.
    const bool known = logicalColumn < 0 && model->findChildByWidget(widget, found) && found;
    const s3String type = known ? found->m_s3Item.m_s3Type : s3String();
    const bool allowed = known && (type == QLatin1String("URL") || type == QLatin1String("URL0"));
    if (glob::testFlags()->contains(125))
        s3TestausProxy::instance()->write(
            s3String("s3NumberCharAllowed") +
            s3String("(IWidget=%1, doPasteOrDrop=%2, logicalColumnIndex=%3)=%4, s3Type='%5', t=%6 \u00b5s")
                .arg(s3String::hex(static_cast<const void*>(widget)), s3String::fromBool(pasteOrDrop),
                     QString::number(logicalColumn), s3String::fromBool(allowed), type, QString::number(watch.elapsed())));
    return allowed;
}

QString s3NumericFieldChars(s3IWidget* widget, const QString& type)
{
    const s3EventModel* model = s3GetEventModelOfWidget(widget);
    // An empty string means no restriction, so it is also the answer for a missing model and for
    // types that are not numeric.
    if (model == nullptr || model->numberCharAllowed() || !s3IsNumericColumnFieldType(type))
        return QString();
    // The first letter alone decides, in either case: a numeric type beginning with "I" or "i"
    // gets no separators, the others also get comma and point.
    const bool integer = type.startsWith(QLatin1Char('I'), Qt::CaseInsensitive);
    return integer ? QStringLiteral("0123456789+-") : QStringLiteral("0123456789+-,.");
}

bool s3IsContentTruncatedBase(s3IWidget* widget, const s3String& text, Qt::Alignment alignment, QMargins margins)
{
    if (!widget || text.isEmpty())
        return false;
    const s3RefFont* font = widget->refFont(false);
    if (!s3IsValidRefFont(font))
        return false;
    const QRect content = widget->rect().adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    const QSize size = font->textSize(text, widget);
    // The text starts at the top left corner with its full size and is not clipped, so that it can
    // reach beyond the content; the alignment then moves it.
    QRect textRect(content.topLeft(), size);
    const int h = int(alignment & 0x1f);
    // With content 100 wide and text 130 wide, right alignment moves the text by -30 and centring
    // by -15. Overlong text thus sticks out on the side away from its anchor, or on both sides.
    if (h == Qt::AlignRight)
        textRect.translate(content.width() - size.width(), 0);
    else if (h == Qt::AlignHCenter)
        textRect.translate((content.width() - size.width()) / 2, 0);
    const int v = int(alignment & 0x1e0);
    if (v == Qt::AlignBottom)
        textRect.translate(0, content.height() - size.height());
    else if (v == Qt::AlignVCenter)
        textRect.translate(0, (content.height() - size.height()) / 2);

    QRect visible = content;
    if (s3DocWindow* window = s3DocWindowOfWidget(widget)) {
        for (s3IWidget* p = widget->parentIWidget(); p; p = p->parentIWidget()) {
            // Starts in the ancestor's own coordinates and is moved into the widget's. If the
            // mapping fails, this ancestor is left out of the intersection.
            QRect own = p->rect();
            if (s3MapRect(p, widget, own))
                visible &= own;
            // The window or shown notebook page that ends the walk has already been intersected.
            // Pages that are not visible do not stop it.
            if (p == static_cast<s3IWidget*>(window) || (p->toNoteBookPageWin() && p->isVisible()))
                break;
        }
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect work = screen->availableGeometry();
        if (s3MapRectFromGlobal(widget, work))
            visible &= work;
    }
    // Text that is partly or wholly outside gives a smaller or empty intersection, which differs
    // from the text rectangle.
    const bool truncated = (textRect & visible) != textRect;
    if (glob::testFlags()->contains(267))
        s3TestausProxy::instance()->write(s3String("s3IsContentTruncatedBase") + s3String("()=%1, rect={%2,%3,%4,%5} rectText={%6,%7,%8,%9}")
                                                                                     .arg(s3String::fromBool(truncated))
                                                                                     .arg(visible.x())
                                                                                     .arg(visible.y())
                                                                                     .arg(visible.width())
                                                                                     .arg(visible.height())
                                                                                     .arg(textRect.x())
                                                                                     .arg(textRect.y())
                                                                                     .arg(textRect.width())
                                                                                     .arg(textRect.height()));
    return truncated;
}

bool s3MapPoint(s3IWidget* from, s3IWidget* to, QPoint& point)
{
    // Works on a copy, because the first mapping may succeed and the second fail; the caller's
    // point must then keep its old value.
    QPoint p = point;
    if (!s3MapToGlobal(from, p) || !s3MapFromGlobal(to, p))
        return false;
    point = p;
    return true;
}

bool s3MapRect(s3IWidget* from, s3IWidget* to, QRect& rect)
{
    QPoint corner = rect.topLeft();
    if (!s3MapPoint(from, to, corner))
        return false;
    // Only the position is mapped and the size stays: a rectangle at (10, 20) of 30 x 40 whose
    // corner maps to (15, 25) is still 30 x 40.
    rect.moveTopLeft(corner);
    return true;
}

bool s3MapRectFromGlobal(s3IWidget* widget, QRect& rect)
{
    QPoint corner = rect.topLeft();
    if (!s3MapFromGlobal(widget, corner))
        return false;
    // Assigned only after the mapping succeeded, so a failure leaves the caller's rectangle as it
    // was.
    rect.moveTopLeft(corner);
    return true;
}

bool s3MapRectToGlobal(s3IWidget* widget, QRect& rect)
{
    QPoint corner = rect.topLeft();
    if (!s3MapToGlobal(widget, corner))
        return false;
    rect.moveTopLeft(corner);
    return true;
}

bool s3MapWindowPoints(HWND from, HWND to, QPoint& point)
{
    POINT p{point.x(), point.y()};
    // The error has to be cleared first: MapWindowPoints does not reset it on success, and an
    // error left by an earlier call would look like a failure of this one.
    SetLastError(0);
    MapWindowPoints(from, to, &p, 1);
    if (GetLastError() != 0)
        return false;
    point = QPoint(p.x, p.y);
    return true;
}

void s3SetScrollBarContextMenu(QAbstractScrollArea* area, bool enabled)
{
    if (!area)
        return;
    const Qt::ContextMenuPolicy policy = enabled ? Qt::DefaultContextMenu : Qt::PreventContextMenu;
    // Either bar may be missing, so each is tested by itself.
    if (QScrollBar* bar = area->horizontalScrollBar())
        bar->setContextMenuPolicy(policy);
    if (QScrollBar* bar = area->verticalScrollBar())
        bar->setContextMenuPolicy(policy);
}
