#pragma once

#include <core/s3string.h>
#include <platform/regularfile.h>

#include <QHash>
#include <QString>

class QTextCodec;

// The most a job or command file may hold: far more than any real one, and
// little enough that reading it whole stays cheap.
constexpr qint64 kParameterFileLimit = 16 * 1024 * 1024;

// Why a file given to a helper as its input cannot be taken, in the
// platform's words (platform/regularfile.h); None when it can. The path is
// looked at first, so that a FIFO or a device is never opened, then the file
// is opened to know that it can be read.
FileRefusal inputFileRefusal(const QString& path, qint64 maxBytes = kParameterFileLimit);
// The helpers' text for a refused input file: a folder, like a missing file,
// "File does not exist"; otherwise the platform's ("Can't read file", "Not a
// regular file", "File is larger than 16 MiB").
QString inputFileRefusalText(FileRefusal refusal, qint64 maxBytes = kParameterFileLimit);

// The ini-style input files of the helper programs, read once and whole.
// Lookups read one section, chosen at construction; section names and keys
// match without regard to case, values keep theirs. A file that cannot be
// read leaves every lookup at its default; readError() says why, unless the
// file is simply missing. Only a regular file is read, opened without waiting
// on it, and only up to kParameterFileLimit.
class ParameterFile
{
public:
    ParameterFile(const s3String& fileName, const s3String& section);

    s3String fileName() const { return m_fileName; }
    // Empty when the file was read or does not exist.
    s3String readError() const { return m_readError; }
    bool contains(const s3String& key) const;
    s3String value(const s3String& key, const s3String& defaultValue = s3String()) const;
    // C base rule: "0x" hexadecimal, a leading "0" octal; no number gives 0.
    int toInt(const s3String& key, int defaultValue) const;
    bool toBool(const s3String& key, bool defaultValue) const;

    // Parses text already in memory (the reading step of the constructor).
    void parse(const QByteArray& data);

private:
    s3String m_fileName;
    s3String m_section;
    s3String m_readError;
    QHash<QString, QHash<QString, QString>> m_sections;
};

// The codec of a helper's text input: a byte-order mark, else UTF-8 when
// valid, else the 8-bit code page of the system (Windows-1252 where the
// locale itself is UTF-8).
QTextCodec* helperCodecForText(const QByteArray& data);
// The lines of a text, split at LF or CR LF.
QStringList helperTextLines(const QString& text);
