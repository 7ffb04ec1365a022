/*
 * Loads help texts from a tab-separated file into a hash and looks them up by screen and field.
 * Storing and lookup build their keys with the same function, so they agree on letter case and on
 * the empty field that stands for a whole screen. erpHelpFile only picks a path; find has
 * something to return only after a successful read.
 */
#include "erphelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

QString key(const QString& screen, const QString& field)
{
    // Columns are split at tabs, so no stored screen or field holds one and the two parts cannot
    // run together.
    return screen.toUpper() + QLatin1Char('\t') + field.toUpper();
}

} // namespace

bool erpHelpTexts::read(const QString& file, QString* why)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("%1: %2").arg(file, in.errorString());
        return false;
    }
    QHash<QString, erpHelpEntry> entries;
    int number = 0;
    while (!in.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(in.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() != 4 || columns[0].isEmpty() || columns[2].isEmpty() || columns[3].isEmpty()) {
            *why = QStringLiteral("%1 line %2: screen, field, title and text, separated by tabs").arg(file).arg(number);
            return false;
        }
        // A later line for the same screen and field replaces the earlier one.
        entries.insert(key(columns[0], columns[1]), {columns[2], QString(columns[3]).replace(QLatin1String("\\n"), QLatin1String("\n"))});
    }
    // Assigned only after the last line has passed, so a failed read keeps the earlier texts.
    // Pointers from find do not outlive this.
    m_entries = entries;
    return true;
}

const erpHelpEntry* erpHelpTexts::find(const QString& screen, const QString& field) const
{
    auto it = m_entries.constFind(key(screen, field));
    if (it == m_entries.constEnd())
        it = m_entries.constFind(key(screen, QString()));
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

QString erpHelpFile(const QString& folder, const QString& languageDir)
{
    const QDir dir(folder);
    // languageDir brings its own slash: "E/" gives help/E/fields.tsv, "" gives help/fields.tsv.
    const QString own = dir.filePath(QStringLiteral("help/") + languageDir + QStringLiteral("fields.tsv"));
    if (languageDir.isEmpty() || QFileInfo::exists(own))
        return own;
    return dir.filePath(QStringLiteral("help/E/fields.tsv"));
}
