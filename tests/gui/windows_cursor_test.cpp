// Cursors of native windows: Qt shapes with a system cursor share it, the
// split shapes are made once from the client's own images, shapes without
// either give no cursor; the native splitter's bar shows its split cursor;
// the scroll-bar width follows the look of a model's frames.
#include "frame_support.h"

#include "widget/splitter/s3splitterwin.h"
#include "zapp/s3windowscursor.h"

#include <platform/scrollbar.h>

#include "testsupport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The mouse moves over a window, as the window system reports it.
void moveOver(QWidget* widget, const QPoint& pos)
{
    // The event goes straight to the widget with no button held, and sendEvent returns only after
    // it has been handled, so callers can read the cursor on their next line.
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(WindowsCursor, ShapesWithASystemCursorShareIt)
{
    const struct {
        Qt::CursorShape shape;
        int id;
    } cases[] = {
        {Qt::ArrowCursor, 32512},        {Qt::IBeamCursor, 32513},     {Qt::WaitCursor, 32514},
        {Qt::SizeHorCursor, 32644},      {Qt::SizeVerCursor, 32645},   {Qt::PointingHandCursor, 32649},
        {Qt::ForbiddenCursor, 32648},    {Qt::BusyCursor, 32650},      {Qt::WhatsThisCursor, 32651},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        // With a null instance LoadCursorW returns the shared system handle, so comparing handles
        // is enough and nothing here is destroyed.
        const HCURSOR system = LoadCursorW(nullptr, MAKEINTRESOURCEW(c.id));
        // Checked first, because a null handle on both sides would let the comparisons below pass.
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(s3WindowsCursor::systemCursor(c.shape), system);
        EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(c.shape)), system);
    }
}

TEST(WindowsCursor, SplitShapesAreMadeOnceFromTheirImages)
{
    for (Qt::CursorShape shape : {Qt::SplitHCursor, Qt::SplitVCursor}) {
        SCOPED_TRACE(int(shape));
        // No system cursor exists for these shapes, so the handle that cursorFor returns below has
        // to come from the image.
        EXPECT_EQ(s3WindowsCursor::systemCursor(shape), nullptr);
        // The system cursor is 32 pixels wide: the 32-pixel image and its hot spot.
        const QCursor image = s3WindowsCursor::imageQCursor(shape);
        EXPECT_EQ(image.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(image.hotSpot(), QPoint(11, 11));
        const HCURSOR made = s3WindowsCursor::cursorFor(QCursor(shape));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(shape)), made) << "kept for the next ask";
        EXPECT_NE(made, LoadCursorW(nullptr, IDC_SIZEWE));
        EXPECT_NE(made, LoadCursorW(nullptr, IDC_ARROW));
    }
    // Guards against one kept cursor being handed out for both directions.
    EXPECT_NE(s3WindowsCursor::cursorFor(QCursor(Qt::SplitHCursor)),
              s3WindowsCursor::cursorFor(QCursor(Qt::SplitVCursor)));
}

TEST(WindowsCursor, ShapesWithoutCursorGiveNone)
{
    EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(Qt::BlankCursor)), nullptr);
    EXPECT_TRUE(s3WindowsCursor::imageQCursor(Qt::BlankCursor).pixmap().isNull());
    // A pixmap cursor counts by its shape alone.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::black);
    EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(pixmap)), nullptr);
    // An empty pixmap yields a null handle rather than a blank cursor.
    EXPECT_EQ(s3WindowsCursor::createCursor(QPixmap(), QPoint()), nullptr);
}

TEST(WindowsCursor, AMadeCursorKeepsItsPixelsAndHotSpot)
{
    QPixmap pixmap(16, 16);
    // A new pixmap's contents are undefined; clearing it makes the alpha of 0 at (1, 1) a valid
    // expectation.
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is read. The square covers 4 to 11
        // both ways, so (8, 8) is black and (1, 1) stays clear.
        QPainter p(&pixmap);
        p.fillRect(4, 4, 8, 8, Qt::black);
    }
    const HCURSOR cursor = s3WindowsCursor::createCursor(pixmap, QPoint(8, 8));
    ASSERT_NE(cursor, nullptr);
    // The window under the mouse takes the cursor: its pixels and hot spot.
    auto* frame = makeFrame(Look::Native);
    QWidget* shown = shownWidget(frame);
    // The move comes before SetCursor, so that this window is the one under the mouse and receives
    // the cursor.
    moveOver(shown, QPoint(20, 20));
    SetCursor(cursor);
    const QCursor taken = shown->cursor();
    // The arrow replaces the made cursor first, since a cursor still in use must not be destroyed.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DestroyCursor(cursor);
    delete frame;
    // The checks that can end the test come after the clean-up and use only the copy in taken, so
    // a failure leaks neither frame nor handle.
    ASSERT_EQ(taken.shape(), Qt::BitmapCursor);
    EXPECT_EQ(taken.hotSpot(), QPoint(8, 8));
    const QImage image = taken.pixmap().toImage();
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::black));
}

TEST(WindowsCursor, TheNativeSplitterBarShowsTheSplitCursorAndItsTopLineTheArrow)
{
    s3DocWindow* frame = makeBoundFrame(Look::Native, new RecordingModel, QRect(100, 100, 460, 300));
    auto* splitter = new s3SplitterWin(frame, QRect(10, 10, 400, 200), true, true);
    // The panes take 150 + 244 = 394 of the splitter's 400 pixels. The 6 left over are the bar, x
    // 150 to 155, where the points at 152 and 153 fall.
    for (int w : {150, 244}) {
        auto* pane = new s3Pane(splitter);
        pane->setGeometry(QRect(0, 0, w, 200));
        pane->create();
        pane->show();
    }
    // Runs once both panes exist as children with their widths set.
    splitter->initPanes();
    splitter->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR split = s3WindowsCursor::cursorFor(QCursor(Qt::SplitHCursor));
    const struct {
        QPoint at;
        HCURSOR expected;
    } cases[] = {{QPoint(153, 100), split}, {QPoint(153, 0), arrow}, {QPoint(152, 150), split}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("at %1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        // Starts from the other cursor, so the check passes only if the move itself changed it:
        // where split is expected, the arrow is set first.
        SetCursor(c.expected == arrow ? split : arrow);
        moveOver(shownWidget(splitter), c.at);
        EXPECT_EQ(GetCursor(), c.expected);
    }
    // The current cursor outlives this test, so the arrow is put back for those that follow.
    SetCursor(arrow);
    delete frame;
}

TEST(WidgetScrollBarExtent, FollowsTheLookOfTheModelsFrames)
{
    const int style = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Without a model there is no frame look to follow, and the style's extent is the fallback.
    EXPECT_EQ(s3WidgetScrollBarExtent(nullptr), style);
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        auto* model = new RecordingModel;
        s3DocWindow* frame = makeBoundFrame(look, model);
        // SM_CXVSCROLL is the width of a vertical bar; the Qt look keeps the style's value read
        // above.
        EXPECT_EQ(s3WidgetScrollBarExtent(model), look == Look::Native ? GetSystemMetrics(SM_CXVSCROLL) : style);
        delete frame;
    }
}

} // namespace
