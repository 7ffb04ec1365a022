/*
 * Reads an INI file into an erpConfig and checks it on the way. load() takes the handshake and
 * daemon values first and validates them, then resolves the folders against the file's own
 * directory, and last walks the groups to collect step texts and answer fields. Offered services
 * and answer fields must be known to the service lookups. The first failure ends the load with a
 * message in *error and leaves the values read so far in the object.
 */
#include "erpconfig.h"

#include "erpservices.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// QSettings splits an unquoted value at its commas into a string list, whose plain toString()
// would be empty. Joining the parts gives the text back: a,b is read as "a,b".
QString settingText(const QVariant& v)
{
    return v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
}
} // namespace

bool erpConfig::load(const QString& iniFile, QString* error)
{
    if (!QFileInfo(iniFile).isReadable()) {
        *error = QStringLiteral("cannot read the configuration \"%1\"").arg(iniFile);
        return false;
    }
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // The present member value serves as the default, so a missing handshake key keeps what the
    // object already holds.
    applicationId = ini.value(QStringLiteral("handshake/applicationId"), applicationId).toString();
    erpId = ini.value(QStringLiteral("handshake/erpId"), erpId).toString();
    version = ini.value(QStringLiteral("handshake/version"), version).toString();
    loginNotice = ini.value(QStringLiteral("daemon/loginNotice")).toString();
    refusedMessage = ini.value(QStringLiteral("daemon/refusedMessage"), 0).toInt();
    offeredServices = settingText(ini.value(QStringLiteral("communicationInit/offered")))
                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& s : offeredServices)
        s = s.trimmed();
    // The sizes count UTF-8 bytes, not characters: an umlaut takes two of the 8.
    if (applicationId.toUtf8().size() != 8 || erpId.toUtf8().size() != 15 || version.toUtf8().size() != 30) {
        *error = QStringLiteral("%1: applicationId needs 8 bytes, erpId 15, version 30").arg(iniFile);
        return false;
    }
    for (const QString& s : offeredServices) {
        const erpServiceOps* ops = erpServiceOpsFor(s);
        if (!ops || !ops->clientToServer) {
            *error = QStringLiteral("%1: \"%2\" is no client-to-server service").arg(iniFile, s);
            return false;
        }
    }
    answers.clear();
    steps.clear();
    folder = QFileInfo(iniFile).absolutePath();
    const QString web = ini.value(QStringLiteral("web/folder")).toString();
    webFolder = web.isEmpty() ? QString() : QDir(folder).absoluteFilePath(web);
    const QString users = ini.value(QStringLiteral("userFiles/folder")).toString();
    userFilesFolder = users.isEmpty() ? QString() : QDir(folder).absoluteFilePath(users);
    userFileDefaults.clear();
    for (const char* identifier : {"userfile1", "userfile2"}) {
        const QString start = settingText(ini.value(QStringLiteral("userFiles/") + QLatin1String(identifier)));
        if (!start.isEmpty())
            userFileDefaults.insert(QLatin1String(identifier), start);
    }
    for (const QString& group : ini.childGroups()) {
        if (group.startsWith(QLatin1String("steps."))) {
            ini.beginGroup(group);
            QStringList lines;
            for (const QString& key : ini.childKeys())
                lines << settingText(ini.value(key));
            ini.endGroup();
            // mid(6) cuts off "steps.", so [steps.getUserFile.x] is filed under "getUserFile.x".
            steps.insert(group.mid(6), lines.join(QLatin1Char('\n')));
            continue;
        }
        if (!group.startsWith(QLatin1String("answer.")))
            continue;
        const QString service = group.mid(7);
        const bool login = service == QLatin1String("login");
        const QStringList targets = login ? QStringList{QStringLiteral("anwendungInit"), QStringLiteral("anwendungInit_v4")}
                                          : QStringList{service};
        ini.beginGroup(group);
        for (const QString& key : ini.childKeys()) {
            // One form that has the field is enough. A login field that just one of the two forms
            // has is filed under that form alone.
            bool known = false;
            for (const QString& target : targets) {
                if (erpServerFieldKnown(target, key)) {
                    answers[target].append(qMakePair(key, settingText(ini.value(key))));
                    known = true;
                }
            }
            if (!known) {
                *error = QStringLiteral("%1: [%2] %3 is no answer field").arg(iniFile, group, key);
                ini.endGroup();
                return false;
            }
        }
        ini.endGroup();
    }
    return true;
}
