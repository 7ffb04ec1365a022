#pragma once

// The servers a user can log in to: group "servers" of the main ini file,
// "default" naming the entry chosen first and numbered keys in number order,
// each one text of eight ";"-separated fields:
//     name; host; daemon port; TLS (1/0, true/false); client directory;
//     client directory in Windows form; test-flag text; server-flag text
// Blanks around a field are dropped and missing trailing fields are empty.
// The name is the entry's identity (it names its group and the user's local
// settings), so it must be unique.
#include <core/s3string.h>

#include <QStringList>
#include <QVector>

class s3Settings;

struct s3ServerEntry
{
    s3String name;
    s3String host;
    int port = 0;
    bool tls = false;
    s3String clientDir;
    s3String clientWinDir; // the client directory itself when the entry gives none
    s3String testFlags;
    s3String serverFlags;
};

class s3ServerList
{
public:
    // One entry's text; false (with the reason) for an entry that cannot be
    // used: no name, no host, or a port that is no number from 1 to 65535.
    static bool parseEntry(const s3String& text, s3ServerEntry& entry, s3String& reason);

    // Reads the group "servers" of the settings; entries that cannot be used
    // and later entries of a name already listed are left out with a trace.
    void read(s3Settings& settings);
    // The main ini file's list.
    void readMainIni();

    const QVector<s3ServerEntry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList names() const;
    // The entry of a name (letter case ignored, as ini groups); -1 when none.
    int indexOf(const s3String& name) const;
    // The value of "default".
    const s3String& defaultName() const { return m_defaultName; }
    // Why entries were left out, one line each.
    const QStringList& skipped() const { return m_skipped; }

private:
    QVector<s3ServerEntry> m_entries;
    s3String m_defaultName;
    QStringList m_skipped;
};
