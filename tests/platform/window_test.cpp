// The window manager of the stand-in: message order, dead handles, class
// chains, and system controls driven by real input.
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "../support/testsupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// One logged message. The lParam is not kept, so pointers that some messages carry there are never
// read after the call that sent them has ended.
struct Seen
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
};
// Shared by the tests and never emptied on its own, so a test clears it just before the action it
// checks. Both recorder and editSpy add to it.
std::vector<Seen> g_seen;

// Logs before handing the message on. DefWindowProcW can itself send further messages, such as
// WM_MOVE and WM_SIZE out of WM_WINDOWPOSCHANGED, and logging afterwards would put those ahead of
// the message that caused them.
LRESULT recorder(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_seen.push_back({h, m, w});
    return DefWindowProcW(h, m, w, l);
}

// Keeps the order within one window but loses the order between windows. Checks that compare
// several windows walk g_seen themselves.
std::vector<UINT> messagesOf(HWND h)
{
    std::vector<UINT> out;
    for (const Seen& s : g_seen)
        if (s.hwnd == h)
            out.push_back(s.message);
    return out;
}

// Several tests call this in one process, and registering the same class name twice fails, hence
// the static flag. The flag is set only after success. A failed ASSERT_NE returns from this helper
// alone, so the calling test still goes on.
void registerRecorder()
{
    static bool done = false;
    if (done)
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recorder;
    wc.lpszClassName = L"TestRecorder";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    done = true;
}

} // namespace

TEST(Win32Window, CreationShowAndDestructionSendMessagesInWindowsOrder)
{
    registerRecorder();
    g_seen.clear();
    HWND top = CreateWindowExW(0, L"TestRecorder", L"Top", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 10, 10, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    // The class name is in lower case on purpose of the check: it must still find TestRecorder.
    // This child also lacks WS_EX_NOPARENTNOTIFY while the next one has it, so the parent's list
    // below holds a single WM_PARENTNOTIFY.
    HWND a = CreateWindowExW(0, L"testrecorder", L"A", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"TestRecorder", L"B", WS_CHILD, 0, 30, 50, 20, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b);

    // The last three messages are there because this child is created with WS_VISIBLE. The other
    // child is created hidden, and its list stops at WM_MOVE.
    const std::vector<UINT> childCreate{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                        WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
    EXPECT_EQ(messagesOf(top), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE,
                                                  WM_MOVE, WM_PARENTNOTIFY}));
    EXPECT_EQ(messagesOf(a), childCreate);
    EXPECT_EQ(messagesOf(b), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));

    g_seen.clear();
    ShowWindow(top, SW_SHOW);
    // The first show places the window on the screen, as the window system
    // decides; a size it gives asks for the client area first.
    std::vector<UINT> shown = messagesOf(top);
    // Drops the size queries, whose number depends on the window system, and keeps the rest in
    // order. The size check that follows guards the begin() + 3 below.
    shown.erase(std::remove(shown.begin(), shown.end(), WM_NCCALCSIZE), shown.end());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(shown.begin(), shown.begin() + 3),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    g_seen.clear();
    // Both place and size change, from 0,0 50x20 to 5,6 70x30, so both WM_MOVE and WM_SIZE are
    // due. The child has no border, which is why its client area is the full 70x30.
    SetWindowPos(a, nullptr, 5, 6, 70, 30, SWP_NOZORDER);
    EXPECT_EQ(messagesOf(a), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT r;
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, 30);

    g_seen.clear();
    ASSERT_TRUE(DestroyWindow(top));
    // Pairs window and message because the order across windows matters here: WM_DESTROY goes to
    // the parent before its children, while WM_NCDESTROY reaches the children first and the parent
    // last.
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : g_seen)
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.push_back({s.hwnd, s.message});
    const std::vector<std::pair<HWND, UINT>> expected{{top, WM_DESTROY}, {a, WM_DESTROY}, {b, WM_DESTROY}, {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(a));
}

namespace {

// Where a child window lies in its parent's client area now.
QRect placeInParent(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // A null source window means screen coordinates. The RECT is passed as two points, its top
    // left and bottom right corners, hence the count of 2.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    // A RECT's right and bottom lie just outside it, but QRect's two-point constructor takes the
    // last point inside. With left 10 and right 90 the corner is 89, which gives the width of 80
    // that the targets use.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

} // namespace

TEST(Win32Window, ADeferredBatchMovesEveryWindowBeforeAnyHearsItMoved)
{
    registerRecorder();
    HWND top = CreateWindowExW(0, L"TestRecorder", L"Top", WS_POPUP, 10, 10, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    std::vector<HWND> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(CreateWindowExW(0, L"TestRecorder", L"C", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, i * 30, 50,
                                           20, top, nullptr, nullptr, nullptr));
    // Created and then destroyed, so that the batch is offered a handle that was once valid rather
    // than a made-up number.
    HWND dead = CreateWindowExW(0, L"TestRecorder", L"D", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    DestroyWindow(dead);
    // The children start at 0,0, 0,30 and 0,60, each 50x20. The first target changes place and
    // size, the second only the place, the third only the size. The three message lists checked at
    // the end follow from this.
    const std::vector<QRect> targets{QRect(10, 0, 80, 20), QRect(10, 30, 50, 20), QRect(0, 60, 90, 25)};

    HDWP batch = BeginDeferWindowPos(int(children.size()));
    ASSERT_TRUE(batch);
    for (size_t i = 0; i < children.size(); ++i) {
        const QRect& t = targets[i];
        // The returned handle replaces the old one, as the batch may be reallocated while it
        // grows. The third window alone omits SWP_NOSENDCHANGING, so it is the one that must get
        // WM_WINDOWPOSCHANGING.
        batch = DeferWindowPos(batch, children[i], nullptr, t.x(), t.y(), t.width(), t.height(),
                               SWP_NOZORDER | (i == 2 ? 0 : SWP_NOSENDCHANGING));
        ASSERT_TRUE(batch);
        // Nothing moves before the batch ends.
        EXPECT_EQ(placeInParent(children[i]), QRect(0, int(i) * 30, 50, 20));
    }
    // A dead window is refused and leaves the batch whole.
    EXPECT_FALSE(DeferWindowPos(batch, dead, nullptr, 1, 1, 1, 1, SWP_NOZORDER));

    g_seen.clear();
    ASSERT_TRUE(EndDeferWindowPos(batch));
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placeInParent(children[i]), targets[i]);
    }
    // Every window is asked and moved before the first hears it moved; each
    // hears only what changed for it, and WM_WINDOWPOSCHANGING only when asked.
    const auto firstReport = std::find_if(g_seen.begin(), g_seen.end(),
                                          [](const Seen& s) { return s.message == WM_WINDOWPOSCHANGED; });
    // Looks at all windows together from the first WM_WINDOWPOSCHANGED on: a question found after
    // it would mean that one window had heard of its move before another was placed. An empty
    // range would pass too, but the lists below require the reports to exist.
    EXPECT_TRUE(std::none_of(firstReport, g_seen.end(), [](const Seen& s) {
        return s.message == WM_WINDOWPOSCHANGING || s.message == WM_NCCALCSIZE;
    }));
    EXPECT_EQ(messagesOf(children[0]), (std::vector<UINT>{WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    EXPECT_EQ(messagesOf(children[1]), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_MOVE}));
    EXPECT_EQ(messagesOf(children[2]),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}));
    // An ended batch is no batch any more.
    EXPECT_FALSE(EndDeferWindowPos(batch));
    EXPECT_FALSE(DeferWindowPos(batch, children[0], nullptr, 0, 0, 1, 1, 0));
    DestroyWindow(top);
}

namespace {

// WM_MOVE and WM_SIZE as a window's procedure gets them, whatever its class.
struct PlacementReport
{
    // The meaning of x and y depends on the message: the client area's origin in the parent for
    // WM_MOVE, its width and height for WM_SIZE.
    UINT message;
    int x;
    int y;
};
std::vector<PlacementReport> g_placementReports;
// Maps a window to the procedure that placementSpy replaced. It is kept per window because the
// spied children belong to different classes, each with its own procedure.
std::vector<std::pair<HWND, WNDPROC>> g_spiedProcs;

// Set: the next report of a new place moves the window elsewhere before it
// goes on to the window's own handling.
QRect g_moveAgainTo;

LRESULT placementSpy(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_MOVE || m == WM_SIZE)
        g_placementReports.push_back({m, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    // The target is copied and reset before the move, because SetWindowPos sends
    // WM_WINDOWPOSCHANGED straight back into this procedure. Left set, it would start the move
    // again without end. The inner move reports fully before the outer message goes on to the
    // window's own handling.
    if (m == WM_WINDOWPOSCHANGED && !g_moveAgainTo.isNull()) {
        const QRect to = g_moveAgainTo;
        g_moveAgainTo = QRect();
        SetWindowPos(h, nullptr, to.x(), to.y(), to.width(), to.height(), SWP_NOZORDER);
    }
    const auto it = std::find_if(g_spiedProcs.begin(), g_spiedProcs.end(), [h](const auto& p) { return p.first == h; });
    return it == g_spiedProcs.end() ? 0 : CallWindowProcW(it->second, h, m, w, l);
}

} // namespace

TEST(Win32Window, MovedChildrenHearTheirClientOriginAndSize)
{
    registerRecorder();
    // The children lie in a bordered pane, so the pane's client area starts
    // one pixel into its widget.
    HWND top = CreateWindowExW(0, L"TestRecorder", L"Top", WS_POPUP, 10, 10, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND pane = CreateWindowExW(0, L"TestRecorder", L"Pane", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 300, 200, top,
                                nullptr, nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    struct Case
    {
        const wchar_t* cls;
        DWORD style;
        DWORD exStyle;
        // Border width in pixels on one side: 1 for WS_BORDER, 2 for WS_EX_CLIENTEDGE, 3 for both
        // together.
        int border;
    };
    const Case cases[] = {{L"Static", 0, 0, 0},
                          {L"Edit", WS_BORDER, 0, 1},
                          {L"Edit", 0, WS_EX_CLIENTEDGE, 2},
                          {L"Button", BS_PUSHBUTTON, 0, 0},
                          {L"TestRecorder", WS_BORDER, WS_EX_CLIENTEDGE, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.cls).toStdString() + " border " + std::to_string(c.border));
        HWND child = CreateWindowExW(c.exStyle, c.cls, L"x", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 40, 20, pane, nullptr,
                                     nullptr, nullptr);
        ASSERT_TRUE(child);
        // The spy goes in after creation, so messages from creating the child are not reported.
        // SetWindowLongPtrW returns the procedure it replaces, which is what the spy must forward
        // to.
        g_spiedProcs.push_back(
            {child, reinterpret_cast<WNDPROC>(SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(placementSpy)))});
        const int b = c.border;
        g_placementReports.clear();
        // The place given is that of the outer edge, while the reports speak of the client area.
        // With a border of 3 the move to 7,9 at 60x22 is reported as origin 10,12 and size 54x16.
        SetWindowPos(child, nullptr, 7, 9, 60, 22, SWP_NOZORDER);
        ASSERT_EQ(g_placementReports.size(), 2u);
        EXPECT_EQ(g_placementReports[0].message, UINT(WM_MOVE));
        EXPECT_EQ(g_placementReports[0].x, 7 + b);
        EXPECT_EQ(g_placementReports[0].y, 9 + b);
        EXPECT_EQ(g_placementReports[1].message, UINT(WM_SIZE));
        EXPECT_EQ(g_placementReports[1].x, 60 - 2 * b);
        EXPECT_EQ(g_placementReports[1].y, 22 - 2 * b);

        // In a batch; a move alone reports no size.
        g_placementReports.clear();
        HDWP batch = BeginDeferWindowPos(1);
        // The size is still 60x22, so WM_MOVE must come alone.
        batch = DeferWindowPos(batch, child, nullptr, 11, 13, 60, 22, SWP_NOZORDER | SWP_NOSENDCHANGING);
        ASSERT_TRUE(EndDeferWindowPos(batch));
        ASSERT_EQ(g_placementReports.size(), 1u);
        EXPECT_EQ(g_placementReports[0].message, UINT(WM_MOVE));
        EXPECT_EQ(g_placementReports[0].x, 11 + b);
        EXPECT_EQ(g_placementReports[0].y, 13 + b);
        POINT origin{0, 0};
        MapWindowPoints(child, pane, &origin, 1);
        EXPECT_EQ(origin.x, 11 + b);
        EXPECT_EQ(origin.y, 13 + b);

        // Moved again while it hears its report: both reports then tell the
        // place it has now, as Windows' default handling does.
        g_placementReports.clear();
        // Taken up during the SetWindowPos below. Reports 0 and 1 come from the inner move, 2 and
        // 3 from the outer one as it resumes. The outer pair must not carry the outdated 5,6 at
        // 70x24; with a border of 3 both pairs say 33,34 and 44x12.
        g_moveAgainTo = QRect(30, 31, 50, 18);
        SetWindowPos(child, nullptr, 5, 6, 70, 24, SWP_NOZORDER);
        ASSERT_EQ(g_placementReports.size(), 4u);
        for (int i : {0, 2}) {
            EXPECT_EQ(g_placementReports[size_t(i)].message, UINT(WM_MOVE));
            EXPECT_EQ(g_placementReports[size_t(i)].x, 30 + b) << i;
            EXPECT_EQ(g_placementReports[size_t(i)].y, 31 + b) << i;
            EXPECT_EQ(g_placementReports[size_t(i) + 1].message, UINT(WM_SIZE));
            EXPECT_EQ(g_placementReports[size_t(i) + 1].x, 50 - 2 * b) << i;
            EXPECT_EQ(g_placementReports[size_t(i) + 1].y, 18 - 2 * b) << i;
        }
        DestroyWindow(child);
    }
    g_spiedProcs.clear();
    DestroyWindow(top);
}

namespace {

// What each paint of the painter class was given to paint, and its clip box.
std::vector<std::pair<RECT, RECT>> g_paints;

// The clip box has to be read between BeginPaint and EndPaint, while the paint context is valid.
// It is stored next to rcPaint so that a test can compare the two from the same paint.
LRESULT clipBoxPainter(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_PAINT)
        return DefWindowProcW(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT box{};
    GetClipBox(dc, &box);
    g_paints.push_back({ps.rcPaint, box});
    EndPaint(h, &ps);
    return 0;
}

} // namespace

TEST(Win32Window, APaintContextsClipBoxIsWhatThePaintPaints)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = clipBoxPainter;
    wc.lpszClassName = L"TestClipBoxPainter";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND w = CreateWindowExW(0, L"TestClipBoxPainter", L"P", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOW);
    // Painting may come after ShowWindow has returned, and more than once, so the test waits for a
    // first entry and then looks at the latest.
    ASSERT_TRUE(waitFor([] { return !g_paints.empty(); }));
    const RECT whole{0, 0, 200, 100};
    EXPECT_TRUE(EqualRect(&g_paints.back().second, &whole));

    g_paints.clear();
    const RECT part{10, 20, 40, 35};
    InvalidateRect(w, &part, TRUE);
    ASSERT_TRUE(waitFor([] { return !g_paints.empty(); }));
    EXPECT_TRUE(EqualRect(&g_paints.back().first, &part));
    EXPECT_TRUE(EqualRect(&g_paints.back().second, &part));

    // The window goes before its class, since Windows refuses to unregister a class that still has
    // windows.
    DestroyWindow(w);
    UnregisterClassW(L"TestClipBoxPainter", nullptr);
}

TEST(Win32Window, DeadHandlesAreRefusedNeverFollowed)
{
    registerRecorder();
    HWND w = CreateWindowExW(0, L"TestRecorder", L"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(DestroyWindow(w));
    // Cleared after the destruction so that its own messages don't count. The list must still be
    // empty after all the refused calls, which shows that none of them reached the procedure.
    g_seen.clear();
    SetLastError(0);
    EXPECT_EQ(SendMessageW(w, WM_USER, 1, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessageW(w, WM_USER, 1, 2));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_FALSE(SetWindowTextW(w, L"t"));
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE), 0);
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(g_seen.empty());
    // A new window never gets the old number.
    HWND n = CreateWindowExW(0, L"TestRecorder", L"y", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(n, w);
    DestroyWindow(n);
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

namespace {
std::string g_chain;
// The procedure that inner replaced and forwards to, while g_second is the one that outer
// replaced. A message thus runs from outer through g_second to inner, and through g_first to base.
WNDPROC g_first = nullptr;
WNDPROC g_second = nullptr;
LRESULT outer(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER)
        g_chain += "outer,";
    return CallWindowProcW(g_second, h, m, w, l);
}
LRESULT inner(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER)
        g_chain += "inner,";
    return CallWindowProcW(g_first, h, m, w, l);
}
LRESULT base(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Ends the chain without default handling. The 42 travels back through inner and outer, which
    // return what they are given, so the sender can see that the whole chain ran.
    if (m == WM_USER) {
        g_chain += "base";
        return 42;
    }
    return DefWindowProcW(h, m, w, l);
}
} // namespace

TEST(Win32Window, SubclassChainsRunNewestFirstAndPostedMessagesArriveLater)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = base;
    wc.lpszClassName = L"ChainBase";
    RegisterClassW(&wc);
    // The same name a second time is refused with 0, and the first registration stays in use for
    // the window below.
    EXPECT_EQ(RegisterClassW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    HWND w = CreateWindowExW(0, L"ChainBase", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The order of these two calls makes the chain: the first returns base and the second returns
    // inner, which is by then the current procedure.
    g_first = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inner)));
    g_second = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(outer)));
    EXPECT_EQ(g_first, base);
    g_chain.clear();
    EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 42);
    EXPECT_EQ(g_chain, "outer,inner,base");
    g_chain.clear();
    // Posting only queues the message, so the chain stays empty until the event loop runs.
    // SendMessageW above had run it before returning.
    EXPECT_TRUE(PostMessageW(w, WM_USER, 0, 0));
    EXPECT_EQ(g_chain, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(g_chain, "outer,inner,base");
    // A message posted to a window that dies before delivery is dropped.
    g_chain.clear();
    PostMessageW(w, WM_USER, 0, 0);
    DestroyWindow(w);
    QCoreApplication::processEvents();
    EXPECT_EQ(g_chain, "");
}

namespace {
std::vector<Seen> g_parentSeen;
LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_parentSeen.push_back({h, m, w});
    // The wParam is the device context the control will paint with. The text colour is set on it,
    // and the background is given by the returned brush. The brush is static so that repeated
    // questions get the same one instead of a new one each time.
    if (m == WM_CTLCOLOREDIT) {
        SetTextColor(reinterpret_cast<HDC>(w), RGB(200, 0, 0));
        static HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
        return reinterpret_cast<LRESULT>(yellow);
    }
    return DefWindowProcW(h, m, w, l);
}
WNDPROC g_editProc = nullptr;
LRESULT editSpy(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Logged before the test for 'x', so an eaten character still shows up in the list. Its
    // WM_KEYDOWN is passed on; only the WM_CHAR is held back.
    g_seen.push_back({h, m, w});
    if (m == WM_CHAR && w == 'x')
        return 0; // eaten: the Edit never sees it
    return CallWindowProcW(g_editProc, h, m, w, l);
}
} // namespace

TEST(Win32Controls, TypedKeysPassTheWindowProcedureBeforeTheEditChangesAndNotifies)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = L"EditParent";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, L"EditParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries its control id. This 7 returns in the low word
    // of WM_COMMAND's wParam, where the test looks for it.
    HWND edit = CreateWindowExW(0, L"Edit", L"ab", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 150, 24, top,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(edit);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editSpy)));
    auto* line = qobject_cast<QLineEdit*>(QControlFromWindow(edit));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), QStringLiteral("ab"));
    QWidget* window = QWidgetFromWindow(top);
    // The window is made active before SetFocus, as Qt gives keyboard focus to a widget only
    // within the active window.
    QApplication::setActiveWindow(window);
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    // Puts the cursor behind "ab" so that the typed letters are appended. At position 0 the result
    // would be "cdab".
    line->setCursorPosition(2);
    g_seen.clear();
    g_parentSeen.clear();
    QTest::keyClicks(line, QStringLiteral("cxd"));
    EXPECT_EQ(line->text(), QStringLiteral("abcd"));
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const Seen& s : g_seen)
        if (s.message == WM_KEYDOWN || s.message == WM_CHAR)
            keys.push_back({s.message, s.wParam});
    // WM_KEYDOWN carries the key's code, which for letters equals the capital, while WM_CHAR
    // carries the character typed, hence 'C' and then 'c'.
    const std::vector<std::pair<UINT, WPARAM>> expected{{WM_KEYDOWN, 'C'}, {WM_CHAR, 'c'}, {WM_KEYDOWN, 'X'}, {WM_CHAR, 'x'}, {WM_KEYDOWN, 'D'}, {WM_CHAR, 'd'}};
    EXPECT_EQ(keys, expected);
    // Three keys are typed but two changes are expected: 'c' and 'd' alter the text, and the eaten
    // 'x' must not notify the parent.
    int changes = 0;
    for (const Seen& s : g_parentSeen)
        if (s.message == WM_COMMAND && s.wParam == MAKEWPARAM(7, EN_CHANGE))
            ++changes;
    EXPECT_EQ(changes, 2);

    // Control messages answer as with Windows.
    struct Case
    {
        UINT message;
        WPARAM w;
        LPARAM l;
        LRESULT expected;
    };
    // The rows run in order and build on each other, as an EM_GETSEL answers for the EM_SETSEL
    // before it. An end of -1 selects to the end of the text, so "abcd" gives 0 and 4.
    const Case cases[] = {
        {EM_SETSEL, 1, 3, 0},
        {EM_GETSEL, 0, 0, LRESULT(MAKELONG(1, 3))},
        {EM_SETSEL, 0, -1, 0},
        {EM_GETSEL, 0, 0, LRESULT(MAKELONG(0, 4))},
        {WM_GETTEXTLENGTH, 0, 0, 4},
        {EM_LIMITTEXT, 5, 0, 0},
        {EM_GETLIMITTEXT, 0, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(edit, c.message, c.w, c.l), c.expected) << "message " << c.message;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"123"));
    EXPECT_EQ(line->text(), QStringLiteral("123"));
    // Selects the "1" of "123", so the delete key removes the selection and leaves "23".
    SendMessageW(edit, EM_SETSEL, 0, 1);
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(line->text(), QStringLiteral("23"));

    // The parent's colour answer reaches the control's palette when it paints.
    window->grab();
    EXPECT_EQ(line->palette().color(QPalette::Base), QColor(255, 255, 0));
    EXPECT_EQ(line->palette().color(QPalette::Text), QColor(200, 0, 0));
    DestroyWindow(top);
}

TEST(Win32Window, AClickArrivesAsHitTestCursorAndButtonMessages)
{
    registerRecorder();
    HWND top = CreateWindowExW(0, L"TestRecorder", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"TestRecorder", L"", WS_CHILD | WS_VISIBLE, 10, 10, 80, 40, top, nullptr, nullptr, nullptr);
    // A static text without SS_NOTIFY lets the mouse through to its parent.
    HWND label = CreateWindowExW(0, L"Static", L"Name", WS_CHILD | WS_VISIBLE, 100, 10, 80, 20, top, nullptr, nullptr, nullptr);
    g_seen.clear();
    // A click is a press and a release. Both must be preceded by their own WM_NCHITTEST and
    // WM_SETCURSOR, which makes the six messages expected below.
    QTest::mouseClick(QWidgetFromWindow(child), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 7));
    std::vector<UINT> mouse;
    for (const Seen& s : g_seen)
        if (s.hwnd == child && s.message != WM_CONTEXTMENU)
            mouse.push_back(s.message);
    EXPECT_EQ(mouse, (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
    for (const Seen& s : g_seen) {
        if (s.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(s.wParam, MK_LBUTTON | MK_SHIFT);
        }
    }
    g_seen.clear();
    // The click is aimed at the label's own widget, yet the button message must be logged for the
    // top-level window, the label's parent.
    QTest::mouseClick(QControlFromWindow(label), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    bool parentGotIt = false;
    for (const Seen& s : g_seen)
        parentGotIt |= s.hwnd == top && s.message == WM_LBUTTONDOWN;
    EXPECT_TRUE(parentGotIt);
    DestroyWindow(top);
}

// Screen positions follow every move up the chain of parents and every border
// change, as the window manager saw them last.
TEST(Win32Window, ScreenPositionsFollowMovesOfAnyAncestorAndBorderChanges)
{
    registerRecorder();
    HWND top = CreateWindowExW(0, L"TestRecorder", L"Top", WS_POPUP, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND mid = CreateWindowExW(0, L"TestRecorder", L"Mid", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 200, 100, top,
                               nullptr, nullptr, nullptr);
    HWND leaf = CreateWindowExW(0, L"TestRecorder", L"Leaf", WS_CHILD | WS_VISIBLE, 5, 7, 30, 10, mid, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, L"TestRecorder", L"Other", WS_POPUP, 600, 400, 50, 50, nullptr, nullptr, nullptr, nullptr);
    HMENU menu = CreateMenu();
    AppendMenuW(menu, MF_STRING, 1, L"&File");
    ASSERT_TRUE(top && mid && leaf && other && menu);
    ShowWindow(top, SW_SHOW);

    struct Step
    {
        const char* what;
        std::function<void()> act;
        // Where the leaf's top left corner must lie after the step. The leaf has no border, so its
        // window and client origins are the same point.
        POINT leafOnScreen;
        LONG midClientWidth;
    };
    // The steps add up, each starting from the state the last one left. A place is the sum down
    // the chain: at first 100 + 10 + 1 + 5 = 116 across, being top-level, parent, parent's border
    // and leaf. The parent stays 200 wide, so its client width is 198, 194 or 196 for a border of
    // 1, 3 or 2.
    const Step steps[] = {
        {"as created", [] {}, {100 + 10 + 1 + 5, 50 + 20 + 1 + 7}, 198},
        {"top-level moved", [&] { SetWindowPos(top, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {300 + 10 + 1 + 5, 200 + 20 + 1 + 7}, 198},
        {"parent moved", [&] { SetWindowPos(mid, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {300 + 40 + 1 + 5, 200 + 30 + 1 + 7}, 198},
        {"parent's border widened",
         [&] {
             SetWindowLongPtrW(mid, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
             // Writing the style does not by itself recompute the frame; SWP_FRAMECHANGED asks for
             // that. The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE.
             SetWindowPos(mid, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
         },
         {300 + 40 + 3 + 5, 200 + 30 + 3 + 7},
         194},
        {"top-level moved by the window system", [&] { QWidgetFromWindow(top)->move(120, 80); }, {120 + 40 + 3 + 5, 80 + 30 + 3 + 7}, 194},
        {"parent's plain border dropped",
         [&] {
             // This replaces the whole style, so the bits to keep are written again and WS_BORDER
             // is left out. The client edge lives in the extended style and stays, leaving a
             // border of 2.
             SetWindowLongPtrW(mid, GWL_STYLE, WS_CHILD | WS_VISIBLE);
             SetWindowPos(mid, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
         },
         {120 + 40 + 2 + 5, 80 + 30 + 2 + 7},
         196},
        {"menu bar given to the top-level", [&] { SetMenu(top, menu); }, {120 + 40 + 2 + 5, 80 + GetSystemMetrics(SM_CYMENU) + 30 + 2 + 7}, 196},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        RECT r;
        ASSERT_TRUE(GetWindowRect(leaf, &r));
        EXPECT_EQ(r.left, step.leafOnScreen.x);
        EXPECT_EQ(r.top, step.leafOnScreen.y);
        POINT p{0, 0};
        ClientToScreen(leaf, &p);
        EXPECT_EQ(p.x, step.leafOnScreen.x);
        EXPECT_EQ(p.y, step.leafOnScreen.y);
        // Within one top-level window, and across two.
        POINT inTop{0, 0};
        MapWindowPoints(leaf, top, &inTop, 1);
        // Client coordinates: below the top-level's menu bar, if it has one.
        RECT topRect;
        GetWindowRect(top, &topRect);
        POINT topClient{0, 0};
        ClientToScreen(top, &topClient);
        // The menu bar belongs to the window but not to its client area, so the client origin
        // moves down by the bar's height once the last step has set a menu.
        EXPECT_EQ(topClient.y - topRect.top, GetMenu(top) ? GetSystemMetrics(SM_CYMENU) : 0);
        EXPECT_EQ(inTop.x, step.leafOnScreen.x - topClient.x);
        EXPECT_EQ(inTop.y, step.leafOnScreen.y - topClient.y);
        POINT inOther{0, 0};
        // The other window has no border and stays at 600,400, so its client origin is that point.
        // Results can be negative: at first 116 - 600 = -484 across.
        MapWindowPoints(leaf, other, &inOther, 1);
        EXPECT_EQ(inOther.x, step.leafOnScreen.x - 600);
        EXPECT_EQ(inOther.y, step.leafOnScreen.y - 400);
        // A child and its own parent, both ways.
        POINT inMid{0, 0};
        // Stays 5,7 through all steps, because the leaf is placed relative to the parent's client
        // area, and that moves along with the parent and its border.
        MapWindowPoints(leaf, mid, &inMid, 1);
        EXPECT_EQ(inMid.x, 5);
        EXPECT_EQ(inMid.y, 7);
        POINT inLeaf{5, 7};
        MapWindowPoints(mid, leaf, &inLeaf, 1);
        EXPECT_EQ(inLeaf.x, 0);
        EXPECT_EQ(inLeaf.y, 0);
        GetClientRect(mid, &r);
        EXPECT_EQ(r.right, step.midClientWidth);
    }
    DestroyWindow(other);
    DestroyWindow(top);
}
