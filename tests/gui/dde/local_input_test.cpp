// What other programs of the user hand the client on this computer: a pipe
// message's command lines, a command file's first line, and a second start's
// link handed to the running client.
#include "dde/s3commandfile.h"
#include "dde/s3pipemessage.h"
#include "dde/s3vozuurlhandoff.h"

#include "../dde/ddefixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PipeMessage, EveryLineEndEndsACommand)
{
    struct Case
    {
        QByteArray message;
        QStringList lines;
    };
    const Case cases[] = {
        {"ARTIKEL\nKUNDE", {"ARTIKEL", "KUNDE"}},
        {"ARTIKEL\r\nKUNDE\r\n", {"ARTIKEL", "KUNDE"}},
        {"ARTIKEL\rKUNDE\r", {"ARTIKEL", "KUNDE"}},
        {"ARTIKEL\r\rKUNDE", {"ARTIKEL", "KUNDE"}},
        {"ARTIKEL\n\rKUNDE", {"ARTIKEL", "KUNDE"}},
        {"A\rB\nC\r\nD", {"A", "B", "C", "D"}},
        {"  ARTIKEL  \r  KUNDE ", {"ARTIKEL", "KUNDE"}},
        {"ARTIKEL\rCommandPipeNoOperation\rKUNDE", {"ARTIKEL", "KUNDE"}},
        {"\r\n\r", {}},
        // One NUL may end the text as a C string's; one anywhere else refuses the message whole.
        {QByteArrayLiteral("ARTIKEL\rKUNDE\0"), {"ARTIKEL", "KUNDE"}},
        {QByteArrayLiteral("ARTIKEL\rKUNDE\0\rVERSTECKT"), {}},
        {QByteArrayLiteral("ARTIKEL\0\0"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const s3PipeMessage split = s3SplitPipeMessage(c.message);
        EXPECT_EQ(split.lines, c.lines);
        EXPECT_EQ(split.refused.isEmpty(), !c.message.left(c.message.size() - 1).contains('\0'))
            << split.refused.join('\n').toStdString();
    }
    // A control character other than the line ends still refuses its line.
    const s3PipeMessage bell = s3SplitPipeMessage("ARTIKEL\rKUN\aDE");
    EXPECT_EQ(bell.lines, QStringList{"ARTIKEL"});
    EXPECT_EQ(bell.refused.size(), 1);
}

TEST(CommandFile, OnlyARegularFilesBoundedFirstLineIsTaken)
{
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QByteArray atLimit(s3CommandFileLineLimit, 'a');
    struct Case
    {
        const char* name;
        QString path;
        bool ok;
        QString line;
        QString refusal; // in the words of every reader of such files
    };
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_TRUE(makeFifo(fifo));
    const QString huge = dir.filePath(QStringLiteral("huge"));
    ASSERT_TRUE(makeSparseFile(huge, 300LL * 1000 * 1000)); // without a line feed
    const QString lf = write("lf", "ARTIKEL 4711\nKUNDE\n");
    ASSERT_TRUE(QFile::link(lf, dir.filePath(QStringLiteral("linktofile"))));
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(QStringLiteral("linktofifo"))));
    const QString tooLong = QStringLiteral("the first line is longer than %1 bytes").arg(s3CommandFileLineLimit);
    const QString notRegular = QStringLiteral("Not a regular file");
    const Case cases[] = {
        {"LF", lf, true, "ARTIKEL 4711", ""},
        {"CR LF", write("crlf", "ARTIKEL\r\nKUNDE\r\n"), true, "ARTIKEL", ""},
        {"CR alone", write("cr", "ARTIKEL\rKUNDE\r"), true, "ARTIKEL", ""},
        {"no line end", write("noend", "ARTIKEL"), true, "ARTIKEL", ""},
        {"empty", write("empty", ""), true, "", ""},
        {"UTF-8 mark", write("utf8", "\xef\xbb\xbf"
                                     "Größe\n"),
         true, QStringLiteral("Größe"), ""},
        {"UTF-16 mark", write("utf16", QByteArray("\xff\xfe"
                                                  "A\0R\0T\0\n\0X\0",
                                                  12)),
         true, "ART", ""},
        {"a line as long as the bound", write("atlimit", atLimit), true, QString::fromLatin1(atLimit), ""},
        {"the bound ended by a line feed", write("atlimitlf", atLimit + "\nX"), true, QString::fromLatin1(atLimit), ""},
        {"a link to a file", dir.filePath(QStringLiteral("linktofile")), true, "ARTIKEL 4711", ""},
        {"longer than the bound", write("overlimit", atLimit + "a\n"), false, "", tooLong},
        {"huge without a line feed", huge, false, "", tooLong},
        {"a pipe", fifo, false, "", notRegular},
        {"a link to a pipe", dir.filePath(QStringLiteral("linktofifo")), false, "", notRegular},
        {"a device", QStringLiteral("/dev/zero"), false, "", notRegular},
        {"a folder", dir.path(), false, "", QStringLiteral("Is a folder")},
        {"missing", dir.filePath(QStringLiteral("missing")), false, "", QStringLiteral("File does not exist")},
    };
    // The pipe is refused as it is named, never opened: a writer waiting on it
    // would go on (and break its pipe) once the client opened it.
    FileOpenWatch watch(fifo);
    ASSERT_TRUE(watch.isWatching());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const s3CommandFileLine read = s3ReadCommandFileLine(c.path);
        EXPECT_EQ(read.ok, c.ok) << read.refusal.toStdString();
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.refusal, c.refusal);
    }
    EXPECT_EQ(watch.opens(), 0);
}

namespace {
class SecondStartHandOff : public DdeTest
{
};
} // namespace

// The running client's topic COMMAND stands in a program of the test's own.
// A link too large to go out over DDE is not handed over, and what was made
// for it goes.
TEST_F(SecondStartHandOff, ALinkThatCannotGoOutLeavesNoTransactionBehind)
{
    auto running = startPeer({QStringLiteral("--topic"), QStringLiteral("COMMAND"), QStringLiteral("Running")});
    const int before = DDETransaction::liveCount();
    const QByteArray huge = "vozuurl:ARTIKEL?DDE=Running&X=" + QByteArray(DDETransaction::maxDataBytes, 'x');
    EXPECT_FALSE(s3HandVozuUrlToRunningClient({"winvyx", huge}));
    EXPECT_EQ(DDETransaction::liveCount(), before);
    // One that goes out is taken, and leaves nothing behind either.
    EXPECT_TRUE(s3HandVozuUrlToRunningClient({"winvyx", "vozuurl:ARTIKEL?DDE=Running"}));
    EXPECT_EQ(DDETransaction::liveCount(), before);
    EXPECT_TRUE(waitFor([&] { return running->lines().contains(QStringLiteral("exec:vozuurl:ARTIKEL?DDE=Running")); }));
}
