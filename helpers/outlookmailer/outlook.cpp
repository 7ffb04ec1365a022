/*
 * Drives Outlook through automation to compose one mail. The constructor starts the application,
 * logs on and creates the mail item; the setters work on that item through setItemProperty,
 * callItem and addToCollection, which do nothing without one. Errors reported by the item arrive
 * in a connected lambda while a call is running. An invalid recipient is noted in m_pendingError
 * and thrown as AutomationError once the call has returned, while other errors only leave their
 * description in m_lastErrorText.
 */
#include "outlook.h"

#include <helpers/helperlog.h>
#include <platform/axobject.h>

#include <QRegularExpression>

#include <memory>

namespace {

constexpr int kInvalidRecipient = 4096;

// The new text goes just inside the body of Outlook's HTML document, before
// the signature it holds; a text without a body element is simply prefixed.
QString insertIntoHtml(const QString& html, const QString& text)
{
    static const QRegularExpression bodyTag(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = bodyTag.match(html);
    if (!match.hasMatch())
        return text + html;
    QString out = html;
    // The end of the match is just behind the tag, whatever attributes it has: "Hi" put into
    // "<body><p>Bye" gives "<body>Hi<p>Bye".
    out.insert(match.capturedEnd(), text);
    return out;
}

} // namespace

Outlook::Outlook(QObject* parent) : QObject(parent)
{
    m_application = new AxObject(QStringLiteral("Outlook.Application"), this);
    logon();
    // Without a session no item is created; hasMailItem() then tells the caller so.
    if (!session() || m_application->isNull())
        return;
    if (auto* item = m_application->querySubObject("CreateItem(OlItemType)", QStringLiteral("olMailItem"))) {
        m_mailItem = item;
        // Taken from the application object's ownership, so the destructor deletes the item
        // itself.
        m_mailItem->setParent(nullptr);
        connect(m_mailItem, &AxObject::exception, this, [this](int code, const QString&, const QString& description) {
            if (code != kInvalidRecipient)
                m_lastErrorText = description;
            exception(code);
        });
    }
}

Outlook::~Outlook()
{
    // The item has to go before the session is logged off. The application object is a child of
    // this one and is destroyed only after this body, so logoff() can still use it.
    delete m_mailItem;
    m_mailItem = nullptr;
    logoff();
}

AxObject* Outlook::session() const
{
    if (!m_application || m_application->isNull())
        return nullptr;
    return m_application->querySubObject("Session");
}

void Outlook::logon()
{
    std::unique_ptr<AxObject> s(session());
    if (s)
        s->dynamicCall("Logon()");
}

void Outlook::logoff()
{
    std::unique_ptr<AxObject> s(session());
    if (s)
        s->dynamicCall("Logoff()");
}

s3Version Outlook::version() const
{
    if (!m_application || m_application->isNull())
        return s3Version(s3String());
    const QVariant value = m_application->property("Version");
    return s3Version(value.type() == QVariant::String ? s3String(value.toString()) : s3String());
}

void Outlook::exception(int code)
{
    if (code == kInvalidRecipient)
        m_pendingError = code;
}

void Outlook::throwPendingError()
{
    // Cleared before the throw, so that the same error is not thrown again by the next operation.
    if (m_pendingError == kInvalidRecipient) {
        m_pendingError = 0;
        throw AutomationError("At least one originator or recipient is invalid.");
    }
}

void Outlook::setItemProperty(const char* name, const QVariant& value)
{
    if (!m_mailItem)
        return;
    m_mailItem->setProperty(name, value);
    throwPendingError();
}

QVariant Outlook::callItem(const char* signature)
{
    if (!m_mailItem)
        return QVariant();
    const QVariant result = m_mailItem->dynamicCall(signature);
    throwPendingError();
    return result;
}

// An empty address leaves the item's sender alone. An address that belongs to one of the session's
// accounts sends through that account; any other is entered as the name the mail is sent on behalf
// of.
void Outlook::setOriginator(const s3String& address)
{
    if (address.isEmpty())
        return;
    const s3String resolved = resolveAddress(address);
    AxObject* account = findAccount(resolved);
    logDebug() << QStringLiteral("Originator [%1]").arg(resolved);
    if (account)
        setItemProperty("SendUsingAccount", QVariant::fromValue(account));
    else
        setItemProperty("SentOnBehalfOfName", QString(resolved));
}

// Falls back to the name as given whenever a step gives nothing to go on, for example when Outlook
// cannot resolve it.
s3String Outlook::resolveAddress(const s3String& name)
{
    s3String result = name;
    std::unique_ptr<AxObject> s(session());
    if (!s)
        return result;
    std::unique_ptr<AxObject> recipient(s->querySubObject("CreateRecipient(QString)", QString(name)));
    if (!recipient || !recipient->dynamicCall("Resolve()").toBool())
        return result;
    AxObject* entry = recipient->querySubObject("AddressEntry()");
    if (!entry)
        return result;
    const QString type = entry->property("Type").toString();
    // An Exchange entry is replaced by its user's primary SMTP address, which is empty if that
    // property is no string. An SMTP entry is replaced only when the global address list knows it.
    if (type == QLatin1String("EX")) {
        if (AxObject* user = entry->querySubObject("GetExchangeUser()")) {
            const QVariant smtp = user->property("PrimarySmtpAddress");
            result = smtp.type() == QVariant::String ? s3String(smtp.toString()) : s3String();
        }
    } else if (type == QLatin1String("SMTP")) {
        const s3String found = findInAddressList(name);
        if (!found.isEmpty())
            result = found;
    }
    return result;
}

AxObject* Outlook::findAccount(const s3String& address)
{
    std::unique_ptr<AxObject> s(session());
    if (!s)
        return nullptr;
    AxObject* accounts = s->querySubObject("Accounts");
    if (!accounts)
        return nullptr;
    // The accounts stay with the application object: the mail item refers to one.
    accounts->setParent(m_application);
    const int count = accounts->property("Count").toInt();
    // Outlook's collections count from 1, so the last index is count itself.
    for (int i = 1; i <= count; ++i) {
        AxObject* item = accounts->querySubObject("Item(QVariant)", i);
        if (!item)
            continue;
        if (address == item->property("DisplayName").toString() || address == item->property("SmtpAddress").toString())
            return item;
    }
    return nullptr;
}

s3String Outlook::findInAddressList(const s3String& address)
{
    std::unique_ptr<AxObject> s(session());
    if (!s)
        return s3String();
    AxObject* list = s->querySubObject("GetGlobalAddressList()");
    AxObject* entries = list ? list->querySubObject("AddressEntries") : nullptr;
    if (!entries)
        return s3String();
    // The part before the "@" is compared with the user's alias and the part after it with the
    // domain of the primary address. The address returned may therefore differ from the given one
    // in front of the "@".
    const QStringList parts = address.split(QLatin1Char('@'));
    const QString alias = parts.value(0);
    const QString domain = parts.value(1);
    const int count = entries->property("Count").toInt();
    for (int i = 1; i <= count; ++i) {
        AxObject* entry = entries->querySubObject("Item(QVariant)", i);
        if (!entry)
            continue;
        entry->disableMetaObject();
        AxObject* user = entry->querySubObject("GetExchangeUser()");
        if (!user)
            continue;
        const QString smtp = user->property("PrimarySmtpAddress").toString();
        if (user->property("Alias").toString() == alias && smtp.section(QLatin1Char('@'), 1, 1) == domain)
            return smtp;
    }
    return s3String();
}

// Type 1, 2 or 3 marks a recipient as To, Cc or Bcc; 0 leaves the Type property of the new entry
// untouched, as for attachments and reply recipients.
void Outlook::addToCollection(const char* name, const QStringList& list, int type)
{
    if (list.isEmpty() || !m_mailItem)
        return;
    std::unique_ptr<AxObject> collection(m_mailItem->querySubObject(name));
    if (!collection)
        return;
    for (const QString& entry : list) {
        const QVariant added = collection->dynamicCall("Add(const QVariant&)", entry);
        if (auto* object = added.value<AxObject*>(); object && type != 0)
            object->setProperty("Type", type);
    }
    collection.reset();
    // Checked once after the loop, so one invalid entry does not keep the later ones from being
    // added before the error is thrown.
    throwPendingError();
}

void Outlook::setSubject(const s3String& text)
{
    setItemProperty("Subject", QString(text));
}

// The order matters: the format is set first (2 is HTML, 1 plain text), then fetching the
// inspector makes Outlook put the default signature into the body. Only after that can the
// existing body be read and the text placed in front of it.
void Outlook::setBody(const s3String& text, bool html, bool useSignature)
{
    setItemProperty("BodyFormat", html ? 2 : 1);
    callItem("GetInspector()");
    const char* property = html ? "HTMLBody" : "Body";
    // Without the signature the whole body is replaced, including what Outlook has put there.
    if (!useSignature) {
        setItemProperty(property, QString(text));
        return;
    }
    const QString existing = callItem(property).toString();
    setItemProperty(property, html ? insertIntoHtml(existing, text) : text + existing);
}

void Outlook::setImportance(int priority)
{
    // Lower numbers are more urgent in the job but not in Outlook: 1 and 2 become 2 (high), 3
    // becomes 1 (normal), 4 and above become 0 (low).
    setItemProperty("Importance", priority < 3 ? 2 : priority > 3 ? 0
                                                                  : 1);
}

void Outlook::setReadReceipt(bool flag)
{
    setItemProperty("ReadReceiptRequested", flag);
}

void Outlook::setDeliveryReport(bool flag)
{
    setItemProperty("OriginatorDeliveryReportRequested", flag);
}

bool Outlook::display()
{
    // Without a mail item callItem returns an invalid variant, which reads as false here and in
    // send().
    return callItem("Display()").toBool();
}

bool Outlook::send()
{
    return callItem("Send()").toBool();
}
