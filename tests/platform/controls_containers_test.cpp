// The tab control, the month calendar, window scroll bars and scrolling, the
// cursor clip and pattern-inverted drawing: answered by message tables and
// driven by real mouse input.
#include <platform/monthcal.h>
#include <platform/qtwindow.h>
#include <platform/scrollbar.h>
#include <platform/tabcontrol.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QCalendarWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notification codes the host received, in order. Tests clear the list before a step and
// compare the whole of it afterwards, so an extra or a missing notification fails.
std::vector<UINT> g_notes;
// The host's answer to TCN_SELCHANGING: nonzero keeps the current tab, 0 lets the change happen.
LRESULT g_vetoChange = 0;

// The parent of the controls under test. It notes the code of each WM_NOTIFY before answering, so
// a refused change is in the list too.
LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        g_notes.push_back(header->code);
        if (header->code == TCN_SELCHANGING)
            return g_vetoChange;
        if (header->code == TTN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
            // Static because the control reads lpszText after this procedure has returned. The
            // next request overwrites it; tab 2, for instance, gets "tip 2" if its index is the
            // id.
            static std::wstring tip;
            tip = L"tip " + std::to_wstring(header->idFrom);
            info->lpszText = tip.data();
            return 1;
        }
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND makeHost()
{
    // A class name can be registered once, so later calls skip this. After a failure the flag
    // stays false and the next call tries again.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"ContainerHost";
        registered = RegisterClassW(&wc) != 0;
    }
    // A popup without border or caption: its client area is the full 400 by 300, which the scroll
    // bar's expected rectangle counts on.
    return CreateWindowExW(0, L"ContainerHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                           nullptr);
}

LRESULT insertTab(HWND tab, int index, const wchar_t* text, LPARAM param)
{
    // pszText is not const, so the text goes through a local copy. That copy ends with this call,
    // and the test still reads the text back later, so the control must keep its own.
    std::wstring t = text;
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = t.data();
    item.lParam = param;
    return SendMessageW(tab, TCM_INSERTITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
}

// The centre in the tab control's own coordinates, which are also those QTest::mouseClick takes
// for the control's widget.
QPoint tabCentre(HWND tab, int index)
{
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

TEST(Win32Containers, TabControlKeepsItemsAndAsksBeforeAUserChange)
{
    HWND host = makeHost();
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | TCS_TOOLTIPS | TCS_FOCUSNEVER, 10, 10,
                               300, 200, host, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(tab);
    g_notes.clear();
    EXPECT_EQ(insertTab(tab, 0, L"Adresse", 11), 0);
    // With one tab present, index 5 is cut to 1. Inserting Bank at 1 then pushes Konto to 2, so
    // the order is Adresse (11), Bank (33), Konto (22).
    EXPECT_EQ(insertTab(tab, 5, L"Konto", 22), 1) << "an index past the end appends";
    EXPECT_EQ(insertTab(tab, 1, L"Bank", 33), 1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0) << "the first tab is current";
    // The answer is the tab that was current before, here 0. An index without a tab gives -1 and
    // leaves the selection at 2.
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 2, 0), 0);
    EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 9, 0), -1);
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
    wchar_t buffer[16] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = buffer;
    // The size of the caller's buffer in characters, with room for the terminating null.
    item.cchTextMax = 16;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(buffer), L"Bank");
    EXPECT_EQ(item.lParam, 33);
    // Three tabs have the indices 0 to 2, so 3 is the first one that must fail.
    EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, reinterpret_cast<LPARAM>(&item)));
    RECT display{0, 0, 300, 200};
    // FALSE turns the window's rectangle into the display area, TRUE goes the other way. The round
    // trip has to end at the 0 and 300 it began with.
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GT(display.top, 10) << "the display area lies below the tab row";
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(display.top, 0);
    EXPECT_EQ(display.right, 300);
    EXPECT_TRUE(g_notes.empty()) << "messages from code notify nobody";

    QWidget* control = QControlFromWindow(tab);
    ASSERT_TRUE(control);
    // Tab 2 is current and tab 0 is clicked. The parent refuses, so TCN_SELCHANGING must not be
    // followed by TCN_SELCHANGE.
    g_vetoChange = 1;
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, tabCentre(tab, 0));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2) << "the parent kept the tab";
    EXPECT_EQ(g_notes, std::vector<UINT>({TCN_SELCHANGING}));
    g_vetoChange = 0;
    g_notes.clear();
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, tabCentre(tab, 0));
    EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(g_notes, std::vector<UINT>({TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_NE(GetFocus(), tab) << "TCS_FOCUSNEVER";
    // Tab 0 is current now; clicking it again must not even ask the parent.
    g_notes.clear();
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, tabCentre(tab, 0));
    EXPECT_TRUE(g_notes.empty()) << "a click on the current tab changes nothing";

    EXPECT_TRUE(SendMessageW(tab, TCM_DELETEITEM, 0, 0));
    // The valid delete before it took the count from three to two; this one fails and must leave
    // it there.
    EXPECT_FALSE(SendMessageW(tab, TCM_DELETEITEM, 5, 0));
    EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    const QImage image = control->grab().toImage();
    EXPECT_FALSE(image.isNull());
    DestroyWindow(host);
}

TEST(Win32Containers, MonthCalendarTellsOnlyTheUsersPick)
{
    HWND host = makeHost();
    HWND cal = CreateWindowExW(0, MONTHCAL_CLASSW, L"", WS_CHILD | WS_VISIBLE | MCS_WEEKNUMBERS, 0, 0, 300, 220, host,
                               reinterpret_cast<HMENU>(8), nullptr, nullptr);
    ASSERT_TRUE(cal);
    g_notes.clear();
    SYSTEMTIME day{};
    day.wYear = 2024;
    day.wMonth = 2;
    // 2024 is a leap year, so 29 February exists. The refused 30th must leave the 29th selected,
    // which MCM_GETCURSEL then confirms.
    day.wDay = 29;
    EXPECT_TRUE(SendMessageW(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day)));
    day.wDay = 30;
    EXPECT_FALSE(SendMessageW(cal, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day))) << "no 30 February";
    SYSTEMTIME got{};
    ASSERT_TRUE(SendMessageW(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.wDay, 29);
    // SYSTEMTIME counts the weekdays from Sunday as 0.
    EXPECT_EQ(got.wDayOfWeek, 4) << "a Thursday";
    RECT min{};
    ASSERT_TRUE(SendMessageW(cal, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&min)));
    EXPECT_GT(min.right, 100);
    // The answer is the colour set before; CLR_INVALID says there was none.
    EXPECT_EQ(SendMessageW(cal, MCM_SETCOLOR, MCSC_MONTHBK, RGB(1, 2, 3)), LRESULT(CLR_INVALID));
    EXPECT_EQ(SendMessageW(cal, MCM_GETCOLOR, MCSC_MONTHBK, 0), LRESULT(RGB(1, 2, 3)));
    EXPECT_TRUE(g_notes.empty()) << "messages from code notify nobody";

    auto* widget = qobject_cast<QCalendarWidget*>(QControlFromWindow(cal));
    ASSERT_TRUE(widget);
    // The grid inside Qt's calendar widget, found by its type; a click has to go to this view's
    // viewport.
    auto* view = widget->findChild<QTableView*>();
    ASSERT_TRUE(view);
    // The cell of 1 February: the row of the month's first week, its column
    // counted from the locale's first day of the week (Sunday in en_US).
    const int column = (QDate(2024, 2, 1).dayOfWeek() - int(widget->firstDayOfWeek()) + 7) % 7;
    // Row 0 holds the weekday names and column 0 the week numbers, hence the 1 in both places. 1
    // February 2024 is a Thursday, 4 in Qt, and Sunday is 7: (4 - 7 + 7) % 7 = 4, so the cell is
    // in column 5.
    const QModelIndex first = view->model()->index(1, 1 + column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
    ASSERT_TRUE(SendMessageW(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(got.wMonth, 2);
    // One click gives both notifications, the change first. The MCM_SETCURSEL calls above gave
    // neither.
    EXPECT_EQ(g_notes, std::vector<UINT>({MCN_SELCHANGE, MCN_SELECT}));
    DestroyWindow(host);
}

TEST(Win32Containers, ScrollInfoShowsTheBarAndScrollingMovesChildren)
{
    HWND host = makeHost();
    HWND child = CreateWindowExW(0, L"Static", L"x", WS_CHILD | WS_VISIBLE, 20, 100, 50, 20, host, nullptr, nullptr, nullptr);
    // Range 0 to 40, page 16, position 30. The last position that still shows a full page is 40 -
    // 16 + 1 = 25, so 30 is cut to 25.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 40, 16, 30, 0};
    EXPECT_EQ(SetScrollInfo(host, SB_VERT, &info, TRUE), 25) << "the position stays a page inside the range";
    EXPECT_TRUE(GetWindowLongPtrW(host, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO got{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(host, SB_VERT, &got));
    EXPECT_EQ(got.nMax, 40);
    EXPECT_EQ(got.nPage, 16u);
    // The bar keeps to the window's right edge when the window changes its size.
    QWidget* window = QWidgetFromWindow(host);
    ASSERT_TRUE(window);
    // Looked up at each use instead of being held, so the test does not depend on the same widget
    // surviving a change.
    const auto bar = [window] { return window->findChild<QScrollBar*>(QStringLiteral("winvyx_vscroll")); };
    ASSERT_TRUE(bar());
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(bar()->geometry(), QRect(400 - cx, 0, cx, 300));
    ASSERT_TRUE(SetWindowPos(host, nullptr, 0, 0, 250, 180, SWP_NOMOVE | SWP_NOZORDER));
    // The bar may follow the new size only once events have run, so the test waits for it.
    EXPECT_TRUE(waitFor([&] { return bar()->geometry() == QRect(250 - cx, 0, cx, 180); }))
        << bar()->geometry().x() << "," << bar()->geometry().width() << "x" << bar()->geometry().height();
    SCROLLINFO hide{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
    SetScrollInfo(host, SB_VERT, &hide, TRUE);
    EXPECT_FALSE(GetWindowLongPtrW(host, GWL_STYLE) & WS_VSCROLL) << "nMin = nMax = 0 hides the bar";

    // The child starts at y 100 and moves with the content: 100 - 48 = 52, while x stays 20
    // because dx is 0. SW_SCROLLCHILDREN is what takes children along.
    EXPECT_EQ(ScrollWindowEx(host, 0, -48, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE),
              SIMPLEREGION);
    RECT r{};
    GetWindowRect(child, &r);
    // From screen to host coordinates; the rectangle is converted as its two corner points.
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.top, 52);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(ScrollWindowEx(nullptr, 0, 1, nullptr, nullptr, nullptr, nullptr, 0), ERROR);

    UINT lines = 0;
    winvyxSetWheelScroll(WHEEL_PAGESCROLL, 3);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(lines, WHEEL_PAGESCROLL);
    // With false as its third argument the setting is reported as unavailable, so the query fails.
    // The call after the check puts ordinary values back for later tests.
    winvyxSetWheelScroll(3, 3, false);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    winvyxSetWheelScroll(3, 3);
    DestroyWindow(host);
}

TEST(Win32Containers, PatternInvertedBarDrawnTwiceLeavesThePixelsAndTheClipIsFreed)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(16, 8, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, target);
    RECT all{0, 0, 16, 8};
    HBRUSH face = CreateSolidBrush(RGB(200, 200, 200));
    FillRect(dc, &all, face);
    // Rows of a one-bit bitmap are padded to 16 bits, so eight pixels still take one WORD per row.
    const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH checker = CreatePatternBrush(pattern);
    // The brush has its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(pattern);
    ASSERT_TRUE(checker);
    HGDIOBJ oldBrush = SelectObject(dc, checker);
    // A one-bit pattern takes its two colours from the DC. PATINVERT is an exclusive or: black
    // leaves a pixel alone and white inverts it, so 200 becomes 200 ^ 255 = 55.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    const COLORREF before = GetPixel(dc, 3, 3);
    ASSERT_TRUE(PatBlt(dc, 0, 0, 16, 8, PATINVERT));
    const COLORREF a = GetPixel(dc, 0, 0);
    const COLORREF b = GetPixel(dc, 1, 0);
    EXPECT_NE(a, b) << "a checkerboard";
    EXPECT_TRUE(a == before || b == before);
    // The second exclusive or undoes the first, 55 ^ 255 = 200. Row 3 is checked over the full
    // width.
    PatBlt(dc, 0, 0, 16, 8, PATINVERT);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(GetPixel(dc, x, 3), before) << "x " << x;
    // Brush and bitmap must be out of the DC before they are deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldBitmap);
    DeleteObject(checker);
    DeleteObject(face);
    DeleteObject(target);
    DeleteDC(dc);

    const RECT clip{10, 20, 110, 220};
    ClipCursor(&clip);
    RECT got{};
    GetClipCursor(&got);
    EXPECT_EQ(got.right, 110);
    // Lifts the clip, for this check and for the tests that follow, since the clip belongs to the
    // whole screen.
    ClipCursor(nullptr);
    GetClipCursor(&got);
    EXPECT_GT(got.right, 110) << "the whole screen again";
}
