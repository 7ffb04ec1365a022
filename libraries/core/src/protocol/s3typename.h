#pragma once

#include <QByteArray>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

// The readable name of a run-time type ("s3Timer", "QObject").
inline QByteArray s3TypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QByteArray name = (status == 0 && demangled) ? QByteArray(demangled) : QByteArray(type.name());
    std::free(demangled);
    return name;
}
