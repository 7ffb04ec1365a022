/*
 * Answers the shared table's requests from the model, which holds rows, texts and marks, from the
 * view, which knows geometry, current cell and editor, and from the headers, which know widths,
 * column order and labels. Appended rows may be held in the model for a while, so code that hands
 * the view an index first goes through shownView(), which announces them. In the other direction
 * the view's signals come back as focus events, key handling and current-cell changes.
 * m_currentIndex keeps the last recorded current cell, while m_lastTabBackward and
 * m_markingAllRows carry state between handlers that run in turn or inside each other.
 */
#include "widget/table/s3tableqt.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "model/s3eventmodel.h"
#include "event/s3shortcut.h"
#include "s3startvalues.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3inputhandlertable.h"
#include "widget/table/s3tableheaderview.h"
#include "widget/table/s3tableheaderviewproxystyle.h"
#include "widget/table/s3tableitemdelegate.h"
#include "widget/table/s3tablemodel.h"
#include "widget/table/s3tableview.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionComboBox>

#include <numeric>

namespace {

// The experimental features are read once, on the first call, and the result lives in a
// function-local static. Returning a reference lets the setter write the same variable the getter
// reads, so a later change of the feature set has no effect here, but setLockedColumnsEnabled()
// does.
bool& lockedColumnsSwitch()
{
    static bool on = glob::experimentalFeatures() && glob::experimentalFeatures()->contains(s3String("lockedColumns"));
    return on;
}

} // namespace

bool s3TableQt::lockedColumnsEnabled()
{
    return lockedColumnsSwitch();
}

void s3TableQt::setLockedColumnsEnabled(bool on)
{
    lockedColumnsSwitch() = on;
}

s3TableQt::s3TableQt(s3IWidget* parent, const QRect& geometry, bool editable) : s3Table(parent, editable)
{
    // A null rectangle has width and height 0 and means that the caller leaves the geometry alone.
    if (!geometry.isNull())
        s3AsIWidget(this)->setGeometry(geometry);
    m_model = new s3TableModel(this);
    m_model->setColumns(&columns());
    m_view = new s3TableView(this);
    m_view->setModel(m_model);
    m_verticalHeader = m_view->verticalHeaderView();
    setFocusProxy(m_view);
    new s3InputHandlerTable(this);

    const s3RefFont* ref = refFont(false);
    // The text colour comes from the reference font only if both the font and its colour are
    // valid; otherwise the palette's text colour is used. It must be settled before the view's
    // palette is built from colourSet().text below.
    colourSet().init(s3IsValidRefFont(ref) && ref->color().isValid() ? ref->color() : palette().color(QPalette::Text));
    colourSet().initEvenRowColors(true);
    initMarkColors();
    // Cells in the table's text colour, read-only ones too, paint with the
    // view's own palette.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Text, colourSet().text);
    m_view->setPalette(palette);

    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { doubleClicked(); });
    connect(m_view, &s3TableView::tableKeyPressed, this, &s3TableQt::onTableKeyPressed);
    // The view is the focus proxy, so it receives the real focus events. The table is handed a
    // freshly built event instead, after the current index is recorded, so that a focus reaction
    // asking cachedCurrentCell() gets the cell the view now stands on.
    connect(m_view, &s3TableView::focusIn, this, [this] {
        recordCurrentIndex();
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        doFocusEvent(&in);
    });
    connect(m_view, &s3TableView::focusOut, this, [this] {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        doFocusEvent(&out);
    });
    const auto fit = [this](int column, Qt::KeyboardModifiers modifiers) { resizeColumnByDoubleClick(column, modifiers); };
    connect(m_view->horizontalHeaderView(), &s3TableHorizontalHeaderView::columnGridLineDoubleClicked, this, fit);
    connect(m_view, &s3TableView::columnGridLineDoubleClicked, this, fit);
    connect(m_view, &s3TableView::tableNowhereLandDoubleClicked, this, fit);
    connect(m_view, &s3TableView::currentIndexUnchangedAfterTab, this, &s3TableQt::onCurrentIndexUnchangedAfterTab);
    // Queued, so the event model hears of the new width from the event loop and not in the middle
    // of the header's own resizing. With the table as context object, a call still waiting is
    // dropped when the table is destroyed.
    connect(
        m_verticalHeader, &s3TableVerticalHeaderView::widthChanged, this,
        [this] {
            if (s3EventModel* model = eventModel())
                model->notifyLabelWidthChanged(this);
        },
        Qt::QueuedConnection);
    // This must come after setModel(), because a view gets a new selection model with each model;
    // a connection made earlier would listen to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &s3TableQt::onCurrentChanged);
    if (QAbstractButton* corner = m_verticalHeader->cornerButton())
        connect(corner, &QAbstractButton::toggled, this, &s3TableQt::onCornerToggled);

    m_view->setFont(cellFont());
    m_model->setCellFont(cellFont(), m_view->font());
    m_model->setHorizontalHeaderFont(headingFont());
    m_model->setVerticalHeaderFont(labelFont());
    int height = s3RowHeight(s3IsValidRefFont(ref) ? ref : nullptr);
    // A row is at least one text line plus three pixels high: with a row height of 16 and a line
    // spacing of 15 the result is 18. The same height then serves as default section size, as
    // default label width and, divided by three, as auto-scroll margin.
    height = qMax(height, QFontMetrics(cellFont()).lineSpacing() + 3);
    setRowHeight(height);
    m_verticalHeader->setDefaultSectionSize(height);
    // Without this the header would keep a minimum taken from style and font, and rows could not
    // be made lower than that.
    m_verticalHeader->setMinimumSectionSize(1);
    setDefaultLabelWidth(height);
    // As event filter, the view sees events sent to the table before the table handles them
    // itself.
    installEventFilter(m_view);
    m_view->setAutoScrollMargins(height / 3);

    // The style is asked for the arrow part of a combo box in a sample rectangle of 200 by 50;
    // only the width of the answer is kept.
    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 200, 50);
    setComboBoxButtonWidth(QWidget::style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, nullptr).width());
    m_model->reset();
}

s3TableQt::~s3TableQt()
{
    // The view and its editors go before the model they show.
    delete m_view;
    m_view = nullptr;
}

// Makes the model announce rows it has appended but not yet reported. Without that the view could
// be handed an index for a row it does not know, so use this and not m_view wherever an index or a
// scroll position is passed on. It is const, yet it can make the view process new rows.
s3TableView* s3TableQt::shownView() const
{
    m_model->announceHeldRows();
    return m_view;
}

s3TableView* s3TableQt::viewOfColumn(int logicalColumn) const
{
    if (!m_view || !column(logicalColumn) || isColumnHidden(logicalColumn))
        return nullptr;
    return m_view;
}

bool s3TableQt::opensEditorOnClick(const QModelIndex& index) const
{
    return index.isValid() && (isComboBoxColumn(index.column()) || isComboBoxRow(index.row()));
}

void s3TableQt::finishEditing()
{
    if (m_view && m_view->currentEditor())
        m_view->itemDelegateOfTable()->sendKeyToEditor(true);
}

// The index is persistent, so it follows its cell when rows are inserted or removed above it and
// turns invalid when its own row goes. Without a view an invalid index is stored.
void s3TableQt::recordCurrentIndex()
{
    m_currentIndex = m_view ? QPersistentModelIndex(m_view->currentIndex()) : QPersistentModelIndex();
}

// --- The widget interface ---

void s3TableQt::setChildInfo(const s3ChildInfo& info)
{
    s3Table::setChildInfo(info);
    if (m_view)
        m_view->updateObjectName();
}

void s3TableQt::setWidgetData(const s3WidgetDataItem& data)
{
    m_model->setWidgetData(data);
}

bool s3TableQt::hasFocus() const
{
    // Focus in a descendant counts too, so the table still has focus while a cell editor inside it
    // is typed in. A widget in a window of its own does not count, since isAncestorOf() stays
    // within one window.
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == this || QWidget::isAncestorOf(focus));
}

s3IWidget* s3TableQt::editTarget()
{
    if (QWidget* editor = m_view ? m_view->currentEditor() : nullptr)
        if (s3IWidget* w = s3IWidgetOf(editor))
            return w;
    return this;
}

void s3TableQt::sizeChanged(int width, int height)
{
    s3Table::sizeChanged(width, height);
    if (m_view)
        m_view->setGeometry(0, 0, width, height);
}

// --- Rows ---

int s3TableQt::rowCount() const
{
    // The model pointer is still null while the model itself is being constructed with this table
    // as argument; a call from there gets 0.
    return m_model ? m_model->rows() : 0;
}

bool s3TableQt::setRowCount(int count, bool)
{
    // More rows are appended as a value past the end appends them: the view
    // hears of them when painting is on and the event loop runs, or when
    // anything hands it an index.
    if (count > m_model->rows())
        m_model->appendRows(count - m_model->rows());
    else
        m_model->setRowCount(count);
    s3WidgetAcceptValue(this);
    return true;
}

bool s3TableQt::insertRowImpl(int rowIndex, const s3String& labelText, bool)
{
    // The label column is opened only for a row that was really inserted and has a label text; a
    // refused insertion leaves the display as it was.
    if (!m_model->insertRow(rowIndex, labelText))
        return false;
    if (!labelText.isEmpty())
        showLabelColumn(false, true);
    return true;
}

bool s3TableQt::appendRowsImpl(int count)
{
    m_model->appendRows(count);
    return true;
}

void s3TableQt::removeRowsImpl(int firstRowIndex, int count)
{
    m_model->removeRowRange(firstRowIndex, count);
    // If the current row was among those removed, the persistent index has turned invalid, so the
    // view is asked again which cell is current now.
    recordCurrentIndex();
}

void s3TableQt::resetData()
{
    m_model->resetData();
}

void s3TableQt::moveRowImpl(int rowIndexFrom, int rowIndexTo)
{
    m_model->moveRow(rowIndexFrom, rowIndexTo);
}

void s3TableQt::swapRows(int rowA, int rowB)
{
    m_model->swapRows(rowA, rowB);
}

void s3TableQt::applyRowOrderStepsImpl(const QVector<int>& rows)
{
    // The swaps are played on row numbers only; the model then moves each
    // column's entries once into the order they end in.
    const int n = rowCount();
    // A list that names every row is already the finished order, so there are no swaps to play. A
    // shorter list is played step by step below.
    if (rows.size() == n) {
        m_model->permuteRows(rows);
        return;
    }
    QVector<int> order(n);
    QVector<int> place(n);
    std::iota(order.begin(), order.end(), 0);
    std::iota(place.begin(), place.end(), 0);
    // order[p] is the row now at position p, and place[r] is the position of row r; both must be
    // updated with each swap. With four rows and the list 2, 0, 1, step 0 gives 2, 1, 0, 3 and
    // step 1 gives 2, 0, 1, 3. The last entry gets no step of its own, since here row 1 has
    // already landed in third place. Entries must be valid row numbers, because they index place
    // directly.
    for (int i = 0; i < rows.size() - 1; ++i) {
        const int from = place[rows[i]];
        if (from == i)
            continue;
        std::swap(order[from], order[i]);
        place[order[from]] = from;
        place[order[i]] = i;
    }
    m_model->permuteRows(order);
}

int s3TableQt::firstVisibleRow() const
{
    return m_view->rowAt(0);
}

void s3TableQt::setFirstVisibleRow(int row)
{
    // The scroll bar's value is taken as a row number, which holds while the view scrolls by whole
    // rows. Held rows are announced first, because a scroll bar cuts a value down to its range,
    // and the range would end before rows the view has not heard of.
    shownView()->verticalScrollBar()->setValue(row);
}

int s3TableQt::visibleRowCount() const
{
    if (!m_view || !m_view->viewport() || rowHeight() <= 0)
        return 0;
    // Whole rows only: a viewport 205 pixels high with rows of 20 gives 10, and the strip of 5
    // pixels is not counted. The test above also keeps a row height of 0 out of the division.
    return m_view->viewport()->height() / rowHeight();
}

int s3TableQt::heightForRows(int rows) const
{
    if (!m_view)
        return 0;
    // Room for the horizontal scroll bar is included whether or not it is shown. With a frame of
    // 1, a heading of 22, five rows of 20 and a bar of 17 the height is 2 + 22 + 100 + 17 = 141.
    return 2 * m_view->frameWidth() + m_view->horizontalHeader()->sizeHint().height() + rows * rowHeight() +
           m_view->horizontalScrollBar()->sizeHint().height();
}

void s3TableQt::setRedraw(bool on)
{
    m_model->setRedraw(on);
}

// --- Cells ---

s3String s3TableQt::cellText(const s3TableCell& cell) const
{
    return m_model->cellText(cell.row(), cell.column());
}

void s3TableQt::setCellText(const s3TableCell& cell, const s3String& text)
{
    m_model->setCellText(cell, text);
}

void s3TableQt::setRowTexts(int first, int count, const std::function<const s3String*(int i, int logical)>& textOf)
{
    if (first >= 0 && count > 0)
        m_model->setRowTexts(first, count, textOf);
}

void s3TableQt::cellTextsOfRow(int row, const std::vector<int>& logicalColumns, std::vector<QStringView>& texts) const
{
    m_model->cellTextsOfRow(row, logicalColumns, texts);
}

s3String s3TableQt::cellTextForColumn(int row, int logicalColumn, const s3TableColumn& column) const
{
    return m_model->columnCellText(row, logicalColumn, column);
}

QVariant s3TableQt::cellData(int row, int logicalColumn, int role) const
{
    // The row is checked against the model, which also counts rows it still holds back; only then
    // are they announced and the index made. A row outside the range gives an invalid QVariant.
    if (!m_model->isRowIndexValid(row))
        return QVariant();
    shownView();
    return m_model->data(m_model->index(row, logicalColumn), role);
}

void s3TableQt::setCellReadOnly(const s3TableCell& cell, bool readOnly)
{
    m_model->setCellProtected(cell, readOnly);
}

bool s3TableQt::isCellDataReadOnly(const s3TableCell& cell) const
{
    return m_model->isCellProtected(cell.row(), cell.column());
}

bool s3TableQt::isCellReadOnlyImpl(const s3TableCell& cell) const
{
    return m_model->isCellProtected(cell.row(), cell.column());
}

bool s3TableQt::isCellMandatory(const s3TableCell& cell) const
{
    return m_model->isCellMandatory(cell.row(), cell.column());
}

// The text is filled in even when the answer is false, so callers must go by the return value. A
// heading always answers true, while a password or non-textual column leaves the text empty and
// answers false.
bool s3TableQt::isCellContentTruncated(const s3TableCell& cell, s3String& text) const
{
    text.clear();
    if (cell.isLabel()) {
        text = rowLabelText(cell.row());
        return !text.isEmpty() && QFontMetrics(labelFont()).boundingRect(text).width() > labelWidth();
    }
    if (cell.isHeading()) {
        text = columnTitle(cell.column());
        return true;
    }
    const s3TableColumn* c = column(cell.column());
    if (!cell.isValid() || !c || !c->m_textual || c->isPassword())
        return false;
    text = cellText(cell).trimmed();
    s3TableView* view = viewOfColumn(cell.column());
    if (text.isEmpty() || !view)
        return false;
    shownView();
    const QModelIndex index = m_model->index(cell.row(), cell.column());
    const QRect rect = view->visualRect(index);
    QStyleOptionViewItem option = view->viewOptions();
    option.rect = rect;
    const int wanted = view->itemDelegate()->sizeHint(option, index).width();
    const QRect visible = rect.intersected(view->viewport()->rect());
    // The first test finds text wider than its cell, the second a cell partly scrolled out of
    // sight. Text needing 80 pixels in a cell of 100 counts as truncated when only 60 of them lie
    // inside the viewport.
    return wanted > rect.width() || wanted > visible.width();
}

s3TableCell s3TableQt::cellAtPoint(const QPoint& point) const
{
    if (!m_view)
        return s3TableCell();
    shownView();
    return m_view->posToCell(m_view->mapFrom(const_cast<s3TableQt*>(this), point));
}

QRect s3TableQt::cellRect(const s3TableCell& cell) const
{
    if (!viewOfColumn(cell.column()) || !m_model->isRowIndexValid(cell.row()))
        return QRect();
    return shownView()->cellRectGlobal(cell);
}

void s3TableQt::makeCellVisible(const s3TableCell& cell)
{
    if (!viewOfColumn(cell.column()) || !m_model->isRowIndexValid(cell.row()))
        return;
    s3TableView* view = shownView();
    const QModelIndex index = m_model->index(cell.row(), cell.column());
    // The cell must lie wholly inside the viewport to be left alone, so one cut off at an edge is
    // scrolled in as well.
    if (!view->viewport()->rect().contains(view->visualRect(index)))
        view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

s3TableCell s3TableQt::currentCellImpl() const
{
    if (!m_view)
        return s3TableCell(const_cast<s3TableQt*>(this), s3TableCell::NoRow, s3TableCell::NoColumn);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return s3TableCell(const_cast<s3TableQt*>(this), s3TableCell::NoRow, s3TableCell::NoColumn);
    return s3TableCell(const_cast<s3TableQt*>(this), current.row(), current.column());
}

// Answers from the recorded index and does not ask the view, unlike currentCellImpl(). The record
// is renewed when the current cell changes, when the view gains focus and after rows are removed.
s3TableCell s3TableQt::cachedCurrentCell() const
{
    if (!m_currentIndex.isValid())
        return s3TableCell(const_cast<s3TableQt*>(this), s3TableCell::NoRow, s3TableCell::NoColumn);
    return s3TableCell(const_cast<s3TableQt*>(this), m_currentIndex.row(), m_currentIndex.column());
}

void s3TableQt::setCurrentCellImpl(int row, int logicalColumn)
{
    // The view is fetched before the index is built, so rows held back are announced by the time
    // the index for one of them is handed over.
    shownView()->setCurrentIndex(m_model->index(row, logicalColumn));
}

void s3TableQt::doEditCurrentCell()
{
    if (!m_view)
        return;
    if (!m_currentIndex.isValid())
        recordCurrentIndex();
    const int c = m_currentIndex.column();
    if (glob::testFlag(227))
        s3TestausProxy::instance()->write(s3String("s3TableQt::doEditCurrentCell") +
                                          s3String("Set Cell Editor to (%1|%2)")
                                              .arg(QString::number(m_currentIndex.row()), QString::number(c)));
    if (isButtonColumn(c) || !viewOfColumn(c))
        return;
    // A copy is needed, because setCurrentIndex() can run onCurrentChanged(), which overwrites
    // m_currentIndex before the editor is opened.
    const QModelIndex index = m_currentIndex;
    shownView()->setCurrentIndex(index);
    m_view->editCell(index);
}

void s3TableQt::endEditCurrentCell()
{
    finishEditing();
}

void s3TableQt::commitEditor()
{
    if (m_view)
        m_view->itemDelegateOfTable()->commitOpenEditor();
}

bool s3TableQt::supportsComboBoxCells() const
{
    return !glob::testFlag(429);
}

// --- Columns ---

int s3TableQt::appendColumnImpl(const s3TableColumn& column)
{
    // The shared list already contains the new column, so it is the last one: with three columns
    // its index is 2. The model must report the change first, or the header has no section whose
    // width could be set. The width goes straight to the view, so the event model gets no width
    // notification here.
    m_model->columnsChanged();
    const int index = columnCount() - 1;
    m_view->setColumnWidth(index, column.m_width);
    return index;
}

void s3TableQt::moveColumnImpl(int logicalColumnInsert, int logicalColumnMove)
{
    m_view->moveColumn(logicalColumnInsert, logicalColumnMove);
}

bool s3TableQt::setColumnHidden(int logicalColumn, bool hidden)
{
    // The result says whether anything changed, so false means the column already was in the
    // wanted state.
    if (m_view->isColumnHidden(logicalColumn) == hidden)
        return false;
    m_view->setColumnHidden(logicalColumn, hidden);
    return true;
}

bool s3TableQt::setColumnLockedImpl(int, bool)
{
    return false;
}

void s3TableQt::columnMarksChanged()
{
    if (m_view)
        m_view->horizontalHeader()->viewport()->update();
}

void s3TableQt::setColumnWidth(int logicalColumn, int width)
{
    m_view->setColumnWidth(logicalColumn, width);
    if (s3EventModel* model = eventModel())
        model->notifyColumnWidthSet(this, logicalColumn);
}

int s3TableQt::columnWidth(int logicalColumn) const
{
    if (!column(logicalColumn) || isColumnHidden(logicalColumn))
        return 0;
    return m_view->columnWidth(logicalColumn);
}

// Visual positions run from left to right as displayed, logical ones in the order the columns were
// added. If logical column 2 has been moved to the front, visual 0 gives 2 here, and
// visualColumnIndex(2) gives 0. Positions outside the header give -1 in both.
int s3TableQt::logicalColumnIndex(int visualColumn) const
{
    const QHeaderView* header = m_view ? m_view->horizontalHeader() : nullptr;
    if (!header || visualColumn < 0 || visualColumn >= header->count())
        return -1;
    return header->logicalIndex(visualColumn);
}

int s3TableQt::visualColumnIndex(int logicalColumn) const
{
    const QHeaderView* header = m_view ? m_view->horizontalHeader() : nullptr;
    if (!header || logicalColumn < 0 || logicalColumn >= header->count())
        return -1;
    return header->visualIndex(logicalColumn);
}

bool s3TableQt::setFirstVisibleColumn(int logicalColumn)
{
    const int visual = visualColumnIndex(logicalColumn);
    if (visual < 0)
        return false;
    // The scroll bar is taken to count shown columns only, so hidden ones to the left are
    // subtracted: visual position 4 with one hidden column before it gives the value 3.
    int hiddenBefore = 0;
    for (int v = 0; v < visual; ++v)
        if (m_view->horizontalHeader()->isSectionHidden(logicalColumnIndex(v)))
            ++hiddenBefore;
    m_view->horizontalScrollBar()->setValue(visual - hiddenBefore);
    return true;
}

int s3TableQt::firstVisibleColumn() const
{
    return m_view->columnAt(0);
}

void s3TableQt::updateHeadings()
{
    if (!m_view)
        return;
    // A sort key's arrow takes room at the right of its heading: a narrow
    // column grows so that its whole heading still shows beside the arrow.
    int cols[3];
    bool asc[3];
    sortKeys(cols[0], asc[0], cols[1], asc[1], cols[2], asc[2]);
    const QFont font = m_view->horizontalHeader()->font();
    for (const int c : cols) {
        // A sort key without an existing column is skipped, and so is a hidden column, whose width
        // reads as 0 and would otherwise look too narrow. Widths only grow: with 90 needed, a
        // column of 70 becomes 90 and one of 120 stays.
        if (!column(c) || isColumnHidden(c))
            continue;
        const int needed = s3TableHeaderViewProxyStyle::sortedSectionWidth(font, columnTitle(c));
        if (columnWidth(c) < needed)
            setColumnWidth(c, needed);
    }
    m_view->horizontalHeader()->viewport()->update();
}

// --- Label column and row marks ---

void s3TableQt::setLabelWidth(int width)
{
    m_verticalHeader->setHeaderWidth(width);
}

int s3TableQt::labelWidth() const
{
    // isHidden() is true only for a header that was itself hidden, so the width is also right
    // while the table as a whole is not yet on screen.
    return m_verticalHeader->isHidden() ? 0 : m_verticalHeader->width();
}

void s3TableQt::showLabelColumnImpl(int width, bool rowNumbers)
{
    m_verticalHeader->setHeaderWidth(width);
    m_model->setLabelMode(rowNumbers ? 4 : 1);
    m_verticalHeader->show();
}

s3String s3TableQt::labelText(int row) const
{
    return m_model->rowLabelText(row);
}

bool s3TableQt::isRowMarked(int row) const
{
    // Marks count only while the label column is shown; with the column hidden, the answer is
    // false whatever the model holds. setRowsMarked() and markedRows() follow the same rule.
    return isLabelColumnShown() && m_model->isRowMarked(row);
}

bool s3TableQt::isCornerMarked() const
{
    const QAbstractButton* corner = m_verticalHeader->cornerButton();
    return corner && corner->isVisible() && corner->isChecked();
}

void s3TableQt::unmarkAllRows()
{
    if (!isRowMarkingEnabled())
        return;
    m_model->clearRowMarks();
    m_verticalHeader->viewport()->update();
    initRowMarkRegion(-1);
    // When the corner button itself started the change, it keeps the state the user gave it.
    // Otherwise it is unchecked with its signals blocked, because its toggled signal would lead
    // through onCornerToggled() back into this method.
    if (QAbstractButton* corner = m_verticalHeader->cornerButton(); corner && !m_markingAllRows) {
        const QSignalBlocker blocker(corner);
        corner->setChecked(false);
        corner->update();
    }
}

void s3TableQt::setRowsMarked(const s3Range& rows, bool marked)
{
    if (!isLabelColumnShown())
        return;
    m_model->setRowsMarked(rows, marked);
    m_verticalHeader->viewport()->update();
}

QVector<int> s3TableQt::markedRows() const
{
    return isLabelColumnShown() ? m_model->markedRows() : QVector<int>();
}

void s3TableQt::onCornerToggled(bool on)
{
    // The corner marks every row, and unmarks them again.
    m_markingAllRows = true;
    // With ten rows the marks run from 0 to 9; an empty table has no last row, so nothing is
    // requested. The flag stays set for the whole call, so that an unmarkAllRows() on the way does
    // not uncheck the button just pressed.
    if (on && rowCount() > 0)
        requestRowMarks(0, rowCount() - 1, true, true);
    else if (!on)
        unmarkAllRows();
    m_markingAllRows = false;
}

void s3TableQt::setRowSelection(int row)
{
    if (row == -1) {
        m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
        return;
    }
    if (!isValidRow(row))
        return;
    // The behaviour is switched before the current cell moves, so that the move selects the whole
    // row. The column is kept, and -1 above returns to selecting single cells.
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    setCurrentCell(row, currentCell().column());
}

int s3TableQt::rowSelection() const
{
    return m_view->selectionBehavior() == QAbstractItemView::SelectRows ? currentCell().row() : -1;
}

int s3TableQt::contentsWidth() const
{
    return width() - 2 * m_view->frameWidth();
}

int s3TableQt::verticalScrollBarWidth() const
{
    return QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

bool s3TableQt::startLineDrag(int)
{
    return false;
}

bool s3TableQt::setAccessPositionImpl(int, int)
{
    return false;
}

void s3TableQt::initMarkColors()
{
    QColor light, dark;
    s3AlternatingRowColors(1, light, dark);
    colourSet().initMarkColors(light, dark);
}

// --- Signals of the view ---

void s3TableQt::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Recorded before the shared table reacts, so that cachedCurrentCell() already names the new
    // cell during that reaction. An invalid previous index is passed on as an empty cell.
    m_currentIndex = current;
    currentCellChanged(previous.isValid() ? s3TableCell(this, previous.row(), previous.column()) : s3TableCell());
}

void s3TableQt::onCurrentIndexUnchangedAfterTab(const QModelIndex&)
{
    // A changed cell is processed before the focus moves on, while the table is still the widget
    // being left.
    if (s3WidgetIsChanged(this))
        s3ProcessTableCellChanged(this);
    // Tab at the last cell (Shift+Tab at the first) leaves the table.
    s3ProcessTabKeyPressed(this, m_lastTabBackward);
}

// With processed true the key is used up here; with false it is left to the view. The order
// matters: default shortcuts win over the clipboard keys, those over the navigation keys, and only
// what is left reaches the rules for editable and read-only cells. Without a current cell every
// key is left to the view.
void s3TableQt::onTableKeyPressed(QKeyEvent* event, bool& processed)
{
    processed = false;
    const s3TableCell current = currentCell();
    if (!current.isValid())
        return;
    const int key = event->key();
    // Qt can set the keypad modifier on arrow keys, and with it the test for a Down key without
    // modifiers would fail.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool alt = mods & Qt::AltModifier;
    const s3KeyCombination combination = s3KeyCombination::fromKeyEvent(event);
    if (glob::testFlag(161))
        s3TestausProxy::instance()->write(s3String("s3TableQt::onTableKeyPressed") +
                                          s3String("('%1') table = %2 currentCell = (%3, %4)")
                                              .arg(combination.toText(true), s3WidgetTraceName(this),
                                                   QString::number(current.row()), QString::number(current.column())));
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    // Set on every key and not only on Tab, so that any other key clears what an earlier Tab left
    // behind.
    if (s3InputHandlerBase* handler = inputHandler())
        handler->setLeftByTab(tab);
    // Shift+Tab can arrive as Backtab or as Tab with Shift. Other keys leave the direction alone,
    // since onCurrentIndexUnchangedAfterTab() reads it later.
    if (tab)
        m_lastTabBackward = key == Qt::Key_Backtab || shift;
    if (s3ProcessDefaultShortcut(this, combination)) {
        processed = true;
        return;
    }
    // The clipboard keys act as the edit menu does: the marked rows, or the
    // current cell, as text.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) {
        const int op = event->matches(QKeySequence::Copy)  ? s3EditCopy
                       : event->matches(QKeySequence::Cut) ? s3EditCut
                                                           : s3EditPaste;
        clipboardKey(op, event->isAutoRepeat());
        processed = true;
        return;
    }
    switch (key) {
    case Qt::Key_Down:
        // Down appends a row only from the last row and without modifiers; in other cases the view
        // moves as usual.
        if (canAppendRows() && current.row() >= lastRowIndex() && mods == Qt::NoModifier) {
            s3ProcessMenuCommand(this, s3Literal("TabelleZeileAnfuegen"));
            processed = true;
        }
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Insert:
    case Qt::Key_Shift:
    case Qt::Key_Control: return;
    case Qt::Key_Return: {
        // A dialog's default button takes precedence over moving. Without one, Return goes from
        // row 3 to row 4, or appends a row at the end if that is allowed, and Shift+Return goes to
        // row 2. The key is used up in each case, so the view does nothing further with it.
        s3DocWindow* window = s3DocWindowOfWidget(this);
        if (window && window->dialogDefaultButton()) {
            s3ProcessReturnKeyPressed(this);
        } else if (!shift) {
            if (current.row() < lastRowIndex())
                setCurrentCell(current.row() + 1, current.column());
            else if (canAppendRows())
                s3ProcessMenuCommand(this, s3Literal("TabelleZeileAnfuegen"));
        } else {
            setCurrentCell(current.row() - 1, current.column());
        }
        processed = true;
        return;
    }
    default: break;
    }
    if (event->text() == QLatin1String("#")) {
        // Where the column does not allow this character, the key is swallowed without a message;
        // where it does, the editing rules below apply.
        processed = !s3NumberCharAllowed(this, false, current.column());
        if (processed)
            return;
    }
    if (alt || !isEditable())
        return;
    if (!isCellReadOnly(current)) {
        // Backspace opens the editor and empties it, so the old text is deleted as a whole and not
        // by one character. If no line edit was opened, the cast gives null and nothing is
        // cleared.
        if (key == Qt::Key_Backspace && isTextColumn(current.column())) {
            doEditCurrentCell();
            if (auto* edit = qobject_cast<QLineEdit*>(m_view->currentEditor()))
                edit->clear();
        }
        return;
    }
    // Only what would change the text is refused on a read-only cell; the
    // arrows and other keys still move through the table.
    const bool typing = (!event->text().isEmpty() && event->text().at(0).isPrint() && !(mods & Qt::ControlModifier)) ||
                        key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_F2;
    // The letter a, Delete and F2 count as typing; Ctrl+A and the arrow keys do not and go on to
    // the view.
    if (!typing)
        return;
    processed = true;
    // Holding a key down reports the read-only cell once, while the repeated presses are still
    // used up.
    if (!event->isAutoRepeat())
        s3ProcessReadOnlyEdited(this, false);
}
