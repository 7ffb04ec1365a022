/*
 * Paints the table's cells and prepares the view when the style is applied to it. Each item goes
 * down in layers: the base style draws it in the cell less its grid lines, an edit cell then gets
 * its right margin covered and its mandatory marker, and the grid lines come last in the full
 * cell. Colours are looked up through the table that holds the widget, and an invalid colour
 * leaves out what it would paint.
 */
#include "widget/table/s3tableviewproxystyle.h"

#include "gdi/s3styledrawing.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tableitemdelegate.h"
#include "widget/table/s3tableview.h"

#include <core/s3themeconfig.h>

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionViewItem>

namespace {

// An edit cell is first swapped for its view, which knows its table directly. The walk up the
// parents serves other widgets and starts at the widget itself; a null widget gives null.
const s3Table* tableOf(const QWidget* widget)
{
    if (const auto* cell = qobject_cast<const s3EditCellWidget*>(widget))
        widget = cell->tableView();
    if (const auto* view = qobject_cast<const s3TableView*>(widget))
        return view->table();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* table = qobject_cast<const s3Table*>(w))
            return table;
    return nullptr;
}

const s3TableColourSet& emptyColourSet()
{
    // Static, because callers keep a reference to it after the return.
    static const s3TableColourSet colours;
    return colours;
}

// The colour set of the table that holds the widget, without a copy for the
// many cells of a paint.
const s3TableColourSet& coloursOf(const QWidget* widget)
{
    const s3Table* table = tableOf(widget);
    return table ? table->colourSet() : emptyColourSet();
}

} // namespace

s3TableColourSet s3TableColourSetOf(const QWidget* widget)
{
    return coloursOf(widget);
}

// The grid widths are read once, at construction. They are one pixel for any theme number but 0,
// so a 3 still gives 1.
s3TableViewProxyStyle::s3TableViewProxyStyle()
    : s3CommonStyle(QStyleFactory::create(QStringLiteral("fusion"))),
      m_gridLineWidthH(s3ThemeNumber(tableGridH) != 0 ? 1 : 0), m_gridLineWidthV(s3ThemeNumber(tableGridV) != 0 ? 1 : 0)
{
}

void s3TableViewProxyStyle::polish(QWidget* widget)
{
    if (auto* view = qobject_cast<s3TableView*>(widget)) {
        const s3TableColourSet colours = s3TableColourSetOf(view);
        // drawControl draws the grid lines itself, so the view's own grid has to stay off.
        view->setShowGrid(false);
        view->setTextMargin(5);
        QPalette p = view->palette();
        if (colours.tableBackground.isValid())
            p.setColor(QPalette::Base, colours.tableBackground);
        if (colours.border.isValid()) {
            p.setColor(view->foregroundRole(), colours.border);
            view->setFrameShape(QFrame::Box);
            view->setFrameShadow(QFrame::Plain);
            view->setLineWidth(frameLineWidth());
        }
        view->setPalette(p);
    }
    s3CommonStyle::polish(widget);
}

void s3TableViewProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                          const QWidget* widget) const
{
    if (element == PE_FrameFocusRect && option && painter) {
        painter->save();
        painter->setPen(QPen(m_focusFrameColor, 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // so both are pulled in to keep the frame inside the cell.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    s3CommonStyle::drawPrimitive(element, option, painter, widget);
}

QRect s3TableViewProxyStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    if (!option)
        return s3CommonStyle::subElementRect(element, option, widget);
    // The focus frame is the cell less its grid lines; the base would lay
    // the cell's text out only to find its own.
    if (element == SE_ItemViewItemFocusRect) {
        // With a one-pixel vertical line, a cell from 0 to 99 keeps 0 to 98, or 1 to 99 when laid
        // out right to left.
        QRect r = option->rect;
        if (option->direction == Qt::RightToLeft)
            r.setLeft(r.left() + m_gridLineWidthV);
        else
            r.setRight(r.right() - m_gridLineWidthV);
        r.setBottom(r.bottom() - m_gridLineWidthH);
        return r;
    }
    QRect r = s3CommonStyle::subElementRect(element, option, widget);
    if (element == SE_ItemViewItemText) {
        if (const auto* cell = qobject_cast<const s3EditCellWidget*>(widget)) {
            // The focus margin plus one counts as inset already there, so only the difference is
            // added: a text margin of 5 over a focus margin of 2 moves each side in by 2. A
            // smaller text margin changes nothing.
            const int d = cell->textMargin() - (pixelMetric(PM_FocusFrameHMargin, option, widget) + 1);
            if (d > 0)
                r.adjust(d, 0, -d, 0);
        }
    }
    return r;
}

void s3TableViewProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    if (element != CE_ItemViewItem || !item || !painter) {
        s3CommonStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The copy takes the smaller rectangle, while the option keeps the full one for the grid lines
    // below.
    QStyleOptionViewItem copy(*item);
    copy.rect = subElementRect(SE_ItemViewItemFocusRect, &copy, widget);
    s3CommonStyle::drawControl(element, &copy, painter, widget);
    const auto* cell = qobject_cast<const s3EditCellWidget*>(widget);
    if (cell) {
        // Text that runs into the right margin is covered.
        QRect strip = copy.rect;
        // Keeps the cover off the one-pixel focus frame.
        if (copy.state & State_HasFocus)
            strip.adjust(1, 1, -1, -1);
        // With a right edge of 98 and a margin of 5 the strip covers 94 to 98. The maximum keeps
        // it inside a cell narrower than the margin.
        strip.setLeft(qMax(strip.left(), strip.right() - cell->textMargin() + 1));
        QStyleOptionViewItem panel(copy);
        panel.rect = strip;
        s3CommonStyle::drawPrimitive(PE_PanelItemViewItem, &panel, painter, widget);
        if (cell->isMandatory())
            s3DrawMandatoryMarker(copy.rect, painter);
    }
    const s3TableColourSet& colours = coloursOf(widget);
    if (colours.gridH.isValid())
        s3DrawEdge(painter, option->rect, Qt::BottomEdge, colours.gridH, m_gridLineWidthH);
    if (colours.gridV.isValid())
        s3DrawTrailingEdge(painter, option->rect, colours.gridV, m_gridLineWidthV);
}
