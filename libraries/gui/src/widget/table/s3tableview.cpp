/*
 * Shows an s3Table's cells in a Qt table view and turns keys, mouse and drags into cell clicks,
 * edits, column resizes and scrolling. A mouse event is first announced by signal, then tested
 * against the column grid lines, where a resize wins over anything a cell would do, and only then
 * reaches Qt's own handling. Press, move and release share the pressed index, which decides
 * between a drag and a click. Horizontal paging goes through the scroll bar's action signal, so
 * that the bar and the Ctrl+Page keys land on the same columns.
 */
#include "widget/table/s3tableview.h"

#include "event/s3shortcut.h"
#include "widget/combo/s3combobox.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tableheaderview.h"
#include "widget/table/s3tableitemdelegate.h"
#include "widget/table/s3tablemodel.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableviewproxystyle.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QScrollBar>

namespace {

s3TableQt* qtTableOf(s3Table* table)
{
    return table ? table->toTableQt() : nullptr;
}

} // namespace

s3TableView::s3TableView(s3Table* table) : QTableView(table), m_table(table)
{
    // The style goes with the view (a widget guards its style pointer).
    m_style = new s3TableViewProxyStyle();
    m_style->setParent(this);
    setStyle(m_style);
    setMouseTracking(true);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAutoScroll(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setHorizontalHeader(new s3TableHorizontalHeaderView(this));
    setVerticalHeader(new s3TableVerticalHeaderView(this));
    // Hidden, the vertical header still holds the row geometry: the row lookups below ask it which
    // row lies at a given y.
    verticalHeader()->hide();
    // Every row is one line high: the view never measures rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(false);
    // The bar emits actionTriggered after it has worked out its new slider position but before
    // that becomes its value, so the slot can still put another position in its place.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, &s3TableView::snapHorizontalPageStep);
    m_delegate = new s3TableItemDelegate(this);
}

s3TableView::~s3TableView() = default;

s3TableHorizontalHeaderView* s3TableView::horizontalHeaderView() const
{
    return qobject_cast<s3TableHorizontalHeaderView*>(horizontalHeader());
}

s3TableVerticalHeaderView* s3TableView::verticalHeaderView() const
{
    return qobject_cast<s3TableVerticalHeaderView*>(verticalHeader());
}

QAbstractButton* s3TableView::cornerButton() const
{
    // Qt's table view keeps its corner button as a direct child of the view. The search stays at
    // that level so that buttons inside the viewport or the headers are not found.
    return findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

int s3TableView::visibleColumnCount() const
{
    const QHeaderView* header = horizontalHeader();
    return header ? header->count() - header->hiddenSectionCount() : 0;
}

// Gives logical column numbers in the order they are shown. With the columns shown as 2, 0, 1 and
// column 0 hidden, the result is 2, 1.
QVector<int> s3TableView::visibleColumns() const
{
    QVector<int> columns;
    const QHeaderView* header = horizontalHeader();
    for (int v = 0; header && v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

// Both arguments are logical columns; a negative or unknown `insertBefore` moves the column to the
// end. moveSection wants the final place, and taking a column out from the left shifts the target
// down by one, hence the decrement. With four columns in their first order, moveColumn(3, 0) has
// from 0 and to 3, lowered to 2, which gives 1, 2, 0, 3; moveColumn(0, 3) needs no correction and
// gives 3, 0, 1, 2.
void s3TableView::moveColumn(int insertBefore, int logical)
{
    QHeaderView* header = horizontalHeader();
    const int from = header->visualIndex(logical);
    int to = insertBefore >= 0 ? header->visualIndex(insertBefore) : -1;
    if (from < 0)
        return;
    if (to < 0)
        to = header->count() - 1;
    else if (from < to)
        --to;
    header->moveSection(from, to);
}

bool s3TableView::editCell(const QModelIndex& index)
{
    // AllEditTriggers without an event is the mark by which edit() below knows a call from the
    // program, and so opens text columns of an editable table.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

QWidget* s3TableView::currentEditor() const
{
    // An index widget can also exist without an edit going on, so the state is asked first.
    return state() == QAbstractItemView::EditingState ? indexWidget(currentIndex()) : nullptr;
}

void s3TableView::setAutoScrollMargins(int margin)
{
    setAutoScrollMargin(margin);
    horizontalHeader()->setAutoScrollMargin(margin);
    verticalHeader()->setAutoScrollMargin(margin);
}

void s3TableView::updateCell(const QModelIndex& index)
{
    if (index.isValid())
        update(index);
}

bool s3TableView::isRowOnScreen(int row) const
{
    const QHeaderView* rows = verticalHeader();
    if (!rows || !viewport() || !isVisible())
        return false;
    const int top = rows->visualIndexAt(0);
    // Gives -1 when the rows end above the viewport's lower edge; the last row then counts as the
    // bottom one. With 5 rows in a viewport with room for 20, bottom becomes 4. A row that is only
    // partly visible counts as on screen.
    int bottom = rows->visualIndexAt(viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows->count() - 1;
    const int visual = rows->visualIndex(row);
    return top >= 0 && visual >= top && visual <= bottom;
}

bool s3TableView::rowsOnScreen(int& first, int& last) const
{
    // On these early exits `first` and `last` keep the caller's values, so they may be read only
    // after a true result.
    const QHeaderView* rows = verticalHeader();
    if (!rows || !viewport() || !isVisible() || rows->count() == 0)
        return false;
    // Every row is one line high and rows never move in the view: places
    // on the screen are row numbers.
    first = rows->logicalIndexAt(0);
    last = rows->logicalIndexAt(viewport()->height() - 1);
    if (last < 0)
        last = rows->count() - 1;
    return first >= 0;
}

void s3TableView::updateObjectName()
{
    // The name is taken from the parent at the time of the call; when the parent is renamed, this
    // has to be called again.
    if (parentWidget())
        setObjectName(parentWidget()->objectName() + QStringLiteral("_tableView"));
}

void s3TableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // The base class would load the model's value into the open editor and overwrite what the user
    // is typing. While the changed cell is being edited it is only repainted.
    if (topLeft == bottomRight && indexWidget(topLeft) && state() == QAbstractItemView::EditingState) {
        update(topLeft);
        return;
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

// --- Geometry ---

int s3TableView::columnGridLineAt(const QPoint& viewportPoint) const
{
    const s3TableHorizontalHeaderView* h = horizontalHeaderView();
    const s3TableVerticalHeaderView* v = verticalHeaderView();
    // Below the last row there are no cells and so no grid line to grab, though the header would
    // still find a column edge at that x.
    if (!h || !v || v->logicalIndexAt(viewportPoint.y()) < 0)
        return -1;
    return h->columnGridLineAt(viewportPoint.x());
}

// Takes a point in the view's own coordinates, headers included. A point on a real cell is
// answered at once; otherwise row and column are found separately, so that a point over a heading
// still gets its column and one beside a row its row.
s3TableCell s3TableView::posToCell(const QPoint& point) const
{
    if (!rect().contains(point) || !viewport())
        return s3TableCell();
    const QPoint inViewport = viewport()->mapFrom(this, point);
    s3TableCell cell(m_table, -1, -1);
    if (viewport()->rect().contains(inViewport)) {
        const QModelIndex index = indexAt(inViewport);
        if (index.isValid())
            return s3TableCell(m_table, index.row(), index.column());
    }
    // The viewport's area in view coordinates: what lies above it is the heading row, what lies
    // before it the label column.
    const QRect area(viewport()->mapTo(this, QPoint(0, 0)), viewport()->size());
    if (const QHeaderView* v = verticalHeader()) {
        if (point.y() < area.top())
            cell.setHeadingRow();
        else if (point.y() <= area.bottom()) {
            // Within the viewport's height but below the last row the header gives -1, which is
            // turned into NoRow; the column is treated the same way further down.
            const int row = v->logicalIndexAt(point.y() - area.top());
            cell.setRow(row >= 0 ? row : s3TableCell::NoRow);
        }
    }
    if (const QHeaderView* h = horizontalHeader()) {
        // In a right-to-left layout the label column lies to the right of the cells, so "before"
        // means beyond the right edge.
        const bool rtl = isRightToLeft();
        const bool beforeArea = rtl ? point.x() > area.right() : point.x() < area.left();
        const bool inArea = point.x() >= area.left() && point.x() <= area.right();
        if (beforeArea)
            cell.setLabelColumn();
        else if (inArea) {
            const int column = h->logicalIndexAt(point.x() - area.left());
            cell.setColumn(column >= 0 ? column : s3TableCell::NoColumn);
        }
    }
    if (glob::testFlag(174) || glob::testFlag(175))
        s3TestausProxy::instance()->write(s3String("s3TableView::posToCell") +
                                          s3String("(%1, %2) = (%3, %4)")
                                              .arg(QString::number(point.x()), QString::number(point.y()),
                                                   QString::number(cell.row()), QString::number(cell.column())));
    // A part still at -1 means that the point lay in none of the zones. Over a scroll bar below
    // the viewport, for example, no row is set, and the answer is an empty cell.
    if (cell.row() == -1 || cell.column() == -1)
        return s3TableCell();
    return cell;
}

QRect s3TableView::cellRectGlobal(const s3TableCell& cell) const
{
    if (!model() || !viewport() || isColumnHidden(cell.column()))
        return QRect();
    const QModelIndex index = model()->index(cell.row(), cell.column());
    if (!index.isValid())
        return QRect();
    // visualRect answers in viewport coordinates and does not clip to the viewport, so a cell
    // scrolled out of sight gives a rectangle outside it. Moving the corner keeps the size.
    QRect r = visualRect(index);
    r.moveTopLeft(viewport()->mapToGlobal(r.topLeft()));
    return r;
}

// --- Keys ---

void s3TableView::keyPressEvent(QKeyEvent* event)
{
    const s3KeyCombination key = s3KeyCombination::fromKeyEvent(event);
    if (glob::testFlag(421))
        s3TestausProxy::instance()->write(
            s3String("s3TableView::keyPressEvent") +
            s3String("(text='%1' key=%2 virtualKey=%3 Shift=%4 Ctrl=%5 Alt=%6 Meta=%7)")
                .arg(event->text(), QString::number(event->key()), QString::number(event->nativeVirtualKey()),
                     s3String::fromBool(event->modifiers() & Qt::ShiftModifier),
                     s3String::fromBool(event->modifiers() & Qt::ControlModifier),
                     s3String::fromBool(event->modifiers() & Qt::AltModifier),
                     s3String::fromBool(event->modifiers() & Qt::MetaModifier)));
    // Keys of the number pad carry an extra modifier; without taking it off, Ctrl+End from the pad
    // would fail the exact comparisons below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Handled before tableKeyPressed is emitted, so listeners of that signal never see these two
    // combinations; the same goes for Ctrl+PageUp and Ctrl+PageDown.
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (mods == Qt::ControlModifier && (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
        scrollHorizontalPage(event->key() == Qt::Key_PageDown);
        event->accept();
        return;
    }
    // A plain Down is left out even if it counts as a popup shortcut, since it has to move the
    // current cell. When the cell does not open an editor on a click, the key goes on through the
    // steps below.
    if (s3ComboBox::isShowPopupShortcut(key) && !(event->key() == Qt::Key_Down && mods == Qt::NoModifier)) {
        s3TableQt* qt = qtTableOf(m_table);
        if (qt && qt->opensEditorOnClick(currentIndex())) {
            editCell(currentIndex());
            event->accept();
            return;
        }
    }
    // Listeners get the key before the view's remaining handling; one that sets `processed` ends
    // it here. This needs a direct connection, as the flag is read right after the signal.
    bool processed = false;
    emit tableKeyPressed(event, processed);
    if (processed) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        const QModelIndex before = currentIndex();
        QTableView::keyPressEvent(event);
        const QModelIndex now = currentIndex();
        // If Tab lands on a select button column, the same key is handed on once more to step past
        // it: from column 1 over such a column 2 to column 3. The comparison with `before`
        // prevents a second step when the first one moved nothing.
        if (now.isValid() && now != before && m_table->isSelectButtonColumn(now.column()))
            QTableView::keyPressEvent(event);
        event->accept();
        // Reached when the key had nowhere to go, as at the table's end, where moveCursor does not
        // wrap round.
        if (currentIndex() == before)
            emit currentIndexUnchangedAfterTab(before);
        return;
    }
    // On Windows AltGr arrives as Ctrl+Alt, and on many keyboard layouts it types characters such
    // as @. When the key has printable text, the editor is opened with it like any other typed
    // character.
    if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier) && !event->text().isEmpty() &&
        event->text().at(0).isPrint()) {
        edit(currentIndex(), QAbstractItemView::AnyKeyPressed, event);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    // Accepted even when the cursor is already at the first or last row; an ignored key event
    // would go on to the parent widget.
    if (event->matches(QKeySequence::MoveToNextPage) || event->matches(QKeySequence::MoveToPreviousPage))
        event->accept();
}

void s3TableView::keyReleaseEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && current.isValid() &&
        (m_table->isButtonColumn(current.column()) || m_table->isCheckBoxColumn(current.column()))) {
        const s3TableCell cell(m_table, current.row(), current.column());
        // Holding Space sends repeated release events; only the real one clicks. Repeats and
        // read-only cells still end here, so the base class does not see them.
        if (!event->isAutoRepeat() && !m_table->isCellReadOnly(cell))
            m_table->cellClicked(cell);
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

QModelIndex s3TableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // Qt's MoveNext wraps from the last cell to the first one. As a plain move to the right in the
    // last row it stops at the edge instead, and MovePrevious does the same in row 0.
    // keyPressEvent relies on this to notice a Tab that changes nothing.
    if (cursorAction == MoveNext && model() && current.row() == model()->rowCount() - 1)
        cursorAction = MoveRight;
    else if (cursorAction == MovePrevious && current.row() == 0)
        cursorAction = MoveLeft;
    return QTableView::moveCursor(cursorAction, modifiers);
}

void s3TableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // With these hints, which Qt's delegates send for Tab and Backtab, the base class would open
    // an editor in the neighbouring cell. Without a hint the editor is just closed.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

bool s3TableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A release on a column grid line belongs to resizing the column and must not open the cell's
    // editor.
    if (event && event->type() == QEvent::MouseButtonRelease &&
        columnGridLineAt(static_cast<QMouseEvent*>(event)->pos()) >= 0)
        return false;
    const bool programmatic = trigger == QAbstractItemView::AllEditTriggers && !event;
    if ((trigger == QAbstractItemView::SelectedClicked || programmatic) && m_table->isEditable() &&
        m_table->isTextColumn(index.column())) {
        // The model is switched to force-editable only for the base call, which asks the model
        // whether the cell may be edited. It must be switched back on every way out, whether or
        // not an editor opened.
        auto* tableModel = qobject_cast<s3TableModel*>(model());
        if (tableModel)
            tableModel->setForceEditable(true);
        const bool opened = QTableView::edit(index, trigger, event);
        if (tableModel)
            tableModel->setForceEditable(false);
        return opened;
    }
    return QTableView::edit(index, trigger, event);
}

// --- Mouse ---

void s3TableView::mousePressEvent(QMouseEvent* event)
{
    m_pressedIndex = QPersistentModelIndex();
    s3TableHorizontalHeaderView* header = horizontalHeaderView();
    if (header)
        header->setResizeActive(false);
    emit mouseEvent(event);
    if (event->buttons() == Qt::LeftButton) {
        if (columnGridLineAt(event->pos()) >= 0) {
            if (header)
                header->beginResizeAt(event->pos());
            // The base class still gets the press, but with the model's cells disabled for the
            // length of that call. The pressed index stays invalid on this path, so the later move
            // and release find neither a drag nor a click.
            auto* tableModel = qobject_cast<s3TableModel*>(model());
            if (tableModel)
                tableModel->setCellsDisabled(true);
            QTableView::mousePressEvent(event);
            if (tableModel)
                tableModel->setCellsDisabled(false);
            return;
        }
        m_pressedIndex = indexAt(event->pos());
        // Has to be noted before the base class runs, since that makes the pressed cell the
        // current one; afterwards the comparison would hold for nearly every press.
        m_pressedWasCurrent = m_pressedIndex.isValid() && m_pressedIndex == currentIndex();
        m_pressPosition = event->pos();
    }
    QTableView::mousePressEvent(event);
}

bool s3TableView::startCellDragIfNeeded(QMouseEvent* event)
{
    // The distance is the sum of both axes and must exceed the limit: with a limit of 10, a move
    // by (6, 4) is not yet a drag, one by (6, 5) is.
    if (!m_pressedIndex.isValid() || event->buttons() != Qt::LeftButton ||
        (event->pos() - m_pressPosition).manhattanLength() <= QApplication::startDragDistance())
        return false;
    const s3TableCell cell(m_table, m_pressedIndex.row(), m_pressedIndex.column());
    // Cleared before the drag begins, so that one press starts at most one drag and the release
    // after it is not taken for a click.
    m_pressedIndex = QPersistentModelIndex();
    m_table->dragCell(cell);
    return true;
}

void s3TableView::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseEvent(event);
    // Moves without a button arrive only because mouse tracking is on; they serve to show the
    // resize cursor over a grid line.
    if (event->buttons() == Qt::NoButton) {
        if (columnGridLineAt(event->pos()) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        return;
    }
    if (event->buttons() == Qt::LeftButton) {
        s3TableHorizontalHeaderView* header = horizontalHeaderView();
        // A running resize comes before the drag test, as both are moves with the left button
        // held.
        if (header && header->isResizeActive()) {
            header->setColumnResizeRule(event->pos());
            return;
        }
        if (startCellDragIfNeeded(event))
            return;
    }
    QTableView::mouseMoveEvent(event);
}

void s3TableView::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseEvent(event);
    s3TableHorizontalHeaderView* header = horizontalHeaderView();
    if (!(header && header->endResizeColumn(event->pos()))) {
        setEditTriggers(editTriggers() | QAbstractItemView::SelectedClicked);
        // Counts as a click on a cell only if the cell was current before the press and the
        // release is still on it. The first click on another cell therefore just makes it current;
        // the next one opens its editor or is passed to the table.
        if (event->button() == Qt::LeftButton && event->buttons() == Qt::NoButton && m_pressedIndex.isValid() &&
            m_pressedWasCurrent && m_pressedIndex == currentIndex() && m_pressedIndex == indexAt(event->pos())) {
            const QModelIndex pressed = m_pressedIndex;
            s3TableQt* qt = qtTableOf(m_table);
            if (qt && qt->opensEditorOnClick(pressed))
                edit(pressed, QAbstractItemView::SelectedClicked, event);
            else
                m_table->cellClicked(s3TableCell(m_table, pressed.row(), pressed.column()));
        }
    }
    m_pressedIndex = QPersistentModelIndex();
    QTableView::mouseReleaseEvent(event);
}

void s3TableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (s3TableHorizontalHeaderView* header = horizontalHeaderView())
        header->setResizeActive(false);
    const int gridColumn = columnGridLineAt(event->pos());
    if (gridColumn >= 0) {
        // Kept persistent because the slots of the signal emitted next may change the model; a
        // cell that has gone by then makes the index invalid and nothing is edited.
        const QPersistentModelIndex index = indexAt(event->pos());
        emit columnGridLineDoubleClicked(gridColumn, event->modifiers());
        // The qualified call goes past this class's own edit().
        if (index.isValid())
            QAbstractItemView::edit(index, QAbstractItemView::DoubleClicked, event);
        return;
    }
    if (indexAt(event->pos()).isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // Right of the last column the header gives -1, so receivers must expect a column that does
    // not exist.
    if (QHeaderView* header = horizontalHeader())
        emit tableNowhereLandDoubleClicked(header->logicalIndexAt(event->pos().x()), event->modifiers());
}

// --- Focus and scrolling ---

void s3TableView::focusInEvent(QFocusEvent* event)
{
    // The click that gives the focus must not also open the current cell's editor.
    if (event->reason() == Qt::MouseFocusReason)
        setEditTriggers(editTriggers() & ~QAbstractItemView::SelectedClicked);
    QTableView::focusInEvent(event);
    emit focusIn();
}

void s3TableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    emit focusOut();
}

void s3TableView::scrollContentsBy(int dx, int dy)
{
    // The base class sets the header offsets, and the alignment below corrects them, so it has to
    // come first.
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0) {
        alignHeaderAtScrollEnd(Qt::Horizontal);
        m_table->notifyScrolled();
    }
    if (dy != 0)
        alignHeaderAtScrollEnd(Qt::Vertical);
}

// At the bar's maximum Qt lines up the end of the last section with the viewport's far edge, which
// can cut the first visible one. Here the offset is set back to the start of the section the bar's
// value names, so the first column or row shows whole.
void s3TableView::alignHeaderAtScrollEnd(Qt::Orientation orientation)
{
    const bool horizontal = orientation == Qt::Horizontal;
    if ((horizontal ? horizontalScrollMode() : verticalScrollMode()) != QAbstractItemView::ScrollPerItem)
        return;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    QHeaderView* header = horizontal ? horizontalHeader() : verticalHeader();
    if (!bar || !header || bar->value() <= 0 || bar->value() != bar->maximum())
        return;
    const int before = header->offset();
    header->setOffsetToSectionPosition(bar->value());
    // Moving the header's offset does not move the cells already painted, so the viewport is
    // repainted.
    if (header->offset() != before)
        viewport()->update();
}

void s3TableView::scrollHorizontalPage(bool forward)
{
    QScrollBar* bar = horizontalScrollBar();
    if (!bar)
        return;
    // Triggers the bar's action instead of setting a value, so that snapHorizontalPageStep picks
    // the target. The column at the viewport's x 0 is read afterwards and becomes current in the
    // same row.
    bar->triggerAction(forward ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
    const int column = columnAt(0);
    const QModelIndex current = currentIndex();
    if (column >= 0 && current.isValid() && column != current.column())
        setCurrentIndex(model()->index(current.row(), column));
}

// Replaces the bar's page step, a fixed number of columns, by one that fits the real column
// widths. At either end no target is found and the bar's own position stands.
void s3TableView::snapHorizontalPageStep(int action)
{
    QScrollBar* bar = horizontalScrollBar();
    QHeaderView* header = horizontalHeader();
    if ((action != QAbstractSlider::SliderPageStepAdd && action != QAbstractSlider::SliderPageStepSub) || !bar ||
        !header || !header->viewport())
        return;
    const int w = header->viewport()->width();
    const int first = header->visualIndexAt(0);
    int target = -1;
    if (action == QAbstractSlider::SliderPageStepAdd) {
        if (first >= 0 && first < header->count() - 1) {
            // The column at the right edge, perhaps cut off there, becomes the first. With columns
            // of 120 in a width of 300, x 299 falls in the third one. If one column fills the
            // whole width, or no column reaches the edge, the step is one column so that paging
            // still moves on.
            target = header->visualIndexAt(w - 1);
            if (target == first || target < 0)
                target = first + 1;
        }
    } else if (first >= 1) {
        for (int v = 0; v < first; ++v) {
            const int logical = header->logicalIndex(v);
            if (header->isSectionHidden(logical))
                continue;
            // Looks for the leftmost column starting at most one page before the left edge. With
            // columns of 100, a width of 300 and column 5 first, column 2 lies at -300 and is
            // taken; 2, 3 and 4 then fill the page.
            if (header->sectionViewportPosition(logical) + w >= 0) {
                target = v;
                break;
            }
        }
        // No column fits when the one before is wider than the viewport, say 400 against 300. The
        // nearest visible column to the left is taken then, or 0 if all of them are hidden.
        if (target < 0) {
            target = 0;
            for (int v = first - 1; v >= 0; --v)
                if (!header->isSectionHidden(header->logicalIndex(v))) {
                    target = v;
                    break;
                }
        }
    }
    if (target < 0)
        return;
    // The bar counts only visible columns while `target` is a visual index that counts hidden ones
    // too: target 4 with one hidden column before it is position 3.
    int hiddenBefore = 0;
    for (int v = 0; v < target; ++v)
        if (header->isSectionHidden(header->logicalIndex(v)))
            ++hiddenBefore;
    // Sets the slider position and not the value: the bar takes the position over as its value
    // once this slot has returned.
    bar->setSliderPosition(target - hiddenBefore);
}

// --- Drags over the table ---

bool s3TableView::eventFilter(QObject* watched, QEvent* event)
{
    // The drag events watched here are those sent to the table widget, so the view starts and
    // stops its auto scroll by hand and maps the position from the table first.
    if (watched == m_table && viewport()) {
        switch (event->type()) {
        case QEvent::DragMove: {
            const QPoint inViewport = viewport()->mapFrom(m_table, static_cast<QDragMoveEvent*>(event)->pos());
            // Auto scroll starts in the band between this rectangle and the viewport's edge. With
            // a margin of 16, a viewport of 200 by 100 leaves an inner area of 168 by 68.
            const QRect inner = viewport()->rect().adjusted(autoScrollMargin(), autoScrollMargin(), -autoScrollMargin(),
                                                            -autoScrollMargin());
            if (!viewport()->rect().contains(inViewport))
                stopAutoScroll();
            else if (!inner.contains(inViewport))
                startAutoScroll();
            break;
        }
        case QEvent::DragLeave:
        case QEvent::Drop: stopAutoScroll(); break;
        default: break;
        }
    }
    return QTableView::eventFilter(watched, event);
}
