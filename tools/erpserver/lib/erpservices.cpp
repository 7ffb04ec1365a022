/*
 * Turns the service lists of the shared protocol description into functions per service and a
 * table that finds them by name, so that a session can treat each message as pairs of field name
 * and text. Reading receives a typed message and renders it; writing applies the texts to a fresh
 * message and packs that. The list a service stands in decides the direction: for the UX list the
 * client sends the request and the server the answer, for the PC lists it is the reverse. Every
 * lookup by name follows this rule, and the table is built once, on the first lookup.
 */
#include "erpservices.h"

#include <shared/s3services.h>

#include <QHash>

// ERP_FIELD pastes a field's secrecy word onto ERP_SECRET_, so a new word in the description does
// not compile until it has a line here.
#define ERP_SECRET_plain false
#define ERP_SECRET_hideswitch false
#define ERP_SECRET_secret true
#define ERP_SECRET_token true
#define ERP_SECRET_hidden true

// The lambdas cast an untyped pointer back to M, the message of the enclosing function. Nothing
// checks that cast, so a field may only be used with the message type whose list it came from.
#define ERP_FIELD(codec, name, secrecy, dflt)                                                     \
    f.append(erpField{QStringLiteral(#name), ERP_SECRET_##secrecy,                                \
                      [](const void* m) { return erpFieldText(static_cast<const M*>(m)->name); }, \
                      [](void* m, const QString& t, QString* e) {                                 \
                          return erpFieldSet(static_cast<M*>(m)->name, t, e);                     \
                      }});

// The static list is built on the first call, which C++ guards against sessions calling from
// several threads. The sizeof keeps M used when a message has no fields.
#define ERP_MESSAGE_FIELDS(T, FIELDS)                \
    template <>                                      \
    const QVector<erpField>& erpFieldsOf<T>()        \
    {                                                \
        static const QVector<erpField> fields = [] { \
            using M = T;                             \
            (void)sizeof(M);                         \
            QVector<erpField> f;                     \
            FIELDS(ERP_FIELD)                        \
            return f;                                \
        }();                                         \
        return fields;                               \
    }
#define ERP_SERVICE_FIELDS(name)                        \
    ERP_MESSAGE_FIELDS(s3Request_##name, S3_REQ_##name) \
    ERP_MESSAGE_FIELDS(s3Answer_##name, S3_ANS_##name)
// The modal list passes a second argument that the field lists do not need, so it is dropped here.
#define ERP_SERVICE_FIELDS_MODAL(name, managed) ERP_SERVICE_FIELDS(name)

// These specialisations must come before any code that would instantiate erpFieldsOf for the same
// messages.
S3_SERVICES_UX(ERP_SERVICE_FIELDS)
S3_SERVICES_PC_IMMEDIATE(ERP_SERVICE_FIELDS)
S3_SERVICES_PC_MODAL(ERP_SERVICE_FIELDS_MODAL)

namespace {
// The access token of a single sign-on login: the rendered fields name only
// the keys of the extra values, the session's check needs the token itself.
template <class R>
auto accessToken(const R& request, int) -> decltype(request.extraParametersIn, QString())
{
    // The return type removes this overload for requests without extraParametersIn. Where both
    // remain, the argument 0 is an int and fits this one exactly.
    return request.extraParametersIn.value(s3String("access_token")).text();
}
// Chosen only when the overload above drops out, because turning 0 into a long ranks lower.
template <class R>
QString accessToken(const R&, long)
{
    return QString();
}

template <class Svc>
bool readRequest(s3ServiceEndpoint* ep, erpFieldValues* fields)
{
    typename Svc::Request request;
    if (!s3ServiceCodec<Svc>::recvRequest(ep, request))
        return false;
    *fields = erpRender(request);
    const QString token = accessToken(request, 0);
    // Without a token no field is added, so a scenario that expects one gets "has no field" rather
    // than an empty value.
    if (!token.isEmpty())
        fields->append(qMakePair(QString::fromLatin1(erpAccessTokenField), token));
    return true;
}

// Used for services the server calls: there the client's message is the answer.
template <class Svc>
bool readAnswer(s3ServiceEndpoint* ep, erpFieldValues* fields)
{
    typename Svc::Answer answer;
    if (!s3ServiceCodec<Svc>::recvAnswer(ep, answer))
        return false;
    *fields = erpRender(answer);
    return true;
}

template <class Svc>
bool writeAnswer(s3ServiceEndpoint* ep, const erpFieldValues& values, QString* error)
{
    typename Svc::Answer answer;
    // The values are applied before anything is packed, so a bad one leaves the endpoint's packet
    // alone. Sending here only packs; the session puts the packet on the wire.
    if (!erpApply(answer, values, error))
        return false;
    s3ServiceCodec<Svc>::sendAnswer(ep, answer);
    return true;
}

template <class Svc>
bool writeRequest(s3ServiceEndpoint* ep, const erpFieldValues& values, QString* error)
{
    typename Svc::Request request;
    if (!erpApply(request, values, error))
        return false;
    s3ServiceCodec<Svc>::sendRequest(ep, request);
    return true;
}

template <class Message>
bool fieldSecret(const QString& field)
{
    // readRequest adds the token outside the message's field list, so its name has to be marked
    // secret here.
    return field == QLatin1String(erpAccessTokenField) || erpFieldIsSecret<Message>(field);
}

template <class Message>
bool checkValues(const erpFieldValues& values, QString* error)
{
    // Tries the values on a throwaway message, with the same checks as a real write.
    Message message;
    return erpApply(message, values, error);
}

QHash<QString, erpServiceOps> buildTable()
{
    QHash<QString, erpServiceOps> table;
#define ERP_OPS_UX(name)                                                                       \
    table.insert(QStringLiteral(#name),                                                        \
                 erpServiceOps{true, &readRequest<s3Service_##name>,                           \
                               &writeAnswer<s3Service_##name>, &fieldSecret<s3Request_##name>, \
                               &checkValues<s3Answer_##name>});
// The reverse of ERP_OPS_UX: the secrecy test looks at the answer, which the client sends, and the
// value check at the request, which the server sends.
#define ERP_OPS_PC(name)                                                                       \
    table.insert(QStringLiteral(#name),                                                        \
                 erpServiceOps{false, &readAnswer<s3Service_##name>,                           \
                               &writeRequest<s3Service_##name>, &fieldSecret<s3Answer_##name>, \
                               &checkValues<s3Request_##name>});
#define ERP_OPS_PC_MODAL(name, managed) ERP_OPS_PC(name)
    S3_SERVICES_UX(ERP_OPS_UX)
    S3_SERVICES_PC_IMMEDIATE(ERP_OPS_PC)
    S3_SERVICES_PC_MODAL(ERP_OPS_PC_MODAL)
#undef ERP_OPS_UX
#undef ERP_OPS_PC
#undef ERP_OPS_PC_MODAL
    return table;
}
} // namespace

const erpServiceOps* erpServiceOpsFor(const QString& serviceName)
{
    // The table never changes once built, so the pointers handed out stay valid and can be shared
    // between threads.
    static const QHash<QString, erpServiceOps> table = buildTable();
    auto it = table.constFind(serviceName);
    return it == table.constEnd() ? nullptr : &it.value();
}

namespace {
template <class Message>
bool hasField(const QString& field)
{
    for (const erpField& f : erpFieldsOf<Message>())
        if (f.name == field)
            return true;
    return false;
}
} // namespace

// Expands to one comparison per service; the first equal name decides, and a name that is no
// service gives false.
bool erpServerFieldKnown(const QString& serviceName, const QString& field)
{
#define ERP_KNOWN_UX(name)                   \
    if (serviceName == QLatin1String(#name)) \
        return hasField<s3Answer_##name>(field);
#define ERP_KNOWN_PC(name)                   \
    if (serviceName == QLatin1String(#name)) \
        return hasField<s3Request_##name>(field);
#define ERP_KNOWN_PC_MODAL(name, managed) ERP_KNOWN_PC(name)
    S3_SERVICES_UX(ERP_KNOWN_UX)
    S3_SERVICES_PC_IMMEDIATE(ERP_KNOWN_PC)
    S3_SERVICES_PC_MODAL(ERP_KNOWN_PC_MODAL)
#undef ERP_KNOWN_UX
#undef ERP_KNOWN_PC
#undef ERP_KNOWN_PC_MODAL
    return false;
}

// Looks at the opposite message to erpServerFieldKnown: the request for a UX service, the answer
// for a PC one.
bool erpClientFieldKnown(const QString& serviceName, const QString& field)
{
#define ERP_KNOWN_UX(name)                   \
    if (serviceName == QLatin1String(#name)) \
        return hasField<s3Request_##name>(field);
#define ERP_KNOWN_PC(name)                   \
    if (serviceName == QLatin1String(#name)) \
        return hasField<s3Answer_##name>(field);
#define ERP_KNOWN_PC_MODAL(name, managed) ERP_KNOWN_PC(name)
    S3_SERVICES_UX(ERP_KNOWN_UX)
    S3_SERVICES_PC_IMMEDIATE(ERP_KNOWN_PC)
    S3_SERVICES_PC_MODAL(ERP_KNOWN_PC_MODAL)
#undef ERP_KNOWN_UX
#undef ERP_KNOWN_PC
#undef ERP_KNOWN_PC_MODAL
    return false;
}

QString erpFieldMismatch(const QString& service, const erpFieldValues& got, const erpFieldValues& wanted)
{
    const erpServiceOps* ops = erpServiceOpsFor(service);
    // Only wanted fields are compared; further fields the client sent are ignored.
    for (const auto& want : wanted) {
        bool found = false;
        for (const auto& field : got) {
            if (field.first != want.first)
                continue;
            found = true;
            // There is no break after a match, so when a field occurs twice both values must equal
            // the wanted one.
            if (!erpFieldTextsEqual(field.second, want.second)) {
                const bool secret = ops && ops->clientFieldSecret(field.first);
                // Two different secrets read "is (set), expected (set)", which reports the
                // difference without the values.
                auto shown = [&](const QString& v) {
                    return secret ? (v.isEmpty() ? QStringLiteral("(empty)") : QStringLiteral("(set)"))
                                  : QLatin1Char('"') + v + QLatin1Char('"');
                };
                return QStringLiteral("%1.%2 is %3, expected %4")
                    .arg(service, field.first, shown(field.second), shown(want.second));
            }
        }
        if (!found)
            return QStringLiteral("%1 has no field %2").arg(service, want.first);
    }
    return QString();
}
