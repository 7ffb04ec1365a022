/*
 * Builds one Simple MAPI message from a mail job and hands it to the user's mail program.
 * sendMail() loads the body, fills a MapiMail through its setters and calls send(), which copies
 * the texts into wide buffers, links them into the MAPI records and makes a single call. Success
 * is judged by the error text, not by the returned code: mapiErrorText() gives an empty text for
 * code 0 alone. A missing mail library is passed on to the exit code through g_noLibrary.
 */
#include "mapimail.h"
#include "mapisendmail.h"

#include <helpers/helperlog.h>
#include <helpers/mailjob.h>
#include <platform/mimemail.h>

#include <QFileInfo>

#include <exception>
#include <string>
#include <vector>

namespace {

std::vector<wchar_t> wideBuffer(const QString& text)
{
    // The buffer starts larger than toWCharArray() needs and is then cut to the written length
    // plus the NUL, which that call does not write: "abc" gets 7 places, then keeps 4.
    std::vector<wchar_t> out(size_t(text.size()) * 2 + 1, L'\0');
    const int length = text.toWCharArray(out.data());
    out.resize(size_t(length) + 1);
    out[size_t(length)] = L'\0';
    return out;
}

const char* className(int recipientClass)
{
    switch (recipientClass) {
    case 1: return "TO";
    case 2: return "CC";
    case 3: return "BCC";
    // A class without a name is no error here; addRecipients() logs its number instead, as "(4)".
    default: return nullptr;
    }
}

// Set by send() and read by sendMail() to choose the exit code. It is not set back, so it holds
// for the rest of the process.
bool g_noLibrary = false;

} // namespace

void MapiMail::setSubject(const s3String& subject)
{
    m_subject = subject;
    logDebug() << QStringLiteral("Set Subject [%1]").arg(subject);
}

void MapiMail::setBody(const s3String& body)
{
    m_body = body;
    logDebug() << QStringLiteral("Set Body [%1]").arg(body);
}

void MapiMail::addRecipients(const QStringList& addresses, int recipientClass)
{
    // An empty list changes nothing: addresses set earlier for this class stay.
    if (addresses.isEmpty())
        return;
    const char* name = className(recipientClass);
    const QString kind = name ? QString::fromLatin1(name) : QStringLiteral("(%1)").arg(recipientClass);
    for (const QString& address : addresses)
        logDebug() << QStringLiteral("Adding %1 Recipient [%2]").arg(kind, address);
    // Replaces the earlier list of this class; a second call does not add to the first.
    m_recipients[recipientClass] = addresses;
}

void MapiMail::setAttachments(const QStringList& paths)
{
    m_attachments.clear();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.exists())
            logDebug() << QStringLiteral("Attaching [%1]").arg(path);
        else
            logDebug() << QStringLiteral("Attachment not found [%1]").arg(path);
        // A file that was not found is kept in the list as well, so the mail call gets to judge it
        // instead of the mail leaving without it unnoticed.
        m_attachments << s3String(info.absoluteFilePath()).toBackslashes();
    }
}

unsigned long MapiMail::send(bool sendNow, bool readReceipt, s3String& errorText)
{
    // Simple MAPI's texts end at a NUL: an address holding one would arrive cut
    // short, so it is refused as the mail library refuses other control characters.
    for (const QStringList& addresses : qAsConst(m_recipients))
        for (const QString& address : addresses)
            if (address.contains(QChar(0))) {
                errorText = invalidRecipientsText();
                return MAPI_E_INVALID_RECIPS;
            }
    // The records point into these buffers, which live until the call returns.
    std::vector<std::vector<wchar_t>> texts;
    // Returns a pointer to the stored copy, not to the text passed in, so temporaries may be given
    // to it.
    const auto keep = [&texts](const QString& text) {
        texts.push_back(wideBuffer(text));
        return texts.back().data();
    };
    // Room for every keep() below: subject and body, one path for each attachment, and a name and
    // an address for each recipient. Two attachments and three recipients need 2 + 2 + 6 = 10
    // buffers.
    texts.reserve(size_t(2 + m_attachments.size() + 2 * (m_recipients.value(1).size() + m_recipients.value(2).size() + m_recipients.value(3).size())));
    std::vector<MapiRecipDescW> recipients;
    // The numbers 1 to 3 are MAPI's own values for TO, CC and BCC and go into the record
    // unchanged. Addresses stored under another class would not be sent.
    for (int recipientClass = 1; recipientClass <= 3; ++recipientClass) {
        for (const QString& address : m_recipients.value(recipientClass)) {
            MapiRecipDescW r{};
            r.ulRecipClass = ULONG(recipientClass);
            // The address serves as the display name too, each in its own buffer.
            r.lpszName = keep(address);
            r.lpszAddress = keep(address);
            recipients.push_back(r);
        }
    }
    std::vector<MapiFileDescW> files;
    for (const QString& path : m_attachments) {
        MapiFileDescW f{};
        // The value -1, all bits set, tells MAPI that the attachment has no place of its own
        // within the text.
        f.nPosition = ULONG(-1);
        f.lpszPathName = keep(path);
        files.push_back(f);
    }
    MapiMessageW message{};
    message.lpszSubject = keep(m_subject);
    message.lpszNoteText = keep(m_body);
    message.flFlags = readReceipt ? MAPI_RECEIPT_REQUESTED : 0;
    // Counts and pointers are taken only now that both vectors are complete; a later push_back
    // could move the records and leave the message pointing at freed memory.
    message.nRecipCount = ULONG(recipients.size());
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = ULONG(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();

    // Lets the mail system ask for a login when it needs one, even when the mail is sent without
    // being displayed.
    FLAGS flags = MAPI_LOGON_UI;
    if (sendNow) {
        logDebug() << QStringLiteral("Sending Mail");
    } else {
        // Opens the mail for the user to edit and send, so nothing leaves without the user's
        // consent.
        flags |= MAPI_DIALOG;
        logDebug() << QStringLiteral("Displaying Mail");
    }
    const ULONG result = mapiSendMail(0, 0, &message, flags, 0);
    if (result == MAPI_E_FAILURE) {
        // Tell a missing mail library from a failing mail program.
        HMODULE probe = LoadLibraryW(L"MAPI32.DLL");
        // Either entry point is enough. If one is there, the failure belongs to the mail program
        // and gets the ordinary text for its code below.
        const bool usable = probe && (GetProcAddress(probe, "MAPISendMailW") || GetProcAddress(probe, "MAPISendMail"));
        if (probe)
            FreeLibrary(probe);
        if (!usable) {
            g_noLibrary = true;
            errorText = QStringLiteral("Cannot load library MAPI32.DLL: no Simple MAPI entry point found");
            return result;
        }
    }
    // For code 0 this leaves the text empty, which sendMail() takes as success.
    errorText = result == MAPI_E_INVALID_RECIPS ? invalidRecipientsText() : mapiErrorText(result);
    return result;
}

s3String MapiMail::invalidRecipientsText() const
{
    // Simple MAPI names no recipient; the user is told which entry of the job
    // no mail can carry.
    for (int recipientClass = 1; recipientClass <= 3; ++recipientClass)
        for (const QString& address : m_recipients.value(recipientClass))
            if (const QString problem = mimeAddressProblem(address); !problem.isEmpty())
                return mapiErrorText(MAPI_E_INVALID_RECIPS) + QStringLiteral(": ") + problem;
    return mapiErrorText(MAPI_E_INVALID_RECIPS);
}

s3String mapiErrorText(unsigned long code)
{
    // The index is the MAPI code, so the order must stay and a gap needs its nullptr. Code 3 gives
    // "MAPI login failure [3]"; code 7, and codes from 27 up, give "MAPI error" with their number.
    static const char* const texts[] = {
        "",
        "User abort",
        "General MAPI failure",
        "MAPI login failure",
        "Disk full",
        "Insufficient memory",
        "Access denied",
        nullptr,
        "Too many sessions",
        "Too many files were specified",
        "Too many recipients were specified",
        "A specified attachment was not found",
        "Attachment open failure",
        "Attachment write failure",
        "Unknown recipient",
        "Bad recipient type",
        "No messages",
        "Invalid message",
        "Text too large",
        "Invalid session",
        "Type not supported",
        "A recipient was specified ambiguously",
        "Message in use",
        "Network failure",
        "Invalid edit fields",
        "Invalid recipients",
        "Not supported",
    };
    if (code == 0)
        return s3String();
    const char* text = code < sizeof(texts) / sizeof(texts[0]) ? texts[code] : nullptr;
    return QStringLiteral("%1 [%2]").arg(QString::fromLatin1(text ? text : "MAPI error")).arg(code);
}

int sendMail(const MailJob& job, s3String& errorText)
{
    // Simple MAPI takes plain text: the body keeps line feeds even for a job
    // that asks for an HTML body, so the reader never sees "<BR>".
    const s3String body = job.body(errorText, false);
    // The text must be empty on entry, which main() sees to, because here it stands for a body
    // that could not be loaded.
    if (!errorText.isEmpty())
        return ExitBodyFile;
    MapiMail mail;
    mail.setSubject(job.subject());
    mail.setTo(job.to());
    mail.setCc(job.cc());
    mail.setBcc(job.bcc());
    mail.setBody(body);
    mail.setAttachments(job.attachments());
    try {
        // The returned code is dropped, since send() also puts its outcome into errorText.
        mail.send(job.send(), job.readReceipt(), errorText);
    } catch (const std::exception& e) {
        // An exception thus takes the same path as a failed call: a log entry, a message and a
        // failure exit code.
        errorText = QString::fromLocal8Bit(e.what());
    }
    if (errorText.isEmpty()) {
        logDebug() << QStringLiteral("Sending email OK");
        return ExitSent;
    }
    errorText = QStringLiteral("Couldn't send email: %1").arg(errorText);
    logDebug() << errorText;
    return g_noLibrary ? ExitNoMapiLibrary : ExitMapiFailed;
}
