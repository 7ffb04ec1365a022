/*
 * Drives one native tree-view control through window messages and keeps a parallel list of its
 * rows, so that a row number can be turned into an entry and back. Rows go in through
 * insertIntoControl, which hands the control the entry's pointer as lParam; itemFromHandle reads
 * it back, and selection and scrolling build on that. When rows go, they leave the list before the
 * control gets its delete message, because the notifications that follow free the entries. Image
 * lists have to be released before they are built again. Without a control, send answers 0 and
 * lookups find nothing.
 */
#include "widget/tree/s3treewin.h"

#include "dialog/s3messagebox.h"
#include "gdi/s3reffont.h"
#include "gdi/s3webfontreader.h"
#include "layout/s3layouttextwriter.h"
#include "model/s3eventmodel.h"
#include "widget/s3imagenamecheck.h"
#include "widget/tree/s3inputhandlertree.h"
#include "widget/tree/s3treebasewin.h"
#include "widget/tree/s3treeimagelistwin.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3imageloaderset.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <platform/errhandlingapi.h>
#include <platform/winuser.h>

#include <QTextStream>

// The text is tried first, so with field 2 the data text is read only when the text holds no
// match. indexOfWord answers with a position and 0 is a hit at the very start, hence the tests for
// >= 0.
bool s3TreeItemSearch::matches(const s3TreeItemWin* item) const
{
    if (!item)
        return false;
    if ((field == 0 || field == 2) && item->text(false).indexOfWord(word, 0, caseSensitive, wholeWord) >= 0)
        return true;
    return (field == 1 || field == 2) && item->dataText().indexOfWord(word, 0, caseSensitive, wholeWord) >= 0;
}

// Can end early with m_control still null: when the pane has no window, or when the control gets
// none and the pane's window is destroyed again. Methods that need the control therefore test
// m_control or rely on send answering 0.
s3TreeWin::s3TreeWin(s3IWidget* parent, const QRect& geometry, bool linesAtRoot) : s3Tree(parent, geometry)
{
    create();
    setBackgroundColor(s3SysColor(COLOR_WINDOW));
    if (!winId())
        return;
    m_control = new s3TreeBaseWin(this, geometry, linesAtRoot);
    if (!m_control->winId()) {
        delete m_control;
        m_control = nullptr;
        destroyWindow();
        return;
    }
    new s3InputHandlerTree(this, const_cast<s3ChildInfo*>(childInfo()));
    if (const s3RefFont* font = refFont(false); s3IsValidRefFont(font))
        static_cast<s3IWidget*>(m_control)->setFont(*font->font());
    // Read once: the option decides below which mouse message opens an entry, and a later change
    // of it does not reach a tree that already exists.
    m_singleClick = glob::userOptions()->useTreeOpenSingleClick;
    m_control->addMessageHandler(m_control, &s3TreeBaseWin::keyDownHandler, WM_KEYDOWN);
    m_control->addMessageHandler(m_control, &s3TreeBaseWin::sysKeyDownHandler, WM_SYSKEYDOWN);
    m_control->addMessageHandler(m_control, &s3TreeBaseWin::charHandler, WM_CHAR);
    if (m_singleClick)
        m_control->addMessageHandler(m_control, &s3TreeBaseWin::leftClickHandler, WM_LBUTTONDOWN);
    else
        m_control->addMessageHandler(m_control, &s3TreeBaseWin::leftDoubleClickHandler, WM_LBUTTONDBLCLK);
    // The control sends WM_NOTIFY to its parent window, so this handler is registered on the pane,
    // while the keyboard and mouse handlers sit on the control itself.
    addMessageHandler(m_control, &s3TreeBaseWin::notifyHandler, WM_NOTIFY);
    // The control was created with the pane's own geometry; this puts it at the pane's origin,
    // with its margins, before it shows.
    sizeChanged(geometry.width(), geometry.height());
    static_cast<s3IWidget*>(m_control)->show();
}

// The order matters: the rows go while the notify handler is still registered, the handlers come
// off while the control still exists, and the image lists are detached before the control is
// deleted, since releaseImageLists sends it a message.
s3TreeWin::~s3TreeWin()
{
    // The list empties at once; the rows' notifications find nothing more to
    // take out of it.
    for (s3TreeItemWin* item : m_itemList)
        item->m_listed = false;
    m_itemList.clear();
    if (m_control) {
        // The rows go while their notifications still delete the entries.
        send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        m_control->removeMessageHandler(m_control, &s3TreeBaseWin::keyDownHandler, WM_KEYDOWN);
        m_control->removeMessageHandler(m_control, &s3TreeBaseWin::sysKeyDownHandler, WM_SYSKEYDOWN);
        m_control->removeMessageHandler(m_control, &s3TreeBaseWin::charHandler, WM_CHAR);
        m_control->removeMessageHandler(m_control, &s3TreeBaseWin::leftClickHandler, WM_LBUTTONDOWN);
        m_control->removeMessageHandler(m_control, &s3TreeBaseWin::leftDoubleClickHandler, WM_LBUTTONDBLCLK);
        removeMessageHandler(m_control, &s3TreeBaseWin::notifyHandler, WM_NOTIFY);
    }
    releaseImageLists();
    delete m_control;
    m_control = nullptr;
}

WId s3TreeWin::treeViewHwnd(const s3TreeWin* tree)
{
    return tree && tree->m_control ? tree->m_control->winId() : 0;
}

// Without a window the answer is 0, which the callers read as "no item" or "failed". selectedItem,
// for example, then passes a null handle to itemFromHandle and gets null.
LRESULT s3TreeWin::send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    const HWND hwnd = reinterpret_cast<HWND>(treeViewHwnd(this));
    return hwnd ? SendMessageW(hwnd, message, wParam, lParam) : 0;
}

void s3TreeWin::focusChanged(bool in)
{
    s3Tree::focusChanged(in);
    if (glob::testFlag(227) || glob::testFlag(142))
        glob::traceLine(s3String("s3TreeWin::focus") + s3String("(%1) name=\"%2\"").arg(s3String::fromBool(in), s3IWidgetTraceName(this)));
    // Only gaining the focus is passed on. The keyboard handlers are registered on the control, so
    // keys reach them only when it has the focus.
    if (in && m_control)
        static_cast<s3IWidget*>(m_control)->setFocus(Qt::OtherFocusReason);
}

void s3TreeWin::sizeChanged(int width, int height)
{
    if (glob::testFlag(142))
        glob::traceLine(s3String("s3TreeWin::sizeChanged") + s3String("(%1)").arg(s3FormatKeyValue("width", width) + s3FormatKeyValue("height", height)));
    s3Tree::sizeChanged(width, height);
    // Two pixels stay free above and below: a pane 100 high gives a control at y = 2 with a height
    // of 96. The width is used in full.
    if (m_control)
        static_cast<s3IWidget*>(m_control)->setGeometry(QRect(0, 0, width, height).adjusted(0, 2, 0, -2));
}

s3TreeItemWin* s3TreeWin::getItemWin(int rowIndex) const
{
    return rowIndex >= 0 && rowIndex < m_itemList.size() ? m_itemList.at(rowIndex) : nullptr;
}

// Many cells of a row can change before the next paint; the flag lets just the first of them
// invalidate the window. rowsShown clears it when the control asks for values, and the next change
// invalidates again. Without a window the flag stays unset, so no request is lost.
void s3TreeWin::rowChanged()
{
    if (m_repaintAsked)
        return;
    if (const HWND hwnd = reinterpret_cast<HWND>(treeViewHwnd(this))) {
        InvalidateRect(hwnd, nullptr, FALSE);
        m_repaintAsked = true;
    }
}

// The last row is tested first because appending is the common case and callers ask for the index
// right after it. Any other row costs a linear search; an entry outside the list gives -1.
int s3TreeWin::getRowIndex(const s3TreeItemWin* item) const
{
    if (!item || m_itemList.isEmpty())
        return -1;
    if (m_itemList.last() == item)
        return m_itemList.size() - 1;
    return m_itemList.indexOf(const_cast<s3TreeItemWin*>(item));
}

int s3TreeWin::getCount()
{
    // The list holds every row of the control, so its length is the control's
    // count (TVM_GETCOUNT) without asking the control for every cell.
    return m_control ? m_itemList.size() : 0;
}

void s3TreeWin::addToItemList(s3TreeItemWin* item)
{
    if (!item)
        return;
    // A new row goes before the row that follows it in display order; a
    // last child whose parent's subtree ends the list is the last row, which
    // saves walking the control for every row a server appends.
    int row = -1;
    if (!m_itemList.isEmpty() && !endsList(item)) {
        // The first next() gives the new row itself, the second the row that follows it in display
        // order. If there is none, getRowIndex(nullptr) answers -1 and the row is appended.
        s3TreeWinItemIterator it(this, item, true);
        it.next();
        row = getRowIndex(it.next());
    }
    int at = row;
    if (row < 0) {
        at = m_itemList.size();
        m_itemList.append(item);
    } else {
        m_itemList.insert(row, item);
    }
    // Set only after the entry is in the list; removeFromItemList and the bulk removals use the
    // flag to tell whether there is still something to take out.
    item->m_listed = true;
    if (glob::testFlag(311))
        glob::traceLine(s3String("s3TreeWin::addToItemList") + s3String("(this=%1, newItem=%2) rowIndex=%3, size=%4").arg(s3String::hex(this), s3String::hex(item), QString::number(at), QString::number(m_itemList.size())));
}

// Expects a list that is not empty, since it starts from last(). The handle, m_tree and
// m_parentWin must be set already, which is why insertIntoControl fills in the parent before it
// calls setHandle.
bool s3TreeWin::endsList(const s3TreeItemWin* item) const
{
    if (item->m_tree != this || !item->m_handle)
        return false;
    // A row that went in as its parent's last child has no next sibling.
    if (!m_insertingLast && send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item->m_handle)))
        return false;
    if (!item->m_parentWin)
        return true;
    // Climbs from the last listed row to the root. With the rows A, A1, A1a and a new A2 below A,
    // the way A1a, A1, A meets the new row's parent, so A2 is the last row. A new row below
    // another root entry before A would not meet it.
    for (const s3TreeItemWin* last = m_itemList.last(); last; last = last->m_parentWin)
        if (last == item->m_parentWin)
            return true;
    return false;
}

void s3TreeWin::removeFromItemList(s3TreeItemWin* item)
{
    if (!item || !item->m_listed)
        return;
    // Cleared before the search, so a second call for the same entry returns at once. After a bulk
    // removal the flag is already false, which spares a linear search for each deleted row.
    item->m_listed = false;
    const int row = getRowIndex(item);
    if (row >= 0)
        m_itemList.removeAt(row);
    if (glob::testFlag(311))
        glob::traceLine(s3String("s3TreeWin::removeFromItemList") + s3String("(this=%1, deletedItem=%2) size=%3").arg(s3String::hex(this), s3String::hex(item), QString::number(m_itemList.size())));
}

// Relies on insertIntoControl having stored the entry's pointer as the row's lParam. A null handle
// or a refused message gives null, so results of TVM_GETNEXTITEM can be passed in unchecked.
s3TreeItemWin* s3TreeWin::itemFromHandle(HTREEITEM handle) const
{
    if (!handle || !m_control)
        return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM;
    item.hItem = handle;
    if (!send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return reinterpret_cast<s3TreeItemWin*>(item.lParam);
}

s3TreeItemWin* s3TreeWin::parentItem(const s3TreeItemWin* item) const
{
    if (!item || !m_control)
        return nullptr;
    // A row never moves in the control, and a parent goes only after its
    // children: the parent kept at insertion stays right.
    if (item->m_tree == this && item->m_handle)
        return item->m_parentWin;
    // For an entry that is not a row of this tree, or has no handle kept, m_parentWin says nothing
    // here, so the control is asked.
    return itemFromHandle(reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item->handle()))));
}

s3TreeItemWin* s3TreeWin::selectedItem() const
{
    return itemFromHandle(reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

s3TreeItemWin* s3TreeWin::firstVisibleItem() const
{
    return itemFromHandle(reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

// On success the entry belongs to its row and is freed when the row is deleted. On failure it
// stays with the caller, who has to delete it, as appendLayoutItem, addNewItem and insertSubtree
// do.
bool s3TreeWin::insertIntoControl(s3TreeItemWin* parent, HTREEITEM after, s3TreeItemWin* item)
{
    if (!m_control || !item)
        return false;
    item->setTree(this);
    const HTREEITEM parentHandle = parent ? parent->handle() : nullptr;
    // The row's text, images and child indicator stay with the entry, which
    // the control asks when it needs them: the row is this one message, and
    // the server's later cells of the row send none.
    TVINSERTSTRUCTW ins{};
    // A parent that is null or has no handle puts the row at the root.
    ins.hParent = parentHandle ? parentHandle : TVI_ROOT;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    ins.item.pszText = LPSTR_TEXTCALLBACKW;
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    ins.item.cChildren = I_CHILDRENCALLBACK;
    ins.item.lParam = reinterpret_cast<LPARAM>(item);
    const auto handle = reinterpret_cast<HTREEITEM>(send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
    // A row never moves: its parent and its depth below the root are known
    // from where it went in.
    if (handle) {
        s3TreeItemWin* parentWin = parentHandle ? (parent->m_tree == this ? parent : itemFromHandle(parentHandle)) : nullptr;
        item->m_parentWin = parentWin;
        // A parent at level 2 gives 3 and a row at the root gives 0. If there is a parent whose
        // level is not known, the row gets -1 instead of a wrong depth.
        item->setLevel(parentWin && parentWin->level() >= 0 ? parentWin->level() + 1 : (parentHandle ? -1 : 0));
    }
    // Tells endsList that the row has no next sibling, which saves a message to the control per
    // appended row. It holds just for the listing of this row, so it is cleared straight after
    // setHandle.
    m_insertingLast = after == TVI_LAST;
    item->setHandle(handle);
    m_insertingLast = false;
    if (handle)
        setModified(true);
    else if (glob::testFlag(142))
        glob::traceLine(s3String("s3TreeBaseWin_insertItem") + s3String("() text='%1', err=%2").arg(item->text(false), QString::number(GetLastError())));
    return handle != nullptr;
}

// An explicit sibling wins over the first flag, which counts only when after is null. The
// read-only state is not tested here: filling the tree has to work in a read-only one too, and
// insertItemAt does that test for itself.
bool s3TreeWin::insertItem(s3TreeItemWin* item, s3TreeItemWin* parent, s3TreeItemWin* after, bool first)
{
    if (!item || (parent && !parent->isNode()))
        return false;
    HTREEITEM insertAfter = after ? after->handle() : (first ? TVI_FIRST : TVI_LAST);
    return insertIntoControl(parent, insertAfter, item);
}

bool s3TreeWin::insertItemAt(s3TreeItemWin* item, s3TreeItemWin* position)
{
    if (isReadOnly() || !item)
        return false;
    // Without a position the entry becomes the last row at the root.
    if (!position)
        return insertItem(item, nullptr, nullptr, false);
    if (!position->handle() || !m_control)
        return false;
    if (position->isNode()) {
        TVITEMW state{};
        state.mask = TVIF_STATE | TVIF_CHILDREN;
        state.hItem = position->handle();
        if (!send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&state)))
            return false;
        const bool hasChildren = send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(position->handle())) != 0;
        // An open or empty node takes the entry as its first child. A collapsed node that has
        // children falls through, and the entry becomes its next sibling, where it can be seen
        // without opening the node.
        if ((state.state & TVIS_EXPANDED) || !hasChildren)
            return insertIntoControl(position, TVI_FIRST, item);
    }
    s3TreeItemWin* parent = parentItem(position);
    return insertIntoControl(parent, position->handle(), item);
}

bool s3TreeWin::deleteItem(s3TreeItemWin* item)
{
    // A read-only tree deletes nothing and says so.
    if (!item || isReadOnly())
        return false;
    return removeRow(item);
}

// After success the item pointer must not be used any more, because deleting the row frees the
// entry and those of its subtree.
bool s3TreeWin::removeRow(s3TreeItemWin* item)
{
    if (!item || !item->handle() || !m_control)
        return false;
    // The subtree is one stretch of the list: it leaves at once, and the
    // entries' own removal finds nothing more to do.
    const int first = getRowIndex(item);
    if (first >= 0) {
        int count = 0;
        // With false the iterator stays within the item's subtree and gives the item itself first,
        // so count is at least 1 for a listed row. With first = 3 and three descendants, count is
        // 4 and the rows 3 to 6 go.
        s3TreeWinItemIterator it(this, item, false);
        while (it.next())
            ++count;
        for (int row = first; row < first + count && row < m_itemList.size(); ++row)
            m_itemList.at(row)->m_listed = false;
        m_itemList.remove(first, std::min(count, m_itemList.size() - first));
    }
    // Sent after the list was cut: the notifications find m_listed false and do not search the
    // list for every row.
    if (!send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item->handle())))
        return false;
    setModified(true);
    return true;
}

// A null item clears the selection. With routeEvents false, item events are off for the whole
// change and switched on again at the end.
void s3TreeWin::setSelectionWin(s3TreeItemWin* item, bool routeEvents)
{
    if (!routeEvents)
        setItemEventsOn(false);
    if (m_control) {
        if (!item) {
            if (glob::testFlag(142))
                glob::traceLine(s3String("s3TreeWin::setSelectionWin") + s3String("()") + s3FormatKeyValue("routeEvents", routeEvents) + s3FormatKeyValue("item", false));
            send(TVM_SELECTITEM, TVGN_CARET, 0);
        } else {
            if (glob::testFlag(142))
                glob::traceLine(s3String("s3TreeWin::setSelectionWin") + s3String("() %1").arg(s3FormatKeyValue("routeEvents", routeEvents) + s3FormatKeyValue("item -> data()", QString(item->dataText())) + s3FormatKeyValue("item -> text(false)", QString(item->text(false))) + s3FormatKeyValue("item -> isNode()", item->isNode())));
            // A row inside a collapsed node shows first: opening its parents
            // for it is the program's doing, no user's expansion.
            for (s3TreeItemWin* parent = parentItem(item); parent; parent = parentItem(parent))
                if (!parent->isExpanded())
                    parent->setExpanded(true);
            // Stated once more after the parents were opened, so that the selection message itself
            // runs with just what the caller chose.
            setItemEventsOn(routeEvents);
            if (item->handle())
                send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item->handle()));
        }
    }
    if (!routeEvents)
        setItemEventsOn(true);
}

void s3TreeWin::setSelection(int rowIndex, bool routeEvents)
{
    setSelectionWin(getItemWin(rowIndex), routeEvents);
}

void s3TreeWin::setSelectionAndFocus(int rowIndex)
{
    setSelection(rowIndex, true);
    static_cast<s3IWidget*>(this)->setFocus(Qt::OtherFocusReason);
}

int s3TreeWin::getSelectionRowIndex()
{
    return getRowIndex(selectedItem());
}

// The point is in the control's client coordinates. Where no row is hit, hItem stays null and the
// selection is left as it was.
void s3TreeWin::setSelectionAt(const QPoint& point)
{
    TVHITTESTINFO hit{};
    hit.pt = POINT{point.x(), point.y()};
    send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (s3TreeItemWin* item = itemFromHandle(hit.hItem))
        setSelectionWin(item, true);
}

void s3TreeWin::setFirstVisibleItem(s3TreeItemWin* item, bool routeEvents)
{
    if (!routeEvents)
        setItemEventsOn(false);
    // Scrolling is skipped when the item is already the top row, which also avoids changing its
    // text twice for nothing.
    if (item && item != firstVisibleItem() && m_control && item->handle()) {
        // An empty text keeps the control from scrolling sideways to a long one.
        const s3String text = item->text(false);
        const HWND hwnd = reinterpret_cast<HWND>(treeViewHwnd(this));
        // Drawing is off while the text is empty, so the user does not see the row blank; the text
        // is put back before drawing goes on.
        SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
        item->setText(s3String());
        send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(item->handle()));
        item->setText(text);
        SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
    }
    if (!routeEvents)
        setItemEventsOn(true);
}

void s3TreeWin::expandFirstLevel()
{
    s3TreeWinItemIterator it(this, nullptr, true);
    // The level comes from the iterator and is compared with m_baseLevel, as the server may number
    // its top rows from a value other than 0.
    while (s3TreeItemWin* item = it.next())
        if (it.level() == m_baseLevel)
            item->setExpanded(true);
}

// Covers the item and everything below it, whether visible or not. A null item does nothing rather
// than standing for the whole tree.
void s3TreeWin::setSubtreeExpanded(s3TreeItemWin* item, bool expand)
{
    if (!item)
        return;
    s3TreeWinItemIterator it(this, item, false);
    while (s3TreeItemWin* current = it.next())
        current->setExpanded(expand);
}

void s3TreeWin::setShowSelectionAlways(bool on)
{
    if (m_control)
        m_control->changeStyle(TVS_SHOWSELALWAYS, on);
}

void s3TreeWin::setTreeImages(const s3String& nodeOpen, const s3String& nodeClosed, const s3String& leaf)
{
    m_nodeOpenImage = s3TreeImageInfoFromName(nodeOpen);
    m_nodeClosedImage = s3TreeImageInfoFromName(nodeClosed);
    m_itemImage = s3TreeImageInfoFromName(leaf);
    // Called again, the lists are made anew instead of failing.
    releaseImageLists();
    initTreeViewImageLists();
}

// The control is told to drop the list before the list is destroyed; otherwise it would go on
// drawing with a handle that no longer exists.
void s3TreeWin::releaseImageLists()
{
    if (m_imageListWin)
        send(TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    m_imageListWin.reset();
    m_imageLoaderSet.reset();
}

void s3TreeWin::initTreeViewImageLists()
{
    ASSERT(1111, m_imageListWin == nullptr);
    ASSERT(1111, m_imageLoaderSet == nullptr);
    // Both objects must exist before the three imageIndex calls below: without the loader set
    // imageIndex answers -1, and without the list it cannot add an image.
    m_imageLoaderSet = std::make_unique<s3ImageLoaderSet>();
    m_imageListWin = std::make_unique<s3TreeImageListWin>(this, iconSize());
    m_nodeOpenImageIndex = imageIndex(m_nodeOpenImage);
    m_nodeClosedImageIndex = imageIndex(m_nodeClosedImage);
    m_itemImageIndex = imageIndex(m_itemImage);
    if (glob::testFlag(142))
        glob::traceLine(s3String("s3TreeWin::initTreeViewImageLists") + s3String("(this=%1) imageList=%2 m_nodeOpenInternalResourceName='%3' m_nodeClosedInternalResourceName='%4', m_itemInternalResourceName='%5'")
                                                                            .arg(s3String::hex(this), s3String::hex(m_imageListWin->handle()), m_nodeOpenImage.name(), m_nodeClosedImage.name(), m_itemImage.name()));
}

int s3TreeWin::imageIndex(const s3TreeImageInfo& info)
{
    if (!m_imageLoaderSet || info.name().isEmpty())
        return -1;
    // An image loaded before is found by its name, so entries with the same picture share one
    // index.
    const int known = m_imageLoaderSet->indexOf(info.name(), true);
    if (known >= 0)
        return known;
    s3ImageLoader* loader = m_imageLoaderSet->createImageLoader(true);
    if (!loader)
        return -1;
    bool ok = false;
    // A valid color means an icon drawn from the web font in that color; without one the name is
    // loaded as an image.
    if (info.color().isValid()) {
        loader->setImage(s3WebFontIconPixmap(s3WebFontReader::instance(), info.name(), info.color(), iconSize()), info.name());
        ok = !loader->pixmap().isNull();
    } else {
        ok = loader->loadImage(info.name(), false);
    }
    s3String errorText;
    if (ok) {
        // The loader's place in the set is also its index in the control's image list, so the two
        // have to stay in step.
        const int index = m_imageLoaderSet->indexOfLoader(loader);
        if (m_imageListWin && m_imageListWin->addImage(loader, index, errorText))
            return index;
    } else {
        errorText = loader->errorText();
    }
    if (s3EventModel* model = childInfo()->m_eventModel)
        model->setStatusMessage(errorText, false);
    // The failed loader is taken out again, so that the next lookup of this name does not take it
    // for a loaded image. The image is then tried anew on the next call.
    m_imageLoaderSet->deleteImageLoader(loader);
    return -1;
}

void s3TreeWin::setItemImage(s3TreeItem* item, const s3TreeImageInfo& image)
{
    auto* itemWin = dynamic_cast<s3TreeItemWin*>(item);
    if (!itemWin)
        return;
    // The controller's picture wins; an entry that brings its own keeps it
    // when the controller names none.
    if (image.name().isEmpty() && !itemWin->imageInfo().name().isEmpty())
        itemWin->setImage(itemWin->imageInfo());
    else
        itemWin->setImage(image);
}

bool s3TreeWin::find(const s3String& word, bool searchData, bool backwards)
{
    // Case and whole words keep their defaults, so "ab" also finds "Cabin". With searchData the
    // field is 2, text or data text, not the data text alone.
    s3TreeItemSearch search;
    search.word = word;
    search.field = searchData ? 2 : 0;
    return findItem(search, backwards, true) != nullptr;
}

// The match is selected without item events. The beep for no match comes only with select, so
// callers that just look get a silent null.
s3TreeItemWin* s3TreeWin::findItem(const s3TreeItemSearch& search, bool backwards, bool select)
{
    s3TreeItemWin* item = backwards ? findPrevious(search) : findNext(search);
    if (select) {
        if (item)
            setSelectionWin(item, false);
        else
            s3BeepError(false);
    }
    return item;
}

// Looks from the selection onwards first, then through the whole tree from the top, so the search
// wraps around. The second pass includes the selected entry: if it is the only match, it is found
// again.
s3TreeItemWin* s3TreeWin::findNext(const s3TreeItemSearch& search)
{
    if (selectedItem()) {
        s3TreeWinItemIterator after(this, true);
        while (s3TreeItemWin* item = after.next())
            if (item != selectedItem() && search.matches(item))
                return item;
    }
    s3TreeWinItemIterator all(this, nullptr, true);
    while (s3TreeItemWin* item = all.next())
        if (search.matches(item))
            return item;
    return nullptr;
}

// Keeps the latest match while walking down and stops at the selection. With matches in rows 1, 4
// and 8, a selection in row 4 gives row 1. From row 1 there is no candidate yet, so the walk goes
// on to the end and gives row 8, which wraps around.
s3TreeItemWin* s3TreeWin::findPrevious(const s3TreeItemSearch& search)
{
    const s3TreeItemWin* selected = selectedItem();
    s3TreeItemWin* candidate = nullptr;
    s3TreeWinItemIterator all(this, nullptr, true);
    while (s3TreeItemWin* item = all.next()) {
        if (item == selected && candidate)
            break;
        if (search.matches(item))
            candidate = item;
    }
    return candidate;
}

// Calls nest. For off, off, on, on just the first and the fourth reach the control; an on without
// an off before it is ignored.
void s3TreeWin::setRedraw(bool on)
{
    if (glob::testFlag(142))
        glob::traceLine(s3String("s3TreeWin::setRedraw") + s3String("(%1)").arg(s3FormatKeyValue("redrawStatus", on)));
    if (!on) {
        if (m_redrawOffCount++ != 0)
            return;
    } else {
        if (m_redrawOffCount == 0 || --m_redrawOffCount != 0)
            return;
    }
    const HWND hwnd = reinterpret_cast<HWND>(treeViewHwnd(this));
    if (hwnd)
        SendMessageW(hwnd, WM_SETREDRAW, on ? TRUE : FALSE, 0);
    if (!on) {
        // Top row and selection are remembered when drawing stops, since filling the tree in
        // between can change both.
        m_savedTopItem.setItem(firstVisibleItem());
        m_savedSelection.setItem(selectedItem());
        return;
    }
    // The scroll position is restored before the selection, both without item events. If the
    // remembered top row is gone nothing scrolls; if the remembered selection is gone the
    // selection is cleared.
    setFirstVisibleItem(m_savedTopItem.getItem(), false);
    setSelectionWin(m_savedSelection.getItem(), false);
    updateWindow();
    m_savedTopItem.clear();
    m_savedSelection.clear();
}

void s3TreeWin::resetData()
{
    if (glob::testFlag(142))
        glob::traceLine(s3String("s3TreeWin::resetData()"));
    // The loaded images go with the rows; initTreeViewImageLists below starts again with the three
    // default images, loaded from the names kept in the members.
    releaseImageLists();
    bool deleted = false;
    if (m_control) {
        // Deleting the rows moves the selection inside the control; with events off this is not
        // reported as a choice of the user.
        setItemEventsOn(false);
        // The list empties at once: the rows' notifications find nothing more
        // to take out of it.
        for (s3TreeItemWin* item : m_itemList)
            item->m_listed = false;
        m_itemList.clear();
        deleted = send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) != 0;
        setItemEventsOn(true);
    }
    initTreeViewImageLists();
    if (deleted)
        setModified(true);
}

int s3TreeWin::appendLayoutItem(const s3TreeItemData& data, int parentRow)
{
    auto* item = new s3TreeItemWin(data);
    // A negative parent row means the root. A row number beyond the list also gives a null parent
    // and so ends at the root.
    s3TreeItemWin* parent = parentRow < 0 ? nullptr : getItemWin(parentRow);
    if (!insertItem(item, parent, nullptr, false)) {
        delete item;
        return -1;
    }
    return getRowIndex(item);
}
