/*
 * Gives readable class names, for C++ types by demangling and for QObjects by their meta object.
 */
#include <core/s3typename.h>

#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QObject>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <cxxabi.h>

const char* s3TypeNameOf(const std::type_info& type)
{
    // Demangled once per type and kept, so the pointer stays valid for the run.
    static std::mutex mutex;
    // The hash is never deleted, so the names stay usable even while other statics are destroyed.
    static auto* names = new QHash<const std::type_info*, QByteArray>;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = names->constFind(&type);
    if (it != names->constEnd())
        return it->constData();
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails, the raw type name is kept.
    QByteArray name = status == 0 && demangled ? QByteArray(demangled) : QByteArray(type.name());
    // The demangler allocates with malloc, so free() is its counterpart; null is allowed.
    std::free(demangled);
    if (name.startsWith("class "))
        name.remove(0, 6);
    return names->insert(&type, name)->constData();
}

s3String s3MetaClassName(const QObject* object)
{
    if (!object || !object->metaObject())
        return s3String();
    return QString::fromUtf8(object->metaObject()->className());
}
