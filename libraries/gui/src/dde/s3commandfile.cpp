#include "dde/s3commandfile.h"

#include <platform/regularfile.h>

#include <QTextCodec>

namespace {

s3CommandFileLine refusedLine(const QString& why)
{
    s3CommandFileLine out;
    out.refusal = s3String(why);
    return out;
}

} // namespace

s3CommandFileLine s3CommandFileFirstLine(const QByteArray& head)
{
    // A line end within the bytes ends a line of at most the limit; without one,
    // the bytes are the whole file or more than the limit.
    const QByteArray bytes = head.left(s3CommandFileLineLimit + 1);
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForLocale());
    // A byte-order mark is taken off, not read as part of the command.
    QTextCodec::ConverterState state;
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    int end = 0;
    while (end < text.size() && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
        ++end;
    if (end == text.size() && head.size() > s3CommandFileLineLimit)
        return refusedLine(QStringLiteral("the first line is longer than %1 bytes").arg(s3CommandFileLineLimit));
    s3CommandFileLine out;
    out.ok = true;
    out.line = s3String(text.left(end));
    return out;
}

s3CommandFileLine s3ReadCommandFileLine(const QString& path)
{
    QByteArray head;
    const FileRefusal refusal = readRegularFile(path, FileBound::Head, s3CommandFileLineLimit + 1, &head);
    if (refusal != FileRefusal::None)
        return refusedLine(fileRefusalText(refusal, s3CommandFileLineLimit));
    return s3CommandFileFirstLine(head);
}
