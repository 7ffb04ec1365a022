#include "widget/edit/s3editorfile.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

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
    // The four-byte marks first: FF FE 00 00 also begins like UTF-16LE.
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00}))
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
    case s3EditorFileEncoding::Utf16LE:
        // The common case, written by the editors themselves: the bytes are the
        // characters (an odd last byte is no character and is dropped).
        text.resize((bytes.size() - 2) / 2);
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(ushort(uchar(bytes[2 + 2 * i]) | (uchar(bytes[3 + 2 * i]) << 8)));
        break;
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
        const int markSize = encoding == s3EditorFileEncoding::Utf8 ? 3 : encoding == s3EditorFileEncoding::Utf16BE ? 2 : 4;
        text = QTextCodec::codecForName(name)->toUnicode(bytes.constData() + markSize, bytes.size() - markSize);
        break;
    }
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

QByteArray s3EncodeEditorText(const s3String& content)
{
    const bool addLineEnd = !content.isEmpty() && !content.endsWith(QLatin1Char('\n'));
    // Each line feed gains its CR; a missing last line end comes as CR LF.
    const int characters = content.size() + content.count(QLatin1Char('\n')) + (addLineEnd ? 2 : 0);
    QByteArray bytes;
    bytes.resize(2 + 2 * characters);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    *out++ = 0xFF;
    *out++ = 0xFE;
    auto put = [&out](ushort c) {
        *out++ = uchar(c & 0xff);
        *out++ = uchar(c >> 8);
    };
    for (const QChar c : content) {
        if (c == QLatin1Char('\n'))
            put('\r');
        put(c.unicode());
    }
    if (addLineEnd) {
        put('\r');
        put('\n');
    }
    return bytes;
}

bool s3ReadEditorFile(const s3String& fileName, s3String& content, s3String& errorText)
{
    content.clear();
    errorText.clear();
    if (fileName.isEmpty())
        return true;
    if (glob::testFlags()->contains(144))
        s3TestausProxy::instance()->write(s3String("s3Editor::readContentFromFile")
                                          + s3String("(fileName=%1) fileSize=%2").arg(fileName).arg(QFileInfo(fileName).size()));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        errorText = openError(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorText = openError(fileName, file.errorString());
        return false;
    }
    bool notText = false;
    s3String text = s3DecodeEditorText(bytes, &notText);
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
    const QByteArray bytes = s3EncodeEditorText(content);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        errorText = openError(fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (glob::testFlags()->contains(144))
        s3TestausProxy::instance()->write(s3String("s3Editor::writeContentToFile")
                                          + s3String("(fileName=%1) fileSize=%2").arg(fileName).arg(QFileInfo(fileName).size()));
    return true;
}
