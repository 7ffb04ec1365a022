/*
 * Builds the dictionary file that s3MessageDictionary reads. Messages are collected in m_messages,
 * either one by one through setText() and setName() or from a tab-separated table through
 * readTable(). fillMissingLanguages() may then close gaps, and has to run before the output is
 * made. toBytes() lays out header, offset table, name records, texts and names, writeFile() stores
 * that, and writePointerFile() stores the name by which the reader finds it.
 */
#include <core/s3messagedictionarywriter.h>

#include <core/s3language.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

namespace {

// The reader decodes offsets and sizes with qFromBigEndian, so the byte order must not depend on
// the machine.
void appendBigEndian(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// Tabs and line ends separate the table's fields and rows, so a text can hold them only as
// escapes. Pairs are taken from left to right: two backslashes and an n give one backslash and an
// n. An unknown escape loses its backslash, a single one at the end stays.
QString unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar next = field.at(++i);
        if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += next;
    }
    return out;
}

} // namespace

// languageIndex is the plain language index; toBytes() adds the shift for the extra column. A
// second call for the same number and language replaces the text.
void s3MessageDictionaryWriter::setText(int number, int languageIndex, const s3String& text)
{
    m_messages[number].texts.insert(languageIndex, text);
}

void s3MessageDictionaryWriter::setName(int number, const QByteArray& name)
{
    m_messages[number].name = name;
}

// Rows are stored as they are read, so after an error the messages of the lines before it remain
// in m_messages.
bool s3MessageDictionaryWriter::readTable(const QByteArray& table, s3String* errorText)
{
    const QStringList letters = s3LanguageLetters();
    const QList<QByteArray> lines = table.split('\n');
    QVector<int> columnLanguage; // language index of each text column
    int lineNumber = 0;
    for (QByteArray rawLine : lines) {
        // Skipped lines are counted as well, so that the number in an error matches the one in an
        // editor.
        ++lineNumber;
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);
        if (rawLine.trimmed().isEmpty() || rawLine.startsWith('#'))
            continue;
        const QStringList fields = QString::fromUtf8(rawLine).split(QLatin1Char('\t'));
        auto fail = [&](const QString& what) {
            if (errorText)
                *errorText = s3Literal("line %1: %2").arg(QString::number(lineNumber), what);
            return false;
        };
        // The first line that is neither blank nor a comment must be the header. It yields at
        // least one language, so a filled list also means "header seen".
        if (columnLanguage.isEmpty()) {
            if (fields.size() < 3 || fields.at(0) != QLatin1String("number") || fields.at(1) != QLatin1String("name"))
                return fail(QStringLiteral("header \"number<TAB>name<TAB><letters>\" expected"));
            for (int i = 2; i < fields.size(); ++i) {
                const int index = letters.indexOf(fields.at(i));
                if (index < 0)
                    return fail(QStringLiteral("unknown language letter \"%1\"").arg(fields.at(i)));
                columnLanguage << index;
            }
            continue;
        }
        bool ok = false;
        // The header of the dictionary has five digits for the message count, which sets the upper
        // limit.
        const int number = fields.at(0).toInt(&ok);
        if (!ok || number < 1 || number > 99999)
            return fail(QStringLiteral("message number 1 to 99999 expected"));
        // Keeps the index i - 2 below within columnLanguage. Rows with fewer fields are allowed.
        if (fields.size() > columnLanguage.size() + 2)
            return fail(QStringLiteral("more columns than languages"));
        // This also rejects numbers that came from setText(), setName() or an earlier table.
        if (m_messages.contains(number))
            return fail(QStringLiteral("message %1 appears twice").arg(number));
        Message& message = m_messages[number];
        if (fields.size() > 1)
            message.name = fields.at(1).toUtf8();
        for (int i = 2; i < fields.size(); ++i) {
            // An empty field stores nothing, so the language counts as missing and can still be
            // filled.
            if (!fields.at(i).isEmpty())
                message.texts.insert(columnLanguage.at(i - 2), unescape(fields.at(i)));
        }
    }
    if (columnLanguage.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("no header line");
        return false;
    }
    return true;
}

void s3MessageDictionaryWriter::fillMissingLanguages(int fromLanguage, int lastResort)
{
    const int languages = s3LanguageLetters().size();
    for (Message& message : m_messages) {
        QString fill = message.texts.value(fromLanguage);
        if (fill.isEmpty())
            fill = message.texts.value(lastResort);
        // With neither source text the message stays as it is, and toBytes() writes the missing
        // mark.
        if (fill.isEmpty())
            continue;
        for (int language = 0; language < languages; ++language) {
            // A text that was set to empty on purpose counts as present and is kept.
            if (!message.texts.contains(language))
                message.texts.insert(language, fill);
        }
    }
}

// languageCount is the number of columns in the file, including the extra one of version "004".
// There a count of 3 holds languages 0 and 1 in columns 1 and 2, while column 0 keeps offset 0,
// the empty text.
QByteArray s3MessageDictionaryWriter::toBytes(const QByteArray& version, int languageCount) const
{
    const int n = highestNumber();
    const int shift = version == "004" ? 1 : 0;

    // Text area: an empty text first, so that entries without a text point at it.
    QByteArray texts(2, '\0');
    QHash<QString, quint32> textOffsets{{QString(), 0}};
    QByteArray names(1, '\0');
    QVector<quint32> offsets(languageCount * (n + 1), 0);
    QVector<quint32> nameOffsets(n + 1, 0);
    // Equal texts are stored once. The first one, say "Hi", gets offset 2 after the empty text;
    // its 4 bytes and the 2-byte end put the next text at 8.
    auto addText = [&](const QString& text) {
        auto known = textOffsets.constFind(text);
        if (known != textOffsets.constEnd())
            return *known;
        const quint32 offset = quint32(texts.size());
        for (const QChar c : text) {
            texts.append(char(c.unicode() & 0xFF));
            texts.append(char(c.unicode() >> 8));
        }
        texts.append(2, '\0');
        textOffsets.insert(text, offset);
        return offset;
    };
    // A number or language without a text reads as the reader's own mark for a
    // missing message, so that callers with defaults of their own can tell.
    const Message none;
    for (int number = 1; number <= n; ++number) {
        const auto found = m_messages.constFind(number);
        const Message& message = found != m_messages.constEnd() ? *found : none;
        const QString missing = QStringLiteral("*** %1 ***").arg(number);
        for (int column = shift; column < languageCount; ++column) {
            const auto text = message.texts.constFind(column - shift);
            offsets[number * languageCount + column] =
                addText(text != message.texts.constEnd() ? *text : missing);
        }
        if (!message.name.isEmpty()) {
            nameOffsets[number] = quint32(names.size());
            names.append(message.name);
            names.append('\0');
        }
    }

    QByteArray out;
    out.reserve(19 + offsets.size() * 4 + n * 17 + texts.size() + names.size());
    out.append(version.left(3));
    // Padding does not shorten: more than 99 columns or 99999 messages would widen the header and
    // move everything behind it.
    out.append(QByteArray::number(languageCount).rightJustified(2, '0'));
    out.append(QByteArray::number(n).rightJustified(5, '0'));
    out.append('U');
    appendBigEndian(out, quint32(texts.size()));
    // The reader adds both sizes to find the names; here the first one covers all texts.
    appendBigEndian(out, 0);
    for (const quint32 offset : offsets)
        appendBigEndian(out, offset);
    for (int number = 1; number <= n; ++number) {
        // Bytes 0 to 12 of a name record carry the number, for readers of hex dumps.
        out.append(QByteArray::number(number).rightJustified(13, ' '));
        appendBigEndian(out, nameOffsets[number]);
    }
    out.append(texts);
    out.append(names);
    return out;
}

bool s3MessageDictionaryWriter::writeFile(const s3String& fileName, const QByteArray& version,
                                          int languageCount, s3String* errorText) const
{
    // QSaveFile replaces the target only in commit(), so a failed write leaves an existing file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(toBytes(version, languageCount)) < 0 || !file.commit()) {
        if (errorText)
            *errorText = s3Literal("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

bool s3MessageDictionaryWriter::writePointerFile(const s3String& pointerFileName,
                                                 const s3String& dictionaryName, s3String* errorText)
{
    QSaveFile file(pointerFileName);
    // No line end is written; the reader would strip it anyway.
    if (!file.open(QIODevice::WriteOnly) || file.write(dictionaryName.toUtf8()) < 0 || !file.commit()) {
        if (errorText)
            *errorText = s3Literal("%1: %2").arg(pointerFileName, file.errorString());
        return false;
    }
    return true;
}
