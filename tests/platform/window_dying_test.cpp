// Windows that die while the window layer still holds their record: in the
// middle of a placement (alone or in a batch), while a control that waits for
// its first use makes its Qt control, and while a control is drawn anew and
// asks its parent for colours. What died is gone, its widgets are freed, and
// what lives on is where it was put.
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "../support/testsupport.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dyingwindows {

// When `hearer` gets `message` (for WM_COMMAND: with notification `code`),
// `victim` dies: destroyed, or its widget deleted as Qt deletes a child
// whose parent goes.
struct Plan
{
    HWND hearer = nullptr;
    UINT message = 0;
    // -1 accepts the message whatever its wParam; 0 or more must equal the notification code in
    // its high word.
    int code = -1;
    HWND victim = nullptr;
    bool byWidget = false;
    // True means there is nothing to do, so a default plan is harmless. A test arms a plan by
    // setting this to false and afterwards checks that it turned true, which proves that the death
    // really took place.
    bool done = true;
};
Plan g_plan;

// A report of a new place or size as it arrived. For WM_MOVE lParam packs the client area's x in
// the low word and its y in the high word.
struct Heard
{
    HWND hwnd;
    UINT message;
    LPARAM lParam;
};
std::vector<Heard> g_heard; // WM_MOVE and WM_SIZE
// Set to zero by a test before it paints; shows that a control still asks its parent for colours.
int g_colourQuestions = 0;

// Procedure of the test windows, also called at the end of moverProc. It notes the message first,
// then carries out an armed plan if this is the awaited moment, and leaves the rest to the default
// handling.
LRESULT dyingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Noted before the plan runs, so a window that dies in its own WM_MOVE or WM_SIZE still leaves
    // that one report behind.
    if (m == WM_MOVE || m == WM_SIZE)
        g_heard.push_back({h, m, l});
    // The colour messages have consecutive numbers from the message box to the static control, so
    // a range test covers them.
    if (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC)
        ++g_colourQuestions;
    if (!g_plan.done && h == g_plan.hearer && m == g_plan.message &&
        (g_plan.code < 0 || HIWORD(w) == g_plan.code)) {
        // Marked before the killing: destroying a window sends further messages through this
        // procedure, and the plan must not run a second time from inside itself.
        g_plan.done = true;
        // Two ways to die: the Qt widget is deleted under the window layer, or the window layer is
        // asked to destroy the window itself.
        if (g_plan.byWidget)
            delete QWidgetFromWindow(g_plan.victim);
        else
            DestroyWindow(g_plan.victim);
        // If the hearer went too, its handle must not be passed on. If another window died, the
        // hearer finishes its message as usual.
        if (!IsWindow(h))
            return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Returns nothing because ASSERT_NE needs a void function. A failure ends just this function, not
// the calling test, and leaves done false so that the next call tries again.
void registerDying()
{
    static bool done = false;
    if (done)
        return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = dyingProc;
    wc.lpszClassName = L"DyingWindow";
    ASSERT_NE(RegisterClassW(&wc), 0);
    done = true;
}

HWND makeWindow(HWND parent, int x, int y, int w, int h)
{
    // Children get a one-pixel border, so their client area begins at (1, 1) of the window; the
    // expected WM_MOVE points add exactly that. Without a parent the window is a borderless popup.
    const DWORD style = parent ? WS_CHILD | WS_VISIBLE | WS_BORDER : WS_POPUP | WS_VISIBLE;
    return CreateWindowExW(0, L"DyingWindow", L"", style, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
}

// The window's outer rectangle in its parent's client coordinates, the same measure SetWindowPos
// takes for a child, so it compares directly with the target.
QRect placeOf(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    // The RECT is treated as two points, upper left and lower right, and both are moved from
    // screen to parent coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    // QRect built from corners includes the second one, while a RECT's right and bottom lie
    // outside. Left 5 and right 65 become 5 to 64, which is a width of 60.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The last WM_MOVE a window heard, as a point.
QPoint lastMove(HWND hwnd)
{
    for (auto it = g_heard.rbegin(); it != g_heard.rend(); ++it)
        if (it->hwnd == hwnd && it->message == WM_MOVE)
            return QPoint(GET_X_LPARAM(it->lParam), GET_Y_LPARAM(it->lParam));
    // No report found. No expected point is negative, so a missing WM_MOVE fails the comparison.
    return QPoint(-1, -1);
}

// Frees what waits for Qt's deferred deletions, as the event loop would.
void settle()
{
    // Needed before a test asks whether a widget is gone: one given to deleteLater lives until
    // this event is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A press or release of the left button at a point of a window, as the window
// system delivers it: to the top-level window, which hands it to the widget
// under it.
void mouseAt(bool press, HWND hwnd, const QPoint& at)
{
    QWidget* widget = QWidgetFromWindow(hwnd);
    QWidget* top = widget->window();
    // The point is translated while the widget still exists, since the press may destroy the
    // window it is meant for.
    const QPoint p = widget->mapTo(top, at);
    if (press)
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
    else
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
}

} // namespace dyingwindows

using namespace dyingwindows;

// Runs through 64 combinations: alone or in a batch, window destroyed or widget deleted, four
// messages and four victims. The first child is the one that hears the message each time.
TEST(Win32Dying, AWindowDyingWhileItHearsItsNewPlaceTakesOnlyItsOwnWithIt)
{
    registerDying();
    // The order counts: the values index whoNames and victims below.
    enum Who {
        Itself,
        NextSibling,
        Parent,
        TopLevel
    };
    const char* const whoNames[] = {"itself", "the next sibling", "the parent",
                                    "the top-level window"};
    // The messages a window gets while it is being placed: the first before the new place is
    // taken, the others on the way to it and after it.
    const UINT messages[] = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_MOVE, WM_SIZE};
    // Each target differs from the child's first place in both position and size, so a placement
    // brings WM_MOVE as well as WM_SIZE.
    const QRect targets[] = {QRect(5, 4, 60, 22), QRect(7, 40, 70, 20), QRect(9, 70, 50, 26)};
    for (bool batch : {false, true})
        for (bool byWidget : {false, true})
            for (UINT message : messages)
                for (Who who : {Itself, NextSibling, Parent, TopLevel}) {
                    const std::string name =
                        std::string(batch ? "batch" : "SetWindowPos") + ", message 0x" +
                        QString::number(message, 16).toStdString() + ", " + whoNames[who] +
                        (byWidget ? " loses its widget" : " is destroyed");
                    SCOPED_TRACE(name);
                    HWND top = makeWindow(nullptr, 0, 0, 300, 200);
                    HWND pane = makeWindow(top, 10, 10, 250, 150);
                    std::vector<HWND> kids;
                    for (int i = 0; i < 3; ++i)
                        kids.push_back(makeWindow(pane, 0, i * 30, 40, 20));
                    ASSERT_TRUE(top && pane && kids[2]);
                    // Outermost first. The widgets vector and the checks by index further down
                    // rely on the same order.
                    const std::vector<HWND> all{top, pane, kids[0], kids[1], kids[2]};
                    std::vector<QPointer<QWidget>> widgets;
                    // Taken while the windows live. A QPointer turns null when its widget is
                    // deleted, which a handle or plain pointer could not tell.
                    for (HWND w : all)
                        widgets.emplace_back(QWidgetFromWindow(w));
                    const HWND victims[] = {kids[0], kids[1], pane, top};
                    std::vector<HWND> dead;
                    // A dead parent takes its children along: the pane's end means four windows,
                    // that of the top-level window five, while a child dies alone.
                    switch (who) {
                    case Itself:
                        dead = {kids[0]};
                        break;
                    case NextSibling:
                        dead = {kids[1]};
                        break;
                    case Parent:
                        dead = {pane, kids[0], kids[1], kids[2]};
                        break;
                    case TopLevel:
                        dead = all;
                        break;
                    }
                    g_heard.clear();
                    // Armed after the windows are made, because creating them sends some of the
                    // same messages and would trigger the plan too early.
                    g_plan = Plan{kids[0], message, -1, victims[who], byWidget, false};
                    const size_t placed = batch ? kids.size() : 1;
                    if (batch) {
                        HDWP dwp = BeginDeferWindowPos(int(placed));
                        // The handle is taken anew from each call, as DeferWindowPos may return a
                        // different one.
                        for (size_t i = 0; i < placed; ++i)
                            dwp = DeferWindowPos(dwp, kids[i], nullptr, targets[i].x(),
                                                 targets[i].y(), targets[i].width(),
                                                 targets[i].height(), SWP_NOZORDER);
                        ASSERT_TRUE(dwp);
                        // The batch reports success although one of its windows, or the parent of
                        // them all, died on the way.
                        EXPECT_TRUE(EndDeferWindowPos(dwp));
                    } else {
                        const QRect& t = targets[0];
                        SetWindowPos(kids[0], nullptr, t.x(), t.y(), t.width(), t.height(),
                                     SWP_NOZORDER);
                    }
                    EXPECT_TRUE(g_plan.done);
                    for (size_t i = 0; i < all.size(); ++i) {
                        const bool died = std::count(dead.begin(), dead.end(), all[i]) > 0;
                        EXPECT_EQ(bool(IsWindow(all[i])), !died) << "window " << i;
                    }
                    // The living placed ones are where they were put, and heard
                    // their client area's origin inside the one-pixel border.
                    for (size_t i = 0; i < placed; ++i) {
                        // The dead have no place to compare; those still living must have been
                        // placed as if nothing had happened.
                        if (!IsWindow(kids[i]))
                            continue;
                        EXPECT_EQ(placeOf(kids[i]), targets[i]) << "child " << i;
                        // For the first child the target (5, 4) is heard as (6, 5).
                        EXPECT_EQ(lastMove(kids[i]), targets[i].topLeft() + QPoint(1, 1))
                            << "child " << i;
                    }
                    // The first child is excepted because dyingProc notes its message before it
                    // dies. The other dead windows had heard nothing by then and must hear nothing
                    // afterwards.
                    for (const Heard& h : g_heard)
                        EXPECT_TRUE(h.hwnd == kids[0] ||
                                    std::count(dead.begin(), dead.end(), h.hwnd) == 0)
                            << "no report after death";
                    settle();
                    for (size_t i = 0; i < all.size(); ++i) {
                        const bool died = std::count(dead.begin(), dead.end(), all[i]) > 0;
                        EXPECT_EQ(widgets[i].isNull(), died) << "widget of window " << i;
                    }
                    // The next batch takes over the room of this one and holds
                    // only its own placements.
                    if (IsWindow(top)) {
                        g_heard.clear();
                        HDWP next = BeginDeferWindowPos(1);
                        // Moves just the top-level window. A placement left over from the earlier
                        // batch would show up as a report from one of the children.
                        next = DeferWindowPos(next, top, nullptr, 3, 3, 310, 210, SWP_NOZORDER);
                        EXPECT_TRUE(EndDeferWindowPos(next));
                        for (const Heard& h : g_heard)
                            EXPECT_EQ(h.hwnd, top);
                        DestroyWindow(top);
                    }
                    settle();
                }
}

namespace dyingwindows {

// Makes a combo box or an entry field as child 5 of the host. The combo box gets two entries, so
// its list has something to show; its height of 120 includes the dropped list.
HWND makeWaitingControl(HWND host, bool combo)
{
    HWND w =
        combo ? CreateWindowExW(0, L"ComboBox", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 10, 150,
                                120, host, reinterpret_cast<HMENU>(INT_PTR(5)), nullptr, nullptr)
              : CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"Text",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 10, 10, 150,
                                24, host, reinterpret_cast<HMENU>(INT_PTR(5)), nullptr, nullptr);
    if (combo) {
        SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Eins"));
        SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Zwei"));
    }
    return w;
}

} // namespace dyingwindows

TEST(Win32Dying, AControlDyingWhileItMakesItsQtControlOnFirstUseLeavesNothingOpen)
{
    registerDying();
    enum Trigger {
        Click,
        Focus,
        Open
    };
    // One way to bring a control into use, and the message to its host during which the death
    // happens.
    struct Case
    {
        const char* name;
        bool combo;
        Trigger trigger;
        UINT message; // the host's message that kills
        int code;
    };
    // The colour question comes while the Qt control is being made; the
    // notifications once it is made.
    const Case cases[] = {
        {"combo box, click, colour question", true, Click, WM_CTLCOLORLISTBOX, -1},
        {"combo box, focus, colour question", true, Focus, WM_CTLCOLORLISTBOX, -1},
        {"combo box, opened, colour question", true, Open, WM_CTLCOLORLISTBOX, -1},
        {"combo box, click, focus note", true, Click, WM_COMMAND, CBN_SETFOCUS},
        {"combo box, click, drop-down note", true, Click, WM_COMMAND, CBN_DROPDOWN},
        {"combo box, opened, drop-down note", true, Open, WM_COMMAND, CBN_DROPDOWN},
        {"entry field, click, colour question", false, Click, WM_CTLCOLOREDIT, -1},
        {"entry field, focus, colour question", false, Focus, WM_CTLCOLOREDIT, -1},
        {"entry field, click, focus note", false, Click, WM_COMMAND, EN_SETFOCUS},
    };
    for (const Case& c : cases)
        for (bool hostDies : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (hostDies ? ", the host dies" : ", the control dies"));
            // A lambda, so that a failed ASSERT leaves just this combination and the loop goes on
            // with the next.
            const auto run = [&c, hostDies] {
                HWND host = makeWindow(nullptr, 0, 0, 300, 200);
                ASSERT_TRUE(host);
                QApplication::setActiveWindow(QWidgetFromWindow(host));
                // Mouse events go through the native window, so it has to be on screen first.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(QWidgetFromWindow(host)));
                HWND control = makeWaitingControl(host, c.combo);
                ASSERT_TRUE(control);
                const QPointer<QWidget> hostWidget = QWidgetFromWindow(host);
                const QPointer<QWidget> shim = QWidgetFromWindow(control);
                const QPoint at(20, 8);
                // Worked out now because the control's widget may be gone when the release has to
                // be sent.
                const QPoint inHost = shim->mapTo(hostWidget, at);
                // The host is the hearer in each case, since colour questions and notifications go
                // to the parent. Armed after the control is made, so that its first use brings
                // about the death.
                g_plan = Plan{host, c.message, c.code, hostDies ? host : control, false, false};
                switch (c.trigger) {
                case Click:
                    mouseAt(true, control, at);
                    break;
                case Focus:
                    SetFocus(control);
                    break;
                case Open:
                    SendMessageW(control, CB_SHOWDROPDOWN, TRUE, 0);
                    break;
                }
                EXPECT_TRUE(g_plan.done);
                // True in both variants: either the control itself is the victim or it goes with
                // its host.
                EXPECT_FALSE(IsWindow(control));
                EXPECT_EQ(bool(IsWindow(host)), !hostDies);
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr)
                    << "no list stays open for a dead box";
                // The press was delivered, so Qt still counts the button as held. The release goes
                // to the host at the same spot, as the control no longer exists.
                if (c.trigger == Click && IsWindow(host))
                    mouseAt(false, host, inHost);
                settle();
                EXPECT_TRUE(shim.isNull())
                    << "the control's widget, and the Qt control in it, are freed";
                EXPECT_EQ(hostWidget.isNull(), hostDies);
                if (IsWindow(host))
                    DestroyWindow(host);
                settle();
            };
            run();
        }
}

TEST(Win32Dying, AControlDestroyedByItsParentsColourAnswerWhileDrawnAnewIsGoneQuietly)
{
    registerDying();
    enum Trigger {
        Invalidate,
        Show,
        RedrawParent
    };
    const char* const triggerNames[] = {"InvalidateRect", "ShowWindow",
                                        "RedrawWindow of the parent"};
    // The question is the colour message this kind of box sends its parent, and the one in which
    // the box is destroyed.
    struct Kind
    {
        const char* name;
        DWORD style;
        UINT question;
    };
    // Combo boxes with their Qt control from the start: they ask their
    // colours at every paint, and again when drawn anew.
    const Kind kinds[] = {{"owner-drawn list",
                           CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           WM_CTLCOLORLISTBOX},
                          {"simple", CBS_SIMPLE, WM_CTLCOLOREDIT},
                          {"drop-down", CBS_DROPDOWN, WM_CTLCOLOREDIT}};
    for (const Kind& k : kinds)
        for (Trigger trigger : {Invalidate, Show, RedrawParent}) {
            SCOPED_TRACE(std::string(k.name) + ", " + triggerNames[trigger]);
            // Called on the spot; as a function of its own it lets a failed ASSERT end one
            // combination instead of the whole test.
            [&k, trigger] {
                HWND host = makeWindow(nullptr, 0, 0, 300, 200);
                HWND first = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | k.style,
                                             10, 10, 120, 60, host, nullptr, nullptr, nullptr);
                // The second box is there to survive: it shows that the death of its sibling harms
                // neither the host nor the drawing of other children.
                HWND second = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | k.style,
                                              10, 100, 120, 60, host, nullptr, nullptr, nullptr);
                ASSERT_TRUE(host && first && second);
                // Painted once: from now on a redraw asks the parent first.
                g_colourQuestions = 0;
                QWidgetFromWindow(host)->grab();
                // At least one question from each of the two boxes.
                ASSERT_GE(g_colourQuestions, 2);
                // Hidden before the plan is armed, so that showing it later is a real change and
                // draws it anew.
                if (trigger == Show)
                    ShowWindow(first, SW_HIDE);
                const QPointer<QWidget> shim = QWidgetFromWindow(first);
                g_plan = Plan{host, k.question, -1, first, false, false};
                switch (trigger) {
                case Invalidate:
                    InvalidateRect(first, nullptr, TRUE);
                    break;
                case Show:
                    ShowWindow(first, SW_SHOW);
                    break;
                case RedrawParent:
                    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
                    break;
                }
                // Checked without running the event loop first: the question, and with it the
                // death, has to come within the call itself.
                EXPECT_TRUE(g_plan.done);
                EXPECT_FALSE(IsWindow(first));
                EXPECT_TRUE(IsWindow(second));
                settle();
                EXPECT_TRUE(shim.isNull());
                // The sibling still paints and asks.
                g_colourQuestions = 0;
                InvalidateRect(second, nullptr, TRUE);
                // Here the question may come with a later paint, so the test waits for it.
                EXPECT_TRUE(waitFor([] { return g_colourQuestions > 0; }));
                DestroyWindow(host);
                settle();
            }();
        }
}

TEST(Win32Dying, AParentDestroyedInItsChildsInputMessageTakesTheChildAlongQuietly)
{
    registerDying();
    enum Input {
        Click,
        Key
    };
    // An input and the message it brings to the child. A click leads to the hit test, the cursor
    // and the button message, a key to key down and then the character, so the parent dies at
    // different depths of the delivery.
    struct Case
    {
        const char* name;
        Input input;
        UINT message; // the child's message in which the parent dies
    };
    const Case cases[] = {
        {"hit test", Click, WM_NCHITTEST},
        {"cursor", Click, WM_SETCURSOR},
        {"button down", Click, WM_LBUTTONDOWN},
        {"key down", Key, WM_KEYDOWN},
        {"character", Key, WM_CHAR},
    };
    for (const Case& c : cases)
        for (bool topDies : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (topDies ? ", the top-level window dies" : ", the pane dies"));
            HWND top = makeWindow(nullptr, 0, 0, 300, 200);
            HWND pane = makeWindow(top, 10, 10, 250, 150);
            HWND child = makeWindow(pane, 20, 20, 100, 40);
            ASSERT_TRUE(top && pane && child);
            QWidget* topWidget = QWidgetFromWindow(top);
            QApplication::setActiveWindow(topWidget);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(topWidget));
            std::vector<QPointer<QWidget>> widgets;
            for (HWND w : {top, pane, child})
                widgets.emplace_back(QWidgetFromWindow(w));
            // Worked out in top-level coordinates beforehand; after the press the child can no
            // longer be asked.
            const QPoint at = QWidgetFromWindow(child)->mapTo(topWidget, QPoint(10, 10));
            // Keys go to the window with the focus. This comes before the plan is armed, so
            // nothing sent by the focus change can set it off.
            if (c.input == Key)
                SetFocus(child);
            g_plan = Plan{child, c.message, -1, topDies ? top : pane, false, false};
            // Press and release apart: the window the press ends is gone for the release.
            const QPointer<QWindow> window = topWidget->windowHandle();
            if (c.input == Click)
                QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            else
                QTest::keyPress(window, Qt::Key_A);
            if (window && c.input == Click)
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
            else if (window)
                QTest::keyRelease(window, Qt::Key_A);
            EXPECT_TRUE(g_plan.done);
            EXPECT_FALSE(IsWindow(child));
            EXPECT_FALSE(IsWindow(pane));
            EXPECT_EQ(bool(IsWindow(top)), !topDies);
            settle();
            // Entries 1 and 2 are the pane and the child, which die in both variants; the
            // top-level window, entry 0, dies in just one of them.
            EXPECT_TRUE(widgets[1].isNull() && widgets[2].isNull())
                << "the dead windows' widgets are freed";
            EXPECT_EQ(widgets[0].isNull(), topDies);
            // What is left still takes input.
            if (IsWindow(top)) {
                // The point where the child used to be now belongs to the top-level window, which
                // must take the click normally.
                QTest::mouseClick(topWidget->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
                EXPECT_TRUE(IsWindow(top));
                DestroyWindow(top);
            }
            settle();
        }
}

namespace dyingwindows {

// Set: when `g_mover` hears WM_SIZE, `g_moved` goes to `g_moveTo` first.
HWND g_mover = nullptr;
// Null when there is nothing to move. It is also the switch: moverProc clears it as soon as the
// move is made.
HWND g_moved = nullptr;
QRect g_moveTo;

// Stands in for a window that lays out a neighbour when its own size changes. It makes the move
// first and then hands the message to dyingProc, so the neighbour's reports are noted before the
// mover's own WM_SIZE.
LRESULT moverProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_SIZE && h == g_mover && g_moved) {
        // The handle is copied and the global cleared before the call, so another WM_SIZE to the
        // mover cannot start the move again.
        const HWND moved = g_moved;
        g_moved = nullptr;
        SetWindowPos(moved, nullptr, g_moveTo.x(), g_moveTo.y(), g_moveTo.width(),
                     g_moveTo.height(), SWP_NOZORDER);
    }
    return dyingProc(h, m, w, l);
}

} // namespace dyingwindows

// A batch reports its placements once all are made: a window that a handler
// of the batch moved on meanwhile must not hear the batch's rectangle, a place
// it no longer has (a window object that keeps the reported place would keep
// the wrong one).
TEST(Win32Dying, AWindowMovedOnDuringItsBatchHearsThePlaceItHasNow)
{
    registerDying();
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = moverProc;
        wc.lpszClassName = L"MoverWindow";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND top = makeWindow(nullptr, 0, 0, 300, 200);
    std::vector<HWND> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(CreateWindowExW(0, L"MoverWindow", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 0,
                                       i * 30, 40, 20, top, nullptr, nullptr, nullptr));
    ASSERT_TRUE(top && kids[2]);
    // The first window's new size moves the last one on, as a handler that
    // lays out its neighbours does.
    g_mover = kids[0];
    // The last window of the batch is moved by the handler of the first, at a time when its own
    // report from the batch may still be outstanding.
    g_moved = kids[2];
    g_moveTo = QRect(100, 120, 90, 30);
    g_heard.clear();
    HDWP dwp = BeginDeferWindowPos(3);
    // The batch would put the third window at (5, 75) with 62 by 25, different in place and size
    // from g_moveTo, so the checks can tell which of the two it ended up with.
    for (int i = 0; i < 3; ++i)
        dwp =
            DeferWindowPos(dwp, kids[size_t(i)], nullptr, 5, 5 + i * 35, 60 + i, 25, SWP_NOZORDER);
    ASSERT_TRUE(EndDeferWindowPos(dwp));
    EXPECT_EQ(placeOf(kids[2]), g_moveTo);
    // Expected is (101, 121), one pixel inside the border. A late report of the batch's rectangle
    // would leave (6, 76) as the last point heard.
    EXPECT_EQ(lastMove(kids[2]), g_moveTo.topLeft() + QPoint(1, 1))
        << "the last place it heard is the place it has";
    // Cleared because the handle is about to become invalid and moverProc compares against it.
    g_mover = nullptr;
    DestroyWindow(top);
    settle();
}
