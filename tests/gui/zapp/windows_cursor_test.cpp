// Cursors of native windows: Qt shapes with a system cursor share it, the
// split, hand and drag shapes are made once from the client's own images, the
// blank shape gives no cursor and a cursor of an image one of that image; the
// native splitter's bar shows its split cursor; the scroll-bar sizes follow
// the look.
#include "frame_support.h"

#include "widget/splitter/s3splitterwin.h"
#include "zapp/s3windowscursor.h"

#include <platform/scrollbar.h>

#include "../../support/testsupport.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace {

// The mouse moves over a window, as the window system reports it.
void moveOver(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

TEST(WindowsCursor, ShapesWithASystemCursorShareIt)
{
    const struct
    {
        Qt::CursorShape shape;
        int id;
    } cases[] = {
        {Qt::ArrowCursor, 32512},
        {Qt::IBeamCursor, 32513},
        {Qt::WaitCursor, 32514},
        {Qt::SizeHorCursor, 32644},
        {Qt::SizeVerCursor, 32645},
        {Qt::PointingHandCursor, 32649},
        {Qt::ForbiddenCursor, 32648},
        {Qt::BusyCursor, 32650},
        {Qt::WhatsThisCursor, 32651},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        const HCURSOR system = LoadCursorW(nullptr, MAKEINTRESOURCEW(c.id));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(s3WindowsCursor::systemCursor(c.shape), system);
        EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(c.shape)), system);
    }
}

TEST(WindowsCursor, ShapesWithoutASystemCursorAreMadeOnceFromTheirImages)
{
    // The system cursor is 32 pixels wide: each shape's 32-pixel image and its hot spot.
    const struct
    {
        Qt::CursorShape shape;
        QPoint hotSpot;
    } cases[] = {
        {Qt::SplitHCursor, {11, 11}},
        {Qt::SplitVCursor, {11, 11}},
        {Qt::OpenHandCursor, {10, 12}},
        {Qt::ClosedHandCursor, {10, 12}},
        {Qt::DragCopyCursor, {0, 0}},
        {Qt::DragMoveCursor, {0, 0}},
        {Qt::DragLinkCursor, {0, 0}},
    };
    std::set<HCURSOR> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.shape));
        EXPECT_EQ(s3WindowsCursor::systemCursor(c.shape), nullptr);
        const QCursor image = s3WindowsCursor::imageQCursor(c.shape);
        ASSERT_EQ(image.pixmap().size(), QSize(32, 32));
        EXPECT_EQ(image.hotSpot(), c.hotSpot);
        // The hot spot points at the shape: black there or right beside it, in its white outline.
        const QImage pixels = image.pixmap().toImage();
        const QPoint h = c.hotSpot;
        EXPECT_GT(qAlpha(pixels.pixel(h)), 0) << "the hot spot lies on the drawing";
        EXPECT_EQ(qAlpha(pixels.pixel(31, 0)), 0) << "a corner stays clear";
        const HCURSOR cursor = s3WindowsCursor::cursorFor(QCursor(c.shape));
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(c.shape)), cursor) << "kept for the next ask";
        EXPECT_NE(cursor, LoadCursorW(nullptr, IDC_ARROW));
        made.insert(cursor);
    }
    EXPECT_EQ(made.size(), std::size(cases)) << "each shape has a cursor of its own";
}

TEST(WindowsCursor, TheBlankShapeGivesNoneAndACursorOfAnImageItsOwn)
{
    EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(Qt::BlankCursor)), nullptr);
    EXPECT_TRUE(s3WindowsCursor::imageQCursor(Qt::BlankCursor).pixmap().isNull());
    EXPECT_EQ(s3WindowsCursor::createCursor(QPixmap(), QPoint()), nullptr);

    // A cursor of a pixmap, and one of a bitmap with its mask, shown over a
    // native window as they were drawn (a null handle would hide the pointer).
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.fillRect(2, 2, 6, 6, Qt::black);
    }
    QBitmap bits(16, 16);
    bits.fill(Qt::color0);
    QBitmap mask(16, 16);
    mask.fill(Qt::color0);
    {
        QPainter p(&bits);
        p.fillRect(2, 2, 6, 6, Qt::color1);
        QPainter m(&mask);
        m.fillRect(0, 0, 10, 10, Qt::color1);
    }
    const struct
    {
        const char* what;
        QCursor cursor;
        QColor at4; // the pixel at (4, 4)
    } cases[] = {{"a pixmap", QCursor(pixmap, 3, 4), Qt::black}, {"a bitmap and its mask", QCursor(bits, mask, 3, 4), Qt::black}};
    auto* frame = makeFrame(Look::Native);
    QWidget* shown = shownWidget(frame);
    moveOver(shown, QPoint(20, 20));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HCURSOR handle = s3WindowsCursor::cursorFor(c.cursor);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(s3WindowsCursor::cursorFor(QCursor(c.cursor)), handle) << "made once";
        SetCursor(handle);
        const QCursor taken = shown->cursor();
        ASSERT_EQ(taken.shape(), Qt::BitmapCursor);
        EXPECT_EQ(taken.hotSpot(), QPoint(3, 4));
        const QImage image = taken.pixmap().toImage();
        EXPECT_EQ(image.pixelColor(4, 4), c.at4);
        EXPECT_EQ(qAlpha(image.pixel(12, 12)), 0) << "clear outside the drawing";
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    delete frame;
}

TEST(WindowsCursor, AMadeCursorKeepsItsPixelsAndHotSpot)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.fillRect(4, 4, 8, 8, Qt::black);
    }
    const HCURSOR cursor = s3WindowsCursor::createCursor(pixmap, QPoint(8, 8));
    ASSERT_NE(cursor, nullptr);
    // The window under the mouse takes the cursor: its pixels and hot spot.
    auto* frame = makeFrame(Look::Native);
    QWidget* shown = shownWidget(frame);
    moveOver(shown, QPoint(20, 20));
    SetCursor(cursor);
    const QCursor taken = shown->cursor();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DestroyCursor(cursor);
    delete frame;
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
    for (int w : {150, 244}) {
        auto* pane = new s3Pane(splitter);
        pane->setGeometry(QRect(0, 0, w, 200));
        pane->create();
        pane->show();
    }
    splitter->initPanes();
    splitter->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR split = s3WindowsCursor::cursorFor(QCursor(Qt::SplitHCursor));
    const struct
    {
        QPoint at;
        HCURSOR expected;
    } cases[] = {{QPoint(153, 100), split}, {QPoint(153, 0), arrow}, {QPoint(152, 150), split}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("at %1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        SetCursor(c.expected == arrow ? split : arrow);
        moveOver(shownWidget(splitter), c.at);
        EXPECT_EQ(GetCursor(), c.expected);
    }
    SetCursor(arrow);
    delete frame;
}

TEST(WidgetScrollBarExtent, FollowsTheLookOfTheModelsFramesAndOfTheWidget)
{
    const int style = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(s3WidgetScrollBarExtent(nullptr), style);
    EXPECT_EQ(s3WidgetHScrollBarExtent(nullptr), style);
    for (Look look : {Look::Qt, Look::Native}) {
        SCOPED_TRACE(lookName(look));
        auto* model = new RecordingModel;
        s3DocWindow* frame = makeBoundFrame(look, model);
        EXPECT_EQ(s3WidgetScrollBarExtent(model), look == Look::Native ? GetSystemMetrics(SM_CXVSCROLL) : style);
        EXPECT_EQ(s3WidgetHScrollBarExtent(frame), look == Look::Native ? GetSystemMetrics(SM_CYHSCROLL) : style);
        delete frame;
    }
}

} // namespace
