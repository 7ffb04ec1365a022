#pragma once

#include <QObject>
#include <QVariant>

#include <memory>

// Automation objects reached by ProgID, with the calling conventions of an
// ActiveX container: members called by signature text, properties by name,
// sub-objects owned by the object they came from, and an exception signal.
// On this platform the one server is "Outlook.Application", backed by the
// user's mail program: a mail item that is shown or sent becomes a MIME
// message (platform/mimemail.h). The mail profile (version, accounts, the
// address list, the signature) is the JSON file WINVYX_OUTLOOK_PROFILE
// names, else "outlook.json" in the user's winvyx config folder.
class AxObject : public QObject
{
    Q_OBJECT
public:
    struct Node;

    explicit AxObject(const QString& progId, QObject* parent = nullptr);
    AxObject(std::shared_ptr<Node> node, QObject* parent);
    ~AxObject() override;

    // True when no server answered to the ProgID.
    bool isNull() const;
    AxObject* querySubObject(const char* name, const QVariant& argument = QVariant());
    QVariant dynamicCall(const char* signature, const QVariant& argument = QVariant());
    QVariant property(const char* name) const;
    bool setProperty(const char* name, const QVariant& value);
    // Type information is never built here; kept for the caller's habits.
    void disableMetaObject() {}

signals:
    void exception(int code, const QString& source, const QString& description, const QString& help);

private:
    std::shared_ptr<Node> m_node;
};

Q_DECLARE_METATYPE(AxObject*)
