/*
 * Checks the path helpers, the UTF-8 file reader and the texts for system errors. Path arguments
 * mix slashes and backslashes, and the expected results show which helpers answer with forward
 * slashes and which with native separators. The error tests work through the pending last-error
 * number, which they set directly or through a file that fails to open. The one-argument path
 * forms depend on the client directory of the shared session, which is changed for a moment and
 * put back.
 */
#include <core/s3pathutil.h>
#include <core/s3session.h>

#include <platform/errhandlingapi.h>

#include "../support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PathUtil, CreateDirectory)
{
    QTemporaryDir dir;
    // Starts with text in it to show that success empties the error.
    s3String error = "stale";
    EXPECT_TRUE(s3CreateDirectory(dir.path(), &error));
    EXPECT_TRUE(error.isEmpty());
    // Creates the missing parents as well, with backslashes taken as separators.
    EXPECT_TRUE(s3CreateDirectory(dir.filePath("a\\b\\c"), &error));
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());

    // A plain file in the place of a parent folder makes the creation fail whatever rights the
    // user has.
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString below = dir.filePath("file/sub");
    EXPECT_FALSE(s3CreateDirectory(below, &error));
    // Without a dictionary the built-in text stands in for the message.
    EXPECT_EQ(error, "Directory cannot be created\n\n" + below);
}

TEST(PathUtil, PathsInDirectories)
{
    // An empty folder leaves the path relative, and an absolute path ignores the folder.
    EXPECT_EQ(s3FilePathInDir("", "var\\a.lay"), "var/a.lay");
    EXPECT_EQ(s3FilePathInDir("C:\\x", "var\\a.lay"), "C:/x/var/a.lay");
    EXPECT_EQ(s3FilePathInDir("/x", "/abs/a.lay"), "/abs/a.lay");
    EXPECT_EQ(s3ClientFilePath("w32lay/a.lay", "/srv/client"), QDir::toNativeSeparators("/srv/client/w32lay/a.lay"));
    EXPECT_EQ(s3ClientFilePath("tmp\\x", ""), QDir::toNativeSeparators("tmp/x"));

    struct Case
    {
        const char* path;
        const char* clientDir;
        const char* relative;
    };
    // The prefix is compared without regard to case or kind of slash, but only as whole folders:
    // "/srv/clientx/y" is not below "/srv/client" and comes back whole, as does any other path
    // outside.
    const Case cases[] = {
        {"/srv/client/w32lay/a.lay", "/srv/client", "w32lay/a.lay"},
        {"/SRV/Client/w32lay/a.lay", "/srv/client", "w32lay/a.lay"},
        {"\\srv\\client\\tmp\\x", "/srv/client", "tmp/x"},
        {"/srv/other/x", "/srv/client", "/srv/other/x"},
        {"/srv/clientx/y", "/srv/client", "/srv/clientx/y"},
        {"a\\b", "", "a/b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s3ClientRelativePath(c.path, c.clientDir), QDir::toNativeSeparators(c.relative)) << c.path;

    // The one-argument forms use the session's client directory.
    const s3String old = glob::session()->clientDir();
    glob::session()->setClientDir("/srv/client");
    EXPECT_EQ(s3ClientFilePath("tmp/x"), QDir::toNativeSeparators("/srv/client/tmp/x"));
    EXPECT_EQ(s3ClientRelativePath("/SRV/client/tmp/x"), QDir::toNativeSeparators("tmp/x"));
    // A failed EXPECT does not leave the test, so the old directory is restored even if a check
    // above fails.
    glob::session()->setClientDir(old);
}

TEST(PathUtil, ReadTextFileUtf8)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("t.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is opened without text mode, so the carriage return really reaches the disk; the
    // reader turns the pair into a single newline.
    file.write("gr\xC3\xBC\xC3\x9F\r\nzwei");
    file.close();
    EXPECT_EQ(s3ReadTextFileUtf8(dir.filePath("t.txt")), QString::fromUtf8("grüß\nzwei"));
    EXPECT_EQ(s3ReadTextFileUtf8(dir.filePath("missing.txt")), "");
}

TEST(PathUtil, LastErrorText)
{
    SetLastError(0);
    // A number without a message appears alone in brackets.
    EXPECT_EQ(s3GetLastErrorText(), "(0)");
    QFile missing(QStringLiteral("/nonexistent-folder/x"));
    // The failed open leaves 2 as the last error, with no call to SetLastError.
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(s3GetLastErrorText(), "No such file or directory (2)");
    // The text leaves the error pending for whoever asks next.
    EXPECT_EQ(GetLastError(), 2u);
    SetLastError(987654);
    EXPECT_EQ(s3GetLastErrorText(), "(987654)");
    EXPECT_EQ(s3SystemErrorText(2), "No such file or directory");
}

TEST(ErrorHandlingApi, FormatMessage)
{
    WCHAR buffer[64];
    // The result counts characters without the terminating null: the text has 25.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, 64, nullptr), 25u);
    EXPECT_EQ(QString::fromWCharArray(buffer), "No such file or directory");
    // Ten characters cannot hold the text, so the call returns 0 and gives the reason through
    // GetLastError.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buffer, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 123456, 0, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MR_MID_NOT_FOUND));
}

} // namespace
