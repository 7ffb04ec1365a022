/*
 * Converts ini files to a form whose values are escaped and, where needed, quoted, or only tells
 * whether a file has that form. Lines are read trimmed, the value of a key=value line is
 * normalized and compared with what was there, and the resulting text is gathered in memory. The
 * file is replaced only if reading ended without an error and some value differed. The outcome
 * goes back through formatOk and errorText, while the return value says only whether the file was
 * replaced.
 */
#include "s3settings/s3settingsprivate.h"

#include <core/s3file.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QFileDevice>
#include <QRegExp>
#include <QSaveFile>
#include <QTextStream>

namespace {
void trace(const s3String& text)
{
    if (glob::testFlags()->contains(120))
        s3TestausProxy::instance()->write(text);
}

s3String fileError(const QFileDevice& file)
{
    return s3Literal("%1\n\n%2").arg(file.errorString(), file.fileName());
}
} // namespace

// Without unescapeFirst the values are taken as not yet escaped, so a second rewrite would escape
// them again: a\\b becomes a\\\\b. With it, an escaped value comes back unchanged while one with a
// bare backslash does not, which tells the two forms apart.
bool s3SettingsPrivate::updateFormat(const s3String& fileName, bool checkOnly, bool unescapeFirst,
                                     bool* formatOk, s3String* errorText)
{
    *formatOk = false;
    errorText->clear();
    // Unescaping serves only to test the form, so it rules out a rewrite.
    if (unescapeFirst)
        checkOnly = true;
    bool rewritten = false;
    bool readFailed = false;

    s3File file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *errorText = file.errorText(QFileDevice::OpenError);
    } else {
        QTextStream in(&file);
        in.setCodec("UTF-8");
        *formatOk = true;
        QString newText;
        // Section headers and lines that start with a semicolon do not match. The key ends at the
        // first equals sign: a=b=c gives the value b=c, which is then quoted.
        const QRegExp linePattern(QStringLiteral("^([^;\\[][^=]*)=(.*)$"));
        const QRegExp quotePattern(QStringLiteral("[,;=]"));
        while (!in.atEnd()) {
            QString line = in.readLine().trimmed();
            if (file.error() != QFileDevice::NoError || in.status() != QTextStream::Ok) {
                *errorText = file.errorText(QFileDevice::ReadError);
                readFailed = true;
                continue;
            }
            if (linePattern.exactMatch(line)) {
                QString value = linePattern.cap(2).trimmed();
                if (!value.isEmpty()) {
                    const QString valueOrig = value;
                    bool quoted = false;
                    if (value.startsWith(QLatin1Char('"')) && value.size() > 1 && value.endsWith(QLatin1Char('"'))) {
                        quoted = true;
                        value = value.mid(1, value.size() - 2);
                    }
                    if (unescapeFirst) {
                        value.replace(QLatin1String("\\\""), QLatin1String("\""));
                        value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
                    }
                    // Backslashes go first; the other way round, the backslash put before a quote
                    // would be doubled too. The value a"b becomes a\"b.
                    value.replace(QLatin1String("\\"), QLatin1String("\\\\"));
                    value.replace(QLatin1String("\""), QLatin1String("\\\""));
                    // Quotes stripped above are put back, so that "abc" compares equal to its
                    // original.
                    if (quoted || value.contains(quotePattern))
                        value = QLatin1Char('"') + value + QLatin1Char('"');
                    if (value != valueOrig) {
                        const QString key = linePattern.cap(1).trimmed();
                        line = key + QLatin1Char('=') + value;
                        *formatOk = false;
                        trace(s3Literal("s3SettingsPrivate::updateFormat(key='%1' value='%2' valueOrig='%3')")
                                  .arg(key, value, valueOrig));
                        if (checkOnly)
                            break;
                    }
                }
            }
            if (!checkOnly)
                newText += line + QLatin1Char('\n');
        }
        file.close();
        // A file that could not be read completely is never rewritten from the part we got.
        if (!*formatOk && !checkOnly && !readFailed) {
            QSaveFile out(file.fileName());
            if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
                QTextStream stream(&out);
                stream.setCodec("UTF-8");
                stream << newText;
                // The stream buffers, so its text must reach the file before the status is judged
                // and commit() is called.
                stream.flush();
                if (stream.status() == QTextStream::Ok && out.commit()) {
                    *formatOk = true;
                    rewritten = true;
                    // The settings are written to this file next: the owner may write it.
                    file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
                } else {
                    *errorText = fileError(out);
                }
            } else {
                *errorText = fileError(out);
            }
        }
    }
    trace(s3Literal("s3SettingsPrivate::updateFormat(fileName='%1', checkOnly=%2): %3 [formatOk=%4 errorStringFileAccess=%5]")
              .arg(fileName, s3String::fromBool(checkOnly), s3String::fromBool(rewritten),
                   s3String::fromBool(*formatOk), *errorText));
    return rewritten;
}
