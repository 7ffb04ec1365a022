/*
 * Keeps a command page in one of two tree widgets and reads it back. Filling appends the page's
 * items recursively; dumping walks the rows in display order and rebuilds the nesting from the
 * entries' parents, so the widget, not a copy, holds the entries. The widget may be deleted before
 * this object, after which the methods find no tree and have no entries to work on.
 */
#include "commands/s3commandtree.h"

#include "widget/tree/s3treeitemwin.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treewin.h"

#include <platform/commctrl.h>
#include <platform/winuser.h>

namespace {

s3TreeItemData toTreeData(const s3CommandItem& data)
{
    s3TreeItemData made(data.text, data.data, data.help, data.helpCust);
    made.setNode(data.isNode);
    return made;
}

bool isBelow(const s3TreeItem* item, const s3TreeItem* ancestor)
{
    for (const s3TreeItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

s3Tree* s3CommandTree::treeOf(s3IWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    if (s3TreeQt* qt = widget->toTreeQt())
        return qt;
    return widget->toTreeWin();
}

s3CommandTree::s3CommandTree(const s3String& name, s3Tree* tree) : m_name(name), m_tree(tree)
{
    // The handler looks at onModified when the signal comes, so it may be set after construction.
    // With this object as context, the connection ends when either side is destroyed.
    if (tree != nullptr)
        connect(tree, &s3Tree::signalSetModified, this, [this](bool modified) {
            if (onModified)
                onModified(modified);
        });
}

// The constructor alone sets the pointer, from an s3Tree, so the cast back holds; QPointer makes
// it null once the tree is destroyed.
s3Tree* s3CommandTree::tree() const { return static_cast<s3Tree*>(m_tree.data()); }

s3TreeItem* s3CommandTree::itemAt(int row) const
{
    s3Tree* t = tree();
    if (t == nullptr || row < 0)
        return nullptr;
    if (s3TreeQt* qt = t->toTreeQt())
        return qt->model()->itemOf(qt->model()->indexOfRow(row));
    if (s3TreeWin* win = t->toTreeWin())
        return win->getItemWin(row);
    return nullptr;
}

bool s3CommandTree::isTopLevel(const s3TreeItem* item) const
{
    if (item == nullptr)
        return false;
    const s3TreeItem* parent = item->parent();
    if (parent == nullptr)
        return true;
    s3Tree* t = tree();
    s3TreeQt* qt = t != nullptr ? t->toTreeQt() : nullptr;
    return qt != nullptr && parent == qt->model()->rootItem();
}

namespace {

int rowOf(s3Tree* t, const s3TreeItem* item)
{
    if (t == nullptr || item == nullptr)
        return -1;
    if (s3TreeQt* qt = t->toTreeQt()) {
        const QModelIndex index = qt->model()->indexOfItem(item);
        return index.isValid() ? qt->model()->rowOfIndex(index) : -1;
    }
    if (s3TreeWin* win = t->toTreeWin())
        return win->getRowIndex(static_cast<const s3TreeItemWin*>(item));
    return -1;
}

} // namespace

s3TreeItem* s3CommandTree::appendChild(const s3CommandItem& data, s3TreeItem* parent)
{
    s3Tree* t = tree();
    if (s3TreeQt* qt = t ? t->toTreeQt() : nullptr) {
        const QModelIndex made =
            qt->appendItem(toTreeData(data), parent ? qt->model()->indexOfItem(parent) : QModelIndex());
        return qt->model()->itemOf(made);
    }
    if (s3TreeWin* win = t ? t->toTreeWin() : nullptr) {
        auto* item = new s3TreeItemWin(toTreeData(data));
        // Going into the tree asks the controller for the entry's picture once.
        if (!win->insertItem(item, static_cast<s3TreeItemWin*>(parent), nullptr, false)) {
            delete item;
            return nullptr;
        }
        return item;
    }
    return nullptr;
}

void s3CommandTree::appendChildren(const QVector<s3CommandItem>& items, s3TreeItem* parent)
{
    // Parents go in before their children. When an entry is refused, its whole subtree is left out
    // and the next sibling is tried.
    for (const s3CommandItem& data : items)
        if (s3TreeItem* made = appendChild(data, parent))
            appendChildren(data.children, made);
}

void s3CommandTree::fill(const s3CommandPage& page)
{
    if (tree() == nullptr)
        return;
    tree()->resetData();
    append(page);
}

void s3CommandTree::append(const s3CommandPage& page)
{
    s3Tree* t = tree();
    if (t == nullptr)
        return;
    if (!page.title.isEmpty())
        m_title = page.title;
    // Loading is not an edit: the mark is read before the entries go in and set back after them,
    // whatever the inserts did to it. Redrawing is off in between, so the tree is not painted for
    // each entry.
    const bool modified = t->isModified();
    t->setRedraw(false);
    appendChildren(page.items, nullptr);
    t->expandFirstLevel();
    t->setRedraw(true);
    t->setModified(modified);
}

namespace {

// The entries below `parent` (all of them for null) from `row` on, in display
// order; `row` ends behind the last one taken.
void collect(const s3CommandTree& tree, int& row, int count, const s3TreeItem* parent, QVector<s3CommandItem>& out)
{
    // With the rows F, a, b, G, where a and b lie in folder F, the outer call takes F and calls
    // itself for it. The inner call takes a and b, stops at G because G is not below F, and leaves
    // row at 3, where the outer loop goes on. For an entry with nothing below it the inner call
    // returns at once.
    while (row < count) {
        const s3TreeItem* item = tree.itemAt(row);
        if (item == nullptr || (parent != nullptr && !isBelow(item, parent)))
            return;
        ++row;
        s3CommandItem data = s3CommandTree::itemData(item);
        collect(tree, row, count, item, data.children);
        out.append(data);
    }
}

} // namespace

s3CommandItem s3CommandTree::dumpItem(const s3TreeItem* item) const
{
    s3CommandItem data = itemData(item);
    // The subtree's rows follow the entry's own row directly, so the walk starts one behind it. An
    // entry without a row gives its own data without children.
    int row = rowOf(tree(), item);
    if (row < 0)
        return data;
    ++row;
    collect(*this, row, itemCount(), item, data.children);
    return data;
}

s3CommandPage s3CommandTree::page() const
{
    s3CommandPage page;
    page.title = m_title;
    int row = 0;
    collect(*this, row, itemCount(), nullptr, page.items);
    return page;
}

void s3CommandTree::setReadOnly(bool readOnly)
{
    // The flag starts as true, so insertItem, deleteCurrent and paste refuse until this is called
    // with false.
    m_readOnly = readOnly;
    if (tree() != nullptr)
        tree()->setReadOnly(readOnly);
}

int s3CommandTree::itemCount() const { return tree() ? tree()->getCount() : 0; }

bool s3CommandTree::isModified() const { return tree() != nullptr && tree()->isModified(); }

void s3CommandTree::setModified(bool modified)
{
    if (tree() != nullptr)
        tree()->setModified(modified);
}

s3TreeItem* s3CommandTree::currentItem() const
{
    return tree() ? itemAt(tree()->getSelectionRowIndex()) : nullptr;
}

void s3CommandTree::setCurrentItem(s3TreeItem* item)
{
    const int row = rowOf(tree(), item);
    if (row >= 0)
        tree()->setSelection(row, false);
}

// Children stay empty here; dumpItem and page fill them from the rows.
s3CommandItem s3CommandTree::itemData(const s3TreeItem* item)
{
    s3CommandItem data;
    if (item == nullptr)
        return data;
    const s3TreeItemData& d = item->itemDataRef();
    data.text = d.text();
    data.data = d.data();
    data.help = d.help();
    data.helpCust = d.helpCust();
    data.isNode = d.isNode();
    return data;
}

bool s3CommandTree::setItemData(s3TreeItem* item, const s3CommandItem& data)
{
    if (item == nullptr || tree() == nullptr)
        return false;
    // Whether the entry is a folder stays as it is; data.isNode is ignored.
    s3TreeItemData changed = item->itemData();
    changed.setText(data.text);
    changed.setData(data.data);
    changed.setHelp(data.help);
    changed.setHelpCust(data.helpCust);
    // Copied before setData, since the entry's command is compared with it afterwards: the picture
    // is updated only when the command changed, not for a new text or help.
    const s3String oldCommand = item->dataText();
    if (!item->setData(changed))
        return false;
    if (oldCommand != item->dataText())
        tree()->updateItemImage(item);
    tree()->itemDataChanged(item);
    return true;
}

s3String s3CommandTree::label(const s3TreeItem* item)
{
    if (item == nullptr)
        return s3String();
    const s3TreeItem* folder = item->parent();
    const s3String text = item->itemDataRef().text();
    if (folder == nullptr || folder->itemDataRef().text().isEmpty())
        return text;
    return folder->itemDataRef().text() + s3Literal(" - ") + text;
}

void s3CommandTree::selectFirst()
{
    if (itemCount() > 0)
        tree()->setSelection(0, false);
}

s3TreeItem* s3CommandTree::insertItem(const s3CommandItem& data)
{
    s3Tree* t = tree();
    if (t == nullptr || m_readOnly)
        return nullptr;
    s3TreeItem* made = nullptr;
    if (s3TreeQt* qt = t->toTreeQt()) {
        const QModelIndex at = qt->selectedIndex();
        const QModelIndex index = qt->insertItem(toTreeData(data), at);
        made = qt->model()->itemOf(index);
        if (made != nullptr)
            qt->updateItemImage(made);
    } else if (s3TreeWin* win = t->toTreeWin()) {
        auto* item = new s3TreeItemWin(toTreeData(data));
        if (!win->insertItemAt(item, win->selectedItem())) {
            delete item;
            return nullptr;
        }
        win->updateItemImage(item);
        made = item;
    }
    if (made == nullptr)
        return nullptr;
    // The children go below the entry just made. It then becomes the current one, so a following
    // insert is placed relative to it.
    appendChildren(data.children, made);
    setCurrentItem(made);
    t->setModified(true);
    return made;
}

bool s3CommandTree::deleteCurrent()
{
    s3Tree* t = tree();
    s3TreeItem* current = currentItem();
    if (m_readOnly || current == nullptr)
        return false;
    // A current entry exists only with a tree, so t needs no check of its own here.
    if (s3TreeQt* qt = t->toTreeQt())
        return qt->removeItem(qt->selectedIndex());
    if (s3TreeWin* win = t->toTreeWin())
        return win->deleteItem(static_cast<s3TreeItemWin*>(current));
    return false;
}

bool s3CommandTree::copyCurrent(QVector<s3CommandItem>& clipboard) const
{
    s3TreeItem* current = currentItem();
    if (current == nullptr)
        return false;
    // The clipboard holds data, not pointers to entries, so it stays usable after the original is
    // changed or deleted, and for another tree. Without a current entry its old content stays.
    clipboard = {dumpItem(current)};
    return true;
}

bool s3CommandTree::paste(const QVector<s3CommandItem>& clipboard)
{
    if (m_readOnly || clipboard.isEmpty())
        return false;
    bool pasted = true;
    // insertItem stands left of the && so that the items after a failed one are still inserted;
    // one failure makes the result false.
    for (const s3CommandItem& item : clipboard)
        pasted = insertItem(item) != nullptr && pasted;
    return pasted;
}

bool s3CommandTree::expandCurrent(bool expand)
{
    s3Tree* t = tree();
    s3TreeItem* current = currentItem();
    if (current == nullptr)
        return false;
    if (s3TreeQt* qt = t->toTreeQt()) {
        qt->setExpanded(qt->selectedIndex(), expand);
        return true;
    }
    if (s3TreeWin* win = t->toTreeWin()) {
        auto* item = static_cast<s3TreeItemWin*>(current);
        win->expansionChanged();
        // The control's answer is not looked at: true only says that there was a current entry,
        // not that it opened or closed.
        SendMessageW(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(win)), TVM_EXPAND,
                     expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item->handle()));
        return true;
    }
    return false;
}

bool s3CommandTree::find(const s3String& pattern, bool compareCommand, bool backwards)
{
    if (tree() == nullptr || pattern.isEmpty())
        return false;
    return tree()->find(pattern, compareCommand, backwards);
}
