#pragma once

#include <core/s3string.h>
#include <core/s3version.h>

#include <QObject>
#include <QStringList>

#include <stdexcept>

class AxObject;

// An error of an automation call that stops composing the mail.
class AutomationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Outlook as OutlookMailer uses it: started, logged on, one new mail item.
// Errors the mail item reports are recorded by the slot and thrown by the
// wrapper operation after the call has returned, never through the toolkit's
// signal dispatch.
class Outlook : public QObject
{
    Q_OBJECT
public:
    explicit Outlook(QObject* parent = nullptr);
    ~Outlook() override;

    s3Version version() const;
    bool hasMailItem() const { return m_mailItem != nullptr; }

    void setOriginator(const s3String& address);
    void addTo(const QStringList& list) { addToCollection("Recipients", list, 1); }
    void addCc(const QStringList& list) { addToCollection("Recipients", list, 2); }
    void addBcc(const QStringList& list) { addToCollection("Recipients", list, 3); }
    void addReplyTo(const QStringList& list) { addToCollection("ReplyRecipients", list, 0); }
    void addAttachments(const QStringList& list) { addToCollection("Attachments", list, 0); }
    void setSubject(const s3String& text);
    void setBody(const s3String& text, bool html, bool useSignature);
    void setImportance(int priority);
    void setReadReceipt(bool flag);
    void setDeliveryReport(bool flag);
    // Both report whether Outlook took the mail.
    bool display();
    bool send();
    // The description of the last error Outlook reported that stopped nothing
    // (an attachment it could not take, say): the reason a mail was not shown.
    s3String lastErrorText() const { return m_lastErrorText; }

public slots:
    void exception(int code);

private:
    AxObject* session() const;
    void logon();
    void logoff();
    s3String resolveAddress(const s3String& name);
    AxObject* findAccount(const s3String& address);
    s3String findInAddressList(const s3String& address);
    void addToCollection(const char* name, const QStringList& list, int type);
    void setItemProperty(const char* name, const QVariant& value);
    QVariant callItem(const char* signature);
    void throwPendingError();

    AxObject* m_application = nullptr;
    AxObject* m_mailItem = nullptr;
    int m_pendingError = 0;
    s3String m_lastErrorText;
};
