// The one reader of files that others name (command files, job files, mail
// bodies and attachments, documents to print): each form an attacker hands
// over, in both modes, gives the file's bytes or the refusal in the one
// wording, at once and never more than the bound; a FIFO is never opened.
#include "../support/testsupport.h"

#include <platform/regularfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <limits>

namespace {

// Returns the path. The QFile is a local, so it is flushed and closed on return and a reader that
// opens the path afterwards sees all the bytes. A failed open is recorded but doesn't stop the
// test.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    QFile file(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// Sends every row through readRegularFile and then openRegularFile, so that the two can't drift
// apart in what they accept or how they refuse it.
TEST(RegularFile, EachFormGivesItsBytesOrItsRefusalInBothModes)
{
    QTemporaryDir dir;
    const QString text = writeFile(dir, "text", "ARTIKEL 4711\nKUNDE\n"); // 19 bytes
    // 64 and 65 bytes stand on either side of the 64-byte bound in the rows below: the first is
    // still taken whole, the second is refused.
    const QString atBound = writeFile(dir, "atbound", QByteArray(64, 'a'));
    const QString pastBound = writeFile(dir, "pastbound", QByteArray(65, 'a'));
    const QString empty = writeFile(dir, "empty", QByteArray());
    const QString fifo = dir.filePath("fifo");
    ASSERT_TRUE(makeFifo(fifo));
    const QString huge = dir.filePath("huge");
    // The qint64 makes the product 64-bit: 2 * 1024^3 is 2147483648, one more than a 32-bit int
    // holds.
    ASSERT_TRUE(makeSparseFile(huge, qint64(2) * 1024 * 1024 * 1024));
    ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
    // Gives the path of the link, not of its target. The target need not exist, which the dangling
    // and the looping link rely on.
    const auto link = [&](const QString& target, const char* name) {
        EXPECT_TRUE(QFile::link(target, dir.filePath(QLatin1String(name))));
        return dir.filePath(QLatin1String(name));
    };
    const QString linkToText = link(text, "linktotext");
    const QString linkToFifo = link(fifo, "linktofifo");
    const QString linkToDevice = link(QStringLiteral("/dev/zero"), "linktozero");
    const QString dangling = link(dir.filePath("gone"), "dangling");
    // The link names itself, so resolving it never reaches a file. The table expects Unreadable
    // here but Missing for the dangling link.
    const QString loop = link(dir.filePath("loop"), "loop");

    struct Case
    {
        const char* name;
        QString path;
        // Whole refuses a file longer than the bound, while Head cuts it there: the text file with
        // Head and 7 gives "ARTIKEL".
        FileBound mode;
        qint64 bound;
        FileRefusal refusal;
        // Compared only when refusal is None. A refused row leaves it empty, because the loop then
        // expects the caller's buffer unchanged.
        QByteArray bytes;
        // Also compared for accepted files, where the wording must be empty. The bound appears in
        // the largest fitting unit: 64 gives "64 bytes", 16 * 1024 * 1024 gives "16 MiB".
        QString why;
    };
    const Case cases[] = {
        {"a whole file within the bound", text, FileBound::Whole, 64, FileRefusal::None, "ARTIKEL 4711\nKUNDE\n", ""},
        {"a file's head", text, FileBound::Head, 7, FileRefusal::None, "ARTIKEL", ""},
        {"a head longer than the file", text, FileBound::Head, 64, FileRefusal::None, "ARTIKEL 4711\nKUNDE\n", ""},
        {"a file as long as the bound", atBound, FileBound::Whole, 64, FileRefusal::None, QByteArray(64, 'a'), ""},
        {"a byte past the bound", pastBound, FileBound::Whole, 64, FileRefusal::TooLarge, "",
         "File is larger than 64 bytes"},
        {"an empty file", empty, FileBound::Whole, 64, FileRefusal::None, "", ""},
        {"2 GiB whole", huge, FileBound::Whole, 16 * 1024 * 1024, FileRefusal::TooLarge, "",
         "File is larger than 16 MiB"},
        {"the head of 2 GiB", huge, FileBound::Head, 10, FileRefusal::None, QByteArray(10, '\0'), ""},
        {"a FIFO", fifo, FileBound::Head, 64, FileRefusal::NotRegular, "", "Not a regular file"},
        {"a FIFO whole", fifo, FileBound::Whole, 64, FileRefusal::NotRegular, "", "Not a regular file"},
        {"a device", QStringLiteral("/dev/zero"), FileBound::Head, 64, FileRefusal::NotRegular, "",
         "Not a regular file"},
        {"the empty device", QStringLiteral("/dev/null"), FileBound::Whole, 64, FileRefusal::NotRegular, "",
         "Not a regular file"},
        {"a folder", dir.filePath("folder"), FileBound::Whole, 64, FileRefusal::Folder, "", "Is a folder"},
        {"a link to a file", linkToText, FileBound::Head, 7, FileRefusal::None, "ARTIKEL", ""},
        {"a link to a FIFO", linkToFifo, FileBound::Whole, 64, FileRefusal::NotRegular, "", "Not a regular file"},
        {"a link to a device", linkToDevice, FileBound::Head, 64, FileRefusal::NotRegular, "", "Not a regular file"},
        {"a link to nothing", dangling, FileBound::Whole, 64, FileRefusal::Missing, "", "File does not exist"},
        {"a link to itself", loop, FileBound::Whole, 64, FileRefusal::Unreadable, "", "Can't read file"},
        {"missing", dir.filePath("missing"), FileBound::Whole, 64, FileRefusal::Missing, "", "File does not exist"},
        {"below a file", text + QStringLiteral("/x"), FileBound::Head, 64, FileRefusal::Missing, "",
         "File does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that a refusal which clears or partly fills the buffer shows up. An
        // accepted empty file, on the other hand, must replace this with nothing.
        QByteArray data("untouched");
        const FileRefusal refusal = readRegularFile(c.path, c.mode, c.bound, &data);
        EXPECT_EQ(int(refusal), int(c.refusal));
        EXPECT_EQ(fileRefusalText(refusal, c.bound), c.why);
        EXPECT_EQ(data, refusal == FileRefusal::None ? c.bytes : QByteArray("untouched"));
        // Opened for keeping, the same file is taken or refused alike.
        FileRefusal opened = FileRefusal::None;
        // openRegularFile takes no mode, only a size limit. A head may come from a file of any
        // size, so Head rows pass the largest qint64; with the row's own bound of 10, the 2 GiB
        // file would be refused as too large.
        const int fd = openRegularFile(c.path, c.mode == FileBound::Whole ? c.bound : std::numeric_limits<qint64>::max(), &opened);
        EXPECT_EQ(int(opened), int(c.refusal));
        // A descriptor comes back exactly when nothing was refused, and it then belongs to the
        // caller, who must close it.
        EXPECT_EQ(fd >= 0, c.refusal == FileRefusal::None);
        if (fd >= 0)
            ::close(fd);
    }
    // A file that says it is empty and holds more (the kernel's own files): what
    // it holds is what counts, not what it says.
    const QString status = QStringLiteral("/proc/self/status");
    QByteArray read;
    // The reported size of 0 would pass a bound of 16, so this refusal can only come from counting
    // the bytes while reading.
    EXPECT_EQ(int(readRegularFile(status, FileBound::Whole, 16, &read)), int(FileRefusal::TooLarge));
    EXPECT_TRUE(read.isEmpty());
    // The same file gives its head without complaint, since Head asks for no more than the first 5
    // bytes.
    ASSERT_EQ(int(readRegularFile(status, FileBound::Head, 5, &read)), int(FileRefusal::None));
    EXPECT_EQ(read, QByteArray("Name:"));
}

TEST(RegularFile, AFileTheReaderMayNotReadIsRefusedAsUnreadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000";
    QTemporaryDir dir;
    const QString locked = writeFile(dir, "locked", "geheim");
    // An empty permission set takes reading away from the owner too. The folder can still be
    // cleaned up, as deleting a file depends on the folder's permissions and not on the file's.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    QByteArray data;
    const FileRefusal refusal = readRegularFile(locked, FileBound::Whole, 64, &data);
    // NoAccess shares its wording with Unreadable, so the text alone couldn't tell the two apart
    // and the value is checked as well.
    EXPECT_EQ(int(refusal), int(FileRefusal::NoAccess));
    EXPECT_EQ(fileRefusalText(refusal, 64), QStringLiteral("Can't read file"));
    EXPECT_TRUE(data.isEmpty());
}

// A reader that opened a FIFO, even without waiting, would let a writer that
// waits on it go on (and then break its pipe).
TEST(RegularFile, AFifoIsNeverOpened)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath("link")));
    FileOpenWatch watch(fifo);
    // Without a working watch the zero counts below would prove nothing, so the test stops here.
    ASSERT_TRUE(watch.isWatching());
    // Both paths lead to the same FIFO, so the one watch covers an open through the link as well.
    for (const QString& path : {fifo, dir.filePath("link")}) {
        SCOPED_TRACE(path.toStdString());
        QByteArray data;
        EXPECT_EQ(int(readRegularFile(path, FileBound::Head, 64, &data)), int(FileRefusal::NotRegular));
        EXPECT_EQ(int(readRegularFile(path, FileBound::Whole, 64, &data)), int(FileRefusal::NotRegular));
        FileRefusal refusal = FileRefusal::None;
        EXPECT_LT(openRegularFile(path, 64, &refusal), 0);
        EXPECT_EQ(int(regularFileProblem(path, 64)), int(FileRefusal::NotRegular));
        // Counted inside the loop, after all the ways of asking, so that a failure is reported
        // with the path that caused it.
        EXPECT_EQ(watch.opens(), 0);
    }
    // The watch sees an open where there is one.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK lets a read-only open of a FIFO succeed at once without a writer; a plain open
    // would wait here for one.
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(watch.opens(), 1);
}

} // namespace
