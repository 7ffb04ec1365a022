// Module handles and the tick count that the window manager needs. They are
// weak, so a fuller implementation of the same names elsewhere in the
// stand-in wins.
#include <platform/errhandlingapi.h>
#include <platform/windef.h>

#include <QElapsedTimer>
#include <QString>

namespace {

// Module handles are pseudo handles above 32: the program itself and the
// libraries whose window classes the stand-in provides. Any other name is
// refused, so nothing is ever loaded from a path.
const char* const kModules[] = {"", "comctl32.dll", "riched20.dll", "rovivev.dll", "user32.dll", "gdi32.dll"};

HMODULE moduleHandle(int index)
{
    return reinterpret_cast<HMODULE>(quintptr(0x00400000 + 0x1000 * index));
}

int moduleIndex(LPCWSTR name)
{
    const QString n = name ? QString::fromWCharArray(name).toLower() : QString();
    for (int i = 0; i < int(sizeof kModules / sizeof kModules[0]); ++i)
        if (n == QLatin1String(kModules[i]) || (i > 0 && n == QString::fromLatin1(kModules[i]).chopped(4)))
            return i;
    return -1;
}

} // namespace

__attribute__((weak)) HMODULE GetModuleHandleW(LPCWSTR name)
{
    const int i = moduleIndex(name);
    if (i < 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return moduleHandle(i);
}

__attribute__((weak)) HMODULE LoadLibraryW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return GetModuleHandleW(name);
}

__attribute__((weak)) BOOL FreeLibrary(HMODULE module)
{
    return reinterpret_cast<quintptr>(module) > 32 ? TRUE : FALSE;
}

__attribute__((weak)) DWORD GetTickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return DWORD(timer.elapsed());
}
