// A screen whose position is remembered opens at the size it closed with, in
// both looks: offscreen, and under a window manager that decorates (openbox on
// a display of the test's own), where a hidden window has no frame yet and a
// window restored at its stored outer size would grow by the frame each time.
#include "record_screen_support.h"
#include "window_manager_support.h"

namespace {

class ReopenedScreen : public RecordScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ReopenedScreen, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(ReopenedScreen, KeepsItsSizeOpenedThreeTimes)
{
    const struct
    {
        const char* command;
        const char* picture; // the third opening's, in the look's name
    } screens[] = {{"KUNDE 10001", "record-third"}, {"KUNDE", "selection-third"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.command);
        QVector<QSize> sizes;
        for (int time = 1; time <= 3; ++time) {
            SCOPED_TRACE(time);
            Session* session = nullptr;
            dbEventModel* screen = open(QString::fromLatin1(s.command), &session);
            ASSERT_NE(screen, nullptr);
            s3DocWindow* frame = screen->aktFrame();
            QWidget* shown = shownWidget(frame);
            if (underWindowManager()) {
                ASSERT_TRUE(waitFor([&] { return shown->frameGeometry().size() != shown->size(); }))
                    << "the window manager frames the window";
            }
            // The window settles at the size it closed with (a frame learnt
            // late moves it once more).
            if (!sizes.isEmpty())
                waitFor([&] { return frame->frameSize() == sizes.first(); }, 5000);
            sizes.append(frame->frameSize());
            if (time == 3)
                screenshot(frame, (QString::fromLatin1(s.picture) + (GetParam() == Look::Native ? ".native.png" : ".qt.png"))
                                      .toUtf8()
                                      .constData());
            shown->close();
            ASSERT_TRUE(commandDone(session)) << "closing the window ends the command";
        }
        EXPECT_EQ(sizes.at(1), sizes.at(0));
        EXPECT_EQ(sizes.at(2), sizes.at(0));
    }
}

// The cause itself: a rectangle restored into a window not framed yet is the
// outer one once the window manager has framed the window, in both looks.
TEST_P(ReopenedScreen, ARestoredRectangleIsTheOuterOneOnceTheWindowIsFramed)
{
    const QRect saved(120, 90, 436, 449);
    auto* frame = new s3DocWindow(nullptr, s3DocWindow::NormalWindow, 0, GetParam() == Look::Native);
    frame->applySavedGeometry(saved, false, true);
    frame->show();
    QWidget* shown = shownWidget(frame);
    if (underWindowManager()) {
        ASSERT_TRUE(waitFor([&] { return shown->frameGeometry().size() != shown->size(); }))
            << "the window manager frames the window";
    }
    waitFor([&] { return frame->frameSize() == saved.size(); }, 5000);
    EXPECT_EQ(frame->frameSize(), saved.size()) << "client " << shown->width() << "x" << shown->height();
    delete frame;
}

// The same under openbox on a display of the test's own: the test program
// runs that test again there (pictures too, when WINVYX_SCREENSHOTS names a folder).
TEST(ReopenedScreenUnderAWindowManager, KeepsItsSizeOpenedThreeTimes)
{
    if (underWindowManager())
        GTEST_SKIP() << "the run under the window manager itself";
    runUnderWindowManager(QStringLiteral("BothLooks/ReopenedScreen.*"), 4);
}
