/*
 * Checks the queries about the system: registry values, program paths, host name, memory, file
 * versions and known folders, and also the helpers for URLs and menu captions. The registry is
 * kept in INI files, one for each root, and RegistryTest points them at temporary folders. Other
 * tests change the working directory, the environment, the host name or a test flag, all of which
 * belong to the whole process, so the order of their steps matters.
 */
#include <core/s3systemqueries.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <platform/knownfolders.h>
#include <platform/registry.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// gtest builds a new fixture for each test, so each one starts with two empty stores. TearDown
// lets go of the paths before the members delete their folders.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body, so no test runs without its folders.
        ASSERT_TRUE(user.isValid() && machine.isValid());
        RegSetStoreFolders(user.path(), machine.path());
    }
    void TearDown() override { RegSetStoreFolders(QString(), QString()); }
    // Writes into the store file directly, because s3SetRegistryValue takes no root and reaches
    // only the current user's store. QSettings wants slashes in its keys where the queries use
    // backslashes, and its destructor writes the file, so the value can be read once this returns.
    void machineValue(const QString& key, const QVariant& value)
    {
        QSettings hklm(RegStoreFile("HKEY_LOCAL_MACHINE"), QSettings::IniFormat);
        hklm.setValue(key, value);
    }
    QTemporaryDir user, machine;
};
} // namespace

TEST_F(RegistryTest, ValuesLiveInTheStoreOfTheirRoot)
{
    machineValue("Software/Microsoft/Internet Explorer/svcVersion", "11.1.17134.0");
    // "Default" is the name under which the store keeps the unnamed value of a key; the query asks
    // for it with an empty name.
    machineValue("Software/Microsoft/Internet Explorer/Default", "default value");
    machineValue("Software/X/number", 42);
    EXPECT_EQ(s3GetRegistryValue("HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Internet Explorer", "svcVersion"),
              QStringLiteral("11.1.17134.0"));
    EXPECT_EQ(s3GetRegistryValue("HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Internet Explorer", ""),
              QStringLiteral("default value"));
    EXPECT_EQ(s3GetRegistryValue("HKEY_LOCAL_MACHINE", "Software\\X", "number"), QStringLiteral("42"));
    EXPECT_TRUE(s3GetRegistryValue("HKEY_LOCAL_MACHINE", "Software\\X", "missing").isEmpty());
    // An unknown root gives an empty text, just like a missing value.
    EXPECT_TRUE(s3GetRegistryValue("HKEY_NOWHERE", "Software\\X", "number").isEmpty());

    EXPECT_TRUE(s3SetRegistryValue("Software\\Vozu\\Client", "answer", 7));
    EXPECT_EQ(s3GetRegistryValue("HKEY_CURRENT_USER", "Software\\Vozu\\Client", "answer"), QStringLiteral("7"));
    EXPECT_TRUE(QFile::exists(user.filePath("HKEY_CURRENT_USER.ini")));
    EXPECT_TRUE(s3DeleteRegistryValue("Software\\Vozu\\Client", "answer"));
    EXPECT_TRUE(s3GetRegistryValue("HKEY_CURRENT_USER", "Software\\Vozu\\Client", "answer").isEmpty());
    // No registry path ever turns into a stray file in the working directory.
    EXPECT_FALSE(QFile::exists("HKEY_CURRENT_USER\\Software\\Vozu\\Client"));
}

TEST_F(RegistryTest, AppPathsNameRegisteredPrograms)
{
    const QString base = "SOFTWARE/Microsoft/Windows/CurrentVersion/App Paths/";
    // Registered with its extension, yet "winword" finds it as well; "tool" is registered and
    // found without one.
    machineValue(base + "winword.exe/Default", "/opt/office/winword");
    // The reference to HOME is stored as text and expanded when the path is asked for.
    machineValue(base + "tool/Default", "${HOME}/tool");
    s3String path;
    EXPECT_TRUE(s3GetAppPath("winword", &path));
    EXPECT_EQ(path, QStringLiteral("/opt/office/winword"));
    EXPECT_TRUE(s3GetAppPath("winword.exe", &path));
    EXPECT_TRUE(s3GetAppPath("tool", &path));
    EXPECT_EQ(path, qEnvironmentVariable("HOME") + "/tool");
    // A name with a folder is not looked up by its last part. The failed call also clears the path
    // that the call before had left in the variable.
    EXPECT_FALSE(s3GetAppPath("C:\\x\\winword.exe", &path));
    EXPECT_TRUE(path.isEmpty());
    EXPECT_FALSE(s3GetAppPath("word.doc", &path));
    EXPECT_EQ(s3ProgramPath("winword"), QStringLiteral("/opt/office/winword"));
    // Without an entry the name itself comes back, so a caller gets something to start in either
    // case.
    EXPECT_EQ(s3ProgramPath("unknown"), QStringLiteral("unknown"));
}

TEST(SystemQueriesTest, HostNameAndLocalInstall)
{
    EXPECT_EQ(s3GetHostName(), QStringLiteral("???"));
    // Flag 248 appends a long suffix to the name. With no name set the suffix comes alone, which
    // is how the test gets hold of it for the comparison below.
    glob::testFlags()->insert(248);
    const s3String suffix = s3GetHostName();
    EXPECT_EQ(suffix.size(), 160);
    EXPECT_TRUE(suffix.startsWith('.'));
    EXPECT_EQ(suffix.count('.'), 8);
    s3SetHostName("pc1");
    EXPECT_EQ(s3GetHostName(), "pc1" + suffix);
    glob::testFlags()->remove(248);
    EXPECT_EQ(s3GetHostName(), QStringLiteral("pc1"));

    QTemporaryDir dir;
    // The folder is deleted at the end of the test, so the process has to leave it before then.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The answer depends on mandant.ini in the working directory: without the file the install
    // counts as local.
    EXPECT_TRUE(s3IsLocalInstall());
    QFile f("mandant.ini");
    f.open(QIODevice::WriteOnly);
    f.close();
    EXPECT_FALSE(s3IsLocalInstall());
    QDir::setCurrent(saved);
}

TEST(SystemQueriesTest, MemoryUsageText)
{
    s3String text;
    ASSERT_TRUE(s3GetMemoryUsage(&text));
    EXPECT_TRUE(text.contains(QRegularExpression("^Memory usage: \\d+MB/\\d+MB,   Available physical: \\d+MB/\\d+MB$")))
        << text.toStdString();
}

TEST(SystemQueriesTest, FileVersionsOfQtLibrariesAndOfPlainFiles)
{
    const s3String core = s3GetFileVersion("Qt5Core.dll");
    // The version of a Qt library follows the Qt that is running. qVersion() has three parts and
    // the result has four, hence the comparison of the start and the three dots.
    EXPECT_TRUE(core.startsWith(QString::fromLatin1(qVersion()))) << core.toStdString();
    EXPECT_EQ(core.count('.'), 3);
    EXPECT_EQ(vs_query_info("Qt5Core.dll", "ProductName"), QStringLiteral("Qt5"));
    EXPECT_TRUE(s3GetFileVersion("Qt5NoSuchModule.dll").isEmpty());
    QTemporaryDir dir;
    // An empty file carries no version data, which gives an empty text and not an error.
    QFile f(dir.filePath("plain.exe"));
    f.open(QIODevice::WriteOnly);
    f.close();
    EXPECT_TRUE(s3GetFileVersion(dir.filePath("plain.exe")).isEmpty());
    EXPECT_TRUE(vs_query_info("", "FileVersion").isEmpty());
}

TEST(SystemQueriesTest, KnownFoldersFollowTheUserFolders)
{
    QTemporaryDir dir;
    // The folder does not exist yet. The last argument decides what happens then: false reports
    // failure, true creates it.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    s3String path;
    EXPECT_FALSE(s3GetKnownFolderPath(&path, FOLDERID_RoamingAppData, false));
    EXPECT_TRUE(s3GetKnownFolderPath(&path, FOLDERID_RoamingAppData, true));
    EXPECT_EQ(path, dir.filePath("config"));
    // A random id names no known folder, so even true cannot help, and the path from the call
    // before is cleared.
    EXPECT_FALSE(s3GetKnownFolderPath(&path, QUuid::createUuid(), true));
    EXPECT_TRUE(path.isEmpty());
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(SystemQueriesTest, UrlsAndMnemonicsByTable)
{
    // A URL starts with letters, a colon and two slashes or two backslashes, not one of each. The
    // digit in "ab1" rules the text out, while a missing scheme is accepted.
    struct UrlCase
    {
        const char* text;
        bool url;
    } urls[] = {{"abc://x", true}, {"file:\\\\server", true}, {"C:\\dir", false}, {"mailto:x", false}, {"://x", true}, {"a:/", false}, {"ab1://x", false}, {"http:/\\x", false}, {"nocolon", false}};
    for (const UrlCase& c : urls)
        EXPECT_EQ(s3IsUrl(c.text), c.url) << c.text;

    // A doubled & stands for the character itself: it names no mnemonic, but turning it into a
    // single & counts as one removal. Of several mnemonics the last one wins, so "&A &B" gives B.
    // An & at the very end is plain text and stays.
    struct MnemonicCase
    {
        const char* caption;
        QChar mnemonic;
        const char* removed;
        int count;
    } captions[] = {{"&File", 'F', "File", 1}, {"Save && Exit", QChar(), "Save & Exit", 1}, {"&A &B", 'B', "A B", 2}, {"A&", QChar(), "A&", 0}, {"A&B", 'B', "AB", 1}};
    for (const MnemonicCase& c : captions) {
        EXPECT_EQ(s3GetMnemonic(c.caption), c.mnemonic) << c.caption;
        s3String caption(c.caption);
        EXPECT_EQ(s3RemoveMnemonics(caption), c.count) << c.caption;
        EXPECT_EQ(caption, QString::fromUtf8(c.removed)) << c.caption;
    }
}
