#pragma once

// The window manager's records: classes, windows and the widget that shows each
// window. Private to the stand-in.
#include <platform/winuser.h>

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace w32 {

class ShimWidget;

struct ClassRecord
{
    QString name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    QString menuName;
    ATOM atom = 0;
    std::vector<char> extraBytes;
    bool system = false;
    int windows = 0;
};

// The Qt half of a system control: the stand-in's control procedures keep their
// state here, and the event translator asks it which Qt widget to feed.
struct Control;

class ControlState
{
public:
    virtual ~ControlState() = default;
    virtual QWidget* widget() const = 0;
    // The Qt control for code that works on it directly (QControlFromWindow):
    // a control that paints itself without one makes it on demand.
    virtual QWidget* qtControl(HWND) { return widget(); }
    // The shared control record, when the state is one (all system controls).
    virtual Control* asControl() { return nullptr; }
    // The window is to be drawn anew (InvalidateRect, RedrawWindow): a Qt
    // control that covers its window is painted without it, so it asks for
    // its colours here.
    virtual void redrawRequested(HWND) {}
};

// One timer of SetTimer: the Qt timer that ticks and the procedure it calls
// (null: WM_TIMER goes to the window).
struct TimerRecord
{
    QTimer* timer = nullptr;
    TIMERPROC proc = nullptr;
};

struct WindowRecord
{
    // What every message asks on its way comes first, so that a window's
    // message touches few cache lines of its record (a grid pass visits
    // hundreds of windows, each several times).
    HWND hwnd = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // WS_CHILD windows
    // The widget that shows the window. The widget clears it as it dies, so a
    // plain pointer serves without a guard's look at a shared count.
    ShimWidget* widget = nullptr;
    // SetPlacementProc: who hears the window's placement while its procedure
    // is still the one it was set for.
    WNDPROC placementProc = nullptr;
    WNDPROC placementProcFor = nullptr;
    std::unique_ptr<ControlState> control;
    void* object = nullptr; // SetWindowObject
    // The border inset as last worked out, with the styles it was worked out
    // for: every move asks for it several times, a style change seldom.
    mutable QMargins border;
    mutable DWORD borderStyle = 0;
    mutable DWORD borderExStyle = 0;
    mutable bool borderKnown = false;
    // The report of its new place a plain child is hearing now, made by the
    // system right after it placed the window: its default handling tells
    // WM_MOVE and WM_SIZE from it without asking the widget. Any placement
    // of the window in between drops it.
    const WINDOWPOS* ownReport = nullptr;
    // How often the system placed the window: a batch that reports its
    // placements late tells from it whether a handler placed the window since.
    unsigned placements = 0;
    bool destroying = false;
    bool updatePending = false;
    bool erased = false;
    HMENU menu = nullptr; // the menu bar of a top-level window
    std::shared_ptr<ClassRecord> cls;
    HWND owner = nullptr; // owned top-level windows
    QString text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<char> extra;
    std::vector<HWND> children; // z-order, top first (creation order)
    HDC paintDC = nullptr;
    QRect paintRect; // what the paint under way paints, in client coordinates
    std::map<UINT_PTR, TimerRecord> timers;
    QPointer<QWidget> menuStrip; // ... and the strip that shows the menu bar
};

// The live records by handle number: handles count up in steps of four from
// the first, so a handle is its own index and a lookup is a load (a message
// asks for its window and its parent several times on its way).
extern std::vector<WindowRecord*> g_handleTable;
constexpr quintptr kFirstHandle = 0x00010004;
inline WindowRecord* find(HWND hwnd)
{
    // A handle below the first wraps around to far beyond the table.
    const quintptr h = reinterpret_cast<quintptr>(hwnd) - kFirstHandle;
    return h % 4 == 0 && h / 4 < g_handleTable.size() ? g_handleTable[size_t(h / 4)] : nullptr;
}
// Window procedures running now (SendMessageW); widgets of windows that died
// under one of them wait until the outermost returns (outermostMessageDone).
int messagesUnderWay();
void outermostMessageDone();
// A message the system sends a window itself as it places it, with the
// window's record in hand: on the window's own thread it goes straight to the
// procedure (no lookup by handle), from another thread as SendMessageW sends.
// The caller finds the record again by handle afterwards.
LRESULT sendOwn(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam);
// The procedure that hears the window's placement in place of its own
// (SetPlacementProc), while that still holds; else null.
inline WNDPROC placementProcOf(const WindowRecord* rec)
{
    return rec->placementProc && rec->proc == rec->placementProcFor ? rec->placementProc : nullptr;
}
// Reports a plain child's placement the system just made, from `before` to
// `after`: to its placement procedure while that holds (with the client
// origin and size), else as WM_WINDOWPOSCHANGED to its own procedure.
void reportPlacement(WindowRecord* rec, const QRect& before, const QRect& after, UINT flags);
// A window that is not painting now is to paint again (drawing on its context
// outside a paint).
void repaintLater(HWND hwnd);
// Every window there is now, in no particular order.
std::vector<HWND> allWindows();
// The record's border (WS_BORDER, WS_EX_CLIENTEDGE) inset of the client area.
int borderWidth(DWORD style, DWORD exStyle);
// Height of the menu bar strip of a top-level window with a menu, else 0.
int menuBarHeight(const WindowRecord* rec);
// The non-client parts around the client area: border, and the menu bar.
// Asked several times a move: a child with its border known is answered here.
QMargins clientMarginsWorkedOut(const WindowRecord* rec);
inline QMargins clientMargins(const WindowRecord* rec)
{
    if (rec && rec->borderKnown && rec->borderStyle == rec->style && rec->borderExStyle == rec->exStyle && !rec->menu)
        return rec->border;
    return clientMarginsWorkedOut(rec);
}
// Client origin inside the window's widget.
QPoint clientOffset(const WindowRecord* rec);
// The size of the client area (0 x 0 without a widget).
QSize clientSize(const WindowRecord* rec);
// The client area of a window placed at `pos` (in its parent's client area,
// as the system's own report gives it): inside it by the border alone.
inline QRect clientWithin(const WindowRecord* rec, const WINDOWPOS& pos)
{
    const QMargins m = clientMargins(rec);
    return QRect(pos.x + m.left(), pos.y + m.top(), std::max(0, pos.cx - m.left() - m.right()),
                 std::max(0, pos.cy - m.top() - m.bottom()));
}
// A report of a placement from `before` to `after`: what stayed as it was is
// marked (SWP_NOMOVE, SWP_NOSIZE).
inline WINDOWPOS reportOf(HWND hwnd, const QRect& before, const QRect& after, UINT flags)
{
    WINDOWPOS pos{hwnd, nullptr, after.x(), after.y(), after.width(), after.height(), flags};
    if (after.topLeft() == before.topLeft())
        pos.flags |= SWP_NOMOVE;
    if (after.size() == before.size())
        pos.flags |= SWP_NOSIZE;
    return pos;
}
// The parent's record of a child window whose widget is a plain child of the
// parent's widget (their places differ by the widget's position alone), else null.
const WindowRecord* placedInParent(const WindowRecord* rec);
// Places the menu bar strip above the client area (menus).
void placeMenuStrip(WindowRecord* rec);
void applyBorder(WindowRecord* rec);
// WM_NCCALCSIZE for a window whose window rectangle goes from `before` to
// `after` (in its parent's client coordinates, or on the screen).
void sendCalcSize(HWND hwnd, WINDOWPOS* pos, const QRect& before, const QRect& after);
// The minimum tracking size of a top-level window (outer size) as Qt's
// minimum size of its widget (client size).
QSize minimumClientSize(const QWidget* widget, const MINMAXINFO& info);

// The stand-in's system control procedures, registered as the classes
// "Static", "Edit", "Button", "ComboBox", "ListBox" and "SysTreeView32".
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
// The rich-edit class "RichEdit20W", registered with the system classes.
LRESULT RichEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TreeViewProc(HWND, UINT, WPARAM, LPARAM);
// The common controls "SysTabControl32" and "SysMonthCal32".
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MonthCalProc(HWND, UINT, WPARAM, LPARAM);
// The common controls "msctls_statusbar32", "ToolbarWindow32" and "tooltips_class32".
LRESULT StatusBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolTipProc(HWND, UINT, WPARAM, LPARAM);
// The scroll bar control "ScrollBar".
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

// The theme class SetWindowTheme gave a window ("Explorer"), empty for none.
QString windowTheme(HWND hwnd);

// The message loop's look at a message before it is dispatched: true when one
// of the application's native event filters took it.
bool filteredByLoop(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Stops a timer; its Qt timer goes once the current event is handled, so a
// timer may be killed from its own procedure.
void dropTimer(TimerRecord& timer);
// The procedure of a live timer, or null.
TIMERPROC timerProcOf(HWND hwnd, UINT_PTR id);

// Input pass-through: while a Qt input event is translated into messages, the
// system control procedure that receives the matching message lets the event
// go on to its Qt control. Nothing reaches the Qt control by any other road.
bool passToQt(HWND hwnd, UINT message, WPARAM wParam = 0);
// Sends a made-up event to a control for messages that came from code
// (SendMessageW(WM_CHAR) and the like), without translating it again.
void deliverToQt(QWidget* target, QEvent* event);
// Installs the translator on a control's widget and its inner widgets.
void adoptControl(HWND hwnd, QWidget* control);
// The same for the inner widgets of a part a control makes later (a combo
// box's list, made when first opened).
void adoptInnerWidgets(HWND hwnd, QWidget* part);

int vkFromQtKey(int key, Qt::KeyboardModifiers modifiers);
int qtKeyFromVk(int vk);

QString textOf(LPCWSTR text, int length = -1);
int copyText(const QString& text, LPWSTR buffer, int maxCount);

void notifyParent(HWND hwnd, WORD code);
// Colours a control from its parent's WM_CTLCOLOR* answer.
void applyCtlColor(HWND hwnd, UINT message, QWidget* control, bool askSelf);

} // namespace w32
