// The Simple MAPI entry points of this platform. A mail is composed as a MIME
// message and handed to the user's mail program; with MAPI_DIALOG it opens
// for editing, otherwise as a finished mail the user only sends. Both the
// Unicode and the 8-bit entry are offered.
#include <platform/mapi.h>
#include <platform/mimemail.h>
#include <platform/regularfile.h>

#include <QFileInfo>
#include <QTextCodec>

#include <cwchar>
#include <exception>

namespace {

QString fromWide(LPCWSTR text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// Paths come in Windows form; on this platform a backslash separates folders.
QString localPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

struct PlainRecipient
{
    ULONG recipientClass;
    QString name, address;
};

struct PlainFile
{
    QString path, fileName;
};

ULONG deliver(const QString& subject, const QString& body, FLAGS messageFlags,
              const QList<PlainRecipient>& recipients, const QList<PlainFile>& files, FLAGS flags)
{
    MimeMail mail;
    mail.subject = subject;
    mail.body = body;
    mail.readReceipt = (messageFlags & MAPI_RECEIPT_REQUESTED) != 0;
    mail.draft = (flags & MAPI_DIALOG) != 0;
    for (const PlainRecipient& r : recipients) {
        QString address = r.address.isEmpty() ? r.name : r.address;
        if (address.startsWith(QLatin1String("SMTP:"), Qt::CaseInsensitive))
            address = address.mid(5);
        if (!r.name.isEmpty() && r.name != address)
            address = QStringLiteral("%1 <%2>").arg(r.name, address);
        // An address no mail could carry as written is no recipient.
        if (!mimeAddressProblem(address).isEmpty())
            return MAPI_E_INVALID_RECIPS;
        switch (r.recipientClass) {
        case MAPI_TO: mail.to << address; break;
        case MAPI_CC: mail.cc << address; break;
        case MAPI_BCC: mail.bcc << address; break;
        default: return MAPI_E_BAD_RECIPTYPE;
        }
    }
    qint64 attachmentRoom = kMailAttachmentsLimit;
    for (const PlainFile& f : files) {
        const QString path = localPath(f.path);
        QByteArray data;
        switch (readRegularFile(path, FileBound::Whole, attachmentRoom, &data)) {
        case FileRefusal::None: break;
        case FileRefusal::Missing:
        case FileRefusal::Folder:
        case FileRefusal::NotRegular: return MAPI_E_ATTACHMENT_NOT_FOUND;
        default: return MAPI_E_ATTACHMENT_OPEN_FAILURE;
        }
        attachmentRoom -= data.size();
        mail.attachments << MimeAttachment{f.fileName.isEmpty() ? QFileInfo(path).fileName() : f.fileName, data};
    }
    // A mail to be sent at once without any recipient cannot go anywhere.
    if (!mail.draft && mail.to.isEmpty() && mail.cc.isEmpty() && mail.bcc.isEmpty())
        return MAPI_E_INVALID_RECIPS;
    QString error;
    return deliverMimeMail(mail, &error) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

} // namespace

extern "C" __attribute__((visibility("default"))) ULONG MAPISendMailW(LHANDLE, ULONG_PTR, MapiMessageW* message,
                                                                      FLAGS flags, ULONG)
{
    if (!message)
        return MAPI_E_INVALID_MESSAGE;
    try {
        QList<PlainRecipient> recipients;
        for (ULONG i = 0; message->lpRecips && i < message->nRecipCount; ++i) {
            const MapiRecipDescW& r = message->lpRecips[i];
            recipients << PlainRecipient{r.ulRecipClass, fromWide(r.lpszName), fromWide(r.lpszAddress)};
        }
        QList<PlainFile> files;
        for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i) {
            const MapiFileDescW& f = message->lpFiles[i];
            files << PlainFile{fromWide(f.lpszPathName), fromWide(f.lpszFileName)};
        }
        return deliver(fromWide(message->lpszSubject), fromWide(message->lpszNoteText), message->flFlags,
                       recipients, files, flags);
    } catch (const std::bad_alloc&) {
        return MAPI_E_INSUFFICIENT_MEMORY;
    }
}

extern "C" __attribute__((visibility("default"))) ULONG MAPISendMail(LHANDLE, ULONG_PTR, MapiMessage* message,
                                                                     FLAGS flags, ULONG)
{
    if (!message)
        return MAPI_E_INVALID_MESSAGE;
    try {
        // The 8-bit code page of the machine; subject and body in UTF-8 when
        // the caller marks the message with that code page.
        QTextCodec* ansi = QTextCodec::codecForName("windows-1252");
        QTextCodec* text = message->ulReserved == MAPI_CODEPAGE_UTF8 ? QTextCodec::codecForName("UTF-8") : ansi;
        const auto decode = [](QTextCodec* codec, const char* s) { return s ? codec->toUnicode(s) : QString(); };
        QList<PlainRecipient> recipients;
        for (ULONG i = 0; message->lpRecips && i < message->nRecipCount; ++i) {
            const MapiRecipDesc& r = message->lpRecips[i];
            recipients << PlainRecipient{r.ulRecipClass, decode(ansi, r.lpszName), decode(ansi, r.lpszAddress)};
        }
        QList<PlainFile> files;
        for (ULONG i = 0; message->lpFiles && i < message->nFileCount; ++i) {
            const MapiFileDesc& f = message->lpFiles[i];
            files << PlainFile{decode(ansi, f.lpszPathName), decode(ansi, f.lpszFileName)};
        }
        return deliver(decode(text, message->lpszSubject), decode(text, message->lpszNoteText), message->flFlags,
                       recipients, files, flags);
    } catch (const std::bad_alloc&) {
        return MAPI_E_INSUFFICIENT_MEMORY;
    }
}
