// A control that takes its placement as one report (SetPlacementProc): it is
// asked nothing and hears where it went, with its client origin and size, as
// long as its procedure is the one the report was set for. A frame change,
// showing or hiding, another procedure or the end of it bring Windows' whole
// order back.
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QApplication>
#include <QRect>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct PlacementHeard
{
    HWND hwnd;
    UINT message;
    LPARAM lParam; // WM_MOVE, WM_SIZE: as sent; the report: its flags
    bool operator==(const PlacementHeard& o) const
    {
        return hwnd == o.hwnd && message == o.message && lParam == o.lParam;
    }
};
std::vector<PlacementHeard> g_heardByWindowProc;    // by the window's own procedure
std::vector<PlacementHeard> g_heardByPlacementProc; // by the placement procedure
std::vector<PLACEMENTREPORT> g_placementReports;
std::function<void(HWND)> g_placementOnReport;

bool isPlacementMessageHeard(UINT m)
{
    return m == WM_WINDOWPOSCHANGING || m == WM_NCCALCSIZE || m == WM_WINDOWPOSCHANGED ||
           m == WM_MOVE || m == WM_SIZE;
}

LRESULT placedKidProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (isPlacementMessageHeard(m))
        g_heardByWindowProc.push_back({h, m, m == WM_MOVE || m == WM_SIZE ? l : 0});
    return DefWindowProcW(h, m, w, l);
}

LRESULT placedSpyProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (isPlacementMessageHeard(m))
        g_heardByWindowProc.push_back({h, m, m == WM_MOVE || m == WM_SIZE ? l : 0});
    return DefWindowProcW(h, m, w, l);
}

LRESULT placedOnlyProc(HWND h, UINT m, WPARAM, LPARAM l)
{
    const auto* report = reinterpret_cast<const PLACEMENTREPORT*>(l);
    g_heardByPlacementProc.push_back(
        {h, m,
         m == WM_WINDOWPOSCHANGED ? LPARAM(report->pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) : 0});
    if (m == WM_WINDOWPOSCHANGED)
        g_placementReports.push_back(*report);
    if (g_placementOnReport)
        g_placementOnReport(h);
    return 0;
}

// Hands the report to the window's own procedure, as a placement procedure
// does for a window it does not know.
LRESULT placedHandingOnProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_heardByPlacementProc.push_back({h, m, 0});
    return CallWindowProcW(placedKidProc, h, m, w, l);
}

struct PlacedParent
{
    HWND top = nullptr;
    PlacedParent()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = placedKidProc;
        wc.lpszClassName = L"PlacedKid";
        RegisterClassW(&wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"PlacedParent";
        RegisterClassW(&wc);
        top = CreateWindowExW(0, L"PlacedParent", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    }
    ~PlacedParent()
    {
        DestroyWindow(top);
        g_placementOnReport = nullptr;
    }
    // A bordered child: its client area lies one pixel inside.
    HWND kid(int x, int y, WNDPROC placement = placedOnlyProc)
    {
        HWND h = CreateWindowExW(0, L"PlacedKid", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, x, y, 100,
                                 24, top, nullptr, nullptr, nullptr);
        SetPlacementProc(h, placedKidProc, placement);
        return h;
    }
};

void forgetPlacements()
{
    g_heardByWindowProc.clear();
    g_heardByPlacementProc.clear();
    g_placementReports.clear();
}

} // namespace

TEST(PlacementProc, AControlIsToldWhereItWentWithoutQuestionsUntilItsProcedureChanges)
{
    PlacedParent parent;
    const HWND kid = parent.kid(10, 10);
    const LPARAM movedFlags = SWP_NOSIZE, sizedFlags = SWP_NOMOVE;
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::vector<PlacementHeard> placed;
        std::vector<UINT> heardByWindowProc; // messages only
    };
    const Case cases[] = {
        {"moved",
         [&] { SetWindowPos(kid, nullptr, 20, 30, 100, 24, SWP_NOZORDER); },
         {{kid, WM_WINDOWPOSCHANGED, movedFlags}},
         {}},
        {"sized",
         [&] { SetWindowPos(kid, nullptr, 20, 30, 140, 30, SWP_NOZORDER); },
         {{kid, WM_WINDOWPOSCHANGED, sizedFlags}},
         {}},
        {"the same place",
         [&] { SetWindowPos(kid, nullptr, 20, 30, 140, 30, SWP_NOZORDER); },
         {{kid, WM_WINDOWPOSCHANGED, movedFlags | sizedFlags}},
         {}},
        {"frame changed",
         [&] { SetWindowPos(kid, nullptr, 20, 30, 150, 30, SWP_NOZORDER | SWP_FRAMECHANGED); },
         {},
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {"hidden",
         [&] {
             SetWindowPos(kid, nullptr, 0, 0, 0, 0,
                          SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
         },
         {},
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        {"shown and moved",
         [&] { SetWindowPos(kid, nullptr, 25, 30, 150, 30, SWP_NOZORDER | SWP_SHOWWINDOW); },
         {},
         {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {"moved again",
         [&] { SetWindowPos(kid, nullptr, 30, 30, 150, 30, SWP_NOZORDER); },
         {{kid, WM_WINDOWPOSCHANGED, movedFlags}},
         {}},
        {"another procedure",
         [&] {
             SetWindowLongPtrW(kid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(placedSpyProc));
             SetWindowPos(kid, nullptr, 35, 40, 160, 30, SWP_NOZORDER);
         },
         {},
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        {"its procedure back",
         [&] {
             SetWindowLongPtrW(kid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(placedKidProc));
             SetWindowPos(kid, nullptr, 40, 40, 160, 30, SWP_NOZORDER);
         },
         {{kid, WM_WINDOWPOSCHANGED, movedFlags}},
         {}},
        {"ended",
         [&] {
             SetPlacementProc(kid, nullptr, nullptr);
             SetWindowPos(kid, nullptr, 45, 40, 170, 30, SWP_NOZORDER);
         },
         {},
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forgetPlacements();
        c.act();
        EXPECT_EQ(g_heardByPlacementProc, c.placed);
        std::vector<UINT> procMessages;
        for (const PlacementHeard& h : g_heardByWindowProc)
            procMessages.push_back(h.message);
        EXPECT_EQ(procMessages, c.heardByWindowProc);
        // What the report says is where the window is.
        for (const PLACEMENTREPORT& r : g_placementReports) {
            RECT client;
            GetClientRect(kid, &client);
            POINT origin{0, 0};
            MapWindowPoints(kid, parent.top, &origin, 1);
            EXPECT_EQ(QRect(r.clientOrigin.x, r.clientOrigin.y, r.clientSize.cx, r.clientSize.cy),
                      QRect(origin.x, origin.y, client.right, client.bottom));
            RECT window;
            GetWindowRect(kid, &window);
            MapWindowPoints(nullptr, parent.top, reinterpret_cast<POINT*>(&window), 2);
            EXPECT_EQ(QRect(r.pos.x, r.pos.y, r.pos.cx, r.pos.cy),
                      QRect(window.left, window.top, window.right - window.left,
                            window.bottom - window.top));
        }
    }
}

// In a batch each hears its own report once all have moved; one that ends
// itself, or another, on hearing it stops nothing else.
TEST(PlacementProc, ABatchReportsEachAfterAllMovedAndSurvivesAWindowEndingUnderIt)
{
    PlacedParent parent;
    const HWND a = parent.kid(10, 10), b = parent.kid(10, 40), c = parent.kid(10, 70);
    std::vector<QRect> seenByA;
    g_placementOnReport = [&](HWND h) {
        if (h != a)
            return;
        // All of the batch has moved when the first hears of it.
        for (HWND other : {b, c}) {
            RECT r;
            GetWindowRect(other, &r);
            MapWindowPoints(nullptr, parent.top, reinterpret_cast<POINT*>(&r), 2);
            seenByA.push_back(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
        }
        DestroyWindow(b);
    };
    HDWP batch = BeginDeferWindowPos(3);
    batch = DeferWindowPos(batch, a, nullptr, 20, 10, 120, 24, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, nullptr, 20, 40, 120, 24, SWP_NOZORDER);
    batch = DeferWindowPos(batch, c, nullptr, 20, 70, 120, 24, SWP_NOZORDER);
    forgetPlacements();
    EXPECT_TRUE(EndDeferWindowPos(batch));
    EXPECT_EQ(seenByA, (std::vector<QRect>{QRect(20, 40, 120, 24), QRect(20, 70, 120, 24)}));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(g_heardByPlacementProc,
              (std::vector<PlacementHeard>{{a, WM_WINDOWPOSCHANGED, 0}, {c, WM_WINDOWPOSCHANGED, 0}}));
    EXPECT_TRUE(g_heardByWindowProc.empty());
}

// A placement procedure that hands the report to the window's own makes it
// the system's own report there: the default procedure sends WM_MOVE and
// WM_SIZE with the client origin and size.
TEST(PlacementProc, AReportHandedToTheWindowsProcedureBringsItsMoveAndSize)
{
    PlacedParent parent;
    const HWND kid = parent.kid(10, 10, placedHandingOnProc);
    forgetPlacements();
    SetWindowPos(kid, nullptr, 30, 20, 80, 30, SWP_NOZORDER);
    EXPECT_EQ(g_heardByPlacementProc, (std::vector<PlacementHeard>{{kid, WM_WINDOWPOSCHANGED, 0}}));
    EXPECT_EQ(g_heardByWindowProc, (std::vector<PlacementHeard>{{kid, WM_WINDOWPOSCHANGED, 0},
                                                                {kid, WM_MOVE, MAKELPARAM(31, 21)},
                                                                {kid, WM_SIZE, MAKELPARAM(78, 28)}}));
}
