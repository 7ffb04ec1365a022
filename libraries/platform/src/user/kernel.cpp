// Module handles and the tick count that the window manager needs. They are
// weak, so a fuller implementation of the same names elsewhere in the
// stand-in wins.
//
// Two kinds of module: the program itself and the system libraries whose
// window classes the stand-in provides are built in; any other library name
// "name.dll" is the shared library "libname.so" in the program's folder (or
// the folder given to SetDllDirectoryW), loaded for real, with its DllMain
// called on attach and detach as Windows does. A name with a path is refused,
// so nothing is ever loaded from where a caller points.
#include <platform/errhandlingapi.h>
#include <platform/windef.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

#include <mutex>
#include <vector>

namespace {

const char* const kBuiltIn[] = {"", "comctl32.dll", "riched20.dll", "user32.dll", "gdi32.dll"};
constexpr int kBuiltInCount = int(sizeof kBuiltIn / sizeof kBuiltIn[0]);

using DllMainFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);

// A library loaded from a file; its slot (and so its handle) is never reused.
struct LoadedModule
{
    QString name; // "name.dll", lower case
    void* library = nullptr;
    int references = 0;
};

std::mutex g_lock;
std::vector<LoadedModule> g_loaded;
QString g_dllDirectory;

HMODULE handleOf(int index)
{
    return reinterpret_cast<HMODULE>(quintptr(0x00400000 + 0x1000 * index));
}

int indexOf(HMODULE module)
{
    const quintptr value = reinterpret_cast<quintptr>(module);
    if (value < 0x00400000 || (value - 0x00400000) % 0x1000 != 0)
        return -1;
    return int((value - 0x00400000) / 0x1000);
}

// "Name", "name.DLL" and "name.dll" name one library; "" is the program.
QString canonicalName(LPCWSTR name)
{
    QString n = QString::fromWCharArray(name).toLower();
    if (!n.isEmpty() && !n.endsWith(QLatin1String(".dll")))
        n += QLatin1String(".dll");
    return n;
}

int builtInIndex(const QString& name)
{
    for (int i = 0; i < kBuiltInCount; ++i)
        if (name == QLatin1String(kBuiltIn[i]))
            return i;
    return -1;
}

int loadedIndex(const QString& name)
{
    for (int i = 0; i < int(g_loaded.size()); ++i)
        if (g_loaded[size_t(i)].name == name && g_loaded[size_t(i)].references > 0)
            return kBuiltInCount + i;
    return -1;
}

QString programDir()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

void* openLibrary(const QString& name)
{
    const QString file = QStringLiteral("lib") + name.chopped(4) + QStringLiteral(".so");
    QStringList folders{programDir()};
    if (!g_dllDirectory.isEmpty())
        folders.append(g_dllDirectory);
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + file;
        if (!QFileInfo(path).isFile())
            continue;
        if (void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
            return library;
    }
    return nullptr;
}

void callDllMain(void* library, HMODULE module, DWORD reason)
{
    if (auto entry = reinterpret_cast<DllMainFunction>(dlsym(library, "DllMain")))
        entry(module, reason, nullptr);
}

} // namespace

__attribute__((weak)) HMODULE GetModuleHandleW(LPCWSTR name)
{
    const QString n = name ? canonicalName(name) : QString();
    int i = builtInIndex(n);
    if (i < 0) {
        std::lock_guard<std::mutex> locker(g_lock);
        i = loadedIndex(n);
    }
    if (i < 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return handleOf(i);
}

__attribute__((weak)) HMODULE LoadLibraryW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const QString n = canonicalName(name);
    if (builtInIndex(n) >= 0)
        return GetModuleHandleW(name);
    if (n.contains(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::unique_lock<std::mutex> locker(g_lock);
    const int existing = loadedIndex(n);
    if (existing >= 0) {
        ++g_loaded[size_t(existing - kBuiltInCount)].references;
        return handleOf(existing);
    }
    void* library = openLibrary(n);
    if (!library) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    g_loaded.push_back(LoadedModule{n, library, 1});
    const int index = kBuiltInCount + int(g_loaded.size()) - 1;
    HMODULE module = handleOf(index);
    // The entry may register window classes; it must not run under our lock.
    locker.unlock();
    callDllMain(library, module, DLL_PROCESS_ATTACH);
    return module;
}

__attribute__((weak)) BOOL FreeLibrary(HMODULE module)
{
    const int i = indexOf(module);
    if (i >= 0 && i < kBuiltInCount)
        return TRUE;
    std::unique_lock<std::mutex> locker(g_lock);
    const int slot = i - kBuiltInCount;
    if (i < 0 || slot >= int(g_loaded.size()) || g_loaded[size_t(slot)].references <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    LoadedModule& loaded = g_loaded[size_t(slot)];
    if (--loaded.references > 0)
        return TRUE;
    void* library = loaded.library;
    loaded.library = nullptr;
    locker.unlock();
    callDllMain(library, module, DLL_PROCESS_DETACH);
    dlclose(library);
    return TRUE;
}

__attribute__((weak)) FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    const int i = indexOf(module);
    std::lock_guard<std::mutex> locker(g_lock);
    const int slot = i - kBuiltInCount;
    if (!name || i < kBuiltInCount || slot >= int(g_loaded.size()) || g_loaded[size_t(slot)].references <= 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* entry = dlsym(g_loaded[size_t(slot)].library, name);
    if (!entry)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(entry);
}

__attribute__((weak)) BOOL SetDllDirectoryW(LPCWSTR path)
{
    std::lock_guard<std::mutex> locker(g_lock);
    g_dllDirectory = path ? QString::fromWCharArray(path) : QString();
    return TRUE;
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
