#include "dde/s3commandfile.h"

#include <QFile>
#include <QTextCodec>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refusedLine(QStringLiteral("cannot open: %1").arg(qt_error_string(errno)));
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refusedLine(QStringLiteral("not a regular file"));
    }
    QByteArray head(s3CommandFileLineLimit + 1, Qt::Uninitialized);
    int filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(fd, head.data() + filled, size_t(head.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const QString error = qt_error_string(errno);
            ::close(fd);
            return refusedLine(QStringLiteral("cannot read: %1").arg(error));
        }
        if (got == 0)
            break;
        filled += int(got);
    }
    ::close(fd);
    head.truncate(filled);
    return s3CommandFileFirstLine(head);
}
