/*
 * Shows one content widget in a viewport and scrolls it by bars, by keys or to bring a child into
 * view. The content's minimum size drives the bars: it is set anew when the content, a scroll
 * policy or the area's size changes. In a direction that may scroll it is the preferred size,
 * otherwise 0. s3EnsureWidgetVisible() climbs from a widget and lets each scroll area on the way
 * bring it into view.
 */
#include "widget/scrollarea/s3scrollarea.h"

#include "gdi/s3reffont.h"
#include "layout/gridlayout.h"
#include "widget/list/s3listbox.h"

#include <core/s3pixmap.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QKeyEvent>
#include <QScrollBar>

namespace {

void trace(const s3String& text)
{
    if (glob::testFlags()->contains(397))
        s3TestausProxy::instance()->write(text);
}

} // namespace

s3ScrollArea::s3ScrollArea(s3IWidget* parent) : s3Widget<s3ScrollAreaKind>(parent)
{
    const s3RefFont* font = s3GeneralScreenFont();
    // One step is the width of an M across and one and a half lines down: three lines are measured
    // and halved. Without the general font it is 10 by 10.
    m_singleStep = font ? QSize(font->widthOfM(), font->linesToPixels(3) / 2) : QSize(10, 10);
    setFrameStyle(0);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrolling(false);
    setVerticalScrolling(false);
    if (QScrollBar* bar = horizontalScrollBar())
        bar->setSingleStep(m_singleStep.width());
    if (QScrollBar* bar = verticalScrollBar())
        bar->setSingleStep(m_singleStep.height());
}

s3ScrollArea::~s3ScrollArea()
{
    // takeWidget() hands the content back, so it is deleted while this is still a whole
    // s3ScrollArea and not later by Qt's base class. Without content it gives null.
    delete takeWidget();
}

QVector<s3IWidget*> s3ScrollArea::children()
{
    // Qt's own children of the area are its viewport and bars; the content hangs below the
    // viewport. It is therefore named here as the one child.
    QVector<s3IWidget*> out;
    if (s3IWidget* c = content())
        out.append(c);
    return out;
}

void s3ScrollArea::setHorizontalScrolling(bool on)
{
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // After the policy is set, since the minimum size depends on it.
    updateContentMinimumSize();
}

void s3ScrollArea::setVerticalScrolling(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateContentMinimumSize();
}

void s3ScrollArea::setContent(s3IWidget* content)
{
    QWidget* w = s3QWidgetOf(content);
    if (!w)
        return;
    // QScrollArea takes ownership, puts the widget below its viewport and deletes a different
    // content set before. The interface parent set at the end is the area itself, so that a climb
    // by parentIWidget() meets it.
    setWidget(w);
    updateContentMinimumSize();
    content->setParentIWidget(this);
}

s3IWidget* s3ScrollArea::content() const
{
    return s3IWidgetOf(const_cast<QWidget*>(widget()));
}

QSize s3ScrollArea::contentSize(bool flag) const
{
    s3IWidget* c = content();
    // A grid layout works out the size itself; other content is asked for its Qt size hint.
    if (c && c->gridLayout())
        return GridLayout::preferredSize(c, flag);
    const QWidget* w = widget();
    return w ? w->sizeHint() : QSize(0, 0);
}

QSize s3ScrollArea::layoutSizeHint(int width, int height, bool flag)
{
    // A plain QWidget without layout hints (-1, -1), which becomes 0 by 0 here. For the arguments
    // -1 means not given: content of 300 by 200 with width 250 and height -1 yields 250 by 200.
    QSize size = contentSize(flag).expandedTo(QSize(0, 0));
    if (width != -1)
        size.setWidth(width);
    if (height != -1)
        size.setHeight(height);
    return size;
}

void s3ScrollArea::resizeEvent(QResizeEvent* event)
{
    // The content may have grown since (panes read in later).
    updateContentMinimumSize();
    // Comes second, so that Qt places content and bars with the new minimum.
    s3Widget<s3ScrollAreaKind>::resizeEvent(event);
}

void s3ScrollArea::updateContentMinimumSize()
{
    QWidget* w = widget();
    if (!w)
        return;
    const QSize hint = contentSize(false);
    // The area resizes its content to the viewport, but not below this minimum. With vertical
    // scrolling only, content of 300 by 500 gets the minimum 0 by 500: its width follows the
    // viewport, and a bar appears once the viewport is lower than 500.
    w->setMinimumWidth(horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? hint.width() : 0);
    w->setMinimumHeight(verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded ? hint.height() : 0);
}

void s3ScrollArea::ensureWidgetVisible(s3IWidget* child)
{
    QWidget* port = viewport();
    QWidget* c = widget();
    QWidget* w = s3QWidgetOf(child);
    if (!port || !c || !w || w == c)
        return;
    const QRect viewRect = port->rect();
    // In viewport coordinates, so a child scrolled off to the top has a negative top. mapTo()
    // requires the child to lie below this viewport.
    const QRect childRect(w->mapTo(port, QPoint(0, 0)), w->size());
    QPoint target = childRect.center();
    int xMargin = 0;
    int yMargin = 0;
    bool scroll = false;
    if (childRect.left() < viewRect.left() || childRect.right() > viewRect.right()) {
        scroll = true;
        // A margin of half the viewport centres the target. A child wider than the viewport is
        // shown from its reading start instead: with a viewport of 200 and a child of 300 the
        // target lies 100 from the left edge, or from the right edge in a right-to-left layout.
        xMargin = viewRect.width() / 2;
        if (childRect.width() > viewRect.width())
            target.setX(w->layoutDirection() == Qt::RightToLeft ? childRect.right() - xMargin : childRect.left() + xMargin);
    }
    if (childRect.top() < viewRect.top() || childRect.bottom() > viewRect.bottom()) {
        scroll = true;
        const int step = m_singleStep.height();
        // With room for a step on both sides, the margin reaches from the child's centre to one
        // step past its edge: height 40 and step 20 give 40.
        if (viewRect.height() > childRect.height() + 2 * step) {
            yMargin = childRect.height() / 2 + step;
        } else {
            yMargin = viewRect.height() / 2;
            // Here one step fits, but not two. With viewport 100, child 70 and step 20 the target
            // moves down by (70 + 40 - 100) / 2 = 5, which leaves 20 below the child and 10 above.
            // A still higher child is shown from its top.
            if (viewRect.height() > childRect.height() + step)
                target.setY(childRect.center().y() + (childRect.height() + 2 * step - viewRect.height()) / 2);
            else
                target.setY(childRect.top() + yMargin);
        }
    }
    trace(s3String("s3ScrollArea::ensureWidgetVisible") + s3String("(%1) this = %2, viewportRect = %3, childRect = %4%5")
                                                              .arg(s3String::fromBool(true), s3String::hex(this), s3RectToString(viewRect), s3RectToString(childRect),
                                                                   scroll ? s3String() : s3String("  ok")));
    if (!scroll)
        return;
    // ensureVisible() expects a point of the content, not of the viewport.
    const QPoint inContent = c->mapFrom(port, target);
    ensureVisible(inContent.x(), inContent.y(), xMargin, yMargin);
    trace(s3String("s3ScrollArea::ensureWidgetVisible") + s3String("   ensureVisible()") + s3FormatKeyValue("x", inContent.x()) + s3FormatKeyValue("y", inContent.y()) + s3FormatKeyValue("xmargin", xMargin) + s3FormatKeyValue("ymargin", yMargin));
}

void s3ScrollArea::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    QScrollBar* bar = nullptr;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    // Plain page keys match here and move vertically; together with Ctrl they are left to the
    // horizontal branches below.
    if (event->matches(QKeySequence::MoveToPreviousPage)) {
        bar = verticalScrollBar();
        action = QAbstractSlider::SliderPageStepSub;
    } else if (event->matches(QKeySequence::MoveToNextPage)) {
        bar = verticalScrollBar();
        action = QAbstractSlider::SliderPageStepAdd;
    } else if (ctrl && event->key() == Qt::Key_Home) {
        bar = verticalScrollBar();
        action = QAbstractSlider::SliderToMinimum;
    } else if (ctrl && event->key() == Qt::Key_End) {
        bar = verticalScrollBar();
        action = QAbstractSlider::SliderToMaximum;
    } else if (ctrl && event->key() == Qt::Key_PageUp) {
        bar = horizontalScrollBar();
        action = QAbstractSlider::SliderPageStepSub;
    } else if (ctrl && event->key() == Qt::Key_PageDown) {
        bar = horizontalScrollBar();
        action = QAbstractSlider::SliderPageStepAdd;
    }
    // Other keys, the arrows among them, get Qt's own handling.
    if (action == QAbstractSlider::SliderNoAction) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // A key that cannot scroll goes on to the parent.
    event->ignore();
    if (!bar || !bar->isVisible())
        return;
    const bool forward = action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderToMaximum;
    // Only the end in the key's direction counts: at the maximum a forward key is passed on, while
    // a backward key still scrolls.
    if (forward ? bar->value() == bar->maximum() : bar->value() == bar->minimum())
        return;
    bar->triggerAction(action);
    event->accept();
}

void s3EnsureWidgetVisible(s3IWidget* widget)
{
    // Goes from the inside out, so an outer area measures the widget where the inner ones have
    // already moved it. The climb starts at the parent: a scroll area passed in is brought into
    // view, not scrolled itself.
    for (s3IWidget* p = s3ParentIWidgetOf(widget); p; p = p->parentIWidget()) {
        if (p->isWindow())
            break;
        if (s3ScrollArea* area = p->toScrollArea())
            area->ensureWidgetVisible(widget);
    }
}
