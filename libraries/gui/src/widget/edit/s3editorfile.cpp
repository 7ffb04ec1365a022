#include "widget/edit/s3editorfile.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace {

QByteArray& codePage()
{
    static QByteArray name("windows-1252");
    return name;
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < int(mark.size()))
        return false;
    int i = 0;
    for (unsigned char c : mark)
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    return true;
}

s3String openError(const s3String& fileName, const s3String& reason)
{
    return s3GetMessageText(7040).arg(fileName) + "\n" + reason;
}

// Copies UTF-16 characters, every run of CRs that a LF follows left out, so
// that no CR LF is left ("a\r\r\nb" is two lines, as the editor shows it);
// answers the end of what was written. Runs between CRs are copied whole.
ushort* copyWithoutCrBeforeLf(const ushort* in, const ushort* end, ushort* out)
{
    while (in < end) {
        const ushort* cr = std::find(in, end, ushort('\r'));
        std::memmove(out, in, size_t(cr - in) * sizeof(ushort));
        out += cr - in;
        in = cr;
        if (in == end)
            break;
        const ushort* afterCrs = std::find_if(in, end, [](ushort c) { return c != '\r'; });
        if (afterCrs == end || *afterCrs != '\n') {
            // The run holds only CRs, so it is written, not moved.
            out = std::fill_n(out, afterCrs - in, ushort('\r'));
        }
        in = afterCrs; // the LF follows alone
    }
    return out;
}

// Whether the bytes behind a UTF-32LE mark are UTF-32LE: whole code points,
// none past U+10FFFF and no surrogate. The editors' own files begin with the
// same four bytes when their text begins with U+0000; they end with the
// UTF-16 line end 0D 00 0A 00, which as UTF-32 would be the unassigned
// U+A000D, so such a file is taken as theirs.
bool isUtf32LE(const QByteArray& bytes)
{
    if (bytes.size() % 4 != 0 || (bytes.size() > 4 && bytes.endsWith(QByteArray("\x0d\x00\x0a\x00", 4))))
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (int i = 4; i < bytes.size(); i += 4) {
        const quint32 u = quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 | quint32(p[i + 3]) << 24;
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            return false;
    }
    return true;
}

void dropCrBeforeLf(QString& text)
{
    auto* begin = reinterpret_cast<ushort*>(text.data());
    const ushort* end = copyWithoutCrBeforeLf(begin, begin + text.size(), begin);
    text.truncate(int(end - begin));
}

} // namespace

QByteArray s3EditorEightBitCodePage()
{
    return codePage();
}

void s3SetEditorEightBitCodePage(const QByteArray& codecName)
{
    codePage() = codecName;
}

s3EditorFileEncoding s3DetectEditorFileEncoding(const QByteArray& bytes)
{
    // The four-byte marks first: FF FE 00 00 also begins like UTF-16LE, and it
    // is UTF-16LE when what follows is no UTF-32LE.
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}) && isUtf32LE(bytes))
        return s3EditorFileEncoding::Utf32LE;
    if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return s3EditorFileEncoding::Utf32BE;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return s3EditorFileEncoding::Utf8;
    if (startsWith(bytes, {0xFF, 0xFE}))
        return s3EditorFileEncoding::Utf16LE;
    if (startsWith(bytes, {0xFE, 0xFF}))
        return s3EditorFileEncoding::Utf16BE;
    return s3EditorFileEncoding::EightBit;
}

s3String s3DecodeEditorText(const QByteArray& bytes, bool* notText)
{
    if (notText)
        *notText = false;
    const s3EditorFileEncoding encoding = s3DetectEditorFileEncoding(bytes);
    QString text;
    switch (encoding) {
    case s3EditorFileEncoding::Utf16LE: {
        // The common case, written by the editors themselves: the bytes are the
        // characters (an odd last byte is no character and is dropped).
        const int n = (bytes.size() - 2) / 2;
        text.resize(n);
        auto* out = reinterpret_cast<ushort*>(text.data());
        if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            std::memcpy(out, bytes.constData() + 2, size_t(n) * 2);
        } else {
            const auto* in = reinterpret_cast<const uchar*>(bytes.constData()) + 2;
            for (int i = 0; i < n; ++i, in += 2)
                out[i] = ushort(in[0] | (in[1] << 8));
        }
        break;
    }
    case s3EditorFileEncoding::EightBit: {
        if (notText && std::memchr(bytes.constData(), 0, size_t(bytes.size())))
            *notText = true;
        QTextCodec* codec = QTextCodec::codecForName(codePage());
        if (!codec)
            codec = QTextCodec::codecForName("windows-1252");
        text = codec->toUnicode(bytes);
        break;
    }
    default: {
        const char* name = encoding == s3EditorFileEncoding::Utf8      ? "UTF-8"
                           : encoding == s3EditorFileEncoding::Utf16BE ? "UTF-16BE"
                           : encoding == s3EditorFileEncoding::Utf32LE ? "UTF-32LE"
                                                                       : "UTF-32BE";
        const int markSize = encoding == s3EditorFileEncoding::Utf8 ? 3 : encoding == s3EditorFileEncoding::Utf16BE ? 2
                                                                                                                    : 4;
        text = QTextCodec::codecForName(name)->toUnicode(bytes.constData() + markSize, bytes.size() - markSize);
        break;
    }
    }
    dropCrBeforeLf(text);
    return text;
}

namespace {

// Hands the file's bytes for a text to `put` in pieces of at most `chunk`
// bytes: the mark, the characters with CR before every LF, and a last CR LF
// when the text has none.
template <class Put>
bool encodeInPieces(const s3String& content, int chunk, Put put)
{
    QByteArray buffer;
    buffer.resize(chunk);
    auto* begin = reinterpret_cast<uchar*>(buffer.data());
    uchar* out = begin;
    const uchar* limit = begin + chunk - 8; // room for a CR LF in any case
    auto flush = [&]() {
        const bool ok = put(reinterpret_cast<const char*>(begin), int(out - begin));
        out = begin;
        return ok;
    };
    *out++ = 0xFF;
    *out++ = 0xFE;
    const ushort* in = content.utf16();
    const ushort* end = in + content.size();
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    while (in < end) {
        if (out >= limit && !flush())
            return false;
        // A run up to the next line feed, as much of it as the buffer takes.
        const ushort* lf = std::find(in, end, ushort('\n'));
        const ushort* runEnd = std::min(lf, in + (limit - out) / 2);
        if (little) {
            std::memcpy(out, in, size_t(runEnd - in) * 2);
            out += (runEnd - in) * 2;
        } else {
            for (const ushort* c = in; c != runEnd; ++c) {
                *out++ = uchar(*c & 0xff);
                *out++ = uchar(*c >> 8);
            }
        }
        in = runEnd;
        if (in == lf && in != end) {
            *out++ = '\r';
            *out++ = 0;
            *out++ = '\n';
            *out++ = 0;
            ++in;
        }
    }
    if (!content.isEmpty() && !content.endsWith(QLatin1Char('\n'))) {
        *out++ = '\r';
        *out++ = 0;
        *out++ = '\n';
        *out++ = 0;
    }
    return flush();
}

} // namespace

QByteArray s3EncodeEditorText(const s3String& content)
{
    QByteArray bytes;
    bytes.reserve(2 + 2 * (content.size() + content.count(QLatin1Char('\n')) + 2));
    encodeInPieces(content, 1 << 20, [&bytes](const char* data, int size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

bool s3ReadEditorFile(const s3String& fileName, s3String& content, s3String& errorText)
{
    content.clear();
    errorText.clear();
    if (fileName.isEmpty())
        return true;
    if (glob::testFlags()->contains(144))
        s3TestausProxy::instance()->write(s3String("s3Editor::readContentFromFile") + s3String("(fileName=%1) fileSize=%2").arg(fileName).arg(QFileInfo(fileName).size()));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = openError(fileName, file.errorString());
        return false;
    }
    s3String text;
    bool notText = false;
    // Four bytes tell UTF-16LE for sure; FF FE 00 00 needs the whole file.
    const QByteArray mark = file.peek(4);
    if (s3DetectEditorFileEncoding(mark) == s3EditorFileEncoding::Utf16LE && QSysInfo::ByteOrder == QSysInfo::LittleEndian && file.size() < qint64(1) << 31) {
        // The editors' own files go straight into the text's characters.
        const int n = int((file.size() - 2) / 2);
        text.resize(n);
        file.seek(2);
        const qint64 got = file.read(reinterpret_cast<char*>(text.data()), qint64(n) * 2);
        text.truncate(int(qMax<qint64>(0, got) / 2));
        auto* begin = reinterpret_cast<ushort*>(text.data());
        text.truncate(int(copyWithoutCrBeforeLf(begin, begin + text.size(), begin) - begin));
    } else {
        text = s3DecodeEditorText(file.readAll(), &notText);
    }
    if (file.error() != QFileDevice::NoError) {
        errorText = openError(fileName, file.errorString());
        return false;
    }
    if (notText) {
        errorText = openError(fileName, s3GetMessageText(7050));
        return false;
    }
    content = std::move(text);
    return true;
}

bool s3WriteEditorFile(const s3String& fileName, const s3String& content, s3String& errorText)
{
    if (fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    // A file in a folder that takes no new files is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        errorText = openError(fileName, file.errorString());
        return false;
    }
    const bool written = encodeInPieces(content, 1 << 20, [&file](const char* data, int size) {
        return file.write(data, size) == size;
    });
    if (!written || !file.commit()) {
        errorText = openError(fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (glob::testFlags()->contains(144))
        s3TestausProxy::instance()->write(s3String("s3Editor::writeContentToFile") + s3String("(fileName=%1) fileSize=%2").arg(fileName).arg(QFileInfo(fileName).size()));
    return true;
}
