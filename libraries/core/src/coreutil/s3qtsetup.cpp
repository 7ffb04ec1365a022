/*
 * Chooses Qt's plugin folder, OpenGL variant and platform plugin, and checks that the Qt libraries
 * fit together. s3SetupQtPlatform() has to run before the application object is constructed,
 * because Qt reads the attributes and the platform variable at that point. The version checks all
 * end in s3CheckModuleVersion(), which compares and words the error; s3CheckQtVersions() stops at
 * the first failure, so the error text describes one library.
 */
#include <core/s3envvar.h>
#include <core/s3messagedictionary.h>
#include <core/s3qtsetup.h>
#include <core/s3systemqueries.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Checked before the plugin is requested by name, since Qt ends the program when a requested
// platform plugin cannot be loaded. A missing folder gives an empty list and so false.
bool ruzuvedPresent(const QString& pluginsDir)
{
    return !QDir(pluginsDir + QStringLiteral("/platforms"))
                .entryList({QStringLiteral("*ruzuved*")}, QDir::Files)
                .isEmpty();
}
} // namespace

// The link target is the executable itself, so a start through a symbolic link still yields the
// folder of the real file.
s3String s3ProgramDir()
{
    // Known before the application object exists, and never the working directory.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

void s3SetupQtPlatform()
{
    const QString plugins = s3ProgramDir() + QStringLiteral("/plugins");
    if (QFileInfo(plugins).isDir())
        QCoreApplication::addLibraryPath(plugins);
    // Flag 512 wins over 513. With neither set OpenGL ES is used; with 513 alone Qt keeps its own
    // choice. Flag 514 has an effect only in the OpenGL ES case, where "warp" makes ANGLE render
    // in software.
    if (glob::testFlag(512)) {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    } else if (!glob::testFlag(513)) {
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
        if (glob::testFlag(514))
            s3EnvVar("QT_ANGLE_PLATFORM").set("warp");
    }
    if (!glob::testFlag(509) && ruzuvedPresent(plugins))
        s3EnvVar("QT_QPA_PLATFORM").set("ruzuved");
}

bool s3CheckModuleVersion(const s3String& moduleName, const s3Version& actual, const s3Version& required,
                          bool exact, s3String& errorText)
{
    s3String reason;
    s3String shown;
    if (actual > s3Version(0, 0)) {
        const bool holds = exact ? actual == required : actual >= required;
        if (!holds) {
            shown = actual.text();
            reason = s3GetMessageText(exact ? 1424 : 3750);
        }
    } else {
        shown = "????";
        reason = s3GetMessageText(5208);
    }
    if (reason.isEmpty()) {
        errorText.clear();
        return true;
    }
    errorText = s3Literal("%1 %2\n\n%3\n%4\n\n%5 %6\n\n")
                    .arg(moduleName, shown, reason, s3GetMessageText(5270), moduleName, required.text());
    return false;
}

bool s3CheckQtRuntimeVersion(const s3String& required, s3String& errorText)
{
    // qVersion() names the Qt library loaded at run time, unlike the QT_VERSION macros, which are
    // fixed at compile time.
    return s3CheckModuleVersion("Qt5Core.dll", s3Version(s3String(qVersion())), s3Version(required), false, errorText);
}

bool s3CheckLibraryFileVersion(const s3String& fileName, const s3String& required, bool exact, s3String& errorText)
{
    return s3CheckModuleVersion(fileName, s3Version(s3GetFileVersion(fileName)), s3Version(required), exact, errorText);
}

bool s3CheckQtVersions(s3String& errorText)
{
    // The Qt this program was built against.
    const s3String required = s3Literal("%1.%2.%3.0")
                                  .arg(QString::number(QT_VERSION_MAJOR), QString::number(QT_VERSION_MINOR),
                                       QString::number(QT_VERSION_PATCH));
    if (!s3CheckQtRuntimeVersion(required, errorText))
        return false;
    if (!s3CheckLibraryFileVersion("Qt5Core.dll", required, false, errorText))
        return false;
    const s3String core = s3GetFileVersion("Qt5Core.dll");
    // Built from one source release, these must match the core library exactly.
    for (const char* library : {"Qt5Gui.dll", "Qt5Network.dll", "Qt5Positioning.dll", "Qt5PrintSupport.dll",
                                "Qt5Qml.dll", "Qt5Quick.dll", "Qt5QuickWidgets.dll", "Qt5WebChannel.dll",
                                "Qt5Widgets.dll"}) {
        if (!s3CheckLibraryFileVersion(library, core, true, errorText))
            return false;
    }
    // The web engine is released on its own here and only must not be older.
    for (const char* library : {"Qt5WebEngineCore.dll", "Qt5WebEngineWidgets.dll"}) {
        if (!s3CheckLibraryFileVersion(library, core, false, errorText))
            return false;
    }
    return true;
}

s3Version s3InternetExplorerVersion()
{
    const s3String key = "Software\\Microsoft\\Internet Explorer";
    // From Internet Explorer 10 on, "Version" stays at a 9.x number for compatibility and
    // "svcVersion" holds the real one, so the latter is preferred when present.
    const s3String svcVersion = s3GetRegistryValue("HKEY_LOCAL_MACHINE", key, "svcVersion");
    const s3String version = s3GetRegistryValue("HKEY_LOCAL_MACHINE", key, "Version");
    return s3Version(svcVersion.isEmpty() ? version : svcVersion);
}
