#pragma once

// Tests that need what only a desktop gives (a screen larger than the
// offscreen platform's 800 x 600, a window manager that frames, places and
// activates windows): the test program runs them again on a display of its own
// (xvfb-run) under openbox, and passes or fails with that run.
#include "../../support/enginelifetime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Set in the run under the window manager.
inline bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("WINVYX_TEST_WINDOW_MANAGER");
}

// Runs the tests `filter` names (all of them, whatever share of the tests
// this run has) under openbox on a display of their own, and expects `count`
// of them to pass there; skips, saying why, where xvfb-run, openbox or xprop
// is missing.
inline void runUnderWindowManager(const QString& filter, int count)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfbRun.isEmpty() || openbox.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "needs a display with a window manager, and xvfb-run, openbox or xprop is missing "
                        "(scripts/setup installs them)";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WINVYX_TEST_WINDOW_MANAGER"), QStringLiteral("openbox"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(absentSessionBus()));
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.remove(QStringLiteral("DISPLAY"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // openbox manages the display before the test program's first window
    // maps; an openbox that could not open the display (seen once on a busy
    // machine) is started again, and one that never manages it fails the run.
    const QString script = QStringLiteral(
        "managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }\n"
        "for try in 1 2 3; do\n"
        "  \"$1\" --sm-disable & wm=$!\n"
        "  for i in $(seq 1 100); do managed && break 2; kill -0 $wm 2>/dev/null || break; sleep 0.1; done\n"
        "  kill $wm 2>/dev/null; wait $wm 2>/dev/null\n"
        "done\n"
        "managed || { echo 'openbox does not manage the display'; exit 1; }\n"
        "shift; \"$@\"; rc=$?\nkill $wm\nwait $wm 2>/dev/null\nexit $rc\n");
    run.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                        QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), openbox,
                        QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(run.waitForStarted(10000)) << qPrintable(run.errorString());
    const bool ended = run.waitForFinished(280000);
    if (!ended)
        run.kill();
    const QByteArray output = run.readAll();
    ASSERT_TRUE(ended) << output.constData();
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] %1 test").arg(count).toUtf8())) << output.constData();
}

// The running test itself, again under the window manager.
inline void runThisTestUnderWindowManager()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    runUnderWindowManager(QStringLiteral("%1.%2").arg(QString::fromLatin1(info->test_suite_name()),
                                                      QString::fromLatin1(info->name())),
                          1);
}
