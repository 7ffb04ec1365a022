#include <shared/s3services.h>

#include <QHash>
#include <QSet>

// Each table is built completely by the first call of its lookup, under the guard
// of a function-local static, and never changed afterwards: lookups need no lock.

#define S3_NAME_OF(name) s3Service_##name::serviceName()
#define S3_NAME_ITEM(name) S3_NAME_OF(name),

bool s3SoServiceIsUX(const s3String& serviceName)
{
    static const QSet<s3String> names{S3_SERVICES_UX(S3_NAME_ITEM)};
    return names.contains(serviceName);
}

bool s3SoServiceIsModalPC(const s3String& serviceName)
{
    static const QSet<s3String> names = [] {
        QSet<s3String> set;
#define S3_MODAL_ITEM(name, managed) \
    if (managed)                     \
        set.insert(S3_NAME_OF(name));
        S3_SERVICES_PC_MODAL(S3_MODAL_ITEM)
#undef S3_MODAL_ITEM
        return set;
    }();
    return names.contains(serviceName);
}

s3ServiceHandler serviceFunc_immediate(const s3String& serviceName)
{
#define S3_IMMEDIATE_ITEM(name) {S3_NAME_OF(name), &handle_##name},
    static const QHash<s3String, s3ServiceHandler> table{S3_SERVICES_PC_IMMEDIATE(S3_IMMEDIATE_ITEM)};
#undef S3_IMMEDIATE_ITEM
    return table.value(serviceName, nullptr);
}

s3ServiceStart serviceFunc_recv(const s3String& serviceName)
{
#define S3_START_ITEM(name, managed) {S3_NAME_OF(name), &D_##name},
    static const QHash<s3String, s3ServiceStart> table{S3_SERVICES_PC_MODAL(S3_START_ITEM)};
#undef S3_START_ITEM
    return table.value(serviceName, nullptr);
}

s3ServiceAnswer serviceFunc_send(const s3String& serviceName)
{
#define S3_ANSWER_ITEM(name, managed) {S3_NAME_OF(name), &answer_##name},
    static const QHash<s3String, s3ServiceAnswer> table{S3_SERVICES_PC_MODAL(S3_ANSWER_ITEM)};
#undef S3_ANSWER_ITEM
    return table.value(serviceName, nullptr);
}

QList<s3String> s3SoUpgradedServiceNamesPC()
{
    static const QList<s3String> names{S3_SERVICES_PC_UPGRADED(S3_NAME_ITEM)};
    return names;
}

bool s3SoServiceIsPC(const s3String& serviceName)
{
    return serviceFunc_immediate(serviceName) != nullptr || serviceFunc_recv(serviceName) != nullptr;
}

s3ServerRequest s3BeginServerRequest(s3ServiceEndpoint* con, s3EventModel* requestingModel)
{
    s3ServerRequest request;
    const s3String name = con->serviceName();
    if (s3ServiceStart start = serviceFunc_recv(name)) {
        request.known = request.modal = true;
        request.model = start(con, requestingModel);
        return request;
    }
    if (s3ServiceHandler handler = serviceFunc_immediate(name)) {
        request.known = true;
        handler(con, requestingModel);
        return request;
    }
    con->failProtocol(s3Literal("unknown service \"%1\" requested by the server").arg(name));
    return request;
}

bool s3AnswerServerRequest(s3ServiceEndpoint* con, const s3String& serviceName, s3EventModel* model)
{
    s3ServiceAnswer answer = serviceFunc_send(serviceName);
    if (answer == nullptr)
        return false;
    con->setServiceName(serviceName);
    answer(con, model);
    return true;
}
