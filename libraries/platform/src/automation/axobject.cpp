/*
 * Answers a small part of Outlook's automation model from a JSON profile, and hands a finished
 * mail item on as a MIME message. Each object wraps a shared node with a kind, properties and
 * child items, and the kind together with the member name decides what a call does. Wrappers of
 * one node see the same data, so what a caller sets on a recipient is there when the mail is
 * delivered. The order of calls matters: a mail item is created only after Logon on the session,
 * and a recipient has an address entry only after Resolve succeeded.
 */
#include <platform/axobject.h>
#include <platform/mimemail.h>
#include <platform/regularfile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A file that can't be opened and one that isn't a JSON object both give an empty profile. The
// readers' defaults then apply, so Outlook counts as installed but has no accounts or address
// list.
QJsonObject loadProfile()
{
    QString path = qEnvironmentVariable("WINVYX_OUTLOOK_PROFILE");
    if (path.isEmpty())
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                   .filePath(QStringLiteral("winvyx/outlook.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Callers may name a member with its parameter list; only the part before the parenthesis counts,
// so "Resolve()" and "Resolve" are the same.
QString signatureName(const char* signature)
{
    const QString text = QString::fromLatin1(signature);
    const int paren = text.indexOf(QLatin1Char('('));
    return paren < 0 ? text : text.left(paren);
}

} // namespace

// One object of the model: its kind, its properties, and what it belongs to.
struct AxObject::Node
{
    // The name of the object's type in the model, which the calls below compare as text. For the
    // collections of a mail item it is also the member name they are found by.
    QString kind;
    QVariantMap properties;
    // One profile is shared by all nodes that come from the same application object.
    std::shared_ptr<QJsonObject> profile;
    std::weak_ptr<Node> owner; // the mail item of a collection or recipient (weak: it holds its items)
    // For a mail item these are its three collections, for a collection its entries.
    QList<std::shared_ptr<Node>> items;
    AxObject* signalSource = nullptr; // the mail item's object, for its exception signal
};

namespace {

using NodePtr = std::shared_ptr<AxObject::Node>;

NodePtr makeNode(const QString& kind, const std::shared_ptr<QJsonObject>& profile,
                 const NodePtr& owner = NodePtr())
{
    auto node = std::make_shared<AxObject::Node>();
    node->kind = kind;
    node->profile = profile;
    node->owner = owner;
    return node;
}

// The first entry whose name or alias matches wins. The match is exact, including case, and no
// match gives an empty object, which callers test with isEmpty().
QJsonObject addressEntryFor(const QJsonObject& profile, const QString& name)
{
    for (const QJsonValue& value : profile.value(QStringLiteral("addressList")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("name")).toString() == name || entry.value(QStringLiteral("Alias")).toString() == name)
            return entry;
    }
    return QJsonObject();
}

// A name resolves if it has the form of a mail address, alone or in angle brackets, or if the
// address list knows it.
bool resolvable(const QJsonObject& profile, const QString& name)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s<>]+@[^@\\s<>]+$"));
    QString bare = name.trimmed();
    const int open = bare.lastIndexOf(QLatin1Char('<'));
    // Takes what is between the brackets: in "x <a@b>" the bracket is at 2 and the size is 7, so 3
    // characters from index 3 remain, "a@b".
    if (open >= 0 && bare.endsWith(QLatin1Char('>')))
        bare = bare.mid(open + 1, bare.size() - open - 2);
    // The address list is asked for the name as given, neither trimmed nor stripped of brackets.
    return address.match(bare).hasMatch() || !addressEntryFor(profile, name).isEmpty();
}

// A name from the address list becomes its primary address. Anything else passes unchanged, so a
// typed address keeps its display name and brackets.
QString smtpOf(const QJsonObject& profile, const QString& name)
{
    const QJsonObject entry = addressEntryFor(profile, name);
    return entry.isEmpty() ? name : entry.value(QStringLiteral("PrimarySmtpAddress")).toString();
}

// Turns a refused file into the text that reaches the caller through the exception signal.
QString attachmentError(const QString& path, FileRefusal refusal)
{
    switch (refusal) {
    case FileRefusal::Missing: return QStringLiteral("Cannot find attachment %1").arg(path);
    case FileRefusal::NoAccess: return QStringLiteral("Cannot access attachment %1").arg(path);
    case FileRefusal::Folder:
    case FileRefusal::NotRegular:
        return QStringLiteral("Cannot attach %1: %2").arg(path, fileRefusalText(refusal, kMailAttachmentsLimit));
    // The bound is what is left of the room of all attachments together.
    case FileRefusal::TooLarge:
        return QStringLiteral("Cannot attach %1: the attachments are larger than %2 MiB")
            .arg(path)
            .arg(kMailAttachmentsLimit / (1024 * 1024));
    default: return QStringLiteral("Cannot read attachment %1").arg(path);
    }
}

// The mail item leaves as a MIME message for the user's mail program.
bool deliverItem(const AxObject::Node& item, bool draft, QString* error)
{
    const QJsonObject& profile = *item.profile;
    MimeMail mail;
    mail.draft = draft;
    // All attachments share one limit. Each file read takes its size from the room, and the next
    // may only be as large as the rest: of 10 MiB, a file of 6 leaves 4.
    qint64 attachmentRoom = kMailAttachmentsLimit;
    const QVariant account = item.properties.value(QStringLiteral("SendUsingAccount"));
    // The chosen account goes before the name the mail is sent on behalf of. The property holds an
    // address here, because setProperty() stores an account object as its SmtpAddress; an account
    // without one leaves an invalid value, and the other name is used.
    if (account.isValid())
        mail.from = account.toString();
    else
        mail.from = item.properties.value(QStringLiteral("SentOnBehalfOfName")).toString();
    // The outer loop runs over the item's collections, the inner one over the entries of each.
    for (const auto& owner : item.items) {
        for (const auto& entry : owner->items) {
            const QString text = entry->properties.value(QStringLiteral("Name")).toString();
            if (owner->kind == QLatin1String("Recipients")) {
                // Type 2 is a copy and 3 a blind copy. An entry without a type, or with another
                // number, goes to the main recipients.
                const int type = entry->properties.value(QStringLiteral("Type"), 1).toInt();
                (type == 3 ? mail.bcc : type == 2 ? mail.cc
                                                  : mail.to)
                    << smtpOf(profile, text);
            } else if (owner->kind == QLatin1String("ReplyRecipients")) {
                mail.replyTo << smtpOf(profile, text);
            } else if (owner->kind == QLatin1String("Attachments")) {
                QByteArray data;
                const FileRefusal refusal = readRegularFile(text, FileBound::Whole, attachmentRoom, &data);
                // One refused file stops the whole mail. Nothing has left yet, since delivery is
                // the last step.
                if (refusal != FileRefusal::None) {
                    *error = attachmentError(text, refusal);
                    return false;
                }
                attachmentRoom -= data.size();
                mail.attachments << MimeAttachment{QFileInfo(text).fileName(), data};
            }
        }
    }
    mail.subject = item.properties.value(QStringLiteral("Subject")).toString();
    // Format 2 is HTML. Without the property the value reads as 0, and the plain body is taken.
    mail.htmlBody = item.properties.value(QStringLiteral("BodyFormat")).toInt() == 2;
    mail.body = item.properties.value(mail.htmlBody ? QStringLiteral("HTMLBody") : QStringLiteral("Body")).toString();
    const int importance = item.properties.value(QStringLiteral("Importance"), 1).toInt();
    // The scales run in opposite directions: importance 2 (high) becomes priority 1, 0 (low)
    // becomes 5, and the rest, or none, becomes 3.
    mail.priority = importance == 2 ? 1 : importance == 0 ? 5
                                                          : 3;
    mail.readReceipt = item.properties.value(QStringLiteral("ReadReceiptRequested")).toBool();
    mail.deliveryReceipt = item.properties.value(QStringLiteral("OriginatorDeliveryReportRequested")).toBool();
    return deliverMimeMail(mail, error);
}

} // namespace

// The object stays null for another program id, or when the profile says Outlook isn't installed.
// Callers must ask isNull(), as with a real machine without Outlook.
AxObject::AxObject(const QString& progId, QObject* parent) : QObject(parent)
{
    if (progId.compare(QLatin1String("Outlook.Application"), Qt::CaseInsensitive) != 0)
        return;
    auto profile = std::make_shared<QJsonObject>(loadProfile());
    // Only an explicit false means not installed; a profile without the key counts as installed.
    if (!profile->value(QStringLiteral("installed")).toBool(true))
        return;
    m_node = makeNode(QStringLiteral("Application"), profile);
    m_node->properties[QStringLiteral("Version")] = profile->value(QStringLiteral("version")).toString(QStringLiteral("16.0.0.0"));
}

// Wraps a node that exists already and shares it, so several wrappers can stand for one object.
AxObject::AxObject(std::shared_ptr<Node> node, QObject* parent) : QObject(parent), m_node(std::move(node))
{
}

AxObject::~AxObject() = default;

bool AxObject::isNull() const
{
    return !m_node;
}

// Finds or makes the node for the member and wraps it. The new object is a child of this one and
// is deleted with it at the latest. A member the kind doesn't have, or one the profile or the
// state refuses, gives a null pointer.
AxObject* AxObject::querySubObject(const char* name, const QVariant& argument)
{
    if (!m_node)
        return nullptr;
    const QString member = signatureName(name);
    const QJsonObject& profile = *m_node->profile;
    NodePtr child;
    if (m_node->kind == QLatin1String("Application") && member == QLatin1String("Session")) {
        if (!profile.value(QStringLiteral("noSession")).toBool())
            child = makeNode(QStringLiteral("Session"), m_node->profile);
    } else if (m_node->kind == QLatin1String("Application") && member == QLatin1String("CreateItem")) {
        // LoggedOn is set by the Logon call on a session that came from this same application
        // object.
        if (argument.toString() == QLatin1String("olMailItem") && m_node->properties.value("LoggedOn").toBool() && !profile.value(QStringLiteral("noItem")).toBool()) {
            child = makeNode(QStringLiteral("MailItem"), m_node->profile);
            // The collections are made with the item, because the lookup by member name further
            // down only finds what is there and delivery walks the same list.
            for (const char* kind : {"Recipients", "ReplyRecipients", "Attachments"})
                child->items << makeNode(QString::fromLatin1(kind), m_node->profile);
            // A new item starts with the user's signature in both bodies, so a caller can read it
            // and put its own text before it.
            const QJsonObject signature = profile.value(QStringLiteral("signature")).toObject();
            child->properties[QStringLiteral("HTMLBody")] = signature.value(QStringLiteral("html")).toString();
            child->properties[QStringLiteral("Body")] = signature.value(QStringLiteral("text")).toString();
        }
    } else if (m_node->kind == QLatin1String("Session") && member == QLatin1String("CreateRecipient")) {
        child = makeNode(QStringLiteral("Recipient"), m_node->profile);
        // The name isn't checked here; that is left to Resolve.
        child->properties[QStringLiteral("Name")] = argument.toString();
    } else if (m_node->kind == QLatin1String("Session") && member == QLatin1String("Accounts")) {
        child = makeNode(QStringLiteral("Accounts"), m_node->profile);
        for (const QJsonValue& value : profile.value(QStringLiteral("accounts")).toArray()) {
            auto account = makeNode(QStringLiteral("Account"), m_node->profile);
            account->properties = value.toObject().toVariantMap();
            child->items << account;
        }
    } else if (m_node->kind == QLatin1String("Session") && member == QLatin1String("GetGlobalAddressList")) {
        child = makeNode(QStringLiteral("AddressList"), m_node->profile);
    } else if (m_node->kind == QLatin1String("AddressList") && member == QLatin1String("AddressEntries")) {
        child = makeNode(QStringLiteral("AddressEntries"), m_node->profile);
        for (const QJsonValue& value : profile.value(QStringLiteral("addressList")).toArray()) {
            auto entry = makeNode(QStringLiteral("AddressEntry"), m_node->profile);
            entry->properties = value.toObject().toVariantMap();
            // Entries of the address list count as Exchange entries whatever the profile says,
            // which lets GetExchangeUser answer for them.
            entry->properties[QStringLiteral("Type")] = QStringLiteral("EX");
            child->items << entry;
        }
    } else if ((m_node->kind == QLatin1String("Accounts") || m_node->kind == QLatin1String("AddressEntries")) && member == QLatin1String("Item")) {
        // Indexes start at 1, as in the automation model: 1 gives items.at(0). An argument that
        // isn't a number becomes 0 and finds nothing.
        const int index = argument.toInt();
        if (index >= 1 && index <= m_node->items.size())
            child = m_node->items.at(index - 1);
    } else if (m_node->kind == QLatin1String("Recipient") && member == QLatin1String("AddressEntry")) {
        if (m_node->properties.value(QStringLiteral("Resolved")).toBool()) {
            const QString name = m_node->properties.value(QStringLiteral("Name")).toString();
            const QJsonObject entry = addressEntryFor(profile, name);
            child = makeNode(QStringLiteral("AddressEntry"), m_node->profile);
            child->properties = entry.toVariantMap();
            // A recipient that resolved only by the form of its address has no list entry. It gets
            // the type SMTP, and GetExchangeUser then returns null for it.
            child->properties[QStringLiteral("Type")] = entry.isEmpty() ? QStringLiteral("SMTP") : QStringLiteral("EX");
        }
    } else if (m_node->kind == QLatin1String("AddressEntry") && member == QLatin1String("GetExchangeUser")) {
        if (m_node->properties.value(QStringLiteral("Type")).toString() == QLatin1String("EX")) {
            child = makeNode(QStringLiteral("ExchangeUser"), m_node->profile);
            child->properties = m_node->properties;
        }
    } else if (m_node->kind == QLatin1String("MailItem")) {
        for (const NodePtr& collection : m_node->items)
            if (collection->kind == member)
                child = collection;
    }
    if (!child)
        return nullptr;
    if (child->kind == QLatin1String("MailItem"))
        child->owner = m_node;
    return new AxObject(child, this);
}

// Runs a method by kind and member. An invalid QVariant means that there is nothing to return,
// that the member is unknown, or, after the exception signal, that the call failed.
QVariant AxObject::dynamicCall(const char* signature, const QVariant& argument)
{
    if (!m_node)
        return QVariant();
    const QString member = signatureName(signature);
    if (m_node->kind == QLatin1String("Session")) {
        // Logging on marks the application: only then are items created.
        if (auto* application = qobject_cast<AxObject*>(parent()); application && application->m_node)
            application->m_node->properties[QStringLiteral("LoggedOn")] = member == QLatin1String("Logon");
        return QVariant();
    }
    if (m_node->kind == QLatin1String("Recipient") && member == QLatin1String("Resolve")) {
        const bool resolved = resolvable(*m_node->profile, m_node->properties.value(QStringLiteral("Name")).toString());
        // Kept for the AddressEntry member, which answers only for a resolved recipient.
        m_node->properties[QStringLiteral("Resolved")] = resolved;
        return resolved;
    }
    if (m_node->kind == QLatin1String("Recipients") || m_node->kind == QLatin1String("ReplyRecipients") || m_node->kind == QLatin1String("Attachments")) {
        if (member != QLatin1String("Add"))
            return QVariant();
        // The collection and the returned object share the entry, so a Type set on the object
        // later still reaches delivery. For an attachment the name is the path, and the file is
        // read only when the mail is delivered.
        auto entry = makeNode(m_node->kind == QLatin1String("Attachments") ? QStringLiteral("Attachment")
                                                                           : QStringLiteral("Recipient"),
                              m_node->profile, m_node);
        entry->properties[QStringLiteral("Name")] = argument.toString();
        m_node->items << entry;
        return QVariant::fromValue(new AxObject(entry, this));
    }
    if (m_node->kind == QLatin1String("MailItem")) {
        if (member == QLatin1String("GetInspector")) {
            m_node->properties[QStringLiteral("InspectorOpened")] = true;
            return QVariant();
        }
        if (member == QLatin1String("Send") || member == QLatin1String("Display")) {
            const bool send = member == QLatin1String("Send");
            if (send) {
                // Only sending checks the names; a mail that is just displayed may still have
                // unfinished ones. Each name is tested afresh, so the caller needn't have called
                // Resolve, and the first bad one stops the mail before a file is read.
                for (const NodePtr& collection : m_node->items) {
                    if (collection->kind != QLatin1String("Recipients"))
                        continue;
                    for (const NodePtr& r : collection->items) {
                        if (!resolvable(*m_node->profile, r->properties.value(QStringLiteral("Name")).toString())) {
                            emit exception(4096, QStringLiteral("Outlook"),
                                           QStringLiteral("Outlook does not recognize one or more names."), QString());
                            return QVariant();
                        }
                    }
                }
            }
            QString error;
            // Display delivers the same message as a draft.
            if (!deliverItem(*m_node, !send, &error)) {
                emit exception(1, QStringLiteral("Outlook"), error, QString());
                return QVariant();
            }
            return true;
        }
        // Reading a property by call, as callers read the body Outlook put in.
        return m_node->properties.value(member);
    }
    return QVariant();
}

QVariant AxObject::property(const char* name) const
{
    if (!m_node)
        return QVariant();
    const QString key = QString::fromLatin1(name);
    // The count of these two collections comes from their items, so it is never stored as a
    // property. Other names are looked up in the map, and an unknown one gives an invalid value.
    if (m_node->kind == QLatin1String("Accounts") || m_node->kind == QLatin1String("AddressEntries"))
        if (key == QLatin1String("Count"))
            return m_node->items.size();
    return m_node->properties.value(key);
}

// Stores the value under its name without checking that the kind has such a property; false means
// a null object.
bool AxObject::setProperty(const char* name, const QVariant& value)
{
    if (!m_node)
        return false;
    QVariant stored = value;
    // An account object stands for its address.
    if (auto* account = value.value<AxObject*>(); account && account->m_node)
        stored = account->m_node->properties.value(QStringLiteral("SmtpAddress"));
    m_node->properties[QString::fromLatin1(name)] = stored;
    return true;
}
