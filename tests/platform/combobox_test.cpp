// The drop-down list box: the order of its notifications for keys and clicks
// in the open and the closed list, and owner drawing.
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<WORD> g_codes;
std::vector<DRAWITEMSTRUCT> g_drawn;

LRESULT hostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND && HIWORD(w) != CBN_SETFOCUS && HIWORD(w) != CBN_KILLFOCUS)
        g_codes.push_back(HIWORD(w));
    if (m == WM_DRAWITEM) {
        g_drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND makeHost()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = hostProc;
        wc.lpszClassName = L"ComboHost";
        registered = RegisterClassW(&wc) != 0;
    }
    return CreateWindowExW(0, L"ComboHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
}

HWND makeCombo(HWND host, DWORD extraStyle)
{
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | extraStyle, 10, 10,
                                 150, 200, host, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    for (const wchar_t* text : {L"null", L"eins", L"zwei", L"drei", L"vier"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    return combo;
}

} // namespace

TEST(Win32ComboBox, TheOpenListTellsEveryStepAndItsEndBeforeItCloses)
{
    HWND host = makeHost();
    QApplication::setActiveWindow(QWidgetFromWindow(host));
    HWND combo = makeCombo(host, 0);
    auto* box = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    ASSERT_TRUE(box);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<WORD> codes;
        int selection;
    };
    const Case cases[] = {
        {"keys in the open list, then Escape",
         [&] {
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
        SendMessageW(combo, CB_SETCURSEL, 1, 0);
        g_codes.clear();
        c.act();
        EXPECT_EQ(g_codes, c.codes);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selection);
        EXPECT_FALSE(box->view()->isVisible());
    }
    DestroyWindow(host);
}

TEST(Win32ComboBox, AnOwnerDrawnBoxHasItsParentDrawFieldAndRowsAndKeepsItsValues)
{
    HWND host = makeHost();
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                 10, 10, 150, 200, host, reinterpret_cast<HMENU>(6), nullptr, nullptr);
    // Without CBS_HASSTRINGS the caller's values are kept, not texts.
    EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, 0), 0);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 0, 4711), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 815), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 815);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, WPARAM(-1), 30), CB_OKAY);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0), 30);
    RECT r;
    GetWindowRect(combo, &r);
    EXPECT_GE(r.bottom - r.top, 30) << "the field is as high as asked";
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    g_drawn.clear();
    QControlFromWindow(combo)->grab();
    ASSERT_FALSE(g_drawn.empty());
    EXPECT_EQ(g_drawn.back().CtlType, UINT(ODT_COMBOBOX));
    EXPECT_EQ(g_drawn.back().itemID, 0u);
    EXPECT_EQ(g_drawn.back().itemData, ULONG_PTR(4711));
    EXPECT_TRUE(g_drawn.back().itemState & ODS_COMBOBOXEDIT);

    // The open list is at least as wide as asked for, and draws its rows.
    EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 260, 0), 260);
    g_drawn.clear();
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    auto* box = qobject_cast<QComboBox*>(QControlFromWindow(combo));
    box->view()->window()->grab();
    EXPECT_GE(box->view()->window()->width(), 260);
    EXPECT_TRUE(std::any_of(g_drawn.begin(), g_drawn.end(), [](const DRAWITEMSTRUCT& d) { return d.itemID == 1 && !(d.itemState & ODS_COMBOBOXEDIT); }));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(host);
}
