#pragma once

// The help the demo server gives on its screens: a short text per field and
// one per screen, read from "help/fields.tsv" of the server's folder (German)
// or "help/<language>/fields.tsv" (any other language, English where the
// language has none). Each line holds the screen, the field (empty for the
// screen as a whole), the title and the text, separated by tabs; "\n" in a
// text is a line break, and lines starting with "#" are comments.

#include <QHash>
#include <QString>

struct erpHelpEntry
{
    QString title;
    QString text;
};

class erpHelpTexts
{
public:
    // Reads the file; false with the reason when it cannot be read or a line
    // lacks its columns.
    bool read(const QString& file, QString* why);
    // The help on a field of a screen, else on the screen as a whole; null
    // when there is neither.
    const erpHelpEntry* find(const QString& screen, const QString& field) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

private:
    QHash<QString, erpHelpEntry> m_entries;
};

// The help file of the session's language folder ("" for German, "E/" ...)
// in the server's folder: the language's own, else the English one.
QString erpHelpFile(const QString& folder, const QString& languageDir);
