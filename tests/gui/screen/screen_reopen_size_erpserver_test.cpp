// A screen whose position is remembered opens where it closed, at the size it closed with, in
// both looks: offscreen, and under a window manager that decorates (openbox on
// a display of the test's own), where a hidden window has no frame yet and a
// window restored at its stored outer size would grow by the frame each time.
#include "record_screen_support.h"
#include "window_manager_support.h"

#include <core/s3localconfig.h>
#include <core/s3user.h>

namespace {

// Places are kept per server, as for a logged-in user, in a file of the test's own.
class ReopenedScreen : public RecordScreenTest
{
protected:
    void SetUp() override
    {
        RecordScreenTest::SetUp();
        m_serverBefore = s3User::instance()->settingsDir();
        s3User::instance()->setSettingsDir(s3String("demo"));
        m_store = std::make_unique<s3LocalConfig>(s3String(m_places.filePath(QStringLiteral("local.ini"))));
        s3EventModel::setWidgetSettingsStore(m_store.get());
    }
    void TearDown() override
    {
        RecordScreenTest::TearDown();
        s3EventModel::setWidgetSettingsStore(nullptr);
        m_store.reset();
        s3User::instance()->setSettingsDir(m_serverBefore);
    }

private:
    QTemporaryDir m_places;
    std::unique_ptr<s3LocalConfig> m_store;
    s3String m_serverBefore;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ReopenedScreen, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(ReopenedScreen, KeepsItsPlaceAndSizeOpenedAgain)
{
    constexpr int kOpenings = 5;
    const struct
    {
        const char* command;
        const char* picture; // the last opening's, in the look's name
    } screens[] = {{"KUNDE 10001", "record-again"}, {"KUNDE", "selection-again"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.command);
        QVector<QRect> places;
        for (int time = 1; time <= kOpenings; ++time) {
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
            // The window settles where it closed, at the size it closed with (a
            // frame learnt late moves it once more).
            if (!places.isEmpty())
                waitFor([&] { return frame->screenFrameGeometry() == places.first(); }, 5000);
            places.append(frame->screenFrameGeometry());
            if (time == kOpenings)
                screenshot(frame, (QString::fromLatin1(s.picture) + (GetParam() == Look::Native ? ".native.png" : ".qt.png"))
                                      .toUtf8()
                                      .constData());
            shown->close();
            ASSERT_TRUE(commandDone(session)) << "closing the window ends the command";
        }
        for (int time = 1; time < kOpenings; ++time) {
            SCOPED_TRACE(time + 1);
            EXPECT_EQ(places.at(time).size(), places.at(0).size());
            EXPECT_LE((places.at(time).topLeft() - places.at(0).topLeft()).manhattanLength(), 1)
                << "opened at " << places.at(time).x() << "," << places.at(time).y() << ", first at " << places.at(0).x()
                << "," << places.at(0).y();
        }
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
    waitFor([&] { return frame->screenFrameGeometry() == saved; }, 5000);
    EXPECT_EQ(frame->frameSize(), saved.size()) << "client " << shown->width() << "x" << shown->height();
    EXPECT_EQ(frame->screenFrameGeometry().topLeft(), saved.topLeft()) << "the frame stands where the rectangle says";
    delete frame;
}

// The same under openbox on a display of the test's own: the test program
// runs that test again there (pictures too, when WINVYX_SCREENSHOTS names a folder).
TEST(ReopenedScreenUnderAWindowManager, KeepsItsPlaceAndSizeOpenedAgain)
{
    if (underWindowManager())
        GTEST_SKIP() << "the run under the window manager itself";
    runUnderWindowManager(QStringLiteral("BothLooks/ReopenedScreen.*"), 4);
}
