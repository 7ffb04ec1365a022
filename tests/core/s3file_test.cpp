/*
 * Checks the file, directory and file information classes and s3CopyFile against real files in a
 * temporary folder that each test gets anew. Names with backslashes must reach the same files as
 * names with slashes, and removing, copying and renaming must leave the disk and the reported
 * errors in the expected state. Set-up and results mostly go through plain Qt calls, so the
 * classes under test do not vouch for themselves.
 */
#include <core/s3dir.h>
#include <core/s3file.h>
#include <core/s3fileinfo.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "../support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The assertion leaves only this helper, not the test that called it. The file is closed on
// return, so its bytes are on disk for the next step.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class FileTest : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // A backslash is an ordinary character in a POSIX file name, so such a path finds the file
    // only if the class converts it.
    QString backslashed(const char* name) const { return path(name).replace('/', '\\'); }
    QTemporaryDir m_dir;
};

TEST_F(FileTest, BackslashNamesAddressTheSameFile)
{
    writeFile(path("a.txt"), "x");
    s3File file(backslashed("a.txt"));
    EXPECT_EQ(file.name(), path("a.txt"));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(s3FileInfo::s3FileExists(backslashed("a.txt")));
    // Only the separators change; the drive letter stays, and the file need not exist.
    EXPECT_EQ(s3File(QString("C:\\a\\b.txt")).name(), "C:/a/b.txt");
    s3Dir dir(m_dir.path().replace('/', '\\'));
    EXPECT_TRUE(dir.exists("a.txt"));
    EXPECT_EQ(dir.filePath("sub\\b.txt"), m_dir.path() + "/sub/b.txt");
}

TEST_F(FileTest, RemoveMissingFilesAndDirectoriesIsNoError)
{
    QDir(m_dir.path()).mkdir("sub");
    EXPECT_TRUE(s3File(path("missing")).remove(false));
    // A directory is left in place and still reported as success, so a true result does not prove
    // that the name is free.
    EXPECT_TRUE(s3File(path("sub")).remove(false));
    EXPECT_TRUE(QFileInfo(path("sub")).isDir());
}

TEST_F(FileTest, ForcedRemovalOfAWriteProtectedFile)
{
    writeFile(path("ro.txt"), "x");
    s3File file(path("ro.txt"));
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_TRUE(file.makeWritable());
    const auto granted = QFile::permissions(path("ro.txt"));
    EXPECT_TRUE(granted & QFileDevice::WriteOwner);
    // Write permission goes to the owner only.
    EXPECT_FALSE(granted & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // makeWritable() has just added write permission, so it is taken away again to give the forced
    // removal a protected file.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    EXPECT_TRUE(file.remove(true));
    EXPECT_FALSE(QFile::exists(path("ro.txt")));
}

TEST_F(FileTest, FailedForcedRemovalRestoresThePermissions)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may remove anything";
    QDir(m_dir.path()).mkdir("locked");
    writeFile(path("locked/f.txt"), "x");
    s3File file(path("locked/f.txt"));
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    // Deleting a file needs write permission on its folder. Read and execute stay, so the file can
    // still be reached and its permissions changed, but the removal itself fails.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(file.remove(true));
    // The forced removal may add write permission for its attempt, but must not leave it behind on
    // failure.
    EXPECT_FALSE(QFile::permissions(path("locked/f.txt")) & QFileDevice::WriteOwner);
    // Without write permission on the folder the temporary directory could not be cleaned up.
    QFile::setPermissions(path("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(FileTest, ErrorTexts)
{
    // Without a dictionary every message is its missing-number mark.
    s3File file(path("f.txt"));
    // The order of the checks counts: the same argument 9 gives message 7044 while no error is set
    // and 7040 after the failed open below.
    EXPECT_EQ(file.errorText(9), "*** 7044 ***\n" + file.errorString());
    EXPECT_EQ(file.errorText(0), path("f.txt") + "\n" + file.errorString());
    EXPECT_FALSE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.error(), QFileDevice::OpenError);
    EXPECT_EQ(file.translatedErrorString(), "*** 9061 ***");
    EXPECT_EQ(file.errorText(9), "*** 7040 ***\n*** 9061 ***");
}

TEST_F(FileTest, CopyFileWithAndWithoutOverwrite)
{
    writeFile(path("src.txt"), "new");
    writeFile(path("dst.txt"), "old");
    s3String error;
    // Starts at a value the copy is not expected to return, so the later 0 must come from the
    // call.
    int code = -1;
    EXPECT_FALSE(s3CopyFile(path("src.txt"), path("dst.txt"), false, &code, &error));
    EXPECT_EQ(code, QFileDevice::CopyError);
    EXPECT_TRUE(error.startsWith("*** 7065 ***\n"));
    EXPECT_EQ(readFile(path("dst.txt")), "old");

    // The target is write-protected, so overwriting has to get past that as well.
    QFile::setPermissions(path("dst.txt"), QFileDevice::ReadOwner);
    EXPECT_TRUE(s3CopyFile(backslashed("src.txt"), path("dst.txt"), true, &code, &error));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readFile(path("dst.txt")), "new");

    // Onto itself: never removed first, so the copy fails and the file stays.
    EXPECT_FALSE(s3CopyFile(path("src.txt"), backslashed("src.txt"), true));
    EXPECT_EQ(readFile(path("src.txt")), "new");
}

TEST_F(FileTest, CopyIsTracedUnderItsFlag)
{
    // A lambda without captures can reach only static storage. It is cleared because a repeated
    // run in the same process would find the old text.
    static QString traced;
    traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { traced += text; });
    glob::testFlags()->insert(226);
    writeFile(path("s.txt"), "abc");
    s3File(path("s.txt")).copy(path("t.txt"));
    glob::testFlags()->remove(226);
    s3TestausProxy::instance()->setCallback(nullptr);
    // The three bytes "abc" give both sizes. All traced text is joined, so an exact match also
    // shows that nothing else was traced.
    EXPECT_EQ(traced, "s3File::copy() fileName=" + path("s.txt") + " fileSize=3 newName=" + path("t.txt") + " --> ret=true newSize=3");
}

TEST_F(FileTest, CreateIfMissingAndRename)
{
    s3File file(path("new.txt"));
    EXPECT_TRUE(file.createIfMissing());
    EXPECT_TRUE(file.existsAsFile());
    // A second call finds the file and still succeeds.
    EXPECT_TRUE(file.createIfMissing());
    EXPECT_TRUE(file.rename(backslashed("renamed.txt")));
    EXPECT_TRUE(QFile::exists(path("renamed.txt")));
}

TEST_F(FileTest, RecursiveRemovalNeverEntersLinksNorTheWorkingDirectory)
{
    QTemporaryDir outside;
    writeFile(outside.filePath("keep.txt"), "keep");
    QDir(m_dir.path()).mkpath("tree/sub");
    writeFile(path("tree/sub/f.txt"), "x");
    // Ordinary listings leave out dot files; if the removal missed this one, the folder would not
    // be empty and could not go.
    writeFile(path("tree/.hidden"), "x");
    // The link must be deleted as an entry of the tree, while the folder it points to keeps its
    // file.
    ASSERT_TRUE(QFile::link(outside.path(), path("tree/link")));

    s3Dir tree(path("tree"));
    EXPECT_FALSE(tree.removeRecursively(false));
    EXPECT_TRUE(tree.removeRecursively(true));
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    EXPECT_EQ(readFile(outside.filePath("keep.txt")), "keep");
    EXPECT_TRUE(s3Dir(path("tree")).removeRecursively(true)); // missing: nothing to do

    // The working directory belongs to the whole process, so it is saved here and put back below.
    const QString old = QDir::currentPath();
    QDir(m_dir.path()).mkdir("cwd");
    ASSERT_TRUE(s3Dir::setCurrent(backslashed("cwd")));
    EXPECT_TRUE(s3Dir::current().isCurrent());
    EXPECT_FALSE(s3Dir(path("cwd")).removeRecursively(true));
    // An empty path is refused and the working directory stays where it was.
    EXPECT_FALSE(s3Dir::setCurrent(""));
    EXPECT_EQ(QDir::currentPath(), path("cwd"));
    QDir::setCurrent(old);
    EXPECT_TRUE(QFileInfo(path("cwd")).isDir());
}

TEST_F(FileTest, FileInfoComparisonAndAbsolutePaths)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    s3FileInfo info(QString("dir\\x.txt"));
    // The result tells whether the path changed: true for the relative name, which is resolved
    // against the current directory, and false for the second call on a path already absolute.
    EXPECT_TRUE(info.makeAbsolute());
    EXPECT_EQ(info.filePath(), m_dir.path() + "/dir/x.txt");
    EXPECT_FALSE(info.makeAbsolute());
    QDir::setCurrent(old);

    writeFile(path("a.txt"), "x");
    EXPECT_TRUE(s3FileInfo(path("a.txt")) == s3FileInfo(backslashed("a.txt")));
    EXPECT_TRUE(QFileInfo(path("a.txt")) == s3FileInfo(backslashed("a.txt")));
    EXPECT_TRUE(s3FileInfo(path("a.txt")) != s3FileInfo(path("b.txt")));
    EXPECT_EQ(s3FileInfo(s3Dir(m_dir.path()), "sub\\c.txt").filePath(), m_dir.path() + "/sub/c.txt");
    EXPECT_EQ(s3FileInfo(path("a.txt")).fileName(), "a.txt");
}

} // namespace
