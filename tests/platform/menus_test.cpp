// Menus: entries answered by a table of calls, the menu bar's room above the
// client area, and the menu loop driven by keys and clicks, each action with
// the messages the owner must hear in Windows' order.
#include <platform/qtmenu.h>
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One message as frameProc got it. The same type describes the expected messages, where the lParam
// may be kAny.
struct Seen
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Menu messages in the order of arrival. The menu loop test clears it before each action, and the
// destructor of Frame clears it for the next test.
std::vector<Seen> g_log;

// The messages that belong to opening, walking and closing a menu. Painting, activation and the
// like are left out, since the log is compared message by message.
bool isMenuMessage(UINT m)
{
    switch (m) {
    case WM_SYSCOMMAND:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_UNINITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_COMMAND: return true;
    default: return false;
    }
}

// Logs before it passes the message on. The default handling of WM_SYSCOMMAND runs the whole menu
// loop, so logging afterwards would put that message behind all those it causes.
LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (isMenuMessage(m))
        g_log.push_back({m, w, l});
    return DefWindowProcW(h, m, w, l);
}

// Stands in an expected lParam that is not compared, as for the click on the bar, where the value
// depends on the screen position.
constexpr LPARAM kAny = LPARAM(0x7fffffff);

// A window with a menu bar for the tests. Each popup belongs to the menu it is appended to, so
// destroying the bar destroys them all. The tests rely on the positions and ids given in the
// constructor.
struct Frame
{
    HWND top = nullptr;
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU exportMenu = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();

    Frame()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = L"MenuFrame";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_BTNFACE + 1));
        // Each Frame registers the class again. From the second time on the call fails because the
        // name is taken, and the class from the first time is used, so the answer is ignored.
        RegisterClassW(&wc);
        top = CreateWindowExW(0, L"MenuFrame", L"Aufträge", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
        // The letter after "&" is the mnemonic, so N chooses this entry in an open menu. What
        // follows the tab is only shown.
        AppendMenuW(file, MF_STRING, 101, L"&Neu\t  Strg+N");
        AppendMenuW(file, MF_STRING | MF_GRAYED, 102, L"Ö&ffnen");
        // The separator takes position 2 of this menu, so the export submenu is at 3. The expected
        // messages and the keys of the tests count with that.
        AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(exportMenu, MF_STRING, 103, L"&CSV");
        AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(exportMenu), L"&Export");
        // Checked, so that a highlight of this entry has to carry MF_CHECKED as well.
        AppendMenuW(edit, MF_STRING | MF_CHECKED, 104, L"&Kopieren");
        AppendMenuW(edit, MF_STRING, 105, L"&Einfügen");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&Datei");
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Bearbeiten");
        SetMenu(top, bar);
        QApplication::setActiveWindow(QWidgetFromWindow(top));
        // Clicks need the window's final place and size, so the tests start only once it is on the
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(top)));
    }
    // The hook goes first because it may hold references to variables of the test. The log is
    // cleared last, so messages caused by the destruction do not reach the next test.
    ~Frame()
    {
        SetMenuLoopHook({});
        DestroyWindow(top);
        DestroyMenu(bar);
        g_log.clear();
    }
    QWidget* widget() const { return QWidgetFromWindow(top); }
};

// Clicks the centre of an entry of a shown menu.
void clickEntry(HMENU menu, int position, Qt::MouseButton button = Qt::LeftButton)
{
    // There is a widget only while the menu is shown. The assertion leaves just this function; the
    // test goes on, with the failure noted.
    QWidget* w = MenuWidget(menu);
    ASSERT_TRUE(w);
    // The rectangle is relative to the menu's own widget, so its centre can be handed to
    // mouseClick as it is.
    QTest::mouseClick(w, button, {}, MenuItemRect(menu, position).center());
}

// Keys go where a person's keys go while a menu is open: to the focus.
void key(Qt::Key k)
{
    // The focus widget comes first, then the active window. If there is neither, the key goes to
    // the popup that is open now.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!target)
        target = MenuWidget(OpenPopupMenu());
    QTest::keyClick(target, k);
}

// Writes a log as text for the failure message, one line per message, so that the got and the
// expected list can be compared by eye.
std::string describe(const std::vector<Seen>& log)
{
    std::string s;
    char line[80];
    for (const Seen& e : log) {
        std::snprintf(line, sizeof line, "  0x%04x w=0x%lx l=0x%lx\n", e.message, static_cast<unsigned long>(e.wParam),
                      static_cast<unsigned long>(e.lParam));
        s += line;
    }
    return s;
}

} // namespace

TEST(Win32Menus, EntriesAnswerTheirCallsAndSubmenusGoWithTheirMenu)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    // Two different handles are needed below, as one menu is put into the other.
    ASSERT_TRUE(menu && sub && menu != sub);
    AppendMenuW(menu, MF_STRING, 7, L"&Sichern");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(sub, MF_STRING, 9, L"Tief");
    // After this, menu has the entry 7 at position 0, a separator at 1 and the submenu at 2.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"Mehr");
    struct Case
    {
        const char* what;
        // Called in the order of the table, and each call sees what the earlier ones changed.
        std::function<LONG_PTR()> call;
        LONG_PTR expected;
    };
    // The rows build on each other and must keep their order. EnableMenuItem answers the state
    // before the call: first 0, then MF_GRAYED from the row above. Id 9 lives in sub but is found
    // through menu, as a search by command goes into submenus. UINT(-1) is widened to LONG_PTR on
    // both sides, so with 64 bits the value compared is 4294967295, not -1.
    const Case cases[] = {
        {"count", [&] { return LONG_PTR(GetMenuItemCount(menu)); }, 3},
        {"id at 0", [&] { return LONG_PTR(GetMenuItemID(menu, 0)); }, 7},
        {"separator id", [&] { return LONG_PTR(GetMenuItemID(menu, 1)); }, 0},
        {"submenu entry id", [&] { return LONG_PTR(GetMenuItemID(menu, 2)); }, LONG_PTR(UINT(-1))},
        {"position past the end", [&] { return LONG_PTR(GetMenuItemID(menu, 3)); }, LONG_PTR(UINT(-1))},
        {"submenu", [&] { return LONG_PTR(GetSubMenu(menu, 2) == sub); }, 1},
        {"gray: state before", [&] { return LONG_PTR(EnableMenuItem(menu, 7, MF_GRAYED)); }, 0},
        {"gray again: was grey", [&] { return LONG_PTR(EnableMenuItem(menu, 7, MF_ENABLED)); }, LONG_PTR(MF_GRAYED)},
        {"check an entry of the submenu by command", [&] { return LONG_PTR(CheckMenuItem(menu, 9, MF_CHECKED)); }, 0},
        {"its state", [&] { return LONG_PTR(GetMenuState(sub, 9, MF_BYCOMMAND)); }, LONG_PTR(MF_CHECKED)},
        {"unknown command", [&] { return LONG_PTR(EnableMenuItem(menu, 55, MF_GRAYED)); }, LONG_PTR(DWORD(-1))},
        {"a menu in itself", [&] { return LONG_PTR(AppendMenuW(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"x")); }, 0},
        {"delete by command in the submenu", [&] { return LONG_PTR(DeleteMenu(menu, 9, MF_BYCOMMAND)); }, 1},
        {"submenu now empty", [&] { return LONG_PTR(GetMenuItemCount(sub)); }, 0},
        {"delete the submenu entry", [&] { return LONG_PTR(DeleteMenu(menu, 2, MF_BYPOSITION)); }, 1},
        {"the submenu went with it", [&] { return LONG_PTR(IsMenu(sub)); }, 0},
        {"position outside", [&] { return LONG_PTR(DeleteMenu(menu, 5, MF_BYPOSITION)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.expected);
    }
    // A label longer than the reader's buffer comes back cut.
    const std::wstring longText(600, L'x');
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    // The structure has one pointer for reading and writing, so the const must be cast away;
    // setting the text only reads it.
    info.dwTypeData = const_cast<LPWSTR>(longText.c_str());
    ASSERT_TRUE(SetMenuItemInfoW(menu, 0, TRUE, &info));
    wchar_t buffer[512];
    info.dwTypeData = buffer;
    // The room includes the closing zero: of 600 characters 510 fit, and the zero takes the 511th
    // place. Afterwards cch holds the 510 without the zero.
    info.cch = 511;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(info.cch, 510u);
    EXPECT_EQ(std::wstring(buffer).size(), 510u);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

TEST(Win32Menus, TheMenuBarTakesItsRoomAboveTheClientArea)
{
    Frame f;
    RECT withBar;
    GetClientRect(f.top, &withBar);
    POINT origin{0, 0};
    ClientToScreen(f.top, &origin);
    g_log.clear();
    // Null takes the bar off, while the window's outer frame stays where it is. The client area
    // gains the bar's height at its top.
    SetMenu(f.top, nullptr);
    RECT without;
    GetClientRect(f.top, &without);
    POINT originWithout{0, 0};
    ClientToScreen(f.top, &originWithout);
    // A client rectangle starts at 0, so bottom is its height. It must grow by the same amount by
    // which the origin below moves up.
    EXPECT_EQ(without.bottom - withBar.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(origin.y - originWithout.y, GetSystemMetrics(SM_CYMENU)) << "the client area starts below the bar";
    EXPECT_FALSE(MenuWidget(f.bar)) << "no strip without a menu";
    EXPECT_TRUE(IsMenu(f.bar)) << "taking the bar off does not destroy it";
    // A bar that was taken off can be set again, and its strip comes back with it.
    SetMenu(f.top, f.bar);
    EXPECT_TRUE(MenuWidget(f.bar));
}

TEST(Win32Menus, TheMenuLoopTellsItsOwnerInWindowsOrder)
{
    Frame f;
    const auto h = [](HMENU m) { return reinterpret_cast<LPARAM>(m); };
    const auto wh = [](HMENU m) { return reinterpret_cast<WPARAM>(m); };
    // A highlight message with item 0, flags 0xFFFF and a null menu tells the owner that the menu
    // has closed.
    const WPARAM closed = MAKEWPARAM(0, 0xFFFF);
    struct Action
    {
        const char* what;
        std::function<void()> start;  // what a person does to open the menu
        std::function<void()> inLoop; // ... and inside it
        // The complete log in order. If it ends with WM_COMMAND, the action chooses an entry, and
        // the loop below waits for that message.
        std::vector<Seen> expected;
    };
    // Takes the answer of TrackPopupMenu out of the lambdas. It must outlive the table, which
    // holds references to it and to f.
    UINT returned = 0;
    // WM_MENUSELECT names a command by its id but an entry with a submenu by its position, so the
    // export entry appears as 3 and its child as 103. Popups close from the inside out. WM_COMMAND
    // comes only after WM_EXITMENULOOP, so the owner never handles a command while the menu is
    // still open.
    const std::vector<Action> actions = {
        {"Alt+D, Down, Down, Right, Return: an entry of a submenu by keys",
         [&] { QTest::keyClick(f.widget(), Qt::Key_D, Qt::AltModifier); },
         [&] {
             // Opened by key, the popup already highlights 101, so the first Down reaches 102. A
             // grey entry can be highlighted, only not chosen.
             key(Qt::Key_Down);
             // From position 1 the highlight jumps over the separator at 2 to the submenu at 3.
             key(Qt::Key_Down);
             // Opens the submenu and highlights its first entry in one step, hence the two
             // messages for exportMenu in a row.
             key(Qt::Key_Right);
             key(Qt::Key_Return);
         },
         {{WM_SYSCOMMAND, SC_KEYMENU, 'd'},
          {WM_ENTERMENULOOP, FALSE, 0},
          {WM_INITMENU, wh(f.bar), 0},
          {WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE), h(f.bar)},
          {WM_INITMENUPOPUP, wh(f.file), MAKELPARAM(0, FALSE)},
          {WM_MENUSELECT, MAKEWPARAM(101, MF_HILITE), h(f.file)},
          {WM_MENUSELECT, MAKEWPARAM(102, MF_HILITE | MF_GRAYED | MF_DISABLED), h(f.file)},
          {WM_MENUSELECT, MAKEWPARAM(3, MF_HILITE | MF_POPUP), h(f.file)},
          {WM_INITMENUPOPUP, wh(f.exportMenu), MAKELPARAM(3, FALSE)},
          {WM_MENUSELECT, MAKEWPARAM(103, MF_HILITE), h(f.exportMenu)},
          {WM_UNINITMENUPOPUP, wh(f.exportMenu), 0},
          {WM_UNINITMENUPOPUP, wh(f.file), 0},
          {WM_MENUSELECT, closed, 0},
          {WM_EXITMENULOOP, FALSE, 0},
          {WM_COMMAND, MAKEWPARAM(103, 0), 0}}},
        {"a click on the bar, a click on an entry",
         [&] { clickEntry(f.bar, 1); },
         [&] { clickEntry(f.edit, 1); },
         {{WM_SYSCOMMAND, SC_MOUSEMENU, kAny},
          {WM_ENTERMENULOOP, FALSE, 0},
          {WM_INITMENU, wh(f.bar), 0},
          {WM_MENUSELECT, MAKEWPARAM(1, MF_POPUP | MF_HILITE | MF_MOUSESELECT), h(f.bar)},
          {WM_INITMENUPOPUP, wh(f.edit), MAKELPARAM(1, FALSE)},
          {WM_MENUSELECT, MAKEWPARAM(105, MF_HILITE | MF_MOUSESELECT), h(f.edit)},
          {WM_UNINITMENUPOPUP, wh(f.edit), 0},
          {WM_MENUSELECT, closed, 0},
          {WM_EXITMENULOOP, FALSE, 0},
          {WM_COMMAND, MAKEWPARAM(105, 0), 0}}},
        {"Alt alone, Right, Escape: the bar only, nothing chosen",
         [&] { QTest::keyClick(f.widget(), Qt::Key_Alt); },
         [&] {
             // Moves along the bar from entry 0 to 1. No popup is open, so none opens here either,
             // and the expected list has no WM_INITMENUPOPUP.
             key(Qt::Key_Right);
             key(Qt::Key_Escape);
         },
         {{WM_SYSCOMMAND, SC_KEYMENU, 0},
          {WM_ENTERMENULOOP, FALSE, 0},
          {WM_INITMENU, wh(f.bar), 0},
          {WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_HILITE), h(f.bar)},
          {WM_MENUSELECT, MAKEWPARAM(1, MF_POPUP | MF_HILITE), h(f.bar)},
          {WM_MENUSELECT, closed, 0},
          {WM_EXITMENULOOP, FALSE, 0}}},
        {"a popup that returns its choice and notifies nothing but highlights",
         [&] { returned = UINT(TrackPopupMenu(f.edit, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, 60, 80, 0, f.top, nullptr)); },
         [&] { clickEntry(f.edit, 0, Qt::RightButton); },
         {{WM_ENTERMENULOOP, TRUE, 0},
          {WM_MENUSELECT, MAKEWPARAM(104, MF_HILITE | MF_CHECKED | MF_MOUSESELECT), h(f.edit)},
          {WM_MENUSELECT, closed, 0},
          {WM_EXITMENULOOP, TRUE, 0}}},
        {"a popup with notifications, closed by a click outside",
         [&] { returned = UINT(TrackPopupMenu(f.edit, 0, 60, 80, 0, f.top, nullptr)); },
         [&] { QTest::mouseClick(f.widget(), Qt::LeftButton, {}, QPoint(390, 290)); },
         {{WM_ENTERMENULOOP, TRUE, 0},
          {WM_INITMENU, wh(f.edit), 0},
          {WM_INITMENUPOPUP, wh(f.edit), MAKELPARAM(0, FALSE)},
          {WM_UNINITMENUPOPUP, wh(f.edit), 0},
          {WM_MENUSELECT, closed, 0},
          {WM_EXITMENULOOP, TRUE, 0}}},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        // Drops what the set-up of the window or the action before has left, since the whole log
        // is compared.
        g_log.clear();
        returned = 0;
        bool hookRan = false;
        // A menu call returns only when its loop has ended, so the keys and clicks inside the menu
        // have to come from this hook. hookRan tells a loop that ran from one that never started.
        SetMenuLoopHook([&] {
            hookRan = true;
            a.inLoop();
        });
        a.start();
        // The chosen command is posted: it arrives once the loop is left.
        const bool choice = a.expected.back().message == WM_COMMAND;
        // Without a choice there is nothing to wait for. The one round of events still lets a
        // message that was posted wrongly arrive and spoil the comparison.
        if (choice)
            waitFor([] { return !g_log.empty() && g_log.back().message == WM_COMMAND; }, 3000);
        else
            QCoreApplication::processEvents();
        EXPECT_TRUE(hookRan);
        EXPECT_FALSE(OpenPopupMenu()) << "the loop has ended";
        // The lengths are compared first, so the index below is valid in both lists. The loop
        // stops at the first difference.
        bool same = g_log.size() == a.expected.size();
        for (size_t i = 0; same && i < g_log.size(); ++i)
            same = g_log[i].message == a.expected[i].message && g_log[i].wParam == a.expected[i].wParam &&
                   (a.expected[i].lParam == kAny || g_log[i].lParam == a.expected[i].lParam);
        EXPECT_TRUE(same) << "got\n"
                          << describe(g_log) << "expected\n"
                          << describe(a.expected);
    }
    EXPECT_EQ(returned, 0u) << "the last popup closed without choice";
}

TEST(Win32Menus, TrackPopupMenuReturnsTheChosenCommand)
{
    Frame f;
    // Here the answer of the call is tested, not the messages. An expected 0 means that the menu
    // closed without a choice.
    const struct
    {
        const char* what;
        std::function<void()> inLoop;
        UINT expected;
    } cases[] = {
        {"mnemonic of a grey entry chooses nothing, Escape closes", [] { key(Qt::Key_F); key(Qt::Key_Escape); }, 0},
        {"Up wraps to the last entry", [] { key(Qt::Key_Up); key(Qt::Key_Right); key(Qt::Key_Return); }, 103},
        {"mnemonic", [] { key(Qt::Key_N); }, 101},
        {"a click", [&] { clickEntry(f.file, 0); }, 101},
        {"a click on a grey entry, then Escape", [&] { clickEntry(f.file, 1); key(Qt::Key_Escape); }, 0},
    };
    // Two cases traced: F belongs to the grey 102, so the menu stays open and needs the Escape. A
    // popup opened by the call highlights nothing at first, so Up goes to the last entry, the
    // export submenu at position 3; Right opens it and Return takes 103.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetMenuLoopHook(c.inLoop);
        // TPM_RETURNCMD makes the call answer the id itself, so the test does not have to wait for
        // a WM_COMMAND.
        EXPECT_EQ(UINT(TrackPopupMenu(f.file, TPM_RETURNCMD | TPM_NONOTIFY, 50, 50, 0, f.top, nullptr)), c.expected);
    }
    // The hook still refers to f and the table, which end with this test.
    SetMenuLoopHook({});
    // No menu has this handle. The call must come back with 0 at once, as no hook is left that
    // would close a menu.
    EXPECT_EQ(TrackPopupMenu(reinterpret_cast<HMENU>(quintptr(4)), TPM_RETURNCMD, 0, 0, 0, f.top, nullptr), 0)
        << "an unknown menu shows nothing";
}

// A menu of more entries than the screen is high shows a part of them between
// scroll strips; keys, the wheel and the mouse resting on a strip bring every
// entry into view, where it can be chosen.
TEST(Win32Menus, AMenuTallerThanTheScreenScrollsSoEveryEntryStaysReachable)
{
    Frame f;
    // This menu is not part of the bar, so the destructor of Frame does not reach it and the test
    // destroys it itself.
    HMENU orders = CreatePopupMenu();
    // The ids run from 1000 to 1149, so position and id can be worked out from each other and 0 is
    // never a real choice.
    constexpr int kCount = 150;
    for (int i = 0; i < kCount; ++i)
        AppendMenuW(orders, MF_STRING, UINT_PTR(1000 + i), QStringLiteral("Auftrag %1").arg(i).toStdWString().c_str());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // True only if the entry's whole rectangle lies inside the popup; one cut off at the edge does
    // not count.
    const auto shownWhole = [&](int position) {
        return MenuWidget(orders)->rect().contains(MenuItemRect(orders, position));
    };
    const auto wheelDown = [&] {
        QWidget* popup = MenuWidget(orders);
        const QPoint at = popup->rect().center();
        // One notch of a wheel is 120, and a negative value turns it towards the user, so this is
        // five notches down in the middle of the popup.
        QWheelEvent wheel(at, popup->mapToGlobal(at), QPoint(), QPoint(0, -120 * 5), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Delivered within the call, so the caller can check the new positions right afterwards.
        QApplication::sendEvent(popup, &wheel);
    };
    // Measured inside the hook, because the popup's widget exists only while the menu is shown,
    // and checked after the loop.
    int height = 0;
    bool lastHidden = false;
    // Which entry ends up last in view depends on the screen and the font, so the id is noted at
    // the click and compared with the answer of the call.
    UINT clicked = 0;
    // Scrolls, then clicks the last entry shown, which must be one that did
    // not fit at first; back on the entries, the scrolling stops.
    const auto scrollThenChooseLastShown = [&](const std::function<void(const QRect&)>& scroll) {
        // Becomes the first position that is not shown whole. If 0 to 39 fit, fit is 40, and the
        // entry clicked later must be at 40 or beyond.
        int fit = 0;
        while (shownWhole(fit))
            ++fit;
        // Hands over where entry 0 was before the scrolling, so the caller can tell how far the
        // entries have moved.
        scroll(MenuItemRect(orders, 0));
        // Searches back from the end for the last entry in full view. Stopping at 0 keeps the
        // position valid even if none is.
        int position = kCount - 1;
        while (position > 0 && !shownWhole(position))
            --position;
        EXPECT_GE(position, fit) << "an entry that did not fit at first";
        clicked = UINT(1000 + position);
        clickEntry(orders, position);
    };
    const struct
    {
        const char* how;
        std::function<void()> inLoop;
        UINT expected;
    } cases[] = {
        {"End, then Return", [&] {
             // Jumps to position 149, which must both scroll into view and get the highlight, as
             // Return then has to choose 1149.
             key(Qt::Key_End);
             EXPECT_TRUE(shownWhole(kCount - 1)) << "the last entry came into view";
             key(Qt::Key_Return);
         },
         UINT(1000 + kCount - 1)},
        {"the wheel, then a click", [&] {
             scrollThenChooseLastShown([&](const QRect& first) {
                 wheelDown();
                 EXPECT_LT(MenuItemRect(orders, 0).top(), first.top()) << "the entries moved up";
             });
         },
         0},
        {"resting on the lower strip, then a click", [&] {
             QWidget* popup = MenuWidget(orders);
             height = popup->height();
             // Taken before any scrolling. Later the last entry might be in view and the check
             // would say nothing.
             lastHidden = !shownWhole(kCount - 1);
             scrollThenChooseLastShown([&](const QRect& first) {
                 // The mouse is moved once, to 4 pixels above the lower edge, and then stays. All
                 // further movement must come from the menu itself.
                 QTest::mouseMove(popup, QPoint(popup->width() / 2, popup->height() - 4));
                 // Waits until entry 0 has moved up by five times its height, so a single step of
                 // scrolling is not enough.
                 EXPECT_TRUE(waitFor([&] { return MenuItemRect(orders, 0).top() <= first.top() - 5 * first.height(); }))
                     << "the entries move while the mouse rests on the strip";
             });
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetMenuLoopHook(c.inLoop);
        const UINT chosen = UINT(TrackPopupMenu(orders, TPM_RETURNCMD | TPM_NONOTIFY, 50, 50, 0, f.top, nullptr));
        // A 0 in the table means that the entry was picked during the loop, so the answer must be
        // the id noted in clicked.
        EXPECT_EQ(chosen, c.expected ? c.expected : clicked);
    }
    SetMenuLoopHook({});
    // The height was taken from the popup in the last case and includes its scroll strips.
    EXPECT_LE(height, area.height()) << "never taller than the screen";
    EXPECT_TRUE(lastHidden) << "the menu did not fit, so it scrolls";
    DestroyMenu(orders);
}
