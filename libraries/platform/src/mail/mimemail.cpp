#include <platform/mimemail.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QUuid>

namespace {

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Base64 in lines of 76 characters, each ending in CR LF.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (int i = 0; i < encoded.size(); i += 76) {
        out += encoded.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

// An address text of the job: "Name <a@b>" gets its name encoded, a bare
// address stays; line breaks never reach a header.
QByteArray encodeAddress(QString address)
{
    address.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    address = address.trimmed();
    const int open = address.lastIndexOf(QLatin1Char('<'));
    if (open > 0 && address.endsWith(QLatin1Char('>'))) {
        QString name = address.left(open).trimmed();
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        const QByteArray angle = address.mid(open).toUtf8();
        if (isPlainAscii(name)) {
            QString quoted = name;
            quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            return '"' + quoted.toLatin1() + "\" " + angle;
        }
        return encodeMimeHeaderText(name) + ' ' + angle;
    }
    return address.toUtf8();
}

QByteArray addressHeader(const char* name, const QStringList& addresses)
{
    if (addresses.isEmpty())
        return QByteArray();
    QByteArray line = QByteArray(name) + ": ";
    for (int i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            line += ",\r\n ";
        line += encodeAddress(addresses.at(i));
    }
    return line + "\r\n";
}

// A file name parameter: plain when ASCII, else RFC 2231 percent form.
QByteArray fileNameParameter(const char* name, const QString& fileName)
{
    if (isPlainAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\')))
        return QByteArray(name) + "=\"" + fileName.toLatin1() + '"';
    return QByteArray(name) + "*=UTF-8''" + fileName.toUtf8().toPercentEncoding();
}

QByteArray headerText(const char* name, const QString& text)
{
    QString clean = text;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QByteArray(name) + ": " + encodeMimeHeaderText(clean) + "\r\n";
}

} // namespace

QByteArray encodeMimeHeaderText(const QString& text)
{
    if (isPlainAscii(text))
        return text.toLatin1();
    // Encoded words of at most 75 characters, never splitting a character:
    // 45 bytes of UTF-8 give 60 base64 characters plus the 12 of the frame.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray composeMimeMail(const MimeMail& mail, const QDateTime& date, const QByteArray& boundarySeed)
{
    const QByteArray boundary
        = "=_winvyx_" + QCryptographicHash::hash(boundarySeed, QCryptographicHash::Sha1).toHex().left(24);
    QByteArray out;
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1();
    const int offset = date.offsetFromUtc() / 60;
    out += QString::asprintf("%c%02d%02d\r\n", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60)
               .toLatin1();
    if (!mail.from.isEmpty())
        out += addressHeader("From", {mail.from});
    out += addressHeader("To", mail.to);
    out += addressHeader("Cc", mail.cc);
    // A draft keeps its blind copies for the user to see; a sent mail must not.
    if (mail.draft)
        out += addressHeader("Bcc", mail.bcc);
    out += addressHeader("Reply-To", mail.replyTo);
    out += headerText("Subject", mail.subject);
    out += "Message-ID: <" + QCryptographicHash::hash(boundarySeed, QCryptographicHash::Md5).toHex()
           + "@winvyx.invalid>\r\n";
    if (mail.priority > 0) {
        static const char* const names[] = {"Highest", "High", "Normal", "Low", "Lowest"};
        const int p = qBound(1, mail.priority, 5);
        out += "X-Priority: " + QByteArray::number(p) + " (" + names[p - 1] + ")\r\n";
    }
    if (mail.readReceipt && !mail.from.isEmpty())
        out += addressHeader("Disposition-Notification-To", {mail.from});
    if (mail.deliveryReceipt && !mail.from.isEmpty())
        out += addressHeader("Return-Receipt-To", {mail.from});
    if (mail.draft)
        out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";

    const QByteArray bodyPart = QByteArray("Content-Type: text/") + (mail.htmlBody ? "html" : "plain")
                                + "; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                                + base64Lines(mail.body.toUtf8());
    if (mail.attachments.isEmpty())
        return out + bodyPart;

    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + bodyPart;
    QMimeDatabase types;
    for (const MimeAttachment& attachment : mail.attachments) {
        QByteArray type = types.mimeTypeForFileNameAndData(attachment.fileName, attachment.data).name().toLatin1();
        if (type.isEmpty())
            type = "application/octet-stream";
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + type + "; " + fileNameParameter("name", attachment.fileName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter("filename", attachment.fileName)
               + "\r\n\r\n";
        out += base64Lines(attachment.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

bool deliverMimeMail(const MimeMail& mail, QString* errorText, QString* writtenFile)
{
    const QByteArray seed = QUuid::createUuid().toByteArray();
    const QByteArray message = composeMimeMail(mail, QDateTime::currentDateTime(), seed);
    const QString outbox = qEnvironmentVariable("WINVYX_MAIL_OUTBOX");
    const QString folder = outbox.isEmpty() ? QDir::tempPath() : outbox;
    const QString path = QDir(folder).filePath(
        QStringLiteral("mail-%1.eml").arg(QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex().left(16))));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size() || !file.commit()) {
        if (errorText)
            *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    if (writtenFile)
        *writtenFile = path;
    if (!outbox.isEmpty())
        return true;
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path})) {
        if (errorText)
            *errorText = QStringLiteral("No mail program could be started for %1").arg(path);
        return false;
    }
    return true;
}
