/*
 * Checks a static registry that maps a log name to an open file and hands out a QTextStream for
 * it. The tests open a name, write through the stream, close it and compare the bytes on disk,
 * which pins down encoding, byte order mark and line ends. The registry outlives a test, so the
 * fixture closes the names again and restores the working directory it changed.
 */
#include <core/s3logfilestream.h>

#include "../support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs in a temporary current directory, so default log names land there.
class s3LogFileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override
    {
        // Runs after tests that opened just some or none of these names, so closing a name that is
        // not open has to be harmless.
        for (const char* name : {"x", "u16", "be", "bad"})
            s3LogFileStream::close(s3String(name));
        QDir::setCurrent(m_oldCurrent);
    }
    QByteArray bytesOf(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        // The marker keeps a file that was never created apart from one that exists but is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

} // namespace

TEST_F(s3LogFileStreamTest, DefaultNameAndFirstOpenWins)
{
    ASSERT_TRUE(s3LogFileStream::open(s3String("x"), s3String(), 106));
    EXPECT_TRUE(s3LogFileStream::isOpen(s3String("x")));
    // The second open reports success yet changes nothing: text still goes to log_x.txt in the
    // first encoding, and other.txt is never created.
    EXPECT_TRUE(s3LogFileStream::open(s3String("x"), m_dir.filePath(QStringLiteral("other.txt")), 1014));
    s3LogFileStream::stream(s3String("x")) << QString::fromUtf8("\xc3\xa4") << "\n";
    EXPECT_EQ(s3LogFileStream::listOpen(), s3String("x log_x.txt\n"));
    s3LogFileStream::close(s3String("x"));
    EXPECT_FALSE(s3LogFileStream::isOpen(s3String("x")));
    EXPECT_EQ(bytesOf(QStringLiteral("log_x.txt")), fromHex("c3 a4 0d 0a"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("other.txt"))));
}

TEST_F(s3LogFileStreamTest, Utf16FormsStartWithByteOrderMarkAndEndLinesWithCrLf)
{
    // U+010A is chosen because its UTF-16 bytes contain 0a. Little endian gives "0a 01", and no 0d
    // may appear before it: line ends are expanded by character, not by byte. The UTF-8 row has no
    // byte order mark.
    const struct
    {
        const char* name;
        int mib;
        const char* golden;
    } cases[] = {
        {"u16", 1014, "ff fe 61 00 0d 00 0a 00 0a 01 0d 00 0a 00"},
        {"be", 1013, "fe ff 00 61 00 0d 00 0a 01 0a 00 0d 00 0a"},
        {"x", 106, "61 0d 0a c4 8a 0d 0a"},
    };
    for (const auto& c : cases) {
        const QString file = QStringLiteral("%1.log").arg(QLatin1String(c.name));
        ASSERT_TRUE(s3LogFileStream::open(s3String(c.name), m_dir.filePath(file), c.mib));
        QTextStream& stream = s3LogFileStream::stream(s3String(c.name));
        stream << "a\n";
        // Splits the output into two writes, so a byte order mark repeated after a flush would
        // show up in the golden bytes.
        stream.flush();
        stream << QChar(0x010a) << '\n';
        s3LogFileStream::close(s3String(c.name));
        EXPECT_EQ(bytesOf(file), fromHex(c.golden)) << c.name;
    }
}

TEST_F(s3LogFileStreamTest, UnopenedNamesGoNowhere)
{
    QTextStream& dummy = s3LogFileStream::stream(s3String("nope"));
    dummy << "lost text";
    // Asking again returns the same string-backed stream, and the text written before is not in
    // it, so output to unopened names does not pile up.
    QTextStream& again = s3LogFileStream::stream(s3String("nope"));
    EXPECT_EQ(&again, &dummy);
    ASSERT_NE(again.string(), nullptr);
    EXPECT_TRUE(again.string()->isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(s3LogFileStreamTest, CloseAllAndReopenEmptiesTheFile)
{
    ASSERT_TRUE(s3LogFileStream::open(s3String("x"), s3String(), 106));
    s3LogFileStream::stream(s3String("x")) << "first run\n";
    s3LogFileStream::closeAll();
    EXPECT_FALSE(s3LogFileStream::isOpen(s3String("x")));
    EXPECT_TRUE(s3LogFileStream::listOpen().isEmpty());
    ASSERT_TRUE(s3LogFileStream::open(s3String("x"), s3String(), 106));
    s3LogFileStream::close(s3String("x"));
    EXPECT_EQ(bytesOf(QStringLiteral("log_x.txt")), QByteArray());
}

TEST_F(s3LogFileStreamTest, FailedOpenRegistersNothing)
{
    EXPECT_FALSE(s3LogFileStream::open(s3String("bad"), m_dir.filePath(QStringLiteral("no/such/dir/f.txt")), 106));
    EXPECT_FALSE(s3LogFileStream::isOpen(s3String("bad")));
}
