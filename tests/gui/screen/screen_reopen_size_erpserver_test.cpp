// A screen whose position is remembered opens where it closed, at the size it closed with, in
// both looks: offscreen, and under a window manager that decorates (openbox on
// a display of the test's own), where a hidden window has no frame yet and a
// window restored at its stored outer size would grow by the frame each time.
#include "record_screen_support.h"

#include "../../support/enginelifetime.h"

#include <core/s3localconfig.h>
#include <core/s3user.h>

#include <QProcess>
#include <QStandardPaths>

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

// Set in the run under the window manager, whose windows get a frame.
bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("WINVYX_TEST_WINDOW_MANAGER");
}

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
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfbRun.isEmpty() || openbox.isEmpty())
        GTEST_SKIP() << "needs xvfb-run and openbox (scripts/setup installs them)";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WINVYX_TEST_WINDOW_MANAGER"), QStringLiteral("openbox"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(absentSessionBus()));
    // The program on the display runs all four, whatever share of the tests this run has.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // openbox manages the display before the test program's first window maps.
    const QString script = QStringLiteral(
        "\"$1\" --sm-disable & wm=$!\n"
        "command -v xprop >/dev/null && for i in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done\n"
        "shift; \"$@\"; rc=$?\nkill $wm\nwait $wm 2>/dev/null\nexit $rc\n");
    run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                        QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), openbox,
                        QCoreApplication::applicationFilePath(),
                        QStringLiteral("--gtest_filter=BothLooks/ReopenedScreen.*")});
    ASSERT_TRUE(run.waitForStarted(10000)) << qPrintable(run.errorString());
    const bool ended = run.waitForFinished(280000);
    if (!ended)
        run.kill();
    const QByteArray output = run.readAll();
    ASSERT_TRUE(ended) << output.constData();
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 4 tests")) << output.constData();
}
