// The native look's scroll pane: the bar's range from the preferred and the
// visible size, the wheel scrolling the fields, a focused field brought into
// view, and everything back in place once the pane is large enough.
#include "frame_support.h"

#include "widget/pane/s3scrollpanewin.h"

#include <platform/scrollbar.h>

#include "../../../support/testsupport.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

s3IWidget* nativeField(s3IWidget* parent, int y)
{
    auto* edit = new s3Widget<s3EditControlKind>(parent);
    edit->zWindow::setStyle(edit->zWindow::style() | WS_BORDER);
    edit->create();
    edit->setGeometry(QRect(10, y, 160, 20));
    edit->show();
    return edit;
}

void wheel(QWidget* widget, int delta)
{
    const QPoint at(50, 50);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST(ScrollPaneWin, TheBarFollowsTheSizesAndTheWheelAndFocusScrollTheFields)
{
    s3DocWindow* frame = makeFrame(Look::Native, QRect(100, 100, 420, 320));
    auto* pane = new s3ScrollPaneWin(frame);
    pane->setGeometry(QRect(10, 10, 300, 200));
    pane->show();
    s3IWidget* top = nativeField(pane, 0);
    s3IWidget* far = nativeField(pane, 500);
    pane->setSizeHint(QSize(300, 1000));
    pane->setScrollBars(false, true);
    ASSERT_TRUE(pane->hasScrollBar(false));
    EXPECT_FALSE(pane->hasScrollBar(true));
    s3ScrollBar* bar = pane->scrollManager()->scrollBar(false);
    const int s = bar->stepSize();
    ASSERT_GT(s, 0);
    EXPECT_EQ(bar->maxPos(), (1000 - 200 - 1) / s + 1);
    EXPECT_EQ(bar->pageSize(), 200 / s);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(hwndOf(pane), SB_VERT, &info));
    EXPECT_EQ(info.nMax, bar->pageSize() + bar->maxPos() - 1);
    EXPECT_TRUE(GetWindowLongPtrW(hwndOf(pane), GWL_STYLE) & WS_VSCROLL);

    // One notch towards the user scrolls three steps down.
    wheel(shownWidget(pane), -120);
    EXPECT_EQ(bar->pos(), 3);
    EXPECT_EQ(top->geometry().top(), -3 * s) << "the fields move with the content";
    EXPECT_EQ(pane->scrollOffset(), QPoint(0, 3 * s));
    wheel(shownWidget(pane), 240);
    EXPECT_EQ(bar->pos(), 0) << "clamped at the top";
    winvyxSetWheelScroll(WHEEL_PAGESCROLL, 3);
    wheel(shownWidget(pane), -120);
    EXPECT_EQ(bar->pos(), bar->pageSize());
    winvyxSetWheelScroll(3, 3);
    SendMessageW(hwndOf(pane), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    EXPECT_EQ(bar->pos(), bar->pageSize()) << "the end of a scroll moves nothing";
    SendMessageW(hwndOf(pane), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    EXPECT_EQ(bar->pos(), 0);

    // A field below the visible area is brought just inside its edge.
    s3ScrollPaneWin::ensureVisible(far);
    const QRect shown = far->geometry();
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), 200);

    // Large enough: no bar, everything back in place.
    pane->setGeometry(QRect(10, 10, 300, 1100));
    EXPECT_TRUE(waitFor([&] { return bar->maxPos() == 0; }, 2000));
    EXPECT_EQ(bar->pos(), 0);
    EXPECT_EQ(top->geometry().top(), 0);
    EXPECT_FALSE(GetWindowLongPtrW(hwndOf(pane), GWL_STYLE) & WS_VSCROLL);

    TestFlagsScope flags({391});
    pane->setScrollBars(true, true);
    EXPECT_FALSE(pane->hasScrollBar(false)) << "no scroll bars under the switch";
    delete frame;
}
