/*
 * Reads the command line of the mail programs and turns the keys of a job file into the parts of
 * an e-mail. The parser accepts a job file only after checking that it can be read; MailJob then
 * looks up its keys through ParameterFile. Numbered keys such as TO1 and TO2 go through list(),
 * which feeds recipients, attachments and body lines. Relative paths are resolved against the job
 * file's folder.
 */
#include <helpers/mailjob.h>

#include <core/s3fileinfo.h>
#include <platform/mimemail.h>
#include <platform/regularfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

// Keeps the first of equal entries and the order of the rest. Entries that differ in case both
// stay.
QStringList withoutDuplicates(QStringList list)
{
    list.removeDuplicates();
    return list;
}

} // namespace

MailerCommandLineParser::MailerCommandLineParser()
{
    addPositionalArgument(QStringLiteral("amlFile"), QStringLiteral("Path to the aml file"), QString());
}

MailerCommandLineParser::~MailerCommandLineParser() = default;

// Only the first positional argument is used. jobFile is set on success alone, so it keeps its old
// value after an error or a call for help.
int MailerCommandLineParser::parse(const QStringList& arguments, s3String& jobFile, s3String& errorText)
{
    const int result = s3CommandLineParser::parse(arguments, errorText);
    if (result != Ok)
        return result;
    const QStringList positional = positionalArguments();
    const s3String file = positional.isEmpty() ? s3String() : s3String(positional.first());
    if (file.isEmpty()) {
        // An error with an empty text is how the caller learns that no file was named.
        errorText.clear();
        return Error;
    }
    // A folder counts as no file, a file that cannot be read says so, and
    // anything else that is no regular file (a FIFO, a device) or is too large
    // to be a job is named for what it is.
    const FileRefusal refusal = inputFileRefusal(file);
    if (refusal != FileRefusal::None) {
        errorText = QStringLiteral("%1: %2").arg(file, inputFileRefusalText(refusal));
        return Error;
    }
    jobFile = file;
    return Ok;
}

MailJob::MailJob(const s3String& jobFile) : ParameterFile(jobFile, "VODIDIDU")
{
}

// The whole value is compared, so "yes" counts as false, as does a missing key.
bool MailJob::flag(const s3String& key) const
{
    const s3String text = value(key, s3String());
    return text == QLatin1String("1") || text.compare(QLatin1String("j"), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0;
}

// Numbering starts at 1 and must have no gaps: with TO1, TO2 and TO4 the result holds two entries.
QStringList MailJob::list(const s3String& key) const
{
    QStringList result;
    for (int n = 1;; ++n) {
        const s3String entry = value(key + QString::number(n), s3String());
        if (entry.isEmpty())
            break;
        result << entry;
    }
    return result;
}

int MailJob::priority() const
{
    // Values outside 1 to 5 are moved to the nearer end: 9 becomes 5 and 0 becomes 1. A missing
    // key gives 3.
    return qBound(1, toInt("PRIORITY", 3), 5);
}

s3String MailJob::fromAddress() const
{
    const s3String address = value("FROMADDRESS", s3String());
    // Both spellings of the key are accepted; the one with double D wins if it is not empty.
    return address.isEmpty() ? value("FROMADRESS", s3String()) : address;
}

QStringList MailJob::to() const
{
    return withoutDuplicates(list("TO"));
}

QStringList MailJob::cc() const
{
    return withoutDuplicates(list("CC"));
}

QStringList MailJob::bcc() const
{
    return withoutDuplicates(list("BCC"));
}

QStringList MailJob::replyTo() const
{
    // Duplicates are removed after joining, so an address given under both keys appears once.
    return withoutDuplicates(list("REPLY-TO") + list("REPLYTO"));
}

s3String MailJob::jobFolder() const
{
    return QFileInfo(fileName()).absolutePath();
}

// Entries without an existing file are left out silently. Paths are cleaned before duplicates are
// removed, so "a.pdf" and "./a.pdf" give one attachment.
QStringList MailJob::attachments() const
{
    QStringList result;
    const QDir folder(jobFolder());
    for (const QString& entry : list("ATTACHMENT")) {
        // No file has a name with a NUL: it is not looked for.
        if (entry.contains(QChar(0)))
            continue;
        const QString path = QDir::isRelativePath(entry) ? folder.absoluteFilePath(entry) : entry;
        if (s3FileInfo::s3FileExists(path))
            result << QDir::cleanPath(path);
    }
    return withoutDuplicates(result);
}

s3String MailJob::subject() const
{
    return value("SUBJECT", "(no subject)");
}

s3String MailJob::body(s3String& errorText) const
{
    return body(errorText, htmlBody());
}

// Joins up to three sources in this order: BODY, the BODYZ lines and the body file. When the file
// fails, the text gathered so far is still returned, so the caller must look at errorText. It is
// not cleared here and should be passed in empty.
s3String MailJob::body(s3String& errorText, bool htmlBreaks) const
{
    // The marker is replaced in BODY only: with the default, "Hello;World" becomes
    // "Hello<BR>World" for HTML, while semicolons in BODYZ lines and the body file stay.
    const QString marker = value("NEWLINE", ";");
    const QString lineBreak = htmlBreaks ? QStringLiteral("<BR>") : QStringLiteral("\n");
    QString text = value("BODY", s3String());
    // An empty marker stands for no line break at all.
    if (!marker.isEmpty())
        text.replace(marker, lineBreak);
    const QStringList lines = list("BODYZ");
    if (!lines.isEmpty()) {
        if (!text.isEmpty())
            text += lineBreak;
        text += lines.join(lineBreak);
    }
    const s3String bodyFile = value("BODYFILE", s3String());
    if (bodyFile.isEmpty())
        return text;
    if (bodyFile.contains(QChar(0))) {
        // The NUL is shown as a question mark to keep the message readable.
        errorText = QStringLiteral("Couldn't find body file %1").arg(QString(bodyFile).replace(QChar(0), QLatin1Char('?')));
        return text;
    }
    const QString path = QDir::isRelativePath(bodyFile) ? QDir(jobFolder()).absoluteFilePath(bodyFile) : QString(bodyFile);
    // Only a regular file of a sensible size: a FIFO or a device would hold
    // or flood the mailer.
    QByteArray data;
    const FileRefusal refusal = readRegularFile(path, FileBound::Whole, kMailBodyFileLimit, &data);
    switch (refusal) {
    case FileRefusal::None:
        break;
    case FileRefusal::Missing:
        errorText = QStringLiteral("Couldn't find body file %1").arg(bodyFile);
        return text;
    case FileRefusal::NoAccess:
        errorText = QStringLiteral("Couldn't access body file %1").arg(bodyFile);
        return text;
    case FileRefusal::Unreadable:
        errorText = QStringLiteral("Couldn't read body file %1").arg(bodyFile);
        return text;
    case FileRefusal::Folder:
    case FileRefusal::NotRegular:
    case FileRefusal::TooLarge:
        errorText = QStringLiteral("Couldn't read body file %1: %2").arg(bodyFile, fileRefusalText(refusal, kMailBodyFileLimit));
        return text;
    }
    for (const QString& line : helperTextLines(helperCodecForText(data)->toUnicode(data))) {
        // A break is added only after existing text, so empty lines at the start of the file
        // vanish if neither BODY nor BODYZ gave any.
        if (!text.isEmpty())
            text += lineBreak;
        text += line;
    }
    return text;
}
