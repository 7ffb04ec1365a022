// The native tree's rows from the server, its dump as layout text and the
// transfer of subtrees.
#include "dialog/s3messagebox.h"
#include "layout/s3layouttextwriter.h"
#include "widget/s3imagenamecheck.h"
#include "widget/tree/s3treewin.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QTextStream>

namespace {

// A value that is no decimal number counts as level 0, while a negative number is passed on and
// makes setWidgetData drop the cell: "3" gives 3, "x" gives 0, "-1" gives -1.
int readLevel(const s3String& value)
{
    bool isNumber = false;
    const int level = value.toInt(&isNumber, 10);
    return isNumber ? level : 0;
}

} // namespace

// The row number decides between change and growth: with 5 rows, the rows 0 to 4 change an entry,
// row 5 appends one and row 6 is refused. The column selects, through treeInfo, which part of the
// entry the value goes to.
void s3TreeWin::setWidgetData(const s3WidgetDataItem& cell)
{
    const int row = cell.row();
    const int column = cell.column();
    if (row < 0 && column < 0)
        return;
    // Rows come from the server: a cell out of range is traced and dropped.
    if (column < 0 || column >= treeInfoSize()) {
        traceRefusedCell("s3TreeWin::setWidgetData", cell, "Spalte ausserhalb");
        return;
    }
    if (row < 0 || row > getCount()) {
        traceRefusedCell("s3TreeWin::setWidgetData", cell, "Zeilennummer zu gross");
        return;
    }
    const s3TreeInfo kind = treeInfo(column);
    s3TreeItemWin* item = nullptr;
    if (row == getCount()) {
        if (kind != s3TreeInfo::level) {
            // The position of a new row depends on its level, which may come after its other
            // cells. A cell that was kept waits for the level cell; one that was not creates the
            // row at the root at once.
            if (keepForNewRow(cell, kind))
                return;
            item = addNewItem(row, nullptr, nullptr, false, nullptr);
        }
    } else {
        item = getItemWin(row);
    }
    // The item is null here if the row could not be created. Only the level branch can go on
    // without one, since it makes the row itself.
    if (!item && kind != s3TreeInfo::level)
        return;
    switch (kind) {
    case s3TreeInfo::image: {
        const s3String name = cell.singleLineValue();
        if (!s3IsSafeImageName(name)) {
            glob::traceLine(s3String("s3TreeWin::setWidgetData") + s3String("() Bildname abgelehnt imageName=%1").arg(name));
            break;
        }
        // The invalid QColor marks a plain image, which imageIndex loads by name instead of
        // drawing it from the web font.
        item->setImage(s3TreeImageInfo(name, QColor()));
        break;
    }
    case s3TreeInfo::status: {
        const s3String& value = cell.value();
        // A single blank makes a leaf and "=" a node that cannot be expanded; any other value, an
        // empty one included, makes an expandable node.
        const bool node = value != QLatin1String(" ");
        const bool expandable = node && value != QLatin1String("=");
        item->setKind(node, expandable);
        break;
    }
    case s3TreeInfo::text: item->setText(cell.singleLineValue()); break;
    case s3TreeInfo::infoText: item->setInfoText(cell.value()); break;
    case s3TreeInfo::level: {
        int level = readLevel(cell.value());
        if (level < 0)
            return;
        // The first row sets the base level for the tree. A different level for row 0 while rows
        // exist would make the levels of all of them wrong, so the tree is emptied and the user
        // told. This test comes before 0 is replaced below, so a first row can set the base back
        // to 0.
        if (row == 0 && level != m_baseLevel) {
            if (getCount() > 0) {
                resetData();
                s3ErrorBox(nullptr, s3String("s3TreeWin::setWidgetData"), s3GetMessageText(4960) + QLatin1Char('\n') + s3GetMessageText(4961), true);
                return;
            }
            m_baseLevel = level;
        }
        // 0 stands for the base level: with a base of 1, a row sent with level 0 is placed like
        // one with level 1.
        if (level == 0)
            level = m_baseLevel;
        s3TreeItemWin* parent = nullptr;
        s3TreeItemWin* after = nullptr;
        levelPosition(item, level, parent, after);
        // insertItem refuses a leaf as parent, so the row above becomes a node before anything
        // goes below it.
        if (parent && !parent->isNode()) {
            parent->setNode(true);
            parent->setHasChildren(true);
        }
        if (!item) {
            if (!addNewItem(row, parent, nullptr, false, nullptr))
                return;
            // The cells kept while the level was missing are now applied. The row exists by now,
            // so these calls take the branch for existing rows; no level cell is among them, as
            // those are not kept.
            for (const s3WidgetDataItem& kept : takeKeptCells(row))
                setWidgetData(kept);
        } else {
            int current = -1;
            // A row never moves to the root level.
            if (!parent || (item->getLevel(current) && current == level))
                return;
            // The row moves below the row before it, its subtree along.
            std::vector<s3TreeItemWin> subtree;
            // Taken before the insertion, because the old rows are deleted at the end and their
            // entries with them.
            copySubtree(subtree, item);
            // The copy goes in directly before the old row and so takes its row number, which
            // addNewItem checks. The sibling in after comes first; without one the copy becomes
            // the parent's first child.
            s3TreeItemWin* copy = addNewItem(row, parent, after, true, item);
            if (!copy)
                return;
            // Holds the way from the copy down to the entry inserted last, so parents[r - 1] is
            // the parent for relative level r. For the levels 0, 1, 2, 1 the last entry cuts the
            // list back to the copy alone and becomes its second child.
            std::vector<s3TreeItemWin*> parents{copy};
            for (size_t i = 1; i < subtree.size(); ++i) {
                // copySubtree stores the relative level in the row index. A level below 1 or one
                // that skips a step has no parent in the list.
                const int relative = subtree[i].rowIndex();
                if (relative < 1 || size_t(relative) > parents.size())
                    break;
                parents.resize(size_t(relative));
                auto* child = new s3TreeItemWin(subtree[i]);
                if (!insertItem(child, parents.back(), nullptr, false)) {
                    delete child;
                    break;
                }
                child->setHasChildren(subtree[i].hasChildren());
                parents.push_back(child);
            }
            // Called instead of deleteItem, which refuses on a read-only tree; the server's
            // changes apply there as well. The item pointer is dead afterwards.
            removeRow(item);
        }
        // Each row below a parent keeps it expanded; one message per parent
        // does that while nothing else touched an expansion.
        if (parent && parent != m_expandedParent && parent->setExpanded(true))
            m_expandedParent = parent;
        break;
    }
    default: break;
    }
}

// Gives the entry only if it stands in exactly the row asked for, otherwise null with the entry
// gone. If the insertion failed, no row owns the entry and it is deleted here; if it landed in a
// wrong row, removeRow frees it through the control.
s3TreeItemWin* s3TreeWin::addNewItem(int rowIndex, s3TreeItemWin* parent, s3TreeItemWin* after, bool first, const s3TreeItemWin* source)
{
    s3TreeItemWin* item = nullptr;
    if (source) {
        item = new s3TreeItemWin(*source);
    } else {
        s3TreeItemData data;
        data.setNode(true);
        item = new s3TreeItemWin(data);
        // Goes into the control with its button.
        item->s3TreeItem::setHasChildren(true);
    }
    if (!insertItem(item, parent, after, first)) {
        glob::traceLine(s3String("s3TreeWin::addNewItem") + s3String("() s3TreeItemWin einfuegen gescheitert") + s3FormatKeyValue("rowIndex", rowIndex));
        delete item;
        return nullptr;
    }
    if (getItemWin(rowIndex) != item) {
        // The server's rows must come in display order; one that lands
        // elsewhere is taken out again rather than shifting every later row.
        glob::traceLine(s3String("s3TreeWin::addNewItem") + s3String("() falsche Zeile: soll = %1, ist = %2, size = %3").arg(QString::number(rowIndex), QString::number(getRowIndex(item)), QString::number(m_itemList.size())));
        removeRow(item);
        return nullptr;
    }
    if (source)
        item->setImages(source->image(false), source->image(true));
    return item;
}

// Finds the place from the row above: if that row has a lower level it is the parent, otherwise
// its ancestors are climbed. With a row above at level 3 and a new level of 1, two steps up lead
// to the sibling, whose parent is the parent sought. Both results stay null for the first row.
void s3TreeWin::levelPosition(s3TreeItemWin* item, int level, s3TreeItemWin*& parent, s3TreeItemWin*& after)
{
    parent = nullptr;
    after = nullptr;
    if (m_itemList.isEmpty())
        return;
    const int n = item ? getRowIndex(item) : m_itemList.size();
    if (n <= 0)
        return;
    // The row before this one decides.
    s3TreeItemWin* previous = m_itemList.at(n - 1);
    int previousLevel = -1;
    if (!previous || !previous->getLevel(previousLevel))
        return;
    if (previousLevel < level) {
        parent = previous;
        return;
    }
    s3TreeItemWin* sibling = previous;
    for (int l = previousLevel; sibling && l > level; --l)
        sibling = parentItem(sibling);
    after = sibling;
    parent = sibling ? parentItem(sibling) : nullptr;
}

bool s3TreeWin::dumpItems(QTextStream& stream)
{
    if (!m_control)
        return false;
    for (auto h = reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, TVGN_ROOT, 0)); h;
         h = reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h))))
        if (s3TreeItemWin* item = itemFromHandle(h))
            dumpSubtree(stream, item);
    return true;
}

// previous is the level at which the next line may stand without closing a block: one deeper after
// a node, the same after a leaf. For node A, leaf B inside it and node C beside A, one end is
// written before C and one after the loop. Every node gets its end, also one without children.
int s3TreeWin::dumpSubtree(QTextStream& stream, s3TreeItemWin* item)
{
    const bool withImages = glob::testFlags()->contains(142);
    int previous = m_baseLevel;
    int count = 0;
    auto writeEnd = [&](int depth) {
        s3LayoutText end;
        end.add(QString(3 * depth, QLatin1Char(' ')));
        stream << QString(s3LayoutTextWriter::writeEnd(end));
    };
    s3TreeWinItemIterator it(this, item, false);
    while (s3TreeItemWin* current = it.next()) {
        const int level = it.level();
        ++count;
        while (level < previous) {
            --previous;
            writeEnd(previous - m_baseLevel);
        }
        s3LayoutText line(s3TreeDumpStatement(current->itemDataRef(), level - m_baseLevel));
        line.endStatement(false);
        if (withImages) {
            TVITEMW state{};
            state.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            state.hItem = current->handle();
            if (send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state))) {
                // Takes off the last character so that the image numbers follow on the same line;
                // the added text brings its own line end.
                line.chop(1);
                line.add(s3String(" # num=%1 selNum=%2 image=%3 selImage=%4\n")
                             .arg(QString::number(current->image(false)), QString::number(current->image(true)), QString::number(state.iImage),
                                  QString::number(state.iSelectedImage)));
            }
        }
        stream << QString(line);
        previous = current->isNode() ? level + 1 : level;
    }
    while (previous > m_baseLevel) {
        --previous;
        writeEnd(previous - m_baseLevel);
    }
    return count;
}

// The copies are not rows of the control, so their row index is free to carry the level relative
// to the item. insertSubtree and the move of a row in setWidgetData rebuild the nesting from it. A
// null item leaves an empty list.
void s3TreeWin::copySubtree(std::vector<s3TreeItemWin>& copies, s3TreeItemWin* item)
{
    copies.clear();
    if (!item)
        return;
    s3TreeWinItemIterator it(this, item, false);
    while (s3TreeItemWin* current = it.next()) {
        copies.emplace_back(*current);
        copies.back().setRowIndex(it.level() - m_baseLevel);
    }
}

bool s3TreeWin::insertSubtree(const std::vector<s3TreeItemWin>& copies, s3TreeItemWin* position)
{
    if (m_baseLevel != 0)
        return false;
    bool allInserted = true;
    int previousLevel = -1;
    s3TreeItemWin* current = position;
    for (const s3TreeItemWin& copy : copies) {
        auto* item = new s3TreeItemWin(copy);
        const int level = copy.rowIndex();
        bool inserted = false;
        // -1 means that no copy has gone in yet. The first one goes to the position, or to the
        // selection without one, and is selected without item events; the others are placed
        // relative to the entry inserted last.
        if (previousLevel == -1) {
            inserted = insertItemAt(item, current ? current : selectedItem());
            if (inserted)
                setSelectionWin(item, false);
        } else if (level > previousLevel) {
            // A child of the entry just inserted.
            inserted = insertItem(item, current, nullptr, false);
        } else {
            // A later sibling: up from the entry just inserted to the parent
            // of the level.
            s3TreeItemWin* parent = parentItem(current);
            // From a previous level of 3 to level 1: the parent of the last entry is at level 2
            // and two more steps reach level 0, the parent of the new row. At an equal level no
            // step is made, and the two entries share their parent.
            for (int l = previousLevel; parent && l > level; --l)
                parent = parentItem(parent);
            inserted = insertItem(item, parent, nullptr, false);
        }
        if (!inserted) {
            // No row took the entry, so it is freed here. The loop goes on with previousLevel and
            // current unchanged, and the later copies are placed relative to the last entry that
            // did go in.
            delete item;
            allInserted = false;
            continue;
        }
        item->setHasChildren(copy.hasChildren());
        previousLevel = level;
        current = item;
    }
    return allInserted;
}
