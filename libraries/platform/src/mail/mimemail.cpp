#include <platform/mimemail.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <cctype>
#include <cerrno>
#include <cstring>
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

// One recipient as the job names it: an optional display name and the
// address itself, user@domain with the domain in its ASCII (IDNA) form.
struct Mailbox
{
    bool named = false;
    QString name;
    QByteArray address;
};

// The characters RFC 5322 allows in an atom of an address's user part.
bool isAtomText(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x80 && (std::isalnum(u) || QByteArray("!#$%&'*+-/=?^_`{|}~").contains(char(u)));
}

bool isDotAtom(const QString& text)
{
    if (text.isEmpty() || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')) || text.contains(QLatin1String("..")))
        return false;
    for (QChar c : text)
        if (c != QLatin1Char('.') && !isAtomText(c))
            return false;
    return true;
}

// A domain as the mail carries it: host names in ASCII, a name in another
// script in its IDNA form; empty when it is none.
QByteArray asciiDomain(const QString& domain)
{
    if (domain.startsWith(QLatin1Char('[')))
        return QRegularExpression(QStringLiteral("^\\[[A-Za-z0-9:.]+\\]$")).match(domain).hasMatch() ? domain.toLatin1() : QByteArray();
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() || ace.size() > 253)
        return QByteArray();
    for (const QByteArray& label : ace.split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return QByteArray();
        for (char c : label)
            if (!std::isalnum(uchar(c)) && c != '-')
                return QByteArray();
    }
    return ace;
}

// Reads one recipient ("a@b", "Name <a@b>" or "\"Name\" <a@b>"); the text says
// why it is none, empty when it is one.
QString readMailbox(const QString& text, Mailbox* mailbox)
{
    const QString entry = text.trimmed();
    const QString shown = printable(entry);
    // Strict readers take a control character for a defect even inside an
    // encoded name, so the whole text must be free of them.
    if (hasControl(entry))
        return QStringLiteral("The address %1 holds a control character").arg(shown);
    QString bare = entry;
    int open = -1;
    if (entry.startsWith(QLatin1Char('"'))) {
        // A quoted name may hold any character, "<" and "," among them.
        int i = 1;
        QString name;
        for (; i < entry.size() && entry.at(i) != QLatin1Char('"'); ++i) {
            if (entry.at(i) == QLatin1Char('\\') && i + 1 < entry.size())
                ++i;
            name += entry.at(i);
        }
        if (i >= entry.size())
            return QStringLiteral("The address %1 has a name whose quotes are not closed").arg(shown);
        open = entry.indexOf(QLatin1Char('<'), i + 1);
        if (open < 0 || !entry.mid(i + 1, open - i - 1).trimmed().isEmpty())
            return QStringLiteral("The address %1 is no single address of the form name <user@domain>").arg(shown);
        mailbox->name = name;
    } else {
        open = entry.indexOf(QLatin1Char('<'));
        mailbox->name = open >= 0 ? entry.left(open).trimmed() : QString();
    }
    if (open >= 0) {
        const int close = entry.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            return QStringLiteral("The address %1 has a < without its >").arg(shown);
        if (close != entry.size() - 1 || entry.indexOf(QLatin1Char('<'), open + 1) >= 0)
            return QStringLiteral("The address %1 holds more than one address").arg(shown);
        bare = entry.mid(open + 1, close - open - 1).trimmed();
        mailbox->named = true;
    }
    if (bare.toUtf8().size() > kAddressLimit)
        return QStringLiteral("The address %1... is longer than %2 characters").arg(bare.left(40)).arg(kAddressLimit);
    if (mailbox->named && mailbox->name.toUtf8().size() > kNameLimit)
        return QStringLiteral("The name of the address %1 is longer than %2 bytes").arg(bare).arg(kNameLimit);
    if (mailbox->name.contains(QLatin1Char('>')) || (!mailbox->named && bare.contains(QLatin1Char('>'))))
        return QStringLiteral("The address %1 has a > without its <").arg(shown);
    if (bare.count(QLatin1Char('@')) > 1 || bare.contains(QLatin1Char(',')) || bare.contains(QLatin1Char(';')))
        return QStringLiteral("The address %1 holds more than one address").arg(shown);
    const int at = bare.indexOf(QLatin1Char('@'));
    const QString user = bare.left(qMax(0, at));
    for (QChar c : user)
        if (c.unicode() > 0x7e)
            return QStringLiteral("The address %1 holds a character outside ASCII before its @").arg(shown);
    const QByteArray domain = at > 0 ? asciiDomain(bare.mid(at + 1)) : QByteArray();
    if (at <= 0 || !isDotAtom(user) || domain.isEmpty())
        return QStringLiteral("The address %1 is no mail address of the form user@domain").arg(shown);
    mailbox->address = user.toLatin1() + '@' + domain;
    return QString();
}

// An address text of the mail: "Name <a@b>" gets its name quoted or encoded,
// a bare address stays. The address itself must be deliverable as written.
bool addressChunks(const QString& text, QList<QByteArray>* chunks, QString* errorText)
{
    Mailbox mailbox;
    const QString problem = readMailbox(text, &mailbox);
    if (!problem.isEmpty()) {
        if (errorText)
            *errorText = problem;
        return false;
    }
    if (!mailbox.named || mailbox.name.isEmpty()) {
        *chunks << (mailbox.named ? " <" + mailbox.address + '>' : ' ' + mailbox.address);
        return true;
    }
    const QString& name = mailbox.name;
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
    *chunks << " <" + mailbox.address + '>';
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
    Mailbox mailbox;
    return readMailbox(text, &mailbox);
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

namespace {

// How long a mail handed to the mail program is kept: long enough for any mail
// program to have read it, short enough that mails do not pile up.
constexpr qint64 kKeptMailSeconds = 24 * 60 * 60;

// A folder of the user's own: created readable by the user alone where it is
// missing; an existing one must be a folder of this user (not a link), and is
// made private should it not be.
bool privateFolder(const QString& path, QString* errorText)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        *errorText = QStringLiteral("Cannot create the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info;
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        *errorText = QStringLiteral("The folder %1 is not a folder of this user's own").arg(path);
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        *errorText = QStringLiteral("The folder %1 cannot be made private: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// Where mails for the mail program wait: "winvyx/mail" in the user's cache
// folder, both folders the user's alone. Mails of earlier days are removed.
QString privateMailFolder(QString* errorText)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        *errorText = QStringLiteral("The user has no cache folder for mails");
        return QString();
    }
    const QString folder = cache + QStringLiteral("/winvyx/mail");
    if (!privateFolder(cache + QStringLiteral("/winvyx"), errorText) || !privateFolder(folder, errorText))
        return QString();
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-kKeptMailSeconds);
    static const QRegularExpression ours(QStringLiteral("^mail-[0-9a-f]{16}\\.eml$"));
    const QFileInfoList left = QDir(folder).entryInfoList({QStringLiteral("mail-*.eml")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& mail : left)
        if (ours.match(mail.fileName()).hasMatch() && mail.lastModified().toUTC() < limit)
            QFile::remove(mail.filePath());
    return folder;
}

// Writes a new file readable by the user alone; nothing of it is left when
// writing fails.
bool writePrivateFile(const QString& path, const QByteArray& bytes, QString* errorText)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n;
    }
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        *errorText = QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        if (fd >= 0)
            ::unlink(name.constData());
    }
    return ok;
}

} // namespace

bool deliverMimeMail(const MimeMail& mail, QString* errorText, QString* writtenFile)
{
    const QByteArray seed = QUuid::createUuid().toByteArray();
    const QByteArray message = composeMimeMail(mail, QDateTime::currentDateTime(), seed, errorText);
    if (message.isEmpty())
        return false;
    const QString name = QStringLiteral("mail-%1.eml").arg(QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex().left(16)));
    QString error;
    const QString outbox = qEnvironmentVariable("WINVYX_MAIL_OUTBOX");
    if (!outbox.isEmpty()) {
        const QString path = QDir(outbox).filePath(name);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(message) != message.size() || !file.commit()) {
            if (errorText)
                *errorText = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
            return false;
        }
        if (writtenFile)
            *writtenFile = path;
        return true;
    }
    // Body and attachments are the user's alone: never in the shared temporary
    // folder, never readable by others. The user's mail program runs as the user.
    const QString folder = privateMailFolder(&error);
    const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(name);
    if (path.isEmpty() || !writePrivateFile(path, message, &error)) {
        if (errorText)
            *errorText = error;
        return false;
    }
    if (writtenFile)
        *writtenFile = path;
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {path})) {
        // A mail no program took is not kept.
        QFile::remove(path);
        if (errorText)
            *errorText = QStringLiteral("No mail program could be started for %1").arg(path);
        return false;
    }
    return true;
}
