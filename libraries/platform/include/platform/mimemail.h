#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A mail as the user's mail program gets it on this platform: one standard
// MIME message (RFC 5322 headers, UTF-8 encoded words, the body and the
// attachments in base64), written as an .eml file.
struct MimeAttachment
{
    QString fileName; // the name the recipient sees
    QByteArray data;
};

struct MimeMail
{
    QString from;
    QStringList to, cc, bcc, replyTo;
    QString subject;
    QString body;
    bool htmlBody = false;
    // 1 (highest) to 5 (lowest); 0 writes no priority.
    int priority = 0;
    bool readReceipt = false;
    bool deliveryReceipt = false;
    // A mail for the user to edit and send (mail programs open it as a draft).
    bool draft = false;
    QList<MimeAttachment> attachments;
};

// The message bytes, lines ending in CR LF and at most 78 characters long in
// the headers: texts outside printable ASCII (controls among them) go as
// "=?UTF-8?B?...?=" words, long file names in RFC 2231 sections. An address
// that could not be delivered as written makes it empty, with errorText set.
// Date and the boundary seed are parameters so that one mail always gives the
// same bytes.
QByteArray composeMimeMail(const MimeMail& mail, const QDateTime& date, const QByteArray& boundarySeed,
                           QString* errorText = nullptr);

// Why an address ("a@b", "Name <a@b>" or "\"Name\" <a@b>") cannot go into a
// mail as one recipient: it holds a control character, more than one address,
// a "<" without its ">", a user part outside ASCII, no user@domain, or is too
// long. Empty when it can; then the mail names it with its domain in ASCII
// (IDNA) and its name encoded where it is not plain ASCII.
QString mimeAddressProblem(const QString& address);

// The most a mail takes from its body file, and from its attachments together
// (read with readRegularFile, platform/regularfile.h).
constexpr qint64 kMailBodyFileLimit = 16 * 1024 * 1024;
constexpr qint64 kMailAttachmentsLimit = 64 * 1024 * 1024;

// Hands the mail to the user's mail program: written as an .eml file into the
// folder WINVYX_MAIL_OUTBOX names when it is set; otherwise the .eml goes,
// readable by the user alone, into "winvyx/mail" of the user's cache folder
// (private to the user; mails of earlier days there are removed) and is opened
// with the desktop's handler (xdg-open). Returns false with errorText when the
// file cannot be written or no handler starts.
bool deliverMimeMail(const MimeMail& mail, QString* errorText, QString* writtenFile = nullptr);
