// The child registry of an event model and the operations that act on the
// children found there: values, read-only states, hidden names, table rows.
#include "model/s3eventmodel.h"

#include "dialog/s3messagebox.h"
#include "event/s3event.h"
#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "frame/s3layoutsize.h"
#include "layout/s3griddata.h"
#include "menu/s3menu.h"
#include "widget/button/s3pushbutton.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"
#include "widget/tree/s3treeitem.h"

#include <core/s3testausproxy.h>
#include <core/s3timer.h>
#include <core/s3testflagset.h>

#include <QVarLengthArray>

namespace {
// Keeps the children of an event model in two ordered maps, one by item and one by name, and lets
// values and states be set through either key. A child with both keys has a record in each map.
// m_nameIndex holds the first record and the count of each name, so any change to the name map
// must be followed by an update of the index, and m_childGeneration tells the menu caches that
// something changed. The setters find a range and hand its records to setChildData or
// applyReadOnly, which choose between widget, menu item, table column and tree column. Where
// several records are worked on, they are copied first, since the work may change the maps.
const char* boolText(bool value) { return value ? "true" : "false"; }

s3String address(const void* pointer) { return s3String::hex(pointer); }

// Counts a child just put into the name map in the name index: the first
// child of a name starts its group, every later one (registered after it)
// adds to the count.
template <class Index, class Iterator>
void countInNameIndex(Index& index, Iterator child)
{
    // The group keeps an iterator into the map. That works because a multimap's iterators stay
    // valid until their own element is erased, and after erasing the index is renewed.
    const auto group = index.find(child->first);
    if (group == index.end())
        index.insert(child->first, typename Index::mapped_type{child, 1});
    else
        ++group->count;
}

// Entries that open a submenu have m_menu set and are not items in this sense; neither are records
// with an id of 0 or less, such as columns.
bool isMenuItem(const s3ChildInfo& child)
{
    return child.m_parentMenu != nullptr && child.m_menu == nullptr && child.m_itemId > 0;
}

// The same child: the five fields of identity, whatever else the records hold.
bool sameChild(const s3ChildInfo& a, const s3ChildInfo& b)
{
    return a.m_win == b.m_win && a.m_itemId == b.m_itemId && a.m_parentMenu == b.m_parentMenu &&
           a.m_menu == b.m_menu && a.m_columnIndex == b.m_columnIndex;
}

template <class Map, class Key>
int removeChild(Map& map, const Key& key, const s3ChildInfo& child)
{
    // Removes all records that are the same child, not just the first. Other children under the
    // same key stay, and a result of 0 tells the caller that the child was not registered.
    int removed = 0;
    const auto range = map.equal_range(key);
    for (auto it = range.first; it != range.second;) {
        if (sameChild(it->second, child)) {
            // erase returns the next element, so the iterator is advanced in one place or the
            // other but not in both.
            it = map.erase(it);
            ++removed;
        } else
            ++it;
    }
    return removed;
}

s3String dataText(const s3WidgetDataItem& data)
{
    // An invalid colour means that none was set, and it is written as "none" to set it apart from
    // black.
    const auto color = [](const QColor& c) { return c.isValid() ? c.name() : s3String(s3Literal("none")); };
    return s3Literal("rowIndex=%1 text='%2' tipText='%3' textColor=%4 bkgndColor=%5")
        .arg(QString::number(data.row()), data.value(), data.tipText(), color(data.textColor()),
             color(data.bkgndColor()));
}

// The child records of a range, copied: what is done with them may change
// the maps the range points into.
template <class Range>
QList<s3ChildInfo> copiedChildren(const Range& range)
{
    QList<s3ChildInfo> children;
    for (auto it = range.first; it != range.second; ++it)
        children.append(it->second);
    return children;
}
} // namespace

s3String s3EventModel::traceChildInfo(const s3String& function, const s3String& kind, const s3ChildInfo& child)
{
    // Heads and numbers are padded to fixed widths so that the lines of a trace stand in columns.
    const s3String head = s3Literal("s3EventModel::%1(%2)").arg(function, kind).leftJustified(45, QLatin1Char(' '));
    return s3Literal("%1 win=%2 | parentMenu=%3 menu=%4 item=%5 | id=%6 type=%7 isTableItem=%8 | Name=%9")
        .arg(head, address(child.m_win), address(child.m_parentMenu), address(child.m_menu),
             QString::number(child.m_itemId).rightJustified(5, QLatin1Char(' ')),
             QString::number(child.m_s3Item.m_s3ID).rightJustified(5, QLatin1Char(' ')),
             child.m_s3Item.m_s3Type.leftJustified(11, QLatin1Char(' ')),
             QString::fromLatin1(boolText(child.isTableItem())).leftJustified(5, QLatin1Char(' ')), child.name());
}

void s3EventModel::registerMenuAction(s3Action* action)
{
    // Passes the action along with its record, so that setting the item read-only later needs no
    // search in the menu.
    const s3ChildInfo& child = action->childInfo();
    registerChildInfo(child, child.m_parentMenu != nullptr ? s3Literal("s3Menu") : s3Literal("s3IWidget"), action);
}

void s3EventModel::registerChildInfo(const s3ChildInfo& child, const s3String& kind, s3Action* action)
{
    if (glob::testFlag(123))
        glob::traceLine(traceChildInfo(s3Literal("registerChild"), kind, child));
    // A child with neither key could not be found again, so it is refused before anything is
    // changed, the generation included.
    if (child.m_s3Item.isEmpty() && child.m_name.isEmpty()) {
        s3String name;
        // The record itself has nothing to identify it, so the message names the last frame, or
        // its settings key if that frame has no name either.
        if (!m_allFrames.isEmpty()) {
            s3DocWindow* last = m_allFrames.last();
            name = last->childInfo().name();
            if (name.isEmpty())
                name = frameSettingsKey(last, false);
        }
        s3ErrorBox(this, s3Literal("s3EventModel::registerChild"), name + s3Literal(": weder Item noch Name angegeben"),
                   true);
        return;
    }
    // Raised before the maps change; what matters to a reader is that the value differs from the
    // one it remembered.
    ++m_childGeneration;
    // Equal keys keep their order of registration: a new child goes after them.
    if (!child.m_s3Item.isEmpty())
        m_s3ItemChildMap.emplace(child.m_s3Item, child)->second.m_action = action;
    if (!child.m_name.isEmpty()) {
        const s3ChildNameKey key{child.m_name, child.m_nameIsTableItem};
        // The map's record is a copy, and the action is entered into that copy. The iterator just
        // returned is what the index needs as the start of a new group.
        const auto it = m_s3NameChildMap.emplace(key, child);
        it->second.m_action = action;
        countInNameIndex(m_nameIndex, it);
    }
}

void s3EventModel::unregisterChildInfo(const s3ChildInfo& child, const s3String& kind)
{
    if (glob::testFlag(123))
        glob::traceLine(traceChildInfo(s3Literal("unregisterChild"), kind, child));
    // Counts even if the child turns out not to be registered. That costs the menu caches one
    // needless search but cannot leave them with an outdated action.
    ++m_childGeneration;
    // The frame gives up what it remembers about the widget before the record goes.
    if (child.m_win != nullptr)
        if (s3DocWindow* frame = s3DocWindowOfWidget(child.m_win))
            frame->forgetWidget(child.m_win);
    const auto notFound = [&](const char* function, const s3String& what) {
        if (glob::testFlag(124))
            glob::traceLine(s3String(QString::fromLatin1(function)) +
                            s3Literal("(this=%1) Child nicht gefunden, isTableItem=%2 %3 win=%4 itemID=%5 parentMenu=%6 menu=%7 "
                                      "column=%8")
                                .arg(address(this), QString::fromLatin1(boolText(child.isTableItem())), what,
                                     address(child.m_win), QString::number(child.m_itemId), address(child.m_parentMenu),
                                     address(child.m_menu), QString::number(child.m_columnIndex)));
    };
    // Identity is compared within the key's range, so the record passed in must carry the same
    // widget, menu, item id and column as when it was registered.
    if (!child.m_s3Item.isEmpty() && removeChild(m_s3ItemChildMap, child.m_s3Item, child) == 0)
        notFound("s3EventModel::unregisterS3Item", s3Literal("s3ID=%1").arg(child.m_s3Item.m_s3ID));
    if (!child.m_name.isEmpty()) {
        const s3ChildNameKey key{child.m_name, child.m_nameIsTableItem};
        const int removed = removeChild(m_s3NameChildMap, key, child);
        // Must follow the removal directly: the index may still hold the iterator of a record that
        // has just been erased, and even the trace below should not come before this.
        reindexName(key);
        if (removed == 0)
            notFound("s3EventModel::unregisterS3Name", s3Literal("s3Name='%1'").arg(child.m_name));
    }
}

void s3EventModel::reindexName(const s3ChildNameKey& key)
{
    // Counts the key's records afresh from the map. The group is replaced as a whole, or removed
    // when no record is left, so a name in the index has at least one child.
    const auto first = m_s3NameChildMap.lower_bound(key);
    int count = 0;
    for (auto it = first; it != m_s3NameChildMap.end() && it->first == key; ++it)
        ++count;
    if (count > 0)
        m_nameIndex.insert(key, NameGroup{first, count});
    else
        m_nameIndex.remove(key);
}

void s3EventModel::registerWidget(s3IWidget*, const s3ChildInfo& child)
{
    // The kind serves the trace and has no effect on how the child is stored. The widget itself is
    // taken from the record.
    registerChildInfo(child, child.m_win == nullptr && child.m_parentMenu != nullptr ? s3Literal("s3Menu")
                                                                                     : s3Literal("s3IWidget"));
}

void s3EventModel::unregisterWidget(s3IWidget*, const s3ChildInfo& child)
{
    unregisterChildInfo(child, child.m_win == nullptr && child.m_parentMenu != nullptr ? s3Literal("s3Menu")
                                                                                       : s3Literal("s3IWidget"));
}

void s3EventModel::registerMenuChild(const s3ChildInfo& child) { registerChildInfo(child, s3Literal("s3Menu")); }

void s3EventModel::unregisterMenuChild(const s3ChildInfo& child) { unregisterChildInfo(child, s3Literal("s3Menu")); }

void s3EventModel::registerTable(s3Table* table, const s3ChildInfo& child)
{
    registerChildInfo(child, s3Literal("s3Table"));
    // The first table fills m_table and the second m_table2. A third one is registered as a child
    // but gets no slot, so the methods that work through the slots do not reach it.
    s3RegisteredPane<s3Table>* slot = m_table.m_widget == nullptr    ? &m_table
                                      : m_table2.m_widget == nullptr ? &m_table2
                                                                     : nullptr;
    if (slot != nullptr) {
        slot->m_widget = table;
        slot->m_item = child.m_s3Item;
        slot->m_nameKey = s3ChildNameKey{child.m_name, child.m_nameIsTableItem};
    }
}

void s3EventModel::unregisterTable(s3Table* table, const s3ChildInfo& child)
{
    if (table != nullptr && table == m_table.m_widget) {
        // Column records carry no widget and count as belonging to the first table, so they go
        // with it and not with the second.
        for (int column = 0; column < table->columnCount(); ++column) {
            s3ChildInfo* found = nullptr;
            // The record is copied for the call because found points into the map, and
            // unregistering erases that very record.
            if (findChild_column(column, found))
                unregisterColumnChild(s3ChildInfo(*found));
        }
        // Only this slot is cleared and the second table does not move up. The next table to
        // register takes the free place.
        m_table = s3RegisteredPane<s3Table>();
    } else if (table != nullptr && table == m_table2.m_widget) {
        m_table2 = s3RegisteredPane<s3Table>();
    }
    unregisterChildInfo(child, s3Literal("s3Table"));
}

void s3EventModel::registerTree(s3Tree* tree, const s3ChildInfo& child)
{
    s3ChildInfo record = child;
    // The tree is entered as the widget of its own record, because unregisterTree recognises what
    // belongs to the tree by that field.
    record.m_win = tree;
    registerChildInfo(record, s3Literal("s3Tree"));
    // The first tree keeps the slot until it is unregistered; a further one is known as a child
    // only.
    if (m_tree.m_widget == nullptr) {
        m_tree.m_widget = tree;
        m_tree.m_item = child.m_s3Item;
        m_tree.m_nameKey = s3ChildNameKey{child.m_name, child.m_nameIsTableItem};
    }
}

void s3EventModel::unregisterTree(s3Tree* tree, const s3ChildInfo& child)
{
    if (tree == nullptr)
        return;
    if (s3DocWindow* frame = s3DocWindowOfWidget(tree))
        frame->forgetWidget(tree);
    // The tree's own record and its item properties, which were registered
    // with the tree as their widget.
    const auto dropTree = [tree](auto& map) {
        // Walks the whole map because the item properties stand under keys of their own. Going by
        // the widget catches them without knowing those keys.
        for (auto it = map.begin(); it != map.end();)
            it = it->second.m_win == tree ? map.erase(it) : std::next(it);
    };
    ++m_childGeneration;
    dropTree(m_s3ItemChildMap);
    dropTree(m_s3NameChildMap);
    // Records of many names may have gone, so the index is built again from the map. The old
    // iterators are thrown away without being used, and walking in map order makes the first
    // record of a name the start of its group.
    m_nameIndex.clear();
    for (auto it = m_s3NameChildMap.begin(); it != m_s3NameChildMap.end(); ++it)
        countInNameIndex(m_nameIndex, it);
    if (glob::testFlag(123))
        glob::traceLine(traceChildInfo(s3Literal("unregisterChild"), s3Literal("s3Tree"), child));
    if (m_tree.m_widget == tree)
        m_tree = s3RegisteredPane<s3Tree>();
}

void s3EventModel::registerColumnChild(int columnIndex, const s3ChildInfo& child)
{
    s3ChildInfo record = child;
    // The column index is what setChildData and applyReadOnly go by once they have seen that the
    // record is neither a widget nor a menu item.
    record.m_columnIndex = columnIndex;
    // A tree's item properties keep the tree as their widget, so that they go
    // with it; a table's columns are children of their own.
    if (record.m_win == nullptr || record.m_win->toTable() != nullptr)
        record.m_win = nullptr;
    // The menu fields are cleared so that isMenuItem cannot take the record for an item and the
    // column is not passed over.
    record.m_parentMenu = nullptr;
    record.m_menu = nullptr;
    record.m_itemId = 0;
    registerChildInfo(record, s3Literal("tableColumn/Baumansicht-Item-Eigenschaft"));
}

void s3EventModel::unregisterColumnChild(const s3ChildInfo& child)
{
    // Expects the record as registerColumnChild stored it, with its column index and without menu
    // fields, since these are part of the identity that is compared.
    unregisterChildInfo(child, s3Literal("tableColumn/Baumansicht-Item-Eigenschaft"));
}

bool s3EventModel::getS3ItemChildIterPair(const s3Item& item, ItemRange& range)
{
    // With a type the key is complete and the range holds its equal records. Without one the range
    // spans the types between the empty string and a run of z: id 12 reaches from 12 with no type
    // to 12 with "zzzzzzzzzz". This needs items to be ordered by id before type.
    if (!item.m_s3Type.isEmpty()) {
        range.first = m_s3ItemChildMap.lower_bound(item);
        range.second = m_s3ItemChildMap.upper_bound(item);
    } else {
        s3Item upper = item;
        // A negative id stands for all ids: the upper end is raised to the largest int, so -1
        // covers everything from -1 upwards.
        upper.m_s3ID = item.m_s3ID < 0 ? 2147483647 : item.m_s3ID;
        upper.m_s3Type = s3Literal("zzzzzzzzzz");
        range.first = m_s3ItemChildMap.lower_bound(item);
        range.second = m_s3ItemChildMap.upper_bound(upper);
    }
    const bool found = range.first != range.second;
    if (!found && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::getS3ItemChildIterPair(this=%1) Child nicht gefunden, isTableItem=%2 s3ID=%3")
                            .arg(address(this), QString::fromLatin1(boolText(item.m_isTableItem)),
                                 QString::number(item.m_s3ID)));
    return found;
}

bool s3EventModel::getS3NameChildIterPair(const s3ChildNameKey& key, NameRange& range)
{
    // A name is answered from the index, where one lookup gives the start and the count gives the
    // end. A name without children yields two equal iterators, so a loop over the range does
    // nothing.
    if (!key.m_name.isEmpty()) {
        const auto group = m_nameIndex.constFind(key);
        if (group == m_nameIndex.constEnd())
            range.first = range.second = m_s3NameChildMap.end();
        else
            range = NameRange(group->first, std::next(group->first, group->count));
    } else {
        // Names of the flag false sort before all of the flag true.
        const auto firstTableItem = m_s3NameChildMap.lower_bound(s3ChildNameKey{s3String(), true});
        // An empty name asks for all children with the given flag. The map is cut at the first key
        // with the flag true: what lies before it is the answer for false, the rest the answer for
        // true.
        range.first = key.m_isTableItem ? firstTableItem : m_s3NameChildMap.begin();
        range.second = key.m_isTableItem ? m_s3NameChildMap.end() : firstTableItem;
    }
    const bool found = range.first != range.second;
    if (!found && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::getS3NameChildIterPair(this=%1) Child nicht gefunden, isTableItem=%2 s3Name='%3'")
                            .arg(address(this), QString::fromLatin1(boolText(key.m_isTableItem)), key.m_name));
    return found;
}

s3DocWindow* s3EventModel::frameOfChild(const s3ChildInfo& child) const
{
    // Goes from the most direct link to the least: the widget, the submenu the record opens, the
    // menu it stands in. The order matters for a submenu entry, which may have both menus set.
    if (child.m_win != nullptr)
        return s3DocWindowOfWidget(child.m_win);
    if (child.m_menu != nullptr)
        return child.m_menu->frame();
    if (child.m_parentMenu != nullptr)
        return child.m_parentMenu->frame();
    // A column record has neither widget nor menu, so its window is that of the first table.
    if (child.m_columnIndex >= 0 && m_table.m_widget != nullptr)
        return s3DocWindowOfWidget(m_table.m_widget);
    return nullptr;
}

bool s3EventModel::lookupAccepts(const s3ChildInfo& child, s3DocWindow* frame, bool skipMenuItems, bool skipHidden,
                                 bool skipFlagged) const
{
    // A null frame admits children of all windows. If a frame is given, a child whose window
    // cannot be told is turned down, because null differs from it.
    if (frame != nullptr && frameOfChild(child) != frame)
        return false;
    if (skipMenuItems && isMenuItem(child))
        return false;
    if (skipHidden && isHiddenChild(child))
        return false;
    // Bit 1 of the item's flags marks the children that skipFlagged leaves out; without
    // skipFlagged the bit has no effect.
    return !(skipFlagged && (child.m_s3Item.m_flags & 1u) != 0);
}

bool s3EventModel::findChild(const s3ChildNameKey& key, s3ChildInfo*& out, s3DocWindow* frame, bool skipMenuItems,
                             bool skipHidden, bool skipFlagged)
{
    // The result points to the record in the map. It holds until that child is unregistered, so a
    // caller that may cause this has to copy the record first.
    out = nullptr;
    if (key.m_name.isEmpty())
        return false;
    // Straight from the index's first child of the name, in registration
    // order; the end of the name's range is only met when earlier children
    // are passed over.
    const auto first = m_nameIndex.constFind(key);
    // The count bounds the walk, so the iterator is not read past the last child of the name. If
    // several children fit, the one registered first wins.
    if (first != m_nameIndex.constEnd())
        for (auto [it, left] = std::make_pair(first->first, first->count); left > 0; ++it, --left)
            if (lookupAccepts(it->second, frame, skipMenuItems, skipHidden, skipFlagged)) {
                out = &it->second;
                return true;
            }
    // A name that is unknown altogether leaves two lines in the trace, a name whose children were
    // all turned down only the second.
    if (first == m_nameIndex.constEnd() && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::getS3NameChildIterPair(this=%1) Child nicht gefunden, isTableItem=%2 s3Name='%3'")
                            .arg(address(this), QString::fromLatin1(boolText(key.m_isTableItem)), key.m_name));
    if (glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::findChild(this=%1) Child nicht gefunden, isTableItem=%2 s3Name='%3'")
                            .arg(address(this), QString::fromLatin1(boolText(key.m_isTableItem)), key.m_name));
    return out != nullptr;
}

bool s3EventModel::findChildById(const s3Item& item, s3ChildInfo*& out, s3DocWindow* frame, bool skipMenuItems,
                                 bool skipHidden, bool skipFlagged)
{
    out = nullptr;
    if (item.isEmpty())
        return false;
    ItemRange range;
    // An item without a type may match several types here, and the first record in map order that
    // passes the filters is taken.
    if (getS3ItemChildIterPair(item, range))
        for (auto it = range.first; out == nullptr && it != range.second; ++it)
            if (lookupAccepts(it->second, frame, skipMenuItems, skipHidden, skipFlagged))
                out = &it->second;
    if (out == nullptr && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::findChild(this=%1) Child nicht gefunden, isTableItem=%2 s3ID=%3")
                            .arg(address(this), QString::fromLatin1(boolText(item.m_isTableItem)),
                                 QString::number(item.m_s3ID)));
    return out != nullptr;
}

bool s3EventModel::findChildByWidget(const s3IWidget* widget, s3ChildInfo*& out)
{
    out = nullptr;
    // Neither map is ordered by widget, so both are walked from the start. A child with an item is
    // found in the first; the second is needed for those that have just a name. The widget should
    // not be null, as that would match the first record without one, such as a menu item.
    for (auto it = m_s3ItemChildMap.begin(); out == nullptr && it != m_s3ItemChildMap.end(); ++it)
        if (it->second.m_win == widget)
            out = &it->second;
    for (auto it = m_s3NameChildMap.begin(); out == nullptr && it != m_s3NameChildMap.end(); ++it)
        if (it->second.m_win == widget)
            out = &it->second;
    if (out == nullptr && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::findChild(this=%1): Child nicht gefunden, win=%2 txt='%3'")
                            .arg(address(this), address(widget), s3IWidgetTraceName(widget)));
    return out != nullptr;
}

bool s3EventModel::findChildByItemId(int itemId, s3ChildInfo*& out, s3DocWindow* frame)
{
    out = nullptr;
    const auto accepts = [&](const s3ChildInfo& child) {
        // Ids are compared for plain menu items alone, so an id of 0 or less finds nothing. The
        // frame narrows the search when windows use the same id.
        return child.m_itemId == itemId && isMenuItem(child) && (frame == nullptr || frameOfChild(child) == frame);
    };
    for (auto it = m_s3ItemChildMap.begin(); out == nullptr && it != m_s3ItemChildMap.end(); ++it)
        if (accepts(it->second))
            out = &it->second;
    for (auto it = m_s3NameChildMap.begin(); out == nullptr && it != m_s3NameChildMap.end(); ++it)
        if (accepts(it->second))
            out = &it->second;
    if (out == nullptr && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::findChild(this=%1): Child nicht gefunden, itemID=%2").arg(address(this)).arg(itemId));
    return out != nullptr;
}

bool s3EventModel::findChild_column(int columnIndex, s3ChildInfo*& out)
{
    out = nullptr;
    // Elsewhere a negative index means that a record is no column, so looking for one could only
    // turn up something else.
    if (columnIndex < 0)
        return false;
    for (auto it = m_s3ItemChildMap.begin(); out == nullptr && it != m_s3ItemChildMap.end(); ++it)
        if (it->second.m_columnIndex == columnIndex)
            out = &it->second;
    for (auto it = m_s3NameChildMap.begin(); out == nullptr && it != m_s3NameChildMap.end(); ++it)
        if (it->second.m_columnIndex == columnIndex)
            out = &it->second;
    if (out == nullptr && glob::testFlag(124))
        glob::traceLine(s3Literal("s3EventModel::findChild_column(this=%1): Child nicht gefunden, logicalColumnIndex=%2")
                            .arg(address(this))
                            .arg(columnIndex));
    return out != nullptr;
}

void s3EventModel::deleteChildren(const s3ChildNameKey& key)
{
    if (key.m_name.isEmpty())
        return;
    // Menu items and submenus of the name are deleted, while records of widgets and columns are
    // left as they are.
    NameRange range;
    if (!getS3NameChildIterPair(key, range))
        return;
    // The records leave the maps while their objects go: copy them first.
    const QList<s3ChildInfo> children = copiedChildren(range);
    for (const s3ChildInfo& child : children) {
        if (isMenuItem(child)) {
            // The frame is fetched before the item goes. The tool button has the same id as the
            // item and has to be removed along with it.
            s3DocWindow* frame = child.m_parentMenu->frame();
            child.m_parentMenu->deleteItem(child.m_itemId);
            if (frame != nullptr)
                frame->removeToolButton(child.m_itemId);
        } else if (child.m_parentMenu != nullptr && child.m_menu != nullptr && child.m_itemId <= 0) {
            // Deletes the submenu object itself. The record is one that opens a menu and has no
            // item id.
            delete child.m_menu;
        }
    }
}

void s3EventModel::setChildText(const s3Item& item, const s3WidgetDataItem& data)
{
    if (glob::testFlag(126))
        glob::traceLine(s3Literal("s3EventModel::setChildText(this=%1) id=%2 type='%3' isTableItem=%4 %5")
                            .arg(address(this), QString::number(item.m_s3ID), item.m_s3Type,
                                 QString::fromLatin1(boolText(item.m_isTableItem)), dataText(data)));
    // Id 0 with a row number addresses the table directly: the data brings its own column along.
    // This comes before the test for an empty item, which ends the method.
    if (item.m_s3ID == 0 && m_table.m_widget != nullptr && data.row() >= 0) {
        setTableData(m_table.m_widget, data);
        return;
    }
    if (item.isEmpty())
        return;
    ItemRange range;
    if (!getS3ItemChildIterPair(item, range))
        return;
    // A value may rebuild a child; the records are copied before they are used.
    const QList<s3ChildInfo> children = copiedChildren(range);
    for (const s3ChildInfo& child : children)
        setChildData(child, data);
}

void s3EventModel::setChildTextByName(const s3ChildNameKey& key, const s3WidgetDataItem& data)
{
    if (glob::testFlag(126))
        glob::traceLine(s3Literal("s3EventModel::setChildText(this=%1) name='%2' isTableItem=%3 %4")
                            .arg(address(this), key.m_name, QString::fromLatin1(boolText(key.m_isTableItem)), dataText(data)));
    if (key.m_name.isEmpty())
        return;
    NameRange range;
    if (!getS3NameChildIterPair(key, range))
        return;
    // Copied for the same reason as in setChildText: a value may lead to children being registered
    // or removed.
    const QList<s3ChildInfo> children = copiedChildren(range);
    for (const s3ChildInfo& child : children)
        setChildData(child, data);
}

void s3EventModel::setChildData(const s3ChildInfo& child, const s3WidgetDataItem& data)
{
    // A tree's item property keeps the tree as its widget: its cells go to the
    // tree's column, as a table column's go to the table's.
    s3IWidget* tree = m_tree.m_widget;
    // Without this test a tree's property would be taken for a widget, and the value would be
    // given to the whole tree instead of one column.
    const bool treeProperty = tree != nullptr && child.m_win == tree && child.m_columnIndex >= 0;
    if (child.m_win != nullptr && !treeProperty) {
        // A field that shows a table's cell takes a value only for the row on display, an ordinary
        // field only a value without a row. With 4 as the current row, data for row 4 reaches the
        // table item fields, data for row 5 reaches none of them, and data for row -1 goes to the
        // ordinary fields.
        const bool applies = data.row() >= 0 ? child.isTableItem() && data.row() == gotoRowIndex()
                                             : !child.isTableItem();
        if (applies)
            child.m_win->setWidgetData(data);
        return;
    }
    // What is left must be a column. Menu items have no value to set, and a record without a
    // column index has no place to put one.
    if (isMenuItem(child) || child.m_columnIndex < 0)
        return;
    // A tree property goes to the tree even if there is a table as well. Any other column goes to
    // the first table, and to the tree if there is none.
    s3IWidget* target = treeProperty                  ? tree
                        : m_table.m_widget != nullptr ? static_cast<s3IWidget*>(m_table.m_widget)
                                                      : tree;
    if (target == nullptr)
        return;
    // The column comes from the child and not from the sender, so it is entered into a copy; the
    // caller uses the same data for its other children.
    s3WidgetDataItem copy = data;
    copy.setColumn(child.m_columnIndex);
    setTableData(target, copy);
}

int s3EventModel::gotoRowIndex()
{
    // Rows may have been removed since the index was set. The lowered value is stored: with index
    // 7 and a last row of 4 the result is 4, and it stays 4 when the table grows again.
    if (m_gotoRowIndex >= 0 && m_table.m_widget != nullptr && m_gotoRowIndex > m_table.m_widget->lastRowIndex())
        m_gotoRowIndex = m_table.m_widget->lastRowIndex();
    return m_gotoRowIndex;
}

void s3EventModel::setItemReadOnly(const s3Item& item, bool readOnly, int rowIndex)
{
    // An empty name key goes along; setChildReadOnly looks at the key only when the item is empty.
    setChildReadOnly(item, s3ChildNameKey(), readOnly, rowIndex);
}

void s3EventModel::setChildReadOnlyByName(const s3ChildNameKey& key, bool readOnly, int rowIndex)
{
    setChildReadOnly(s3Item(), key, readOnly, rowIndex);
}

// The fields of a child's record that setting it read-only uses, copied
// before any of it is done: the work may change the maps the records are in.
struct s3EventModel::ReadOnlyTarget
{
    // The fields are filled by position in the function below, so their order must not change
    // without changing it too.
    s3IWidget* win;
    s3Menu* parentMenu;
    s3Action* action;
    qint32 itemId;
    qint32 columnIndex;
    bool menuItem;
    bool tableItemKind;
    bool tableItem;

    // Each flag is worked out only where it is asked: a menu item's kind, a
    // widget's table flag.
    static ReadOnlyTarget of(const s3ChildInfo& child, s3Action* action)
    {
        // A record with a widget is treated as a widget whatever its menu fields say, which is why
        // the widget is tested first.
        const bool menuItem = child.m_win == nullptr && isMenuItem(child);
        return {child.m_win,
                child.m_parentMenu,
                action,
                child.m_itemId,
                child.m_columnIndex,
                menuItem,
                menuItem && s3IsTableItemKind(child.m_function),
                child.m_win != nullptr && child.isTableItem()};
    }
};

void s3EventModel::setChildReadOnly(const s3Item& item, const s3ChildNameKey& key, bool readOnly, int rowIndex)
{
    if (glob::testFlag(126))
        glob::traceLine(s3Literal("s3EventModel::setChildReadOnly(this=%1) isTableItem=%2 id=%3 type='%4' isTableItem=%5 "
                                  "name='%6' rowIndex=%7 readOnly=%8")
                            .arg(address(this), QString::fromLatin1(boolText(item.m_isTableItem)), QString::number(item.m_s3ID),
                                 item.m_s3Type, QString::fromLatin1(boolText(key.m_isTableItem)), key.m_name,
                                 QString::number(rowIndex), QString::fromLatin1(boolText(readOnly))));
    // The fields alone rather than whole records: the server sets the states
    // of a window's items by name on every focus change. The actions are
    // held weakly, since setting one state may delete another item.
    QVarLengthArray<ReadOnlyTarget, 4> targets;
    // Runs parallel to targets, with the action of each target at the same index. The targets
    // themselves start with a null action, which is filled in just before use.
    QVarLengthArray<QPointer<s3Action>, 4> actions;
    // Works with a start and a count because the name index supplies these; for a range found by
    // item the count is measured first.
    const auto collect = [&](auto first, int count) {
        for (; count > 0; ++first, --count) {
            targets.append(ReadOnlyTarget::of(first->second, nullptr));
            actions.append(first->second.m_action);
        }
    };
    // The item has precedence, and the name is used only if the item is empty. With both empty
    // there is nothing to set.
    if (item.isEmpty()) {
        if (key.m_name.isEmpty())
            return;
        const auto group = m_nameIndex.constFind(key);
        if (group == m_nameIndex.constEnd()) {
            NameRange range;
            getS3NameChildIterPair(key, range); // traces the miss
            return;
        }
        // A name of one child, as nearly every name is: nothing runs between
        // reading its record and setting it.
        if (group->count == 1) {
            const RegisteredChild& child = group->first->second;
            // The record in the map is used without a copy, since its fields are read into the
            // target before any state is set, and no further record is needed afterwards.
            applyReadOnly(ReadOnlyTarget::of(child, child.m_action.data()), readOnly, rowIndex);
            return;
        }
        collect(group->first, group->count);
    } else {
        ItemRange range;
        if (!getS3ItemChildIterPair(item, range))
            return;
        collect(range.first, int(std::distance(range.first, range.second)));
    }
    for (int i = 0; i < targets.size(); ++i) {
        // Read from the weak pointer at the last moment. If setting an earlier target deleted this
        // action, null comes out and applyReadOnly goes by the item id.
        targets[i].action = actions[i].data();
        applyReadOnly(targets[i], readOnly, rowIndex);
    }
}

void s3EventModel::setChildInfoReadOnly(const s3ChildInfo& child, bool readOnly, int rowIndex)
{
    // The caller's record brings no action along, so a menu item is set by its id.
    applyReadOnly(ReadOnlyTarget::of(child, nullptr), readOnly, rowIndex);
}

// Sets the state where the child lives: at the menu for an item, in the first table's cell for a
// column, at the widget otherwise.
void s3EventModel::applyReadOnly(const ReadOnlyTarget& child, bool readOnly, int rowIndex)
{
    if (child.win == nullptr) {
        if (child.menuItem) {
            // Items whose function works on a table row are left alone here, so a state sent for
            // them does not change the menu.
            if (child.tableItemKind)
                return;
            // The registry's own action of the item; the id when it has none.
            if (child.action != nullptr)
                child.parentMenu->setActionDisabled(child.action, readOnly);
            else
                setMenuIdReadOnly(child.parentMenu, child.itemId, readOnly);
        } else if (child.columnIndex >= 0 && m_table.m_widget != nullptr) {
            // A column becomes read-only cell by cell: the given row and the child's column name
            // the one cell that is set.
            m_table.m_widget->setCellReadOnly(s3TableCell(m_table.m_widget, rowIndex, child.columnIndex), readOnly);
        }
        return;
    }
    // The same rule as for values in setChildData. A negative row means the ordinary fields, any
    // other row the table item fields, and those only while that row is the current one.
    const bool applies = rowIndex < 0 ? !child.tableItem : child.tableItem && rowIndex == gotoRowIndex();
    if (applies)
        child.win->setReadOnly(readOnly);
}

void s3EventModel::setDefaultButtonByName(const s3String& name)
{
    if (name.isEmpty())
        return;
    NameRange range;
    if (!getS3NameChildIterPair(s3ChildNameKey{name, false}, range))
        return;
    // The range is walked without a copy because the method returns right after the first push
    // button is set and does not touch the iterator again.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.m_win != nullptr)
            if (s3PushButton* button = it->second.m_win->toPushButton()) {
                s3SetDefaultPushButton(button);
                return;
            }
}

bool s3EventModel::setChildHidden(const s3String& name, bool hidden)
{
    s3ChildInfo* child = nullptr;
    // Looks in the current window only and passes over menu items of the same name, since hiding
    // works on a widget.
    if (!findChild(s3ChildNameKey{name, false}, child, aktFrame(), true))
        return false;
    s3IWidget* widget = child->m_win;
    // The hidden state is kept in the widget's layout data. Without such data nothing is changed
    // and the result is false.
    s3GridData* data = s3LayoutDataOf(widget);
    if (data == nullptr)
        return false;
    // Already as wanted: this counts as success and spares the parents a new layout.
    if (data->hidden == hidden)
        return true;
    // Set before the parent layouts are updated, so that they are worked out with the new state. A
    // widget to be hidden disappears before that, and one to be shown appears after it, when its
    // place is ready.
    data->hidden = hidden;
    if (hidden)
        widget->hide();
    s3UpdateParentLayouts(widget, true);
    if (!hidden)
        widget->show();
    return true;
}

bool s3EventModel::isChildHidden(const s3String& name)
{
    s3ChildInfo* child = nullptr;
    if (!findChild(s3ChildNameKey{name, false}, child, aktFrame(), true))
        return false;
    const s3GridData* data = s3LayoutDataOf(child->m_win);
    // A widget without layout data counts as hidden, while a name that is not found above counts
    // as not hidden.
    return data == nullptr || data->hidden;
}

bool s3EventModel::insertRow(s3Table* table, int rowIndex)
{
    if (glob::testFlag(126))
        glob::traceLine(s3Literal("s3EventModel::insertRow(this=%1) name='%2' rowIndex=%3")
                            .arg(address(this), s3WidgetTraceName(table), QString::number(rowIndex)));
    if (table == nullptr)
        return false;
    // A server's row number past the end fills the table up to it with empty
    // rows, all in one step; a number far beyond the end is refused.
    if (rowIndex < 0 || rowIndex > table->rowCount() + 10000)
        return false;
    // The added rows include the wanted one. With 5 rows and row 8 asked for, 8 + 1 - 5 = 4 rows
    // are appended and row 8 is then the last. The limit above refuses anything beyond 10005 for
    // such a table.
    if (rowIndex > table->rowCount())
        return table->appendRows(rowIndex + 1 - table->rowCount());
    // Covers a row number equal to the row count as well, which inserts behind the last row.
    return table->insertRow(rowIndex, s3String());
}

void s3EventModel::removeRows(s3Table* table, int rowIndex, int count)
{
    if (glob::testFlag(126))
        glob::traceLine(s3Literal("s3EventModel::removeRows(this=%1) name='%2' rowIndex=%3 count=%4")
                            .arg(address(this), s3WidgetTraceName(table), QString::number(rowIndex), QString::number(count)));
    if (table == nullptr)
        return;
    // Asked before the rows go, since gotoRowIndex would afterwards be lowered to the end of the
    // shorter table and could name a different row.
    const int shown = gotoRowIndex();
    // A count of -1 means all rows from rowIndex on. With row 4 on display, removing 2 rows from
    // row 3 covers rows 3 and 4, so the display of that row is ended; removing 1 row from row 3
    // leaves it on.
    if (shown >= rowIndex && (count == -1 || shown < rowIndex + count))
        setGotoRowActive(false);
    table->removeRows(rowIndex, count);
}

// --- Status line of all frames -----------------------------------------------------------

void s3EventModel::setStatusTextOnAllFrames(int itemId, const s3String& text)
{
    for (s3DocWindow* frame : allFrames())
        frame->setStatusText(itemId, text);
}

void s3EventModel::setStatusMessage(const s3String& text, bool remember)
{
    // A remembered text is the one to come back to. Without remember a text is shown for the time
    // being, and an empty text brings the remembered one back; with remember an empty text really
    // clears the line.
    if (remember)
        m_statusMessage = text;
    setStatusTextOnAllFrames(1, remember || !text.isEmpty() ? text : m_statusMessage);
}

void s3EventModel::setStatusMessageDeferred(const s3String& text)
{
    // Calls in quick succession replace the waiting text, so the last one before the timer fires
    // is shown, and also remembered.
    m_pendingStatusMessage = text;
    // The timer is made at the first call and used again afterwards.
    if (m_statusTimer == nullptr) {
        m_statusTimer = new s3Timer(this);
        m_statusTimer->setSingleShot(true);
        m_statusTimer->setInterval(200);
        connect(m_statusTimer, &QTimer::timeout, this, [this] { setStatusMessage(m_pendingStatusMessage, true); });
    }
    // A running timer is not started anew, otherwise a steady flow of messages would put off the
    // display without end. Calls at 0, 50 and 150 ms lead to one update at about 200 ms with the
    // third text.
    if (!m_statusTimer->isActive())
        m_statusTimer->start(200);
}

void s3EventModel::setStatusColorsOnAllFrames(const QColor& text, const QColor& background)
{
    // Applied to all frames of the model, so that its windows show the same status colours.
    for (s3DocWindow* frame : allFrames())
        frame->setStatusLineColors(text, background);
}

void s3EventModel::setStatusItemColorsOnAllFrames(int itemId, const QColor& text, const QColor& background)
{
    for (s3DocWindow* frame : allFrames())
        frame->setStatusItemColors(itemId, text, background);
}

// Gives an empty image name and an invalid colour, whatever the tree item is.
s3TreeImageInfo s3EventModel::treeImageInfo(s3TreeItem*) { return s3TreeImageInfo(s3String(), QColor()); }
