#pragma once

// Small text helpers this library needs before the shared string utilities
// arrive; each mirrors the behaviour of the s3String operation it stands for.
#include <core/s3string.h>

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

namespace localstr {

// %NAME% and ${NAME} replaced by environment values; unknown names stay.
inline s3String expandEnvironmentStrings(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%([^%]+)%|\\$\\{([^}]+)\\}"));
    QString result;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        result += text.mid(last, m.capturedStart() - last);
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            result += qEnvironmentVariable(name.toLocal8Bit().constData());
        else
            result += m.captured(0);
        last = m.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

inline bool toBool(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*true\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    if (re.match(text).hasMatch())
        return true;
    return text.toInt() != 0;
}

inline bool isBlank(const QString& text)
{
    for (QChar c : text) {
        if (c.isNull())
            break;
        if (!c.isSpace())
            return false;
    }
    return true;
}

inline s3String trimBlanks(const QString& text)
{
    int b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

// Tokens between runs of the delimiter characters.
inline QStringList tokens(const QString& text, const QString& delimiters)
{
    QStringList out;
    QString cur;
    for (QChar c : text) {
        if (delimiters.contains(c)) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

// One " key=value" item of a trace line; texts quoted with line ends as \n.
inline s3String formatKeyValue(const QString& key, const QVariant& value)
{
    if (value.type() == QVariant::String) {
        QString v = value.toString();
        v.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return QStringLiteral(" %1=\"%2\"").arg(key, v);
    }
    return QStringLiteral(" %1=%2").arg(key, value.toString());
}

} // namespace localstr

#include <core/s3messagedictionary.h>

#include <platform/errhandlingapi.h>

#include <QDir>

namespace localstr {

inline s3String toSlashes(const QString& text)
{
    return QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

inline s3String toBackslashes(const QString& text)
{
    return QString(text).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// The path of name inside dir; an absolute name stands alone.
inline s3String filePathInDir(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return toSlashes(name);
    return QDir(toSlashes(dir)).filePath(toSlashes(name));
}

// System text of the calling thread's last error and its number in parentheses.
inline s3String lastErrorText()
{
    const DWORD code = GetLastError();
    const QString text = qt_error_string(int(code));
    const QString number = QStringLiteral("(%1)").arg(code);
    return text.isEmpty() ? number : text + QLatin1Char(' ') + number;
}

inline s3String createDirectoryErrorText(const QString& path)
{
    s3String message = s3GetMessageText(2592);
    if (message.startsWith(QLatin1String("*** ")))
        message = s3String("Directory cannot be created");
    return s3Literal("%1\n\n%2").arg(message, path);
}

} // namespace localstr
