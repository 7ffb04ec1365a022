/*
 * Checks the version tests for Qt modules, the lookup of the Internet Explorer version and the
 * choices s3SetupQtPlatform makes. The version checks answer with a bool and fill an error text
 * that the user can read. The setup function returns nothing; its effect shows in environment
 * variables, application attributes and library paths, steered by numbered test flags. As all of
 * these belong to the whole process, the setup tests fix the starting values before a call and
 * take their flags out again.
 */
#include <core/s3messagedictionary.h>
#include <core/s3qtsetup.h>
#include <core/s3systemqueries.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <platform/registry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(QtChecksTest, ModuleVersionsByTable)
{
    struct Case
    {
        const char* actual;
        const char* required;
        bool exact;
        bool ok;
        int message;
        const char* shown;
    } cases[] = {
        {"5.12.5", "5.12.4.0", false, true, 0, ""},
        {"5.12.4", "5.12.4.0", false, true, 0, ""},
        {"5.12.3", "5.12.4.0", false, false, 3750, "5.12.3"},
        {"5.12.5.0", "5.12.5.0", true, true, 0, ""},
        {"5.12.6.0", "5.12.5.0", true, false, 1424, "5.12.6.0"},
        {"", "5.12.5.0", false, false, 5208, "????"},
    };
    for (const Case& c : cases) {
        // Old text in the error shows that a passed check clears it.
        s3String error("old");
        const bool ok = s3CheckModuleVersion("Qt5Gui.dll", s3Version(s3String(c.actual)), s3Version(s3String(c.required)),
                                             c.exact, error);
        EXPECT_EQ(ok, c.ok) << c.actual;
        if (c.ok) {
            EXPECT_TRUE(error.isEmpty());
        } else {
            EXPECT_EQ(error, s3Literal("Qt5Gui.dll %1\n\n%2\n%3\n\nQt5Gui.dll %4\n\n")
                                 .arg(QString::fromLatin1(c.shown), s3GetMessageText(c.message),
                                      s3GetMessageText(5270), QString::fromLatin1(c.required)))
                << c.actual;
        }
    }
}

TEST(QtChecksTest, InstalledQtPassesAndMissingLibrariesFail)
{
    s3String error;
    EXPECT_TRUE(s3CheckQtVersions(error)) << error.toStdString();
    // 5.0 and 99.0 lie far to either side of the installed Qt 5, so the results do not hang on its
    // exact release.
    EXPECT_TRUE(s3CheckQtRuntimeVersion("5.0.0.0", error));
    EXPECT_FALSE(s3CheckQtRuntimeVersion("99.0.0.0", error));
    EXPECT_FALSE(s3CheckLibraryFileVersion("Qt5WinExtras.dll", "5.0.0.0", false, error));
    EXPECT_TRUE(error.startsWith("Qt5WinExtras.dll ????\n\n" + s3GetMessageText(5208)));
}

TEST(QtChecksTest, InternetExplorerVersionPrefersServiceVersion)
{
    QTemporaryDir reg;
    RegSetStoreFolders(reg.path(), reg.path());
    // With an empty store the result equals a version made from empty text.
    EXPECT_EQ(s3InternetExplorerVersion(), s3Version(s3String("")));
    {
        QSettings hklm(RegStoreFile("HKEY_LOCAL_MACHINE"), QSettings::IniFormat);
        hklm.setValue("Software/Microsoft/Internet Explorer/Version", "9.11.17134.0");
    }
    EXPECT_EQ(s3InternetExplorerVersion().text(), QStringLiteral("9.11.17134.0"));
    {
        QSettings hklm(RegStoreFile("HKEY_LOCAL_MACHINE"), QSettings::IniFormat);
        // Version is still in the store, so this shows that svcVersion wins when both exist.
        hklm.setValue("Software/Microsoft/Internet Explorer/svcVersion", "11.1.17134.0");
    }
    EXPECT_EQ(s3InternetExplorerVersion().text(), QStringLiteral("11.1.17134.0"));
    RegSetStoreFolders(QString(), QString());
}

TEST(QtSetupTest, PlatformPluginOnlyWhenPresentAndNotSwitchedOff)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing has been placed in the plug-in folder yet, so the platform chosen outside stays.
    s3SetupQtPlatform();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));

    // The plug-in goes beside the program: a build folder the user may only read takes none.
    if (!QFileInfo(s3ProgramDir()).isWritable())
        GTEST_SKIP() << "the program's folder " << qPrintable(s3ProgramDir()) << " is not writable";
    const QString platforms = s3ProgramDir() + "/plugins/platforms";
    ASSERT_TRUE(QDir().mkpath(platforms));
    QFile plugin(platforms + "/libqruzuved.so");
    // An empty file is enough, as setup goes by its presence here.
    ASSERT_TRUE(plugin.open(QIODevice::WriteOnly));
    plugin.close();
    // Flag 509 keeps the plug-in off although its file is there; once removed, the next call
    // selects it.
    glob::testFlags()->insert(509);
    s3SetupQtPlatform();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    glob::testFlags()->remove(509);
    s3SetupQtPlatform();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray("ruzuved"));
    EXPECT_TRUE(QCoreApplication::libraryPaths().contains(s3ProgramDir() + "/plugins"));
    // Qt's own plug-in folder stays.
    EXPECT_GT(QCoreApplication::libraryPaths().size(), 1);
    // Left in place, the file would make later calls to s3SetupQtPlatform choose this plug-in
    // again.
    QDir(s3ProgramDir() + "/plugins").removeRecursively();
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

TEST(QtSetupTest, OpenGlChoiceByFlags)
{
    // Flag 512 wins over 514: together they give software rendering without OpenGL ES or an ANGLE
    // platform. 514 alone selects OpenGL ES with "warp", and 513 alone sets none of the three.
    struct Case
    {
        std::initializer_list<int> flags;
        bool software, gles;
        const char* angle;
    } cases[] = {
        {{512, 514}, true, false, ""},
        {{514}, false, true, "warp"},
        {{513}, false, false, ""},
    };
    for (const Case& c : cases) {
        // Attributes and environment outlive a case, so what {514} switched on could otherwise
        // show up under {513}.
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, false);
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES, false);
        qunsetenv("QT_ANGLE_PLATFORM");
        for (int f : c.flags)
            glob::testFlags()->insert(f);
        s3SetupQtPlatform();
        for (int f : c.flags)
            glob::testFlags()->remove(f);
        EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL), c.software);
        EXPECT_EQ(QCoreApplication::testAttribute(Qt::AA_UseOpenGLES), c.gles);
        // qgetenv gives an empty array for an unset variable, so "" stands for unset as well as
        // empty.
        EXPECT_EQ(qgetenv("QT_ANGLE_PLATFORM"), QByteArray(c.angle));
    }
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, false);
    QCoreApplication::setAttribute(Qt::AA_UseOpenGLES, false);
}
