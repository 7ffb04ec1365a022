// Window records, the class registry, creation and destruction, window data and
// the relations between windows.
#include "user/window.h"
#include "user/shimwidget.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QApplication>
#include <QHash>
#include <QTimer>
#include <private/qobject_p.h>
#include <private/qthread_p.h>

#include <cstring>
#include <cwchar>
#include <unordered_map>

namespace w32 {

namespace {

// Handles are small numbers that are never issued twice, so a stale handle can
// never reach a newer window.
constexpr quintptr kDesktop = 0x00010000;
// CreateWindowExW hands this out and adds 4, so the first window gets 0x10004, the second 0x10008.
// slotOf depends on that step.
quintptr g_nextHandle = kDesktop + 4;

// Owns the window records. The handle table points into the same records without owning them, so
// creation and release() must update both.
std::unordered_map<quintptr, std::unique_ptr<WindowRecord>>& records()
{
    static std::unordered_map<quintptr, std::unique_ptr<WindowRecord>> map;
    return map;
}

// The header has its own constant for the first handle; a change to the numbering on one side
// alone must not compile.
static_assert(kDesktop + 4 == kFirstHandle, "the first handle after the desktop's");

// Indexed by slotOf(). A released window leaves a null entry, and as handles are not reused its
// slot stays empty.
std::vector<WindowRecord*>& handleTable()
{
    return g_handleTable;
}

// Live windows that have an owner: while there are none, a window that dies
// has no owned windows to take along, and nobody looks for them.
int g_ownedWindows = 0;

// Owner changes go through here to keep g_ownedWindows right: none to some adds 1, one owner to
// another adds 0, some to none takes 1 off. Writing rec->owner directly would make DestroyWindow
// miss owned windows or search for none.
void setOwner(WindowRecord* rec, HWND owner)
{
    g_ownedWindows += int(owner != nullptr) - int(rec->owner != nullptr);
    rec->owner = owner;
}

constexpr size_t kNoSlot = size_t(-1);

// Turns a handle into its index in the handle table: 0x1000C is 12 past the desktop, so (12 - 4) /
// 4 gives slot 2. The desktop's own handle and values off the step of 4, such as 0x10006, get
// kNoSlot.
size_t slotOf(HWND hwnd)
{
    const quintptr h = reinterpret_cast<quintptr>(hwnd);
    if (h < kDesktop + 4 || (h - kDesktop) % 4 != 0)
        return kNoSlot;
    return size_t((h - kDesktop - 4) / 4);
}

// Class records are shared: the registry holds one reference and the windows of the class hold
// others.
struct ClassRegistry
{
    QHash<QString, std::shared_ptr<ClassRecord>> byName; // lower-case name
    // The 13 system classes take 0xC100 to 0xC10C when the registry is filled, so the first class
    // a program registers gets 0xC10D.
    ATOM nextAtom = 0xC100;
};

// Fills in the system classes on the first call. UnregisterClassW refuses to remove those, so the
// map does not become empty again and the filling happens once.
ClassRegistry& classes()
{
    static ClassRegistry registry;
    if (registry.byName.isEmpty()) {
        struct SystemClass
        {
            const char* name;
            WNDPROC proc;
            UINT style;
            LPCWSTR cursor;
            int background;
        };
        const SystemClass system[] = {
            {"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
            {"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, 0},
            {"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
            {"ComboBox", ComboBoxProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
            {"ListBox", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
            {"msctls_statusbar32", StatusBarProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
            {"ToolbarWindow32", ToolBarProc, CS_DBLCLKS, IDC_ARROW, 0},
            {"tooltips_class32", ToolTipProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, 0},
            {"RichEdit20W", RichEditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, 0},
            {"SysTreeView32", TreeViewProc, CS_DBLCLKS, IDC_ARROW, 0},
            {"SysTabControl32", TabControlProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
            {"SysMonthCal32", MonthCalProc, CS_DBLCLKS, IDC_ARROW, 0},
            {"ScrollBar", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
        };
        for (const SystemClass& s : system) {
            auto cls = std::make_shared<ClassRecord>();
            cls->name = QString::fromLatin1(s.name);
            cls->proc = s.proc;
            cls->style = s.style | CS_GLOBALCLASS;
            cls->cursor = LoadCursorW(nullptr, s.cursor);
            // Marks the class as one that UnregisterClassW must refuse.
            cls->system = true;
            cls->atom = registry.nextAtom++;
            registry.byName.insert(cls->name.toLower(), cls);
        }
    }
    return registry;
}

// Takes a class name in any letter case or an atom, and gives null for a null or unknown one.
std::shared_ptr<ClassRecord> findClass(LPCWSTR name)
{
    if (!name)
        return nullptr;
    ClassRegistry& reg = classes();
    // An atom arrives as a pointer whose value fits into 16 bits. It must be sorted out before
    // textOf, which would read memory at that address.
    if (IS_INTRESOURCE(name)) {
        const ATOM atom = ATOM(reinterpret_cast<ULONG_PTR>(name));
        for (const auto& cls : reg.byName)
            if (cls->atom == atom)
                return cls;
        return nullptr;
    }
    return reg.byName.value(textOf(name).toLower());
}

// Translates window styles into the frame Qt should ask for. CreateWindowExW uses it for a new
// window and applyBorder after a style change, so both agree on the same frame.
Qt::WindowFlags topLevelFlags(DWORD style, DWORD exStyle)
{
    Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    // With this hint Qt adds no title bar or buttons of its own choice; the window gets those
    // named below.
    flags |= Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, one of them WS_BORDER. Comparing with the whole mask keeps a
    // window that merely has a border from getting a title bar.
    if ((style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    else if (style & WS_POPUP)
        flags |= Qt::FramelessWindowHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    if (exStyle & WS_EX_TOPMOST)
        flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

// The widgets of windows that died in the DestroyWindow under way, children
// before their parents; and those that wait for the outermost message.
std::vector<QPointer<ShimWidget>> g_dying;
// Filled by freeDyingWidgets and emptied by outermostMessageDone.
std::vector<QPointer<ShimWidget>> g_afterMessage;
// DestroyWindow calls under way, nested ones included. The widgets are freed when it falls back to
// 0.
int g_destroyDepth = 0;

// The level Qt gives a deferred deletion asked for now: 0 when no event is
// being handled and no event loop runs. Read from the thread's own counters
// as Qt reads them when a deletion is posted: a probe deletion posted per
// dying window would wake the event loop each time.
int deletionLevel()
{
    // Windows live on the application's thread: its data are the thread's.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return 0;
    const QThreadData* data = QObjectPrivate::get(app)->threadData.loadRelaxed();
    if (!data)
        return 0;
    const int loopLevel = data->loopLevel;
    int scopeLevel = data->scopeLevel;
    // A running loop with no scope open counts as one scope: loop level 1 and scope level 0 give
    // 2. freeDyingWidgets asks just whether the sum is 0.
    if (scopeLevel == 0 && loopLevel != 0)
        scopeLevel = 1;
    return loopLevel + scopeLevel;
}

// A widget in the middle of an event goes once the event is handled, as Qt
// deletes later. A window that died while nothing was handled (the program's
// own code closing a screen, a test) would wait for an event loop that may
// never run: its widget goes at once, or once the message under way returns.
void freeDyingWidgets()
{
    if (g_dying.empty())
        return;
    // The list is emptied before anything is deleted, so a window that dies during the deletions
    // adds its widget to a fresh list and does not disturb this loop.
    std::vector<QPointer<ShimWidget>> dying;
    dying.swap(g_dying);
    const bool handling = deletionLevel() != 0;
    for (const QPointer<ShimWidget>& widget : dying) {
        // The pointer is null when the widget has already been deleted, for instance along with
        // its Qt parent.
        if (!widget)
            continue;
        if (handling)
            widget->deleteLater();
        else if (messagesUnderWay() > 0)
            g_afterMessage.push_back(widget);
        else
            delete widget.data();
    }
}

// Sends WM_DESTROY to a window and then to its descendants, parents first, while their records
// still exist. Nothing is released here; sendNcDestroy does that in a second pass.
void sendDestroy(HWND hwnd)
{
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return;
    // A copy, because a handler may destroy a sibling and so change the list. For the same reason
    // each child is looked up before its turn.
    const std::vector<HWND> children = rec->children;
    for (HWND child : children)
        if (find(child))
            sendDestroy(child);
}

// Takes a window out of the books: record, table slot, owner count, timers, the parent's child
// list and the class's window count. The widget is hidden and queued in g_dying, as it may be in
// the middle of an event. A handle already released is ignored.
void release(HWND hwnd)
{
    auto it = records().find(reinterpret_cast<quintptr>(hwnd));
    if (it == records().end())
        return;
    // The record moves into a local, so that it stays usable to the end of this function while the
    // handle no longer leads to it.
    std::unique_ptr<WindowRecord> rec = std::move(it->second);
    records().erase(it);
    handleTable()[slotOf(hwnd)] = nullptr;
    // Keeps g_ownedWindows in step when an owned window dies.
    setOwner(rec.get(), nullptr);
    for (auto& timer : rec->timers)
        dropTimer(timer.second);
    rec->timers.clear();
    if (WindowRecord* parent = find(rec->parent)) {
        // Children die first to last: the one that goes is near the front.
        auto& list = parent->children;
        const auto it = std::find(list.begin(), list.end(), hwnd);
        if (it != list.end())
            list.erase(it);
    }
    // UnregisterClassW refuses a class until this count is back at 0.
    rec->cls->windows--;
    if (ShimWidget* widget = rec->widget) {
        // The widget loses its handle before it is hidden, so events caused by the hiding find no
        // window behind it.
        widget->detach();
        widget->hide();
        g_dying.push_back(widget);
    }
    rec->control.reset();
}

// Second pass of a destruction, from the leaves up: a window gets WM_NCDESTROY after its children
// have been released. This order also puts children before parents in g_dying.
void sendNcDestroy(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return;
    // A copy is needed, since release() erases the child from this very list.
    const std::vector<HWND> children = rec->children;
    for (HWND child : children)
        sendNcDestroy(child);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    release(hwnd);
}

} // namespace

// Deletes the widgets that freeDyingWidgets held back because a message was under way. The list is
// swapped out first so that additions made meanwhile wait for the next call.
void outermostMessageDone()
{
    if (g_afterMessage.empty())
        return;
    std::vector<QPointer<ShimWidget>> waiting;
    waiting.swap(g_afterMessage);
    for (const QPointer<ShimWidget>& widget : waiting)
        delete widget.data();
}

// Invalidates the whole window without asking for an erase. A window with a paint DC open is being
// painted already and is left alone.
void repaintLater(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (rec && !rec->paintDC)
        InvalidateRect(hwnd, nullptr, FALSE);
}

// A snapshot in no particular order. Windows may die while a caller walks it, so a handle from it
// should be looked up again before use.
std::vector<HWND> allWindows()
{
    std::vector<HWND> out;
    out.reserve(records().size());
    for (auto& entry : records())
        out.push_back(entry.second->hwnd);
    return out;
}

std::vector<WindowRecord*> g_handleTable;

// The width adds up: WS_BORDER without a caption and WS_EX_CLIENTEDGE together give 1 + 2 = 3
// pixels on each side.
int borderWidth(DWORD style, DWORD exStyle)
{
    int width = 0;
    // A window with a caption has the window system's frame (a top-level
    // window's is the window manager's): no border line of its own.
    if (style & WS_BORDER && (style & WS_CAPTION) != WS_CAPTION)
        width += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        width += 2;
    if (exStyle & WS_EX_STATICEDGE)
        width += 1;
    return width;
}

// Gives 0 for a null record, a window without a menu and a child window, which has no menu bar.
int menuBarHeight(const WindowRecord* rec)
{
    return rec && rec->menu && !(rec->style & WS_CHILD) ? GetSystemMetrics(SM_CYMENU) : 0;
}

// Keeps the border in the record together with the two styles it was worked out from. A change of
// either style is noticed here on the next call, so code that sets a style need not reset
// anything.
QMargins clientMarginsWorkedOut(const WindowRecord* rec)
{
    if (!rec)
        return {};
    if (!rec->borderKnown || rec->borderStyle != rec->style || rec->borderExStyle != rec->exStyle) {
        const int b = borderWidth(rec->style, rec->exStyle);
        rec->border = QMargins(b, b, b, b);
        rec->borderStyle = rec->style;
        rec->borderExStyle = rec->exStyle;
        rec->borderKnown = true;
    }
    // The menu bar's height is the system's to change: it is asked each time.
    if (rec->menu && !(rec->style & WS_CHILD))
        return rec->border + QMargins(0, GetSystemMetrics(SM_CYMENU), 0, 0);
    return rec->border;
}

// The step from the widget's corner to the corner of its client area. Child positions count from
// the client area, widget positions from the widget, so placing a child adds this.
QPoint clientOffset(const WindowRecord* rec)
{
    const QMargins m = clientMargins(rec);
    return {m.left(), m.top()};
}

// Brings the widget in line with the record's styles: frame flags, margins, child positions, the
// control's area and the menu strip. Creation calls it as well, once the record is in place.
void applyBorder(WindowRecord* rec)
{
    if (!rec || !rec->widget)
        return;
    // A top-level window's frame is the window system's: its caption and
    // buttons follow the style, as with Windows after SWP_FRAMECHANGED.
    if (!(rec->style & WS_CHILD) && rec->widget->isWindow()) {
        const Qt::WindowFlags flags = topLevelFlags(rec->style, rec->exStyle);
        // Setting window flags hides a Qt widget, so it is done just when they differ, and
        // geometry and visibility are put back afterwards.
        if (rec->widget->windowFlags() != flags) {
            const bool shown = rec->widget->isVisible();
            const QRect geometry = rec->widget->geometry();
            rec->widget->setWindowFlags(flags);
            rec->widget->setGeometry(geometry);
            if (shown)
                rec->widget->show();
        }
    }
    // Must be read before the new margins are set, since the children move by the difference. If
    // the border grows from 0 to 2, a child widget at (10, 10) goes to (12, 12) and keeps its
    // client position.
    const QMargins before = rec->widget->contentsMargins();
    const QMargins after = clientMargins(rec);
    rec->widget->setContentsMargins(after);
    // Children keep their place in the client area, wherever its new border
    // puts it.
    const QPoint shift(after.left() - before.left(), after.top() - before.top());
    if (!shift.isNull())
        for (HWND child : rec->children)
            if (WindowRecord* c = find(child); c && c->widget) {
                // Marks the move as the window manager's own while the widget handles it.
                c->widget->applyingGeometry = true;
                c->widget->move(c->widget->pos() + shift);
                c->widget->applyingGeometry = false;
            }
    if (rec->control && rec->control->widget())
        rec->control->widget()->setGeometry(rec->widget->contentsRect());
    placeMenuStrip(rec);
}

// ptMinTrackSize includes the frame, Qt's minimum size does not. A minimum of 200 x 100 with a
// frame that adds 10 and 30 becomes 190 x 70, and a frame larger than the minimum gives 0.
QSize minimumClientSize(const QWidget* widget, const MINMAXINFO& info)
{
    const QSize extra = widget->frameGeometry().size() - widget->size();
    return QSize(std::max<int>(0, info.ptMinTrackSize.x - extra.width()), std::max<int>(0, info.ptMinTrackSize.y - extra.height()));
}

// A negative length means the text ends at its terminating zero; with a length given, the text
// needs none. Null gives a null string.
QString textOf(LPCWSTR text, int length)
{
    if (!text)
        return QString();
    if (length < 0)
        length = int(std::wcslen(text));
    // Most texts hold no character beyond the 16-bit range: they are copied
    // into a string of their size at once.
    QString out(length, Qt::Uninitialized);
    QChar* to = out.data();
    for (int i = 0; i < length; ++i) {
        // Where wchar_t has 32 bits, a character such as U+1F600 needs two QChars and would not
        // fit the one-to-one copy. The whole text is then converted anew.
        if (quint32(text[i]) > 0xFFFF)
            return QString::fromWCharArray(text, length);
        to[i] = QChar(ushort(text[i]));
    }
    return out;
}

// Copies as much as fits and returns the characters copied without the terminator: "Hello" with a
// maxCount of 4 leaves "Hel" and a zero, and returns 3. With a null buffer or no room it writes
// nothing.
int copyText(const QString& text, LPWSTR buffer, int maxCount)
{
    if (!buffer || maxCount <= 0)
        return 0;
    const std::wstring w = text.toStdWString();
    const int n = std::min<int>(int(w.size()), maxCount - 1);
    std::memcpy(buffer, w.data(), size_t(n) * sizeof(wchar_t));
    buffer[n] = 0;
    return n;
}

// Tells the parent of a control's event through WM_COMMAND: the control's id in the low word, the
// code in the high word, the control's handle in lParam. The parent's handler may destroy the
// control, so callers must look it up again afterwards.
void notifyParent(HWND hwnd, WORD code)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->parent)
        return;
    SendMessageW(rec->parent, WM_COMMAND, MAKEWPARAM(WORD(rec->id), code), reinterpret_cast<LPARAM>(hwnd));
}

} // namespace w32

using namespace w32;

// Builds the record and widget first, then sends the creation messages: WM_GETMINMAXINFO for
// framed top-level windows, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
// WM_PARENTNOTIFY for children, and last the showing. A handler may destroy the window or its
// parent during any of these, so record pointers from before a message must not be used after it.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    std::shared_ptr<ClassRecord> cls = findClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowRecord* parentRec = nullptr;
    HWND owner = nullptr;
    // A child needs a live parent. For other windows the parent argument names an owner, and may
    // be null or the desktop for none.
    if (style & WS_CHILD) {
        parentRec = find(parent);
        if (!parentRec) {
            SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
    } else if (parent && parent != GetDesktopWindow()) {
        if (!find(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Ownership is between top-level windows: when a child is named, the window at the root of
        // its parent chain becomes the owner.
        owner = GetAncestor(parent, GA_ROOT);
    }
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION | WS_CLIPSIBLINGS; // an overlapped window always has a caption

    auto rec = std::make_unique<WindowRecord>();
    HWND hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    rec->hwnd = hwnd;
    rec->cls = cls;
    rec->proc = cls->proc;
    // The window starts out hidden in its record; the ShowWindow at the end acts on the caller's
    // WS_VISIBLE.
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->parent = parentRec ? parent : nullptr;
    setOwner(rec.get(), owner);
    // For a child the menu argument carries its id, not a menu.
    rec->id = parentRec ? LONG_PTR(reinterpret_cast<ULONG_PTR>(menu)) : 0;
    rec->instance = instance;
    rec->extra.assign(size_t(std::max(0, cls->wndExtra)), 0);
    // release() takes this back, also when creation is refused later on.
    cls->windows++;

    // A default x replaces y too, whatever y was given. The same goes for a default width and the
    // height.
    if (x == CW_USEDEFAULT) {
        x = parentRec ? 0 : 40;
        y = parentRec ? 0 : 40;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    width = std::max(0, width);
    height = std::max(0, height);

    ShimWidget* widget;
    if (parentRec) {
        widget = new ShimWidget(hwnd, parentRec->widget, Qt::Widget);
        // The flag stays set around setGeometry so that the widget can tell this placement from
        // one made by the user or the window system.
        widget->applyingGeometry = true;
        widget->setGeometry(QRect(clientOffset(parentRec) + QPoint(x, y), QSize(width, height)));
        widget->applyingGeometry = false;
    } else {
        WindowRecord* ownerRec = find(owner);
        widget = new ShimWidget(hwnd, ownerRec ? ownerRec->widget : nullptr, topLevelFlags(style, exStyle));
        widget->applyingGeometry = true;
        widget->setGeometry(QRect(x, y, width, height));
        widget->applyingGeometry = false;
        widget->setWindowTitle(textOf(windowName));
        if (exStyle & WS_EX_LAYOUTRTL)
            widget->setLayoutDirection(Qt::RightToLeft);
    }
    // A window whose class erases its background paints all of itself, as
    // with Windows: what lies below it need not be painted first.
    widget->setAttribute(Qt::WA_OpaquePaintEvent, cls->background != nullptr);
    rec->widget = widget;
    // Handles rise with every creation, so the table grows at its end. The raw pointer is stored
    // before the record is moved into the map; moving the unique_ptr does not change the record's
    // address.
    const size_t slot = slotOf(hwnd);
    if (handleTable().size() <= slot)
        handleTable().resize(slot + 1, nullptr);
    handleTable()[slot] = rec.get();
    records().emplace(reinterpret_cast<quintptr>(hwnd), std::move(rec));
    // rec is empty after the move, so the record is looked up by its handle.
    WindowRecord* r = find(hwnd);
    applyBorder(r);
    if (parentRec)
        parentRec->children.push_back(hwnd);

    // The system's limits are filled in first and the window procedure may change them. The
    // minimum then goes to the widget, which is looked up again since the handler may have ended
    // the window.
    if (!parentRec && (style & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO info{};
        info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (WindowRecord* w = find(hwnd); w && w->widget)
            w->widget->setMinimumSize(minimumClientSize(w->widget, info));
    }
    // The fields run height before width and y before x. The style here still has WS_VISIBLE,
    // unlike the one in the record.
    CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
    // Zero refuses the window. It gets WM_NCDESTROY but no WM_DESTROY, as it was not fully
    // created.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
        release(hwnd);
        // Inside a DestroyWindow under way, the outermost call frees the widget instead.
        if (g_destroyDepth == 0)
            freeDyingWidgets();
        return nullptr;
    }
    RECT calc{x, y, x + width, y + height};
    SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    // From here on a refusal takes the full path: DestroyWindow sends both WM_DESTROY and
    // WM_NCDESTROY.
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!find(hwnd))
        return nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    POINT origin{0, 0};
    // A child's WM_MOVE holds its client corner in the parent's client coordinates, a top-level
    // window's in screen coordinates.
    if (parentRec)
        MapWindowPoints(hwnd, parent, &origin, 1);
    else
        ClientToScreen(hwnd, &origin);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(WORD(origin.x), WORD(origin.y)));
    // parentRec serves just as a flag by now: the messages above may have destroyed the parent, so
    // the handle is looked up anew.
    if (parentRec && !(exStyle & WS_EX_NOPARENTNOTIFY) && find(parent))
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, WORD(LONG_PTR(reinterpret_cast<ULONG_PTR>(menu)))),
                     reinterpret_cast<LPARAM>(hwnd));
    if ((style & WS_VISIBLE) && find(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    // Showing sends messages too; a window that did not survive them is answered with null.
    return find(hwnd) ? hwnd : nullptr;
}

// Works in this order: owned windows, hiding, focus and capture, the notice to the parent,
// WM_DESTROY down the tree, then WM_NCDESTROY and release up the tree. The handle is looked up
// again after steps that run handlers.
BOOL DestroyWindow(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    // A second call for the same window from one of its own handlers fails here, so the messages
    // are not sent twice.
    if (!rec || rec->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    rec->destroying = true;
    ++g_destroyDepth;
    // Its destructor runs on each return below, so the depth stays balanced and the outermost call
    // frees the widgets.
    struct Done
    {
        ~Done()
        {
            if (--g_destroyDepth == 0)
                freeDyingWidgets();
        }
    } done;
    // Owned windows go first, as with Windows.
    std::vector<HWND> owned;
    // The owned windows are collected first because destroying them erases entries from the map
    // being walked.
    if (g_ownedWindows > 0)
        for (auto& entry : records())
            if (entry.second->owner == hwnd)
                owned.push_back(entry.second->hwnd);
    for (HWND w : owned)
        DestroyWindow(w);
    // A handler may have destroyed the parent and this window along with it. The window is gone
    // then, which counts as success.
    if ((rec = find(hwnd)) == nullptr)
        return TRUE;
    if (rec->style & WS_VISIBLE) {
        rec->style &= ~WS_VISIBLE;
        if (rec->widget)
            rec->widget->hide();
    }
    // Focus and capture leave before WM_DESTROY, whether the window itself or a descendant holds
    // them.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || IsChild(hwnd, focus)))
        SetFocus(nullptr);
    HWND capture = GetCapture();
    if (capture && (capture == hwnd || IsChild(hwnd, capture)))
        ReleaseCapture();
    if ((rec = find(hwnd)) == nullptr)
        return TRUE;
    if ((rec->style & WS_CHILD) && !(rec->exStyle & WS_EX_NOPARENTNOTIFY) && find(rec->parent))
        SendMessageW(rec->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, WORD(rec->id)), reinterpret_cast<LPARAM>(hwnd));
    // Two passes: the whole tree hears WM_DESTROY while its windows still exist, and then it is
    // taken apart from the leaves up.
    sendDestroy(hwnd);
    sendNcDestroy(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return find(hwnd) ? TRUE : FALSE;
}

namespace {

// Shared by both register functions. Needs a name and a procedure, and refuses a name already
// taken in any letter case, the system classes' names included. Returns the new atom, or 0 with
// the last error set.
ATOM registerClass(const WNDCLASSEXW& wc)
{
    if (!wc.lpszClassName || !wc.lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassRegistry& reg = classes();
    const QString name = textOf(wc.lpszClassName);
    if (reg.byName.contains(name.toLower())) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<ClassRecord>();
    cls->name = name;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    // A negative size counts as 0, so that the byte arrays made from it stay valid.
    cls->clsExtra = std::max(0, wc.cbClsExtra);
    cls->wndExtra = std::max(0, wc.cbWndExtra);
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->iconSm = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        cls->menuName = textOf(wc.lpszMenuName);
    cls->extraBytes.assign(size_t(cls->clsExtra), 0);
    cls->atom = reg.nextAtom++;
    reg.byName.insert(name.toLower(), cls);
    return cls->atom;
}

// Leaves cbSize and the class name to the caller, and answers the menu name as null.
void fillClass(const ClassRecord& cls, WNDCLASSEXW* wc)
{
    wc->style = cls.style;
    wc->lpfnWndProc = cls.proc;
    wc->cbClsExtra = cls.clsExtra;
    wc->cbWndExtra = cls.wndExtra;
    wc->hInstance = cls.instance;
    wc->hIcon = cls.icon;
    wc->hCursor = cls.cursor;
    wc->hbrBackground = cls.background;
    wc->lpszMenuName = nullptr;
    wc->hIconSm = cls.iconSm;
}

} // namespace

ATOM RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return registerClass(ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc)
{
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return registerClass(*wc);
}

// A system class is reported as nonexistent, and a class with live windows is refused.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE)
{
    std::shared_ptr<ClassRecord> cls = findClass(className);
    if (!cls || cls->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (cls->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The local shared pointer keeps the record, and the name used here, alive while the registry
    // drops its own reference.
    classes().byName.remove(cls->name.toLower());
    return TRUE;
}

// Returns the atom, which serves as a true value. The name handed back is the caller's own
// pointer, so it lives as long as the caller keeps it.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc)
{
    std::shared_ptr<ClassRecord> cls = findClass(className);
    if (!cls || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    fillClass(*cls, wc);
    wc->lpszClassName = className;
    return cls->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc)
{
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof(ex);
    if (!wc || !GetClassInfoExW(instance, className, &ex))
        return FALSE;
    *wc = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
                    ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return copyText(rec->cls->name, buffer, maxCount);
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const ClassRecord& cls = *rec->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(cls.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(cls.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(cls.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(cls.iconSm);
    case GCL_CBWNDEXTRA: return ULONG_PTR(cls.wndExtra);
    case GCL_CBCLSEXTRA: return ULONG_PTR(cls.clsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(cls.proc);
    case GCL_STYLE: return cls.style;
    default:
        // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, indexes 0 to 8 are
        // valid. memcpy is used because the index need not be aligned.
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= cls.extraBytes.size()) {
            LONG_PTR v;
            std::memcpy(&v, cls.extraBytes.data() + index, sizeof v);
            return ULONG_PTR(v);
        }
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

// Changes the class record that its windows share, and returns the earlier value. An index not
// handled here, such as GCL_CBWNDEXTRA, fails with ERROR_INVALID_INDEX.
ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ClassRecord& cls = *rec->cls;
    const ULONG_PTR old = GetClassLongPtrW(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND:
        cls.background = reinterpret_cast<HBRUSH>(value);
        // Repeats for the existing windows the rule of CreateWindowExW: a class with a background
        // brush paints opaquely.
        for (auto& entry : records())
            if (entry.second->cls.get() == &cls && entry.second->widget)
                entry.second->widget->setAttribute(Qt::WA_OpaquePaintEvent, cls.background != nullptr);
        break;
    case GCLP_HCURSOR: cls.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: cls.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: cls.iconSm = reinterpret_cast<HICON>(value); break;
    // Affects windows created later; existing ones hold their own copy of the procedure, taken at
    // creation.
    case GCLP_WNDPROC: cls.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: cls.style = UINT(value); break;
    default:
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= cls.extraBytes.size()) {
            std::memcpy(cls.extraBytes.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

namespace {

// Changes one of the two style words between WM_STYLECHANGING and WM_STYLECHANGED. The window must
// exist on entry, which SetWindowLongPtrW has checked.
void setStyle(HWND hwnd, int index, DWORD value)
{
    WindowRecord* rec = find(hwnd);
    STYLESTRUCT ss{index == GWL_STYLE ? rec->style : rec->exStyle, value};
    // The handler may alter ss.styleNew, and what it leaves there is stored.
    SendMessageW(hwnd, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&ss));
    if ((rec = find(hwnd)) == nullptr)
        return;
    // Read after the message, since its handler may itself have changed the style.
    const DWORD old = index == GWL_STYLE ? rec->style : rec->exStyle;
    if (index == GWL_STYLE)
        rec->style = ss.styleNew;
    else
        rec->exStyle = ss.styleNew;
    const STYLESTRUCT changed{old, ss.styleNew};
    // Visibility follows the bit at once; borders wait for SWP_FRAMECHANGED.
    if (index == GWL_STYLE && rec->widget && ((old ^ ss.styleNew) & WS_VISIBLE)) {
        rec->widget->setVisible(ss.styleNew & WS_VISIBLE);
        // What was drawn anew while it was hidden waited for this.
        if (ss.styleNew & WS_VISIBLE)
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        if ((rec = find(hwnd)) == nullptr)
            return;
    }
    SendMessageW(hwnd, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&changed));
}

} // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(rec->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(rec->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(rec->parent ? rec->parent : rec->owner);
    case GWLP_ID: return rec->id;
    case GWL_STYLE: return LONG_PTR(rec->style);
    case GWL_EXSTYLE: return LONG_PTR(rec->exStyle);
    case GWLP_USERDATA: return rec->userData;
    default:
        // The same rule as for class bytes: index plus the size of a LONG_PTR must lie within the
        // window's extra bytes.
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= rec->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, rec->extra.data() + index, sizeof v);
            return v;
        }
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    // Replaces the procedure of this window alone. The returned one is what a subclassing
    // procedure needs to pass messages on.
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(rec->proc);
        rec->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_ID:
        old = rec->id;
        rec->id = value;
        return old;
    case GWLP_USERDATA:
        old = rec->userData;
        rec->userData = value;
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(rec->instance);
        rec->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
        // Read before setStyle, whose messages may destroy the window and leave rec dangling.
        old = LONG_PTR(index == GWL_STYLE ? rec->style : rec->exStyle);
        setStyle(hwnd, index, DWORD(value));
        return old;
    // Changes the owner of a window without WS_CHILD. A child is left as it is; SetParent is what
    // moves it.
    case GWLP_HWNDPARENT:
        old = reinterpret_cast<LONG_PTR>(rec->owner);
        if (!(rec->style & WS_CHILD))
            setOwner(rec, reinterpret_cast<HWND>(value));
        return old;
    default:
        if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= rec->extra.size()) {
            std::memcpy(&old, rec->extra.data() + index, sizeof old);
            std::memcpy(rec->extra.data() + index, &value, sizeof value);
            return old;
        }
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    WindowRecord* rec = find(hwnd);
    if (rec && index >= 0) {
        // Four bytes are enough here: with 8 extra bytes, index 4 is valid, while the LONG_PTR
        // form would refuse it.
        if (size_t(index) + sizeof(LONG) > rec->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, rec->extra.data() + index, sizeof v);
        return v;
    }
    if (index == GWLP_WNDPROC) { // a procedure does not fit into 32 bits
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return LONG(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    WindowRecord* rec = find(hwnd);
    if (rec && index >= 0) {
        if (size_t(index) + sizeof(LONG) > rec->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, rec->extra.data() + index, sizeof old);
        std::memcpy(rec->extra.data() + index, &value, sizeof value);
        return old;
    }
    if (index == GWLP_WNDPROC) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Going through DWORD keeps the upper half clear: WS_POPUP is negative as a LONG and is passed
    // on as 0x80000000. Other values keep their sign.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return LONG(SetWindowLongPtrW(hwnd, index, LONG_PTR(DWORD(value))));
    return LONG(SetWindowLongPtrW(hwnd, index, value));
}

HWND GetParent(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // As with Windows, an owned top-level window answers its owner.
    return rec->parent ? rec->parent : rec->owner;
}

// A window with WS_CHILD moves to the new parent's list and widget. Without that style, or with a
// null parent, the window loses its parent and newParent becomes its owner. Returns the former
// parent, which is null for a top-level window.
HWND SetParent(HWND child, HWND newParent)
{
    WindowRecord* rec = find(child);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    WindowRecord* target = find(newParent);
    if (newParent && !target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const HWND old = rec->parent;
    if (WindowRecord* oldRec = find(old)) {
        auto& list = oldRec->children;
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
    }
    if (target && (rec->style & WS_CHILD)) {
        rec->parent = newParent;
        target->children.push_back(child);
        if (rec->widget) {
            // Position and visibility are noted first because Qt hides a widget when its parent
            // changes. Visibility comes from the style, since a widget inside a hidden parent
            // would report itself as not visible.
            const QPoint pos = rec->widget->pos();
            const bool visible = rec->style & WS_VISIBLE;
            rec->widget->setParent(target->widget, Qt::Widget);
            rec->widget->applyingGeometry = true;
            rec->widget->move(pos);
            rec->widget->applyingGeometry = false;
            rec->widget->setVisible(visible);
        }
    } else {
        rec->parent = nullptr;
        setOwner(rec, newParent);
    }
    return old;
}

// GW_CHILD and GW_OWNER come from the window's own record. The sibling commands walk the parent's
// child list, so a window without a parent gets null for them.
HWND GetWindow(HWND hwnd, UINT command)
{
    WindowRecord* rec = find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_CHILD)
        return rec->children.empty() ? nullptr : rec->children.front();
    if (command == GW_OWNER)
        return rec->owner;
    WindowRecord* parent = find(rec->parent);
    if (!parent)
        return nullptr;
    const auto& list = parent->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    switch (command) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

// GA_ROOT follows parents alone, GA_ROOTOWNER also steps from a top-level window to its owner:
// from a button to its dialog and on to the dialog's owner. GA_PARENT gives the desktop for a
// window without a parent.
HWND GetAncestor(HWND hwnd, UINT flags)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return nullptr;
    switch (flags) {
    case GA_PARENT: return rec->parent ? rec->parent : GetDesktopWindow();
    case GA_ROOT:
        while (rec->parent)
            rec = find(rec->parent);
        return rec->hwnd;
    case GA_ROOTOWNER:
        while (rec->parent || rec->owner)
            rec = find(rec->parent ? rec->parent : rec->owner);
        return rec->hwnd;
    default: return nullptr;
    }
}

// True at any depth below the parent. A window is not its own child, and owners are not followed.
BOOL IsChild(HWND parent, HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    while (rec && rec->parent) {
        if (rec->parent == parent)
            return TRUE;
        rec = find(rec->parent);
    }
    return FALSE;
}

// Searches direct children only; among equal ids the first in the list wins.
HWND GetDlgItem(HWND dialog, int id)
{
    WindowRecord* rec = find(dialog);
    if (!rec)
        return nullptr;
    for (HWND child : rec->children)
        if (WindowRecord* c = find(child); c && c->id == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && rec->parent ? int(rec->id) : 0;
}

// Visits a child, then its descendants, then the next child. FALSE from the callback ends the
// walk; a null callback or unknown parent also gives FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    WindowRecord* rec = find(parent);
    if (!rec || !proc)
        return FALSE;
    // A copy, since the callback may create or destroy windows. Those destroyed before their turn
    // are skipped.
    const std::vector<HWND> children = rec->children;
    for (HWND child : children) {
        if (!find(child))
            continue;
        if (!proc(child, lParam))
            return FALSE;
        // The nested call also gives FALSE when the callback has just destroyed the child. That
        // must not end the walk, so the child has to exist still.
        if (!EnumChildWindows(child, proc, lParam) && find(child) && !find(child)->children.empty())
            return FALSE;
    }
    return TRUE;
}

// A fixed handle without a record: slotOf gives it no slot.
HWND GetDesktopWindow()
{
    return reinterpret_cast<HWND>(kDesktop);
}

HWND WindowFromPoint(POINT point)
{
    QWidget* widget = QApplication::widgetAt(QPoint(point.x, point.y));
    return WindowFromQWidget(widget);
}

QWidget* QWidgetFromWindow(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec ? rec->widget : nullptr;
}

QWidget* QControlFromWindow(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && rec->control ? rec->control->qtControl(hwnd) : nullptr;
}

void SetWindowObject(HWND hwnd, void* object)
{
    if (WindowRecord* rec = find(hwnd))
        rec->object = object;
}

// The two procedures are stored as a pair or both cleared: a null for either one clears both.
void SetPlacementProc(HWND hwnd, WNDPROC windowProc, WNDPROC placementProc)
{
    if (WindowRecord* rec = find(hwnd)) {
        rec->placementProc = windowProc ? placementProc : nullptr;
        rec->placementProcFor = rec->placementProc ? windowProc : nullptr;
    }
}

void* WindowObject(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec ? rec->object : nullptr;
}

// Climbs from the widget to the nearest ShimWidget, so a Qt widget inside a control leads to the
// control's window. A widget whose window is gone gives null, and the climb does not go on past
// it.
HWND WindowFromQWidget(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto shim = qobject_cast<const ShimWidget*>(w))
            return find(shim->hwnd()) ? shim->hwnd() : nullptr;
    return nullptr;
}

// The text goes through WM_SETTEXT, so the window's own procedure decides what is done with it.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (!find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (!find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        // On a bad handle the caller still gets an empty, terminated string.
        if (buffer && maxCount > 0)
            buffer[0] = 0;
        return 0;
    }
    // A negative maxCount is raised to 0, because as an unsigned WPARAM it would look like a huge
    // buffer.
    return int(SendMessageW(hwnd, WM_GETTEXT, WPARAM(std::max(0, maxCount)), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd)
{
    if (!find(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return int(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
