/*
 * Checks the life of the temporary directory of a process: creation, replacement after a loss,
 * redirected environment variables, removal and the sweep of leftovers. s3TempDirCreate puts the
 * path into the global glob_file_tempDir, and the other calls work on whatever that names. The
 * directory is made below the folder in TMPDIR, which the fixture points at a folder of its own,
 * so the leftovers being swept are the ones a test has laid out.
 */
#include <core/s3appidentity.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Points the system temporary folder at a folder of the test.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", root.path().toLocal8Bit());
        saved = glob_file_tempDir;
        // The path belongs to the whole process; cleared, it lets each test start as if no
        // directory had been created.
        glob_file_tempDir.clear();
    }
    void TearDown() override
    {
        qputenv("TMPDIR", savedTmp);
        glob_file_tempDir = saved;
    }
    // Only the existence of the file matters. Opening it for writing creates it, and the
    // destructor of QFile closes it.
    static void touch(const QString& file)
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
    }
    // Goes with the fixture after TearDown, and takes along what a failed test has left behind.
    QTemporaryDir root;
    QByteArray savedTmp;
    s3String saved;
};
} // namespace

TEST_F(TempDirTest, CreatesAFreshPrivateDirectoryWithItsSubFolders)
{
    s3String error;
    ASSERT_TRUE(s3TempDirCreate(&error)) << error.toStdString();
    const QFileInfo info(glob_file_tempDir);
    EXPECT_EQ(info.absolutePath(), QFileInfo(root.path()).absoluteFilePath());
    // The name has three parts: the program, the process id and a part that differs from run to
    // run.
    const QStringList parts = info.fileName().split('.');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0), QStringLiteral("vozugui"));
    EXPECT_EQ(parts.at(1).toLongLong(), QCoreApplication::applicationPid());
    EXPECT_TRUE(QFileInfo(glob_file_tempDir + "/cache").isDir());
    EXPECT_TRUE(QFileInfo(glob_file_tempDir + "/var").isDir());
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(glob_file_tempDir).constData(), &st), 0);
    // Only the owner may enter the directory. The mask drops the bits for the file type, which
    // st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(s3TempFilePath("var/a.lay"), glob_file_tempDir + "/var/a.lay");

    // A second run never lands in the first one's directory.
    const s3String first = glob_file_tempDir;
    ASSERT_TRUE(s3TempDirCreate(&error));
    EXPECT_NE(glob_file_tempDir, first);
    s3TempDirRemove();
    // s3TempDirRemove deals with the one directory the global names, so the first path is put back
    // for a second call.
    glob_file_tempDir = first;
    s3TempDirRemove();
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(TempDirTest, FailsInsteadOfAdoptingAFolderItCannotCreate)
{
    // No folder can be made below a file: the creation fails with a text and no path.
    qputenv("TMPDIR", (root.path() + "/file").toLocal8Bit());
    touch(root.path() + "/file");
    s3String error;
    EXPECT_FALSE(s3TempDirCreate(&error));
    // The name it tried: "vozugui.<process>.<random>" below the unusable folder.
    const QRegularExpression expected(QStringLiteral("^Directory cannot be created\n\n%1/vozugui\\.\\d+\\.\\d+$")
                                          .arg(QRegularExpression::escape(root.path() + "/file")));
    EXPECT_TRUE(expected.match(error).hasMatch()) << error.toStdString();
    // The path that was tried shows up only in the error text, so later calls cannot take it for a
    // usable directory.
    EXPECT_TRUE(glob_file_tempDir.isEmpty());
    s3TempDirRemove(); // nothing to remove, nothing swept
    EXPECT_TRUE(QFileInfo(root.path() + "/file").isFile());
}

TEST_F(TempDirTest, VanishedDirectoryIsReplacedUnderANewName)
{
    s3String error;
    ASSERT_TRUE(s3TempDirCreate(&error));
    const s3String first = glob_file_tempDir;
    ASSERT_TRUE(QDir(first).removeRecursively());
    // The check only reports the loss; it is the request for a file path below that creates a new
    // directory.
    EXPECT_FALSE(s3TempDirCheck(&error));
    const s3String path = s3TempFilePath("x.txt");
    EXPECT_NE(glob_file_tempDir, first);
    EXPECT_TRUE(path.startsWith(glob_file_tempDir));
    EXPECT_TRUE(QFileInfo(glob_file_tempDir).isDir());
    s3TempDirRemove();
}

TEST_F(TempDirTest, RemovalNeverFollowsALinkOutOfTheDirectory)
{
    QTemporaryDir outside;
    touch(outside.path() + "/precious.txt");
    s3String error;
    ASSERT_TRUE(s3TempDirCreate(&error));
    touch(glob_file_tempDir + "/var/own.txt");
    // One link leads to a folder and one to a file. Both have to go as links, while what they
    // point at stays.
    ASSERT_TRUE(QFile::link(outside.path(), glob_file_tempDir + "/var/link"));
    ASSERT_TRUE(QFile::link(outside.path() + "/precious.txt", glob_file_tempDir + "/filelink"));
    s3TempDirRemove();
    EXPECT_FALSE(QFileInfo::exists(glob_file_tempDir));
    EXPECT_TRUE(QFileInfo(outside.path() + "/precious.txt").isFile());
}

TEST_F(TempDirTest, SweepTakesOnlyMarkedLeftoversOfOurOwn)
{
    const QString r = root.path();
    // The sweep needs both the program's name and the marker file: the second folder lacks the
    // marker, the third has it under a foreign name.
    const QString marked = r + "/vozugui.1.1", unmarked = r + "/vozugui.2.2", other = r + "/other.3.3";
    // The sub-folder keeps the leftovers from being empty, so deleting them has to work through
    // their contents.
    for (const QString& d : {marked, unmarked, other})
        ASSERT_TRUE(QDir().mkpath(d + "/sub"));
    touch(marked + "/can_be_deleted");
    touch(other + "/can_be_deleted");
    // A link named like a leftover, pointing at a marked folder elsewhere.
    QTemporaryDir elsewhere;
    touch(elsewhere.path() + "/can_be_deleted");
    ASSERT_TRUE(QFile::link(elsewhere.path(), r + "/vozugui.4.4"));
    // Debug leftovers: one of a process that no longer runs, one with too few parts.
    ASSERT_TRUE(QDir().mkpath(r + "/vozugui.debug.999999999.5"));
    ASSERT_TRUE(QDir().mkpath(r + "/vozugui.debug.6"));

    s3String error;
    // The results are looked at only after both calls, so the test does not fix which of the two
    // sweeps.
    ASSERT_TRUE(s3TempDirCreate(&error));
    s3TempDirRemove();
    EXPECT_FALSE(QFileInfo::exists(marked));
    EXPECT_TRUE(QFileInfo(unmarked).isDir());
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_TRUE(QFileInfo(elsewhere.path() + "/can_be_deleted").isFile());
    // Debug leftovers stay while flag 201 is off, even when their process is gone.
    EXPECT_TRUE(QFileInfo(r + "/vozugui.debug.999999999.5").isDir());

    // With flag 201 a debug leftover goes without a marker if the process in its name no longer
    // runs. "vozugui.debug.6" has too few parts to be judged, so it stays.
    glob::testFlags()->insert(201);
    ASSERT_TRUE(s3TempDirCreate(&error));
    s3TempDirRemove();
    glob::testFlags()->remove(201);
    EXPECT_FALSE(QFileInfo::exists(r + "/vozugui.debug.999999999.5"));
    EXPECT_TRUE(QFileInfo(r + "/vozugui.debug.6").isDir());
    EXPECT_TRUE(QFileInfo(unmarked).isDir());
}

TEST_F(TempDirTest, RedirectedVariablesComeBack)
{
    s3TempDirResetEnvironmentVariables(); // nothing captured yet: nothing happens
    // One variable has a value and one is missing, because the reset must bring back the old value
    // in the first case and remove the variable in the second, not leave it empty.
    qputenv("TMP", "old-tmp");
    qunsetenv("TEMP");
    s3String error;
    ASSERT_TRUE(s3TempDirCreate(&error));
    // This is the folder set by the fixture, which the redirection below replaces for a while.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    s3TempDirSetEnvironmentVariables();
    // The platform's form of the path: a program started from here finds the folder.
    for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
        EXPECT_EQ(qEnvironmentVariable(name), QDir::toNativeSeparators(glob_file_tempDir)) << name;
        EXPECT_TRUE(QFileInfo(qEnvironmentVariable(name)).isDir()) << name;
    }
    s3TempDirResetEnvironmentVariables();
    EXPECT_EQ(qgetenv("TMP"), QByteArray("old-tmp"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("TEMP"));
    EXPECT_EQ(qgetenv("TMPDIR"), tmpdir);
    qunsetenv("TMP");
    s3TempDirRemove();
}

TEST(ProcessListTest, OwnProcessExistsAndAnUnusedIdDoesNot)
{
    EXPECT_TRUE(s3ProcessExists(QCoreApplication::applicationPid()));
    // Linux gives out process ids up to 4194304 at most, so this one cannot be in use.
    EXPECT_FALSE(s3ProcessExists(999999999));
}

TEST_F(TempDirTest, WhiteLabelNameAndItsSweepPrefix)
{
    // The name has a dot of its own. New directories carry it in full, but the sweep compares only
    // the part before the first dot, "my", and so takes "my.7.7" as well.
    glob::appIdentity()->activate("my.brand");
    const QString leftover = root.path() + "/my.7.7";
    ASSERT_TRUE(QDir().mkpath(leftover));
    touch(leftover + "/can_be_deleted");
    s3String error;
    ASSERT_TRUE(s3TempDirCreate(&error));
    EXPECT_TRUE(QFileInfo(glob_file_tempDir).fileName().startsWith("my.brand."));
    s3TempDirRemove();
    EXPECT_FALSE(QFileInfo::exists(leftover));
}
