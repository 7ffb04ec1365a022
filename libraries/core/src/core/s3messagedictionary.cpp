/*
 * Reads numbered messages in several languages from a memory-mapped dictionary file. open() takes
 * the dictionary's name from a small pointer file, and load() checks the header and works out
 * where each area starts. text() and name() then read straight from the mapping and copy the
 * result out. The free functions at the end share one process-wide dictionary. Before a successful
 * load and after an unload its message count is 0, so lookups give the missing mark or an empty
 * name.
 */
#include <core/s3messagedictionary.h>

#include <core/s3appidentity.h>
#include <core/s3dir.h>
#include <core/s3file.h>
#include <core/s3fileinfo.h>
#include <core/s3language.h>
#include <core/s3pathutil.h>

#include <platform/errhandlingapi.h>

#include <QtEndian>

#include <cstring>

namespace {

// Version (3 bytes), columns (2 digits), messages (5 digits), the 'U', then two 4-byte big-endian
// sizes: 19 bytes.
constexpr qint64 kHeaderSize = 19;
// The last four bytes of a record are the big-endian offset of the name; name() reads only those.
constexpr qint64 kNameRecordSize = 17;

// s3GetMessageTextOr() recognises a missing message by comparing with this mark, so text() must
// build it here too.
s3String missingText(qint64 number)
{
    return s3Literal("*** %1 ***").arg(QString::number(number));
}

// "Bytes that are no number give 0", as the header has always been read.
int asciiNumber(const uchar* p, int width)
{
    bool ok = false;
    const uint value = QByteArray(reinterpret_cast<const char*>(p), width).toUInt(&ok);
    return ok ? int(value) : 0;
}

s3MessageDictionary& processDictionary()
{
    static s3MessageDictionary dictionary(s3String("data/msg.dat"));
    return dictionary;
}

} // namespace

s3MessageDictionary::s3MessageDictionary(const s3String& pointerFileName) : m_pointerFileName(pointerFileName)
{
}

s3MessageDictionary::~s3MessageDictionary() = default;

bool s3MessageDictionary::open(s3String* errorText)
{
    s3String error;
    // A dictionary that is already open is kept and errorText stays untouched; reset() must come
    // first to read the files again.
    if (m_file)
        return true;
    // Only errors of this attempt may show up in its text.
    SetLastError(0);
    s3FileInfo info(m_pointerFileName);
    // Follows the file being worked on, so that the error prefix names the pointer file or the
    // dictionary, whichever failed.
    s3String lastPath = info.absoluteFilePath();
    s3File pointerFile(info);
    if (!pointerFile.open(QIODevice::ReadOnly)) {
        error = "Cannot open file";
    } else {
        // The first line names the dictionary. Its line end is no part of the
        // name: editors end a file with one, and start-up must not fail on it.
        QByteArray line = pointerFile.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const s3String name = QString::fromUtf8(line);
        if (name.isEmpty()) {
            error = "File is empty";
        } else {
            // A relative name is resolved against the pointer file's folder, not the working
            // directory.
            info.setFile(s3Dir(s3String(info.absolutePath())), name);
            lastPath = info.absoluteFilePath();
            m_file = std::make_unique<s3File>(info);
            if (!m_file->open(QIODevice::ReadOnly))
                error = s3String("Cannot open file: ") + info.absoluteFilePath();
        }
    }
    // m_file also exists after its open() failed, so the pointer alone proves nothing.
    const bool dictionaryOpen = m_file && m_file->isOpen();
    if (!dictionaryOpen) {
        const s3String systemError = s3GetLastErrorText();
        if (systemError != "(0)") {
            if (!error.isEmpty())
                error += QLatin1Char('\n');
            error += systemError;
        }
    }
    bool result = dictionaryOpen && load(&error);
    if (!result) {
        // Dropping m_file lets the next open() try again instead of returning early with true.
        reset();
        if (!error.isEmpty())
            error = lastPath + s3String(": ") + error;
    }
    if (errorText)
        *errorText = error;
    return result;
}

bool s3MessageDictionary::load(s3String* errorText)
{
    s3String error;
    bool ok = false;
    const qint64 size = m_file ? m_file->size() : 0;
    const uchar* data = (m_file && size > 0) ? m_file->map(0, size) : nullptr;
    // The order of the tests matters: the size is checked before any header byte is read through
    // the mapping.
    if (!data) {
        error = "Cannot map dictionary into memory!";
    } else if (size < kHeaderSize) {
        error = s3Literal("Wrong dictionary size!\n\n'%1' bytes are expected instead of '%2'.")
                    .arg(QString::number(kHeaderSize), QString::number(size));
    } else if (std::memcmp(data, "003", 3) != 0 && std::memcmp(data, "004", 3) != 0) {
        error = s3Literal("Wrong dictionary version!\n\n'%1' is expected instead of '%2'.")
                    .arg(QStringLiteral("004"), QString::fromLatin1(reinterpret_cast<const char*>(data), 3));
    } else if (data[10] != 'U') {
        error = "Wrong CHSET format in dictionary";
    } else {
        const int letters = s3LanguageLetters().size();
        const int columns = asciiNumber(data + 3, 2);
        const int messages = asciiNumber(data + 5, 5);
        const qint64 sizeA = qFromBigEndian<quint32>(data + 11);
        const qint64 sizeB = qFromBigEndian<quint32>(data + 15);
        // The offset table has a row for number 0 too, hence messages + 1. With 3 columns and 10
        // messages the name records start at 19 + 4 * 3 * 11 = 151 and the text area at 151 + 170
        // = 321.
        const qint64 nameRecords = kHeaderSize + 4 * qint64(columns) * (qint64(messages) + 1);
        const qint64 textArea = nameRecords + kNameRecordSize * messages;
        const qint64 nameArea = textArea + sizeA + sizeB;
        if (columns < letters) {
            error = s3Literal("Wrong language count in dictionary!\n\n'%1' is expected instead of '%2'.")
                        .arg(QString::number(letters), QString::number(columns));
        } else if (nameArea > size) {
            // The counts promise more than the file holds: a damaged or cut file.
            error = s3Literal("Wrong dictionary size!\n\n'%1' bytes are expected instead of '%2'.")
                        .arg(QString::number(nameArea), QString::number(size));
        } else {
            m_data = data;
            m_size = size;
            m_extraColumn = data[2] == '4';
            m_columnCount = columns;
            m_messageCount = messages;
            m_offsetTable = kHeaderSize;
            m_nameRecords = nameRecords;
            m_textArea = textArea;
            m_nameArea = nameArea;
            ok = true;
        }
    }
    // The mapped bytes are still read after this close, so the file object has to stay in m_file
    // until reset() drops it together with m_data.
    if (m_file)
        m_file->close();
    if (errorText)
        *errorText = error;
    return ok;
}

void s3MessageDictionary::reset()
{
    m_file.reset();
    m_data = nullptr;
    m_size = 0;
    m_extraColumn = false;
    m_columnCount = 0;
    m_messageCount = 0;
    m_offsetTable = m_nameRecords = m_textArea = m_nameArea = 0;
}

// The sign of the number is ignored. A number, column or offset out of range gives the missing
// mark.
s3String s3MessageDictionary::text(int number, int column) const
{
    const qint64 n = qAbs(qint64(number));
    if (n < 1 || n > m_messageCount)
        return missingText(n);
    // Version "004" has an extra column in front. With 3 columns, number 2 and column 1 become
    // entry 2 * 3 + 2 = 8, at byte 19 + 32 = 51.
    const qint64 c = qint64(column) + (m_extraColumn ? 1 : 0);
    if (c < 0 || c >= m_columnCount)
        return missingText(n);
    const qint64 offset = qFromBigEndian<quint32>(m_data + m_offsetTable + 4 * (n * m_columnCount + c));
    const qint64 start = m_textArea + offset;
    if (start >= m_nameArea)
        return missingText(n);
    // The text ends at its zero code unit, at the latest at the end of the area.
    const uchar* p = m_data + start;
    // Offsets count bytes while the text consists of two-byte units, low byte first, so the loop
    // needs no alignment of the mapping.
    const qint64 units = (m_nameArea - start) / 2;
    qint64 length = 0;
    while (length < units && (p[2 * length] | p[2 * length + 1]) != 0)
        ++length;
    QString result(int(length), Qt::Uninitialized);
    ushort* out = reinterpret_cast<ushort*>(result.data());
    for (qint64 i = 0; i < length; ++i)
        out[i] = ushort(p[2 * i] | (p[2 * i + 1] << 8));
    return s3String(std::move(result));
}

s3String s3MessageDictionary::name(int number) const
{
    const qint64 n = qAbs(qint64(number));
    if (n < 1 || n > m_messageCount)
        return s3String();
    // Records start at number 1, so record n ends at 17 * n and its offset lies in the four bytes
    // before that.
    const qint64 offset = qFromBigEndian<quint32>(m_data + m_nameRecords + kNameRecordSize * n - 4);
    const qint64 start = m_nameArea + offset;
    if (start >= m_size)
        return s3String();
    const char* p = reinterpret_cast<const char*>(m_data + start);
    const qint64 room = m_size - start;
    const void* end = std::memchr(p, 0, size_t(room));
    // A last name without a closing zero byte ends with the file.
    const qint64 length = end ? static_cast<const char*>(end) - p : room;
    return QString::fromUtf8(p, int(length));
}

bool s3LoadMessageDictionary(s3String* errorText)
{
    return processDictionary().open(errorText);
}

void s3UnloadMessageDictionary()
{
    processDictionary().reset();
}

namespace {
// Texts the crash reporter received from the failing process, in its language.
QHash<int, s3String>* handedOverTexts = nullptr;
} // namespace

void s3SetHandedOverMessageTexts(const QHash<int, s3String>& texts)
{
    // A later call replaces the whole set; numbers not in it still come from the dictionary.
    if (!handedOverTexts)
        handedOverTexts = new QHash<int, s3String>;
    *handedOverTexts = texts;
}

s3String s3GetMessageText(int number)
{
    // Handed-over texts are returned as they are, without replacing the product name, and are
    // looked up with the sign of the number.
    if (handedOverTexts) {
        const auto found = handedOverTexts->constFind(number);
        if (found != handedOverTexts->constEnd())
            return *found;
    }
    return s3GetMessageTextInColumn(number, s3CurrentLanguageIndex());
}

s3String s3GetMessageTextInColumn(int number, int column)
{
    return glob::appIdentity()->replaceProductName(processDictionary().text(number, column));
}

s3String s3GetRawMessageText(int number, int column)
{
    return processDictionary().text(number, column);
}

s3String s3GetMessageTextOr(int number, const s3Literal& germanText, const s3Literal& otherText)
{
    s3String text = processDictionary().text(number, s3CurrentLanguageIndex());
    // text() drops the sign, so the mark must be built from the absolute number: -7 is compared
    // with "*** 7 ***".
    if (text == missingText(qAbs(qint64(number))))
        text = s3CurrentLanguage() == "D" ? s3String(germanText) : s3String(otherText);
    return glob::appIdentity()->replaceProductName(text);
}

s3String s3GetMessageName(int number)
{
    return processDictionary().name(number);
}
