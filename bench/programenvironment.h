#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// The environment of a shipped program timed as a whole process: offscreen,
// with home, caches, temporary files and registry inside the run's folder, so
// that no run sees what another (or the user) left behind. Its runtime folder
// is made here, private to the user (0700) as a user's is: Qt refuses any
// other mode with a warning, and the program's sockets lie there.
inline QProcessEnvironment benchProgramEnvironment(const QString& root)
{
    const QString runtime = root + QStringLiteral("/tmp");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/home/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), runtime);
    env.insert(QStringLiteral("WINVYX_REGISTRY_DIR"), root + QStringLiteral("/reg"));
    return env;
}
