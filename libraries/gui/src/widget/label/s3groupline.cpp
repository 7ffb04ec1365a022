/*
 * Keeps the title, font and width of a group line and paints it through the program's style. The
 * constructor decides once whether the line follows its parent: if so, the parent pane's size
 * signal leads to onParentSizeChanged, which recomputes the width from the right margin. The width
 * given at construction is the lower limit for that.
 */
#include "widget/label/s3groupline.h"

#include "gdi/s3commonstyle.h"
#include "gdi/s3font.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "widget/s3controlsupport.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionFrame>

s3GroupLine::s3GroupLine(s3IWidget* parent, const QRect& geometry, bool bar, int rightMargin)
    : s3Pane(parent), m_isBar(bar)
{
    QWidget::setFont(groupLineFont(s3ScreenFontDescriptor(), bar));
    setGeometry(geometry);
    setMinimumWidth(geometry.width());
    s3MakeControlHandler(s3ControlHandler::Pane, this, nullptr, false, false, false, nullptr);
    // A negative margin ends the setup here: following stays off and the parent's size signal is
    // not connected.
    if (rightMargin < 0)
        return;
    setFollowParent(true, rightMargin);
    if (s3Pane* pane = s3IWidget::toPane(parent))
        connect(pane, &s3Pane::signalSizeChanged, this, &s3GroupLine::onParentSizeChanged);
}

QFont s3GroupLine::groupLineFont(const s3RefFontDescriptor* descriptor, bool bar)
{
    const s3RefFont* ref = descriptor ? (bar ? descriptor->currentRefFont() : descriptor->refFont()) : nullptr;
    if (s3IsValidRefFont(ref))
        return *ref->font();
    QFont font = QApplication::font();
    font.setBold(bar);
    return font;
}

void s3GroupLine::setFollowParent(bool follow, int rightMargin)
{
    m_followParent = follow;
    m_rightMargin = rightMargin;
}

void s3GroupLine::setText(const s3String& title)
{
    m_title = title;
    m_title.trimBlanks();
    // The blanks keep the line from touching the title: "  Address " becomes " Address " for a
    // line and "Address" for a bar.
    if (!m_title.isEmpty() && !m_isBar)
        m_title = s3String(" %1 ").arg(m_title);
    update();
}

void s3GroupLine::onParentSizeChanged(int width)
{
    if (!m_followParent)
        return;
    const QRect g = geometry();
    // From right to left the right edge stays fixed and the left one moves, so the reported width
    // is not needed. With the right edge at 300 and a margin of 10, the width becomes 290 and the
    // line starts at 10.
    if (layoutDirection() == Qt::RightToLeft) {
        const int w = std::max(g.right() + 1 - m_rightMargin, minimumWidth());
        if (w != g.width())
            setGeometry(QRect(g.right() + 1 - w, g.top(), w, g.height()));
        return;
    }
    int p = width;
    // The parent's size hint counts when it is larger than the reported width. A result of 400
    // with the line at 20 and a margin of 10 gives a width of 370.
    if (s3IWidget* parent = static_cast<s3IWidget*>(this)->parentIWidget())
        p = std::max(p, parent->sizeHint().width());
    const int w = std::max(p - g.left() - m_rightMargin, minimumWidth());
    if (w != g.width())
        setGeometry(QRect(g.left(), g.top(), w, g.height()));
}

void s3GroupLine::paintEvent(QPaintEvent* event)
{
    if (dynamic_cast<const s3CommonStyle*>(QWidget::style())) {
        s3Pane::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    s3CommonStyle::drawGroupLine(&option, &painter, this);
}
