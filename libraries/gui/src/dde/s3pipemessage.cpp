#include "s3pipemessage.h"

#include <core/s3commandtext.h>
#include <core/s3textencoding.h>

#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>

s3PipeMessage s3SplitPipeMessage(const QByteArray& message)
{
    s3PipeMessage out;
    // A writer may end its text with a NUL, as a C string ends. A NUL before
    // that would end the text for one reader and not for another: the
    // message is refused whole, never cut.
    const QByteArray bytes = message.endsWith('\0') ? message.left(message.size() - 1) : message;
    if (bytes.contains('\0')) {
        out.refused << QStringLiteral("a NUL inside the message");
        return out;
    }
    QString text;
    if (s3FindInvalidUtf8(bytes.constData(), bytes.size(), true) == nullptr) {
        text = QString::fromUtf8(bytes);
    } else {
        QTextCodec* local = QTextCodec::codecForLocale();
        QTextCodec::ConverterState state;
        text = local->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0) {
            out.refused << QStringLiteral("undecodable text");
            return out;
        }
    }
    // Writers end their lines with CR LF, LF or CR alone: each ends a command.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString& part : text.split(lineEnd)) {
        const QString line = part.trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("CommandPipeNoOperation")) {
            ++out.noOperations;
            continue;
        }
        const bool control = std::any_of(line.begin(), line.end(), [](QChar c) {
            return c.category() == QChar::Other_Control && c != QLatin1Char('\t');
        });
        if (control)
            out.refused << QStringLiteral("control characters in '%1'").arg(s3MaskLinkPasswords(s3String(line)).toHtmlEscaped());
        else
            out.lines << line;
    }
    return out;
}
