#pragma once

#include <core/s3string.h>

#include <QHash>
#include <QStringList>

class MailJob;

// The mail collected from a job before it goes to Simple MAPI.
class MapiMail
{
public:
    void setSubject(const s3String& subject);
    void setBody(const s3String& body);
    void setTo(const QStringList& addresses) { addRecipients(addresses, 1); }
    void setCc(const QStringList& addresses) { addRecipients(addresses, 2); }
    void setBcc(const QStringList& addresses) { addRecipients(addresses, 3); }
    void addRecipients(const QStringList& addresses, int recipientClass);
    void setAttachments(const QStringList& paths);
    // The Simple MAPI result; errorText is set when it is not success.
    unsigned long send(bool sendNow, bool readReceipt, s3String& errorText);

private:
    // "Invalid recipients [25]" with the first entry no mail can carry and why.
    s3String invalidRecipientsText() const;
    s3String m_subject;
    s3String m_body;
    QHash<int, QStringList> m_recipients;
    QStringList m_attachments;
};

// The text of a Simple MAPI result with its code in brackets; empty for 0.
s3String mapiErrorText(unsigned long code);

// What a run of MapiMailer ended with.
enum MapiMailerExit {
    ExitSent = 0,
    ExitCommandLine = 1,
    ExitBodyFile = 3,
    ExitNoMapiLibrary = 4,
    ExitMapiFailed = -1,
};

// Sends the job's mail; errorText is set on failure. Returns the exit code.
int sendMail(const MailJob& job, s3String& errorText);
