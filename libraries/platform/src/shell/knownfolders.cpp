/*
 * Turns three folder ids into paths from QStandardPaths, or from WINVYX_PROGRAMDATA_DIR for the
 * program data, and returns them as malloc'ed wide strings. The caller hands each one back to
 * CoTaskMemFree, which must stay paired with that malloc.
 */
#include <platform/knownfolders.h>

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <cwchar>

const KNOWNFOLDERID FOLDERID_LocalAppData(QStringLiteral("{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}"));
const KNOWNFOLDERID FOLDERID_RoamingAppData(QStringLiteral("{3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}"));
const KNOWNFOLDERID FOLDERID_ProgramData(QStringLiteral("{62AB5D82-FDC1-4DC3-A9DD-070D1D495D97}"));

HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& folderId, DWORD flags, HANDLE, LPWSTR* path)
{
    if (!path)
        return E_FAIL;
    *path = nullptr;
    QString folder;
    if (folderId == FOLDERID_LocalAppData) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    } else if (folderId == FOLDERID_RoamingAppData) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    } else if (folderId == FOLDERID_ProgramData) {
        folder = qEnvironmentVariable("WINVYX_PROGRAMDATA_DIR");
        if (folder.isEmpty()) {
            // Entry 0 is the user's own folder, so entry 1 is the first shared one; with a single
            // entry the call fails.
            const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
            folder = all.size() > 1 ? all.at(1) : QString();
        }
    }
    if (folder.isEmpty())
        return E_FAIL;
    // KF_FLAG_CREATE makes the folder with its parents; without it a missing folder is a failure.
    if (flags & KF_FLAG_CREATE) {
        if (!QDir().mkpath(folder))
            return E_FAIL;
    } else if (!QDir(folder).exists()) {
        return E_FAIL;
    }
    const std::wstring text = folder.toStdWString();
    auto* buffer = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (!buffer)
        return E_FAIL;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    *path = buffer;
    return S_OK;
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}
