// The window manager in the order Windows gives: clicks and focus, keys with
// and without Alt, the dialog keys through the message loop, disabled
// ancestors, show and update, moves and sizes, and timers. One table of
// actions on a small dialog, each with the messages it must bring.
#include <platform/qtwindow.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// One message as a window procedure got it. Both procedures log before they handle it, so a
// message sent while another is being handled stands after the one that caused it.
struct Seen
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
};
// Shared by dialogProc, controlSpy and mark(). The first test empties it between a case's prepare
// and its act, so creating the dialog and preparing it leave no trace in the comparison.
std::vector<Seen> g_log;
bool g_answerClicks = false; // the controls' subclass answers WM_LBUTTONDOWN itself
// The procedure each control had before spy() replaced it. controlSpy looks up every control here,
// so an entry must outlive its window.
std::map<HWND, WNDPROC> g_controlProcs;

constexpr UINT kMark = 0xFFFF; // a point in the action, written into the log

LRESULT dialogProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_log.push_back({h, m, w});
    return DefWindowProcW(h, m, w, l);
}

LRESULT controlSpy(HWND h, UINT m, WPARAM w, LPARAM l)
{
    g_log.push_back({h, m, w});
    // Returning here keeps the click from the control's own procedure, and with it the step that
    // takes the focus. WM_LBUTTONUP still goes through.
    if (m == WM_LBUTTONDOWN && g_answerClicks)
        return 0;
    return CallWindowProcW(g_controlProcs[h], h, m, w, l);
}

// Splits the log at a point between two calls. The entry has a null window, which a Step names
// through Dialog::none.
void mark()
{
    g_log.push_back({nullptr, kMark, 0});
}

// The message loop of a Windows program with a modeless dialog: every
// message goes to IsDialogMessageW first.
class DialogLoop : public QAbstractNativeEventFilter
{
public:
    HWND dialog = nullptr;
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override
    {
        // The type is tested first because only for that type is the pointer taken as an MSG.
        // Returning true ends the message there, so a key used by the dialog does not reach the
        // focused control as WM_KEYDOWN.
        return type == "windows_generic_MSG" && IsDialogMessageW(dialog, static_cast<MSG*>(message));
    }
};

// Runs again with the same names for each Dialog and in the timer test, so a repeated registration
// is normal and the result is not checked.
void registerClass(const wchar_t* name, HBRUSH background)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = dialogProc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    wc.style = CS_DBLCLKS;
    RegisterClassW(&wc);
}

// The dialog the cases act on, built afresh for each one so that focus, text, check marks and
// styles do not carry over. The order in which the controls are created is also their tab order:
// Tab goes from name to city.
struct Dialog
{
    HWND top, name, city, check, radio1, radio2, ok, cancel, pane, inner, sheet;
    // Stays null, so that a Step, which can only name a member of Dialog, can stand for the null
    // window of mark().
    HWND none = nullptr;
    DialogLoop loop;

    Dialog()
    {
        registerClass(L"OrderDialog", nullptr);
        // A class background may be a system colour's index plus one instead of a brush handle;
        // the one keeps colour 0 apart from "no brush". OrderDialog passes null and has no
        // background of its own.
        registerClass(L"OrderPane", reinterpret_cast<HBRUSH>(quintptr(COLOR_WINDOW + 1)));
        top = CreateWindowExW(0, L"OrderDialog", L"Kunde", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr,
                              nullptr, nullptr);
        // The numbers are id, x, y and width. The ids come back in the expected WM_COMMAND values:
        // 10 here is the 10 in MAKEWPARAM(10, EN_KILLFOCUS).
        name = control(L"Edit", L"secondxy", WS_TABSTOP, 10, 10, 10, 120);
        city = control(L"Edit", L"", WS_TABSTOP, 11, 140, 10, 120);
        check = control(L"Button", L"&Aktiv", WS_TABSTOP | BS_AUTOCHECKBOX, 12, 10, 40, 120);
        // WS_GROUP here and on the OK button bounds a group of radio1 and radio2, within which the
        // arrow keys move. Only radio1 is a tab stop.
        radio1 = control(L"Button", L"Bar", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 13, 10, 70, 120);
        radio2 = control(L"Button", L"Karte", BS_AUTORADIOBUTTON, 14, 140, 70, 120);
        ok = control(L"Button", L"OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 10, 100, 90);
        cancel = control(L"Button", L"Abbrechen", WS_TABSTOP, IDCANCEL, 110, 100, 90);
        pane = CreateWindowExW(0, L"OrderPane", L"", WS_CHILD | WS_VISIBLE, 10, 140, 260, 40, top, nullptr, nullptr, nullptr);
        // A child of pane, not of top, so control() cannot make it and it needs its own call to
        // spy(). The cases with a disabled ancestor disable pane and leave this window itself
        // enabled.
        inner = CreateWindowExW(0, L"Edit", L"innen", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 120, 24, pane,
                                reinterpret_cast<HMENU>(20), nullptr, nullptr);
        spy(inner);
        // Created without WS_VISIBLE, so that the ShowWindow case has a change to bring about. Its
        // size of 100 by 100 is what the move and frame cases start from. Its class procedure is
        // dialogProc, so it is logged without spy().
        sheet = CreateWindowExW(0, L"OrderPane", L"", WS_CHILD, 280, 140, 100, 100, top, nullptr, nullptr, nullptr);
        // Set before the filter is installed, so that the filter does not hand IsDialogMessageW a
        // null dialog.
        loop.dialog = top;
        QCoreApplication::instance()->installNativeEventFilter(&loop);
        QApplication::setActiveWindow(QWidgetFromWindow(top));
        // The window system shows a new top-level window when it gets to it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(top)));
        // The starting point for cases without a prepare step: they expect name to have the focus.
        SetFocus(name);
    }
    // The order matters. The filter goes first, so that no message is offered to a destroyed
    // dialog. The saved procedures go after DestroyWindow, because the controls still get messages
    // through controlSpy while they are destroyed.
    ~Dialog()
    {
        QCoreApplication::instance()->removeNativeEventFilter(&loop);
        DestroyWindow(top);
        g_controlProcs.clear();
        g_answerClicks = false;
    }
    // Makes a visible child of top, 24 high, and puts the spy on it. The id travels in the menu
    // parameter, as Win32 has it for child windows.
    HWND control(const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int width)
    {
        HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, width, 24, top,
                                 reinterpret_cast<HMENU>(quintptr(id)), nullptr, nullptr);
        spy(h);
        return h;
    }
    void spy(HWND h)
    {
        // Subclasses a window that already exists, so its creation messages are not logged. The
        // call returns the former procedure, which controlSpy needs to pass messages on.
        g_controlProcs[h] = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlSpy)));
    }
    // Keys as the keyboard sends them: to the window, which hands them to
    // the widget that has the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // With a modifier, keyClick also presses and releases the modifier key itself. That is why
        // the Alt and Shift cases expect VK_MENU and VK_SHIFT around the key.
        QTest::keyClick(QWidgetFromWindow(top)->windowHandle(), k, mods);
    }
    void click(HWND h)
    {
        // The point is in the control's own coordinates and lies inside even the smallest one,
        // which is 24 high.
        QTest::mouseClick(QControlFromWindow(h), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    QString text(HWND h)
    {
        // Holds 63 characters and the terminator; a longer text would be cut.
        wchar_t buffer[64];
        GetWindowTextW(h, buffer, 64);
        return QString::fromWCharArray(buffer);
    }
};

// Marks a Step whose wParam is not compared. A step that really expected this value could not be
// checked.
constexpr WPARAM kAny = WPARAM(-1);

// The window is a pointer to member because the table exists before any Dialog does. The test
// resolves it with d.*(e.who) once the handles are there.
struct Step
{
    HWND Dialog::*who;
    UINT message;
    WPARAM wParam = kAny;
};

// Run as prepare, clear the log, act, compare, check. prepare and check may be null. Messages
// outside watched are dropped; those inside must match expected in number, order and window, so an
// empty expected list means that none may come.
struct Case
{
    const char* what;
    std::function<void(Dialog&)> prepare;
    std::function<void(Dialog&)> act;
    std::set<UINT> watched;
    std::vector<Step> expected;
    std::function<void(Dialog&)> check;
};

// WM_COMMAND is left out, so the click cases need not list the edit fields' focus notifications.
const std::set<UINT> kFocusAndClicks{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KILLFOCUS, WM_SETFOCUS};
const std::set<UINT> kKeys{WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};
// WM_KEYDOWN is watched although the Tab case expects none: one that got past the dialog would
// fail the comparison. WM_KEYUP is expected, at whichever control has the focus by then.
const std::set<UINT> kDialogKeys{WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_KILLFOCUS, WM_SETFOCUS, EM_SETSEL, WM_COMMAND, BM_CLICK};
const std::set<UINT> kPositions{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};

void selectAll(Dialog& d)
{
    // From 0 to -1 selects the whole text, so a typed letter replaces it: "secondxy" becomes "f".
    // With Alt the text must survive even though it is selected.
    SendMessageW(d.name, EM_SETSEL, 0, -1);
}

// In key messages wParam is the virtual key, 'F' for the F key, while WM_CHAR carries the
// character, 'f' without Shift. In WM_COMMAND the low word is the control's id and the high word
// its notification code.
const Case kCases[] = {
    {"a click arrives before the control takes the focus", nullptr, [](Dialog& d) { d.click(d.city); }, kFocusAndClicks, {{&Dialog::city, WM_LBUTTONDOWN}, {&Dialog::name, WM_KILLFOCUS}, {&Dialog::city, WM_SETFOCUS}, {&Dialog::city, WM_LBUTTONUP}}, [](Dialog& d) { EXPECT_EQ(GetFocus(), d.city); }},
    {"a window procedure that answers the click keeps the focus where it is", [](Dialog&) { g_answerClicks = true; }, [](Dialog& d) { d.click(d.city); }, kFocusAndClicks, {{&Dialog::city, WM_LBUTTONDOWN}, {&Dialog::city, WM_LBUTTONUP}}, [](Dialog& d) { EXPECT_EQ(GetFocus(), d.name); }},
    {"a key without Alt types", selectAll, [](Dialog& d) { d.key(Qt::Key_F); }, kKeys, {{&Dialog::name, WM_KEYDOWN, 'F'}, {&Dialog::name, WM_CHAR, 'f'}, {&Dialog::name, WM_KEYUP, 'F'}}, [](Dialog& d) { EXPECT_EQ(d.text(d.name), QStringLiteral("f")); }},
    {"Alt+letter is a system key and types nothing", selectAll, [](Dialog& d) { d.key(Qt::Key_F, Qt::AltModifier); }, kKeys, {{&Dialog::name, WM_SYSKEYDOWN, VK_MENU}, {&Dialog::name, WM_SYSKEYDOWN, 'F'}, {&Dialog::name, WM_SYSCHAR, 'f'}, {&Dialog::name, WM_SYSKEYUP, 'F'}, {&Dialog::name, WM_KEYUP, VK_MENU}}, [](Dialog& d) { EXPECT_EQ(d.text(d.name), QStringLiteral("secondxy")); }},
    {"Alt alone is a system key down and up", nullptr, [](Dialog& d) { d.key(Qt::Key_Alt); }, kKeys, {{&Dialog::name, WM_SYSKEYDOWN, VK_MENU}, {&Dialog::name, WM_SYSKEYUP, VK_MENU}}, nullptr},
    {"Tab moves to the next tab stop, the key goes no further", nullptr, [](Dialog& d) { d.key(Qt::Key_Tab); }, kDialogKeys, {{&Dialog::city, EM_SETSEL}, {&Dialog::name, WM_KILLFOCUS}, {&Dialog::top, WM_COMMAND, MAKEWPARAM(10, EN_KILLFOCUS)}, {&Dialog::city, WM_SETFOCUS}, {&Dialog::top, WM_COMMAND, MAKEWPARAM(11, EN_SETFOCUS)}, {&Dialog::city, WM_KEYUP, VK_TAB}}, [](Dialog& d) { EXPECT_EQ(GetFocus(), d.city); }},
    {"Shift+Tab moves back", [](Dialog& d) { SetFocus(d.city); }, [](Dialog& d) { d.key(Qt::Key_Tab, Qt::ShiftModifier); }, kDialogKeys, {{&Dialog::city, WM_KEYDOWN, VK_SHIFT}, {&Dialog::name, EM_SETSEL}, {&Dialog::city, WM_KILLFOCUS}, {&Dialog::top, WM_COMMAND, MAKEWPARAM(11, EN_KILLFOCUS)}, {&Dialog::name, WM_SETFOCUS}, {&Dialog::top, WM_COMMAND, MAKEWPARAM(10, EN_SETFOCUS)}, {&Dialog::name, WM_KEYUP, VK_TAB}, {&Dialog::name, WM_KEYUP, VK_SHIFT}}, [](Dialog& d) { EXPECT_EQ(GetFocus(), d.name); }},
    {"an arrow key moves within the group and chooses the radio button", [](Dialog& d) { SetFocus(d.radio1); }, [](Dialog& d) { d.key(Qt::Key_Down); }, kDialogKeys, {{&Dialog::radio1, WM_KILLFOCUS}, {&Dialog::radio2, WM_SETFOCUS}, {&Dialog::radio2, BM_CLICK}, {&Dialog::top, WM_COMMAND, MAKEWPARAM(14, BN_CLICKED)}, {&Dialog::radio2, WM_KEYUP, VK_DOWN}}, [](Dialog& d) {
         EXPECT_EQ(SendMessageW(d.radio2, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
         EXPECT_EQ(SendMessageW(d.radio1, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED)); }},
    {"Return in a field presses the default button", nullptr, [](Dialog& d) { d.key(Qt::Key_Return); }, kDialogKeys, {{&Dialog::top, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)}, {&Dialog::name, WM_KEYUP, VK_RETURN}}, nullptr},
    {"Return on a push button presses that button", [](Dialog& d) { SetFocus(d.cancel); }, [](Dialog& d) { d.key(Qt::Key_Return); }, kDialogKeys, {{&Dialog::top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)}, {&Dialog::cancel, WM_KEYUP, VK_RETURN}}, nullptr},
    {"Escape presses IDCANCEL", nullptr, [](Dialog& d) { d.key(Qt::Key_Escape); }, kDialogKeys, {{&Dialog::top, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)}, {&Dialog::name, WM_KEYUP, VK_ESCAPE}}, nullptr},
    {"Alt and a mnemonic press the control marked with &", nullptr, [](Dialog& d) { d.key(Qt::Key_A, Qt::AltModifier); }, {WM_SYSCHAR, BM_CLICK, WM_COMMAND, WM_SETFOCUS}, {{&Dialog::top, WM_COMMAND, MAKEWPARAM(10, EN_KILLFOCUS)}, {&Dialog::check, WM_SETFOCUS}, {&Dialog::check, BM_CLICK}, {&Dialog::top, WM_COMMAND, MAKEWPARAM(12, BN_CLICKED)}}, [](Dialog& d) { EXPECT_EQ(SendMessageW(d.check, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED)); }},
    {"a disabled ancestor passes the mouse over to the window below it", [](Dialog& d) { EnableWindow(d.pane, FALSE); }, [](Dialog& d) { d.click(d.inner); }, kFocusAndClicks, {{&Dialog::top, WM_LBUTTONDOWN}, {&Dialog::top, WM_LBUTTONUP}}, [](Dialog& d) { EXPECT_EQ(GetFocus(), d.name); }},
    {"a disabled ancestor keeps the keys from its controls",
     [](Dialog& d) {
         // The focus goes in before pane is disabled, so the key has a target inside pane that the
         // disabled state must shield.
         SetFocus(d.inner);
         EnableWindow(d.pane, FALSE);
     },
     [](Dialog& d) { d.key(Qt::Key_X); },
     kKeys,
     {},
     [](Dialog& d) { EXPECT_EQ(d.text(d.inner), QStringLiteral("innen")); }},
    {"UpdateWindow right after ShowWindow paints before it returns", nullptr, [](Dialog& d) {
         ShowWindow(d.sheet, SW_SHOW);
         // The marks fence in UpdateWindow. A paint already done by ShowWindow would stand before
         // the first mark, and one left to the event loop would not stand between the two.
         mark();
         UpdateWindow(d.sheet);
         mark();
     },
     {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_PAINT, WM_ERASEBKGND, kMark},
     {{&Dialog::sheet, WM_SHOWWINDOW, TRUE}, {&Dialog::sheet, WM_WINDOWPOSCHANGING}, {&Dialog::sheet, WM_WINDOWPOSCHANGED}, {&Dialog::none, kMark}, {&Dialog::sheet, WM_PAINT}, {&Dialog::sheet, WM_ERASEBKGND}, {&Dialog::none, kMark}},
     nullptr},
    {"a move alone asks for no client area", nullptr, [](Dialog& d) { SetWindowPos(d.sheet, nullptr, 250, 150, 100, 100, SWP_NOZORDER); }, kPositions, {{&Dialog::sheet, WM_WINDOWPOSCHANGING}, {&Dialog::sheet, WM_WINDOWPOSCHANGED}, {&Dialog::sheet, WM_MOVE}}, nullptr},
    {"a size asks for the client area before the change is reported", nullptr, [](Dialog& d) { SetWindowPos(d.sheet, nullptr, 0, 0, 120, 90, SWP_NOZORDER | SWP_NOMOVE); }, kPositions, {{&Dialog::sheet, WM_WINDOWPOSCHANGING}, {&Dialog::sheet, WM_NCCALCSIZE, TRUE}, {&Dialog::sheet, WM_WINDOWPOSCHANGED}, {&Dialog::sheet, WM_SIZE}}, nullptr},
    {"MoveWindow moves and sizes", nullptr, [](Dialog& d) { MoveWindow(d.sheet, 200, 150, 150, 80, TRUE); }, kPositions, {{&Dialog::sheet, WM_WINDOWPOSCHANGING}, {&Dialog::sheet, WM_NCCALCSIZE, TRUE}, {&Dialog::sheet, WM_WINDOWPOSCHANGED}, {&Dialog::sheet, WM_MOVE}, {&Dialog::sheet, WM_SIZE}}, nullptr},
    {"a changed frame asks for the client area without a size", nullptr, [](Dialog& d) {
         // The new style bit takes effect on the client area only with the SWP_FRAMECHANGED call
         // that follows. Its zeros for place and size are ignored because of SWP_NOMOVE and
         // SWP_NOSIZE.
         SetWindowLongPtrW(d.sheet, GWL_STYLE, GetWindowLongPtrW(d.sheet, GWL_STYLE) | LONG_PTR(WS_BORDER));
         SetWindowPos(d.sheet, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED); }, kPositions, {{&Dialog::sheet, WM_WINDOWPOSCHANGING}, {&Dialog::sheet, WM_NCCALCSIZE, TRUE}, {&Dialog::sheet, WM_WINDOWPOSCHANGED}}, [](Dialog& d) {
         RECT client;
         GetClientRect(d.sheet, &client);
         // The client area starts at 0, so right is its width: 100 less one pixel on the left and
         // one on the right is 98.
         EXPECT_EQ(client.right, 98) << "the border takes its pixel on each side"; }},
};

} // namespace

TEST(Win32Order, EachActionBringsTheMessagesWindowsSends)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Dialog d;
        if (c.prepare)
            c.prepare(d);
        g_log.clear();
        c.act(d);
        std::vector<std::pair<HWND, UINT>> seen;
        std::vector<std::pair<HWND, UINT>> expected;
        // Counts the watched messages met so far, and so is the index of the Step the next one is
        // held against.
        size_t step = 0;
        bool paramsMatch = true;
        for (const Seen& s : g_log) {
            if (!c.watched.count(s.message))
                continue;
            seen.push_back({s.hwnd, s.message});
            // The bound matters when more messages come than expected; the surplus is then
            // reported by the comparison of the lists. After a missing or extra message the
            // indices are shifted, so a wParam failure may only follow from that one.
            if (step < c.expected.size() && c.expected[step].wParam != kAny && s.wParam != c.expected[step].wParam)
                paramsMatch = false;
            ++step;
        }
        for (const Step& e : c.expected)
            expected.push_back({d.*(e.who), e.message});
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(paramsMatch) << "a message carries another wParam than Windows gives";
        if (c.check)
            c.check(d);
    }
}

namespace {
// Ticks delivered to a callback, as window and timer id. Thread timers appear with a null window.
std::vector<std::pair<HWND, UINT_PTR>> g_ticks;
void tick(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    g_ticks.push_back({hwnd, id});
}
// Kills its timer while that timer's own callback is still running, the case the second test is
// after.
void tickOnce(HWND hwnd, UINT, UINT_PTR id, DWORD)
{
    g_ticks.push_back({hwnd, id});
    EXPECT_TRUE(KillTimer(hwnd, id)) << "a timer is killed from its own tick";
}
long ticksOf(HWND hwnd, UINT_PTR id)
{
    return long(std::count(g_ticks.begin(), g_ticks.end(), std::make_pair(hwnd, id)));
}
// Counts the ticks of a timer set without a callback: they arrive as WM_TIMER at dialogProc and so
// in g_log, not in g_ticks.
long timerMessages(HWND hwnd, WPARAM id)
{
    long n = 0;
    for (const Seen& s : g_log)
        n += s.hwnd == hwnd && s.message == WM_TIMER && s.wParam == id;
    return n;
}
} // namespace

TEST(Win32Order, ThreadTimersTickUntilKilledAndTimersMayKillThemselves)
{
    // Registered here too, so that this test also runs without the one before it.
    registerClass(L"OrderDialog", nullptr);
    HWND host = CreateWindowExW(0, L"OrderDialog", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_ticks.clear();
    g_log.clear();
    // Without a window the id passed in does not name the timer; the returned number is the one to
    // count and kill by.
    const UINT_PTR thread = SetTimer(nullptr, 0, 10, tick);
    ASSERT_NE(thread, 0u);
    // Two ticks show that the timer repeats by itself.
    ASSERT_TRUE(waitFor([&] { return ticksOf(nullptr, thread) >= 2; }, 5000));
    // A thread timer keeps its number when set again; an unknown number is
    // replaced by one of the window manager's.
    EXPECT_EQ(SetTimer(nullptr, thread, 10, tick), thread);
    const UINT_PTR other = SetTimer(nullptr, 4711, 10, tick);
    EXPECT_NE(other, UINT_PTR(4711));
    EXPECT_TRUE(KillTimer(nullptr, other));
    EXPECT_TRUE(KillTimer(nullptr, thread));
    EXPECT_FALSE(KillTimer(nullptr, thread)) << "a killed timer is gone";
    // Taken after the kill and compared again further down, once the event loop has run long
    // enough for late ticks to show.
    const long threadTicks = ticksOf(nullptr, thread);

    // With a window the caller's id is kept, 7 here. The null callback sends the ticks to the
    // window as WM_TIMER.
    ASSERT_EQ(SetTimer(host, 7, 10, nullptr), 7u);
    ASSERT_EQ(SetTimer(host, 8, 10, tickOnce), 8u);
    // Timer 7 serves as the clock: it has the same interval as timer 8, so three of its ticks
    // leave room for a second tick of 8 if killing itself had failed.
    ASSERT_TRUE(waitFor([&] { return timerMessages(host, 7) >= 3; }, 5000));
    EXPECT_EQ(ticksOf(nullptr, thread), threadTicks) << "the killed thread timer stays silent";
    // Set and killed with no event loop run in between, so it had no chance to tick.
    EXPECT_EQ(ticksOf(nullptr, other), 0);
    EXPECT_EQ(ticksOf(host, 8), 1) << "the timer that killed itself ticked once";
    EXPECT_FALSE(KillTimer(host, 8));
    EXPECT_TRUE(KillTimer(host, 7));
    DestroyWindow(host);
    EXPECT_FALSE(KillTimer(host, 7)) << "a dead window has no timers";
}
