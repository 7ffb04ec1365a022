/*
 * Turns the "servers" group of the settings into an ordered list of login servers. readMainIni
 * opens the settings and passes them to read, which empties the old list, sorts the numbered keys
 * and sends each text through parseEntry and then indexOf. An entry is kept when it parses and its
 * name is new; otherwise a line with the reason goes to m_skipped.
 */
#include "model/login/s3serverlist.h"

#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <algorithm>

bool s3ServerList::parseEntry(const s3String& text, s3ServerEntry& entry, s3String& reason)
{
    QStringList fields = text.split(QLatin1Char(';'));
    for (QString& field : fields)
        field = field.trimmed();
    // Padding makes the fixed indexes below valid: "A;srv;7000" splits into three fields and gets
    // five empty ones. Fields after the eighth are ignored.
    while (fields.size() < 8)
        fields.append(QString());
    entry = s3ServerEntry();
    entry.name = fields[0];
    entry.host = fields[1];
    if (entry.name.isEmpty()) {
        reason = s3Literal("no name");
        return false;
    }
    if (entry.host.isEmpty()) {
        reason = s3Literal("no host");
        return false;
    }
    bool ok = false;
    entry.port = fields[2].toInt(&ok);
    if (!ok || entry.port < 1 || entry.port > 65535) {
        reason = s3Literal("port '%1' is no number from 1 to 65535").arg(fields[2]);
        return false;
    }
    const QString tls = fields[3].toLower();
    entry.tls = tls == QLatin1String("1") || tls == QLatin1String("true");
    entry.clientDir = fields[4];
    entry.clientWinDir = fields[5].isEmpty() ? fields[4] : fields[5];
    entry.testFlags = fields[6];
    entry.serverFlags = fields[7];
    return true;
}

void s3ServerList::read(s3Settings& settings)
{
    m_entries.clear();
    m_skipped.clear();
    settings.beginGroup(s3Literal("servers"));
    m_defaultName = settings.read(s3Literal("default"), s3String()).trimmed();
    QList<QPair<int, QString>> numbered;
    for (const QString& key : settings.childKeys()) {
        bool isNumber = false;
        const int number = key.toInt(&isNumber);
        // Keys that are no number, such as "default", drop out here.
        if (isNumber)
            numbered.append(qMakePair(number, key));
    }
    // Sorted by value, so 2 comes before 10, which as text would come first. Keys of equal value,
    // such as "01" and "1", follow their text.
    std::sort(numbered.begin(), numbered.end());
    for (const auto& key : numbered) {
        s3ServerEntry entry;
        s3String reason;
        // The test for a listed name sees the entries kept so far, so of two equal names the one
        // with the lower number stays.
        if (!parseEntry(settings.read(key.second, s3String()), entry, reason)) {
            m_skipped.append(s3Literal("[servers] %1: %2").arg(key.second, reason));
        } else if (indexOf(entry.name) >= 0) {
            m_skipped.append(s3Literal("[servers] %1: the name '%2' is listed already").arg(key.second, entry.name));
        } else {
            m_entries.append(entry);
        }
    }
    if (glob::testFlags()->contains(314))
        for (const QString& line : qAsConst(m_skipped))
            s3TestausProxy::instance()->write(s3Literal("s3ServerList::read() skipped %1").arg(line));
}

void s3ServerList::readMainIni()
{
    s3Settings settings(2, s3Literal("servers"));
    read(settings);
}

QStringList s3ServerList::names() const
{
    QStringList list;
    for (const s3ServerEntry& entry : m_entries)
        list.append(entry.name);
    return list;
}

int s3ServerList::indexOf(const s3String& name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
