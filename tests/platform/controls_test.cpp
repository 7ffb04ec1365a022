// System control classes answered by message tables, focus and timer
// messages, and GDI drawing into memory bitmaps.
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "dialogfilter_support.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every window of the ControlHost class writes here through hostProc, children included, and the
// receiving window is not stored. Tests clear it just before the step they measure, because
// creating and focusing windows can add entries of their own.
std::vector<std::pair<UINT, WPARAM>> g_parent;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Recording does not consume the message: it still goes on to DefWindowProcW, so the host
    // behaves as a plain window would. The LPARAM is dropped, so tests can compare only the
    // message and its WPARAM.
    if (m == WM_COMMAND || m == WM_TIMER || m == WM_SETFOCUS || m == WM_KILLFOCUS)
        g_parent.push_back({m, w});
    return DefWindowProcW(h, m, w, l);
}

HWND makeHost()
{
    // The class name can be registered once per process, and several tests call this function. The
    // flag keeps the result of the attempt, so a failed registration is tried again on the next
    // call.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"ControlHost";
        registered = RegisterClassW(&wc) != 0;
    }
    // The host is a popup without a parent, so the caller has to end it with DestroyWindow, which
    // takes the child controls with it.
    return CreateWindowExW(0, L"ControlHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
}

LPARAM text(const wchar_t* s)
{
    // Only the pointer is passed on, so the string has to outlive the SendMessageW call. The
    // literals used in the tables do.
    return reinterpret_cast<LPARAM>(s);
}

// One step of a message table: what is sent and the answer it must give. The rows of a table run
// in order against the same control, so each one depends on the state the rows before it left, and
// inserting or moving a row changes the answers further down.
struct Row
{
    UINT message;
    WPARAM w;
    LPARAM l;
    LRESULT expected;
};

} // namespace

// Drives a sorted list box first by messages and then by a real mouse click, to show that the
// parent hears of the click but not of the messages.
TEST(Win32Controls, ListBoxAnswersItsMessagesAndNotifiesOnlyUserChoices)
{
    HWND host = makeHost();
    HWND list = CreateWindowExW(0, L"ListBox", L"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, 0, 0, 100, 100, host,
                                reinterpret_cast<HMENU>(3), nullptr, nullptr);
    ASSERT_TRUE(list);
    g_parent.clear();
    // LBS_SORT puts Albers before Meier, so both additions answer 0 and Zander answers 2. Bauer is
    // inserted at 1, giving Albers, Bauer, Meier, Zander. The searches ignore case, so "ba" finds
    // row 1 and "zander" row 3. Deleting row 0 answers with the 3 rows that remain.
    const Row rows[] = {
        {LB_ADDSTRING, 0, text(L"Meier"), 0},
        {LB_ADDSTRING, 0, text(L"Albers"), 0},
        {LB_ADDSTRING, 0, text(L"Zander"), 2},
        {LB_INSERTSTRING, 1, text(L"Bauer"), 1},
        {LB_GETCOUNT, 0, 0, 4},
        {LB_GETCURSEL, 0, 0, LB_ERR},
        {LB_SETCURSEL, 2, 0, 2},
        {LB_GETCURSEL, 0, 0, 2},
        {LB_SETCURSEL, 9, 0, LB_ERR},
        {LB_GETTEXTLEN, 0, 0, 6},
        {LB_GETTEXTLEN, 7, 0, LB_ERR},
        {LB_FINDSTRING, WPARAM(-1), text(L"ba"), 1},
        {LB_FINDSTRINGEXACT, WPARAM(-1), text(L"zander"), 3},
        {LB_SELECTSTRING, WPARAM(-1), text(L"Me"), 2},
        {LB_SETITEMDATA, 1, 77, 0},
        {LB_GETITEMDATA, 1, 0, 77},
        {LB_DELETESTRING, 0, 0, 3},
        {LB_DELETESTRING, 5, 0, LB_ERR},
    };
    // The message number is printed in hex on failure, since a row carries no name of its own.
    for (const Row& r : rows)
        EXPECT_EQ(SendMessageW(list, r.message, r.w, r.l), r.expected) << "message 0x" << std::hex << r.message;
    wchar_t buffer[32];
    // LB_GETTEXT answers the length without the terminating null. Row 0 is Bauer now because the
    // table deleted Albers.
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_EQ(std::wstring(buffer), L"Bauer");
    EXPECT_TRUE(g_parent.empty()) << "messages from code notify nobody";

    auto* widget = qobject_cast<QListWidget*>(QControlFromWindow(list));
    ASSERT_TRUE(widget);
    // visualItemRect is given in viewport coordinates, and item views take their mouse events on
    // the viewport, so the click goes there and not to the list widget itself.
    const QRect row = widget->visualItemRect(widget->item(0));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    // LB_SELECTSTRING had left Meier selected, so the click on Bauer is a real change of selection
    // and not a repeat.
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    ASSERT_FALSE(g_parent.empty());
    // The low word is the control's id, the 3 passed as HMENU at creation, and the high word is
    // the notification code. The last entry is compared because focus messages may have been
    // recorded ahead of it.
    EXPECT_EQ(g_parent.back(), std::make_pair(WM_COMMAND, WPARAM(MAKEWPARAM(3, LBN_SELCHANGE))));
    DestroyWindow(host);
}

// Runs a drop-down list through its messages, including indexes past the end, then changes the
// selection with a key so that the parent is notified.
TEST(Win32Controls, ComboBoxAnswersItsMessagesAndRefusesBadIndexes)
{
    HWND host = makeHost();
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 120, 24, host,
                                 reinterpret_cast<HMENU>(4), nullptr, nullptr);
    ASSERT_TRUE(combo);
    g_parent.clear();
    // After the first three rows the box holds null, eins, zwei. Selecting index 3 is out of
    // range: it answers CB_ERR and also clears the selection, which the next CB_GETCURSEL shows.
    // "zw" then selects row 2, and deleting row 0 leaves eins and zwei with zwei still selected,
    // now at index 1.
    const Row rows[] = {
        {CB_ADDSTRING, 0, text(L"eins"), 0},
        {CB_ADDSTRING, 0, text(L"zwei"), 1},
        {CB_INSERTSTRING, 0, text(L"null"), 0},
        {CB_GETCOUNT, 0, 0, 3},
        {CB_SETCURSEL, 1, 0, 1},
        {CB_GETCURSEL, 0, 0, 1},
        {CB_SETCURSEL, 3, 0, CB_ERR},
        {CB_GETCURSEL, 0, 0, CB_ERR},
        {CB_GETLBTEXTLEN, 2, 0, 4},
        {CB_GETLBTEXTLEN, 3, 0, CB_ERR},
        {CB_DELETESTRING, 7, 0, CB_ERR},
        {CB_SELECTSTRING, WPARAM(-1), text(L"zw"), 2},
        {CB_GETITEMDATA, 9, 0, CB_ERR},
        {CB_SETITEMDATA, 0, 5, CB_OKAY},
        {CB_GETITEMDATA, 0, 0, 5},
        {CB_DELETESTRING, 0, 0, 2},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SendMessageW(combo, r.message, r.w, r.l), r.expected) << "message 0x" << std::hex << r.message;
    wchar_t buffer[16];
    // For a drop-down list the window text is the selected row's text, so this also checks that
    // the selection followed zwei when the row before it was deleted.
    EXPECT_EQ(GetWindowTextW(combo, buffer, 16), 4);
    EXPECT_EQ(std::wstring(buffer), L"zwei");
    EXPECT_TRUE(g_parent.empty());
    auto* widget = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    ASSERT_TRUE(widget);
    QWidget* top = QWidgetFromWindow(host);
    // The window has to be active before a widget in it can hold the keyboard focus.
    QApplication::setActiveWindow(top);
    SetFocus(combo);
    // Up moves the selection from zwei at index 1 to eins at index 0.
    QTest::keyClick(widget, Qt::Key_Up);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    // The whole record is searched, because SetFocus and the key press can add focus messages and
    // other notifications around the one wanted here.
    bool selChange = false;
    for (const auto& p : g_parent)
        selChange |= p == std::make_pair(WM_COMMAND, WPARAM(MAKEWPARAM(4, CBN_SELCHANGE)));
    EXPECT_TRUE(selChange);
    DestroyWindow(host);
}

// A drop-down list box paints itself and keeps its rows until it is first
// used: the same messages get the same answers and the same picture as from a
// box whose QComboBox exists, and the first click makes it and opens the list.
TEST(Win32Controls, ComboBoxWaitsForItsFirstUseAndMeanwhileAnswersAndPaintsAsItsQComboBox)
{
    HWND host = makeHost();
    // The id travels in the HMENU parameter. It is widened to INT_PTR first so that the integer
    // has the size of a pointer before the cast.
    const auto makeBox = [&](int id, int x) {
        return CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | CBS_DROPDOWNLIST, x, 10, 120,
                               24, host, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    };
    HWND waiting = makeBox(7, 10);
    HWND made = makeBox(8, 150);
    ASSERT_TRUE(waiting && made);
    // Asking for the control is what makes the QComboBox of this box. The other box must not be
    // asked this way, or it would stop waiting and the comparison would prove nothing.
    ASSERT_TRUE(QControlFromWindow(made));
    // Looks for the QComboBox among the children of the outer widget, which finds out whether it
    // exists without making it.
    const auto hasCombo = [](HWND box) { return QWidgetFromWindow(box)->findChild<QComboBox*>() != nullptr; };
    EXPECT_FALSE(hasCombo(waiting));
    g_parent.clear();
    // The current row as QComboBox keeps it: the first row takes it, rows
    // before it move it, removing it passes it on.
    const Row rows[] = {
        {CB_GETCURSEL, 0, 0, CB_ERR},
        {CB_ADDSTRING, 0, text(L"Mai"), 0},
        {CB_GETCURSEL, 0, 0, 0},
        {CB_INSERTSTRING, 0, text(L"April"), 0},
        {CB_GETCURSEL, 0, 0, 1},
        {CB_INSERTSTRING, 5, text(L"x"), CB_ERR},
        {CB_ADDSTRING, 0, text(L"Juni"), 2},
        {CB_DELETESTRING, 1, 0, 2},
        {CB_GETCURSEL, 0, 0, 1},
        {CB_DELETESTRING, 1, 0, 1},
        {CB_GETCURSEL, 0, 0, 0},
        {CB_ADDSTRING, 0, text(L"Juli"), 1},
        {CB_SETITEMDATA, 1, 42, CB_OKAY},
        {CB_GETITEMDATA, 1, 0, 42},
        {CB_GETITEMDATA, 0, 0, 0},
        {CB_FINDSTRINGEXACT, WPARAM(-1), text(L"juli"), 1},
        {CB_FINDSTRING, 1, text(L"A"), 0},
        {WM_SETTEXT, 0, text(L"Juli"), TRUE},
        {CB_GETCURSEL, 0, 0, 1},
        {WM_SETTEXT, 0, text(L"Herbst"), CB_ERR},
        {WM_GETTEXTLENGTH, 0, 0, 4},
        {CB_GETLBTEXTLEN, 0, 0, 5},
        {CB_GETDROPPEDSTATE, 0, 0, FALSE},
        {CB_GETMINVISIBLE, 0, 0, 10},
        {CB_GETITEMHEIGHT, WPARAM(-1), 0, -2},
        {CB_SETCURSEL, 9, 0, CB_ERR},
        {CB_GETCURSEL, 0, 0, CB_ERR},
        {WM_GETTEXTLENGTH, 0, 0, 0},
        {CB_SELECTSTRING, WPARAM(-1), text(L"ju"), 1},
    };
    // Mai becomes current at 0 and moves to 1 when April is put before it. Deleting Mai passes the
    // selection to Juni, and deleting Juni passes it to April at 0. Juli then lands at 1. The
    // search for "A" starts after row 1 and wraps round to April. Setting the text Herbst matches
    // no row, so Juli with its 4 letters stays current.
    for (const Row& r : rows) {
        const LRESULT fromMade = SendMessageW(made, r.message, r.w, r.l);
        EXPECT_EQ(SendMessageW(waiting, r.message, r.w, r.l), fromMade) << "message 0x" << std::hex << r.message;
        // An expected value of -2 marks an answer with no fixed number here, the item height: the
        // two boxes need only agree. It cannot be mistaken for CB_ERR, which is -1.
        if (r.expected != -2) {
            EXPECT_EQ(fromMade, r.expected) << "message 0x" << std::hex << r.message;
        }
    }
    EXPECT_FALSE(hasCombo(waiting)) << "messages from code leave the box waiting";
    EXPECT_TRUE(g_parent.empty()) << "messages from code notify nobody";
    RECT a, b;
    GetWindowRect(waiting, &a);
    GetWindowRect(made, &b);
    EXPECT_EQ(a.bottom - a.top, b.bottom - b.top) << "both keep one line's height";
    // Both boxes have the same size, rows and selection by now, so the images can be compared
    // pixel for pixel. Grabbing the waiting box must not make its QComboBox either, which is
    // checked once the grabs are done.
    const QImage shownWaiting = QWidgetFromWindow(waiting)->grab().toImage();
    const QImage shownMade = QWidgetFromWindow(made)->grab().toImage();
    EXPECT_EQ(shownWaiting, shownMade) << "the waiting box paints as its QComboBox would";
    EnableWindow(waiting, FALSE);
    EnableWindow(made, FALSE);
    EXPECT_EQ(QWidgetFromWindow(waiting)->grab().toImage(), QWidgetFromWindow(made)->grab().toImage())
        << "a disabled one too";
    // Both are enabled again before the mouse part, since a disabled widget takes no mouse input.
    EnableWindow(waiting, TRUE);
    EnableWindow(made, TRUE);
    EXPECT_FALSE(hasCombo(waiting));

    QWidget* top = QWidgetFromWindow(host);
    QApplication::setActiveWindow(top);
    // The pointer that comes over the box makes it; the click lands on it.
    QWidget* shim = QWidgetFromWindow(waiting);
    // A point inside the 120 by 24 box, in the coordinates of its outer widget.
    const QPoint at(60, 10);
    QTest::mouseMove(shim, at);
    ASSERT_TRUE(hasCombo(waiting));
    // The child can be looked up only after the move has made it. QTest delivers a click to
    // exactly the widget it is given, so the child under the point is named and the point mapped
    // into its coordinates.
    QWidget* under = shim->childAt(at);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFrom(shim, at));
    EXPECT_EQ(GetFocus(), waiting);
    EXPECT_EQ(SendMessageW(waiting, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // Row 1 was selected by CB_SELECTSTRING while the box was still waiting, so this shows that
    // the selection was carried over into the new QComboBox.
    EXPECT_EQ(SendMessageW(waiting, CB_GETCURSEL, 0, 0), 1);
    bool droppedDown = false;
    for (const auto& p : g_parent)
        droppedDown |= p == std::make_pair(WM_COMMAND, WPARAM(MAKEWPARAM(7, CBN_DROPDOWN)));
    EXPECT_TRUE(droppedDown);
    // The open list is closed here so that its popup does not hold the input during the focus
    // steps that follow.
    SendMessageW(waiting, CB_SHOWDROPDOWN, FALSE, 0);

    // Given the focus (as the dialog manager's Tab does), a waiting box makes
    // its QComboBox and hands the focus on to it, with its rows and selection.
    HWND tabbed = makeBox(9, 10);
    SendMessageW(tabbed, CB_ADDSTRING, 0, text(L"Rot"));
    SendMessageW(tabbed, CB_ADDSTRING, 0, text(L"Blau"));
    SendMessageW(tabbed, CB_SETCURSEL, 1, 0);
    // Moves the box below the first one, at whose position it was created. The move must leave it
    // waiting as well.
    MoveWindow(tabbed, 10, 50, 120, 24, TRUE);
    EXPECT_FALSE(hasCombo(tabbed));
    SetFocus(tabbed);
    auto* box = QWidgetFromWindow(tabbed)->findChild<QComboBox*>();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->currentText(), QStringLiteral("Blau"));
    EXPECT_EQ(box->count(), 2);
    DestroyWindow(host);
}

// Checks that the edit control counts and selects in Win32 characters, with CR LF as two, while
// the Qt widget behind it keeps a single newline.
TEST(Win32Controls, MultiLineEditCountsCrLfAndStaysSilentOnSetText)
{
    HWND host = makeHost();
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 200, 80, host,
                                reinterpret_cast<HMENU>(5), nullptr, nullptr);
    g_parent.clear();
    SetWindowTextW(edit, L"ab\r\ncd");
    EXPECT_TRUE(g_parent.empty()) << "no EN_CHANGE for a text set on a multi-line field";
    // "ab", CR, LF and "cd" make 6, although the Qt text checked below has 5 characters.
    EXPECT_EQ(GetWindowTextLengthW(edit), 6);
    auto* plain = qobject_cast<QPlainTextEdit*>(QControlFromWindow(edit));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("ab\ncd"));
    // Positions count from 0 with a at 0, CR at 2 and LF at 3, so 4 to 6 covers "cd". In the Qt
    // document the same text lies at 3 to 5, so the control has to convert in both directions.
    SendMessageW(edit, EM_SETSEL, 4, 6);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 4u);
    EXPECT_EQ(end, 6u);
    EXPECT_EQ(plain->textCursor().selectedText(), QStringLiteral("cd"));
    SendMessageW(edit, EM_REPLACESEL, 0, text(L"X"));
    EXPECT_EQ(plain->toPlainText(), QStringLiteral("ab\nX"));
    // The record was last cleared before SetWindowTextW, so exactly one entry also means that
    // setting the selection sent no recorded message.
    EXPECT_EQ(g_parent.size(), 1u) << "a replacement notifies";
    DestroyWindow(host);
}

// Two children share the host's window procedure, so their focus and timer messages land in the
// same record in the order they were sent.
TEST(Win32Window, FocusMovesWithKillFocusBeforeSetFocusAndTimersTick)
{
    HWND host = makeHost();
    HWND a = CreateWindowExW(0, L"ControlHost", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, host, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExW(0, L"ControlHost", L"", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, host, nullptr, nullptr, nullptr);
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    // The focus is given to the first child before the record is cleared, so that only the move
    // from one child to the other is measured.
    SetFocus(a);
    g_parent.clear();
    EXPECT_EQ(SetFocus(b), a);
    ASSERT_EQ(g_parent.size(), 2u);
    // Each message names the other window: WM_KILLFOCUS carries the one that gains the focus,
    // WM_SETFOCUS the one that lost it.
    EXPECT_EQ(g_parent[0], std::make_pair(WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)));
    EXPECT_EQ(g_parent[1], std::make_pair(WM_SETFOCUS, reinterpret_cast<WPARAM>(a)));
    EXPECT_EQ(GetFocus(), b);
    g_parent.clear();
    EXPECT_EQ(SetFocus(b), b);
    EXPECT_TRUE(g_parent.empty()) << "focus to the focus window sends nothing";
    EnableWindow(b, FALSE);
    EXPECT_EQ(GetFocus(), nullptr) << "a disabled window gives up the focus";

    g_parent.clear();
    // Without a callback the timer arrives as WM_TIMER at the window's procedure, with the timer
    // id as WPARAM.
    ASSERT_EQ(SetTimer(a, 9, 10, nullptr), 9u);
    // Runs the event loop until the first tick is recorded, for at most 2 seconds; without that no
    // timer would be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(!g_parent.empty(), 2000);
    // The first entry is compared because a 10 ms timer may have ticked more than once by now.
    EXPECT_EQ(g_parent.front(), std::make_pair(WM_TIMER, WPARAM(9)));
    EXPECT_TRUE(KillTimer(a, 9));
    // A timer that is already stopped answers FALSE, and so does one whose window is gone, as the
    // last check shows.
    EXPECT_FALSE(KillTimer(a, 9));
    DestroyWindow(host);
    EXPECT_FALSE(KillTimer(a, 9));
}

// Fills one memory bitmap, copies part of it to another, measures text and finally reads the
// pixels straight from the bitmap's memory.
TEST(Win32Gdi, MemoryBitmapsTakeFillsBlitsAndText)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 40;
    // A negative height makes the bitmap top-down, so the memory starts with the top row.
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap: the pointer is valid only until the bitmap is
    // deleted.
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    // The bitmap the DC came with is kept, so that it can be put back and the DIB released for
    // deletion.
    HGDIOBJ old = SelectObject(mem, dib);
    EXPECT_TRUE(old);
    EXPECT_FALSE(DeleteObject(dib)) << "a selected bitmap cannot be deleted";
    RECT r{0, 0, 40, 20};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &r, red);
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 0, 0));
    HDC copy = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 40, 20);
    SelectObject(copy, target);
    // The copied square covers x from 10 to 19 in the target. The pixel at x 12 is therefore red,
    // while the one at x 2 was not touched and is still black.
    EXPECT_TRUE(BitBlt(copy, 10, 0, 10, 10, mem, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(copy, 12, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(copy, 2, 5), RGB(0, 0, 0));
    SetTextColor(copy, RGB(0, 255, 0));
    SetBkMode(copy, TRANSPARENT);
    // With DT_CALCRECT the call only measures: it widens the empty rectangle to fit the text and
    // draws nothing.
    RECT calc{0, 0, 0, 0};
    EXPECT_GT(DrawTextW(copy, L"Wg", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 0);
    EXPECT_GT(calc.right, 0);
    SIZE extent;
    GetTextExtentPoint32W(copy, L"Wg", 2, &extent);
    EXPECT_EQ(extent.cx, calc.right);
    // The bitmap's memory is the DIB's: red stands in the BGRA bytes.
    SelectObject(mem, old);
    SelectObject(copy, old);
    // The bytes of a pixel stand as blue, green, red, so index 2 is red and index 1 green. They
    // are read before DeleteObject, which takes the memory away.
    const auto* px = static_cast<const unsigned char*>(bits);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[1], 0);
    // The same call was refused while the bitmap was selected; it succeeds now that the DC holds
    // its old bitmap again.
    EXPECT_TRUE(DeleteObject(dib));
    DeleteObject(target);
    DeleteObject(red);
    DeleteDC(mem);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
}

namespace {
// Destroys the window, and with it the button whose click is still being handled further up the
// stack. It returns at once because the handle is no longer valid for DefWindowProcW.
LRESULT destroyOnClick(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) {
        DestroyWindow(h);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}
} // namespace

// The click handler destroys the button's parent while Qt is still delivering the mouse event to
// the button. The handles must die at once, but the Qt widgets have to outlast the event.
TEST(Win32Controls, AWindowDestroyedByItsOwnClickDiesQuietly)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = destroyOnClick;
    wc.lpszClassName = L"DestroyOnClick";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, L"DestroyOnClick", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND button = CreateWindowExW(0, L"Button", L"Weg", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, top, nullptr, nullptr, nullptr);
    // A QPointer turns null when its object is deleted, so the test can ask about the widget
    // afterwards without touching freed memory.
    QPointer<QWidget> qt = QControlFromWindow(button);
    ASSERT_TRUE(qt);
    QTest::mouseClick(qt, Qt::LeftButton);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(QControlFromWindow(button), nullptr);
    // The widgets are deleted through deferred deletes. No event loop runs here, so the pending
    // ones are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(qt.isNull()) << "the widgets go once the event has been handled";
}

namespace {
// Destroys its window on WM_USER or a click of its button, noting whether the
// window's widget still lived when the procedure was done with it.
QPointer<QWidget> g_dyingWidget;
// Set by the procedure after its DestroyWindow call and read by the test. It has to be reset
// before each case, or a case that never enters that branch would see the previous result.
bool g_aliveInProc = false;
LRESULT destroyOnRequest(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER || (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)) {
        DestroyWindow(h);
        g_aliveInProc = !g_dyingWidget.isNull();
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}
} // namespace

// Ends a window in three ways from plain code and checks that its widgets are gone when the call
// returns. No deferred deletes are delivered by hand here, so the freeing must not rely on them.
TEST(Win32Controls, WindowsDestroyedOutsideAnyEventFreeTheirWidgetsWithoutAnEventLoop)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = destroyOnRequest;
    wc.lpszClassName = L"DestroyOnRequest";
    RegisterClassW(&wc);
    // How the program's own code (no event handled, no loop running) ends the
    // window, and whether the window's procedure may still use its widget.
    struct Case
    {
        const char* name;
        void (*destroy)(HWND top, HWND button);
        // In the first case false means that the procedure never reached its noting branch, since
        // it gets neither WM_USER nor a click. In the other two the widget must still live right
        // after DestroyWindow, as the procedure is still running.
        bool aliveInProc;
    };
    const Case cases[] = {
        {"DestroyWindow", [](HWND top, HWND) { DestroyWindow(top); }, false},
        {"its procedure, under a sent message", [](HWND top, HWND) { SendMessageW(top, WM_USER, 0, 0); }, true},
        {"its procedure, for a BM_CLICK sent to its button",
         [](HWND, HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }, true},
    };
    for (const Case& c : cases) {
        HWND top = CreateWindowExW(0, L"DestroyOnRequest", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        HWND button = CreateWindowExW(0, L"Button", L"Weg", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, top, nullptr, nullptr, nullptr);
        ASSERT_TRUE(top && button) << c.name;
        g_dyingWidget = QWidgetFromWindow(top);
        const QPointer<QWidget> child = QWidgetFromWindow(button);
        const QPointer<QWidget> control = QControlFromWindow(button);
        // Three widgets are watched: the outer ones of the window and the button, and the button's
        // inner control. They must exist first, or finding them null at the end would mean
        // nothing.
        ASSERT_TRUE(g_dyingWidget && child && control) << c.name;
        g_aliveInProc = false;
        c.destroy(top, button);
        EXPECT_FALSE(IsWindow(top)) << c.name;
        EXPECT_EQ(g_aliveInProc, c.aliveInProc) << c.name;
        EXPECT_TRUE(g_dyingWidget.isNull() && child.isNull() && control.isNull()) << c.name << ": freed once done";
    }
}

namespace {
// Destroys a window when a Qt event reaches it, noting whether the window's
// widget still lived right after.
class DestroyOnEvent : public QObject
{
public:
    HWND window = nullptr;
    QPointer<QWidget> widget;
    bool aliveAfterDestroy = false;

protected:
    // A timer event first stops its timer, because an interval of 0 would fire again and again. A
    // User event goes straight on to the destruction, and other types are left to QObject.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            killTimer(static_cast<QTimerEvent*>(event)->timerId());
        else if (event->type() != QEvent::User)
            return QObject::event(event);
        DestroyWindow(window);
        // Read while the event is still being handled, which is the moment at which the widget
        // must not be gone yet.
        aliveAfterDestroy = !widget.isNull();
        return true;
    }
};
} // namespace

// Destroys a window from inside a Qt event, once sent directly and once from a timer in a nested
// loop, and checks that the widget survives the event but not the deletions after it.
TEST(Win32Controls, WindowsDestroyedWhileQtHandlesAnEventFreeTheirWidgetsOnceItIsHandled)
{
    // Qt code on the stack may still use the widget: it goes with the
    // deletions Qt makes once the event is done, whether a loop runs or not.
    struct Case
    {
        const char* name;
        void (*deliver)(DestroyOnEvent& target);
    };
    const Case cases[] = {
        {"an event sent with no loop running",
         [](DestroyOnEvent& target) {
             QEvent event(QEvent::User);
             QCoreApplication::sendEvent(&target, &event);
         }},
        {"a timer of a running event loop",
         [](DestroyOnEvent& target) {
             QEventLoop loop;
             target.startTimer(0);
             // Ends the loop after 50 ms, long enough for the zero timer to fire; without it exec
             // would not return.
             QTimer::singleShot(50, &loop, &QEventLoop::quit);
             loop.exec();
         }},
    };
    for (const Case& c : cases) {
        DestroyOnEvent target;
        // The button is itself the top-level window here, so no parent window procedure takes
        // part.
        target.window = CreateWindowExW(0, L"Button", L"Weg", WS_POPUP | WS_VISIBLE, 0, 0, 80, 24, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(target.window) << c.name;
        target.widget = QWidgetFromWindow(target.window);
        c.deliver(target);
        EXPECT_FALSE(IsWindow(target.window)) << c.name;
        EXPECT_TRUE(target.aliveAfterDestroy) << c.name << ": no widget goes under the event handling it";
        // Needed where no loop ran. The nested loop may already have made the deletion, in which
        // case there is nothing left to deliver.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(target.widget.isNull()) << c.name << ": freed once handled";
    }
}

namespace {
// Holds the WPARAM of each button click the dialog receives. Typing in the edit fields sends other
// notification codes, which the test on the high word keeps out.
std::vector<WPARAM> g_dialogCommands;
LRESULT dialogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
        g_dialogCommands.push_back(w);
    return DefWindowProcW(h, m, w, l);
}

} // namespace

// Types, tabs forward and back and presses Return through the dialog filter, then checks the
// focus, the texts and the one click that results.
TEST(Win32Controls, TheDialogManagerMovesWithTabAndPressesTheDefaultButton)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = dialogProc;
    wc.lpszClassName = L"TestDialog";
    RegisterClassW(&wc);
    HWND dialog = CreateWindowExW(0, L"TestDialog", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 120, nullptr, nullptr, nullptr, nullptr);
    HWND first = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 100, 24, dialog,
                                 reinterpret_cast<HMENU>(10), nullptr, nullptr);
    // The label stands between the two fields and has no WS_TABSTOP, so Tab has to pass over it to
    // reach the second field.
    CreateWindowExW(0, L"Static", L"-", WS_CHILD | WS_VISIBLE, 120, 10, 20, 24, dialog, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 150, 10, 100, 24, dialog,
                                  reinterpret_cast<HMENU>(11), nullptr, nullptr);
    // The focus never moves to this button. Return typed in an edit field must still press it,
    // because it is the default button.
    CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 50, 80, 24, dialog,
                    reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    DialogFilter filter(dialog);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    QApplication::setActiveWindow(QWidgetFromWindow(dialog));
    SetFocus(first);
    QTest::keyClicks(QControlFromWindow(first), QStringLiteral("a"));
    QTest::keyClick(QControlFromWindow(first), Qt::Key_Tab);
    EXPECT_EQ(GetFocus(), second);
    QTest::keyClicks(QControlFromWindow(second), QStringLiteral("b"));
    QTest::keyClick(QControlFromWindow(second), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(GetFocus(), first);
    QTest::keyClick(QControlFromWindow(first), Qt::Key_Return);
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    wchar_t buffer[8];
    GetWindowTextW(first, buffer, 8);
    // Exactly "a" also shows that neither Tab nor Return was entered into the field as text.
    EXPECT_EQ(std::wstring(buffer), L"a");
    GetWindowTextW(second, buffer, 8);
    EXPECT_EQ(std::wstring(buffer), L"b");
    EXPECT_EQ(g_dialogCommands, (std::vector<WPARAM>{MAKEWPARAM(IDOK, BN_CLICKED)}));
    DestroyWindow(dialog);
}
