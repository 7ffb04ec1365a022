#include <platform/mimemail.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Header lines stay within 78 characters (RFC 5322 allows 998): long values are
// folded at blanks, and text that cannot be folded there goes as encoded words.
constexpr int kLineLimit = 78;
// RFC 5321's limit of a path; a longer address cannot be delivered anyway.
constexpr int kAddressLimit = 254;
// A name goes as one encoded word: this keeps its line within 998 characters.
constexpr int kNameLimit = 300;

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Characters that end or break a header line in some reader: the C0 and C1
// controls, DEL, and the Unicode line and paragraph separators.
bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

// The text as it may appear in an error message: controls shown as "?".
QString printable(QString text)
{
    for (QChar& c : text)
        if (isControl(c))
            c = QLatin1Char('?');
    return text;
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

// One header built from chunks; a chunk that starts with a blank may begin a
// new line (folding puts CR LF before that blank).
class HeaderBuilder
{
public:
    explicit HeaderBuilder(const char* name) : m_out(QByteArray(name) + ':'), m_column(m_out.size()) {}

    int room() const { return kLineLimit - m_column; }
    void add(const QByteArray& chunk)
    {
        if (chunk.startsWith(' ') && m_column + chunk.size() > kLineLimit) {
            m_out += "\r\n";
            m_column = 0;
        }
        m_out += chunk;
        m_column += chunk.size();
    }
    void add(const QList<QByteArray>& chunks)
    {
        for (const QByteArray& chunk : chunks)
            add(chunk);
    }
    QByteArray finish() const { return m_out + "\r\n"; }

private:
    QByteArray m_out;
    int m_column;
};

// "=?UTF-8?B?...?=" words, each with its leading blank, never splitting a
// character; the first fits into firstRoom columns where it can.
QList<QByteArray> encodedWords(const QString& text, int firstRoom)
{
    // An encoded word is at most 75 characters: 45 bytes of UTF-8 give 60
    // base64 characters plus the 12 of the frame.
    const auto bytesFor = [](int room) { return qMin(45, (qMin(room - 1, 75) - 12) / 4 * 3); };
    int limit = bytesFor(firstRoom) >= 6 ? bytesFor(firstRoom) : 45;
    QList<QByteArray> words;
    QByteArray chunk;
    const auto flush = [&] {
        words << " =?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
        limit = 45;
    };
    for (int i = 0; i < text.size(); ++i) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > limit)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        flush();
    return words;
}

// Chunks of blanks followed by a word; the first gets the blank after the colon.
QList<QByteArray> plainChunks(const QByteArray& text)
{
    QList<QByteArray> chunks;
    QByteArray chunk(" ");
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == ' ' && i > 0 && text.at(i - 1) != ' ') {
            chunks << chunk;
            chunk.clear();
        }
        chunk += text.at(i);
    }
    return chunks << chunk;
}

// Unstructured text (a subject): as it is when it is printable ASCII that folds
// at its blanks, else as encoded words.
QList<QByteArray> textChunks(const QString& text, int firstRoom)
{
    if (!isPlainAscii(text) || text.contains(QLatin1String("=?")))
        return encodedWords(text, firstRoom);
    const QList<QByteArray> chunks = plainChunks(text.toLatin1());
    for (const QByteArray& chunk : chunks)
        if (chunk.size() > kLineLimit - 1)
            return encodedWords(text, firstRoom);
    return chunks;
}

// An address text of the mail: "Name <a@b>" gets its name quoted or encoded,
// a bare address stays. The address itself must be deliverable as written.
bool addressChunks(const QString& text, QList<QByteArray>* chunks, QString* errorText)
{
    const QString address = text.trimmed();
    const int open = address.lastIndexOf(QLatin1Char('<'));
    const bool named = open > 0 && address.endsWith(QLatin1Char('>'));
    const QString mailbox = named ? address.mid(open + 1, address.size() - open - 2) : address;
    const QString problem = mimeAddressProblem(address);
    if (!problem.isEmpty()) {
        if (errorText)
            *errorText = problem;
        return false;
    }
    if (!named) {
        *chunks << ' ' + mailbox.toUtf8();
        return true;
    }
    QString name = address.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (isPlainAscii(name)) {
        // A quoted string, folded at its blanks like any text.
        QString quoted = name;
        quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        QList<QByteArray> words = plainChunks(quoted.toLatin1());
        words.first().insert(1, '"');
        words.last() += '"';
        *chunks << words;
    } else {
        // One encoded word, however long: readers that keep the blanks between
        // encoded words of a name would change it.
        *chunks << " =?UTF-8?B?" + name.toUtf8().toBase64() + "?=";
    }
    *chunks << " <" + mailbox.toUtf8() + '>';
    return true;
}

bool addressHeader(QByteArray& out, const char* name, const QStringList& addresses, QString* errorText)
{
    if (addresses.isEmpty())
        return true;
    HeaderBuilder header(name);
    for (int i = 0; i < addresses.size(); ++i) {
        QList<QByteArray> chunks;
        if (!addressChunks(addresses.at(i), &chunks, errorText))
            return false;
        if (i + 1 < addresses.size())
            chunks.last() += ',';
        header.add(chunks);
    }
    out += header.finish();
    return true;
}

QByteArray textHeader(const char* name, const QString& text)
{
    HeaderBuilder header(name);
    header.add(textChunks(text, header.room()));
    return header.finish();
}

// A file name parameter: quoted when short printable ASCII, else the RFC 2231
// percent form, in numbered sections when it is long.
QList<QByteArray> fileNameParameter(const char* name, const QString& fileName)
{
    const QByteArray plain = QByteArray(" ") + name + "=\"" + fileName.toLatin1() + '"';
    if (isPlainAscii(fileName) && !fileName.contains(QLatin1Char('"')) && !fileName.contains(QLatin1Char('\\')) && plain.size() < kLineLimit - 1)
        return {plain};
    const QByteArray encoded = "UTF-8''" + fileName.toUtf8().toPercentEncoding();
    if (encoded.size() + int(qstrlen(name)) + 4 < kLineLimit - 1)
        return {QByteArray(" ") + name + "*=" + encoded};
    // Sections end between characters: some readers decode each on its own.
    QList<QByteArray> sections{"UTF-8''"};
    for (int i = 0; i < fileName.size(); ++i) {
        const int length = fileName.at(i).isHighSurrogate() && i + 1 < fileName.size() ? 2 : 1;
        const QByteArray character = fileName.mid(i, length).toUtf8().toPercentEncoding();
        if (sections.last().size() + character.size() > 60)
            sections << QByteArray();
        sections.last() += character;
        i += length - 1;
    }
    QList<QByteArray> chunks;
    for (int n = 0; n < sections.size(); ++n)
        chunks << QByteArray(" ") + name + '*' + QByteArray::number(n) + "*=" + sections.at(n) + (n + 1 < sections.size() ? ";" : "");
    return chunks;
}

} // namespace

QString mimeAddressProblem(const QString& text)
{
    const QString address = text.trimmed();
    const int open = address.lastIndexOf(QLatin1Char('<'));
    const QString mailbox = open > 0 && address.endsWith(QLatin1Char('>')) ? address.mid(open + 1, address.size() - open - 2)
                                                                           : address;
    // Strict readers take a control character for a defect even inside an
    // encoded name, so the whole text must be free of them.
    if (hasControl(address))
        return QStringLiteral("The address %1 holds a control character").arg(printable(address));
    if (mailbox.toUtf8().size() > kAddressLimit)
        return QStringLiteral("The address %1... is longer than %2 characters").arg(mailbox.left(40)).arg(kAddressLimit);
    if (mailbox.size() < address.size() && address.left(open).toUtf8().size() > kNameLimit)
        return QStringLiteral("The name of the address %1 is longer than %2 bytes").arg(mailbox).arg(kNameLimit);
    return QString();
}

QByteArray composeMimeMail(const MimeMail& mail, const QDateTime& date, const QByteArray& boundarySeed,
                           QString* errorText)
{
    const QByteArray boundary = "=_winvyx_" + QCryptographicHash::hash(boundarySeed, QCryptographicHash::Sha1).toHex().left(24);
    QByteArray out;
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1();
    const int offset = date.offsetFromUtc() / 60;
    out += QString::asprintf("%c%02d%02d\r\n", offset < 0 ? '-' : '+', qAbs(offset) / 60, qAbs(offset) % 60)
               .toLatin1();
    const QStringList from = mail.from.isEmpty() ? QStringList() : QStringList{mail.from};
    // A draft keeps its blind copies for the user to see; a sent mail must not.
    if (!addressHeader(out, "From", from, errorText) || !addressHeader(out, "To", mail.to, errorText) || !addressHeader(out, "Cc", mail.cc, errorText) || !addressHeader(out, "Bcc", mail.draft ? mail.bcc : QStringList(), errorText) || !addressHeader(out, "Reply-To", mail.replyTo, errorText))
        return QByteArray();
    out += textHeader("Subject", mail.subject);
    out += "Message-ID: <" + QCryptographicHash::hash(boundarySeed, QCryptographicHash::Md5).toHex() + "@winvyx.invalid>\r\n";
    if (mail.priority > 0) {
        static const char* const names[] = {"Highest", "High", "Normal", "Low", "Lowest"};
        const int p = qBound(1, mail.priority, 5);
        out += "X-Priority: " + QByteArray::number(p) + " (" + names[p - 1] + ")\r\n";
    }
    if (!addressHeader(out, "Disposition-Notification-To", mail.readReceipt ? from : QStringList(), errorText) || !addressHeader(out, "Return-Receipt-To", mail.deliveryReceipt ? from : QStringList(), errorText))
        return QByteArray();
    if (mail.draft)
        out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";

    const QByteArray bodyPart = QByteArray("Content-Type: text/") + (mail.htmlBody ? "html" : "plain") + "; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(mail.body.toUtf8());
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
        HeaderBuilder contentType("Content-Type");
        contentType.add(' ' + type + ';');
        contentType.add(fileNameParameter("name", attachment.fileName));
        out += contentType.finish();
        out += "Content-Transfer-Encoding: base64\r\n";
        HeaderBuilder disposition("Content-Disposition");
        disposition.add(" attachment;");
        disposition.add(fileNameParameter("filename", attachment.fileName));
        out += disposition.finish() + "\r\n";
        out += base64Lines(attachment.data);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

MailFileResult readMailFile(const QString& path, qint64 maxBytes, QByteArray* data)
{
    // Opened without waiting, so that a FIFO cannot hold the reader; only
    // a regular file is read, and never more than the limit.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? MailFileResult::Missing
               : errno == EACCES || errno == EPERM ? MailFileResult::NoAccess
                                                   : MailFileResult::Failed;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return MailFileResult::NotRegular;
    }
    if (info.st_size > maxBytes) {
        ::close(fd);
        return MailFileResult::TooLarge;
    }
    // A file that grows while it is read still ends at the limit.
    QByteArray read;
    read.reserve(int(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                return MailFileResult::Failed;
            break;
        }
        if (read.size() + n > maxBytes) {
            ::close(fd);
            return MailFileResult::TooLarge;
        }
        read.append(buffer, int(n));
    }
    *data = read;
    return MailFileResult::Read;
}

bool deliverMimeMail(const MimeMail& mail, QString* errorText, QString* writtenFile)
{
    const QByteArray seed = QUuid::createUuid().toByteArray();
    const QByteArray message = composeMimeMail(mail, QDateTime::currentDateTime(), seed, errorText);
    if (message.isEmpty())
        return false;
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
