#include "widget/table/s3tablemodel.h"

#include "widget/s3servicefunctions.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"

#include <core/s3color.h>
#include <core/s3testausproxy.h>

#include <QApplication>
#include <QPalette>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

constexpr int kTipRole = Qt::UserRole;
const QChar kBullet(0x25CF);

// A string of ours as the view the text store takes.
inline QStringView viewOf(const QString& text)
{
    return QStringView(text);
}

// Equal texts, told by their shared data first.
// Values are short and differ early: four units at a time in line, no call.
inline bool sameText(const QString& a, const QString& b)
{
    const int n = a.size();
    if (n != b.size())
        return false;
    const char* x = reinterpret_cast<const char*>(a.constData());
    const char* y = reinterpret_cast<const char*>(b.constData());
    if (x == y)
        return true;
    const size_t bytes = size_t(n) * sizeof(QChar);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        quint64 u, v;
        std::memcpy(&u, x + i, 8);
        std::memcpy(&v, y + i, 8);
        if (u != v)
            return false;
    }
    for (; i < bytes; i += 2)
        if (reinterpret_cast<const QChar*>(x + i)->unicode() != reinterpret_cast<const QChar*>(y + i)->unicode())
            return false;
    return true;
}

// Puts a per-row array's first rows into a new order (element i of order
// names the entry that comes to place i) by way of spare, an array as long
// holding empty entries, and the arrays change places. The entries are
// relocatable (a string is its data pointer): each moves as bytes, read once
// from its old place, and the old places are made empty again in one pass,
// so that spare comes back empty for the next column. An array whose entries
// are all equal (flags nobody set) stays as it is.
template <class Array>
void permuteInto(Array& values, const QVector<int>& order, Array& spare)
{
    using T = std::remove_reference_t<decltype(values[0])>;
    static_assert(QTypeInfo<T>::isRelocatable, "entries are moved as bytes");
    const int n = order.size();
    if (values.size() < n || n < 2)
        return;
    const T* a = values.constData();
    if constexpr (std::is_trivially_copyable_v<T>)
        if (std::memcmp(a, a + 1, size_t(n - 1) * sizeof(T)) == 0)
            return;
    if (spare.size() != values.size()) {
        spare.clear();
        spare.resize(values.size());
    }
    T* from = values.data();
    T* to = spare.data();
    for (int i = 0; i < n; ++i)
        std::memcpy(static_cast<void*>(to + i), static_cast<const void*>(from + order[i]), sizeof(T));
    for (int i = 0; i < n; ++i)
        new (from + i) T();
    for (int i = n; i < values.size(); ++i)
        std::swap(to[i], from[i]);
    values.swap(spare);
}

} // namespace

void s3MandatoryCounter::setCount(int count)
{
    if (m_target) {
        if (m_count == 0 && count > 0)
            m_target->setMandatoryIndicatorOnNoteBookPage(true);
        else if (m_count >= 1 && count <= 0)
            m_target->setMandatoryIndicatorOnNoteBookPage(false);
    }
    m_count = qMax(count, 0);
}

s3TableModel::s3TableModel(s3TableQt* table) : QAbstractTableModel(table), m_table(table), m_mandatory(table) {}

s3TableModel::~s3TableModel() = default;

void s3TableModel::setColumns(const std::vector<s3TableColumn>* columns)
{
    m_columns = columns;
    columnsChanged();
}

void s3TableModel::columnsChanged()
{
    const size_t count = m_columns ? m_columns->size() : 0;
    if (count <= m_data.size())
        return;
    // Columns come before rows; a late one still gets an empty cell per row.
    const int first = int(m_data.size());
    beginInsertColumns(QModelIndex(), first, int(count) - 1);
    m_data.resize(count);
    for (size_t c = size_t(first); c < count; ++c)
        if (m_compact)
            m_data[c].texts.resize(m_length);
        else
            m_data[c].strings.resize(m_length);
    endInsertColumns();
}

void s3TableModel::reset()
{
    beginResetModel();
    endResetModel();
}

int s3TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_announced;
}

int s3TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_data.size());
}

void s3TableModel::announceHeldRows()
{
    // A view that reads cells while it hears of the rows (their tips ask the
    // table, which announces) must not start the same announcement again.
    if (m_announcing || m_announced >= m_rowCount)
        return;
    m_announcing = true;
    beginInsertRows(QModelIndex(), m_announced, m_rowCount - 1);
    m_announced = m_rowCount;
    endInsertRows();
    m_announcing = false;
}

// --- Attributes ---

const s3TableModel::CellAttributes* s3TableModel::cellAttributes(int row, int column) const
{
    if (column < 0 || size_t(column) >= m_data.size() || row < 0 || row >= m_data[size_t(column)].attributes.size())
        return nullptr;
    const quint32 index = m_data[size_t(column)].attributes[slot(row)];
    return index ? &m_cellPool[index - 1] : nullptr;
}

s3TableModel::CellAttributes& s3TableModel::cellAttributesForWrite(int row, int column)
{
    // Once a column has attributes its index array covers every row.
    Column& col = m_data[size_t(column)];
    if (col.attributes.isEmpty())
        col.attributes.resize(m_length);
    quint32& index = col.attributes[slot(row)];
    if (!index) {
        if (!m_freeCells.empty()) {
            index = m_freeCells.back();
            m_freeCells.pop_back();
            m_cellPool[index - 1] = CellAttributes();
        } else {
            m_cellPool.emplace_back();
            index = quint32(m_cellPool.size());
        }
    }
    return m_cellPool[index - 1];
}

void s3TableModel::releaseCellAttributes(int row, int column)
{
    Column& col = m_data[size_t(column)];
    const int s = slot(row);
    if (!col.attributes.isEmpty() && col.attributes[s]) {
        m_cellPool[col.attributes[s] - 1] = CellAttributes();
        m_freeCells.push_back(col.attributes[s]);
        col.attributes[s] = 0;
    }
}

quint8& s3TableModel::cellFlagsForWrite(int row, int column)
{
    // Once a cell of a column is opened or mandatory its flags cover every row.
    QVector<quint8>& flags = m_data[size_t(column)].flags;
    if (flags.isEmpty())
        flags.fill(Protected, m_length);
    return flags[slot(row)];
}

const s3TableModel::RowAttributes* s3TableModel::rowAttributes(int row) const
{
    if (row < 0 || row >= m_rowAttributes.size())
        return nullptr;
    const quint32 index = m_rowAttributes[slot(row)];
    return index ? &m_rowPool[index - 1] : nullptr;
}

s3TableModel::RowAttributes& s3TableModel::rowAttributesForWrite(int row)
{
    if (m_rowAttributes.isEmpty())
        m_rowAttributes.resize(m_length);
    quint32& index = m_rowAttributes[slot(row)];
    if (!index) {
        m_rowPool.emplace_back();
        index = quint32(m_rowPool.size());
    }
    return m_rowPool[index - 1];
}

// --- Reading ---

QString s3TableModel::cellText(int row, int column) const
{
    const s3TableColumn* d = description(column);
    return d ? columnCellText(row, column, *d) : QString();
}

QString s3TableModel::columnCellText(int row, int column, const s3TableColumn& d) const
{
    if (!isRowIndexValid(row) || column < 0 || size_t(column) >= m_data.size())
        return QString();
    return d.isCheckBox() ? s3BoolText(textEquals(column, slot(row), viewOf(s3BoolText(true)))) : textAt(column, slot(row));
}

bool s3TableModel::sharesTextWithRowAbove(int row, int column) const
{
    if (row < 1 || !isRowIndexValid(row) || column < 0 || size_t(column) >= m_data.size())
        return false;
    const Column& col = m_data[size_t(column)];
    if (!m_compact)
        return !col.strings[slot(row)].isEmpty() && col.strings[slot(row)].isSharedWith(col.strings[slot(row - 1)]);
    const TextRef cell = col.texts[slot(row)];
    const TextRef above = col.texts[slot(row - 1)];
    return !TextStore::isEmpty(cell) && cell.place == above.place && cell.word == above.word;
}

void s3TableModel::cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const
{
    static const QString checked = s3BoolText(true);
    static const QString unchecked = s3BoolText(false);
    texts.assign(logicalColumns.size(), QStringView());
    if (m_scratch.size() < logicalColumns.size())
        m_scratch.resize(logicalColumns.size());
    if (!isRowIndexValid(row))
        return;
    const int at = slot(row);
    for (size_t i = 0; i < logicalColumns.size(); ++i) {
        const int column = logicalColumns[i];
        const s3TableColumn* d = description(column);
        if (!d || size_t(column) >= m_data.size())
            continue;
        if (d->isCheckBox())
            texts[i] = textEquals(column, at, checked) ? QStringView(checked) : QStringView(unchecked);
        else if (m_compact)
            texts[i] = m_texts.view(m_data[size_t(column)].texts[at], m_scratch[i]);
        else
            texts[i] = QStringView(m_data[size_t(column)].strings[at]);
    }
}

QStringList s3TableModel::cellColumnValues(const QModelIndex& index) const
{
    const CellAttributes* a = cellAttributes(index.row(), index.column());
    return a ? a->columnValues : QStringList();
}

s3String s3TableModel::rowLabelText(int row) const
{
    const RowAttributes* a = rowAttributes(row);
    return a ? s3String(a->label) : s3String();
}

bool s3TableModel::isRowMarked(int row) const
{
    return row >= 0 && row < m_rowCount && (m_rowFlags[slot(row)] & Marked);
}

QVector<int> s3TableModel::markedRows() const
{
    QVector<int> rows;
    for (int r = 0; r < m_rowCount; ++r)
        if (m_rowFlags[slot(r)] & Marked)
            rows.append(r);
    return rows;
}

bool s3TableModel::isCellProtected(int row, int column) const
{
    if (!isRowIndexValid(row) || column < 0 || size_t(column) >= m_data.size())
        return true;
    const QVector<quint8>& flags = m_data[size_t(column)].flags;
    return flags.isEmpty() || (flags[slot(row)] & Protected);
}

bool s3TableModel::isCellMandatory(int row, int column) const
{
    if (!isRowIndexValid(row) || column < 0 || size_t(column) >= m_data.size())
        return true;
    const QVector<quint8>& flags = m_data[size_t(column)].flags;
    return !flags.isEmpty() && (flags[slot(row)] & Mandatory);
}

Qt::ItemFlags s3TableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const s3TableColumn* d = description(index.column());
    if (m_forceEditable || (d && d->isTextEditable() && !m_table->isCellReadOnly(s3TableCell(m_table, index.row(), index.column()))))
        f |= Qt::ItemIsEditable;
    if (m_cellsDisabled)
        f &= ~Qt::ItemIsEnabled;
    return f;
}

QVariant s3TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    const s3TableColumn* d = description(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (!d || d->isSelectButton())
            return QVariant();
        // The painted cell never tells the password, not even its length;
        // the editor gets the real text, so that leaving it changes nothing.
        if (d->isPassword() && role == Qt::DisplayRole)
            return QString(qMin(d->maxChar(), 10), kBullet);
        if (d->isCheckBox())
            return textEquals(column, slot(row), viewOf(s3BoolText(true)));
        return textAt(column, slot(row));
    }
    case Qt::ToolTipRole: return QString(m_table->cellToolTip(s3TableCell(m_table, row, column)));
    // The view paints in the cell font already; only another one is told.
    case Qt::FontRole: return m_cellFontIsViewFont ? QVariant() : QVariant(m_cellFont);
    case Qt::TextAlignmentRole: return d ? QVariant(int(d->m_alignment)) : QVariant();
    case Qt::BackgroundRole: return background(index);
    case Qt::ForegroundRole: return foreground(index);
    case kTipRole: {
        const CellAttributes* a = cellAttributes(row, column);
        return a ? a->tip : QString();
    }
    default: return QVariant();
    }
}

// The view's whole-row selection paints the current row in the highlight
// colours; a focused current cell keeps a tip-coloured background.
s3TableView* s3TableModel::rowSelectingView(int row, int column) const
{
    s3TableView* view = m_table->view();
    if (!view || view->selectionBehavior() != QAbstractItemView::SelectRows || view->currentIndex().row() != row)
        return nullptr;
    return m_table->viewOfColumn(column);
}

QVariant s3TableModel::background(const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    if (s3TableView* view = rowSelectingView(row, column)) {
        if (view->hasFocus() && view->currentIndex() == index)
            return QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    }
    const s3TableColumn* d = description(column);
    if (d && !d->isButtonLike())
        if (const CellAttributes* a = cellAttributes(row, column); a && a->backgroundColour.isValid())
            return a->backgroundColour;
    const bool readOnly = m_table->isCellReadOnly(s3TableCell(m_table, row, column));
    if (const RowAttributes* a = rowAttributes(row); a && a->backgroundColour.isValid())
        return readOnly ? s3ShiftColor(a->backgroundColour, 32) : a->backgroundColour;
    const QColor& colour = m_table->colourSet().rowBackground(!readOnly, row % 2 == 1);
    if (!colour.isValid())
        return QVariant();
    // Every cell of a kind of row shares one brush.
    QBrush& brush = m_rowBrushes[(readOnly ? 2 : 0) + row % 2];
    if (brush.style() != Qt::SolidPattern || brush.color() != colour)
        brush = QBrush(colour);
    return brush;
}

QVariant s3TableModel::foreground(const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const s3TableColumn* d = description(column);
    if (s3TableView* view = rowSelectingView(row, column))
        if (!(view->hasFocus() && view->currentIndex() == index) && !(d && d->isComboBox()))
            return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
    if (!d)
        return QVariant();
    if (!d->isComboBox()) {
        if (const CellAttributes* a = cellAttributes(row, column); a && a->textColour.isValid())
            return a->textColour;
        // Only a text with a minus can be a negative number: a compact one
        // is looked at before it becomes a string.
        if (d->hasValueColor() && (!m_compact || m_texts.contains(m_data[size_t(column)].texts[slot(row)], u'-'))) {
            const QColor colour = s3NegativeNumberColor(s3String(textAt(column, slot(row))));
            if (colour.isValid())
                return colour;
        }
        if (const RowAttributes* a = rowAttributes(row); a && a->textColour.isValid())
            return a->textColour;
    }
    // The view's palette holds the table's text colour in every group: the
    // cell needs no colour of its own then.
    const QColor& colour = m_table->colourSet().text;
    if (const s3TableView* view = m_table->viewOfColumn(column)) {
        const QPalette& palette = view->palette();
        if (palette.color(QPalette::Active, QPalette::Text) == colour &&
            palette.color(QPalette::Inactive, QPalette::Text) == colour &&
            palette.color(QPalette::Disabled, QPalette::Text) == colour)
            return QVariant();
    }
    return colour;
}

QVariant s3TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const s3TableColourSet& colours = m_table->colourSet();
    if (orientation == Qt::Horizontal) {
        const s3TableColumn* d = description(section);
        switch (role) {
        case Qt::DisplayRole: return QString(m_table->columnTitle(section));
        case Qt::ToolTipRole: return QString(m_table->cellToolTip(s3TableCell(m_table, s3TableCell::HeadingRow, section)));
        case Qt::FontRole: return m_headingFont;
        case Qt::TextAlignmentRole: return d ? QVariant(int(d->m_headingAlignment)) : QVariant();
        case Qt::BackgroundRole:
            return d && d->m_marked ? QPalette().color(QPalette::Highlight) : colours.headings;
        case Qt::ForegroundRole:
            return d && d->m_marked ? QPalette().color(QPalette::HighlightedText) : colours.headingsText;
        default: return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole: return QString(m_table->rowLabelText(section));
    case Qt::ToolTipRole: return QString(m_table->cellToolTip(s3TableCell(m_table, section, s3TableCell::LabelColumn)));
    case Qt::FontRole: return m_labelFont;
    case Qt::TextAlignmentRole: return m_labelAlignment | Qt::AlignVCenter;
    case Qt::BackgroundRole: return isRowMarked(section) ? QPalette().color(QPalette::Highlight) : colours.labels;
    case Qt::ForegroundRole:
        return isRowMarked(section) ? QPalette().color(QPalette::HighlightedText) : colours.labelsText;
    default: return QVariant();
    }
}

// --- Writing ---

QString s3TableModel::textAt(int column, int at) const
{
    const Column& col = m_data[size_t(column)];
    return m_compact ? m_texts.text(col.texts[at]) : col.strings[at];
}

bool s3TableModel::textEquals(int column, int at, QStringView text) const
{
    const Column& col = m_data[size_t(column)];
    return m_compact ? m_texts.equals(col.texts[at], text) : QStringView(col.strings[at]) == text;
}

// Every cell of a fill passes here: in line, no call, the column's next
// entries fetched ahead.
Q_ALWAYS_INLINE bool s3TableModel::storeText(int row, int column, const QString& text)
{
    return m_compact ? storeCompact(row, column, QStringView(text)) : storeString(row, column, text);
}

Q_ALWAYS_INLINE bool s3TableModel::storeString(int row, int column, const QString& text)
{
    Column& col = m_data[size_t(column)];
    QString* texts = col.strings.data();
    const int at = slot(row);
    if (at + 16 < m_length)
        __builtin_prefetch(texts + at + 16, 1);
    QString& cell = texts[at];
    // A row the view has not heard of yet is painted when it comes: whether
    // its cell changes matters to nobody.
    if (row < m_announced && sameText(cell, text))
        return false;
    // A value that repeats the row above's shares its string.
    const QString* stored = &text;
    if (row > 0 && col.repeats.worthComparing(row)) {
        if (sameText(texts[slot(row - 1)], text)) {
            stored = &texts[slot(row - 1)];
            col.repeats.repeated();
        } else {
            col.repeats.differed();
        }
    }
    // A copy and a move: both in line, unlike the copy assignment.
    cell = QString(*stored);
    return true;
}

// The same for texts kept compactly: the text is copied into the store, so
// the caller's string may be read into again at once.
Q_ALWAYS_INLINE bool s3TableModel::storeCompact(int row, int column, QStringView text)
{
    Column& col = m_data[size_t(column)];
    TextRef* texts = col.texts.data();
    const int at = slot(row);
    if (at + 16 < m_length)
        __builtin_prefetch(texts + at + 16, 1);
    TextRef& cell = texts[at];
    if (row < m_announced && m_texts.equals(cell, text))
        return false;
    // A value that repeats the row above's is kept once for both rows.
    if (!m_texts.shareRepeat(cell, col.repeats, row, text, [&]() -> TextRef& { return texts[slot(row - 1)]; }))
        m_texts.assign(cell, text);
    if (Q_UNLIKELY(m_texts.wantsCompaction()))
        compactTexts();
    return true;
}

Q_NEVER_INLINE void s3TableModel::keepTextsCompact()
{
    if (m_compact)
        return;
    m_compact = true;
    for (Column& col : m_data) {
        col.texts.resize(col.strings.size());
        for (int i = 0; i < col.strings.size(); ++i) {
            const QString& text = col.strings[i];
            if (i > 0 && !text.isEmpty() && text.isSharedWith(col.strings[i - 1]) && m_texts.share(col.texts[i], col.texts[i - 1]))
                continue;
            m_texts.assign(col.texts[i], QStringView(text));
        }
        col.strings = QVector<QString>();
    }
}

Q_NEVER_INLINE void s3TableModel::compactTexts()
{
    m_texts.compact([this](auto&& take) {
        for (Column& col : m_data)
            for (TextRef& text : col.texts)
                take(text);
    });
}

bool s3TableModel::storeCellText(int row, int column, const QString& text)
{
    const s3TableColumn* d = description(column);
    if (!d)
        return false;
    // A text within the column's length is stored as it came (shared while
    // the model keeps strings); a longer one is cut to it.
    if (!d->isCheckBox()) {
        if (d->maxChar() < 1)
            return false;
        if (text.size() > d->maxChar())
            return m_compact ? storeCompact(row, column, QStringView(text).left(d->maxChar()))
                             : storeString(row, column, text.left(d->maxChar()));
    }
    return storeText(row, column, text);
}

bool s3TableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rowCount || !description(index.column()))
        return false;
    if (role == Qt::EditRole) {
        QString text;
        if (value.type() == QVariant::Bool)
            text = s3BoolText(value.toBool());
        else if (value.type() == QVariant::String)
            text = value.toString();
        else
            return false;
        storeCellText(index.row(), index.column(), text);
        emit dataChanged(index, index, {Qt::EditRole});
        return true;
    }
    if (role == Qt::ToolTipRole) {
        emit dataChanged(index, index, {Qt::ToolTipRole, kTipRole});
        return true;
    }
    return false;
}

void s3TableModel::traceRefused(const s3WidgetDataItem& item, const char* reason) const
{
    s3TestausProxy::instance()->write(s3String("s3TableModel::setWidgetData") + s3String("() ") + s3String(reason) +
                                      s3FormatKeyValue("rowIndex", item.row()) +
                                      s3FormatKeyValue("logicalColumnIndex", item.column()) +
                                      s3FormatKeyValue("rowCount", m_rowCount) +
                                      s3FormatKeyValue("columnCount", int(m_data.size())));
}

// Everything the short way calls is compiled into it (the string's copy and
// release too), the long way stays out of it.
#if defined(__GNUC__)
__attribute__((flatten))
#endif
void
s3TableModel::setWidgetData(const s3WidgetDataItem& item)
{
    const int row = item.row();
    const int column = item.column();
    // The usual value, a cell's text alone on one line within the column's
    // length (its colours kept, no tip, choices or mandatory flag, no cell of
    // the column with attributes), takes the short way: the text stored, the
    // cell painted when it shows. It is checked and stored in line; all else
    // goes the long way.
    if (uint(column) < uint(m_data.size()) && uint(row) <= uint(m_rowCount) && !item.valueHasLineEnds() &&
        !item.isMandatory() && m_mandatory.count() == 0 && item.tipText().isEmpty() && item.columnValues().isEmpty() &&
        m_data[size_t(column)].attributes.isEmpty() &&
        (!m_table->colourSet().useCustomColor() || (item.keepsTextColor() && item.keepsBkgndColor()))) {
        const s3TableColumn* d = description(column);
        const QString& text = item.value();
        if (d && (d->isCheckBox() || (d->maxChar() >= 1 && text.size() <= d->maxChar()))) {
            if (row == m_rowCount && !appendRowForValue())
                return;
            if (storeText(row, column, text) && row < m_announced)
                repaintCell(row, column);
            return;
        }
    }
    setWidgetDataTheLongWay(item);
}

Q_NEVER_INLINE void s3TableModel::setWidgetDataTheLongWay(const s3WidgetDataItem& item)
{
    const int row = item.row();
    const int column = item.column();
    const bool custom = m_table->colourSet().useCustomColor();
    if (column < -1 || column >= int(m_data.size())) {
        traceRefused(item, "column outside the table");
        return;
    }
    if (row < 0 || row > m_rowCount) {
        traceRefused(item, "row outside the table");
        return;
    }
    if (column == -1) {
        if (!custom || (item.keepsTextColor() && item.keepsBkgndColor()))
            return;
        if (row == m_rowCount && !m_table->insertRow(-1, s3String()))
            return;
        bool changed = false;
        const RowAttributes* existing = rowAttributes(row);
        const auto setColour = [&](QColor RowAttributes::*member, const QColor& colour, bool keep) {
            if (keep)
                return;
            if (!existing && !colour.isValid())
                return;
            RowAttributes& a = rowAttributesForWrite(row);
            existing = &a;
            if (a.*member != colour) {
                a.*member = colour;
                changed = true;
            }
        };
        setColour(&RowAttributes::textColour, item.textColor(), item.keepsTextColor());
        setColour(&RowAttributes::backgroundColour, item.bkgndColor(), item.keepsBkgndColor());
        if (changed)
            repaintRow(row);
        return;
    }
    if (row == m_rowCount && !m_table->insertRow(-1, s3String()))
        return;
    bool changed = item.valueHasLineEnds() ? storeCellText(row, column, item.singleLineValue())
                                           : storeCellText(row, column, item.value());
    const Column& col = m_data[size_t(column)];
    const CellAttributes* existing = col.attributes.isEmpty() ? nullptr : cellAttributes(row, column);
    // Cells the server leaves in the colours they have (the usual case) take no colour work at all.
    if (custom && !(item.keepsTextColor() && item.keepsBkgndColor())) {
        const auto setColour = [&](QColor CellAttributes::*member, const QColor& colour, bool keep) {
            if (keep || (!existing && !colour.isValid()))
                return;
            CellAttributes& a = cellAttributesForWrite(row, column);
            existing = &a;
            if (a.*member != colour) {
                a.*member = colour;
                changed = true;
            }
        };
        setColour(&CellAttributes::textColour, item.textColor(), item.keepsTextColor());
        setColour(&CellAttributes::backgroundColour, item.bkgndColor(), item.keepsBkgndColor());
    }
    if (existing || !item.tipText().isEmpty() || !item.columnValues().isEmpty()) {
        CellAttributes& a = cellAttributesForWrite(row, column);
        a.tip = item.tipText();
        a.columnValues = item.columnValues();
    }
    // No cell is mandatory while the count is 0: nothing to clear then.
    const s3TableColumn* d = (item.isMandatory() || m_mandatory.count() > 0) ? description(column) : nullptr;
    if (d && d->isTextEditable()) {
        const bool mandatory = item.isMandatory();
        if (isCellMandatory(row, column) != mandatory) {
            quint8& flags = cellFlagsForWrite(row, column);
            flags = mandatory ? quint8(flags | Mandatory) : quint8(flags & ~Mandatory);
            changed = true;
            if (mandatory)
                m_mandatory.increment();
            else
                m_mandatory.decrement();
        }
    }
    // A cell of a row the view has not heard of yet is painted when it comes.
    if (changed && row < m_announced)
        repaintCell(row, column);
}

void s3TableModel::setCellText(const s3TableCell& cell, const s3String& text)
{
    const int row = cell.row();
    if (row == m_rowCount && !m_table->insertRow(-1, s3String()))
        return;
    if (!isRowIndexValid(row) || !description(cell.column()))
        return;
    if (storeCellText(row, cell.column(), text))
        repaintCell(row, cell.column());
}

void s3TableModel::setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf)
{
    // Each column's description, read once for all the rows.
    struct Field
    {
        bool take = false;
        bool checkBox = false;
        int maxChar = 0;
    };
    // The strings of such rows are read into again: the texts are copied.
    keepTextsCompact();
    std::vector<Field> fields(m_data.size());
    for (size_t c = 0; c < m_data.size(); ++c)
        if (const s3TableColumn* d = description(int(c)))
            fields[c] = Field{d->isCheckBox() || d->maxChar() >= 1, d->isCheckBox(), d->maxChar()};
    // The rows on the screen are looked up once: the view finds them by the
    // places of all its rows, which rows arriving ahead of it move.
    int shownFirst = 0;
    int shownLast = -1;
    if (s3TableView* view = m_table->view(); view != nullptr && first < m_announced)
        if (!view->rowsOnScreen(shownFirst, shownLast))
            shownLast = -1;
    for (int i = 0; i < count; ++i) {
        const int row = first + i;
        if (row == m_rowCount && !m_table->insertRow(-1, s3String()))
            return;
        if (!isRowIndexValid(row))
            return;
        const bool shown = row >= shownFirst && row <= shownLast;
        for (size_t c = 0; c < fields.size(); ++c) {
            const Field& f = fields[c];
            const s3String* text = f.take ? textOf(i, int(c)) : nullptr;
            if (text == nullptr)
                continue;
            QStringView value = viewOf(*text);
            if (!f.checkBox && value.size() > f.maxChar)
                value = value.left(f.maxChar);
            if (storeCompact(row, int(c), value) && shown)
                repaintCell(row, int(c));
        }
    }
}

void s3TableModel::setCellProtected(const s3TableCell& cell, bool on)
{
    if (!isRowIndexValid(cell.row()) || cell.column() < 0 || size_t(cell.column()) >= m_data.size())
        return;
    if (isCellProtected(cell.row(), cell.column()) == on)
        return;
    quint8& flags = cellFlagsForWrite(cell.row(), cell.column());
    flags = on ? quint8(flags | Protected) : quint8(flags & ~Protected);
    repaintCell(cell.row(), cell.column());
}

void s3TableModel::setRowsMarked(const s3Range& rows, bool marked)
{
    if (rows.min() < 0 || rows.max() >= m_rowCount)
        return;
    for (int r = rows.min(); r <= rows.max(); ++r) {
        quint8& flags = m_rowFlags[slot(r)];
        flags = marked ? quint8(flags | Marked) : quint8(flags & ~Marked);
    }
}

void s3TableModel::clearRowMarks()
{
    for (quint8& f : m_rowFlags)
        f &= ~Marked;
}

// --- Rows ---

void s3TableModel::insertDataRows(int at, int count)
{
    // Rows appended one at a time, as the server sends them, take spare
    // empty rows at the end of the arrays; the arrays grow by half when
    // those run out.
    if (at != m_rowCount)
        settleRowOrder();
    // Rows appended behind a new order stand in their own places.
    for (int r = m_rowCount; !m_slots.isEmpty() && r < m_rowCount + count; ++r)
        m_slots.append(r);
    if (at == m_rowCount && m_rowCount + count <= m_length) {
        m_rowCount += count;
        return;
    }
    if (at == m_rowCount) {
        const int length = std::max(m_rowCount + count, m_length + std::max(m_length / 2, 64));
        const auto grow = [length, this](auto& vector, auto value) {
            vector.reserve(length);
            vector.insert(vector.end(), length - m_length, value);
        };
        for (Column& col : m_data) {
            // Empty strings and places need no copying: they are made in place.
            if (m_compact) {
                col.texts.reserve(length);
                col.texts.resize(length);
            } else {
                col.strings.reserve(length);
                col.strings.resize(length);
            }
            if (!col.flags.isEmpty())
                grow(col.flags, quint8(Protected));
            if (!col.attributes.isEmpty())
                grow(col.attributes, quint32(0));
        }
        grow(m_rowFlags, quint8(0));
        if (!m_rowAttributes.isEmpty())
            grow(m_rowAttributes, quint32(0));
        m_length = length;
        m_rowCount += count;
        return;
    }
    for (Column& col : m_data) {
        if (m_compact)
            col.texts.insert(at, count, TextRef());
        else
            col.strings.insert(at, count, QString());
        if (!col.flags.isEmpty())
            col.flags.insert(at, count, Protected);
        if (!col.attributes.isEmpty())
            col.attributes.insert(at, count, 0);
    }
    m_rowFlags.insert(at, count, 0);
    if (!m_rowAttributes.isEmpty())
        m_rowAttributes.insert(at, count, 0);
    m_length += count;
    m_rowCount += count;
}

void s3TableModel::eraseDataRows(int first, int count)
{
    settleRowOrder();
    for (size_t c = 0; c < m_data.size(); ++c) {
        Column& col = m_data[c];
        for (int r = first; r < first + count && !col.attributes.isEmpty(); ++r)
            releaseCellAttributes(r, int(c));
        for (int r = first; r < first + count && m_compact; ++r)
            m_texts.release(col.texts[r]);
        if (m_compact)
            col.texts.remove(first, count);
        else
            col.strings.remove(first, count);
        if (!col.flags.isEmpty())
            col.flags.remove(first, count);
        if (!col.attributes.isEmpty())
            col.attributes.remove(first, count);
    }
    m_rowFlags.remove(first, count);
    if (!m_rowAttributes.isEmpty())
        m_rowAttributes.remove(first, count);
    m_length -= count;
    m_rowCount -= count;
    if (m_texts.wantsCompaction())
        compactTexts();
}

int s3TableModel::countMandatory(int first, int count) const
{
    int mandatory = 0;
    for (const Column& col : m_data)
        for (int r = first; r < first + count && !col.flags.isEmpty(); ++r)
            if (col.flags[slot(r)] & Mandatory)
                ++mandatory;
    return mandatory;
}

bool s3TableModel::insertRow(int row, const s3String& labelText)
{
    if (row < 0 || row > m_rowCount)
        row = m_rowCount;
    const bool append = row == m_rowCount;
    if (!append) {
        announceHeldRows();
        beginInsertRows(QModelIndex(), row, row);
    }
    insertDataRows(row, 1);
    if (!labelText.isEmpty())
        rowAttributesForWrite(row).label = labelText;
    if (!append) {
        m_announced = m_rowCount;
        endInsertRows();
    } else {
        announceLater();
    }
    return true;
}

// While a server's rows arrive, each value past the last row appends one: with
// spare room at the end and the row count not on show, the row is only
// counted here; the view hears of the rows once the fill is over.
Q_ALWAYS_INLINE bool s3TableModel::appendRowForValue()
{
    if (m_rowCount < m_length && m_slots.isEmpty() && !m_table->showsRowCount()) {
        ++m_rowCount;
        announceLater();
        return true;
    }
    return m_table->insertRow(-1, s3String());
}

void s3TableModel::appendRows(int count)
{
    if (count <= 0)
        return;
    insertDataRows(m_rowCount, count);
    announceLater();
}

Q_NEVER_INLINE void s3TableModel::announceLater()
{
    // While painting is off the rows wait for it to come on again: rows that
    // arrive batch by batch reach the view together.
    m_announcement.post(this, [this] {
        if (m_redrawOff == 0)
            announceHeldRows();
    });
}

bool s3TableModel::setRowCount(int count)
{
    if (count < 0)
        return false;
    if (count > m_rowCount) {
        announceHeldRows();
        beginInsertRows(QModelIndex(), m_rowCount, count - 1);
        insertDataRows(m_rowCount, count - m_rowCount);
        m_announced = m_rowCount;
        endInsertRows();
    } else if (count < m_rowCount) {
        removeRowRange(count, m_rowCount - count);
    }
    return true;
}

void s3TableModel::removeRowRange(int first, int count)
{
    if (first < 0 || count < 1 || first + count > m_rowCount)
        return;
    announceHeldRows();
    m_mandatory.setCount(m_mandatory.count() - countMandatory(first, count));
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    eraseDataRows(first, count);
    m_announced = m_rowCount;
    endRemoveRows();
}

void s3TableModel::resetData()
{
    m_mandatory.reset();
    beginResetModel();
    for (Column& col : m_data) {
        col.strings.clear();
        col.texts.clear();
        col.flags.clear();
        col.attributes.clear();
    }
    m_texts.clear();
    m_rowFlags.clear();
    m_rowAttributes.clear();
    m_cellPool.clear();
    m_freeCells.clear();
    m_rowPool.clear();
    m_slots.clear();
    m_rowCount = 0;
    m_length = 0;
    m_announced = 0;
    endResetModel();
}

void s3TableModel::swapRows(int a, int b)
{
    if (a == b || !isRowIndexValid(a) || !isRowIndexValid(b))
        return;
    if (!m_slots.isEmpty()) {
        std::swap(m_slots[a], m_slots[b]);
        repaintRow(a);
        repaintRow(b);
        return;
    }
    for (Column& col : m_data) {
        if (m_compact)
            std::swap(col.texts[a], col.texts[b]);
        else
            std::swap(col.strings[a], col.strings[b]);
        if (!col.flags.isEmpty())
            std::swap(col.flags[a], col.flags[b]);
        if (!col.attributes.isEmpty())
            std::swap(col.attributes[a], col.attributes[b]);
    }
    std::swap(m_rowFlags[a], m_rowFlags[b]);
    if (!m_rowAttributes.isEmpty())
        std::swap(m_rowAttributes[a], m_rowAttributes[b]);
    repaintRow(a);
    repaintRow(b);
}

void s3TableModel::moveRow(int from, int to)
{
    if (to == from || to < 0 || to > m_rowCount || !isRowIndexValid(from) || to == from + 1)
        return;
    announceHeldRows();
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
    const auto rotate = [from, to](auto& vector) {
        if (vector.isEmpty())
            return;
        if (from < to)
            std::rotate(vector.begin() + from, vector.begin() + from + 1, vector.begin() + to);
        else
            std::rotate(vector.begin() + to, vector.begin() + from, vector.begin() + from + 1);
    };
    if (!m_slots.isEmpty()) {
        rotate(m_slots);
    } else {
        for (Column& col : m_data) {
            rotate(col.strings);
            rotate(col.texts);
            rotate(col.flags);
            rotate(col.attributes);
        }
        rotate(m_rowFlags);
        rotate(m_rowAttributes);
    }
    endMoveRows();
}

void s3TableModel::permuteRows(const QVector<int>& order)
{
    if (order.size() != m_rowCount)
        return;
    // Only the row order changes: row i now stands where row order[i] stood.
    if (m_slots.isEmpty()) {
        m_slots = order;
    } else {
        QVector<int> places(m_rowCount);
        for (int i = 0; i < m_rowCount; ++i)
            places[i] = m_slots[order[i]];
        m_slots.swap(places);
    }
    // As the single swaps did: only a row on the screen that changed owes a
    // repaint; the labels and marks beside the rows moved with them.
    s3TableView* view = m_table->view();
    int first = 0;
    int last = -1;
    if (!view || !view->rowsOnScreen(first, last))
        return;
    bool shownChanged = false;
    for (int r = first; r <= last && r < m_announced && !shownChanged; ++r)
        shownChanged = order[r] != r;
    if (!shownChanged)
        return;
    if (m_redrawOff > 0)
        m_repaintOwed = true;
    else
        view->viewport()->update();
    if (view->verticalHeader()->isVisible())
        view->verticalHeader()->viewport()->update();
}

void s3TableModel::settleRowOrder()
{
    if (m_slots.isEmpty())
        return;
    QVector<QString> spareStrings;
    s3PlainArray<TextRef> spareTexts;
    QVector<quint8> spareFlags;
    QVector<quint32> spareIndices;
    for (Column& col : m_data) {
        permuteInto(col.strings, m_slots, spareStrings);
        permuteInto(col.texts, m_slots, spareTexts);
        permuteInto(col.flags, m_slots, spareFlags);
        permuteInto(col.attributes, m_slots, spareIndices);
    }
    permuteInto(m_rowFlags, m_slots, spareFlags);
    permuteInto(m_rowAttributes, m_slots, spareIndices);
    m_slots.clear();
}

// --- Painting ---

void s3TableModel::setRedraw(bool on)
{
    if (!on) {
        ++m_redrawOff;
        return;
    }
    if (m_redrawOff > 0 && --m_redrawOff == 0) {
        // Rows written while painting was off are painted now with the rest.
        const int announced = m_announced;
        announceHeldRows();
        if (m_announced > announced)
            m_repaintOwed = true;
        if (m_repaintOwed) {
            m_repaintOwed = false;
            if (s3TableView* view = m_table->view())
                view->viewport()->update();
        }
    }
}

Q_NEVER_INLINE void s3TableModel::repaintCell(int row, int column)
{
    // Rows off the screen are painted when they come into view; while
    // painting is off, a cell on the screen owes one repaint for all.
    if (row >= m_announced)
        return;
    // Once painting is off and one repaint is owed for all, a cell adds
    // nothing to it: a new row order then costs no look at the screen per row.
    if (m_redrawOff > 0 && m_repaintOwed)
        return;
    s3TableView* view = m_table->viewOfColumn(column);
    if (!view || !view->isRowOnScreen(row))
        return;
    if (m_redrawOff > 0)
        m_repaintOwed = true;
    else
        view->updateCell(index(row, column));
}

void s3TableModel::repaintRow(int row)
{
    if (row >= m_announced || (m_redrawOff > 0 && m_repaintOwed))
        return;
    for (int c = 0; c < int(m_data.size()); ++c)
        repaintCell(row, c);
}
