/*
 * Checks the binary message dictionary from three sides: the writer that builds it, the reader
 * that opens it through a small pointer file, and the process-wide functions that choose a text by
 * the current language. A dictionary laid out by hand serves as the reference for the writer and
 * as the raw material for damaged files. Most tests write a dictionary and its pointer into a
 * temporary directory, open the pointer and compare texts, names or error messages. The last test
 * reads the dictionary that the build produces.
 */
#include <core/s3appidentity.h>
#include <core/s3dir.h>
#include <core/s3file.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3messagedictionarywriter.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE leaves just this function, not the calling test, and it compiles here because the
// return type is void. The file is closed when the function ends, so its bytes are on disk before
// a dictionary opens it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// A version "003" dictionary with 32 languages and one message, laid out by
// hand from the file format: message 1 is "Hallo" in column 0 (German) and
// "Hi" in column 1 (English), named "greet"; the other languages point at
// the text "*** 1 ***".
QByteArray handMadeDictionary()
{
    // Offsets into this area count bytes of UTF-16 little endian text with a two-byte terminator.
    // After two zero bytes, "Hallo" starts at 2 and takes 12 bytes, "Hi" starts at 14 and takes 6,
    // and the placeholder starts at 20 and takes 20, which makes 40 bytes in total.
    QByteArray texts = fromHex("00 00 48 00 61 00 6c 00 6c 00 6f 00 00 00 48 00 69 00 00 00"
                               "2a 00 2a 00 2a 00 20 00 31 00 20 00 2a 00 2a 00 2a 00 00 00");
    // Version (3 characters), language count (2), message count (5) and charset mark (1) take 11
    // bytes; the two numbers appended next bring the header to 19.
    QByteArray out("003"
                   "32"
                   "00001"
                   "U");
    out += be32(quint32(texts.size())) + be32(0);
    // The row index is the message number, so one message needs two rows, and row 0 stays filled
    // with zeros. The table takes 2 * 32 * 4 = 256 bytes here.
    for (int row = 0; row <= 1; ++row) {
        for (int column = 0; column < 32; ++column) {
            quint32 offset = 0;
            if (row == 1 && column == 0)
                offset = 2;
            if (row == 1 && column == 1)
                offset = 14;
            if (row == 1 && column > 1)
                offset = 20;
            out += be32(offset);
        }
    }
    // A name record has 17 bytes: the number right-aligned in 13 characters, then the offset into
    // the name area. Offset 1 skips the zero byte in front of "greet".
    out += QByteArray("            1") + be32(1); // name record of message 1
    out += texts;
    out += QByteArray("\0greet\0", 7);
    return out;
}

class MessageDictionaryTest : public ::testing::Test
{
protected:
    QString dir() const { return m_dir.path(); }
    QString pointer() const { return m_dir.filePath(QStringLiteral("msg.dat")); }

    // The pointer file holds just a file name, which the reader resolves against the pointer's own
    // folder; this fixture does not change the working directory.
    void writeDictionary(const QByteArray& bytes, const QByteArray& pointerText = "dict.bin")
    {
        writeFile(m_dir.filePath(QStringLiteral("dict.bin")), bytes);
        writeFile(pointer(), pointerText);
    }

    QTemporaryDir m_dir;
};

TEST_F(MessageDictionaryTest, WriterProducesTheLayoutOfTheFormat)
{
    s3MessageDictionaryWriter writer;
    writer.setText(1, 0, "Hallo");
    writer.setText(1, 1, "Hi");
    writer.setName(1, "greet");
    // Comparing whole byte arrays also covers the columns the writer was given no text for: they
    // must point at a shared placeholder text, as in the reference.
    EXPECT_EQ(writer.toBytes("003", 32), handMadeDictionary());
}

TEST_F(MessageDictionaryTest, PresentAbsentAndNames)
{
    writeDictionary(handMadeDictionary());
    s3MessageDictionary dictionary(pointer());
    s3String error;
    ASSERT_TRUE(dictionary.open(&error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    struct Case
    {
        int number;
        int column;
        const char* text;
    };
    // The sign of a message number is ignored, so -1 reads message 1. The placeholder for column 2
    // is stored in the file, whereas the ones for unknown numbers and for columns outside 0 to 31
    // are made by the reader and show the number without its sign.
    const Case cases[] = {
        {1, 0, "Hallo"},
        {1, 1, "Hi"},
        {-1, 1, "Hi"},
        {1, 2, "*** 1 ***"},
        {0, 0, "*** 0 ***"},
        {2, 0, "*** 2 ***"},
        {-2, 0, "*** 2 ***"},
        {1, 32, "*** 1 ***"},
        {1, -1, "*** 1 ***"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dictionary.text(c.number, c.column), QString::fromUtf8(c.text)) << c.number << "/" << c.column;
    EXPECT_EQ(dictionary.name(1), "greet");
    EXPECT_EQ(dictionary.name(-1), "greet");
    EXPECT_EQ(dictionary.name(2), "");
    EXPECT_EQ(dictionary.name(0), "");

    // A second open keeps the mapping; after a reset everything is missing.
    EXPECT_TRUE(dictionary.open(&error));
    dictionary.reset();
    EXPECT_EQ(dictionary.text(1, 0), "*** 1 ***");
    EXPECT_EQ(dictionary.name(1), "");
    // A reset does not use up the object: the same pointer can be opened again and the texts are
    // back.
    EXPECT_TRUE(dictionary.open(&error));
    EXPECT_EQ(dictionary.text(1, 1), "Hi");
}

TEST_F(MessageDictionaryTest, Version004ShiftsEveryLanguageOneColumnRight)
{
    s3MessageDictionaryWriter writer;
    for (int language = 0; language < 32; ++language)
        writer.setText(5, language, QStringLiteral("L%1").arg(language));
    // With 32 columns the last language has none of its own.
    writeDictionary(writer.toBytes("004", 32));
    s3MessageDictionary narrow(pointer());
    ASSERT_TRUE(narrow.open(nullptr));
    EXPECT_EQ(narrow.text(5, 0), "L0");
    EXPECT_EQ(narrow.text(5, 30), "L30");
    EXPECT_EQ(narrow.text(5, 31), "*** 5 ***");
    narrow.reset();

    // With 33 columns language 31 gets its own place, while language 32 is still outside the range
    // and yields the placeholder.
    writeDictionary(writer.toBytes("004", 33));
    s3MessageDictionary wide(pointer());
    ASSERT_TRUE(wide.open(nullptr));
    EXPECT_EQ(wide.text(5, 31), "L31");
    EXPECT_EQ(wide.text(5, 32), "*** 5 ***");

    // The same texts in a "003" file sit one column further left.
    writeDictionary(writer.toBytes("003", 32));
    s3MessageDictionary old(pointer());
    ASSERT_TRUE(old.open(nullptr));
    EXPECT_EQ(old.text(5, 31), "L31");
    EXPECT_EQ(old.text(5, 0), "L0");
}

TEST_F(MessageDictionaryTest, DamagedFilesFailWithAClearText)
{
    // Errors about the content name the dictionary, not the pointer file, and do so with an
    // absolute path.
    const QString dictPath = QFileInfo(m_dir.filePath(QStringLiteral("dict.bin"))).absoluteFilePath();
    QByteArray wrongCharset = handMadeDictionary();
    // Byte 10 is the charset mark, right after the 3 + 2 + 5 characters of version, language count
    // and message count.
    wrongCharset[10] = 'A';
    QByteArray cut = handMadeDictionary();
    // The cut must be longer than the 7 bytes of the name area, because the size check covers just
    // what lies before it: 339 - 10 = 329 bytes are left where 332 are required.
    cut.chop(10);
    QByteArray hugeCount = handMadeDictionary();
    // The message count starts at byte 5. With 99999 messages the offset table needs 100000 rows,
    // which is the factor in the expected size below; the reader has to notice this before it uses
    // any offset.
    hugeCount.replace(5, 5, "99999");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString error;
    };
    const Case cases[] = {
        {"wrong version", QByteArray("005") + handMadeDictionary().mid(3),
         "Wrong dictionary version!\n\n'004' is expected instead of '005'."},
        {"too few languages", QByteArray("00331") + handMadeDictionary().mid(5),
         "Wrong language count in dictionary!\n\n'32' is expected instead of '31'."},
        {"language count no number", QByteArray("003x2") + handMadeDictionary().mid(5),
         "Wrong language count in dictionary!\n\n'32' is expected instead of '0'."},
        {"wrong charset", wrongCharset, "Wrong CHSET format in dictionary"},
        {"empty", QByteArray(), "Cannot map dictionary into memory!"},
        {"shorter than the header", QByteArray("00432"),
         "Wrong dictionary size!\n\n'19' bytes are expected instead of '5'."},
        {"cut off", cut,
         QStringLiteral("Wrong dictionary size!\n\n'%1' bytes are expected instead of '%2'.")
             .arg(handMadeDictionary().size() - 7) // all but the name area
             .arg(cut.size())},
        {"count beyond the file", hugeCount,
         QStringLiteral("Wrong dictionary size!\n\n'%1' bytes are expected instead of '%2'.")
             .arg(19 + 4 * 32 * 100000 + 17 * 99999 + 40)
             .arg(hugeCount.size())},
    };
    for (const Case& c : cases) {
        writeDictionary(c.bytes);
        s3MessageDictionary dictionary(pointer());
        s3String error;
        EXPECT_FALSE(dictionary.open(&error)) << c.name;
        EXPECT_EQ(error, dictPath + ": " + c.error) << c.name;
        EXPECT_FALSE(dictionary.isLoaded()) << c.name;
        // After a failed open the object can still be asked for texts and answers with the
        // placeholder.
        EXPECT_EQ(dictionary.text(1, 0), "*** 1 ***") << c.name;
    }
}

TEST_F(MessageDictionaryTest, PointerFileErrors)
{
    // The same object goes through three failing opens, so a failure must leave it ready for
    // another try, and each error text must replace the one before.
    s3MessageDictionary missing(pointer());
    s3String error;
    EXPECT_FALSE(missing.open(&error));
    EXPECT_EQ(error, QFileInfo(pointer()).absoluteFilePath() + ": Cannot open file\nNo such file or directory (2)");

    writeFile(pointer(), "");
    EXPECT_FALSE(missing.open(&error));
    EXPECT_EQ(error, QFileInfo(pointer()).absoluteFilePath() + ": File is empty");

    writeFile(pointer(), "nothere.bin");
    EXPECT_FALSE(missing.open(&error));
    // The message about a missing target carries the path of the dictionary, which shows that the
    // name was read from the pointer file and looked up beside it.
    const QString target = QFileInfo(m_dir.filePath(QStringLiteral("nothere.bin"))).absoluteFilePath();
    EXPECT_EQ(error, target + ": Cannot open file: " + target + "\nNo such file or directory (2)");
}

TEST_F(MessageDictionaryTest, PointerFileMayEndWithALineEnd)
{
    for (const QByteArray& pointerText : {QByteArray("dict.bin\n"), QByteArray("dict.bin\r\n")}) {
        writeDictionary(handMadeDictionary(), pointerText);
        s3MessageDictionary dictionary(pointer());
        s3String error;
        EXPECT_TRUE(dictionary.open(&error)) << error.toStdString();
        EXPECT_EQ(dictionary.text(1, 0), "Hallo");
    }
}

TEST_F(MessageDictionaryTest, DamagedOffsetsStayInsideTheFile)
{
    QByteArray bytes = handMadeDictionary();
    // Message 1, column 0 points far beyond the text area; column 1 at its last
    // byte, with no terminator before the end of the area; the name offset too.
    bytes.replace(19 + 4 * 32, 4, be32(0xFFFFFFF0u));
    // The entry for column 1 follows 4 bytes after column 0. Offset 39 is the last byte of the
    // 40-byte text area, too short for one UTF-16 unit, so the result is an empty text and not the
    // placeholder.
    bytes.replace(19 + 4 * 33, 4, be32(39));
    // The name record starts at 19 + 256 = 275, and its offset field comes after the 13 characters
    // of the number.
    bytes.replace(19 + 4 * 64 + 13, 4, be32(0x7FFFFFFFu));
    writeDictionary(bytes);
    s3MessageDictionary dictionary(pointer());
    ASSERT_TRUE(dictionary.open(nullptr));
    EXPECT_EQ(dictionary.text(1, 0), "*** 1 ***");
    EXPECT_EQ(dictionary.text(1, 1), "");
    EXPECT_EQ(dictionary.name(1), "");
}

// The process-wide dictionary reads data/msg.dat of the working directory.
class ProcessDictionaryTest : public MessageDictionaryTest
{
protected:
    // The order matters: the files must exist and the working directory must be set before the
    // dictionary is loaded, since its path is relative. The identity is copied last, so that
    // TearDown can undo what a test changes in it.
    void SetUp() override
    {
        m_oldCurrent = QDir::currentPath();
        QDir(dir()).mkpath(QStringLiteral("data"));
        s3MessageDictionaryWriter writer;
        writer.setText(9250, 0, "Feststelltaste ist aktiviert");
        writer.setText(9250, 1, "Caps Lock key is activated");
        writer.setText(100, 0, "Willkommen bei Vozu ERP!");
        writer.setText(100, 1, "Vozu ERP client");
        writer.setName(100, "welcome");
        writer.setText(7044, 0, "Die Datei %1 kann nicht gelöscht werden");
        writer.setText(7065, 0, "Die Datei %1 kann nicht nach %2 kopiert werden");
        writer.setText(950, 0, "Deutsch");
        writer.setText(950, 1, "German");
        writer.setText(951, 0, "Englisch");
        writer.setText(951, 1, "English");
        // Version "004" needs 33 columns to hold 32 languages, because it stores them one column
        // further right.
        ASSERT_TRUE(writer.writeFile(dir() + "/data/d.bin", "004", 33, nullptr));
        ASSERT_TRUE(s3MessageDictionaryWriter::writePointerFile(dir() + "/data/msg.dat", "d.bin", nullptr));
        ASSERT_TRUE(QDir::setCurrent(dir()));
        s3String error;
        ASSERT_TRUE(s3LoadMessageDictionary(&error)) << error.toStdString();
        m_identity = *glob::appIdentity();
    }
    void TearDown() override
    {
        // The dictionary, the working directory, the identity and the language belong to the
        // process, so they are put back here for the tests that follow.
        s3UnloadMessageDictionary();
        QDir::setCurrent(m_oldCurrent);
        *glob::appIdentity() = m_identity;
        s3SetLanguage("D", "");
    }
    QString m_oldCurrent;
    s3AppIdentity m_identity;
};

TEST_F(ProcessDictionaryTest, CurrentLanguageDefaultsAndProductName)
{
    ASSERT_TRUE(s3SetLanguage("D", ""));
    EXPECT_EQ(s3GetMessageText(9250), "Feststelltaste ist aktiviert");
    // Message 9249 is not in this dictionary, so the fallback is taken: the first text under
    // German, the second under English. For 9250 the stored text wins and both fallbacks are
    // ignored.
    EXPECT_EQ(s3GetMessageTextOr(9249, "Heute: %1", "today: %1"), "Heute: %1");
    EXPECT_EQ(s3GetMessageTextOr(9250, "x", "y"), "Feststelltaste ist aktiviert");
    EXPECT_EQ(s3GetMessageName(100), "welcome");
    ASSERT_TRUE(s3SetLanguage("E", ""));
    EXPECT_EQ(s3GetMessageText(9250), "Caps Lock key is activated");
    EXPECT_EQ(s3GetMessageTextOr(9249, "Heute: %1", "today: %1"), "today: %1");
    EXPECT_EQ(s3GetMessageText(4711), "*** 4711 ***");

    glob::appIdentity()->activate("acme");
    glob::appIdentity()->setProductName("Acme");
    // The product name inside a stored text is replaced on reading, and the raw variant returns
    // the text as stored. With an empty product name the space after it goes too, so message 100
    // becomes "client" without a leading blank.
    EXPECT_EQ(s3GetMessageTextInColumn(100, 0), "Willkommen bei Acme!");
    EXPECT_EQ(s3GetRawMessageText(100, 0), "Willkommen bei Vozu ERP!");
    glob::appIdentity()->setProductName("");
    EXPECT_EQ(s3GetMessageText(100), "client");

    s3UnloadMessageDictionary();
    EXPECT_EQ(s3GetMessageText(9250), "*** 9250 ***");
}

TEST_F(ProcessDictionaryTest, LanguageDisplayNamesComeFromTheDictionary)
{
    ASSERT_TRUE(s3SetLanguage("E", ""));
    // Messages 950 and 951 hold the display names of D and E. The letter may be given in lower
    // case, and the name comes back in the current language, here English.
    EXPECT_EQ(s3LanguageName("d"), "German");
    EXPECT_EQ(s3CurrentLanguageName(), "English");
    // A display name in any dictionary language finds its letter.
    EXPECT_EQ(s3LanguageFromLocaleName("deutsch"), "D");
    EXPECT_EQ(s3LanguageFromLocaleName("ENGLISH"), "E");
    // The name is known as E, but E is not in the list of permitted letters, so the result is
    // empty.
    EXPECT_EQ(s3LanguageFromDisplayName("englisch", {"D", "F"}), "");
    // Unknown words such as "xx" are skipped, and the letters keep the order of the list.
    EXPECT_EQ(s3LanguagesFromList("Englisch xx Deutsch"), QStringList({"E", "D"}));
}

TEST_F(ProcessDictionaryTest, FileErrorTextsFillTheNamesOnce)
{
    ASSERT_TRUE(s3SetLanguage("D", ""));
    // The file name itself contains "%2". If the names were filled in one after the other, the
    // second step would also replace this part with the target path, so both have to be filled in
    // one pass.
    const QString source = dir() + "/a%2.txt";
    const QString target = dir() + "/b.txt";
    QFile(source).open(QIODevice::WriteOnly);
    QFile(target).open(QIODevice::WriteOnly);
    s3String error;
    // The target already exists and the third argument is false, so the copy is refused and the
    // error text is built from message 7065.
    EXPECT_FALSE(s3CopyFile(source, target, false, &error));
    EXPECT_TRUE(error.startsWith("Die Datei " + source + " kann nicht nach " + target + " kopiert werden\n"))
        << error.toStdString();
    s3File file(source);
    // The value 9 selects the text of message 7044, which takes a single name; here too the "%2"
    // in the file name must survive.
    EXPECT_TRUE(file.errorText(9).startsWith("Die Datei " + source + " kann nicht gelöscht werden\n"));
}

TEST(MessageTable, ReadsRowsWithEscapesAndRefusesBrokenLines)
{
    s3MessageDictionaryWriter writer;
    s3String error;
    // The table mixes CRLF and LF line ends and uses the escapes for line feed, tab and backslash.
    // Message 9 has an empty name and no German text.
    ASSERT_TRUE(writer.readTable("# comment\r\nnumber\tname\tD\tE\r\n"
                                 "7\tseven\tZeile 1\\nZeile 2\tTab\\there \\\\ back\r\n"
                                 "9\t\t\tonly English\n",
                                 &error))
        << error.toStdString();
    // Gives message 9 its English text in column 0 as well. Message 8 has no row in the table and
    // stays missing.
    writer.fillMissingLanguages(1, 0);
    QTemporaryDir dir;
    ASSERT_TRUE(writer.writeFile(dir.filePath("d.bin"), "003", 32, nullptr));
    ASSERT_TRUE(s3MessageDictionaryWriter::writePointerFile(dir.filePath("msg.dat"), "d.bin", nullptr));
    s3MessageDictionary dictionary(dir.filePath("msg.dat"));
    ASSERT_TRUE(dictionary.open(nullptr));
    EXPECT_EQ(dictionary.text(7, 0), "Zeile 1\nZeile 2");
    EXPECT_EQ(dictionary.text(7, 1), "Tab\there \\ back");
    EXPECT_EQ(dictionary.text(9, 0), "only English");
    EXPECT_EQ(dictionary.text(8, 0), "*** 8 ***");
    EXPECT_EQ(dictionary.name(7), "seven");

    struct Bad
    {
        const char* table;
        const char* error;
    };
    // Line numbers in the errors count from 1 and include the header. The upper limit of 99999
    // matches the five digits the file format has for the message count.
    const Bad bad[] = {
        {"7\tx\ty\n", "line 1: header \"number<TAB>name<TAB><letters>\" expected"},
        {"number\tname\tD\tZZ\n", "line 1: unknown language letter \"ZZ\""},
        {"number\tname\tD\nabc\tx\ty\n", "line 2: message number 1 to 99999 expected"},
        {"number\tname\tD\n100000\tx\ty\n", "line 2: message number 1 to 99999 expected"},
        {"number\tname\tD\n5\tx\ty\tz\n", "line 2: more columns than languages"},
        {"number\tname\tD\n5\tx\ty\n5\tx\ty\n", "line 3: message 5 appears twice"},
        {"", "no header line"},
    };
    for (const Bad& b : bad) {
        s3MessageDictionaryWriter w;
        // A fresh writer is used for each table, so message 5 of one case cannot count as a
        // duplicate in another.
        EXPECT_FALSE(w.readTable(b.table, &error)) << b.table;
        EXPECT_EQ(error, b.error);
    }
}

TEST(ShippedDictionary, EveryCitedNumberReadsInGermanAndEnglish)
{
    // The dictionary the build writes from data/messages, two folders above this program.
    s3MessageDictionary dictionary(QCoreApplication::applicationDirPath() + "/../../data/msg.dat");
    s3String error;
    ASSERT_TRUE(dictionary.open(&error)) << error.toStdString();
    EXPECT_EQ(dictionary.text(2592, 1), "Directory cannot be created");
    EXPECT_EQ(dictionary.text(9249, 0), "Heute: %1");
    EXPECT_EQ(dictionary.text(9250, 1), "Caps Lock key is activated");
    EXPECT_EQ(dictionary.text(7065, 1), "The file %1 cannot be copied to %2");
    EXPECT_EQ(dictionary.text(950, 0), "Deutsch");

    // Every number the core's own texts and error paths cite has a German and
    // an English text, and English (US) reads English.
    QVector<int> cited = {25, 363, 890, 1132, 1133, 1257, 1424, 1683, 2175, 2187, 2448, 2550,
                          2592, 3553, 3642, 3681, 3682, 3748, 3750, 4297, 4416, 4721, 4977, 5208,
                          5270, 5272, 6271, 7065, 7066, 9061, 9072, 9231, 9232, 9249, 9250, 9361,
                          10411, 1111, 709, 867, 870, 99999, 201, 6827, 1123, 329};
    for (int n = 950; n <= 981; ++n)
        cited << n;
    for (int n = 7036; n <= 7049; ++n)
        cited << n;
    for (int n = 9234; n <= 9240; ++n)
        cited << n;
    for (const int n : cited) {
        // The check on the leading stars catches a number the reader does not find as well as a
        // placeholder stored in the file.
        EXPECT_FALSE(dictionary.text(n, 0).startsWith("*** ")) << n;
        EXPECT_FALSE(dictionary.text(n, 1).startsWith("*** ")) << n;
        // Column 13 must read the same as column 1.
        EXPECT_EQ(dictionary.text(n, 13), dictionary.text(n, 1)) << n;
    }
    // The counter-check: a number without a text still gives the placeholder that the loop above
    // looks for.
    EXPECT_EQ(dictionary.text(4711, 0), "*** 4711 ***");
}

} // namespace
