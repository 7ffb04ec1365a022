/*
 * Shows a tree through a Qt view on top of an item model and fills it from cells, layout text, and
 * insert or paste calls. Server data arrives cell by cell in setWidgetData(): the level cell
 * creates a row, the other cells change it. Rows appended at the end are held back in the model
 * and announced to the view in batches, so code that asks or steers the view calls announceRows()
 * first. Changes pass through the model, and setModified() records those made by the editing
 * calls. While redraw is locked, the selection and the scroll position are kept as paths of
 * idents, which survive a rebuild of the entries.
 */
#include "widget/tree/s3treeqt.h"

#include "gdi/s3webfontreader.h"
#include "layout/s3layouttextwriter.h"
#include "widget/s3imagenamecheck.h"
#include "widget/tree/s3inputhandlertree.h"
#include "widget/tree/s3treeview.h"

#include <core/s3beeperror.h>
#include <core/s3imageloaderset.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFocusEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTextStream>

namespace {

// Asked before the traces of normal calls are built; refused level cells, refused image names and
// pictures not found are traced without it.
bool traced()
{
    return glob::testFlags()->contains(142);
}

} // namespace

s3TreeQt::s3TreeQt(s3IWidget* parent, const QRect& geometry) : s3Tree(parent, geometry)
{
    new s3InputHandlerTree(this, const_cast<s3ChildInfo*>(childInfo()));
    m_treeView = new s3TreeView(this);
    m_treeView->setModel(&m_model);
    m_treeView->setGeometry(QRect(QPoint(0, 0), geometry.size()));
    m_treeView->show();
    connect(m_treeView, &s3TreeView::focusIn, this, &s3TreeQt::viewFocusIn);
    connect(m_treeView, &s3TreeView::focusOut, this, &s3TreeQt::viewFocusOut);
    // m_expandedParent is a bare pointer to the entry last seen expanded, which spares
    // setWidgetData() the question to the view for each further child. It must be dropped before
    // the entry can be deleted and as soon as it may be collapsed. Forgetting it too often does no
    // harm: the next child just asks the view again.
    const auto forgetExpanded = [this]() { m_expandedParent = nullptr; };
    connect(m_treeView, &QTreeView::collapsed, this, forgetExpanded);
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forgetExpanded);
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, forgetExpanded);
    connect(&m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, forgetExpanded);
}

s3TreeQt::~s3TreeQt()
{
    // The view goes before the model it shows.
    delete m_treeView;
    // Methods such as selectedIndex() and sizeChanged() test this pointer, so a call during the
    // rest of the teardown finds no view instead of a deleted one.
    m_treeView = nullptr;
}

// The view does not know a held row yet, so a dataChanged for it would name a row outside the
// view's count; the view reads the current data once the row is announced. The base class is told
// in either case.
void s3TreeQt::itemDataChanged(s3TreeItem* item)
{
    const QModelIndex index = m_model.indexOfItem(item);
    if (index.isValid() && !m_model.isHeld(item))
        emit m_model.dataChanged(index, index);
    s3Tree::itemDataChanged(item);
}

void s3TreeQt::resetData()
{
    // The reset takes the view's selection away, which must not be passed on as an item event.
    setItemEventsOn(false);
    m_model.resetData();
    setItemEventsOn(true);
    setModified(true);
}

// Calls nest, and only the outermost pair does work. With off, off, on, on the count runs 1, 2, 1,
// 0: the first call saves the position, the last restores it. An "on" without a preceding "off"
// finds the count at 0 and returns.
void s3TreeQt::setRedraw(bool on)
{
    if (!on) {
        if (m_redrawLockCount++ != 0)
            return;
    } else {
        if (m_redrawLockCount == 0 || --m_redrawLockCount != 0)
            return;
    }
    if (!m_treeView)
        return;
    announceRows();
    if (!on) {
        // Idents are saved rather than model indexes, because entries may be removed and built
        // again before the lock is released.
        m_savedTopPath = s3TreeIdentPath(topIndex());
        m_savedSelectionPath = s3TreeIdentPath(selectedIndex());
        return;
    }
    m_treeView->scheduleLayout();
    // If the entry is gone, the path leads to its nearest remaining ancestor. If not even the
    // first ident is found, the index is invalid: the selection is then cleared and nothing is
    // scrolled.
    const QModelIndex selection = s3TreeIndexFromIdentPath(m_savedSelectionPath, &m_model);
    if (traced())
        glob::traceLine(s3String("s3TreeQt::setRedraw") + s3String("() itemSelectionRedrawIndex=(%1)").arg(indexText(selection)));
    const QModelIndex top = s3TreeIndexFromIdentPath(m_savedTopPath, &m_model);
    if (top.isValid())
        m_treeView->scrollTo(top, QAbstractItemView::PositionAtTop);
    selectIndex(selection, false);
    m_savedSelectionPath.clear();
    m_savedTopPath.clear();
}

void s3TreeQt::setTreeImages(const s3String& nodeOpen, const s3String& nodeClosed, const s3String& leaf)
{
    const QSize size = iconSize();
    m_model.setTreeImages(s3TreeQtPrivate::treeImageInfoToPixmap(s3TreeImageInfoFromName(nodeOpen), size),
                          s3TreeQtPrivate::treeImageInfoToPixmap(s3TreeImageInfoFromName(nodeClosed), size),
                          s3TreeQtPrivate::treeImageInfoToPixmap(s3TreeImageInfoFromName(leaf), size));
    if (m_treeView)
        m_treeView->setIconSize(size);
}

void s3TreeQt::setSelectionAndFocus(int rowIndex)
{
    // The focus comes first because focusInEvent() selects row 0 when nothing is selected;
    // setSelection() afterwards has the last word.
    static_cast<s3IWidget*>(this)->setFocus(Qt::OtherFocusReason);
    setSelection(rowIndex, true);
}

void s3TreeQt::setSelection(int rowIndex, bool withItemEvents)
{
    selectIndex(m_model.indexOfRow(rowIndex), withItemEvents);
}

// The result is the position in display order over all levels, not the index's row among its
// siblings; -1 means that nothing is selected.
int s3TreeQt::getSelectionRowIndex()
{
    const QModelIndex index = selectedIndex();
    if (traced())
        glob::traceLine(s3String("s3TreeQt::getSelectionRowIndex") + s3String("() itemSelectionRedrawIndex=(%1)").arg(indexText(index)));
    return index.isValid() ? m_model.rowOfIndex(index) : -1;
}

// The search starts from the selected entry and the match becomes the selection, so repeated calls
// step through the matches and wrap around at the end. Without a match the selection stays and
// findIndex() beeps.
bool s3TreeQt::find(const s3String& word, bool textAndData, bool backward)
{
    const QModelIndex found = findIndex(s3TreeModelIndexCompare(word, false, false, textAndData ? 2 : 0), backward);
    if (!found.isValid())
        return false;
    selectIndex(found, false);
    return true;
}

void s3TreeQt::setItemImage(s3TreeItem* item, const s3TreeImageInfo& image)
{
    if (item)
        item->setPixmap(s3TreeQtPrivate::treeImageInfoToPixmap(image, iconSize()));
}

void s3TreeQt::expandFirstLevel()
{
    const s3TreeItem* root = m_model.rootItem();
    if (!m_treeView || !root)
        return;
    // The view can only expand entries it has been told of.
    announceRows();
    for (int i = 0; i < root->childCount(); ++i) {
        const s3TreeItem* child = root->child(i);
        if (child && child->isNode() && child->childCount() > 0)
            m_treeView->expand(m_model.indexOfItem(child));
    }
}

bool s3TreeQt::dumpItems(QTextStream& stream)
{
    // Depths are counted from the first entry's level, so that a tree whose
    // rows start at level 1 is written as a page that starts at level 0.
    s3TreeModelIterator it(&m_model, QModelIndex(), false);
    int baseLevel = -1;
    // The number of nodes written but not yet closed. Each node opens a block, even one without
    // children, and each needs its end statement. For a node at level 1, a leaf at level 2 and a
    // leaf at level 1, the item depths are 0, 1, 0: the node sets depth to 1, the first leaf keeps
    // it, and the second leaf first writes one end with no indentation.
    int depth = 0;
    auto writeLine = [&stream](const s3String& line) {
        if (traced())
            glob::traceLine(s3String("s3TreeQt::dumpItems") + s3String("() %1").arg(line));
        stream << QString(line);
    };
    while (it.hasNext()) {
        // Read before next(), which moves the iterator on to the following entry.
        const int level = it.level();
        const QModelIndex index = it.next();
        const s3TreeItem* item = m_model.itemOf(index);
        if (!item) {
            glob::traceLine(s3String("s3TreeQt::dumpItems") + s3String("() treeItem = nullptr"));
            // The lines written so far remain in the stream, so on false the caller has an
            // incomplete page.
            return false;
        }
        if (baseLevel < 0)
            baseLevel = level;
        const int itemDepth = std::max(0, level - baseLevel);
        while (itemDepth < depth) {
            --depth;
            s3LayoutText end;
            end.add(QString(3 * depth, QLatin1Char(' ')));
            writeLine(s3LayoutTextWriter::writeEnd(end));
        }
        s3LayoutText line(s3TreeDumpStatement(item->itemDataRef(), itemDepth));
        writeLine(line.endStatement(false));
        depth = item->isNode() ? itemDepth + 1 : itemDepth;
    }
    // Closes the nodes still open after the last entry, innermost first: a depth of 2 gives ends
    // indented by 3 and by 0 spaces.
    while (depth > 0) {
        --depth;
        s3LayoutText end;
        end.add(QString(3 * depth, QLatin1Char(' ')));
        writeLine(s3LayoutTextWriter::writeEnd(end));
    }
    return true;
}

// Applies one cell: the column selects the kind of information, the row is the position in display
// order. A row equal to the current count is the next one to be created, and only its level cell
// creates it.
void s3TreeQt::setWidgetData(const s3WidgetDataItem& item)
{
    const int row = item.row();
    const int column = item.column();
    if (row < 0 && column < 0)
        return;
    // Rows come from the server: a cell out of range is traced and dropped.
    if (column < 0 || column >= treeInfoSize()) {
        traceRefusedCell("s3TreeQt::setWidgetData", item, "Spalte ausserhalb");
        return;
    }
    const s3TreeInfo kind = treeInfo(column);
    if (traced())
        glob::traceLine(s3String("s3TreeQt::setWidgetData") + s3String("()%1 treeInfo=%2 text='%3'").arg(s3FormatKeyValue("rowIndex", row), s3TreeInfoName(kind), item.value()));
    if (row < 0 || row > getCount()) {
        traceRefusedCell("s3TreeQt::setWidgetData", item, "Zeilennummer zu gross");
        return;
    }
    // Other cells of a new row may come before its level cell. keepForNewRow() can put them aside
    // until the row exists.
    if (row == getCount() && keepForNewRow(item, kind))
        return;
    const QModelIndex index = m_model.indexOfRow(row);
    switch (kind) {
    case s3TreeInfo::image: {
        const s3String name = item.singleLineValue();
        // The name comes from outside and is checked before a loader sees it; a refused name
        // leaves the entry's picture as it was.
        if (!s3IsSafeImageName(name)) {
            glob::traceLine(s3String("s3TreeQt::setWidgetData") + s3String("() Bildname abgelehnt imageName=%1").arg(name));
            break;
        }
        m_model.setPixmap(index, s3TreeQtPrivate::treeImageInfoToPixmap(s3TreeImageInfo(name, QColor()), iconSize()));
        break;
    }
    case s3TreeInfo::level: {
        bool isNumber = false;
        int newLevel = item.value().toInt(&isNumber, 10);
        if (!isNumber)
            newLevel = 0;
        // A level is only accepted for the row directly after the last one, so the level of an
        // existing row is not changed here. Text that is not a number has already become level 0.
        if (newLevel < 0 || row != m_model.itemCount()) {
            glob::traceLine(s3String("s3TreeQt::setWidgetData") + s3String("() unzulaessiger Aufruf bei s3TreeInfo::level"));
            glob::traceLine(s3String("  ") + s3FormatKeyValue("rowIndex", row));
            glob::traceLine(s3String("  ") + s3FormatKeyValue("m_model.itemCount()", m_model.itemCount()));
            glob::traceLine(s3String("  ") + s3FormatKeyValue("newLevel", newLevel));
            return;
        }
        // The first row fixes the root's level one below its own, so that it and later rows of the
        // same level become children of the root. A page starting at level 1 gives the root level
        // 0.
        if (row == 0 && m_model.rootItem())
            m_model.rootItem()->setLevel(newLevel - 1);
        // If the last entry has level 3 below entries of levels 2 and 1, a new row of level 2 goes
        // under the entry of level 1, and one of level 4 under the last entry itself.
        const QModelIndex parent = m_model.parentIndexForLevel(newLevel);
        // A leaf that gets a child becomes a node, as in the native look: a
        // page must never hold a leaf with children.
        if (parent.isValid() && !m_model.isNode(parent)) {
            m_model.setNode(parent, true);
            m_model.setHasChildren(parent, true);
        }
        s3TreeItemData data;
        // A new row starts as an expandable node; its status cell corrects this if it is a leaf or
        // has no children.
        data.setNode(true);
        // Must come before the view is asked about the parent: the parent may itself be a held
        // row, and appending below a different parent announces the rows held until then.
        const QModelIndex created = m_model.appendItemHeld(data, parent);
        m_model.setHasChildren(created, true);
        if (parent.isValid() && m_treeView && m_model.itemOf(parent) != m_expandedParent) {
            if (!m_treeView->isExpanded(parent))
                m_treeView->expand(parent);
            // Remembered only when the view confirms it, so that otherwise the next child tries
            // again.
            if (m_treeView->isExpanded(parent))
                m_expandedParent = m_model.itemOf(parent);
        }
        // The row now exists, so the kept cells take the normal path through this method.
        for (const s3WidgetDataItem& kept : takeKeptCells(row))
            setWidgetData(kept);
        break;
    }
    case s3TreeInfo::status: {
        const s3String& value = item.value();
        // A blank means a leaf, "=" a node without children, and any other value, such as "+", a
        // node that can be expanded. The model is only called when something differs, so a
        // matching status leaves it untouched.
        const bool node = value != QLatin1String(" ");
        const bool expandable = node && value != QLatin1String("=");
        if (m_model.isNode(index) != node)
            m_model.setNode(index, node);
        // Without the validity test, a missing row would change the root, which is what
        // setHasChildren() takes an invalid index for.
        if (index.isValid() && m_model.hasChildren(index) != expandable)
            m_model.setHasChildren(index, expandable);
        break;
    }
    case s3TreeInfo::text: m_model.setText(index, item.singleLineValue()); break;
    case s3TreeInfo::infoText: m_model.setInfoText(index, item.value()); break;
    default: break;
    }
}

void s3TreeQt::setChildInfo(const s3ChildInfo& childInfo)
{
    s3Tree::setChildInfo(childInfo);
    if (m_treeView)
        m_treeView->setObjectName(s3String("%1_treeView").arg(name()));
}

void s3TreeQt::sizeChanged(int width, int height)
{
    s3Tree::sizeChanged(width, height);
    if (m_treeView)
        m_treeView->resize(width, height);
}

bool s3TreeQt::focusNextPrevChild(bool)
{
    // The window's keyboard navigation moves the focus, not Qt's chain.
    return true;
}

// The inner view takes the keyboard focus in place of this widget. If nothing is selected, the
// first row is selected without item events, so that the keys have an entry to start from.
void s3TreeQt::focusInEvent(QFocusEvent*)
{
    if (!m_treeView)
        return;
    announceRows();
    m_treeView->setFocus();
    if (!selectedIndex().isValid())
        setSelection(0, false);
}

// A negative parent row means the root. The parent must be the last entry or one of its ancestors,
// as otherwise the new entry would not be last and the returned row would belong to another one.
int s3TreeQt::appendLayoutItem(const s3TreeItemData& data, int parentRow)
{
    const QModelIndex parent = parentRow < 0 ? QModelIndex() : m_model.indexOfRow(parentRow);
    const QModelIndex created = appendItem(data, parent);
    if (!created.isValid())
        return -1;
    // Layout text comes in display order: the new entry is the last one.
    return m_model.itemCount() - 1;
}

// The focus really lies in the inner view, so its changes are handed to this widget's
// focusHandler() as events made here. Their reason is always OtherFocusReason, whatever moved the
// focus.
void s3TreeQt::viewFocusIn()
{
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    focusHandler(&event);
}

void s3TreeQt::viewFocusOut()
{
    QFocusEvent event(QEvent::FocusOut, Qt::OtherFocusReason);
    focusHandler(&event);
}

QModelIndex s3TreeQt::selectedIndex() const
{
    if (!m_treeView || !m_treeView->selectionModel())
        return QModelIndex();
    announceRows();
    const QModelIndexList selected = m_treeView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

// An invalid index clears the selection and the current entry. Item events are switched off for
// selections made by the program that must not look like the user's.
void s3TreeQt::selectIndex(const QModelIndex& index, bool withItemEvents)
{
    announceRows();
    if (!withItemEvents)
        setItemEventsOn(false);
    if (m_treeView && m_treeView->selectionModel()) {
        if (index.isValid())
            m_treeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        else
            m_treeView->selectionModel()->clear();
    }
    if (!withItemEvents)
        setItemEventsOn(true);
}

bool s3TreeQt::isExpanded(const QModelIndex& index) const
{
    announceRows();
    return m_treeView && m_treeView->isExpanded(index);
}

void s3TreeQt::setExpanded(const QModelIndex& index, bool expanded)
{
    announceRows();
    if (m_treeView)
        m_treeView->setExpanded(index, expanded);
}

void s3TreeQt::setSubtreeExpanded(const QModelIndex& index, bool expand, bool selectLast)
{
    if (!m_treeView)
        return;
    announceRows();
    s3TreeModelIterator it(&m_model, index, true);
    QModelIndex last;
    while (it.hasNext()) {
        // The iterator runs in display order, so after the loop this is the lowest entry of the
        // subtree, the one selectLast selects.
        last = it.next();
        const s3TreeItem* item = m_model.itemOf(last);
        if (item && item->isNode() && item->childCount() > 0)
            m_treeView->setExpanded(last, expand);
    }
    if (selectLast && last.isValid())
        selectIndex(last, false);
}

void s3TreeQt::showExpandedSubtree(const QModelIndex& index)
{
    if (!m_treeView || !isExpanded(index))
        return;
    QModelIndex descendant;
    // Follows the last child for as long as it is expanded, which ends at the lowest entry shown
    // below the index. A collapsed last child is itself the lowest, as its children are not shown.
    QModelIndex current = index;
    for (;;) {
        const int count = m_model.rowCount(current);
        if (count == 0)
            break;
        const QModelIndex lastChild = m_model.index(count - 1, 0, current);
        descendant = lastChild;
        if (!isExpanded(lastChild))
            break;
        current = lastChild;
    }
    if (!descendant.isValid())
        return;
    QScrollBar* horizontal = m_treeView->horizontalScrollBar();
    // Layout can bring up the horizontal scroll bar, which takes height from the viewport that the
    // next lines measure against.
    if (horizontal && !horizontal->isVisible())
        m_treeView->layoutNow();
    if (m_treeView->visualRect(descendant).bottom() > m_treeView->viewport()->rect().bottom()) {
        m_treeView->scrollTo(descendant, QAbstractItemView::PositionAtBottom);
        if (m_treeView->visualRect(index).top() > 0)
            m_treeView->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
}

// The row is held, so many appends to one parent reach the view as one insertion.
QModelIndex s3TreeQt::appendItem(const s3TreeItemData& data, const QModelIndex& parent)
{
    const QModelIndex created = m_model.appendItemHeld(data, parent);
    if (created.isValid()) {
        updateItemImage(m_model.itemOf(created));
        setModified(true);
    }
    return created;
}

QModelIndex s3TreeQt::insertItem(const s3TreeItemData& data, const QModelIndex& at)
{
    if (isReadOnly())
        return QModelIndex();
    // An expanded entry gets the new one as its first child; a collapsed one with children gets it
    // as its next sibling.
    const QModelIndex created = m_model.insertItem(data, at, isExpanded(at));
    if (created.isValid())
        setModified(true);
    return created;
}

// The model inserts a copy, so the caller keeps the item and can paste it again. The whole copy is
// expanded and its last entry selected, without item events.
bool s3TreeQt::pasteItem(const s3TreeItem* item, const QModelIndex& at)
{
    const QModelIndex created = m_model.insertItem(item, at, isExpanded(at));
    if (!created.isValid())
        return false;
    setSubtreeExpanded(created, true, true);
    setModified(true);
    return true;
}

// The buffer owns its item: it must be null or hold an item that may be deleted here. The index is
// checked first, so a failed copy leaves the old content in place.
bool s3TreeQt::copyItem(const QModelIndex& index, s3TreeItem*& buffer)
{
    if (!m_model.itemOf(index))
        return false;
    delete buffer;
    buffer = m_model.copyItem(index);
    return true;
}

bool s3TreeQt::removeItem(const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    // A cut of a read-only tree must not look done: the entry stays.
    if (isReadOnly())
        return false;
    const bool removed = m_model.removeItem(index);
    if (removed)
        setModified(true);
    return removed;
}

QModelIndex s3TreeQt::findIndex(const s3TreeModelIndexCompare& compare, bool backward)
{
    const QModelIndex found = m_model.find(compare, selectedIndex(), backward);
    if (!found.isValid())
        s3BeepError(false);
    return found;
}

QModelIndex s3TreeQt::topIndex() const
{
    announceRows();
    return m_treeView ? m_treeView->indexAt(m_treeView->rect().topLeft()) : QModelIndex();
}

s3String s3TreeQt::indexText(const QModelIndex& index) const
{
    const s3TreeItem* item = m_model.itemOf(index);
    if (!item)
        return s3String();
    return s3String("row=%1 col=%2 text=%3").arg(QString::number(index.row()), QString::number(index.column()), item->text(false));
}

// Lists the idents from the top-level entry down to the given one, for example A, B, C for C below
// B below A. The root has no parent and is left out. An invalid index or one of another kind of
// model gives an empty path.
QList<s3String> s3TreeIdentPath(const QModelIndex& index)
{
    QList<s3String> path;
    const auto* model = dynamic_cast<const s3TreeModel*>(index.model());
    const s3TreeItem* item = model ? model->itemOf(index) : nullptr;
    while (item && item->parent()) {
        path.prepend(item->getIdent());
        item = item->parent();
    }
    return path;
}

// Goes down from the root as far as the idents match: with A, B, C and C removed, the result is B.
// Among siblings with equal idents the first one wins. An empty path or an unknown first ident
// ends at the root, whose index is invalid.
QModelIndex s3TreeIndexFromIdentPath(const QList<s3String>& path, const s3TreeModel* model)
{
    if (!model || !model->rootItem())
        return QModelIndex();
    const s3TreeItem* current = model->rootItem();
    for (const s3String& ident : path) {
        const s3TreeItem* found = nullptr;
        for (int i = 0; i < current->childCount() && !found; ++i)
            if (current->child(i) && current->child(i)->getIdent() == ident)
                found = current->child(i);
        if (!found)
            break;
        current = found;
    }
    return model->indexOfItem(current);
}

// A name with a valid color is drawn from the web font, one without is loaded as an image. An
// empty name means no picture and is not traced; a picture that cannot be found is traced and
// returned as a null pixmap.
s3Pixmap s3TreeQtPrivate::treeImageInfoToPixmap(const s3TreeImageInfo& image, const QSize& size)
{
    if (image.name().isEmpty())
        return s3Pixmap();
    s3Pixmap pixmap;
    if (image.color().isValid()) {
        pixmap = s3WebFontIconPixmap(s3WebFontReader::instance(), image.name(), image.color(), size);
    } else {
        // Trees show few distinct images many times: loaders are kept by name
        // (a name that failed is not read again), a bounded number of them.
        static s3ImageLoaderSet loaders;
        s3ImageLoader* loader = loaders.find(image.name(), true);
        if (!loader) {
            // At the limit the whole set is emptied and fills again on demand. This happens before
            // the new loader is created, so no pointer into the old set is still in use.
            if (loaders.size() >= 256)
                loaders.clear();
            loader = loaders.createImageLoader(true);
            loader->loadImage(image.name(), false);
        }
        // The loader is kept by name only and the size is applied here, so one loader serves trees
        // with different icon sizes.
        pixmap = loader->pixmap(size);
    }
    if (pixmap.isNull())
        glob::traceLine(s3String("s3TreeQtPrivate::treeImageInfoToPixmap") + s3String("() Bild nicht gefunden imageName=%1").arg(image.name()));
    return pixmap;
}
