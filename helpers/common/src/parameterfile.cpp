/*
 * Loads INI-style parameter files for the helper programs and answers lookups in one section of
 * them. The constructor reads the file whole within a size limit, parse() decodes and splits it
 * into a map of sections, and the lookups then work from that map without touching the file again.
 * Section names and keys are lowered both when stored and when looked up, so matching ignores
 * case. A refused file leaves the map empty.
 */
#include <helpers/parameterfile.h>

#include <core/s3textencoding.h>

#include <QRegularExpression>
#include <QTextCodec>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

QTextCodec* helperCodecForText(const QByteArray& data)
{
    QTextCodec* locale = QTextCodec::codecForLocale();
    // 106 is the IANA number of UTF-8. Under such a locale "System" would only mean UTF-8 again,
    // so windows-1252 is named instead.
    const bool localeIsUtf8 = locale && locale->mibEnum() == 106;
    return s3CodecForText(data, localeIsUtf8 ? s3String("windows-1252") : s3String("System"));
}

QStringList helperTextLines(const QString& text)
{
    // "a\r\nb\n" splits into "a\r", "b" and "", and comes out as "a" and "b". An empty text still
    // gives one empty line.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A text ending with a line feed has no line after it.
    if (!lines.isEmpty() && lines.last().isEmpty() && text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

FileRefusal inputFileRefusal(const QString& path, qint64 maxBytes)
{
    FileRefusal refusal = FileRefusal::None;
    // Opened only to learn the refusal. The answer holds for this moment, so a later read must
    // check again.
    const int fd = openRegularFile(path, maxBytes, &refusal);
    if (fd >= 0)
        ::close(fd);
    return refusal;
}

QString inputFileRefusalText(FileRefusal refusal, qint64 maxBytes)
{
    return fileRefusalText(refusal == FileRefusal::Folder ? FileRefusal::Missing : refusal, maxBytes);
}

ParameterFile::ParameterFile(const s3String& fileName, const s3String& section)
    : m_fileName(fileName), m_section(section.toLower())
{
    // A FIFO or a device never holds the helper, and a file of gigabytes is
    // refused unread, not half read.
    QByteArray data;
    const FileRefusal refusal = readRegularFile(fileName, FileBound::Whole, kParameterFileLimit, &data);
    // A missing file sets no read error and lookups give their defaults; a caller that needs the
    // file must test for it, as readCommandFile() does.
    if (refusal == FileRefusal::None)
        parse(data);
    else if (refusal != FileRefusal::Missing)
        m_readError = fileRefusalText(refusal, kParameterFileLimit);
}

void ParameterFile::parse(const QByteArray& data)
{
    static const QRegularExpression header(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
    // The key ends at the first "=", so "cmd=a=b" gives the key "cmd" and the value "a=b".
    static const QRegularExpression entry(QStringLiteral("^\\s*([^=]+)=(.*)$"));
    const QString text = helperCodecForText(data)->toUnicode(data);
    // Entries above the first header land under the empty section name, which is how a command
    // file without sections is read.
    QString current;
    for (const QString& line : helperTextLines(text)) {
        if (line.isEmpty())
            continue;
        QRegularExpressionMatch match = header.match(line);
        if (match.hasMatch()) {
            current = match.captured(1).toLower();
            continue;
        }
        // A repeated key overwrites the earlier value, and a repeated header continues its
        // section.
        match = entry.match(line);
        if (match.hasMatch())
            m_sections[current][match.captured(1).toLower()] = match.captured(2).trimmed();
    }
}

bool ParameterFile::contains(const s3String& key) const
{
    const auto section = m_sections.constFind(m_section);
    return section != m_sections.constEnd() && section->contains(key.toLower());
}

s3String ParameterFile::value(const s3String& key, const s3String& defaultValue) const
{
    const auto section = m_sections.constFind(m_section);
    if (section == m_sections.constEnd())
        return defaultValue;
    // A key with nothing after "=" counts as found and gives an empty text, not the default.
    const auto found = section->constFind(key.toLower());
    return found == section->constEnd() ? defaultValue : s3String(*found);
}

int ParameterFile::toInt(const s3String& key, int defaultValue) const
{
    const QByteArray text = value(key, QString::number(defaultValue)).toLatin1();
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the prefixes of C: "0x10" is 16, "010" is 8, and "12abc" stops at 12.
    const long number = std::strtol(text.constData(), &end, 0);
    // A value that does not start with a number gives 0, not the default.
    if (end == text.constData())
        return 0;
    // Where long is wider than int, 5000000000 ends here as 2147483647 instead of being cut to its
    // low bits.
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return int(number);
}

bool ParameterFile::toBool(const s3String& key, bool defaultValue) const
{
    return value(key, defaultValue ? s3String("true") : s3String("false")).toBool();
}
