#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// A mail as the user's mail program gets it on this platform: one standard
// MIME message (RFC 5322 headers, UTF-8 encoded words, the body and the
// attachments in base64), written as an .eml file.
struct MimeAttachment {
    QString fileName; // the name the recipient sees
    QByteArray data;
};

struct MimeMail {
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

// The message bytes, lines ending in CR LF. Date and the boundary seed are
// parameters so that one mail always gives the same bytes.
QByteArray composeMimeMail(const MimeMail& mail, const QDateTime& date, const QByteArray& boundarySeed);

// "=?UTF-8?B?...?=" words for a header text outside ASCII; ASCII stays as it is.
QByteArray encodeMimeHeaderText(const QString& text);

// Hands the mail to the user's mail program: written as an .eml file into the
// folder WINVYX_MAIL_OUTBOX names when it is set; otherwise the .eml goes to the
// temporary folder and is opened with the desktop's handler (xdg-open). Returns
// false with errorText when the file cannot be written or no handler starts.
bool deliverMimeMail(const MimeMail& mail, QString* errorText, QString* writtenFile = nullptr);
