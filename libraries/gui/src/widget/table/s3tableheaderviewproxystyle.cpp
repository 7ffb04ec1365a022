/*
 * Paints a table's headings, label sections and corner button, and works out how much room a
 * heading needs for its sort arrow. drawControl sorts the requests: the corner button and section
 * backgrounds go to drawHeaderArea, whole headings go to drawHorizontalHeader, and the rest falls
 * back to the base style. drawHorizontalHeader calls drawControl again for its background, then
 * divides the remaining space between label and arrow. Table colours and sort keys are read from
 * the widgets at paint time, so the style keeps no copy that could go stale. Measuring and
 * painting share the same static size helpers and must keep doing so.
 */
#include "widget/table/s3tableheaderviewproxystyle.h"

#include "gdi/s3fontmetrics.h"
#include "gdi/s3styledrawing.h"
#include "gdi/s3webfontreader.h"
#include "widget/table/s3tablecolourset.h"
#include "widget/table/s3tableheaderview.h"
#include "widget/table/s3tableviewproxystyle.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QTableView>

namespace {

constexpr int kHeaderMargin = 4;

// The corner button has no type of its own to test for, so it is recognised by its place: a button
// that is a direct child of a table view.
bool isCornerButton(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && qobject_cast<const QTableView*>(button->parentWidget());
}

void line(QPainter* painter, const QRect& rect, const QColor& colour, bool bottom)
{
    // An invalid colour means "no line here"; drawHeaderArea relies on this for the areas whose
    // colours it leaves unset.
    if (!colour.isValid())
        return;
    if (bottom)
        s3DrawEdge(painter, rect, Qt::BottomEdge, colour, 1);
    else
        s3DrawTrailingEdge(painter, rect, colour, 1);
}

} // namespace

s3TableHeaderViewProxyStyle::s3TableHeaderViewProxyStyle() : s3CommonStyle(QStyleFactory::create(QStringLiteral("fusion"))) {}

void s3TableHeaderViewProxyStyle::polish(QWidget* widget)
{
    if (auto* header = qobject_cast<s3TableHeaderView*>(widget))
        header->setFrameShape(QFrame::NoFrame);
    s3CommonStyle::polish(widget);
}

int s3TableHeaderViewProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_HeaderMargin)
        return kHeaderMargin;
    return s3CommonStyle::pixelMetric(metric, option, widget);
}

void s3TableHeaderViewProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                              const QWidget* widget) const
{
    if (element == CE_Header && option && widget) {
        if (isCornerButton(widget)) {
            drawHeaderArea(element, option, painter, widget);
            return;
        }
        // Only the horizontal header carries sort arrows, so a vertical header's CE_Header goes on
        // to the base style. If the option is not a header option the cast yields null, and
        // drawHorizontalHeader then draws nothing.
        if (qobject_cast<const s3TableHorizontalHeaderView*>(widget)) {
            drawHorizontalHeader(qstyleoption_cast<const QStyleOptionHeader*>(option), painter, widget);
            return;
        }
    }
    if (element == CE_HeaderSection || element == CE_HeaderEmptyArea) {
        drawHeaderArea(element, option, painter, widget);
        return;
    }
    s3CommonStyle::drawControl(element, option, painter, widget);
}

void s3TableHeaderViewProxyStyle::drawHeaderArea(ControlElement element, const QStyleOption* option, QPainter* painter,
                                                 const QWidget* widget) const
{
    if (!option || !painter)
        return;
    const s3TableColourSet colours = s3TableColourSetOf(widget);
    const bool horizontal = option->state & State_Horizontal;
    // These start out invalid, and an invalid colour draws nothing, so each branch sets only the
    // parts its area shows.
    QColor fill, bottom, trailing;
    if (element == CE_Header) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        fill = button && button->isChecked() ? QPalette().color(QPalette::Highlight) : colours.headings;
        const auto* view = widget ? qobject_cast<const QTableView*>(widget->parentWidget()) : nullptr;
        // With no rows there is no label below the corner, so its bottom line takes the headings'
        // colour and continues their line.
        const bool noRows = view && view->verticalHeader() && view->verticalHeader()->count() == 0;
        bottom = noRows ? colours.gridHeadingsH : colours.gridCornerH;
        trailing = colours.gridCornerV;
    } else if (element == CE_HeaderSection) {
        fill = option->palette.color(QPalette::Button);
        bottom = horizontal ? colours.gridHeadingsH : colours.gridLabelsH;
        trailing = horizontal ? colours.gridHeadingsV : colours.gridLabelsV;
    } else if (horizontal) {
        fill = colours.headings;
        bottom = colours.gridHeadingsH;
    } else {
        // The space after the last label gets the table's background and no lines.
        fill = colours.tableBackground;
    }
    if (fill.isValid())
        s3FillGradient(painter, option->rect, s3ColorGradient(fill));
    line(painter, option->rect, bottom, true);
    line(painter, option->rect, trailing, false);
}

QString s3TableHeaderViewProxyStyle::sortIndicatorIconName(const QWidget* header, int section)
{
    const auto* h = qobject_cast<const s3TableHorizontalHeaderView*>(header);
    if (!h || section < 0)
        return QString();
    int cols[3];
    bool asc[3];
    h->sortColumns(cols[0], asc[0], cols[1], asc[1], cols[2], asc[2]);
    // The keys are tried in order, so a column named by two keys shows the earlier one. A column
    // that is the second key, descending, gives k = 1 and "sortdowncolumn1".
    for (int k = 0; k < 3; ++k)
        if (cols[k] == section)
            return QStringLiteral("%1column%2").arg(asc[k] ? QStringLiteral("sortup") : QStringLiteral("sortdown")).arg(k);
    return QString();
}

int s3TableHeaderViewProxyStyle::sortIconSize(const QFontMetrics& metrics)
{
    // One pixel less than the line, at least 16, rounded down to a multiple of 4: a line spacing
    // of 15 gives 16, and 24 gives 23 and then 20.
    return qMax(metrics.lineSpacing() - 1, 16) / 4 * 4;
}

int s3TableHeaderViewProxyStyle::sortIconArea(const QFontMetrics& metrics)
{
    return sortIconSize(metrics) + 2 * kHeaderMargin;
}

int s3TableHeaderViewProxyStyle::sortedSectionWidth(const QFont& font, const QString& text)
{
    // The label keeps its margin at the left, the arrow its area at the right.
    const QFontMetrics metrics(font);
    // With a line spacing of 15 the arrow area is 16 + 2 * 4 = 24, so a text 50 pixels wide needs
    // 4 + 50 + 1 + 24 = 79.
    return kHeaderMargin + metrics.horizontalAdvance(text) + 1 + sortIconArea(metrics);
}

void s3TableHeaderViewProxyStyle::drawHorizontalHeader(const QStyleOptionHeader* option, QPainter* painter,
                                                       const QWidget* header) const
{
    if (!option || !painter || !header)
        return;
    const QRegion clip = painter->clipRegion();
    const bool hadClip = painter->hasClipping();
    // In a column narrower than the arrow area the icon rectangle reaches past the section; this
    // clip keeps the arrow off the neighbouring heading.
    painter->setClipRect(option->rect, Qt::ReplaceClip);
    drawControl(CE_HeaderSection, option, painter, header);
    // Sorting shows in icons of the system's own, never in Qt's indicator.
    QRect textRect = subElementRect(SE_HeaderLabel, option, header);
    const QString iconName = sortIndicatorIconName(header, option->section);
    QRect iconRect;
    int h = 0, s = 0;
    if (!iconName.isEmpty()) {
        const QFontMetrics metrics(painter->font());
        h = metrics.lineSpacing();
        s = sortIconSize(metrics);
        const int area = sortIconArea(metrics);
        if (option->direction == Qt::RightToLeft) {
            iconRect = QRect(option->rect.left(), option->rect.top(), area, option->rect.height());
            textRect.setLeft(qMax(textRect.left(), iconRect.right() + 1));
        } else {
            // For a section from 0 to 99 with an area of 24, the label ends at 75 at the latest
            // and the icon gets 76 to 99. If the label ends earlier, the icon rectangle widens to
            // meet it.
            textRect.setRight(qMin(textRect.right(), option->rect.right() - area));
            iconRect = QRect(textRect.right() + 1, option->rect.top(), option->rect.right() - textRect.right(),
                             option->rect.height());
        }
        // Raises the arrow by half the difference between line and icon, as it is aligned to the
        // bottom: a line of 24 with an icon of 20 lifts it by 2.
        iconRect.setBottom(textRect.bottom() - (h - s) / 2);
    }
    // A very narrow column leaves no valid rectangle once the arrow has taken its area; the label
    // is then skipped and the arrow still drawn.
    if (textRect.isValid()) {
        QStyleOptionHeader copy(*option);
        copy.rect = textRect;
        const QFontMetrics metrics(painter->font());
        // A heading wider than its column shows its beginning and ends in "…".
        if (metrics.horizontalAdvance(copy.text) > textRect.width()) {
            copy.textAlignment = (copy.textAlignment & Qt::AlignVertical_Mask) | Qt::AlignLeft;
            copy.text = metrics.elidedText(copy.text, Qt::ElideRight, textRect.width());
        }
        s3CommonStyle::drawControl(CE_HeaderLabel, &copy, painter, header);
    }
    if (!iconName.isEmpty()) {
        const s3Pixmap icon = s3WebFontIconPixmap(s3WebFontReader::instance(), s3String(iconName),
                                                  option->palette.color(QPalette::ButtonText), QSize(s, s));
        if (!icon.isNull())
            drawItemPixmap(painter, iconRect, Qt::AlignHCenter | Qt::AlignBottom, icon);
    }
    // Without an earlier clip the saved region is empty, and setting it would suppress all later
    // painting, so clipping is switched off instead.
    if (hadClip)
        painter->setClipRegion(clip);
    else
        painter->setClipping(false);
}
