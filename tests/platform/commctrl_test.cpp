// The tool bar and status bar controls: their messages by a table, clicks and
// drop-downs as the parent hears them, and custom and owner drawing asked of
// the parent in Windows' order.
#include <platform/commctrl.h>
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include "../support/testsupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One message as the parent heard it. Fields that do not apply to the message stay 0, so records
// of different kinds fit in one list and keep their common order.
struct Heard
{
    UINT message;
    UINT code;   // WM_NOTIFY's code, WM_COMMAND's id, WM_DRAWITEM's part
    DWORD stage; // custom draw stage
};
std::vector<Heard> g_heard;
// What parentProc answers to CDDS_PREPAINT, which decides whether the bar goes on to ask about
// single items. A test that changes it sets it back to 0 for the next one.
LRESULT g_prepaintAnswer = 0;

LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(l);
        // Fills in the text for a tool registered with LPSTR_TEXTCALLBACKW. It is a literal, so
        // the pointer stays good after the return; the cast is needed only because the field is
        // not const.
        if (hdr->code == TTN_GETDISPINFOW)
            reinterpret_cast<NMTTDISPINFOW*>(l)->lpszText = const_cast<LPWSTR>(L"Speichert den Auftrag");
        DWORD stage = 0;
        // Only this notification carries an NMCUSTOMDRAW behind the common header, so the code
        // must be checked before the cast.
        if (hdr->code == NM_CUSTOMDRAW)
            stage = reinterpret_cast<const NMCUSTOMDRAW*>(l)->dwDrawStage;
        g_heard.push_back({m, hdr->code, stage});
        // The test picks the answer for CDDS_PREPAINT. Every other stage gets
        // CDRF_NOTIFYPOSTPAINT, which at CDDS_ITEMPREPAINT requests the matching
        // CDDS_ITEMPOSTPAINT.
        if (hdr->code == NM_CUSTOMDRAW)
            return stage == CDDS_PREPAINT ? g_prepaintAnswer : CDRF_NOTIFYPOSTPAINT;
        return 0;
    }
    // Recorded only; the message still goes on to the default procedure.
    if (m == WM_COMMAND)
        g_heard.push_back({m, LOWORD(w), 0});
    if (m == WM_DRAWITEM) {
        g_heard.push_back({m, reinterpret_cast<const DRAWITEMSTRUCT*>(l)->itemID, 0});
        return TRUE;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND makeParent()
{
    static bool registered = false;
    // The name may be registered once per process, while each test makes its own parent; a failed
    // attempt is repeated on the next call.
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = L"CommonControlHost";
        // Windows takes a system colour index plus one in place of a real brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(COLOR_BTNFACE + 1));
        registered = RegisterClassW(&wc) != 0;
    }
    HWND h = CreateWindowExW(0, L"CommonControlHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 120, nullptr, nullptr,
                             nullptr, nullptr);
    // Waits for the window to be on screen, since the tests paint and click in it. A failure is
    // reported, but the handle is returned all the same.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(h)));
    return h;
}

// Builds one entry for TB_ADDBUTTONSW. A string of -1 means no text, and a state of 0 leaves out
// TBSTATE_ENABLED and so gives a disabled button.
TBBUTTON button(int id, BYTE style, int string = -1, BYTE state = TBSTATE_ENABLED)
{
    TBBUTTON b{};
    // For a separator this field is its width, here 10, and not an image index.
    b.iBitmap = style & BTNS_SEP ? 10 : I_IMAGENONE;
    b.idCommand = id;
    b.fsState = state;
    b.fsStyle = style;
    b.iString = string;
    return b;
}

// Takes the position in the bar, not the command id: TB_GETITEMRECT counts separators too.
// TB_GETRECT, used in the test below, takes the id instead.
QPoint centreOf(HWND bar, int index)
{
    RECT r{};
    SendMessageW(bar, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

TEST(Win32ToolBar, ButtonsAnswerTheirMessagesAndClicksReachTheParent)
{
    HWND parent = makeParent();
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST, 0, 0, 400, 40,
                               parent, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ASSERT_TRUE(bar);
    // With this style a BTNS_DROPDOWN button has an arrow section of its own, and a click there is
    // reported as TBN_DROPDOWN and not as a command.
    SendMessageW(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    // The texts are separated by a null and the list ends with two, the second being the literal's
    // own terminator. The answer is the index of the first new text, so "Neu" is 0 and the long
    // one is 1, as the buttons below use them.
    const LRESULT first = SendMessageW(bar, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(L"Neu\0Sichern unter einem langen Namen\0"));
    EXPECT_EQ(first, 0);
    // Positions 0 to 4, which the click table uses; the last button is disabled.
    const TBBUTTON buttons[] = {button(101, BTNS_AUTOSIZE, 0), button(0, BTNS_SEP), button(102, BTNS_BUTTON, 1),
                                button(103, BTNS_DROPDOWN, -1), button(104, BTNS_BUTTON, -1, 0)};
    ASSERT_TRUE(SendMessageW(bar, TB_ADDBUTTONSW, 5, reinterpret_cast<LPARAM>(buttons)));
    // The rows run in order and build on each other: 101 is checked before it is asked about. The
    // width message packs minimum 40 and maximum 90 into one value. Deleting position 9 must fail,
    // which leaves all five buttons for the clicks.
    struct Row
    {
        UINT message;
        WPARAM w;
        LPARAM l;
        LRESULT expected;
    } rows[] = {
        {TB_BUTTONCOUNT, 0, 0, 5},
        {TB_COMMANDTOINDEX, 103, 0, 3},
        {TB_COMMANDTOINDEX, 999, 0, -1},
        {TB_ISBUTTONENABLED, 104, 0, 0},
        {TB_CHECKBUTTON, 101, MAKELONG(TRUE, 0), TRUE},
        {TB_ISBUTTONCHECKED, 101, 0, 1},
        {TB_ENABLEBUTTON, 999, MAKELONG(TRUE, 0), FALSE},
        {TB_SETBUTTONWIDTH, 0, MAKELONG(40, 90), TRUE},
        {TB_DELETEBUTTON, 9, 0, FALSE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SendMessageW(bar, r.message, r.w, r.l), r.expected) << "message 0x" << std::hex << r.message;
    // The width range holds texts: the long one is cut to the maximum.
    RECT longText{};
    SendMessageW(bar, TB_GETRECT, 102, reinterpret_cast<LPARAM>(&longText));
    EXPECT_EQ(longText.right - longText.left, 90);
    // The mask names only the size, so 33 is the one value taken over and the zeros change
    // nothing. It lies below the minimum of 40, which shows that a fixed width is not held to the
    // range.
    TBBUTTONINFOW info{sizeof(TBBUTTONINFOW), TBIF_SIZE, 0, 0, 0, 0, 33, 0, nullptr, 0};
    SendMessageW(bar, TB_SETBUTTONINFOW, 102, reinterpret_cast<LPARAM>(&info));
    SendMessageW(bar, TB_GETRECT, 102, reinterpret_cast<LPARAM>(&longText));
    EXPECT_EQ(longText.right - longText.left, 33) << "a fixed width wins";

    QWidget* shown = QWidgetFromWindow(bar);
    const struct
    {
        const char* what;
        int index;
        std::vector<Heard> expected;
    } clicks[] = {
        {"a button", 0, {{WM_COMMAND, 101, 0}}},
        {"a separator", 1, {}},
        {"a drop-down's arrow", 3, {{WM_NOTIFY, TBN_DROPDOWN, 0}}},
        {"a disabled button", 4, {}},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        g_heard.clear();
        QPoint at = centreOf(bar, c.index);
        // The centre would hit the body of the button, so the point moves to 4 pixels inside the
        // right edge, where the arrow is.
        if (c.index == 3) {
            RECT r{};
            SendMessageW(bar, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
            at.setX(r.right - 4);
        }
        QTest::mouseClick(shown, Qt::LeftButton, {}, at);
        // A click can also cause repainting, and its custom draw questions are not part of what is
        // tested here.
        std::vector<Heard> clicksOnly;
        for (const Heard& h : g_heard)
            if (h.code != NM_CUSTOMDRAW)
                clicksOnly.push_back(h);
        // Stops on a different count, because the loop below indexes both lists together.
        ASSERT_EQ(clicksOnly.size(), c.expected.size());
        for (size_t i = 0; i < clicksOnly.size(); ++i) {
            EXPECT_EQ(clicksOnly[i].message, c.expected[i].message);
            EXPECT_EQ(clicksOnly[i].code, c.expected[i].code);
        }
    }
    DestroyWindow(parent);
}

TEST(Win32ToolBar, CustomDrawAsksTheParentPerStage)
{
    HWND parent = makeParent();
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 40, parent, nullptr, nullptr, nullptr);
    const TBBUTTON buttons[] = {button(101, BTNS_BUTTON), button(0, BTNS_SEP), button(102, BTNS_BUTTON)};
    SendMessageW(bar, TB_ADDBUTTONSW, 3, reinterpret_cast<LPARAM>(buttons));
    // The first answer ends the questions after CDDS_PREPAINT. The second brings a pair of item
    // stages for each of the two buttons and none for the separator between them. No
    // CDDS_POSTPAINT follows in either case, as neither answer asks for it.
    const struct
    {
        LRESULT prepaint;
        std::vector<DWORD> stages;
    } cases[] = {
        {CDRF_DODEFAULT, {CDDS_PREERASE, CDDS_PREPAINT}},
        {CDRF_NOTIFYITEMDRAW,
         {CDDS_PREERASE, CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT}},
    };
    for (const auto& c : cases) {
        g_prepaintAnswer = c.prepaint;
        g_heard.clear();
        // Paints at once, unlike update(), so all stages are recorded before they are read.
        QWidgetFromWindow(bar)->repaint();
        std::vector<DWORD> stages;
        for (const Heard& h : g_heard)
            if (h.code == NM_CUSTOMDRAW)
                stages.push_back(h.stage);
        EXPECT_EQ(stages, c.stages);
    }
    g_prepaintAnswer = 0;
    DestroyWindow(parent);
}

namespace {

// The answer backgroundProc gives in CDDS_PREERASE; it also decides whether the parent paints the
// bar itself.
LRESULT g_preEraseAnswer = 0;
std::vector<DWORD> g_eraseStages;

// A parent green above y 40 and red below it, as its own erase paints it; in
// CDDS_PREERASE it paints the bar blue when it answers that it erased it.
LRESULT backgroundProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(w);
        const RECT top{0, 0, 400, 40};
        const RECT rest{0, 40, 400, 120};
        // Made on the first erase and kept for later ones, so repeated painting does not create
        // further brushes.
        static HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        static HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
        FillRect(dc, &top, green);
        FillRect(dc, &rest, red);
        return 1;
    }
    if (m == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(l);
        g_eraseStages.push_back(cd->dwDrawStage);
        // Zero is CDRF_DODEFAULT: the later stages are recorded but left to the bar.
        if (cd->dwDrawStage != CDDS_PREERASE)
            return 0;
        static HBRUSH blue = CreateSolidBrush(RGB(0, 0, 220));
        // Paints only when the answer also tells the bar to skip its own erasing; otherwise the
        // blue would hide nothing but a mistake in the test's setup.
        if (g_preEraseAnswer & CDRF_SKIPDEFAULT)
            FillRect(cd->hdc, &cd->rc, blue);
        return g_preEraseAnswer;
    }
    return DefWindowProcW(h, m, w, l);
}

} // namespace

// A transparent bar shows its parent's background at its own place in the
// parent; any other bar the button face; a parent that erased the bar in
// CDDS_PREERASE keeps its own paint, and one that asks hears CDDS_POSTERASE.
TEST(Win32ToolBar, ItsBackgroundIsTheParentsWhenTransparent)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = backgroundProc;
    wc.lpszClassName = L"ToolBarBackgroundHost";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, L"ToolBarBackgroundHost", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 120, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(parent)));
    // Read at run time because the button face depends on the system's colours. It is taken apart
    // by channel below, since a COLORREF holds red in its lowest byte and QColor wants the parts
    // separately.
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    // The transparent bar starts at y 40, where the parent is red. Had the parent's background
    // been drawn without that offset, its green top strip would appear instead, so red proves the
    // right place as well as the right source.
    const struct
    {
        const char* what;
        DWORD style;
        LRESULT answer;
        QColor shown;
        bool postErase;
    } cases[] = {
        {"transparent", TBSTYLE_TRANSPARENT, CDRF_NOTIFYPOSTERASE, QColor(200, 0, 0), true},
        {"opaque", 0, CDRF_DODEFAULT, QColor(GetRValue(face), GetGValue(face), GetBValue(face)), false},
        {"erased by the parent", TBSTYLE_TRANSPARENT, CDRF_SKIPDEFAULT, QColor(0, 0, 220), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar for each case, because the style under test is given at creation.
        HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | c.style, 0, 40, 400,
                                   40, parent, nullptr, nullptr, nullptr);
        const TBBUTTON buttons[] = {button(101, BTNS_BUTTON)};
        SendMessageW(bar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(buttons));
        g_preEraseAnswer = c.answer;
        g_eraseStages.clear();
        const QImage shown = QWidgetFromWindow(bar)->grab().toImage();
        // The bar is 400 wide with one button at its left, so x 380 shows background only.
        EXPECT_EQ(shown.pixelColor(380, 20), c.shown) << "beside the buttons";
        // Only the count of this stage matters; the others are in the list too but are not
        // compared here.
        EXPECT_EQ(std::count(g_eraseStages.begin(), g_eraseStages.end(), CDDS_POSTERASE), c.postErase ? 1 : 0);
        DestroyWindow(bar);
    }
    g_preEraseAnswer = 0;
    DestroyWindow(parent);
}

TEST(Win32StatusBar, OwnerDrawnPartsAreDrawnByTheParent)
{
    HWND parent = makeParent();
    // CCS_NORESIZE keeps the given width of 400, on which the right edge checked below depends.
    HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE, 0, 90,
                               400, 24, parent, nullptr, nullptr, nullptr);
    // Right edges of the parts, not widths: part 1 runs from the end of part 0 to 200, and -1
    // stretches the last part to the end of the bar.
    const int edges[] = {100, 200, -1};
    EXPECT_TRUE(SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges)));
    // The low byte of wParam is the part, and the drawing type is combined with it. Parts 0 and 2
    // go to the parent, while part 1 holds a text the bar draws itself.
    SendMessageW(bar, SB_SETTEXTW, 0 | SBT_OWNERDRAW, 0);
    SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"Text"));
    SendMessageW(bar, SB_SETTEXTW, 2 | SBT_OWNERDRAW, 0);
    // The length is in the low word only; the high word carries the drawing type.
    EXPECT_EQ(LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 1, 0)), 4);
    RECT last{};
    ASSERT_TRUE(SendMessageW(bar, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&last)));
    // Part 1 ends at 200, and 2 pixels of gap give 202.
    EXPECT_EQ(last.left, 202) << "a gap after the previous part";
    EXPECT_EQ(last.right, 400) << "-1 reaches to the end";
    g_heard.clear();
    QWidgetFromWindow(bar)->repaint();
    std::vector<UINT> drawn;
    for (const Heard& h : g_heard)
        if (h.message == WM_DRAWITEM)
            drawn.push_back(h.code);
    // Ascending order, without part 1.
    EXPECT_EQ(drawn, (std::vector<UINT>{0, 2}));
    DestroyWindow(parent);
}

TEST(Win32ToolTip, ARestingMouseShowsTheOwnersTextAndAClickHidesIt)
{
    HWND parent = makeParent();
    HWND tool = CreateWindowExW(0, L"Button", L"OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, parent, nullptr, nullptr, nullptr);
    HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, L"", WS_POPUP | WS_BORDER, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // With this flag uId is the window handle of the tool and not a free number. TTF_SUBCLASS is
    // not set, so the tip sees the mouse only through the messages relayed below.
    info.uFlags = TTF_IDISHWND;
    // The window that gets the tip's notifications, here the parent that supplies the text.
    info.hwnd = parent;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.lpszText = LPSTR_TEXTCALLBACKW;
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // The window and the id together name the tool to look up; both must match what was added.
    TOOLINFOW read{};
    read.cbSize = sizeof read;
    read.hwnd = parent;
    read.uId = info.uId;
    ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.lpszText, LPSTR_TEXTCALLBACKW) << "the text is asked for each time";
    // Before any mouse message there is no current tool; the same question is answered with true
    // once the tip shows.
    EXPECT_FALSE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));

    g_heard.clear();
    // A made-up mouse message at (5, 5) within the button, so the test does not depend on the real
    // pointer.
    MSG move{tool, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, POINT{0, 0}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    // The tip shows only after the mouse has rested for a while, so its visibility is waited for,
    // with 3000 as the limit.
    ASSERT_TRUE(waitFor([&] { return IsWindowVisible(tip) != FALSE; }, 3000));
    std::vector<UINT> codes; // the tool tip's own (the button asks about its drawing too)
    for (const Heard& h : g_heard)
        if (h.code == TTN_GETDISPINFOW || h.code == TTN_SHOW || h.code == TTN_POP)
            codes.push_back(h.code);
    // The text is asked for before the tip is shown, and only once.
    EXPECT_EQ(codes, (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW}));
    EXPECT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, 0));
    MSG press{tool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5), 0, POINT{0, 0}};
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&press));
    // Checked without waiting: the tip must be hidden by the time the relayed press returns.
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(g_heard.back().code, TTN_POP);
    DestroyWindow(parent);
}
