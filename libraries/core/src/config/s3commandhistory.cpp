/*
 * Keeps the texts of entered commands, newest first, plus the last command, and carries them
 * between sessions in a settings group of the current language. Live commands and stored ones take
 * the same path through prepend(), where init tells them apart. Only live ones raise m_changed,
 * and save() rewrites the group just when that flag is set.
 */
#include <core/s3commandhistory.h>
#include <core/s3language.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

s3CommandHistory::s3CommandHistory()
{
    clear();
}

void s3CommandHistory::prepend(const s3String& command, const s3String& text, bool init)
{
    if (!s3User::instance()->isSaving())
        return;
    const bool use = glob::userOptions()->useCmdHistory;
    // A live command becomes the last one even when it has no text or the history is switched off.
    // A stored one does so only with the history switched on.
    if (!command.isEmpty() && (!init || use))
        m_last = s3CommandEntry(command, text);
    if (text.isEmpty() || !use)
        return;
    m_entries.insert(command, text);
    if (!init)
        m_changed = true;
    if (glob::testFlags()->contains(152))
        s3TestausProxy::instance()->write(
            s3Literal("s3CommandHistory::prepend(cmd='%1', txt='%2', init=%3) size=%4 changed=%5")
                .arg(command, text, s3String::fromBool(init), QString::number(m_entries.size()),
                     s3String::fromBool(m_changed)));
}

QList<s3CommandEntry> s3CommandHistory::entries() const
{
    QList<s3CommandEntry> list;
    for (const s3String& command : m_entries.keys())
        list << s3CommandEntry(command, *m_entries.value(command));
    return list;
}

void s3CommandHistory::clear()
{
    m_entries.clear();
    m_entries.setMaxSize(0);
    m_last = s3CommandEntry();
    m_changed = false;
}

s3String s3CommandHistory::groupName()
{
    s3String prefix = s3CurrentLanguageDir();
    if (prefix.isEmpty())
        return s3String("cmdHistory");
    // Trailing slashes go, so that "de/" gives the group "cmdHistory.de".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    return s3String("cmdHistory.") + prefix;
}

void s3CommandHistory::load(s3Settings& file)
{
    file.beginGroup(groupName());
    const int count = readListSize(file, QStringLiteral("size"), maxEntries);
    // Entries go in from the highest number down, because each prepend() puts its entry in front:
    // with three stored, the order 3, 2, 1 leaves number 1 as the newest again.
    for (int i = count; i >= 1; --i) {
        const s3String text = file.read(s3Literal("txt%1").arg(i), s3String());
        const s3String command = file.read(s3Literal("cmd%1").arg(i), s3String());
        prepend(command, text, true);
    }
}

void s3CommandHistory::save(s3Settings& file)
{
    if (glob::testFlags()->contains(152))
        s3TestausProxy::instance()->write(s3Literal("s3CommandHistory::save(file='%1') size=%2 changed=%3")
                                              .arg(file.origFileName(), QString::number(m_entries.size()),
                                                   s3String::fromBool(m_changed)));
    const QList<s3CommandEntry> list = entries();
    // A history the user emptied is written empty too, so that the old
    // entries do not come back with the next login.
    if (m_changed) {
        file.beginGroup(groupName());
        // Without this, a list that shrank from five entries to three would leave numbers 4 and 5
        // of the old one behind.
        file.clearGroup();
        file.writeInt("size", list.size());
        for (int i = 0; i < list.size(); ++i) {
            file.writeString(s3Literal("txt%1").arg(i + 1), list[i].second);
            file.writeString(s3Literal("cmd%1").arg(i + 1), list[i].first);
        }
    }
    m_changed = false;
}
