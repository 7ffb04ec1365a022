#include "buildpaths.h"
#include <core/s3appidentity.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include "runtempfolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>

namespace {
// Every test starts with the flags, the identity and the server's settings name
// the test before it began with, whatever that test left behind (a login through
// the login window names the server, and window places would be kept under it), so that one process runs them all as CTest
// runs each alone.
class ProcessStateGuard : public ::testing::EmptyTestEventListener
{
public:
    ProcessStateGuard()
        : m_flags(*glob::testFlags()), m_serverFlags(*glob::serverFlags()), m_identity(*glob::appIdentity())
    {
    }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_tempDir = glob_file_tempDir;
        m_settingsDir = s3User::instance()->settingsDir();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        takePendingQuit();
        // A test that made a temporary folder of its own (s3TempDirCreate) left
        // the one before unnamed: its own goes, the one before comes back.
        if (glob_file_tempDir != m_tempDir) {
            s3TempDirRemove();
            glob_file_tempDir = m_tempDir;
        }
        *glob::testFlags() = m_flags;
        *glob::serverFlags() = m_serverFlags;
        *glob::appIdentity() = m_identity;
        s3User::instance()->setSettingsDir(m_settingsDir);
    }

private:
    // A test that ends the program (its session or last window goes) asks the
    // application to quit while no main loop runs. That request stays pending,
    // and every later loop (a native menu, a modal dialog) would return at
    // once; the program's main loop would take it, so a short one takes it here.
    static void takePendingQuit()
    {
        if (QCoreApplication::instance() == nullptr)
            return;
        QEventLoop probe;
        QMetaObject::invokeMethod(
            &probe, [&probe] { probe.exit(1); }, Qt::QueuedConnection);
        if (probe.exec() == 1)
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    s3TestFlagSet m_flags;
    s3TestFlagSet m_serverFlags;
    s3AppIdentity m_identity;
    s3String m_tempDir;
    s3String m_settingsDir;
};
// Under a display without a window manager (xvfb-run) no window is made
// active when it shows, and a window that is not active gets no keys: the
// tests run there as they do on the offscreen platform, with each window
// shown made active as a window manager would.
class ActivateShownWindows : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                widget->activateWindow();
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Pictures are taken of what a person sees on the display (xvfb-run's):
    // the offscreen platform's screen is 800 x 600, and a window larger than
    // that would be cut to it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", !qEnvironmentVariableIsEmpty("WINVYX_SCREENSHOTS") &&
                                           !qEnvironmentVariableIsEmpty("DISPLAY")
                                       ? "xcb"
                                       : "offscreen");
#ifdef WINVYX_TEST_CRASH_REPORTER
    if (qEnvironmentVariableIsEmpty("WINVYX_CRASH_REPORTER"))
        qputenv("WINVYX_CRASH_REPORTER", QFile::encodeName(buildPath(WINVYX_TEST_CRASH_REPORTER)));
#endif
    // Everything the run makes in the temporary folder goes with it.
    RunTempFolder runTemp(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    // Assertions throw s3Exception instead of ending the test program.
    glob::testFlags()->insert(191);
    // Extra flags for a whole run (trace flags, say): no test may depend on them.
    glob::testFlags()->addFromText(qEnvironmentVariable("WINVYX_TEST_FLAGS"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateGuard);
    // Death tests fork; "threadsafe" re-executes the binary, which is safe with Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // On the display the tests see the program they see on the offscreen
    // platform, which has no OpenGL: with it the chart's 3D kinds would draw
    // in 3D, where the 2D chart's options do not show, only when pictures are
    // taken. The programs a test starts (winvyx with its web views) keep it.
    const bool glSwitchedOff = qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION");
    if (glSwitchedOff)
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    if (glSwitchedOff) {
        // The display's platform reads the switch when the first context is asked for.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QOpenGLContext().create();
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    // The application takes the machine's locale; the system's error texts
    // (strerror) the tests compare are those of the C locale, in any language.
    std::setlocale(LC_MESSAGES, "C");
    ActivateShownWindows activator;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        app.installEventFilter(&activator);
    const int status = RUN_ALL_TESTS();
    // The run's temporary folder goes with it, as the program's does at its end.
    s3TempDirRemove();
    return status;
}
