#pragma once

#include <core/s3string.h>

#include <type_traits>
#include <typeinfo>

class QObject;

// The readable run-time type name of a polymorphic object, for traces; empty
// for a null object.
template <typename T>
const char* s3TypeName(const T* object);
const char* s3TypeNameOf(const std::type_info& type);

template <typename T>
const char* s3TypeName(const T* object)
{
    static_assert(std::is_polymorphic<T>::value, "the dynamic type needs a polymorphic class");
    if (!object)
        return "";
    return s3TypeNameOf(typeid(*object));
}

template <typename T>
s3String s3TypeNameString(const T* object)
{
    return QString::fromUtf8(s3TypeName(object));
}

// The class name from Qt's meta-object; empty for a null object.
s3String s3MetaClassName(const QObject* object);
