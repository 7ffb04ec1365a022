// MsiProvideQualifiedComponentW of this platform. The installed components
// are a key of the stand-in registry: HKEY_LOCAL_MACHINE
// "Software\Installer\QualifiedComponents\<component id>", one value per
// qualifier ("1033\NT", "1033") with the component's path. Nothing is ever
// installed: a qualifier that is missing stays missing in either install mode.
#include <platform/registry.h>
#include <platform/windef.h>

#include <QSettings>

#include <cwchar>

namespace {
constexpr UINT kFileNotFound = 2;
constexpr UINT kMoreData = 234;
constexpr UINT kUnknownComponent = 1611;
} // namespace

extern "C" __attribute__((visibility("default"))) UINT MsiProvideQualifiedComponentW(LPCWSTR component,
                                                                                     LPCWSTR qualifier, DWORD,
                                                                                     LPWSTR path, DWORD* capacity)
{
    if (!component || !qualifier || !*component)
        return kUnknownComponent;
    const auto key = RegOpenKeySettings(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Installer\\QualifiedComponents\\") + QString::fromWCharArray(component));
    if (!key || key->allKeys().isEmpty())
        return kUnknownComponent;
    const QString name = QString::fromWCharArray(qualifier);
    if (!key->contains(name))
        return kFileNotFound;
    const std::wstring value = key->value(name).toString().toStdWString();
    if (!path || !capacity || *capacity <= value.size()) {
        if (capacity)
            *capacity = DWORD(value.size());
        return kMoreData;
    }
    std::wmemcpy(path, value.c_str(), value.size() + 1);
    *capacity = DWORD(value.size());
    return 0;
}
