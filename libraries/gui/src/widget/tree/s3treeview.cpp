/*
 * Turns clicks and keys on the tree into expansion changes and calls to the tree's input handler,
 * and fits the last header column to the widest laid-out row. The mouse handlers note an entry's
 * expansion before the base class runs and compare it afterwards, so that a toggle made by Qt
 * itself is noticed and passed on through expansionToggled. Geometry and data changes only restart
 * a short timer; when things are quiet the column is measured, using widths cached in the entries
 * under a stamp. The match test of the search stands at the end.
 */
#include "widget/tree/s3treeview.h"

#include "widget/tree/s3inputhandlertree.h"
#include "widget/tree/s3treemodel.h"
#include "widget/tree/s3treeqt.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

s3TreeView::s3TreeView(s3TreeQt* tree)
    : QTreeView(tree), m_tree(tree), m_openSingleClick(glob::userOptions()->useTreeOpenSingleClick)
{
    setFrameStyle(0);
    setHeaderHidden(true);
    setAllColumnsShowFocus(true);
    setTextElideMode(Qt::ElideNone);
    // Every row has the tree's one font and icon size: the view takes the
    // height of one row for all instead of asking each row for its size.
    setUniformRowHeights(true);
    m_resizeTimer.setSingleShot(true);
    m_resizeTimer.setInterval(20);
    connect(&m_resizeTimer, &QTimer::timeout, this, &s3TreeView::resizeTimeout);
    // With -1 Qt considers all rows, not just the visible ones, when it computes a column's size
    // hint; the fallback in lastColumnWidthHint depends on this.
    header()->setResizeContentsPrecision(-1);
}

// Null when the tree has no handler or one of another type, so callers test the result before
// using it.
s3InputHandlerTree* s3TreeView::handler() const
{
    return m_tree ? dynamic_cast<s3InputHandlerTree*>(m_tree->inputHandler()) : nullptr;
}

bool s3TreeView::eventsOn() const
{
    if (!handler() || !m_tree)
        return true;
    return m_tree->eventsOn();
}

void s3TreeView::layoutNow()
{
    // The column comes first so that the scroll bars are computed from its new width. The
    // qualified call below bypasses the override, which would start the resize timer again.
    resizeLastColumnToContents();
    QTreeView::updateGeometries();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool s3TreeView::isNode(const QModelIndex& index) const
{
    return m_tree && m_tree->isNode(index);
}

// Runs after the view has already toggled the entry. With events on the change is reported; with
// events off the second toggle puts the entry back to its former state.
void s3TreeView::expansionToggled(const QModelIndex& index)
{
    if (!isNode(index) || !m_tree || !m_tree->itemEventsOn() || !handler())
        return;
    if (eventsOn())
        handler()->doItemExpandingOrCollapsing(index);
    else
        setExpanded(index, !isExpanded(index));
}

void s3TreeView::mousePressEvent(QMouseEvent* event)
{
    if (!eventsOn())
        return;
    QModelIndex index;
    bool wasExpanded = false;
    const bool leftOnly = event->buttons() == Qt::LeftButton;
    if (leftOnly) {
        index = indexAt(event->pos());
        if (index.isValid())
            wasExpanded = isExpanded(index);
        // Each left press clears the flag, so a following double click learns only what the press
        // just before it did.
        m_expandedByClick = false;
    }
    QTreeView::mousePressEvent(event);
    if (!leftOnly || !index.isValid())
        return;
    // A change here means the base class toggled the entry during the press, as for a click on the
    // branch arrow; the single-click rules then do not apply.
    if (isExpanded(index) != wasExpanded) {
        expansionToggled(index);
    } else if (m_openSingleClick) {
        // In single-click mode a leaf opens at once, and a collapsed node with rows expands. A
        // node that was already expanded stays so.
        if (!isNode(index)) {
            if (handler())
                handler()->doDoubleClick();
        } else if (!wasExpanded && model() && model()->rowCount(index) > 0) {
            expand(index);
            m_expandedByClick = true;
            if (m_tree)
                m_tree->showExpandedSubtree(index);
        }
    }
}

void s3TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    if (!isNode(index)) {
        QTreeView::mouseDoubleClickEvent(event);
        // In single-click mode the first press has already opened the leaf, so it is not opened a
        // second time.
        if (!m_openSingleClick && handler())
            handler()->doDoubleClick();
        return;
    }
    // The press of this same double click expanded the node; letting the base class handle it
    // would collapse the node again.
    if (m_expandedByClick)
        return;
    const bool wasExpanded = isExpanded(index);
    QTreeView::mouseDoubleClickEvent(event);
    if (isExpanded(index) != wasExpanded)
        expansionToggled(index);
}

void s3TreeView::keyPressEvent(QKeyEvent* event)
{
    s3InputHandlerTree* h = handler();
    QItemSelectionModel* selection = selectionModel();
    if (!h || !selection) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const QModelIndex index = selection->currentIndex();
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_Return && !alt) {
        if (index.isValid()) {
            if (!isNode(index)) {
                h->doDoubleClick();
            } else if (eventsOn()) {
                // The expansion changes first, so the handler sees the new state.
                setExpanded(index, !isExpanded(index));
                h->doItemExpandingOrCollapsing(index);
            }
        }
        event->accept();
        return;
    }
    // Swallowed because QTreeView would expand the whole subtree on this key.
    if (key == Qt::Key_Asterisk) {
        event->accept();
        return;
    }
    const bool opens = key == Qt::Key_Plus || key == Qt::Key_Right;
    const bool closes = key == Qt::Key_Minus || key == Qt::Key_Left;
    // Only a key that would change the node's state is handled here: Right on a collapsed node is,
    // Right on an expanded one goes on to the base class as cursor movement. With events off the
    // key is consumed without effect.
    if (index.isValid() && isNode(index) && ((opens && !isExpanded(index)) || (closes && isExpanded(index)))) {
        if (eventsOn()) {
            QTreeView::keyPressEvent(event);
            h->doItemExpandingOrCollapsing(index);
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
    // Page keys stay with the tree; with Ctrl they are the window's.
    if (event->matches(QKeySequence::MoveToPreviousPage) || event->matches(QKeySequence::MoveToNextPage))
        event->accept();
}

void s3TreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    emit focusIn();
}

void s3TreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    emit focusOut();
}

void s3TreeView::restartResizeTimer(const char* name)
{
    if (glob::testFlags()->contains(440))
        s3TestausProxy::instance()->write(s3String(name) + s3String("() this=%1").arg(s3String::hex(this)));
    m_sinceChange.start();
    if (!m_resizeTimer.isActive())
        m_resizeTimer.start(20);
}

void s3TreeView::resizeTimeout()
{
    const qint64 since = m_sinceChange.elapsed();
    // Waits out the rest of the quiet time. With changes at 0 and 15 ms the timer fires at 20,
    // finds 5 ms elapsed, and starts again for 15, so the column is measured at about 35 ms.
    if (since < 20) {
        m_resizeTimer.start(int(20 - since));
        return;
    }
    // Nobody sees the column of a hidden view (a page behind another): it
    // is measured once the view is shown.
    if (!isVisible()) {
        m_resizeWhenShown = true;
        return;
    }
    resizeLastColumnToContents();
}

void s3TreeView::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (m_resizeWhenShown) {
        m_resizeWhenShown = false;
        // Goes through the timer, not a direct call, so the show event finishes first and the
        // quiet time still counts.
        m_resizeTimer.start(0);
    }
}

void s3TreeView::updateGeometries()
{
    QTreeView::updateGeometries();
    restartResizeTimer("s3TreeView::updateGeometries");
}

void s3TreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    QTreeView::dataChanged(topLeft, bottomRight, roles);
    restartResizeTimer("s3TreeView::dataChanged");
}

void s3TreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (s3InputHandlerTree* h = handler())
        h->doSelectionChanged();
}

void s3TreeView::resizeLastColumnToContents()
{
    QHeaderView* h = header();
    if (!h || !h->stretchLastSection() || h->count() < 1)
        return;
    s3StopWatch watch;
    const int last = h->count() - 1;
    const int hint = lastColumnWidthHint(last);
    if (glob::testFlags()->contains(440))
        s3TestausProxy::instance()->write(s3String("s3TreeView::resizeLastColumnToContents") + s3String("() this=%1%2 t=%3 \u00b5s")
                                                                                                   .arg(s3String::hex(this),
                                                                                                        s3FormatKeyValue("m_lastColumnWidth", m_lastColumnWidth) + s3FormatKeyValue("sizeHint", hint),
                                                                                                        QString::number(watch.elapsed(true))));
    // Setting the width makes the view update its geometries, which starts the timer again; the
    // comparison ends that cycle once the hint repeats. A hint of -1, from a tree without rows,
    // leaves the width alone.
    if (hint > 0 && hint != m_lastColumnWidth) {
        m_lastColumnWidth = hint;
        setColumnWidth(last, hint);
    }
}

// Returns the same stamp while the conditions hold and a new one when any differs, which makes all
// widths kept under the old stamp invalid. The model must be an s3TreeModel, which the caller
// checks first.
quint32 s3TreeView::measureStamp(const QStyleOptionViewItem& option)
{
    const auto* treeModel = static_cast<const s3TreeModel*>(model());
    MeasureConditions now;
    now.viewFont = option.font;
    // The first entry stands for all, since every row has the same font.
    now.entryFont = treeModel->data(treeModel->index(0, 0), Qt::FontRole);
    now.decorationSize = option.decorationSize;
    now.style = style();
    now.delegate = itemDelegate();
    now.model = treeModel;
    now.treeImagesChanges = treeModel->treeImagesChanges();
    // Stamps are unique in the process, so that an entry copied elsewhere
    // never brings a width that looks valid there.
    static quint32 s_lastStamp = 0;
    if (m_measureStamp == 0 || !(now == m_measured)) {
        m_measured = now;
        // Zero means no stamp yet, so it is skipped on wrap-around: after 4294967295 comes 1.
        m_measureStamp = ++s_lastStamp == 0 ? ++s_lastStamp : s_lastStamp;
    }
    return m_measureStamp;
}

int s3TreeView::lastColumnWidthHint(int column)
{
    // The same walk as the view's own: every row it lays out (children of
    // expanded entries, hidden rows left out), each the delegate's width plus
    // its indentation; -1 without rows.
    if (column != 0 || !dynamic_cast<const s3TreeModel*>(model()) || itemDelegateForColumn(column) || itemDelegateForRow(0))
        return sizeHintForColumn(column);
    // Pending layout and polishing must be done before the options are read and the expansion is
    // asked for.
    executeDelayedItemsLayout();
    ensurePolished();
    const auto* treeModel = static_cast<const s3TreeModel*>(model());
    const QStyleOptionViewItem option = viewOptions();
    const quint32 stamp = measureStamp(option);
    QAbstractItemDelegate* delegate = itemDelegate();
    const int indent = indentation();
    // With an indentation of 20 and a decorated root, a first-level entry 100 wide needs 120, and
    // its child 90 wide needs 90 + 2 * 20 = 130, so the child decides.
    const int rootDepth = rootIsDecorated() ? 1 : 0;
    struct Frame
    {
        QModelIndex parent;
        int next;
        int count;
        int depth;
    };
    std::vector<Frame> stack{{rootIndex(), 0, treeModel->rowCount(rootIndex()), rootDepth}};
    bool anyRow = false;
    int widest = 0;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.count) {
            stack.pop_back();
            continue;
        }
        const int row = frame.next++;
        // Skipping a hidden row also skips its whole subtree, as its children are never pushed.
        if (isRowHidden(row, frame.parent))
            continue;
        const QModelIndex index = treeModel->index(row, 0, frame.parent);
        const s3TreeItem* item = treeModel->itemOf(index);
        if (!item)
            continue;
        anyRow = true;
        // Negative means no width is kept for this stamp. The kept width excludes the indentation,
        // so it holds at any depth.
        int width = item->measuredWidth(stamp);
        if (width < 0) {
            width = delegate->sizeHint(option, index).width();
            item->setMeasuredWidth(stamp, width);
        }
        widest = std::max(widest, width + frame.depth * indent);
        if (item->childCount() > 0 && isExpanded(index)) {
            // Read before the push, which may reallocate the stack and leave the frame reference
            // dangling.
            const int depth = frame.depth + 1;
            const int count = treeModel->rowCount(index);
            if (count > 0)
                stack.push_back({index, 0, count, depth});
        }
    }
    return anyRow ? widest : -1;
}

// An invalid index or one of a foreign model never matches.
bool s3TreeModelIndexCompare::operator()(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    const auto* model = dynamic_cast<const s3TreeModel*>(index.model());
    if (!model) {
        s3TestausProxy::instance()->write(s3String("s3TreeModelIndexCompare::operator ()") + s3String("() treeModel == nullptr"));
        return false;
    }
    // A hit at position 0 counts. With field 2 the data text is searched only if the entry's text
    // has no match.
    if ((m_field == 0 || m_field == 2) && model->text(index, false).indexOfWord(m_word, 0, m_caseSensitive, m_wholeWord) >= 0)
        return true;
    if ((m_field == 1 || m_field == 2) && model->dataText(index).indexOfWord(m_word, 0, m_caseSensitive, m_wholeWord) >= 0)
        return true;
    return false;
}
