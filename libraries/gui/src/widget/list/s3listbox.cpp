/*
 * Shows rows as top-level items of a tree widget and answers the list operations by row index,
 * looking the item up anew on each call. With a multiple selection the current row is separate
 * from the selected ones: setCurrentRow and nextSelectedRow move it without touching the
 * selection, and the delegate paints a marker beside it. Columns have to be added before rows,
 * because addRow reads each cell's alignment from what addColumn stored.
 */
#include "widget/list/s3listbox.h"

#include "event/s3inputhandlerbase.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3eventmodel.h"
#include "widget/s3widgetdataitem.h"
#include "event/s3event.h"

#include <core/s3assert.h>
#include <core/s3imageloaderset.h>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

s3RefFontDescriptor* generalScreenFontDescriptor()
{
    return s3RefFontDescriptor::find(s3String("font_dlg"));
}

} // namespace

// The descriptor is looked up on each call, so the fallback is no longer returned once a valid
// font is set up. A list box keeps the font it got when it was constructed.
s3RefFont* s3GeneralScreenFont()
{
    const s3RefFontDescriptor* descriptor = generalScreenFontDescriptor();
    s3RefFont* ref = descriptor ? descriptor->refFont() : nullptr;
    if (s3IsValidRefFont(ref))
        return ref;
    // Before the program's fonts are set up (and where they never are) the
    // application's font serves, so that lists still measure their columns.
    static s3RefFont* fallback = new s3RefFont(new s3Font(QApplication::font()), s3String("font_dlg"), QColor());
    return fallback;
}

int s3ListItemHeight(const s3RefFont* font, bool atLeast16)
{
    if (!font)
        return 16;
    const int height = font->linesToPixels(1);
    // A line spacing of 13 gives 16 with atLeast16 and 13 without.
    return atLeast16 ? std::max(height, 16) : height;
}

bool s3TreeWidgetItemSort(const QTreeWidgetItem* t1, const QTreeWidgetItem* t2)
{
    if (!t1 || !t2)
        return false;
    ASSERT(1111, t1->treeWidget() != nullptr, "Item hat kein Parent-TreeWidget");
    // Items of different trees, like null ones, have no order: neither comes before the other.
    if (t1->treeWidget() != t2->treeWidget())
        return false;
    const QTreeWidget* tree = t1->treeWidget();
    return tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(t1)) < tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(t2));
}

s3ListBox::s3ListBox(s3IWidget* parent) : s3Widget<s3TreeListKind>(parent), m_font(s3GeneralScreenFont())
{
    setHeaderHidden(true);
}

s3ListBox::s3ListBox(s3IWidget* parent, const QRect& geometry, bool multiSelection, bool readOnly, bool readOnlyChange)
    : s3Widget<s3TreeListKind>(parent), m_font(s3GeneralScreenFont()), m_multiSelection(multiSelection)
{
    s3AsIWidget(this)->setGeometry(geometry);
    setHeaderHidden(true);
    setAllColumnsShowFocus(true);
    // With a multiple selection the rows keep their indentation, the room into which the delegate
    // paints its marker; a single selection has no marker and gives the room up.
    if (multiSelection)
        setItemDelegate(new s3ListBoxItemDelegate(this));
    else
        setRootIsDecorated(false);
    // Page keys scroll the list; with Ctrl they are the window's.
    new s3InputHandlerBase(this, generalScreenFontDescriptor(), readOnly, readOnlyChange);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &s3ListBox::currentItemChanged);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { s3ProcessReturnKeyPressed(this); });
    // Nothing above sets the selection mode or the edit triggers, so this call does it for the
    // first time.
    readOnlyChanged();
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setContextMenuPolicy(Qt::NoContextMenu);
}

s3ListBox::~s3ListBox()
{
    // The model has to forget the list before the list is gone.
    if (s3EventModel* model = m_childInfo.m_eventModel) {
        model->unregisterWidget(this, m_childInfo);
        m_childInfo.m_eventModel = nullptr;
    }
}

void s3ListBox::setChildInfo(const s3ChildInfo& childInfo)
{
    m_childInfo = childInfo;
    // The copied info is rewritten to stand for this list as a whole, with no column, item or
    // menu, before the model gets to see it.
    m_childInfo.m_win = this;
    m_childInfo.m_columnIndex = -1;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = -1;
    if (s3EventModel* model = m_childInfo.m_eventModel) {
        model->registerWidget(this, m_childInfo);
        setName(m_childInfo.name());
    }
}

void s3ListBox::readOnlyChanged()
{
    const bool readOnly = static_cast<const s3IWidget*>(this)->isReadOnly();
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::EditTriggers(0x1F));
    // m_multiSelection is read only here for the selection mode, so setMultiSelection changes the
    // mode no sooner than the next call of this method.
    if (readOnly)
        setSelectionMode(QAbstractItemView::NoSelection);
    else
        setSelectionMode(m_multiSelection ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

void s3ListBox::setWidgetData(const s3WidgetDataItem& data)
{
    static_cast<s3IWidget*>(this)->setToolTip(data.tipText());
}

void s3ListBox::addColumn(const s3String& heading, bool rightAligned)
{
    QTreeWidgetItem* header = headerItem();
    if (!header)
        return;
    // The header stays hidden until a column brings a heading that is more than blanks.
    if (isHeaderHidden() && !heading.trimmed().isEmpty())
        setHeaderHidden(false);
    // The number of declared columns is the index of the next one.
    const int column = m_columnAlignments.size();
    const int alignment = (rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    header->setText(column, heading);
    header->setTextAlignment(column, alignment);
    m_columnAlignments.append(alignment);
    // A right-aligned column is never the last one, which stretches: an empty
    // filler follows it, and the next declared column takes its place.
    if (rightAligned) {
        // The filler gets a header cell, but its alignment is dropped again so that it does not
        // count as declared. If column 1 is right-aligned, the filler becomes column 2, two
        // alignments remain, and the next addColumn writes over column 2.
        addColumn(s3String(), false);
        m_columnAlignments.removeLast();
    }
}

void s3ListBox::addRow(const s3String& text, bool selected, bool firstColumnSpanned)
{
    // Constructed with the tree as its parent, the item becomes the last row and belongs to the
    // tree. That is why the new row is rowCount() - 1 below.
    auto* item = new QTreeWidgetItem(this);
    const QStringList parts = text.split(QLatin1Char('\n'));
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    if (firstColumnSpanned) {
        item->setFirstColumnSpanned(true);
        // A spanned row shows only its first part, as that cell covers all columns.
        item->setText(0, parts.value(0));
        item->setTextAlignment(0, left);
    } else {
        for (int i = 0; i < parts.size(); ++i) {
            item->setText(i, parts[i]);
            // Cells beyond the declared columns are aligned left: with two columns declared, the
            // third part of "a\nb\nc" takes the default.
            item->setTextAlignment(i, m_columnAlignments.value(i, left));
        }
    }
    if (selected)
        setRowSelected(rowCount() - 1, true);
}

bool s3ListBox::setRowSelected(int row, bool select)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (!m_multiSelection) {
        // In a single selection, making a row current also selects it and replaces the row
        // selected before.
        if (select)
            setCurrentRow(row);
        else
            clearSelection();
        return true;
    }
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    item->setSelected(select);
    return true;
}

QVector<int> s3ListBox::selectedRows()
{
    QVector<int> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows.append(indexOfTopLevelItem(item));
    // selectedItems promises no row order, so the rows are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool s3ListBox::isRowSelected(int row)
{
    // topLevelItem gives null beyond the last row, so a row too large ends in false just as a
    // negative one does.
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    return item && item->isSelected();
}

bool s3ListBox::isRowVisible(int row)
{
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return false;
    // The rectangle is in viewport coordinates: a row scrolled partly out at the top has a
    // negative top and counts as not visible.
    const QRect r = visualItemRect(item);
    return r.top() >= 0 && r.bottom() <= viewport()->height();
}

void s3ListBox::scrollToRow(int row)
{
    if (QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr)
        scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void s3ListBox::setCurrentRow(int row)
{
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return;
    // Without NoUpdate, setCurrentItem would also alter a multiple selection.
    if (!m_multiSelection)
        setCurrentItem(item);
    else
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

int s3ListBox::currentRow()
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

int s3ListBox::nextSelectedRow(int fromRow, bool forward, bool makeCurrent)
{
    QList<QTreeWidgetItem*> selected = selectedItems();
    std::sort(selected.begin(), selected.end(), s3TreeWidgetItemSort);
    if (selected.isEmpty())
        return -1;
    // Without a current row this stays -1: forward then finds the first selected row, and backward
    // wraps to the last.
    if (fromRow == -1)
        fromRow = currentRow();
    QTreeWidgetItem* found = nullptr;
    // With rows 2, 5 and 8 selected, forward from 5 gives 8 and from 8 wraps to 2; backward from 5
    // gives 2 and from 2 wraps to 8. A row that is the only one selected finds itself.
    if (forward) {
        for (QTreeWidgetItem* item : selected)
            if (!found && indexOfTopLevelItem(item) > fromRow)
                found = item;
        if (!found)
            found = selected.first();
    } else {
        // The loop runs on past the first match, so the last one kept is the nearest before
        // fromRow. This relies on the sorting above.
        for (QTreeWidgetItem* item : selected)
            if (indexOfTopLevelItem(item) < fromRow)
                found = item;
        if (!found)
            found = selected.last();
    }
    if (makeCurrent)
        setCurrentItem(found, 0, QItemSelectionModel::NoUpdate);
    return indexOfTopLevelItem(found);
}

bool s3ListBox::rowContains(int row, const s3String& text, Qt::CaseSensitivity cs)
{
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return false;
    // Each column is searched by itself, so a text running across two columns is not found.
    for (int column = 0; column < item->columnCount(); ++column)
        if (item->text(column).contains(text, cs))
            return true;
    return false;
}

void s3ListBox::clear()
{
    // Removes the rows but leaves the header and the stored alignments, so new rows can follow
    // without declaring the columns again.
    QTreeWidget::clear();
}

int s3ListBox::rowCount()
{
    return topLevelItemCount();
}

int s3ListBox::findRow(const s3String& pattern, int startRow, bool forward)
{
    const int last = rowCount() - 1;
    if (last < 0)
        return -1;
    // A start outside the list moves to the nearest end: -1 becomes 0, and 9 in a list of four
    // rows becomes 3.
    const int start = std::clamp(startRow, 0, last);
    int row = start;
    // Testing before stepping includes the start row and visits each row at most once. With four
    // rows and start 2, forward goes 2, 3, 0, 1 and backward 2, 1, 0, 3.
    do {
        if (rowContains(row, pattern, Qt::CaseInsensitive))
            return row;
        row = forward ? (row == last ? 0 : row + 1) : (row == 0 ? last : row - 1);
    } while (row != start);
    return -1;
}

s3ListBoxItemDelegate::s3ListBoxItemDelegate(s3ListBox* listBox)
    : QStyledItemDelegate(listBox ? listBox->qWidget() : nullptr), m_listBox(listBox)
{
    // One loader set serves the delegates of all lists. If the marker comes back null, sizeHint
    // and paint do without it.
    static s3ImageLoaderSet markers;
    m_marker = markers.pixmap(s3String("icon:media_play_green"), true);
}

QSize s3ListBoxItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // Keeps the marker from being taller than its row: a hint of 14 grows to 16 for a marker 16
    // high.
    if (!m_marker.isNull() && hint.height() < m_marker.height())
        hint.setHeight(m_marker.height());
    return hint;
}

void s3ListBoxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_listBox || !painter)
        return;
    // Without a current row currentIndex() has row -1, which matches no painted row.
    if (index.column() == 0 && !m_marker.isNull() && index.row() == m_listBox->QTreeWidget::currentIndex().row()) {
        QRect marker = QStyle::alignedRect(option.direction, option.decorationAlignment, m_marker.size(), option.rect);
        // Moves the marker by its own width out towards the indentation: 16 wide and aligned at x
        // 20, it is drawn at 4, or at 36 in a right-to-left layout.
        marker.translate(option.direction == Qt::RightToLeft ? m_marker.width() : -m_marker.width(), 0);
        painter->drawPixmap(marker.topLeft(), m_marker);
    }
    QStyledItemDelegate::paint(painter, option, index);
}
