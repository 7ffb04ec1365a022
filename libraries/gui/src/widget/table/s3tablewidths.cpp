// Column widths: fitting columns to their texts and sharing the visible width
// among all columns.
#include "widget/table/s3table.h"

#include "model/s3eventmodel.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The widest line of a text.
int textWidth(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QStringRef& line : text.splitRef(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line.toString()));
    return widest;
}

} // namespace

// Goes back to the stored widths without measuring anything.
void s3Table::applyColumnWidths()
{
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, m_columns[size_t(c)].m_width);
}

// A maxLength of 0 or less takes the whole title; otherwise the cut comes before the split into
// lines, so a line break counts as a character. An empty title is measured as one space.
int s3Table::headingTextWidth(int logicalColumn, int maxLength) const
{
    const s3TableColumn* c = column(logicalColumn);
    if (!c)
        return 0;
    QString text = c->title();
    text.remove(QLatin1Char('\r'));
    if (maxLength > 0)
        text = text.left(maxLength);
    if (text.isEmpty())
        text = QStringLiteral(" ");
    return textWidth(QFontMetrics(headingFont()), text);
}

namespace {

// The widest of many cell texts in one font. Shaping a text costs far more
// than adding up its characters' advances. Each text gets a bound from above:
// its characters' advances plus the widening of each neighbouring pair (the
// pair's own shaped width over its two advances, narrowing pairs counted as
// nothing). For the characters of Latin texts, whose shaping is their
// advances, kerning by pairs and narrowing ligatures, the bound is never
// below the text's width; a text with any other character has no bound and
// is always shaped. A text is shaped only when its bound beats the widest
// shaped so far, and each distinct one once: a column of numbers of one
// length shapes one of them. The advances and pairs serve every column.
class CellTextWidths
{
public:
    // One column's widest so far and the texts it shaped.
    struct Column
    {
        int widest = 0;
        QSet<QString> shaped;
    };

    // -1 marks an advance as not measured yet; advance() never stores a negative one, so the two
    // cannot be confused.
    explicit CellTextWidths(const QFont& font) : m_metrics(font), m_exact(font) { m_advances.fill(-1); }

    // A text is taken where it lies: only one that may be the widest is copied.
    void take(Column& column, QStringView text)
    {
        if (isBlank(text))
            return;
        // A width is its shaped advance rounded; a bound that rounds to no
        // more than the widest cannot beat it (the small addition covers the
        // order of the additions).
        const qreal bound = boundOf(text);
        // With a widest of 40, a bound of 40.3 is skipped, while 40.6 rounds to 41 and gets the
        // text shaped. The test for kUnbounded has to come first, as that value is far too large
        // to round to an int.
        if (bound < kUnbounded && qRound(bound + 1.0 / 256) <= column.widest)
            return;
        const QString copy = text.toString();
        if (column.shaped.contains(copy))
            return;
        // Skipped texts need no entry: the widest only grows, so their bound would lose again.
        column.shaped.insert(copy);
        column.widest = qMax(column.widest, m_metrics.horizontalAdvance(copy));
    }

private:
    static constexpr qreal kUnbounded = std::numeric_limits<qreal>::max();
    // The upper limit 0x250 is also the size of m_advances, so the two must change together.
    // Control characters are left out, line breaks among them, and so is the soft hyphen.
    static bool simple(ushort u) { return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x250 && u != 0xAD); }
    qreal advance(ushort u)
    {
        // Indexes the array unchecked, so it may only be called for characters that simple()
        // accepts.
        qreal& known = m_advances[u];
        if (known < 0)
            known = qMax<qreal>(0, m_exact.horizontalAdvance(QString(QChar(u)))); // shaped, with the font's spacing
        return known;
    }
    float measurePair(ushort a, ushort b)
    {
        // Advances of 6 and 5 with a pair width of 12 give a widening of 1; a pair kerned to 10
        // gives 0, not -1, which keeps the sum a bound from above.
        const QChar both[2] = {QChar(a), QChar(b)};
        return float(qMax<qreal>(0, m_exact.horizontalAdvance(QString(both, 2)) - advance(a) - advance(b)));
    }
    qreal widening(ushort a, ushort b)
    {
        if (a < 256 && b < 256) {
            // The table of 65536 floats is allocated only when the first such pair turns up.
            if (m_pairs.empty())
                m_pairs.assign(size_t(1) << 16, std::numeric_limits<float>::quiet_NaN());
            // The reference survives measurePair, which fills m_advances but never touches
            // m_pairs. NaN is unequal even to itself, hence the test with isnan.
            float& known = m_pairs[(size_t(a) << 8) | b];
            if (std::isnan(known))
                known = measurePair(a, b);
            return known;
        }
        // The first character sits in the upper half, so the same two characters in the other
        // order have their own entry.
        const quint32 key = (quint32(a) << 16) | b;
        auto known = m_otherPairs.constFind(key);
        if (known == m_otherPairs.cend())
            known = m_otherPairs.insert(key, measurePair(a, b));
        return qreal(*known);
    }
    // As s3String::isBlank: nothing but white space up to the end or a NUL.
    static bool isBlank(QStringView text)
    {
        for (const QChar ch : text) {
            if (ch.isNull())
                return true;
            if (!ch.isSpace())
                return false;
        }
        return true;
    }
    qreal boundOf(QStringView text)
    {
        qreal bound = 0;
        // Zero stands for no character before; simple() rejects a real zero, so the two cannot be
        // mixed up.
        ushort previous = 0;
        for (const QChar ch : text) {
            const ushort u = ch.unicode();
            if (!simple(u))
                return kUnbounded;
            bound += advance(u);
            if (previous)
                bound += widening(previous, u);
            previous = u;
        }
        return bound;
    }

    // The whole-pixel metrics give the widths that count, the fractional ones the parts of a
    // bound, where rounding every character would add up to an error.
    QFontMetrics m_metrics;
    QFontMetricsF m_exact;
    std::array<qreal, 0x250> m_advances;
    std::vector<float> m_pairs;         // by (first << 8) | second for characters below 256; NaN: not measured yet
    QHash<quint32, float> m_otherPairs; // pairs with a Latin Extended character: sparse, so hashed
};

// The columns whose cell texts cellTextWidth measures.
bool measuresCellTexts(const s3TableColumn* c)
{
    // Both cellTextWidth and measureCellTextsAhead ask here, so they agree on which columns have
    // no text width: those refused here count as 0.
    return c != nullptr && c->maxChar() != 0 && !c->isPassword();
}

} // namespace

// The views point into a buffer kept per thread and shared by all tables, so they hold only until
// the next call on the same thread. Each text stands at the position of its column in the list; a
// column that does not exist gives an empty text.
void s3Table::cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const
{
    thread_local std::vector<s3String> held;
    held.resize(logicalColumns.size());
    texts.resize(logicalColumns.size());
    for (size_t i = 0; i < logicalColumns.size(); ++i) {
        const s3TableColumn* c = column(logicalColumns[i]);
        held[i] = c != nullptr ? cellTextForColumn(row, logicalColumns[i], *c) : s3String();
        texts[i] = QStringView(static_cast<const QString&>(held[i]));
    }
}

// A negative lastRow means up to the last row, and both ends are cut to the rows there are. An
// empty range gives 0.
int s3Table::cellTextWidth(int logicalColumn, int firstRow, int lastRow) const
{
    const s3TableColumn* c = column(logicalColumn);
    if (!measuresCellTexts(c))
        return 0;
    // Only a request for all rows may be answered from the widths measured ahead. One for a single
    // row, as computeColumnWidths makes for the combo box row, is always measured.
    if (firstRow <= 0 && lastRow < 0 && size_t(logicalColumn) < m_cellWidthsAhead.size() &&
        m_cellWidthsAhead[size_t(logicalColumn)] >= 0)
        return m_cellWidthsAhead[size_t(logicalColumn)];
    const int from = qMax(firstRow, 0);
    const int to = lastRow < 0 ? lastRowIndex() : qMin(lastRow, lastRowIndex());
    CellTextWidths widths(cellFont());
    CellTextWidths::Column widest;
    for (int row = from; row <= to; ++row) {
        const s3String text = cellTextForColumn(row, logicalColumn, *c);
        widths.take(widest, QStringView(static_cast<const QString&>(text)));
    }
    return widest.widest;
}

void s3Table::measureCellTextsAhead(const std::vector<int>& logicalColumns) const
{
    // Clearing comes before everything else, so a call with an empty list just drops the stored
    // widths.
    m_cellWidthsAhead.clear();
    std::vector<int> measured;
    for (int c : logicalColumns)
        if (measuresCellTexts(column(c)))
            measured.push_back(c);
    if (measured.empty())
        return;
    // Columns outside the list keep -1, which tells cellTextWidth to measure them itself.
    m_cellWidthsAhead.assign(size_t(columnCount()), -1);
    if (measured.empty())
        return;
    // One read a row instead of one a cell: the native grid gives a row's
    // cells in one message.
    CellTextWidths widths(cellFont());
    // The widest is kept per column, while the advances and pairs in widths are shared by all of
    // them.
    std::vector<CellTextWidths::Column> widest(measured.size());
    std::vector<QStringView> texts;
    const int last = lastRowIndex();
    for (int row = 0; row <= last; ++row) {
        cellTextsOfRow(row, measured, texts);
        for (size_t i = 0; i < measured.size(); ++i)
            widths.take(widest[i], texts[i]);
    }
    for (size_t i = 0; i < measured.size(); ++i)
        m_cellWidthsAhead[size_t(measured[i])] = widest[i].widest;
}

namespace {
// Forgets the widths measured ahead however the automatic widths end.
struct ForgetCellWidths
{
    const s3Table* table;
    // The empty list clears the store. Without this, a later cellTextWidth over all rows would
    // return widths of texts that may have changed since.
    ~ForgetCellWidths() { table->measureCellTextsAhead({}); }
};
} // namespace

// Gives the width that fits the cells and the one that also fits the whole heading. With a padding
// of 4, cells 30 wide, a heading 50 wide and its first three characters 20 wide, the results are
// 34 and 54.
bool s3Table::computeColumnWidths(int logicalColumn, int& widthHeadingExcluded, int& widthHeadingIncluded) const
{
    const s3TableColumn* c = column(logicalColumn);
    if (!c)
        return false;
    const int p = cellPadding();
    int w = 0;
    if (c->isCheckBox() || c->isButtonLike()) {
        // The padding is taken off here because it is added again below: the column ends up at
        // m_defaultLabelWidth unless its heading needs more.
        w = m_defaultLabelWidth - p;
    } else {
        w = cellTextWidth(logicalColumn, 0, -1);
        // The text in the combo box row shares its cell with the button, so it is measured again
        // with the button's width added. A row outside the table is ignored.
        if (m_comboBoxRow >= 0 && m_comboBoxRow < rowCount()) {
            const int comboWidth = cellTextWidth(logicalColumn, m_comboBoxRow, m_comboBoxRow) + m_comboBoxButtonWidth;
            w = qMax(w, comboWidth);
        }
        w += c->m_extraWidth;
    }
    // Even the narrower result leaves room for the first three characters of the heading.
    w = qMax(w, headingTextWidth(logicalColumn, 3));
    widthHeadingExcluded = w + p;
    const int h = headingTextWidth(logicalColumn, 0);
    widthHeadingIncluded = h > w ? h + p : widthHeadingExcluded;
    // Without rows there are no cells to fit, so the heading alone decides both widths.
    if (rowCount() == 0)
        widthHeadingExcluded = widthHeadingIncluded;
    return true;
}

// The model's hint goes before measuring. It is taken into local variables, so a refused hint
// leaves the caller's values untouched.
bool s3Table::columnWidthHook(int logicalColumn, int& widthHeadingExcluded, int& widthHeadingIncluded) const
{
    if (s3EventModel* model = eventModel()) {
        int excluded = 0, included = 0;
        if (model->columnWidthHint(logicalColumn, excluded, included)) {
            widthHeadingExcluded = excluded;
            widthHeadingIncluded = included;
            return true;
        }
    }
    return computeColumnWidths(logicalColumn, widthHeadingExcluded, widthHeadingIncluded);
}

// A column of -1 means all columns; other numbers out of range do nothing. Hidden columns are
// skipped. A column goes back to its stored width on a reset, or when it is neither adjustable nor
// a check box or button; otherwise it is fitted to its contents.
void s3Table::resizeColumnWidth(int logicalColumn, bool resetDefaultWidth, Qt::KeyboardModifiers modifiers)
{
    const bool traced = glob::testFlag(420);
    if (traced)
        glob::traceLine(s3String("s3Table::resizeColumnWidth") + s3String("(%1)").arg(s3FormatKeyValue("logicalColumnIndex", logicalColumn) +
                                                                                      s3FormatKeyValue("resetDefaultWidth", resetDefaultWidth)));
    if (logicalColumn < -1 || logicalColumn >= columnCount())
        return;
    const int first = logicalColumn < 0 ? 0 : logicalColumn;
    const int last = logicalColumn < 0 ? columnCount() - 1 : logicalColumn;
    bool includeHeading = false;
    if (!resetDefaultWidth) {
        includeHeading = glob::userOptions()->useHeadingInGetMinColWidth;
        // Ctrl and Shift together turn the user's option round for this one call.
        if ((modifiers & Qt::ShiftModifier) && (modifiers & Qt::ControlModifier))
            includeHeading = !includeHeading;
    }
    if (traced)
        glob::traceLine(s3String("s3Table::resizeColumnWidth") + s3String("()") + s3FormatKeyValue("includeHeading", includeHeading));
    setRedraw(false);
    for (int c = first; c <= last; ++c) {
        const s3TableColumn& col = m_columns[size_t(c)];
        if (col.m_hidden)
            continue;
        if (!resetDefaultWidth && (col.m_adjustable || col.isCheckBox() || col.isButtonLike())) {
            int excluded = 0, included = 0;
            // When no width can be found the column stays as it is.
            if (columnWidthHook(c, excluded, included))
                setColumnWidth(c, includeHeading ? included : excluded);
        } else {
            setColumnWidth(c, col.m_width);
        }
        if (traced)
            glob::traceLine(s3String("   [%1] = %2").arg(QString::number(c), QString::number(columnWidth(c))));
    }
    setRedraw(true);
}

void s3Table::resizeColumnByDoubleClick(int logicalColumn, Qt::KeyboardModifiers modifiers)
{
    // Alt, or a click that belongs to no column, widens the action to all columns.
    if ((modifiers & Qt::AltModifier) || !column(logicalColumn))
        logicalColumn = -1;
    // Shift alone resets to the stored widths. With Ctrl added it is a fit again, and
    // resizeColumnWidth then reads the pair as turning the heading option round.
    const bool reset = (modifiers & Qt::ShiftModifier) && !(modifiers & Qt::ControlModifier);
    resizeColumnWidth(logicalColumn, reset, modifiers);
}

// Works in three steps on m_widthAdjusted and touches the real widths only at the end. First,
// columns whose width is settled are taken out of widthRemaining, and the needs of the others are
// summed up. Then those others get the most generous of three widths whose sum still fits: stored,
// with heading, or without heading. Last, the pixels left over are shared among the columns that
// may still grow.
void s3Table::autoAdjustColumns(bool adjustEditable, bool resetEditable, bool newMode)
{
    if (glob::testFlag(291))
        return;
    const bool traced = glob::testFlag(420);
    s3StopWatch watch;
    watch.start();
    // May be zero or negative in a narrow table; then no sum fits below and the open columns get
    // their minimum.
    int widthRemaining = contentsWidth() - labelWidth() - verticalScrollBarWidth();
    int requiredDefault = 0, requiredExcluded = 0, requiredIncluded = 0;
    // The text columns the loop below measures, all in one pass over the rows.
    std::vector<int> measured;
    for (int c = 0; c < columnCount(); ++c) {
        const s3TableColumn& col = m_columns[size_t(c)];
        // With newMode, columns that are read-only just outside the edit modes count as editable
        // too.
        const bool editable = !col.m_readOnly && (!col.m_readOnlyOutsideEditModes || newMode);
        const bool adjust = !(col.isTextEditable() && editable) || adjustEditable;
        // Follows the conditions under which the main loop asks for a width. A column missed here
        // would still come out right, but at the price of its own pass over the rows.
        if (!col.m_hidden && adjust && col.m_adjustable && !col.isCheckBox() && !col.isButtonLike())
            measured.push_back(c);
    }
    measureCellTextsAhead(measured);
    const ForgetCellWidths forget{this};
    if (traced)
        glob::traceLine(s3String("s3Table::autoAdjustColumns") +
                        s3String("(%1)").arg(s3FormatKeyValue("newMode", newMode) + s3FormatKeyValue("resetEditable", resetEditable) +
                                             s3FormatKeyValue("adjustEditable", adjustEditable) +
                                             s3FormatKeyValue("contentsWidth()", contentsWidth()) +
                                             s3FormatKeyValue("labelWidth()", labelWidth()) +
                                             s3FormatKeyValue("widthRemaining", widthRemaining)));
    for (int c = 0; c < columnCount(); ++c) {
        s3TableColumn& col = m_columns[size_t(c)];
        // Columns start as settled with a width of 0, which means hands off when the widths are
        // set at the end. Only those that compete for the space are opened again.
        col.m_done = true;
        col.m_widthAdjusted = 0;
        if (col.m_hidden) {
            if (traced)
                glob::traceLine(s3String("   [%1] stashed").arg(c));
            continue;
        }
        bool adjust = true;
        bool reset = false;
        const bool editable = !col.m_readOnly && (!col.m_readOnlyOutsideEditModes || newMode);
        if (col.isTextEditable() && editable) {
            adjust = adjustEditable;
            reset = resetEditable;
        }
        if (adjust) {
            // A column that may not be adjusted is put back to its stored width instead.
            if (!col.m_adjustable && !col.isCheckBox() && !col.isButtonLike()) {
                reset = true;
            } else {
                int excluded = 0, included = 0;
                if (columnWidthHook(c, excluded, included)) {
                    col.m_widthHeadingExcluded = excluded;
                    col.m_widthHeadingIncluded = included;
                    // A stored width of 50 with cells that need 80 is settled at 80 at once. A
                    // column whose stored width is enough stays open, as it could be narrowed if
                    // space runs short.
                    if (col.m_width < excluded) {
                        col.m_widthAdjusted = excluded;
                        widthRemaining -= excluded;
                    } else {
                        col.m_done = false;
                        requiredDefault += col.m_width;
                        requiredExcluded += excluded;
                        requiredIncluded += included;
                    }
                }
                // Fitting wins over resetEditable when both flags apply to a column.
                reset = false;
            }
        }
        if (reset) {
            col.m_widthAdjusted = col.m_width;
            widthRemaining -= col.m_width;
        } else if (!adjust) {
            // Neither fitted nor reset: the column keeps its present width, which still uses up
            // space.
            widthRemaining -= columnWidth(c);
        }
        if (traced)
            glob::traceLine(s3String("   [%1]%2").arg(QString::number(c), s3FormatKeyValue("type", QString(col.cellTypeName())) + s3FormatKeyValue("title", QString(col.title())) + s3FormatKeyValue("widthDefault", col.m_width) + s3FormatKeyValue("widthHeadingExcluded", col.m_widthHeadingExcluded) + s3FormatKeyValue("widthHeadingIncluded", col.m_widthHeadingIncluded) + s3FormatKeyValue("reset", reset) + s3FormatKeyValue("adjust", adjust)));
    }
    const bool includeHeading = glob::userOptions()->useHeadingInGetMinColWidth;
    int remainingColumns = 0;
    int widthTotal = 0;
    if (traced)
        glob::traceLine(s3String("s3Table::autoAdjustColumns") +
                        s3String("() #2%1").arg(s3FormatKeyValue("widthRequiredDefault", requiredDefault) +
                                                s3FormatKeyValue("widthRequiredHeadingExcluded", requiredExcluded) +
                                                s3FormatKeyValue("widthRequiredHeadingIncluded", requiredIncluded) +
                                                s3FormatKeyValue("widthRemaining", widthRemaining) +
                                                s3FormatKeyValue("includeHeading", includeHeading)));
    for (s3TableColumn& col : m_columns) {
        if (col.m_done)
            continue;
        col.m_done = true;
        // With 300 left and sums of 400 stored, 320 with and 250 without headings, the columns get
        // the width without heading and 50 stay to be shared, unless the option asks for headings.
        // The comparisons are strict, so a sum that fits exactly falls to the next case.
        if (requiredDefault < widthRemaining) {
            col.m_widthAdjusted = col.m_width;
        } else if (requiredIncluded < widthRemaining) {
            col.m_widthAdjusted = col.m_widthHeadingIncluded;
            // Opened again because it is still below its stored width and may grow in the sharing
            // below.
            if (col.m_widthAdjusted < col.m_width) {
                col.m_done = false;
                ++remainingColumns;
            }
        } else if (requiredExcluded < widthRemaining && !includeHeading) {
            col.m_widthAdjusted = col.m_widthHeadingExcluded;
            if (col.m_widthAdjusted < col.m_widthHeadingIncluded) {
                col.m_done = false;
                ++remainingColumns;
            }
        } else {
            // Not even the minimum is sure to fit here, but the columns are not squeezed further,
            // so the table may get wider than its view.
            col.m_widthAdjusted = includeHeading ? col.m_widthHeadingIncluded : col.m_widthHeadingExcluded;
        }
        widthTotal += col.m_widthAdjusted;
    }
    // Has to be taken before widthTotal is subtracted, as it repeats the comparison made in the
    // loop above. It picks how far columns may grow: to the stored width, or only to the width
    // with heading.
    const bool expandToDefault = requiredIncluded < widthRemaining;
    widthRemaining -= widthTotal;
    bool again = remainingColumns > 0;
    // Another round follows only if a column reached its limit, so each repeat has fewer open
    // columns and the loop ends. With 50 to share and two columns lacking 10 and 60, the first
    // round offers 25 each: one takes its 10, the other 25. The second round gives the remaining
    // 15 to the latter.
    while (again && remainingColumns > 0) {
        again = false;
        const int widthToAdd = widthRemaining / remainingColumns;
        if (traced)
            glob::traceLine(s3String("s3Table::autoAdjustColumns") +
                            s3String("()%1").arg(s3FormatKeyValue("widthToAdd", widthToAdd) + s3FormatKeyValue("widthRemaining", widthRemaining) +
                                                 s3FormatKeyValue("nColsRemaining", remainingColumns) +
                                                 s3FormatKeyValue("expandToDefault", expandToDefault)));
        // Less than one pixel a column is left; such a remainder of the division stays unused.
        if (widthToAdd <= 0)
            break;
        for (s3TableColumn& col : m_columns) {
            if (col.m_done)
                continue;
            const int limit = expandToDefault ? col.m_width : col.m_widthHeadingIncluded;
            // Only the part up to the limit is charged, so what the column could not take goes to
            // the others.
            if (col.m_widthAdjusted + widthToAdd > limit) {
                widthRemaining -= limit - col.m_widthAdjusted;
                col.m_widthAdjusted = limit;
                col.m_done = true;
                --remainingColumns;
                again = true;
            } else {
                col.m_widthAdjusted += widthToAdd;
                widthRemaining -= widthToAdd;
            }
        }
    }
    if (glob::testFlag(203))
        glob::traceLine(s3String("s3Table::autoAdjustColumns") + s3String("() t = %1 ms").arg(watch.elapsed()));
    setRedraw(false);
    // Zero marks hidden columns, those left at their present width and those for which no width
    // was found.
    for (int c = 0; c < columnCount(); ++c)
        if (m_columns[size_t(c)].m_widthAdjusted > 0)
            setColumnWidth(c, m_columns[size_t(c)].m_widthAdjusted);
    setRedraw(true);
    if (traced) {
        glob::traceLine(s3String("s3Table::autoAdjustColumns") + s3String("() End"));
        int total = 0;
        for (int c = 0; c < columnCount(); ++c) {
            total += columnWidth(c);
            glob::traceLine(s3String("   [%1] = %2").arg(QString::number(c), QString::number(columnWidth(c))));
        }
        glob::traceLine(s3FormatKeyValue("widthTotal", total) + s3FormatKeyValue("widthRemaining", widthRemaining));
    }
}

// Adds the stored widths, not those on the screen, to the same label and scroll bar parts that
// autoAdjustColumns takes off the contents width.
int s3Table::preferredWidth() const
{
    int width = labelWidth() + verticalScrollBarWidth();
    for (const s3TableColumn& c : m_columns)
        width += c.m_width;
    return width;
}
