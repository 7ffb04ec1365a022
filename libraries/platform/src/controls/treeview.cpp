// The "SysTreeView32" class: items in a tree held by the control, drawn by it
// on a Qt scroll area. Input arrives as messages; what the user does is asked
// of the parent first (TVN_SELCHANGINGW, TVN_ITEMEXPANDINGW; a non-zero answer
// vetoes) and told afterwards, as Windows does. Item handles are numbers never
// issued twice, so a stale handle finds nothing.
#include "controls/control.h"
#include "gdi/gdi.h"

#include <platform/qtwindow.h>
#include "user/shimwidget.h"

#include <platform/commctrl.h>
#include <platform/wingdi.h>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <cstring>
#include <unordered_map>
#include <vector>

namespace w32 {

namespace {

// The fields run from the widest to the narrowest, so that a tree of a
// million items carries no padding between them.
struct Node
{
    // Zero in the tree's root and in a free slot, since NodeStore::create is what fills it in.
    quintptr handle = 0;
    // Top-level items point at TreeState::root and not at null, so a walk up the tree has to stop
    // at the address of root.
    Node* parent = nullptr;
    Node* firstChild = nullptr;
    // Lets insertItem append without walking the siblings, and deleteItem go through the children
    // backwards.
    Node* lastChild = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
    QString text;
    LPARAM param = 0;
    int image = 0;         // I_IMAGECALLBACK: asked of the parent
    int selectedImage = 0; // I_IMAGECALLBACK: asked of the parent
    // Counts only while firstChild is null; a real child means a button whatever is stored here.
    int children = 0;      // cChildren: whether the item shows a button; I_CHILDRENCALLBACK: asked
    // TVIS_SELECTED has to agree with TreeState::caret, so selectItem and deleteItem are the
    // places that change it. TVIS_EXPANDED decides whether rebuildVisible enters the children.
    UINT state = 0;
    // -1 stands for not measured. Whatever changes the text or the font must put -1 back, as
    // setItem, endEdit and WM_SETFONT do.
    int textWidth = -1; // measured on demand
    // A text asked of the parent is measured again once the window was asked
    // to paint anew (the parent's way of saying that its texts changed).
    quint32 widthGeneration = 0;
    bool alive = false;
    bool textCallback = false;
};

// The items of one control in chunks of stable addresses. A handle is the
// slot and its generation, so a slot used again never answers an old handle.
class NodeStore
{
public:
    // Takes the slot freed last, or else the next unused one, and hands out a reset node that is
    // not linked into the tree yet.
    Node* create()
    {
        quint32 slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = m_used++;
            // Storage grows a whole chunk at a time. Slot 1024 gives 1024 >> 10 = 1, which is past
            // the one chunk there is, so a second is added and the generations grow to 2048
            // entries.
            if ((slot >> kShift) >= m_chunks.size()) {
                m_chunks.push_back(std::make_unique<Node[]>(kChunk));
                m_generation.resize(m_chunks.size() * kChunk, 0);
            }
        }
        Node* n = at(slot);
        *n = Node();
        n->alive = true;
        // Slot 5 in generation 0 gives handle 6; after one release and reuse the same slot gives
        // 0x100000006. The + 1 keeps slot 0 from producing handle 0, which means "no item". The
        // layout needs a quintptr of 64 bits.
        n->handle = (quintptr(m_generation[slot]) << 32) | quintptr(slot + 1);
        ++m_alive;
        return n;
    }
    // Null for zero, for a slot not handed out yet, for an older generation and for a free slot. A
    // low half of zero wraps to 0xffffffff and fails the range test.
    Node* find(quintptr handle) const
    {
        const quint32 slot = quint32(handle & 0xffffffffu) - 1;
        if (handle == 0 || slot >= m_used || (handle >> 32) != m_generation[slot])
            return nullptr;
        Node* n = at(slot);
        return n->alive ? n : nullptr;
    }
    // Frees the slot alone. The caller must have unhooked the node from its siblings and parent
    // first, and must drop pointers such as hot or dropHilite, because the next create may give
    // the same address to another item.
    void release(Node* n)
    {
        // Read before the node is reset, as the reset clears the handle that holds the slot
        // number.
        const quint32 slot = quint32(n->handle & 0xffffffffu) - 1;
        *n = Node();
        // From here on the handles given out for this slot no longer match in find.
        ++m_generation[slot];
        m_free.push_back(slot);
        --m_alive;
    }
    size_t size() const { return m_alive; }
    bool empty() const { return m_alive == 0; }
    template <class F>
    void forEach(F f) const
    {
        // Goes by slot number, which after some reuse has nothing to do with the order in the
        // tree.
        for (quint32 slot = 0; slot < m_used; ++slot)
            if (Node* n = at(slot); n->alive)
                f(n);
    }

private:
    static constexpr quint32 kShift = 10;
    static constexpr quint32 kChunk = 1u << kShift;
    // Slot 1030 is chunk 1, entry 6. There is no range check, so callers compare with m_used first
    // or have just made the slot.
    Node* at(quint32 slot) const { return &m_chunks[slot >> kShift][slot & (kChunk - 1)]; }

    // Growing the vector moves the pointers to the chunks and not the nodes, which is why a Node*
    // can be kept in links and in TreeState::visible.
    std::vector<std::unique_ptr<Node[]>> m_chunks;
    // Kept beside the nodes because resetting a node would wipe a counter stored in it.
    std::vector<quint32> m_generation;
    std::vector<quint32> m_free;
    // Slots handed out so far, counting those now free; it does not shrink when items go.
    quint32 m_used = 0;
    size_t m_alive = 0;
};

struct TreeState : Control
{
    // The parent of the top-level items. It does not come from the store, so it has no handle, is
    // not counted by TVM_GETCOUNT and must not be released.
    Node root;
    NodeStore nodes;
    // The selected item, or null for no selection.
    Node* caret = nullptr;
    Node* dropHilite = nullptr;
    // The item under the mouse, set by mouseMove and underlined in painting when the style has
    // TVS_TRACKSELECT.
    Node* hot = nullptr;
    HIMAGELIST normalImages = nullptr;
    HIMAGELIST stateImages = nullptr;
    int indent = 19;
    int itemHeight = 0; // 0: from font and images
    // Cleared by WM_SETREDRAW. Changes made meanwhile still mark the rows as outdated; what is
    // held back is the repaint and the scroll bar update.
    bool redraw = true;
    // Rows of the expanded tree, top to bottom, made again after changes.
    std::vector<Node*> visible;
    // While this is set, visible may hold nodes already released, so rebuildVisible must run
    // before the rows are read.
    bool visibleDirty = true;
    // Makes a run of changes cost one repaint; paintEvent clears it.
    bool updatePending = false; // a repaint is asked for and not yet done
    // Index into visible of the row at the top of the viewport. updateScrollBars brings it back
    // into range after the number of rows changes.
    int topRow = 0;
    // In pixels, while topRow counts rows.
    int hScroll = 0;
    // Label editing.
    HWND edit = nullptr;
    // Kept as a handle because the item can be deleted while its label is being edited; 0 when
    // there is no edit.
    quintptr editing = 0;
    // A left button held on an item, for drag detection.
    quintptr pressed = 0;
    // Where the press happened; drag distance is measured from here and TVN_BEGINDRAGW reports it.
    QPoint pressPoint;
    // Pairs a right release with a press inside the viewport, so that a release alone gives no
    // NM_RCLICK.
    bool rightPressed = false;
    // The letters typed so far, started afresh by typeAhead after a pause.
    QString typeAhead;
    QElapsedTimer typeAheadTimer;
    quintptr infoTipFor = 0;
    // Counts the requests to paint anew, which outdate the widths measured
    // of texts asked of the parent.
    quint32 generation = 0;

    void redrawRequested(HWND hwnd) override
    {
        // Outdates the widths of callback texts before the base class handles the request;
        // askedTextWidth compares this number with the one stored in the node.
        ++generation;
        Control::redrawRequested(hwnd);
    }
    // Null when qt holds no scroll area, so the result needs a check before use.
    QAbstractScrollArea* area() const { return qobject_cast<QAbstractScrollArea*>(qt.data()); }
};

// The parent may destroy the window while it handles a notification, so the pointer is good until
// the next one is sent and has to be fetched again after it.
TreeState* stateOf(HWND hwnd)
{
    // Only this class's creation installs its state: no cast needs checking.
    WindowRecord* rec = find(hwnd);
    return rec && rec->cls && rec->cls->proc == TreeViewProc ? static_cast<TreeState*>(rec->control.get()) : nullptr;
}

DWORD styleOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    // An unknown window reads as having no style bits set.
    return rec ? rec->style : 0;
}

// Accepts a null state, a null item and a stale handle, and answers null to all three.
Node* nodeOf(TreeState* s, HTREEITEM item)
{
    return s && item ? s->nodes.find(reinterpret_cast<quintptr>(item)) : nullptr;
}

HTREEITEM handleOf(const Node* n)
{
    return n ? reinterpret_cast<HTREEITEM>(n->handle) : nullptr;
}

// Turns a handle kept across a notification back into its node, or null if the window or the item
// went away in between.
Node* byHandle(HWND hwnd, quintptr h)
{
    return nodeOf(stateOf(hwnd), reinterpret_cast<HTREEITEM>(h));
}

// Strict: an item is not its own ancestor, and a null item has none. For an item linked into the
// tree the root counts as an ancestor.
bool isAncestor(const Node* ancestor, const Node* n)
{
    for (const Node* p = n ? n->parent : nullptr; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

// 0 for a top-level item, 1 for its children and so on, as the root is not counted.
int depthOf(const Node* n, const Node* root)
{
    int depth = 0;
    for (const Node* p = n->parent; p && p != root; p = p->parent)
        ++depth;
    return depth;
}

QFont fontOf(HWND hwnd)
{
    TreeState* s = stateOf(hwnd);
    return QFontFromHFONT(s ? s->font : nullptr);
}

// A height set by TVM_SETITEMHEIGHT wins; otherwise the taller of font and icon plus 2, so a font
// of 15 with icons of 16 gives 18. The result stays above zero, which matters because painting and
// hit testing divide by it.
int itemHeight(HWND hwnd)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return 16;
    if (s->itemHeight > 0)
        return s->itemHeight;
    int cx = 0;
    int cy = 0;
    if (s->normalImages)
        ImageList_GetIconSize(s->normalImages, &cx, &cy);
    return std::max(QFontMetrics(fontOf(hwnd)).height(), cy) + 2;
}

// 0 also tells callers that there are no images, and with it goes the gap of 3 pixels between
// image and text.
int imageWidth(TreeState* s)
{
    int cx = 0;
    int cy = 0;
    if (s->normalImages && ImageList_GetIconSize(s->normalImages, &cx, &cy))
        return cx;
    return 0;
}

void rebuildVisible(TreeState* s)
{
    if (!s->visibleDirty)
        return;
    s->visible.clear();
    // The count of all items is the upper bound of the rows, so the list does not reallocate while
    // it fills.
    s->visible.reserve(s->nodes.size());
    // Pre-order over the expanded nodes, without recursion.
    Node* n = s->root.firstChild;
    while (n) {
        s->visible.push_back(n);
        // The bit alone is not enough: an item can be inserted with TVIS_EXPANDED before it has
        // children.
        if ((n->state & TVIS_EXPANDED) && n->firstChild) {
            n = n->firstChild;
            continue;
        }
        // Nothing to enter, so climb until an item has a next sibling. With A open over B and C,
        // and D after A, the walk lists A, B and C, climbs from C to A and goes on at D. A
        // top-level item without a next sibling ends it.
        while (n && !n->next)
            n = n->parent == &s->root ? nullptr : n->parent;
        n = n ? n->next : nullptr;
    }
    s->visibleDirty = false;
}

// -1 for null and for an item below a collapsed ancestor. The search is linear, so it is costly
// inside a loop over many items.
int visibleIndex(TreeState* s, const Node* n)
{
    rebuildVisible(s);
    // Most questions are about rows near the top.
    for (size_t i = 0; i < s->visible.size(); ++i)
        if (s->visible[i] == n)
            return int(i);
    return -1;
}

// Whole rows that fit, so a height of 100 with rows of 18 gives 5. At least 1, also with no area,
// so that paging and scroll ranges keep working.
int pageRows(HWND hwnd)
{
    TreeState* s = stateOf(hwnd);
    QAbstractScrollArea* area = s ? s->area() : nullptr;
    const int h = area ? area->viewport()->height() : 0;
    return std::max(1, h / std::max(1, itemHeight(hwnd)));
}

// The left edge of an item's image (or text, without images) in content
// coordinates; root items sit one indent in when lines or buttons reach them.
int itemLeft(HWND hwnd, TreeState* s, const Node* n)
{
    // With an indent of 19 a child of a top-level item has depth 1; TVS_LINESATROOT raises that to
    // 2, and its left edge is 2 * 19 + 2 = 40.
    const DWORD style = styleOf(hwnd);
    int level = depthOf(n, &s->root);
    if (style & (TVS_LINESATROOT))
        ++level;
    return level * s->indent + 2;
}

QString textOfNode(HWND hwnd, Node* n);

// The width of a text asked of the parent, kept until the window is asked to
// paint anew; `text` is the text when the caller has it already.
int askedTextWidth(HWND hwnd, Node* n, const QString* text)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return 0;
    // The width must have been measured and must belong to the current generation.
    if (n->textWidth >= 0 && n->widthGeneration == s->generation)
        return n->textWidth;
    // Taken before the text is asked for. If the parent requests a repaint while it answers, the
    // width is stored under the older number and is measured again next time.
    const quint32 generation = s->generation;
    const int width = QFontMetrics(fontOf(hwnd)).horizontalAdvance(text ? *text : textOfNode(hwnd, n));
    n->textWidth = width;
    n->widthGeneration = generation;
    return width;
}

// A text the item owns stays measured until something sets -1 again; the generation has no say in
// it.
int textWidth(HWND hwnd, Node* n)
{
    if (n->textCallback)
        return askedTextWidth(hwnd, n, nullptr);
    if (n->textWidth < 0)
        n->textWidth = QFontMetrics(fontOf(hwnd)).horizontalAdvance(n->text);
    return n->textWidth;
}

// In viewport coordinates, with both scroll positions taken off. Left edge 40 and icons 16 wide
// put the rectangle at 59 when nothing is scrolled sideways. The 6 extra pixels are room around
// the text, of which paintEvent uses 3 on the left.
QRect textRect(HWND hwnd, TreeState* s, const Node* n, int row, int width)
{
    const int h = itemHeight(hwnd);
    const int images = imageWidth(s);
    const int x = itemLeft(hwnd, s, n) + (images ? images + 3 : 0) - s->hScroll;
    return QRect(x, (row - s->topRow) * h, width + 6, h);
}

// Measures the text itself, which for a callback text can send a notification to the parent.
QRect textRect(HWND hwnd, TreeState* s, Node* n, int row)
{
    return textRect(hwnd, s, n, row, textWidth(hwnd, n));
}

// Brings the rows up to date, pulls both scroll positions into range and sets the bars from them.
// Does nothing while redraw is off, so WM_SETREDRAW calls it when drawing is turned on again.
void updateScrollBars(HWND hwnd)
{
    TreeState* s = stateOf(hwnd);
    QAbstractScrollArea* area = s ? s->area() : nullptr;
    if (!area || !s->redraw)
        return;
    rebuildVisible(s);
    const int page = pageRows(hwnd);
    const int rows = int(s->visible.size());
    // With 30 rows and a page of 10 the last possible top row is 20, so a topRow of 25 left over
    // from a longer list becomes 20.
    s->topRow = std::clamp(s->topRow, 0, std::max(0, rows - page));
    QScrollBar* v = area->verticalScrollBar();
    {
        // Without the blocker setValue would come back through scrollContentsBy and the handler
        // connected in create, and ask for another repaint.
        const QSignalBlocker block(v);
        v->setRange(0, std::max(0, rows - page));
        v->setPageStep(page);
        v->setSingleStep(1);
        v->setValue(s->topRow);
    }
    int widest = 0;
    // One row more than a page, for the row cut off at the bottom edge.
    const int last = std::min(rows, s->topRow + page + 1);
    // The width of the rows in view decides, as the control measures lazily.
    for (int i = s->topRow; i < last; ++i) {
        Node* n = s->visible[size_t(i)];
        widest = std::max(widest, itemLeft(hwnd, s, n) + imageWidth(s) + 3 + textWidth(hwnd, n) + 8);
    }
    QScrollBar* hbar = area->horizontalScrollBar();
    const QSignalBlocker block(hbar);
    const int w = area->viewport()->width();
    // A widest row of 300 in a view of 200 leaves 100 pixels to scroll; if the rows fit, the range
    // is empty and hScroll falls back to 0.
    hbar->setRange(0, std::max(0, widest - w));
    hbar->setPageStep(w);
    hbar->setSingleStep(std::max(1, s->indent));
    s->hScroll = std::clamp(s->hScroll, 0, hbar->maximum());
    hbar->setValue(s->hScroll);
}

// Pass true for structure when items were added, removed, expanded or collapsed, and false when
// the same rows merely look different.
void changed(HWND hwnd, bool structure)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return;
    // Comes before the early return, since the rows can be asked for while redraw is off or a
    // repaint is already pending.
    if (structure)
        s->visibleDirty = true;
    if (!s->redraw || s->updatePending)
        return;
    if (QAbstractScrollArea* area = s->area()) {
        s->updatePending = true;
        area->viewport()->update();
    }
}

// Sends WM_NOTIFY and waits for the answer. The parent receives the address of hdr as that of the
// whole record, so hdr must be the first member of the caller's structure. Without a parent the
// answer is 0, which for the asking codes means no veto.
LRESULT notify(HWND hwnd, NMHDR& hdr, UINT code)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->parent)
        return 0;
    hdr.hwndFrom = hwnd;
    hdr.idFrom = UINT_PTR(rec->id);
    hdr.code = code;
    return SendMessageW(rec->parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(&hdr));
}

// A copy of what the parent may want to know, still usable after the node is released, as
// deleteItem needs. Null gives a record of zeros, which stands for "no item".
TVITEMW itemRecord(const Node* n)
{
    TVITEMW item{};
    if (!n)
        return item;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = handleOf(n);
    item.state = n->state;
    item.stateMask = 0xFFFF;
    item.lParam = n->param;
    return item;
}

// Both records are filled before the message goes out, so they show the items as they were at the
// moment of the call.
LRESULT notifyTree(HWND hwnd, UINT code, UINT action, const Node* oldItem, const Node* newItem, QPoint point = QPoint())
{
    NMTREEVIEWW nm{};
    nm.action = action;
    nm.itemOld = itemRecord(oldItem);
    nm.itemNew = itemRecord(newItem);
    nm.ptDrag = POINT{point.x(), point.y()};
    return notify(hwnd, nm.hdr, code);
}

LRESULT notifyCode(HWND hwnd, UINT code)
{
    NMHDR hdr{};
    return notify(hwnd, hdr, code);
}

// What an item shows: its own values, and those it leaves to the parent
// asked in one TVN_GETDISPINFOW for the fields of the mask.
struct Shown
{
    QString text;
    int image = 0;
    int selectedImage = 0;
    int children = 0;
};

// Fields outside the mask come back as stored, which can be I_IMAGECALLBACK or I_CHILDRENCALLBACK,
// so name in the mask each field you are going to use.
Shown shownOf(HWND hwnd, const Node* n, UINT mask)
{
    Shown shown;
    shown.text = n->text;
    shown.image = n->image;
    shown.selectedImage = n->selectedImage;
    shown.children = n->children;
    UINT asked = 0;
    if ((mask & TVIF_TEXT) && n->textCallback)
        asked |= TVIF_TEXT;
    if ((mask & TVIF_IMAGE) && n->image == I_IMAGECALLBACK)
        asked |= TVIF_IMAGE;
    if ((mask & TVIF_SELECTEDIMAGE) && n->selectedImage == I_IMAGECALLBACK)
        asked |= TVIF_SELECTEDIMAGE;
    if ((mask & TVIF_CHILDREN) && n->children == I_CHILDRENCALLBACK)
        asked |= TVIF_CHILDREN;
    // An item that owns all the wanted fields costs no message.
    if (!asked)
        return shown;
    wchar_t buffer[260] = {0};
    NMTVDISPINFOW info{};
    info.item.mask = asked;
    info.item.hItem = handleOf(n);
    info.item.state = n->state;
    info.item.lParam = n->param;
    // The parent can write into this buffer or put a pointer to a string of its own here; both are
    // handled below.
    info.item.pszText = buffer;
    info.item.cchTextMax = 260;
    // Unanswered fields show nothing.
    info.item.iImage = -1;
    info.item.iSelectedImage = -1;
    info.item.cChildren = 0;
    // The parent may delete the item while it answers, so nothing below this line reads n.
    notify(hwnd, info.hdr, TVN_GETDISPINFOW);
    if (asked & TVIF_TEXT) {
        // Ends the text even if the parent filled all 260 characters.
        buffer[259] = 0;
        shown.text = info.item.pszText == buffer ? QString::fromWCharArray(buffer) : textOf(info.item.pszText);
    }
    if (asked & TVIF_IMAGE)
        shown.image = info.item.iImage;
    if (asked & TVIF_SELECTEDIMAGE)
        shown.selectedImage = info.item.iSelectedImage;
    if (asked & TVIF_CHILDREN)
        shown.children = info.item.cChildren;
    return shown;
}

// Can send a notification for a callback text, so callers have to reckon with the tree being
// changed by the time it returns.
QString textOfNode(HWND hwnd, Node* n)
{
    if (!n->textCallback)
        return n->text;
    return shownOf(hwnd, n, TVIF_TEXT).text;
}

// The parent is asked only about an item that has no child yet and leaves the number to it.
bool hasButton(HWND hwnd, const Node* n)
{
    if (n->firstChild)
        return true;
    if (n->children == I_CHILDRENCALLBACK)
        return shownOf(hwnd, n, TVIF_CHILDREN).children != 0;
    return n->children != 0;
}

// Scrolls the row into view.
void scrollToRow(HWND hwnd, int row)
{
    TreeState* s = stateOf(hwnd);
    // visibleIndex answers -1 for an item hidden below a collapsed one, and then the position
    // stays as it is.
    if (!s || row < 0)
        return;
    const int page = pageRows(hwnd);
    // Moves no further than needed. With a page of 10 and topRow 0, row 15 makes topRow 6, which
    // shows rows 6 to 15 with the wanted one at the bottom.
    if (row < s->topRow)
        s->topRow = row;
    else if (row >= s->topRow + page)
        s->topRow = row - page + 1;
    updateScrollBars(hwnd);
    // updateScrollBars blocks the signals of the bars, so the repaint has to be asked for here.
    changed(hwnd, false);
}

BOOL expandItem(HWND hwnd, quintptr h, UINT code, bool byUser);

// Expands the ancestors of the item (with notifications) and scrolls to it.
void ensureVisible(HWND hwnd, quintptr h)
{
    TreeState* s = stateOf(hwnd);
    Node* n = byHandle(hwnd, h);
    if (!n)
        return;
    // Handles and not pointers, as each expansion below can notify the parent, which may delete
    // items.
    std::vector<quintptr> ancestors;
    for (Node* p = n->parent; p && p != &s->root; p = p->parent)
        ancestors.push_back(p->handle);
    // Outermost ancestor first, the order in which a user would open them.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        Node* a = byHandle(hwnd, *it);
        if (a && !(a->state & TVIS_EXPANDED))
            expandItem(hwnd, *it, TVE_EXPAND, false);
    }
    // If the parent vetoed one of the expansions the item is still hidden; its index is then -1
    // and scrollToRow leaves the view alone.
    if ((s = stateOf(hwnd)) && (n = byHandle(hwnd, h)))
        scrollToRow(hwnd, visibleIndex(s, n));
}

// Makes the item the selected one: asked first (a veto keeps the selection),
// told afterwards, also when the program selects.
BOOL selectItem(HWND hwnd, quintptr h, UINT action)
{
    // A handle of 0 clears the selection, while a handle that finds nothing fails without a
    // notification.
    TreeState* s = stateOf(hwnd);
    if (!s)
        return FALSE;
    Node* n = byHandle(hwnd, h);
    if (h && !n)
        return FALSE;
    // The old item may be deleted by the parent during the question, so its handle is kept to look
    // it up again.
    const quintptr old = s->caret ? s->caret->handle : 0;
    // Selecting the same item again sends nothing and just scrolls it into view.
    if (old == h) {
        if (n)
            ensureVisible(hwnd, h);
        return TRUE;
    }
    if (notifyTree(hwnd, TVN_SELCHANGINGW, action, s->caret, n))
        return FALSE;
    if (!(s = stateOf(hwnd)))
        return FALSE;
    // Both nodes are fetched anew after the question. The old one may be gone, which is fine; a
    // new one that is gone makes the call fail and leaves the selection alone.
    Node* oldNode = byHandle(hwnd, old);
    n = byHandle(hwnd, h);
    if (h && !n)
        return FALSE;
    if (oldNode)
        oldNode->state &= ~TVIS_SELECTED;
    // The pointer and the TVIS_SELECTED bits change together, with no message in between, so a
    // later question finds them in agreement.
    s->caret = n;
    if (n)
        n->state |= TVIS_SELECTED;
    changed(hwnd, false);
    if (n)
        ensureVisible(hwnd, h);
    // ensureVisible may have opened ancestors and so notified the parent; the window can be gone
    // by now.
    if (!(s = stateOf(hwnd)))
        return TRUE;
    // An item deleted in the meantime is reported as an empty record.
    notifyTree(hwnd, TVN_SELCHANGEDW, action, byHandle(hwnd, old), byHandle(hwnd, h));
    return TRUE;
}

BOOL expandItem(HWND hwnd, quintptr h, UINT code, bool byUser)
{
    TreeState* s = stateOf(hwnd);
    Node* n = byHandle(hwnd, h);
    if (!s || !n)
        return FALSE;
    // TVE_TOGGLE is the bits of TVE_COLLAPSE and TVE_EXPAND together, so the mask keeps the action
    // and drops the extra flags sent along with it.
    code &= TVE_TOGGLE;
    if (code == TVE_TOGGLE)
        code = (n->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    const bool expand = code == TVE_EXPAND;
    // Already as wanted: no notification goes out, and the call counts as a success for the
    // program but not for the user.
    if (expand == bool(n->state & TVIS_EXPANDED))
        return byUser ? FALSE : TRUE;
    if (expand && !hasButton(hwnd, n))
        return FALSE;
    // The program's expansions are told only until the item was expanded
    // once; the user's always.
    const bool tell = byUser || !(n->state & TVIS_EXPANDEDONCE);
    if (tell && notifyTree(hwnd, TVN_ITEMEXPANDINGW, code, nullptr, n))
        return FALSE;
    // The question may have changed the tree, so state and node are looked up again before either
    // is touched.
    if (!(s = stateOf(hwnd)) || !(n = byHandle(hwnd, h)))
        return FALSE;
    if (expand) {
        // Tested after TVN_ITEMEXPANDINGW because a parent can add the children while it handles
        // that message. If there are still none, the item stays closed.
        if (!n->firstChild)
            return FALSE;
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        n->state &= ~TVIS_EXPANDED;
        // A selection inside the closed subtree moves up to the item.
        if (s->caret && isAncestor(n, s->caret))
            selectItem(hwnd, h, TVC_UNKNOWN);
    }
    // selectItem above sends notifications of its own, so both lookups are repeated.
    if (!(s = stateOf(hwnd)) || !(n = byHandle(hwnd, h)))
        return TRUE;
    // The scroll bars follow when the rows are next needed (painting, hit
    // tests, scrolling), not per expanded node.
    changed(hwnd, true);
    // Decided before TVIS_EXPANDEDONCE was set, so a first expansion by the program gets this
    // message as well as the question before it.
    if (tell)
        notifyTree(hwnd, TVN_ITEMEXPANDEDW, code, nullptr, n);
    return TRUE;
}

// Closes the gap among the siblings and corrects the parent's first and last child. The node keeps
// its own children and its parent pointer, so the subtree comes off in one piece.
void unlink(TreeState* s, Node* n)
{
    Node* parent = n->parent ? n->parent : &s->root;
    if (n->prev)
        n->prev->next = n->next;
    else
        parent->firstChild = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        parent->lastChild = n->prev;
    n->prev = n->next = nullptr;
}

// Deletes the item with its subtree (every item reported before it goes);
// a selection inside moves to a neighbour first, as told.
BOOL deleteItem(HWND hwnd, HTREEITEM item)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return FALSE;
    // A null item means the whole tree, just like TVI_ROOT. The root then serves as the starting
    // node but is not deleted itself.
    const bool all = !item || item == TVI_ROOT;
    Node* n = all ? &s->root : nodeOf(s, item);
    if (!n)
        return FALSE;
    // The edit is cancelled while its item still exists, so TVN_ENDLABELEDITW can describe the
    // item and no edit is left over for a deleted one.
    if (s->editing && (all || s->editing == n->handle || isAncestor(n, byHandle(hwnd, s->editing))))
        SendMessageW(hwnd, TVM_ENDEDITLABELNOW, TRUE, 0);
    // Ending the edit notified the parent, so the state and the item are fetched again.
    if ((s = stateOf(hwnd)) == nullptr)
        return FALSE;
    n = all ? &s->root : nodeOf(s, item);
    if (!n)
        return FALSE;
    if (s->caret && (all || s->caret == n || isAncestor(n, s->caret))) {
        Node* to = nullptr;
        // The next sibling, else the previous one, else the parent. A lone top-level item has none
        // of these, and the selection is cleared.
        if (!all)
            to = n->next ? n->next : n->prev ? n->prev
                                             : (n->parent != &s->root ? n->parent : nullptr);
        selectItem(hwnd, to ? to->handle : 0, TVC_UNKNOWN);
        if ((s = stateOf(hwnd)) == nullptr)
            return FALSE;
        // If the parent deleted the item itself during the selection change, the wish is met and
        // the answer is TRUE.
        n = all ? &s->root : nodeOf(s, item);
        if (!n)
            return TRUE;
        if (s->caret && (all || s->caret == n || isAncestor(n, s->caret))) {
            // The parent vetoed the move: the selection goes all the same.
            s->caret->state &= ~TVIS_SELECTED;
            s->caret = nullptr;
        }
    }
    // The doomed handles in post-order: children before their parent.
    std::vector<quintptr> doomed;
    {
        // A node with children goes on the stack twice: with true, to be listed, and below that
        // its children. For n over A and B the result is A, B, n. Using a stack of its own keeps a
        // deep tree from using up the call stack.
        std::vector<std::pair<Node*, bool>> stack{{n, false}};
        while (!stack.empty()) {
            auto [m, expanded] = stack.back();
            stack.pop_back();
            if (expanded || !m->firstChild) {
                // The root has no handle and stays.
                if (m != &s->root)
                    doomed.push_back(m->handle);
                continue;
            }
            stack.push_back({m, true});
            // Pushed from last to first, so that the first child is popped first.
            for (Node* c = m->lastChild; c; c = c->prev)
                stack.push_back({c, false});
        }
    }
    if (!all) {
        // Read before the node goes, since the parent's state is corrected below.
        Node* parent = n->parent;
        unlink(s, n);
        // A parent that lost its last child counts as closed, so a child inserted later stays
        // hidden until the parent is expanded again.
        if (parent && parent != &s->root && !parent->firstChild)
            parent->state &= ~TVIS_EXPANDED;
    } else {
        // Cutting the two links of the root is enough, as the top-level nodes are all released
        // below.
        s->root.firstChild = s->root.lastChild = nullptr;
    }
    // Unhooked first, so that what a notification asks finds no dying item;
    // the notifications carry what the parent needs of each.
    std::vector<NMTREEVIEWW> told;
    told.reserve(doomed.size());
    for (quintptr h : doomed) {
        Node* d = s->nodes.find(h);
        if (!d)
            continue;
        // These pointers would otherwise go on pointing at a slot that may soon hold another item.
        if (s->hot == d)
            s->hot = nullptr;
        if (s->dropHilite == d)
            s->dropHilite = nullptr;
        NMTREEVIEWW nm{};
        // Must come before release, which wipes handle, state and param.
        nm.itemOld = itemRecord(d);
        told.push_back(nm);
        s->nodes.release(d);
    }
    // Marks the rows as outdated before the first message goes out, so a question from the parent
    // cannot be answered from rows that hold released nodes.
    changed(hwnd, true);
    for (NMTREEVIEWW& nm : told) {
        notify(hwnd, nm.hdr, TVN_DELETEITEMW);
        // The records are local and outlive the tree, but once the window is gone there is no one
        // to send the rest for.
        if (!find(hwnd))
            return TRUE;
    }
    return TRUE;
}

HTREEITEM insertItem(HWND hwnd, const TVINSERTSTRUCTW* ins)
{
    TreeState* s = stateOf(hwnd);
    if (!s || !ins)
        return nullptr;
    // Null and TVI_ROOT both mean top level. A stale parent handle fails before a node is created,
    // so nothing has to be taken back.
    Node* parent = (!ins->hParent || ins->hParent == TVI_ROOT) ? &s->root : nodeOf(s, ins->hParent);
    if (!parent)
        return nullptr;
    Node* n = s->nodes.create();
    const TVITEMW& item = ins->item;
    if (item.mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACKW is a marker and not an address, so it is compared before the pointer
        // is read as a string.
        if (item.pszText == LPSTR_TEXTCALLBACKW)
            n->textCallback = true;
        else
            n->text = textOf(item.pszText);
    }
    if (item.mask & TVIF_IMAGE)
        n->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        n->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM)
        n->param = item.lParam;
    if (item.mask & TVIF_CHILDREN)
        n->children = item.cChildren;
    // The selected bit is left out because selection also means setting caret, which is up to
    // selectItem; TVIS_EXPANDEDONCE is left to expandItem.
    if (item.mask & TVIF_STATE)
        n->state = item.state & item.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDEDONCE);
    n->parent = parent;
    // Where it goes: first, last, sorted by text, or after a sibling.
    Node* after = nullptr;
    if (ins->hInsertAfter == TVI_FIRST) {
        after = nullptr;
    } else if (ins->hInsertAfter == TVI_SORT) {
        const QString text = textOfNode(hwnd, n);
        // Stops at the first child whose text sorts later, so equal texts keep the order of
        // insertion: "pear" goes behind an existing "Pear". The children must already be in order.
        // A callback text costs a message per comparison.
        for (Node* c = parent->firstChild; c && textOfNode(hwnd, c).compare(text, Qt::CaseInsensitive) <= 0; c = c->next)
            after = c;
    } else if (ins->hInsertAfter == TVI_LAST || !ins->hInsertAfter) {
        after = parent->lastChild;
    } else {
        // A sibling handle that is stale or belongs to another parent places the item last.
        after = nodeOf(s, ins->hInsertAfter);
        if (!after || after->parent != parent)
            after = parent->lastChild;
    }
    n->prev = after;
    // A null after means the first place, so the old first child becomes the next sibling. This
    // must be read before the parent's links are changed below.
    n->next = after ? after->next : parent->firstChild;
    if (n->prev)
        n->prev->next = n;
    else
        parent->firstChild = n;
    if (n->next)
        n->next->prev = n;
    else
        parent->lastChild = n;
    changed(hwnd, true);
    return handleOf(n);
}

BOOL getItem(HWND hwnd, TVITEMW* item)
{
    TreeState* s = stateOf(hwnd);
    Node* n = item ? nodeOf(s, item->hItem) : nullptr;
    if (!n)
        return FALSE;
    // Fields left to the parent are asked of it, all in one notification.
    const bool wantsText = (item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0;
    const UINT shownMask = (item->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN)) | (wantsText ? TVIF_TEXT : 0);
    // Param, state and the question of children are read first, because shownOf may ask the
    // parent, and the node may be gone afterwards.
    const LPARAM param = n->param;
    const UINT state = n->state;
    const bool parentOfOthers = n->firstChild != nullptr;
    // An item with real children answers 1 without asking, so that bit is taken out of the
    // question.
    const Shown shown = shownOf(hwnd, n, parentOfOthers ? shownMask & ~TVIF_CHILDREN : shownMask);
    // The copy is limited to the size the caller gave in cchTextMax.
    if (wantsText)
        copyText(shown.text, item->pszText, item->cchTextMax);
    if (item->mask & TVIF_IMAGE)
        item->iImage = shown.image;
    if (item->mask & TVIF_SELECTEDIMAGE)
        item->iSelectedImage = shown.selectedImage;
    if (item->mask & TVIF_PARAM)
        item->lParam = param;
    // The whole state is handed back; stateMask is not looked at.
    if (item->mask & TVIF_STATE)
        item->state = state;
    if (item->mask & TVIF_CHILDREN)
        item->cChildren = parentOfOthers ? 1 : shown.children;
    return TRUE;
}

BOOL setItem(HWND hwnd, const TVITEMW* item)
{
    TreeState* s = stateOf(hwnd);
    Node* n = item ? nodeOf(s, item->hItem) : nullptr;
    if (!n)
        return FALSE;
    if (item->mask & TVIF_TEXT) {
        // Giving an item a text of its own ends the callback, and the marker starts it again.
        n->textCallback = item->pszText == LPSTR_TEXTCALLBACKW;
        n->text = n->textCallback ? QString() : textOf(item->pszText);
        n->textWidth = -1;
    }
    if (item->mask & TVIF_IMAGE)
        n->image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE)
        n->selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_PARAM)
        n->param = item->lParam;
    if (item->mask & TVIF_CHILDREN)
        n->children = item->cChildren;
    if (item->mask & TVIF_STATE) {
        // Selection and expansion have messages of their own.
        const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        // Bits outside the mask stay. TVIS_BOLD in stateMask with a state of 0 takes bold away and
        // leaves the rest alone.
        n->state = (n->state & ~mask) | (item->state & mask);
    }
    // Neither links nor expansion changed, so the list of rows stays good.
    changed(hwnd, false);
    return TRUE;
}

Node* nextItem(HWND hwnd, UINT code, Node* n)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return nullptr;
    // The first group of codes needs no item; those in the second switch give null without one.
    switch (code) {
    case TVGN_ROOT: return s->root.firstChild;
    case TVGN_CARET: return s->caret;
    case TVGN_DROPHILITE: return s->dropHilite;
    case TVGN_FIRSTVISIBLE:
        rebuildVisible(s);
        // topRow is put in range when the scroll bars are updated, so just after a deletion it can
        // still lie past the end.
        return s->topRow < int(s->visible.size()) ? s->visible[size_t(s->topRow)] : nullptr;
    case TVGN_LASTVISIBLE:
        rebuildVisible(s);
        // The last row of the expanded tree, which may be far below the window.
        return s->visible.empty() ? nullptr : s->visible.back();
    // Without an item, as when TVI_ROOT was passed, this is the first top-level item.
    case TVGN_CHILD: return n ? n->firstChild : s->root.firstChild;
    default: break;
    }
    if (!n)
        return nullptr;
    switch (code) {
    case TVGN_NEXT: return n->next;
    case TVGN_PREVIOUS: return n->prev;
    // The root is internal, so a top-level item has no parent as far as callers can see.
    case TVGN_PARENT: return n->parent == &s->root ? nullptr : n->parent;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const int row = visibleIndex(s, n);
        if (row < 0)
            return nullptr;
        const int other = row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return other >= 0 && other < int(s->visible.size()) ? s->visible[size_t(other)] : nullptr;
    }
    default: return nullptr;
    }
}

// What lies at a point of the client area.
Node* hitTest(HWND hwnd, QPoint p, UINT& flags)
{
    TreeState* s = stateOf(hwnd);
    flags = TVHT_NOWHERE;
    QAbstractScrollArea* area = s ? s->area() : nullptr;
    if (!s || !area)
        return nullptr;
    const QRect view = area->viewport()->geometry();
    // Points outside the viewport are sorted by direction, vertical before horizontal, and give no
    // item.
    if (p.y() < 0) {
        flags = TVHT_ABOVE;
        return nullptr;
    }
    if (p.y() >= view.height()) {
        flags = TVHT_BELOW;
        return nullptr;
    }
    if (p.x() < 0) {
        flags = TVHT_TOLEFT;
        return nullptr;
    }
    if (p.x() >= view.width()) {
        flags = TVHT_TORIGHT;
        return nullptr;
    }
    rebuildVisible(s);
    const int h = itemHeight(hwnd);
    // With topRow 3 and rows of 18, y = 40 lies in row 3 + 2 = 5.
    const int row = s->topRow + p.y() / h;
    if (row < 0 || row >= int(s->visible.size()))
        return nullptr;
    Node* n = s->visible[size_t(row)];
    const int left = itemLeft(hwnd, s, n) - s->hScroll;
    const int images = imageWidth(s);
    const QRect text = textRect(hwnd, s, n, row);
    const DWORD style = styleOf(hwnd);
    // The same condition as in paintEvent, so that a click finds a button where one is drawn: a
    // top-level item has one only with TVS_LINESATROOT.
    const bool buttons = (style & TVS_HASBUTTONS) && (depthOf(n, &s->root) > 0 || (style & TVS_LINESATROOT)) && hasButton(hwnd, n);
    if (p.x() < left) {
        // The button fills the indent just left of the item. With left 40 and an indent of 19 that
        // is x from 21 to 39; anything further left is indent.
        flags = buttons && p.x() >= left - s->indent ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (images && p.x() < left + images) {
        flags = TVHT_ONITEMICON;
    } else if (p.x() < text.right()) {
        // The gap between image and text also counts as label, as the test has no lower bound.
        flags = TVHT_ONITEMLABEL;
    } else {
        flags = TVHT_ONITEMRIGHT;
    }
    return n;
}

QPoint pointOf(LPARAM lParam)
{
    // The casts to short keep the sign: 0xFFFF becomes -1, as happens when the mouse is left of or
    // above the window.
    return QPoint(short(LOWORD(lParam)), short(HIWORD(lParam)));
}

void endEdit(HWND hwnd, bool cancel);

LRESULT editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// Tells editProc which tree an edit belongs to and which procedure handles what it does not.
struct EditLink
{
    HWND tree;
    WNDPROC original;
};

// One map for the trees of the process, keyed by the edit's window. An entry lasts from beginEdit
// to endEdit.
std::unordered_map<quintptr, EditLink>& editLinks()
{
    static std::unordered_map<quintptr, EditLink> links;
    return links;
}

HWND beginEdit(HWND hwnd, quintptr h)
{
    TreeState* s = stateOf(hwnd);
    Node* n = byHandle(hwnd, h);
    if (!s || !n)
        return nullptr;
    // An edit still open is finished as accepted, not cancelled, before the next begins.
    if (s->edit)
        endEdit(hwnd, false);
    if (!(s = stateOf(hwnd)) || !(n = byHandle(hwnd, h)))
        return nullptr;
    NMTVDISPINFOW info{};
    info.item = itemRecord(n);
    info.item.mask |= TVIF_TEXT;
    // The string must outlive the notification, as pszText points into it, and it fills the edit
    // afterwards.
    const std::wstring text = textOfNode(hwnd, n).toStdWString();
    info.item.pszText = const_cast<LPWSTR>(text.c_str());
    // A non-zero answer forbids editing, and nothing has been created yet.
    if (notify(hwnd, info.hdr, TVN_BEGINLABELEDITW))
        return nullptr;
    if (!(s = stateOf(hwnd)) || !(n = byHandle(hwnd, h)))
        return nullptr;
    // Before the rectangle is computed, because scrolling and opening ancestors both move the row.
    ensureVisible(hwnd, h);
    const int row = visibleIndex(s, n);
    // 42 pixels wider than the label, to leave room for typing: a label of 106 gives an edit of
    // 148.
    const QRect r = textRect(hwnd, s, n, row).adjusted(-2, 0, 40, 0);
    HWND edit = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.x(), r.y(), r.width(),
                                r.height(), hwnd, nullptr, nullptr, nullptr);
    if (!edit)
        return nullptr;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), 0);
    // SetWindowLongPtrW returns the procedure it replaces, and editProc passes messages on to that
    // one.
    editLinks()[reinterpret_cast<quintptr>(edit)] =
        EditLink{hwnd, reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProc)))};
    // Set before the focus moves, since editProc compares its window with this field when the
    // focus is lost.
    s->edit = edit;
    s->editing = h;
    ShowWindow(edit, SW_SHOW);
    // Selects the whole text, so that typing replaces it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return edit;
}

void endEdit(HWND hwnd, bool cancel)
{
    TreeState* s = stateOf(hwnd);
    if (!s || !s->edit)
        return;
    HWND edit = s->edit;
    const quintptr h = s->editing;
    // Cleared before anything else happens. The messages and the destruction below can lead back
    // here, and a second call then returns at the check above.
    s->edit = nullptr;
    s->editing = 0;
    const int length = GetWindowTextLengthW(edit);
    // One place more than the text, for the closing zero.
    std::vector<wchar_t> buffer(size_t(std::max(0, length)) + 1, 0);
    GetWindowTextW(edit, buffer.data(), length + 1);
    Node* n = byHandle(hwnd, h);
    if (n) {
        NMTVDISPINFOW info{};
        info.item = itemRecord(n);
        info.item.mask |= TVIF_TEXT;
        // A null text tells the parent that the edit was cancelled.
        info.item.pszText = cancel ? nullptr : buffer.data();
        info.item.cchTextMax = int(buffer.size());
        const LRESULT keep = notify(hwnd, info.hdr, TVN_ENDLABELEDITW);
        // The text is taken over if the edit was not cancelled, the parent agreed with a non-zero
        // answer and the item still exists.
        if (!cancel && keep && (n = byHandle(hwnd, h)) != nullptr) {
            n->text = QString::fromWCharArray(buffer.data());
            // From now on the item owns its text, even if it was asked of the parent before.
            n->textCallback = false;
            n->textWidth = -1;
            changed(hwnd, false);
        }
    }
    // Asked before the edit is destroyed, because afterwards it can no longer hold the focus.
    const bool hadFocus = GetFocus() == edit;
    // Once the entry is gone editProc hands the edit's remaining messages to DefWindowProcW.
    editLinks().erase(reinterpret_cast<quintptr>(edit));
    DestroyWindow(edit);
    // The focus goes to the tree only if the edit had it, so it is not taken from a window the
    // user has just clicked.
    if (hadFocus && find(hwnd))
        SetFocus(hwnd);
}

LRESULT editProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = editLinks().find(reinterpret_cast<quintptr>(edit));
    if (it == editLinks().end())
        return DefWindowProcW(edit, message, wParam, lParam);
    // A copy, because endEdit erases the map entry while this call is still running.
    const EditLink link = it->second;
    switch (message) {
    // In a dialog Enter and Escape would otherwise go to its default and cancel buttons and not
    // end the edit.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProcW(link.original, edit, message, wParam, lParam);
    case WM_KEYDOWN:
        // Enter accepts and Escape cancels. The edit is destroyed on return, so the message must
        // not be passed on.
        if (wParam == WPARAM(VK_RETURN) || wParam == WPARAM(VK_ESCAPE)) {
            endEdit(link.tree, wParam == WPARAM(VK_ESCAPE));
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters that belong to the same two keys are kept out of the edit.
        if (wParam == WPARAM('\r') || wParam == WPARAM(0x1b))
            return 0;
        break;
    case WM_KILLFOCUS: {
        // The original procedure goes first, since endEdit destroys the edit it works for.
        const LRESULT r = CallWindowProcW(link.original, edit, message, wParam, lParam);
        // Fails when endEdit is already at work, so losing the focus through DestroyWindow does
        // not end the edit twice.
        if (TreeState* s = stateOf(link.tree); s && s->edit == edit)
            endEdit(link.tree, false);
        return r;
    }
    default: break;
    }
    return CallWindowProcW(link.original, edit, message, wParam, lParam);
}

// The picture a drag shows: the item's image and its text.
HIMAGELIST createDragImage(HWND hwnd, quintptr h)
{
    TreeState* s = stateOf(hwnd);
    Node* n = byHandle(hwnd, h);
    if (!s || !n)
        return nullptr;
    const int images = imageWidth(s);
    const int height = itemHeight(hwnd);
    const QString text = textOfNode(hwnd, n);
    const QFont font = fontOf(hwnd);
    // An icon of 16 and a text of 50 give 16 + 3 + 50 + 6 = 75.
    const int width = (images ? images + 3 : 0) + QFontMetrics(font).horizontalAdvance(text) + 6;
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before drawing.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is handed to the image list.
        QPainter p(&picture);
        if (images) {
            const QImage image = gdi::imageListImage(s->normalImages, shownOf(hwnd, n, TVIF_IMAGE).image);
            if (!image.isNull())
                p.drawImage(QPoint(0, (height - image.height()) / 2), image);
        }
        p.setFont(font);
        p.setPen(gdi::colorOf(GetSysColor(COLOR_WINDOWTEXT)));
        p.drawText(QRect(images ? images + 3 : 0, 0, width, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    // The new list is handed to the caller; the tree keeps no reference to it.
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR32, 1, 0);
    if (list)
        gdi::imageListAppend(list, picture);
    return list;
}

void showInfoTip(HWND hwnd, const QPoint& clientPos, const QPoint& globalPos)
{
    TreeState* s = stateOf(hwnd);
    if (!s || !(styleOf(hwnd) & TVS_INFOTIP))
        return;
    UINT flags = 0;
    Node* n = hitTest(hwnd, clientPos, flags);
    // Over the indent or right of the text there is no tip, and one still showing is taken away.
    if (!n || !(flags & TVHT_ONITEM)) {
        QToolTip::hideText();
        return;
    }
    wchar_t buffer[1024] = {0};
    NMTVGETINFOTIPW tip{};
    // The tip is read from this buffer afterwards, so the parent has to write into it; pszText is
    // not read back.
    tip.pszText = buffer;
    tip.cchTextMax = 1024;
    tip.hItem = handleOf(n);
    tip.lParam = n->param;
    notify(hwnd, tip.hdr, TVN_GETINFOTIPW);
    buffer[1023] = 0;
    const QString text = QString::fromWCharArray(buffer);
    // The parent may have closed the window while it answered.
    if (!find(hwnd))
        return;
    if (text.isEmpty())
        QToolTip::hideText();
    else if (TreeState* t = stateOf(hwnd); t && t->area())
        QToolTip::showText(globalPos, text, t->area()->viewport());
}

// The Qt side: paints the rows in view and keeps the scroll position.
class TreeArea : public QAbstractScrollArea
{
public:
    explicit TreeArea(HWND hwnd) : m_hwnd(hwnd)
    {
        setFrameShape(QFrame::NoFrame);
        // Delivers moves with no button held, which mouseMove needs to follow the hot item.
        viewport()->setMouseTracking(true);
        // paintEvent fills the whole viewport itself.
        viewport()->setAutoFillBackground(false);
    }

protected:
    void scrollContentsBy(int, int) override
    {
        TreeState* s = stateOf(m_hwnd);
        if (!s)
            return;
        // The positions are read from the bars and the distances passed in are ignored; the
        // viewport is painted in full and not shifted.
        s->topRow = verticalScrollBar()->value();
        s->hScroll = horizontalScrollBar()->value();
        viewport()->update();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // A new height changes the page and a new width the horizontal range.
        updateScrollBars(m_hwnd);
    }
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            showInfoTip(m_hwnd, help->pos(), help->globalPos());
            // Handled here also when no tip is shown, so the base class does not see the event.
            return true;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    void paintEvent(QPaintEvent* event) override;

private:
    // The window and not its state, which is looked up in each handler and may be gone before this
    // widget.
    HWND m_hwnd;
};

void drawButton(QPainter& p, const QRect& cell, bool expanded, bool explorer)
{
    const QPoint c = cell.center();
    // The Explorer theme gets a filled triangle, pointing down when open and right when closed;
    // otherwise it is a box with a minus or a plus.
    if (explorer) {
        QPainterPath arrow;
        if (expanded) {
            arrow.moveTo(c.x() - 3, c.y() - 2);
            arrow.lineTo(c.x() + 3, c.y() - 2);
            arrow.lineTo(c.x(), c.y() + 2);
        } else {
            arrow.moveTo(c.x() - 2, c.y() - 4);
            arrow.lineTo(c.x() + 2, c.y());
            arrow.lineTo(c.x() - 2, c.y() + 4);
        }
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(expanded ? QColor(0x40, 0x40, 0x40) : QColor(0x8a, 0x8a, 0x8a));
        p.drawPath(arrow);
        // The brush is put back, or the focus rectangle drawn later with the same painter would be
        // filled.
        p.setBrush(Qt::NoBrush);
        return;
    }
    const QRect box(c.x() - 4, c.y() - 4, 8, 8);
    p.setPen(gdi::colorOf(GetSysColor(COLOR_GRAYTEXT)));
    p.setBrush(gdi::colorOf(GetSysColor(COLOR_WINDOW)));
    p.drawRect(box);
    p.setPen(gdi::colorOf(GetSysColor(COLOR_WINDOWTEXT)));
    p.drawLine(box.left() + 2, c.y(), box.right() - 2, c.y());
    // The second stroke turns the minus into a plus.
    if (!expanded)
        p.drawLine(c.x(), box.top() + 2, c.x(), box.bottom() - 2);
    p.setBrush(Qt::NoBrush);
}

void TreeArea::paintEvent(QPaintEvent*)
{
    TreeState* s = stateOf(m_hwnd);
    if (!s)
        return;
    // Before the early return, so that a repaint can be asked for again once redraw is back on.
    s->updatePending = false;
    if (!s->redraw)
        return;
    // Must run before the rows are read, as it rebuilds them and puts topRow in range.
    updateScrollBars(m_hwnd);
    QPainter p(viewport());
    const DWORD style = styleOf(m_hwnd);
    const bool explorer = windowTheme(m_hwnd).compare(QLatin1String("Explorer"), Qt::CaseInsensitive) == 0;
    const QColor window = gdi::colorOf(GetSysColor(COLOR_WINDOW));
    p.fillRect(viewport()->rect(), window);
    p.setFont(fontOf(m_hwnd));
    const int h = itemHeight(m_hwnd);
    const int images = imageWidth(s);
    const bool focused = GetFocus() == m_hwnd;
    // Covers the row cut off at the bottom: a height of 100 with rows of 18 gives 5, and up to 7
    // rows are painted.
    const int last = std::min(int(s->visible.size()), s->topRow + viewport()->height() / h + 2);
    for (int row = s->topRow; row < last; ++row) {
        Node* n = s->visible[size_t(row)];
        const int y = (row - s->topRow) * h;
        const int left = itemLeft(m_hwnd, s, n) - s->hScroll;
        // What the parent keeps for the row is asked once per row painted.
        const Shown shown = shownOf(m_hwnd, n, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN);
        // The parent has just been asked and may have deleted the item or the window. A released
        // node has handle 0, which find turns down, and painting stops.
        if (!(s = stateOf(m_hwnd)) || !s->nodes.find(n->handle))
            return;
        const bool selected = n == s->caret || n == s->dropHilite;
        // Hands over the text just received, so the parent is not asked a second time to measure
        // it.
        const QRect text = textRect(m_hwnd, s, n, row, n->textCallback ? askedTextWidth(m_hwnd, n, &shown.text) : textWidth(m_hwnd, n));
        // Without the focus the selection shows only with TVS_SHOWSELALWAYS, and then in the
        // button colour; a drop target is highlighted either way.
        const bool showSelection = selected && (focused || n == s->dropHilite || (style & TVS_SHOWSELALWAYS));
        QColor textColor = gdi::colorOf(GetSysColor(COLOR_WINDOWTEXT));
        if (showSelection) {
            const bool active = focused || n == s->dropHilite;
            const QColor back = gdi::colorOf(GetSysColor(active ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            const QRect band = (style & TVS_FULLROWSELECT) ? QRect(0, y, viewport()->width(), h) : text;
            p.fillRect(band, back);
            if (active)
                textColor = gdi::colorOf(GetSysColor(COLOR_HIGHLIGHTTEXT));
        }
        const bool buttons = (style & TVS_HASBUTTONS) && (n->firstChild || shown.children != 0) && (depthOf(n, &s->root) > 0 || (style & TVS_LINESATROOT));
        if ((style & TVS_HASLINES) && !explorer) {
            // Dotted lines from each item to its parent and down its siblings.
            QPen dots(gdi::colorOf(GetSysColor(COLOR_GRAYTEXT)), 1, Qt::DotLine);
            p.setPen(dots);
            const int mid = y + h / 2;
            // The middle of the item's own button cell: left 40 and an indent of 19 give 40 - 9 =
            // 31.
            int x = left - s->indent / 2;
            if (depthOf(n, &s->root) > 0 || (style & TVS_LINESATROOT)) {
                p.drawLine(x, mid, left - 2, mid);
                // Runs through the full row if a sibling follows and stops at the middle for the
                // last one.
                p.drawLine(x, y, x, n->next ? y + h : mid);
            }
            // One column to the left per ancestor. A line passes through a column only where that
            // ancestor has a later sibling for it to reach.
            for (Node* a = n->parent; a && a != &s->root; a = a->parent) {
                x -= s->indent;
                if (a->next && (depthOf(a, &s->root) > 0 || (style & TVS_LINESATROOT)))
                    p.drawLine(x, y, x, y + h);
            }
        }
        if (buttons)
            drawButton(p, QRect(left - s->indent, y, s->indent, h), n->state & TVIS_EXPANDED, explorer);
        if (images) {
            // The selected image follows the selection even when the highlight is hidden for lack
            // of focus.
            const QImage image = gdi::imageListImage(s->normalImages, selected ? shown.selectedImage : shown.image);
            if (!image.isNull())
                p.drawImage(QPoint(left, y + (h - image.height()) / 2), image);
        }
        p.setPen(textColor);
        const QRect label = text.adjusted(3, 0, 0, 0);
        // Works on a copy; the plain font is set again after the text, so bold and underline do
        // not spread to the next row.
        QFont font = p.font();
        font.setUnderline(n == s->hot && (style & TVS_TRACKSELECT));
        font.setBold(n->state & TVIS_BOLD);
        p.setFont(font);
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown.text);
        p.setFont(fontOf(m_hwnd));
        if (selected && focused && !explorer && !(style & TVS_FULLROWSELECT)) {
            p.setPen(QPen(textColor, 1, Qt::DotLine));
            p.drawRect(text.adjusted(0, 0, -1, -1));
        }
    }
}

void create(HWND hwnd)
{
    auto* area = new TreeArea(hwnd);
    auto state = std::make_unique<TreeState>();
    state->focusOnClick = false; // the control takes the focus itself
    installControl(hwnd, std::move(state), area);
    // The area is the context object, so Qt drops the connection together with it. The lambda
    // holds the window handle and looks up the state when it runs.
    QObject::connect(area->verticalScrollBar(), &QScrollBar::valueChanged, area, [hwnd](int) {
        if (TreeState* s = stateOf(hwnd); s && s->area()) {
            s->topRow = s->area()->verticalScrollBar()->value();
            s->area()->viewport()->update();
        }
    });
}

// With five rows, 7 becomes 4 and -1 becomes 0. An empty tree also gives 0, so the caller must
// check for rows first. The state must exist.
int rowAt(HWND hwnd, int row)
{
    TreeState* s = stateOf(hwnd);
    rebuildVisible(s);
    return std::clamp(row, 0, std::max(0, int(s->visible.size()) - 1));
}

void selectRow(HWND hwnd, int row)
{
    TreeState* s = stateOf(hwnd);
    rebuildVisible(s);
    if (s->visible.empty())
        return;
    // Because of the clamp, arrow and page keys stop at the first and last row.
    selectItem(hwnd, s->visible[size_t(rowAt(hwnd, row))]->handle, TVC_BYKEYBOARD);
}

LRESULT keyDown(HWND hwnd, WPARAM vk)
{
    NMTVKEYDOWN key{};
    key.wVKey = WORD(vk);
    // The answer is not used: the key is handled whatever the parent returns.
    notify(hwnd, key.hdr, TVN_KEYDOWN);
    TreeState* s = stateOf(hwnd);
    if (!s)
        return 0;
    rebuildVisible(s);
    // -1 without a selection, which makes Down start at row 0 since it adds 1.
    const int current = s->caret ? visibleIndex(s, s->caret) : -1;
    const int page = pageRows(hwnd);
    switch (int(vk)) {
    case VK_UP: selectRow(hwnd, current < 0 ? 0 : current - 1); break;
    case VK_DOWN: selectRow(hwnd, current + 1); break;
    case VK_HOME: selectRow(hwnd, 0); break;
    case VK_END: selectRow(hwnd, int(s->visible.size()) - 1); break;
    // A page moves by one row less than fits, so one row stays as a point of reference: with a
    // page of 10, row 25 goes to 16, or to 34 with Page Down.
    case VK_PRIOR: selectRow(hwnd, current - page + 1); break;
    case VK_NEXT: selectRow(hwnd, current + page - 1); break;
    case VK_LEFT:
        // Closes an open item first; a second press then moves to the parent, unless that is the
        // internal root.
        if (s->caret && (s->caret->state & TVIS_EXPANDED))
            expandItem(hwnd, s->caret->handle, TVE_COLLAPSE, true);
        else if (s->caret && s->caret->parent && s->caret->parent != &s->root)
            selectItem(hwnd, s->caret->parent->handle, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        // Opens a closed item that has a button; on an open one it steps to the first child.
        if (s->caret && hasButton(hwnd, s->caret) && !(s->caret->state & TVIS_EXPANDED))
            expandItem(hwnd, s->caret->handle, TVE_EXPAND, true);
        else if (s->caret && s->caret->firstChild && (s->caret->state & TVIS_EXPANDED))
            selectItem(hwnd, s->caret->firstChild->handle, TVC_BYKEYBOARD);
        break;
    case VK_ADD:
        if (s->caret)
            expandItem(hwnd, s->caret->handle, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (s->caret)
            expandItem(hwnd, s->caret->handle, TVE_COLLAPSE, true);
        break;
    case VK_RETURN: notifyCode(hwnd, NM_RETURN); break;
    default: break;
    }
    return 0;
}

void typeAhead(HWND hwnd, QChar c)
{
    TreeState* s = stateOf(hwnd);
    // Control characters such as Enter and Backspace also arrive as WM_CHAR and must not end up in
    // the prefix.
    if (!s || !c.isPrint())
        return;
    // After more than a second without a letter the next one starts a new search.
    if (!s->typeAheadTimer.isValid() || s->typeAheadTimer.elapsed() > 1000)
        s->typeAhead.clear();
    s->typeAheadTimer.restart();
    s->typeAhead += c;
    rebuildVisible(s);
    const int n = int(s->visible.size());
    if (n == 0)
        return;
    const int current = s->caret ? visibleIndex(s, s->caret) : -1;
    // A repeated first letter steps on; a longer prefix stays on a match.
    const int from = s->typeAhead.size() == 1 ? current + 1 : std::max(0, current);
    for (int k = 0; k < n; ++k) {
        // Wraps at the end: with 5 rows and a start at 4 the order is 4, 0, 1, 2, 3, so each row
        // is tried once.
        Node* m = s->visible[size_t((from + k) % n)];
        if (textOfNode(hwnd, m).startsWith(s->typeAhead, Qt::CaseInsensitive)) {
            selectItem(hwnd, m->handle, TVC_BYKEYBOARD);
            // Must leave the loop here, as the selection sends notifications that can change the
            // rows.
            return;
        }
    }
}

LRESULT mouseDown(HWND hwnd, QPoint p, bool right)
{
    TreeState* s = stateOf(hwnd);
    QAbstractScrollArea* area = s ? s->area() : nullptr;
    if (!area)
        return 0;
    // A press outside the viewport belongs to the scroll bars, which Qt runs.
    if (!area->viewport()->geometry().contains(p)) {
        passToQt(hwnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
        return 0;
    }
    if (s->edit)
        endEdit(hwnd, false);
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (!(s = stateOf(hwnd)))
            return 0;
    }
    UINT flags = 0;
    Node* n = hitTest(hwnd, p, flags);
    if (right) {
        // Just remembers the press; the selection stays where it is, and the click is reported on
        // release.
        s->rightPressed = true;
        return 0;
    }
    if (!n)
        return 0;
    // Kept because expandItem and selectItem take a handle and the node may not survive their
    // notifications.
    const quintptr h = n->handle;
    // A click on the button opens or closes the item without selecting it.
    if (flags & TVHT_ONITEMBUTTON) {
        expandItem(hwnd, h, TVE_TOGGLE, true);
        return 0;
    }
    if (flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)) {
        // With TVS_FULLROWSELECT the indent and the space right of the text select as well.
        if ((flags & TVHT_ONITEM) || (styleOf(hwnd) & TVS_FULLROWSELECT)) {
            selectItem(hwnd, h, TVC_BYMOUSE);
            // Armed even if the parent vetoed the selection, so an item can be clicked or dragged
            // without becoming selected.
            if ((s = stateOf(hwnd)) != nullptr) {
                s->pressed = h;
                s->pressPoint = p;
            }
        }
    }
    return 0;
}

LRESULT mouseUp(HWND hwnd, QPoint p, bool right)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return 0;
    if (right) {
        if (!s->rightPressed)
            return 0;
        s->rightPressed = false;
        // A non-zero answer means the parent dealt with the click, and no context menu is asked
        // for.
        if (!notifyCode(hwnd, NM_RCLICK) && find(hwnd)) {
            POINT screen{p.x(), p.y()};
            // WM_CONTEXTMENU carries screen coordinates, while the mouse message had client ones.
            ClientToScreen(hwnd, &screen);
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(WORD(screen.x), WORD(screen.y)));
        }
        return 0;
    }
    const bool clicked = s->pressed != 0;
    // Cleared before the parent is told, as it may run messages of its own while it handles the
    // click.
    s->pressed = 0;
    if (clicked)
        notifyCode(hwnd, NM_CLICK);
    return 0;
}

LRESULT mouseMove(HWND hwnd, QPoint p, WPARAM keys)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return 0;
    UINT flags = 0;
    Node* n = hitTest(hwnd, p, flags);
    Node* hot = n && (flags & TVHT_ONITEM) ? n : nullptr;
    if (hot != s->hot) {
        s->hot = hot;
        // The hot item is tracked in any case; a repaint is needed only when the style shows it.
        if (styleOf(hwnd) & TVS_TRACKSELECT)
            changed(hwnd, false);
    }
    if (s->pressed && (keys & MK_LBUTTON)) {
        const QPoint moved = p - s->pressPoint;
        // Moving past the system's drag distance in either direction starts a drag; a smaller
        // movement still counts as a click.
        if (std::abs(moved.x()) > GetSystemMetrics(SM_CXDRAG) || std::abs(moved.y()) > GetSystemMetrics(SM_CYDRAG)) {
            const quintptr h = s->pressed;
            // Makes the drag start once per press and keeps mouseUp from also reporting a click.
            s->pressed = 0;
            if (!(styleOf(hwnd) & TVS_DISABLEDRAGDROP))
                notifyTree(hwnd, TVN_BEGINDRAGW, 0, nullptr, byHandle(hwnd, h), s->pressPoint);
        }
    } else if (s->pressed) {
        // The button came up somewhere this window did not see it, so the press is forgotten.
        s->pressed = 0;
    }
    return 0;
}

LRESULT doubleClick(HWND hwnd, QPoint p)
{
    TreeState* s = stateOf(hwnd);
    if (!s)
        return 0;
    UINT flags = 0;
    Node* n = hitTest(hwnd, p, flags);
    if (!n)
        return 0;
    const quintptr h = n->handle;
    // The second press of a quick pair arrives as a double click, so on the button it has to
    // toggle like a single press.
    if (flags & TVHT_ONITEMBUTTON) {
        expandItem(hwnd, h, TVE_TOGGLE, true);
        return 0;
    }
    if (!(flags & TVHT_ONITEM) && !(styleOf(hwnd) & TVS_FULLROWSELECT))
        return 0;
    selectItem(hwnd, h, TVC_BYMOUSE);
    // A non-zero answer keeps the item from being opened or closed.
    if (notifyCode(hwnd, NM_DBLCLK) || !find(hwnd))
        return 0;
    expandItem(hwnd, h, TVE_TOGGLE, true);
    return 0;
}

} // namespace

LRESULT TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    // Comes before the state is looked up, since create is what installs it. In the cases below s
    // can still be null and has to be checked.
    if (message == WM_CREATE) {
        create(hwnd);
        return 0;
    }
    TreeState* s = stateOf(hwnd);
    LRESULT result = 0;
    switch (message) {
    case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(insertItem(hwnd, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: return deleteItem(hwnd, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND: {
        Node* n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam));
        return n ? expandItem(hwnd, n->handle, UINT(wParam), false) : FALSE;
    }
    case TVM_GETCOUNT: return s ? LRESULT(s->nodes.size()) : 0;
    case TVM_GETINDENT: return s ? s->indent : 0;
    case TVM_SETINDENT:
        if (s) {
            // Keeps the indent wide enough that levels stay apart, and never zero or negative.
            s->indent = std::max(int(wParam), 4);
            changed(hwnd, false);
        }
        return 0;
    case TVM_GETITEMHEIGHT: return itemHeight(hwnd);
    case TVM_SETITEMHEIGHT: {
        const int old = itemHeight(hwnd);
        if (s) {
            // -1 goes back to the height computed from font and images; other values count as at
            // least 1, because rows are divided by it.
            s->itemHeight = int(short(wParam)) == -1 ? 0 : std::max(1, int(wParam));
            changed(hwnd, false);
        }
        return old;
    }
    case TVM_GETIMAGELIST:
        return s ? reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s->stateImages : s->normalImages) : 0;
    case TVM_SETIMAGELIST: {
        if (!s)
            return 0;
        // A reference, so one piece of code serves both lists. The old list goes back to the
        // caller, and the tree does not destroy either.
        HIMAGELIST& slot = wParam == TVSIL_STATE ? s->stateImages : s->normalImages;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        changed(hwnd, false);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: {
        Node* n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam));
        // TVI_ROOT finds no node but is allowed through, so that TVGN_CHILD can answer with the
        // first top-level item; another handle that finds nothing fails.
        if (lParam && lParam != reinterpret_cast<LPARAM>(TVI_ROOT) && !n)
            return 0;
        return reinterpret_cast<LRESULT>(handleOf(nextItem(hwnd, UINT(wParam), n)));
    }
    case TVM_SELECTITEM: {
        Node* n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam));
        if (lParam && !n)
            return FALSE;
        // The low four bits hold the code; flags above them are ignored.
        switch (UINT(wParam) & 0xF) {
        case TVGN_CARET: return selectItem(hwnd, n ? n->handle : 0, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            if (s) {
                // Only the highlight moves: caret stays, and no notification is sent.
                s->dropHilite = n;
                changed(hwnd, false);
            }
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!s || !n)
                return FALSE;
            ensureVisible(hwnd, n->handle);
            if ((s = stateOf(hwnd)) != nullptr && (n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam))) != nullptr) {
                // ensureVisible has opened the ancestors but may have left the item at the bottom.
                // This puts it on top, and updateScrollBars pulls it back if too few rows follow.
                s->topRow = visibleIndex(s, n);
                updateScrollBars(hwnd);
                changed(hwnd, false);
            }
            return TRUE;
        default: return FALSE;
        }
    }
    case TVM_GETITEMW: return getItem(hwnd, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: return setItem(hwnd, reinterpret_cast<const TVITEMW*>(lParam));
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        HTREEITEM item = nullptr;
        if (!r || !s)
            return FALSE;
        // On entry the rectangle's memory holds the item handle. It must be copied out before the
        // result overwrites it, and memcpy avoids reading a RECT through a pointer of another
        // type.
        std::memcpy(&item, r, sizeof(item));
        Node* n = nodeOf(s, item);
        const int row = n ? visibleIndex(s, n) : -1;
        if (row < 0)
            return FALSE;
        const int h = itemHeight(hwnd);
        // A non-zero wParam asks for the text alone, zero for the whole width of the row.
        QRect q = wParam ? textRect(hwnd, s, n, row) : QRect(0, (row - s->topRow) * h, s->area() ? s->area()->viewport()->width() : 0, h);
        *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        return TRUE;
    }
    case TVM_GETVISIBLECOUNT: return pageRows(hwnd);
    case TVM_ENSUREVISIBLE: {
        Node* n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam));
        if (!n)
            return FALSE;
        ensureVisible(hwnd, n->handle);
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info)
            return 0;
        Node* n = hitTest(hwnd, QPoint(info->pt.x, info->pt.y), info->flags);
        info->hItem = handleOf(n);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_EDITLABELW: {
        Node* n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam));
        return n ? reinterpret_cast<LRESULT>(beginEdit(hwnd, n->handle)) : 0;
    }
    case TVM_GETEDITCONTROL: return s ? reinterpret_cast<LRESULT>(s->edit) : 0;
    case TVM_ENDEDITLABELNOW:
        if (!s || !s->edit)
            return FALSE;
        endEdit(hwnd, wParam != 0);
        return TRUE;
    case TVM_CREATEDRAGIMAGE: {
        Node* n = nodeOf(s, reinterpret_cast<HTREEITEM>(lParam));
        return n ? reinterpret_cast<LRESULT>(createDragImage(hwnd, n->handle)) : 0;
    }
    case WM_SETREDRAW:
        if (s) {
            s->redraw = wParam != 0;
            if (s->redraw) {
                // Was skipped while redraw was off, so ranges and positions are caught up now.
                updateScrollBars(hwnd);
                changed(hwnd, false);
            }
        }
        return 0;
    case WM_LBUTTONDOWN: return mouseDown(hwnd, pointOf(lParam), false);
    case WM_RBUTTONDOWN: return mouseDown(hwnd, pointOf(lParam), true);
    case WM_LBUTTONUP: return mouseUp(hwnd, pointOf(lParam), false);
    case WM_RBUTTONUP: return mouseUp(hwnd, pointOf(lParam), true);
    case WM_LBUTTONDBLCLK: return doubleClick(hwnd, pointOf(lParam));
    // A quick second right press has a message of its own; as a normal press it lets the following
    // release report NM_RCLICK again.
    case WM_RBUTTONDBLCLK: return mouseDown(hwnd, pointOf(lParam), true);
    case WM_MOUSEMOVE:
        // Moves over the scroll bars go to Qt, and mouseMove still runs, so a drag that leaves the
        // viewport is noticed.
        if (s && s->area() && !s->area()->viewport()->geometry().contains(pointOf(lParam)))
            passToQt(hwnd, message);
        return mouseMove(hwnd, pointOf(lParam), wParam);
    case WM_MOUSEWHEEL:
        // The scroll area turns the wheel into lines, as many as Windows' setting says.
        passToQt(hwnd, message);
        return 0;
    case WM_KEYDOWN: return keyDown(hwnd, wParam);
    case WM_CHAR:
        typeAhead(hwnd, QChar(ushort(wParam)));
        return 0;
    // In a dialog the arrow keys would otherwise move between controls, and letters would be taken
    // for shortcuts.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The colour of the selection and the focus rectangle depend on the focus.
        changed(hwnd, false);
        notifyCode(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        // The common handler takes the message first; after that the measured widths are dropped,
        // so the next measurement uses the font then in force.
        commonControlMessage(hwnd, message, wParam, lParam, 0, result);
        if ((s = stateOf(hwnd)) != nullptr)
            s->nodes.forEach([](Node* n) { n->textWidth = -1; });
        changed(hwnd, false);
        return 0;
    case WM_PAINT: {
        // Only marks the area as painted for the Win32 side; the drawing is done in
        // TreeArea::paintEvent.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        // Every item is told gone, as with Windows.
        if (s && !s->nodes.empty())
            deleteItem(hwnd, TVI_ROOT);
        return 0;
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, 0, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
