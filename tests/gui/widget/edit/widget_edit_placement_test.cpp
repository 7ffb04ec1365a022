// A native single-line field hears its new place and size; what lies under
// it hears them too once a program put a procedure there.
#include "widget_support.h"

#include "../../../support/testsupport.h"

#include "frame/s3docwindow.h"
#include "widget/edit/s3lineeditwin.h"

#include <platform/winuser.h>

#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Kept at file scope because a window procedure has a fixed signature and cannot carry captured
// state.
WNDPROC g_under = nullptr;
std::vector<std::pair<UINT, LPARAM>> g_heardUnder;

// Notes moves and sizes in the order they come and passes every message on, so the field works as
// before.
LRESULT procUnder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOVE || message == WM_SIZE)
        g_heardUnder.push_back({message, lParam});
    return CallWindowProcW(g_under, hwnd, message, wParam, lParam);
}

} // namespace

TEST(EditPlacement, AFieldPassesItsMoveAndSizeToAProcedurePutUnderItAndKeepsItsPlace)
{
    ProgramStyle style;
    s3DocWindow* frame = makeFrame(Look::Native, QRect(60, 60, 360, 160));
    s3EditFieldSpec text;
    struct Case
    {
        bool procedureUnder;
        QRect to;
    };
    // Each case starts with a new field at (10, 10), 200 by 24, so every target changes both place
    // and size and causes both messages.
    const Case cases[] = {{false, QRect(20, 30, 180, 26)}, {true, QRect(40, 50, 160, 22)}, {true, QRect(40, 60, 160, 22)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procedureUnder ? "a procedure under the field" : "the field as made");
        auto* field = new s3LineEditWin(frame, QRect(10, 10, 200, 24), text);
        field->widget()->show();
        const HWND hwnd = hwndOf(field->widget());
        ASSERT_TRUE(hwnd);
        g_heardUnder.clear();
        if (c.procedureUnder) {
            // Read before the exchange: afterwards the field would hand back procUnder, which
            // would then call itself without end.
            g_under = field->defWndProc();
            field->setDefWndProc(procUnder);
        }
        SetWindowPos(hwnd, nullptr, c.to.x(), c.to.y(), c.to.width(), c.to.height(), SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client;
        // Both messages speak of the client area, WM_MOVE with its origin in the parent's
        // coordinates, so the expected values are measured there and not copied from the target
        // rectangle.
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        MapWindowPoints(hwnd, GetParent(hwnd), &origin, 1);
        std::vector<std::pair<UINT, LPARAM>> expected;
        if (c.procedureUnder)
            expected = {{WM_MOVE, MAKELPARAM(WORD(origin.x), WORD(origin.y))},
                        {WM_SIZE, MAKELPARAM(WORD(client.right), WORD(client.bottom))}};
        EXPECT_EQ(g_heardUnder, expected);
        EXPECT_EQ(field->geometry(), c.to);
        delete field;
    }
    delete frame;
}
