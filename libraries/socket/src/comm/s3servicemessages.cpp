/*
 * Gives every service its name as text, gathers the names of those that carry secrets and writes
 * the trace of a service call. Names and secrets are both generated from the service lists, so an
 * entry added there is picked up here.
 */
#include <shared/s3servicemessages.h>

#include <socket/so_pak.h>

#include <core/s3testflagset.h>

#define S3_SERVICE_NAME(name)                              \
    const s3String& s3Service_##name::serviceName()        \
    {                                                      \
        static const s3String text(QStringLiteral(#name)); \
        return text;                                       \
    }
// The modal list passes a second argument, which the name does not need; this adapter drops it.
#define S3_SERVICE_NAME_MODAL(name, managed) S3_SERVICE_NAME(name)
S3_SERVICES_UX(S3_SERVICE_NAME)
S3_SERVICES_INPROCESS(S3_SERVICE_NAME)
S3_SERVICES_PC_IMMEDIATE(S3_SERVICE_NAME)
S3_SERVICES_PC_MODAL(S3_SERVICE_NAME_MODAL)

QVector<s3String> s3ServiceSecretNames()
{
    QVector<s3String> names;
#define S3_SECRET_NAME(name)              \
    if (s3Service_##name::carriesSecrets) \
        names.append(s3Service_##name::serviceName());
#define S3_SECRET_NAME_MODAL(name, managed) S3_SECRET_NAME(name)
    S3_SERVICES_UX(S3_SECRET_NAME)
    S3_SERVICES_PC_IMMEDIATE(S3_SECRET_NAME)
    S3_SERVICES_PC_MODAL(S3_SECRET_NAME_MODAL)
#undef S3_SECRET_NAME
#undef S3_SECRET_NAME_MODAL
    return names;
}

void s3ServiceRegisterSecrets()
{
    // The initialiser of a static local runs once, even with several threads calling, so repeated
    // calls cost nothing and register nothing twice.
    static const bool registered = [] {
        QSet<s3String> names;
        for (const s3String& name : s3ServiceSecretNames())
            names.insert(name);
        pak_setSecretServices(names);
        return true;
    }();
    (void)registered;
}

bool s3ServiceTracing()
{
    return glob::testFlags()->contains(104);
}

void s3ServiceTrace(const char* title, const s3String& serviceName, int fieldCount,
                    const std::function<void()>& fields)
{
    vpk_trace_callNumber();
    vpk_trace_text(s3String(QString::fromLatin1(title)) + serviceName, false, s3String(), 0);
    vpk_trace_parens(true);
    // A service without fields is traced with empty parentheses, and its callback is not called.
    if (fieldCount > 0)
        fields();
    vpk_trace_parens(false);
}
