// Column widths: fitting columns to their texts and sharing the visible width
// among all columns.
#include "widget/table/s3table.h"

#include "model/s3eventmodel.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <QFontMetrics>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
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

void s3Table::applyColumnWidths()
{
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, m_columns[size_t(c)].m_width);
}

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

int s3Table::cellTextWidth(int logicalColumn, int firstRow, int lastRow) const
{
    const s3TableColumn* c = column(logicalColumn);
    if (!c || c->maxChar() == 0)
        return 0;
    const int from = qMax(firstRow, 0);
    const int to = lastRow < 0 ? lastRowIndex() : qMin(lastRow, lastRowIndex());
    if (c->isPassword())
        return 0;
    const QFontMetrics metrics(cellFont());
    // Shaping a text costs far more than adding up its characters' advances,
    // which bound its width from above (shaping only narrows it: kerning,
    // ligatures; a little room covers the rare pair that kerns apart). The
    // texts are shaped widest bound first, each distinct one once, and once no
    // bound left can beat the widest shaped text, the rest need no shaping.
    std::array<int, 256> latin;
    latin.fill(-1);
    QHash<QChar, int> others;
    const auto advance = [&](QChar ch) {
        if (ch.unicode() < 256) {
            int& known = latin[ch.unicode()];
            if (known < 0)
                known = qMax(0, metrics.horizontalAdvance(ch));
            return known;
        }
        auto known = others.constFind(ch);
        if (known == others.cend())
            known = others.insert(ch, qMax(0, metrics.horizontalAdvance(ch)));
        return *known;
    };
    std::vector<std::pair<int, int>> byBound; // bound, row
    byBound.reserve(size_t(qMax(0, to - from + 1)));
    for (int row = from; row <= to; ++row) {
        const s3String text = cellTextForColumn(row, logicalColumn, *c);
        if (text.isBlank())
            continue;
        int bound = 0;
        for (const QChar ch : text) {
            if (ch.isSurrogate()) {
                // A character outside the basic plane has no advance of its own half: always shaped.
                bound = std::numeric_limits<int>::max() / 2;
                break;
            }
            bound += advance(ch);
        }
        byBound.emplace_back(bound, row);
    }
    std::sort(byBound.begin(), byBound.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const int slack = qMax(2, metrics.averageCharWidth() / 2);
    QSet<QString> shaped;
    int widest = 0;
    for (const auto& [bound, row] : byBound) {
        if (bound + slack <= widest)
            break;
        const s3String text = cellTextForColumn(row, logicalColumn, *c);
        if (shaped.contains(text))
            continue;
        shaped.insert(text);
        widest = qMax(widest, metrics.horizontalAdvance(text));
    }
    return widest;
}

bool s3Table::computeColumnWidths(int logicalColumn, int& widthHeadingExcluded, int& widthHeadingIncluded) const
{
    const s3TableColumn* c = column(logicalColumn);
    if (!c)
        return false;
    const int p = cellPadding();
    int w = 0;
    if (c->isCheckBox() || c->isButtonLike()) {
        w = m_defaultLabelWidth - p;
    } else {
        w = cellTextWidth(logicalColumn, 0, -1);
        if (m_comboBoxRow >= 0 && m_comboBoxRow < rowCount()) {
            const int comboWidth = cellTextWidth(logicalColumn, m_comboBoxRow, m_comboBoxRow) + m_comboBoxButtonWidth;
            w = qMax(w, comboWidth);
        }
        w += c->m_extraWidth;
    }
    w = qMax(w, headingTextWidth(logicalColumn, 3));
    widthHeadingExcluded = w + p;
    const int h = headingTextWidth(logicalColumn, 0);
    widthHeadingIncluded = h > w ? h + p : widthHeadingExcluded;
    if (rowCount() == 0)
        widthHeadingExcluded = widthHeadingIncluded;
    return true;
}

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
    if ((modifiers & Qt::AltModifier) || !column(logicalColumn))
        logicalColumn = -1;
    const bool reset = (modifiers & Qt::ShiftModifier) && !(modifiers & Qt::ControlModifier);
    resizeColumnWidth(logicalColumn, reset, modifiers);
}

void s3Table::autoAdjustColumns(bool adjustEditable, bool resetEditable, bool newMode)
{
    if (glob::testFlag(291))
        return;
    const bool traced = glob::testFlag(420);
    s3StopWatch watch;
    watch.start();
    int widthRemaining = contentsWidth() - labelWidth() - verticalScrollBarWidth();
    int requiredDefault = 0, requiredExcluded = 0, requiredIncluded = 0;
    if (traced)
        glob::traceLine(s3String("s3Table::autoAdjustColumns") +
                        s3String("(%1)").arg(s3FormatKeyValue("newMode", newMode) + s3FormatKeyValue("resetEditable", resetEditable) +
                                             s3FormatKeyValue("adjustEditable", adjustEditable) +
                                             s3FormatKeyValue("contentsWidth()", contentsWidth()) +
                                             s3FormatKeyValue("labelWidth()", labelWidth()) +
                                             s3FormatKeyValue("widthRemaining", widthRemaining)));
    for (int c = 0; c < columnCount(); ++c) {
        s3TableColumn& col = m_columns[size_t(c)];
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
            if (!col.m_adjustable && !col.isCheckBox() && !col.isButtonLike()) {
                reset = true;
            } else {
                int excluded = 0, included = 0;
                if (columnWidthHook(c, excluded, included)) {
                    col.m_widthHeadingExcluded = excluded;
                    col.m_widthHeadingIncluded = included;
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
                reset = false;
            }
        }
        if (reset) {
            col.m_widthAdjusted = col.m_width;
            widthRemaining -= col.m_width;
        } else if (!adjust) {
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
        if (requiredDefault < widthRemaining) {
            col.m_widthAdjusted = col.m_width;
        } else if (requiredIncluded < widthRemaining) {
            col.m_widthAdjusted = col.m_widthHeadingIncluded;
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
            col.m_widthAdjusted = includeHeading ? col.m_widthHeadingIncluded : col.m_widthHeadingExcluded;
        }
        widthTotal += col.m_widthAdjusted;
    }
    const bool expandToDefault = requiredIncluded < widthRemaining;
    widthRemaining -= widthTotal;
    bool again = remainingColumns > 0;
    while (again && remainingColumns > 0) {
        again = false;
        const int widthToAdd = widthRemaining / remainingColumns;
        if (traced)
            glob::traceLine(s3String("s3Table::autoAdjustColumns") +
                            s3String("()%1").arg(s3FormatKeyValue("widthToAdd", widthToAdd) + s3FormatKeyValue("widthRemaining", widthRemaining) +
                                                 s3FormatKeyValue("nColsRemaining", remainingColumns) +
                                                 s3FormatKeyValue("expandToDefault", expandToDefault)));
        if (widthToAdd <= 0)
            break;
        for (s3TableColumn& col : m_columns) {
            if (col.m_done)
                continue;
            const int limit = expandToDefault ? col.m_width : col.m_widthHeadingIncluded;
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

int s3Table::preferredWidth() const
{
    int width = labelWidth() + verticalScrollBarWidth();
    for (const s3TableColumn& c : m_columns)
        width += c.m_width;
    return width;
}
