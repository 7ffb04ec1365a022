#include <core/s3testflagset.h>

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef WINVYX_TEST_CRASH_REPORTER
    if (qEnvironmentVariableIsEmpty("WINVYX_CRASH_REPORTER"))
        qputenv("WINVYX_CRASH_REPORTER", WINVYX_TEST_CRASH_REPORTER);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // Assertions throw s3Exception instead of ending the test program.
    glob::testFlags()->insert(191);
    // Death tests fork; "threadsafe" re-executes the binary, which is safe with Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
