// The drop-down list box: the order of its notifications for keys and clicks
// in the open and the closed list, and owner drawing.
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "dialogfilter_support.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Codes from WM_COMMAND in the order the host window hears them. The tests share it, so a test
// that compares it clears it just before the step it measures.
std::vector<WORD> g_codes;
// Copies, not pointers: the structure behind WM_DRAWITEM's lParam belongs to the sender and need
// not outlive the message. The copied device context is equally short-lived, so only the plain
// values are looked at later.
std::vector<DRAWITEMSTRUCT> g_drawn;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Focus codes depend on activation, not on the list, and would disturb the exact sequences
    // compared below. The button's BN_CLICKED passes this filter too, which the dialog test relies
    // on.
    if (m == WM_COMMAND && HIWORD(w) != CBN_SETFOCUS && HIWORD(w) != CBN_KILLFOCUS)
        g_codes.push_back(HIWORD(w));
    if (m == WM_DRAWITEM) {
        g_drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        // TRUE says the item was drawn, though nothing is painted here: the tests look only at
        // what was asked.
        return TRUE;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND makeHost()
{
    static bool registered = false;
    // A class name can be registered only once per process, and several tests come through here.
    // After a failure the flag stays false, so the next call tries again.
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"ComboHost";
        registered = RegisterClassW(&wc) != 0;
    }
    return CreateWindowExW(0, L"ComboHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
}

// Gives a box with rows 0 to 4 and row 1 selected, so that both Up and Down have a row to move to.
HWND makeCombo(HWND host, DWORD extraStyle)
{
    // For a drop-down box the height of 200 covers the opened list as well as the field. The HMENU
    // argument of a child window is its control id, here 5.
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | extraStyle, 10, 10,
                                 150, 200, host, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    for (const wchar_t* text : {L"null", L"eins", L"zwei", L"drei", L"vier"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    return combo;
}

// The application's own procedure on the box, as a program subclasses its
// controls: it sees every key message the box gets.
WNDPROC g_boxProc = nullptr;
// Keys that came to the box while its list was already open; a key that opens the list is
// therefore not in it.
std::vector<WPARAM> g_keysAtOpenBox;
LRESULT boxSpy(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The state is read before the key is passed on, because the box may close the list in answer
    // to it. Read afterwards, a Return that closes the list would be missed.
    if (m == WM_KEYDOWN && SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0))
        g_keysAtOpenBox.push_back(w);
    return CallWindowProcW(g_boxProc, h, m, w, l);
}

// A key from the clerk's keyboard: to the widget that has Qt's focus.
void press(Qt::Key key)
{
    // Looked up anew for each key, since opening or closing the list may move the focus. The
    // assertion leaves only this function, not the test that called it.
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

} // namespace

TEST(Win32ComboBox, TheOpenListTellsEveryStepAndItsEndBeforeItCloses)
{
    HWND host = makeHost();
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    HWND combo = makeCombo(host, 0);
    auto* box = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    ASSERT_TRUE(box);
    struct Case
    {
        // Each row of the table holds its actions, the exact codes expected in order, and the row
        // selected afterwards. The actions run only in the loop below, after the common reset.
        const char* name;
        std::function<void()> act;
        std::vector<WORD> codes;
        int selection;
    };
    const Case cases[] = {
        {"keys in the open list, then Escape",
         [&] {
             // F4 goes to the box because the list is still closed; the later keys go to the view
             // of the open list. From row 1 two Downs reach row 3, and Escape reports a cancel but
             // leaves row 3 selected.
             QTest::keyClick(box, Qt::Key_F4);
             QTest::keyClick(box->view(), Qt::Key_Down);
             QTest::keyClick(box->view(), Qt::Key_Down);
             QTest::keyClick(box->view(), Qt::Key_Escape);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP},
         3},
        {"a click on a row of the open list",
         [&] {
             SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
             // The row's rectangle is in viewport coordinates, so the click goes to the viewport,
             // and only after the list has been opened and laid out.
             QAbstractItemView* view = box->view();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(box->model()->index(4, 0)).center());
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         4},
        {"Return in the open list keeps the row the keys reached",
         [&] {
             QTest::keyClick(box, Qt::Key_F4);
             QTest::keyClick(box->view(), Qt::Key_Up);
             QTest::keyClick(box->view(), Qt::Key_Return);
         },
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         0},
        {"keys on the closed box tell at once", [&] { QTest::keyClick(box, Qt::Key_Down); }, {CBN_SELCHANGE}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts at row 1, whatever the one before selected. The codes are cleared
        // after this message, so that nothing it might cause is counted.
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        g_codes.clear();
        c.act();
        EXPECT_EQ(g_codes, c.codes);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection);
        EXPECT_FALSE(box->view()->isVisible());
    }
    DestroyWindow(host);
}

// In a dialog, Return in the open list reaches the box while the list is
// still open; the box chooses the row and closes the list, and the key goes
// no further: the dialog's default button stays unpressed. Only on the closed
// box does Return press that button.
TEST(Win32ComboBox, ReturnInTheOpenListOfADialogClosesTheListOnly)
{
    HWND host = makeHost();
    HWND combo = makeCombo(host, WS_TABSTOP);
    // Its click would reach the host as WM_COMMAND with BN_CLICKED, so a Return that slipped
    // through to the default button would show up in g_codes.
    CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 170, 10, 80, 24, host,
                    reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    // The call hands back the procedure that was in place, and boxSpy passes every message on to
    // it; without that the box would stop working.
    g_boxProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxSpy)));
    DialogFilter filter(host);
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    SetFocus(combo);
    auto* box = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    ASSERT_TRUE(box);
    g_codes.clear();
    g_keysAtOpenBox.clear();
    press(Qt::Key_F4);
    EXPECT_TRUE(box->view()->isVisible()) << "F4 opens the list";
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(box->view()->isVisible()) << "Return closes the list";
    EXPECT_EQ(g_codes, (std::vector<WORD>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    // F4 is absent because the list was still closed when it arrived.
    EXPECT_EQ(g_keysAtOpenBox, (std::vector<WPARAM>{VK_DOWN, VK_RETURN})) << "the open list's keys come to the box";
    // One Down from the starting row 1 gives row 2.
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2) << "the row the keys reached is kept";
    EXPECT_EQ(GetFocus(), combo);

    g_codes.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(g_codes, (std::vector<WORD>{BN_CLICKED})) << "on the closed box Return presses the default button";
    // The filter was made for this host, so it is taken out before the host is destroyed.
    QCoreApplication::instance()->removeNativeEventFilter(&filter);
    DestroyWindow(host);
}

TEST(Win32ComboBox, AnOwnerDrawnBoxHasItsParentDrawFieldAndRowsAndKeepsItsValues)
{
    HWND host = makeHost();
    // Not made by makeCombo, which adds texts: here the lParam of an added row is the row's value
    // itself, as 815 shows below.
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                 10, 10, 150, 200, host, reinterpret_cast<HMENU>(6), nullptr, nullptr);
    // Without CBS_HASSTRINGS the caller's values are kept, not texts.
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 0, 4711), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 815), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 815);
    // The index -1 means the selection field; 0 and above would mean rows of the list.
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, WPARAM(-1), 30), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), 30);
    RECT r;
    GetWindowRect(combo, &r);
    EXPECT_GE(r.bottom - r.top, 30) << "the field is as high as asked";
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    // Cleared after the selection is set, so that what is recorded comes from the grab, which
    // paints before it returns.
    g_drawn.clear();
    QControlFromWindow(combo)->grab();
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn.back().CtlType, UINT(ODT_COMBOBOX));
    EXPECT_EQ(g_drawn.back().itemID, 0u);
    EXPECT_EQ(g_drawn.back().itemData, ULONG_PTR(4711));
    // This state marks the drawing of the field, as opposed to a row of the list; the field shows
    // the selected row 0 with its value 4711.
    EXPECT_TRUE(g_drawn.back().itemState & ODS_COMBOBOXEDIT);

    // The open list is at least as wide as asked for, and draws its rows.
    EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 260, 0), 260);
    g_drawn.clear();
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    auto* box = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    // The view sits inside a popup window of its own, so that window is painted and measured, not
    // the box.
    box->view()->window()->grab();
    EXPECT_GE(box->view()->window()->width(), 260);
    // Row 1 is not selected and the field flag is excluded, so such a record can only come from
    // the open list.
    EXPECT_TRUE(std::any_of(g_drawn.begin(), g_drawn.end(), [](const DRAWITEMSTRUCT& d) { return d.itemID == 1 && !(d.itemState & ODS_COMBOBOXEDIT); }));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(host);
}
