#pragma once

#include <platform/windef.h>

#include <QUuid>

// Shell known folders, mapped to the XDG folders of the user: LocalAppData to
// the data folder, RoamingAppData to the config folder, ProgramData to
// WINVYX_PROGRAMDATA_DIR or the first system data folder.
using KNOWNFOLDERID = QUuid;

constexpr DWORD KF_FLAG_CREATE = 0x8000;

extern const KNOWNFOLDERID FOLDERID_LocalAppData;
extern const KNOWNFOLDERID FOLDERID_RoamingAppData;
extern const KNOWNFOLDERID FOLDERID_ProgramData;

// *path is allocated by the call and freed with CoTaskMemFree.
HRESULT SHGetKnownFolderPath(const KNOWNFOLDERID& folderId, DWORD flags, HANDLE token, LPWSTR* path);
void CoTaskMemFree(void* memory);
