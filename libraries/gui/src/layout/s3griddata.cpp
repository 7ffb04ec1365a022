/*
 * Supplies grids with their change counters, their pixel conversions and the layout record of each
 * parsed element. The two counters are shared by the whole process and only grow, so a grid
 * compares a remembered number with the current one. fromElement reads the attributes in a fixed
 * order in which later ones override earlier ones, using s3LayoutMetrics for sizes and indents.
 */
#include "layout/s3griddata.h"

#include "layout/s3layoutelement.h"

namespace {
quint64 g_layoutChanges = 0;
quint64 g_widgetsDeleted = 0;
} // namespace

quint64 s3LayoutChanges()
{
    return g_layoutChanges;
}

void s3NoteLayoutChange()
{
    ++g_layoutChanges;
}

quint64 s3WidgetsDeleted()
{
    return g_widgetsDeleted;
}

void s3NoteWidgetDeleted()
{
    // A deletion moves both counts, since it also changes what the grid reads of its children.
    ++g_widgetsDeleted;
    ++g_layoutChanges;
}

int s3LayoutMetrics::charsToPixels(int n) const
{
    if (n < 1)
        return 0;
    if (n <= 3)
        return n * widthOfM;
    // With the default metrics, 10 characters give 3 * 8 + 7 * 700 / 100 = 73 pixels. Multiplying
    // before dividing keeps the hundredths, and qint64 keeps the product from overflowing.
    return 3 * widthOfM + int((qint64(n - 3) * averageWidth100) / 100);
}

int s3LayoutMetrics::indentWord(const QString& word) const
{
    if (word == QLatin1String("SMALL"))
        return horzSpacing / 2;
    if (word == QLatin1String("NORMAL"))
        return horzSpacing;
    if (word == QLatin1String("MEDIUM"))
        return 2 * horzSpacing;
    // NONE and unknown words end up here alike.
    return 0;
}

s3GridData::~s3GridData() = default;

namespace {
// Containers and grid spaces sit flush in their cell; controls keep the normal
// distance to their left neighbour.
bool indentsByDefault(s3LayoutKind kind)
{
    switch (kind) {
    case s3LayoutKind::Pane:
    case s3LayoutKind::SplitV:
    case s3LayoutKind::SplitH:
    case s3LayoutKind::NoteBook:
    case s3LayoutKind::Page:
    case s3LayoutKind::GridSpace:
    case s3LayoutKind::FrameDialog:
    case s3LayoutKind::FrameMain:
        return false;
    default:
        return true;
    }
}
} // namespace

std::unique_ptr<s3GridData> s3GridData::fromElement(const s3LayoutElement& e, const s3LayoutMetrics& m)
{
    auto d = std::make_unique<s3GridData>();
    d->kind = e.kind;
    d->row = e.row;
    d->column = e.gridColumn;
    d->hSpan = qMax(1, e.span);
    d->vSpan = qMax(1, e.vSpan);
    d->help = e.text(s3LayoutAttr::HELP);
    d->helpCust = e.text(s3LayoutAttr::HELPCUST);
    if (const s3LayoutAttribute* span = e.find(s3LayoutAttr::HSPAN))
        d->spanToRightEdge = span->valueKind == s3LayoutAttribute::Word && span->text == QLatin1String("RIGHT");

    if (const s3LayoutAttribute* dim = e.find(s3LayoutAttr::DIM)) {
        const bool enlarge = e.has(s3LayoutAttr::ENLARGE);
        // A number of 0 or less leaves the hint at -1, meaning no wish. By default DIM 20,1 with
        // ENLARGE gives 143 + 8 = 151 by 16 + 5 = 21 pixels.
        if (dim->numbers[0] > 0)
            d->widthHint = m.charsToPixels(dim->numbers[0]) + (enlarge ? m.horzEnlarge : 0);
        if (dim->numbers[1] > 0)
            d->heightHint = m.linesToPixels(dim->numbers[1]) + (enlarge ? m.vertEnlarge : 0);
    }

    // The last match wins: RIGHT beats centring, centring beats LEFT, and the fill keywords
    // further down replace them all.
    if (e.has(s3LayoutAttr::LEFT))
        d->hAlign = Begin;
    if (e.has(s3LayoutAttr::HCENTER) || e.has(s3LayoutAttr::CENTER))
        d->hAlign = Center;
    if (e.has(s3LayoutAttr::RIGHT))
        d->hAlign = End;
    const s3String valign = e.text(s3LayoutAttr::VALIGN);
    if (valign == QLatin1String("TOP"))
        d->vAlign = Begin;
    else if (valign == QLatin1String("BOTTOM"))
        d->vAlign = End;
    if (e.has(s3LayoutAttr::FILL_BOTH) || e.has(s3LayoutAttr::FILL_HORIZONTAL)) {
        d->hAlign = Fill;
        d->grabH = true;
    }
    if (e.has(s3LayoutAttr::FILL_BOTH) || e.has(s3LayoutAttr::FILL_VERTICAL)) {
        d->vAlign = Fill;
        d->grabV = true;
    }

    int left = indentsByDefault(e.kind) ? m.horzSpacing : 0;
    // A given HINDENT replaces the default instead of adding to it, so NONE puts even a control
    // flush left. Negative numbers count as 0.
    if (const s3LayoutAttribute* h = e.find(s3LayoutAttr::HINDENT))
        left = h->valueKind == s3LayoutAttribute::Numbers ? qMax(0, h->numbers[0]) : m.indentWord(h->text);
    d->margins = QMargins(left, qMax(0, e.number(s3LayoutAttr::VINDENT, 0)), 0, 0);

    d->invisible = e.has(s3LayoutAttr::INVISIBLE);
    d->scope = e.text(s3LayoutAttr::SCOPE).trimmed();
    return d;
}
