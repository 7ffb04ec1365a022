/*
 * Maps registry roots and keys to INI files read through QSettings. RegOpenKeySettings splits off
 * the root, RegStoreFile picks that root's file, and the rest of the key becomes a settings group.
 * Folders set by RegSetStoreFolders come first, then WINVYX_REGISTRY_DIR, then the standard
 * configuration folders; a change affects only stores opened later.
 */
#include <platform/registry.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <mutex>

namespace {
std::mutex folderMutex;
QString userFolderOverride;
QString machineFolderOverride;

QString defaultUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/winvyx/registry");
}

QString defaultMachineFolder()
{
    const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // standardLocations puts the user's folder first, so the last entry is normally a system-wide
    // one.
    return (all.isEmpty() ? QStringLiteral("/etc/xdg") : all.last()) + QStringLiteral("/winvyx/registry");
}
} // namespace

void RegSetStoreFolders(const QString& userFolder, const QString& machineFolder)
{
    std::lock_guard<std::mutex> lock(folderMutex);
    userFolderOverride = userFolder;
    machineFolderOverride = machineFolder;
}

QString RegStoreFile(const QString& rootName)
{
    // HKEY_CLASSES_ROOT shares the machine folder but has a file of its own; an unknown root gives
    // a null string, which RegOpenKeySettings turns into null.
    const bool user = rootName == QLatin1String("HKEY_CURRENT_USER");
    if (!user && rootName != QLatin1String("HKEY_LOCAL_MACHINE") && rootName != QLatin1String("HKEY_CLASSES_ROOT"))
        return QString();
    QString folder;
    {
        std::lock_guard<std::mutex> lock(folderMutex);
        folder = user ? userFolderOverride : machineFolderOverride;
    }
    if (folder.isEmpty())
        folder = qEnvironmentVariable("WINVYX_REGISTRY_DIR");
    if (folder.isEmpty())
        folder = user ? defaultUserFolder() : defaultMachineFolder();
    return folder + QLatin1Char('/') + rootName + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> RegOpenKeySettings(const QString& rootAndKey)
{
    QString path = rootAndKey;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = path.indexOf(QLatin1Char('/'));
    const QString root = slash < 0 ? path : path.left(slash);
    const QString file = RegStoreFile(root);
    if (file.isEmpty())
        return nullptr;
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    // HKEY_CURRENT_USER\Software\App gives the group Software/App; a bare root leaves no parts and
    // opens at the top. Doubled or trailing slashes drop out.
    const QStringList parts = path.mid(slash < 0 ? path.size() : slash + 1)
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        settings->beginGroup(parts.join(QLatin1Char('/')));
    return settings;
}
