/*
 * Writes small INI files into a temporary directory, loads them with s3AppIdentity::load() and
 * checks which names and picture paths the identity then carries. Tests that load a real white
 * label point the global glob_file_tempDir at a directory of their own for that time and put the
 * old value back. The last test activates the shared identity instead and looks at the name of the
 * local settings file.
 */
#include <core/s3appidentity.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>

#include "../support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    // The QFile closes as it goes out of scope, so the text is on disk before the caller gets the
    // path to load.
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

TEST(WhiteLabelFileTest, OwnNamesNeverSwitchAWhiteLabelOn)
{
    QTemporaryDir dir;
    for (const char* name : {"WINVYX_test.ini", "VozuGui.cfg", "vozugui.cfg"}) {
        s3AppIdentity identity;
        // The file exists and sets productName, yet its name alone keeps the identity inactive.
        identity.load(writeFile(dir, name, "productName=x\n"));
        EXPECT_FALSE(identity.isActive()) << name;
    }
    s3AppIdentity none;
    none.load(s3String());
    EXPECT_FALSE(none.isActive());
}

TEST(WhiteLabelFileTest, KeysFillTheIdentity)
{
    QTemporaryDir dir, temp;
    // The temporary directory goes away with the test, so the global must not keep naming it.
    const s3String saved = glob_file_tempDir;
    glob_file_tempDir = temp.path();
    const QString file = writeFile(dir, "acme.ini",
                                   "defaultWindowTitle=ACME Title\n[application]\norganizationName=ACME Inc\n"
                                   "applicationName=ACME App\niconName=icons/app.png\n[login]\nimageName=login.png\n"
                                   "imageNameRtl=\n[toolbar]\nlogoName=/abs/logo.png\n[aboutDialog]\nimageName=about.png\n");
    s3AppIdentity identity;
    identity.load(file);
    glob_file_tempDir = saved;
    EXPECT_TRUE(identity.isActive());
    EXPECT_EQ(identity.name(), QStringLiteral("acme"));
    // Without a productName key the base name of the file serves: acme.ini gives "acme".
    EXPECT_EQ(identity.productName(), QStringLiteral("acme"));
    EXPECT_EQ(identity.windowTitle(), QStringLiteral("ACME Title"));
    EXPECT_EQ(identity.organizationName(), QStringLiteral("ACME Inc"));
    EXPECT_EQ(identity.applicationName(), QStringLiteral("ACME App"));
    // Relative picture names are resolved against the current directory, not against the directory
    // of the INI file; absolute ones stay as they are.
    EXPECT_EQ(identity.iconName(), QDir::current().absoluteFilePath("icons/app.png"));
    EXPECT_EQ(identity.toolbarLogoName(), QStringLiteral("/abs/logo.png"));
    EXPECT_EQ(identity.aboutDialogImageName(), QDir::current().absoluteFilePath("about.png"));
    EXPECT_EQ(identity.replaceProductName("Welcome to Vozu ERP"), QStringLiteral("Welcome to acme"));
}

TEST(WhiteLabelFileTest, ProductNameRules)
{
    QTemporaryDir dir, temp;
    const s3String saved = glob_file_tempDir;
    glob_file_tempDir = temp.path();
    s3AppIdentity blank;
    // Quoted blanks are a deliberate empty name, whereas the bare "productName=" below counts as
    // not set and falls back to the file's base name, "empty".
    blank.load(writeFile(dir, "blank.ini", "productName=\"   \"\n"));
    EXPECT_TRUE(blank.productName().isEmpty());
    EXPECT_EQ(blank.replaceProductName("Welcome to Vozu ERP!"), QStringLiteral("Welcome to!"));
    s3AppIdentity empty;
    empty.load(writeFile(dir, "empty.ini", "productName=\n"));
    EXPECT_EQ(empty.productName(), QStringLiteral("empty"));
    s3AppIdentity named;
    named.load(writeFile(dir, "named.ini", "productName=Named ERP\n"));
    EXPECT_EQ(named.productName(), QStringLiteral("Named ERP"));
    // A file that does not exist still activates the identity, without pictures.
    s3AppIdentity missing;
    missing.load(dir.filePath("ghost.ini"));
    EXPECT_TRUE(missing.isActive());
    EXPECT_TRUE(missing.iconName().isEmpty());
    glob_file_tempDir = saved;
}

TEST(WhiteLabelFileTest, ActiveIdentityNamesTheLocalFile)
{
    EXPECT_EQ(s3Settings::localFileName(), QStringLiteral("vozuguilocaln.ini"));
    glob::appIdentity()->activate("acme");
    EXPECT_EQ(s3Settings::localFileName(), QStringLiteral("acmelocaln.ini"));
}
