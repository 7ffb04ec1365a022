/*
 * Shows a tree of s3TreeItem to Qt's views as a one-column model and keeps the entries a second
 * time as a flat list in display order, m_displayOrder. Display row numbers, searches and
 * s3TreeModelIterator work on that list, so an insertion or removal has to change both structures.
 * The root is not shown: it stands for the invalid index and is not in the list. appendItemHeld
 * puts entries in at once but hides their rows until announceHeldRows; the other methods that
 * change the structure call that first.
 */
#include "widget/tree/s3treemodel.h"

#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

bool traced()
{
    return glob::testFlags()->contains(142);
}

void trace(const char* operation, const s3String& text)
{
    s3TestausProxy::instance()->write(s3String(operation) + text, true);
}

s3String itemName(const s3TreeItem* item)
{
    return item ? item->text(false) : s3String("(null)");
}

} // namespace

s3TreeModel::s3TreeModel()
{
    createRootItem();
}

s3TreeModel::~s3TreeModel()
{
    delete m_rootItem;
}

void s3TreeModel::createRootItem()
{
    // The old root must be gone and the pointer cleared before, as resetData does. The root's
    // level of -1 puts the top entries at level 0.
    ASSERT(1111, m_rootItem == nullptr);
    m_rootItem = new s3TreeItem();
    m_rootItem->setLevel(-1);
}

QModelIndex s3TreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex goes by rowCount, so no index is given out here for rows still held back.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const s3TreeItem* parentItem = itemFromIndex(parent);
    s3TreeItem* child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex s3TreeModel::parent(const QModelIndex& index) const
{
    const s3TreeItem* item = itemOf(index);
    if (!item)
        return QModelIndex();
    const s3TreeItem* parentItem = item->parent();
    if (!parentItem || parentItem == m_rootItem)
        return QModelIndex();
    return indexOfItem(parentItem);
}

int s3TreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const s3TreeItem* item = itemFromIndex(parent);
    if (!item)
        return 0;
    // m_heldFirst is the number of children before the first held one: with 3 shown and 2 held,
    // childCount is 5 but the views are told 3.
    return item == m_heldParent ? m_heldFirst : item->childCount();
}

int s3TreeModel::columnCount(const QModelIndex& parent) const
{
    return itemFromIndex(parent) ? 1 : 0;
}

bool s3TreeModel::hasChildren(const QModelIndex& parent) const
{
    const s3TreeItem* item = itemFromIndex(parent);
    if (!item)
        return false;
    const int announced = item == m_heldParent ? m_heldFirst : item->childCount();
    // The flag alone is enough, so a view can offer to open a node whose children have not been
    // added yet.
    return announced > 0 || item->hasChildren();
}

QVariant s3TreeModel::data(const QModelIndex& index, int role) const
{
    const s3TreeItem* item = itemOf(index);
    if (!item || index.column() != 0)
        return QVariant();
    const s3TreeItemData& data = item->itemDataRef();
    switch (role) {
    case Qt::DisplayRole: return QString(data.text());
    // A picture of the entry's own goes before the tree's. The node icon holds an open and a
    // closed picture, and the view picks by whether the row is selected.
    case Qt::DecorationRole:
        if (!data.pixmap().isNull())
            return QPixmap(data.pixmap());
        if (data.isNode())
            return m_nodeIcon;
        return QPixmap(m_leafPixmap);
    case Qt::ToolTipRole:
        if (data.infoText().isEmpty() && !data.isNode())
            return QString(m_defaultInfoText);
        return QString(data.infoText());
    case Qt::FontRole: {
        const s3RefFontDescriptor* general = s3RefFontDescriptor::find(s3String("font_dlg"));
        const s3RefFont* ref = general ? general->refFont() : nullptr;
        return s3IsValidRefFont(ref) ? QVariant(s3QFontOfRefFont(ref)) : QVariant();
    }
    default: return QVariant();
    }
}

QVariant s3TreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// An invalid index means the root, which suits callers that look for a parent. The index is not
// checked against this model, so it must be one of its own.
s3TreeItem* s3TreeModel::itemFromIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_rootItem;
    return static_cast<s3TreeItem*>(index.internalPointer());
}

// The stricter lookup: an invalid index or one of another model gives null and does not lead to
// the root.
s3TreeItem* s3TreeModel::itemOf(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this ? static_cast<s3TreeItem*>(index.internalPointer()) : nullptr;
}

QModelIndex s3TreeModel::indexOfItem(const s3TreeItem* item) const
{
    if (!item || item == m_rootItem)
        return QModelIndex();
    // Only an entry that hangs below this model's root has an index here.
    const s3TreeItem* top = item;
    while (top->parent())
        top = top->parent();
    if (top != m_rootItem)
        return QModelIndex();
    const int row = item->row();
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<s3TreeItem*>(item));
}

// Gives the position in the whole display order, not among the siblings. The search is linear, so
// addItemIntoModelIndexHashAndList tries two cheaper guesses first.
int s3TreeModel::rowOfIndex(const QModelIndex& index) const
{
    const s3TreeItem* item = itemOf(index);
    if (!item)
        return -1;
    // Searched from the end: new entries arrive there, next to their predecessor.
    for (int i = m_displayOrder.size() - 1; i >= 0; --i)
        if (m_displayOrder.at(i) == item)
            return i;
    return -1;
}

// row counts in display order, while the index made carries the row among the siblings. For a
// first entry A with children B and C, C has display row 2 but index row 1.
QModelIndex s3TreeModel::indexOfRow(int row) const
{
    if (row < 0 || row >= m_displayOrder.size())
        return QModelIndex();
    const s3TreeItem* item = m_displayOrder.at(row);
    return createIndex(item->row(), 0, const_cast<s3TreeItem*>(item));
}

QModelIndex s3TreeModel::parentIndexForLevel(int level) const
{
    if (m_displayOrder.isEmpty())
        return QModelIndex();
    const s3TreeItem* item = m_displayOrder.last();
    // Climbs from the last entry to the nearest one above the level. From a last entry at level 3,
    // asking for level 2 goes 3, 2, 1 and yields the level-1 entry. Level 0 ends at the root, thus
    // at the invalid index, which appendItem again takes as the root.
    while (item && item != m_rootItem && item->level() >= level)
        item = item->parent();
    return item && item != m_rootItem ? indexOfItem(item) : QModelIndex();
}

QModelIndex s3TreeModel::appendItem(const s3TreeItemData& data, const QModelIndex& parent)
{
    // The views must know all rows so far; with some held back, the row announced below would lie
    // beyond the count they know.
    announceHeldRows();
    s3TreeItem* parentItem = itemFromIndex(parent);
    if (traced())
        trace("s3TreeModel::appendItem", s3String("() newTreeItem=\"%1\" parentTreeItem=\"%2\"").arg(data.text(), itemName(parentItem)));
    if (!parentItem)
        return QModelIndex();
    auto* item = new s3TreeItem(data);
    const int row = parentItem->childCount();
    beginInsertRows(parent, row, row);
    // The entry is hung below its parent first, since the list position is worked out from its
    // parent and siblings.
    parentItem->appendChild(item);
    addItemIntoModelIndexHashAndList(item);
    endInsertRows();
    return createIndex(row, 0, item);
}

QModelIndex s3TreeModel::appendItemHeld(const s3TreeItemData& data, const QModelIndex& parent)
{
    s3TreeItem* parentItem = itemFromIndex(parent);
    if (traced())
        trace("s3TreeModel::appendItem", s3String("() newTreeItem=\"%1\" parentTreeItem=\"%2\"").arg(data.text(), itemName(parentItem)));
    if (!parentItem)
        return QModelIndex();
    // Only one parent is held at a time, and its held children are the last ones, from m_heldFirst
    // on. A new parent has the earlier rows announced first, so a parent that was itself held is
    // known to the views before it gets children. The posted call announces the rows if nothing
    // else does it sooner.
    if (m_heldParent != parentItem) {
        announceHeldRows();
        m_heldParent = parentItem;
        m_heldFirst = parentItem->childCount();
        m_announcement.post(this, [this] { announceHeldRows(); });
    }
    auto* item = new s3TreeItem(data);
    const int row = parentItem->childCount();
    parentItem->appendChild(item);
    addItemIntoModelIndexHashAndList(item);
    return createIndex(row, 0, item);
}

void s3TreeModel::announceHeldRows()
{
    s3TreeItem* parentItem = m_heldParent;
    if (!parentItem)
        return;
    // Many entries become one insertion: with m_heldFirst 3 and 5 children, rows 3 to 4 are
    // announced at once.
    const int first = m_heldFirst;
    const int last = parentItem->childCount() - 1;
    if (last < first) {
        m_heldParent = nullptr;
        return;
    }
    // While the views hear of the coming rows, the model still shows itself
    // without them.
    beginInsertRows(parentItem == m_rootItem ? QModelIndex() : indexOfItem(parentItem), first, last);
    // Cleared between the two calls, so that rowCount gives the full number by the time
    // endInsertRows runs.
    m_heldParent = nullptr;
    endInsertRows();
}

// The setters ask this before they emit dataChanged, as a view must not hear of a row it has not
// been told of.
bool s3TreeModel::isHeld(const s3TreeItem* item) const
{
    return item && m_heldParent && item->parent() == m_heldParent && item->row() >= m_heldFirst;
}

QModelIndex s3TreeModel::insertItem(const s3TreeItemData& data, const QModelIndex& target, bool intoNode)
{
    const s3TreeItem source(data);
    return insertItem(&source, target, intoNode);
}

QModelIndex s3TreeModel::insertItem(const s3TreeItem* item, const QModelIndex& target, bool intoNode)
{
    if (!item || !itemFromIndex(target))
        return QModelIndex();
    // The copy is made only after the target is checked; insertCopy then owns it and deletes it if
    // there is no place for it.
    return insertCopy(new s3TreeItem(*item), target, intoNode);
}

QModelIndex s3TreeModel::insertCopy(s3TreeItem* copy, const QModelIndex& target, bool intoNode)
{
    announceHeldRows();
    s3TreeItem* targetItem = itemFromIndex(target);
    s3TreeItem* parentItem = nullptr;
    int row = 0;
    // The copy becomes the first child of the root, or of a node when intoNode is set or the node
    // is still empty; otherwise it goes right behind the target. Behind a second child, at
    // position 1, the row is 2.
    if (targetItem == m_rootItem) {
        parentItem = m_rootItem;
    } else if (targetItem->isNode() && (intoNode || targetItem->childCount() == 0)) {
        parentItem = targetItem;
    } else {
        parentItem = targetItem->parent();
        row = parentItem ? parentItem->indexOfChild(targetItem) + 1 : 0;
    }
    if (!parentItem) {
        delete copy;
        return QModelIndex();
    }
    const QModelIndex parentIndex = parentItem == m_rootItem ? QModelIndex() : indexOfItem(parentItem);
    beginInsertRows(parentIndex, row, row);
    parentItem->insertChild(row, copy);
    addItemIntoModelIndexHashAndList(copy);
    addChildrenToModelIndexHashAndList(copy);
    endInsertRows();
    return createIndex(row, 0, copy);
}

bool s3TreeModel::removeItem(const QModelIndex& index)
{
    announceHeldRows();
    s3TreeItem* item = itemOf(index);
    if (!item)
        return false;
    s3TreeItem* parentItem = item->parent();
    const int childRow = parentItem ? parentItem->indexOfChild(item) : -1;
    if (childRow < 0)
        return false;
    // Announced while the entry is still in place, as Qt requires. The display position also has
    // to be found before the entry leaves the list.
    beginRemoveRows(parent(index), childRow, childRow);
    // The subtree is one stretch of the display order, starting at the entry.
    const int first = rowOfIndex(index);
    if (first >= 0) {
        // Take levels 0, 1, 2, 2, 1 with the entry at position 1: positions 2 and 3 are deeper and
        // belong to it, position 4 is a sibling and ends the stretch.
        int last = first + 1;
        while (last < m_displayOrder.size() && m_displayOrder.at(last)->level() > item->level())
            ++last;
        if (traced())
            for (int row = first; row < last; ++row)
                trace("s3TreeModel::removeItemFromModelIndexHashAndList",
                      s3String("() remove m_modelIndexHash[treeItem=%1] (itemCount=%2)").arg(itemName(m_displayOrder.at(row)), QString::number(itemCount())));
        m_displayOrder.erase(m_displayOrder.begin() + first, m_displayOrder.begin() + last);
    }
    // removeChild hands the entry over, and only then may it be deleted; its subtree goes with it.
    // The index passed in must not be used afterwards.
    parentItem->removeChild(item);
    delete item;
    endRemoveRows();
    return true;
}

void s3TreeModel::resetData()
{
    // No parent may stay held, since m_heldParent would point to a deleted entry. The list is
    // emptied before the root goes, as its pointers lead into the root's subtree.
    announceHeldRows();
    beginResetModel();
    m_displayOrder.clear();
    delete m_rootItem;
    m_rootItem = nullptr;
    createRootItem();
    endResetModel();
}

// Returns the position in the list, or -1 when the entry was not added. The entry must already
// hang below its parent. previousRowHint is checked before use, so a wrong one only costs time.
int s3TreeModel::addItemIntoModelIndexHashAndList(s3TreeItem* item, int previousRowHint)
{
    const char* name = "s3TreeModel::addItemIntoModelIndexHashAndList";
    if (!item) {
        trace(name, s3String("() treeItem == nullptr: Null-Items koennen nicht in den Cache eingefuegt werden!"));
        return -1;
    }
    s3TreeItem* parentItem = item->parent();
    if (!parentItem) {
        trace(name, s3String("() parentTreeItem == nullptr: Root-Items koennen nicht in den Cache eingefuegt werden: treeItem=%1 (itemCount=%2)")
                        .arg(itemName(item), QString::number(itemCount())));
        return -1;
    }
    const int position = item->row();
    if (position < 0) {
        trace(name, s3String("() Fehler in Parent-Child-Beziehung: treeItem=%1 parentTreeItem=%2").arg(itemName(item), itemName(parentItem)));
        return -1;
    }
    // The predecessor in display order: the parent, or the last entry of the
    // previous sibling's subtree.
    const s3TreeItem* previous = parentItem;
    // If A has the children B and C, and C has D, a new third child of A goes behind D: from the
    // previous sibling C the loop follows the last children down.
    if (position > 0) {
        previous = parentItem->child(position - 1);
        while (previous && previous->childCount() > 0)
            previous = previous->child(previous->childCount() - 1);
    }
    int listPosition = 0;
    if (previous != m_rootItem) {
        if (!previous) {
            trace(name, s3String("() previousTreeItem == nullptr: treeItem=%1 parentTreeItem=%2").arg(itemName(item), itemName(parentItem)));
            return -1;
        }
        // The two cheap guesses cover subtrees added in order and entries appended at the end;
        // only the rest needs the linear search.
        int previousRow = -1;
        if (previousRowHint >= 0 && previousRowHint < m_displayOrder.size() && m_displayOrder.at(previousRowHint) == previous)
            previousRow = previousRowHint;
        else if (!m_displayOrder.isEmpty() && m_displayOrder.last() == previous)
            previousRow = m_displayOrder.size() - 1;
        else
            previousRow = rowOfIndex(indexOfItem(previous));
        if (previousRow < 0) {
            trace(name, s3String("() Vorgaenger-Item nicht in m_modelIndexList enthalten: treeItem=%1 parentTreeItem=%2 previousTreeItem=%3")
                            .arg(itemName(item), itemName(parentItem), itemName(previous)));
            return -1;
        }
        listPosition = previousRow + 1;
    }
    m_displayOrder.insert(listPosition, item);
    if (traced())
        trace(name, s3String("() m_modelIndexHash.insert(treeItem=%1) (itemCount=%2)").arg(itemName(item), QString::number(itemCount())));
    return listPosition;
}

void s3TreeModel::addChildrenToModelIndexHashAndList(s3TreeItem* item)
{
    if (!item)
        return;
    const QModelIndex itemIndex = indexOfItem(item);
    if (!itemIndex.isValid()) {
        trace("s3TreeModel::addChildrenToModelIndexHashAndList", s3String("() parentTreeItem=%1 nicht in m_modelIndexHash gefunden").arg(item->getIdent()));
        return;
    }
    // Pre-order without recursion, so that a subtree enters the list in
    // display order: each entry lands right after the one added before it.
    struct Frame
    {
        s3TreeItem* item;
        int next;
    };
    // lastRow is the row of the entry added last, which is the predecessor of the next one, so the
    // hint holds and the list is not searched for each child.
    QVector<Frame> stack{{item, 0}};
    int lastRow = rowOfIndex(itemIndex);
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        if (frame.next >= frame.item->childCount()) {
            stack.removeLast();
            continue;
        }
        // The position is taken and the child fetched before stack.append below, which can move
        // the frames in memory and leave the reference frame invalid.
        const int position = frame.next++;
        s3TreeItem* child = frame.item->child(position);
        if (!child) {
            trace("s3TreeModel::addChildrenToModelIndexHashAndList", s3String("() childTreeItem == nullptr") + s3FormatKeyValue("position", position));
            continue;
        }
        const int row = addItemIntoModelIndexHashAndList(child, lastRow);
        if (row >= 0)
            lastRow = row;
        stack.append({child, 0});
    }
}

s3String s3TreeModel::text(const QModelIndex& index, bool withParent) const
{
    const s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr;
    return item ? item->text(withParent) : s3String();
}

s3String s3TreeModel::dataText(const QModelIndex& index) const
{
    return itemRoleData(index, s3TreeItemDataText).toString();
}

s3String s3TreeModel::infoText(const QModelIndex& index) const
{
    return itemRoleData(index, s3TreeItemInfoText).toString();
}

s3String s3TreeModel::help(const QModelIndex& index) const
{
    return itemRoleData(index, s3TreeItemHelp).toString();
}

s3String s3TreeModel::helpCust(const QModelIndex& index) const
{
    return itemRoleData(index, s3TreeItemHelpCust).toString();
}

s3String s3TreeModel::parentText(const QModelIndex& index) const
{
    const s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr;
    return item ? item->parentText() : s3String();
}

bool s3TreeModel::setText(const QModelIndex& index, const s3String& text)
{
    return setItemRoleData(index, QString(text), s3TreeItemText);
}

// Data and info text are trimmed before they are stored; the text and the two helps go in as
// given.
bool s3TreeModel::setDataText(const QModelIndex& index, const s3String& text)
{
    s3String trimmed = text;
    trimmed.trimBlanks();
    return setItemRoleData(index, QString(trimmed), s3TreeItemDataText);
}

bool s3TreeModel::setInfoText(const QModelIndex& index, const s3String& text)
{
    s3String trimmed = text;
    trimmed.trimBlanks();
    return setItemRoleData(index, QString(trimmed), s3TreeItemInfoText);
}

bool s3TreeModel::setHelp(const QModelIndex& index, const s3String& text)
{
    return setItemRoleData(index, QString(text), s3TreeItemHelp);
}

bool s3TreeModel::setHelpCust(const QModelIndex& index, const s3String& text)
{
    return setItemRoleData(index, QString(text), s3TreeItemHelpCust);
}

void s3TreeModel::setPixmap(const QModelIndex& index, const s3Pixmap& pixmap)
{
    s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr;
    if (!item)
        return;
    item->setPixmap(pixmap);
    if (!isHeld(item))
        emit dataChanged(index, index);
}

bool s3TreeModel::isNode(const QModelIndex& index) const
{
    const s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr;
    return item && item->isNode();
}

void s3TreeModel::setNode(const QModelIndex& index, bool node)
{
    if (s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr)
        item->setNode(node);
}

void s3TreeModel::setHasChildren(const QModelIndex& index, bool hasChildren)
{
    if (s3TreeItem* item = index.isValid() ? (index.column() == 0 ? itemOf(index) : nullptr) : m_rootItem)
        item->setHasChildren(hasChildren);
}

int s3TreeModel::level(const QModelIndex& index) const
{
    const s3TreeItem* item = itemOf(index);
    return item ? item->level() : -1;
}

QVariant s3TreeModel::itemRoleData(const QModelIndex& index, int itemRole) const
{
    const s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr;
    return item ? item->roleData(0, itemRole) : QVariant();
}

bool s3TreeModel::setItemRoleData(const QModelIndex& index, const QVariant& value, int itemRole)
{
    s3TreeItem* item = index.column() == 0 ? itemOf(index) : nullptr;
    if (!item || !item->setRoleData(value, itemRole))
        return false;
    if (!isHeld(item))
        emit dataChanged(index, index);
    return true;
}

void s3TreeModel::setTreeImages(const s3Pixmap& nodeOpen, const s3Pixmap& nodeClosed, const s3Pixmap& leaf)
{
    // Starts from a fresh icon, because addPixmap only adds to what is there. Selected carries the
    // open picture and Normal the closed one.
    m_nodeIcon = QIcon();
    m_nodeIcon.addPixmap(nodeOpen, QIcon::Selected, QIcon::Off);
    m_nodeIcon.addPixmap(nodeClosed, QIcon::Normal, QIcon::Off);
    m_leafPixmap = leaf;
    ++m_treeImagesChanges;
}

s3TreeItem* s3TreeModel::copyItem(const QModelIndex& index) const
{
    const s3TreeItem* item = itemOf(index);
    return item ? new s3TreeItem(*item) : nullptr;
}

QModelIndex s3TreeModel::find(const Criteria& criteria, const QModelIndex& start, bool backward) const
{
    return backward ? findPrevious(criteria, start) : findNext(criteria, start);
}

QModelIndex s3TreeModel::findNext(const Criteria& criteria, const QModelIndex& start) const
{
    const int n = m_displayOrder.size();
    const int startRow = start.isValid() ? rowOfIndex(start) : -1;
    // The search wraps: with 5 entries and a start at row 2 it tries 3 and 4, then goes on from 0,
    // so the start itself can be found again. Without a start it begins at 0.
    if (startRow >= 0)
        for (int row = startRow + 1; row < n; ++row)
            if (const QModelIndex index = indexOfRow(row); criteria(index))
                return index;
    for (int row = 0; row < n; ++row)
        if (const QModelIndex index = indexOfRow(row); criteria(index))
            return index;
    return QModelIndex();
}

QModelIndex s3TreeModel::findPrevious(const Criteria& criteria, const QModelIndex& start) const
{
    QModelIndex found;
    const s3TreeItem* startItem = itemOf(start);
    for (int row = 0; row < m_displayOrder.size(); ++row) {
        // Stops at the start only if there was a hit before it. With hits in rows 1 and 4, a start
        // in row 3 gives 1; a start in row 1 has none before it, so the walk goes on and gives 4.
        if (found.isValid() && m_displayOrder.at(row) == startItem)
            break;
        if (const QModelIndex index = indexOfRow(row); criteria(index))
            found = index;
    }
    return found;
}

s3TreeModelIterator::s3TreeModelIterator(const s3TreeModel* model, const QModelIndex& start, bool subtreeOnly)
    : m_model(model), m_subtreeOnly(subtreeOnly)
{
    if (!model || model->itemCount() == 0)
        return;
    m_current = start.isValid() ? start : model->indexOfRow(0);
    m_currentRow = model->rowOfIndex(m_current);
    if (m_currentRow < 0)
        m_current = QModelIndex();
    m_startLevel = model->level(m_current);
}

// Returns the current entry and moves on to the one after it, so level() must be asked before
// next() to get the level of the entry that next() returns.
QModelIndex s3TreeModelIterator::next()
{
    const QModelIndex result = m_current;
    if (!m_current.isValid())
        return result;
    // The position is kept; should the list have changed under it, the
    // current entry is looked up again, and a lost one ends the walk.
    if (m_model->itemOf(m_model->indexOfRow(m_currentRow)) != m_model->itemOf(m_current))
        m_currentRow = m_model->rowOfIndex(m_current);
    if (m_currentRow < 0) {
        m_current = QModelIndex();
        return QModelIndex();
    }
    ++m_currentRow;
    m_current = m_model->indexOfRow(m_currentRow);
    // A row no deeper than the start ends the subtree: a start at level 1 followed by levels 2, 3,
    // 2, 1 yields four entries.
    if (m_subtreeOnly && m_current.isValid() && m_model->level(m_current) <= m_startLevel)
        m_current = QModelIndex();
    return result;
}

int s3TreeModelIterator::level() const
{
    return m_model ? m_model->level(m_current) : -1;
}
