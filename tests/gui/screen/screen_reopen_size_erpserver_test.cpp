// A screen whose position is remembered opens at the size it closed with, in
// both looks: offscreen, and under a window manager that decorates (openbox on
// a display of the test's own), where a hidden window has no frame yet and a
// window restored at its stored outer size would grow by the frame each time.
#include "record_screen_support.h"

#include "../../support/enginelifetime.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class ReopenedScreen : public RecordScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ReopenedScreen, ::testing::Values(Look::Qt, Look::Native), recordLookName);

// Set in the run under the window manager, whose windows get a frame.
bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("WINVYX_TEST_WINDOW_MANAGER");
}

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
