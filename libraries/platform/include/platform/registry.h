#pragma once

#include <platform/windef.h>

#include <QString>

#include <memory>

class QSettings;

// The registry of the stand-in: HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT each live in one ini file ("<root>.ini"); a key path is a
// group with "/" for "\", the value name "Default" the key's unnamed value.
// HKEY_CURRENT_USER lies in the user's config folder, the other two in the
// system's; WINVYX_REGISTRY_DIR or RegSetStoreFolders points all of them at
// one folder (tests use a temporary one).

// Opens "<root>\<key path>" as settings positioned in the key's group; null
// for an unknown root. Never creates a file for a path a caller typed.
std::unique_ptr<QSettings> RegOpenKeySettings(const QString& rootAndKey);

// Folders of the per-user and the machine-wide store; empty restores the defaults.
void RegSetStoreFolders(const QString& userFolder, const QString& machineFolder);
QString RegStoreFile(const QString& rootName);
