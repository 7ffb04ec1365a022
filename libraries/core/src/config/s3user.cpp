/*
 * Keeps a user's stored state together in a list of config objects for options, command history,
 * object history and column settings. One settings file is opened per read or write and handed to
 * each config in turn, so they share it and run in list order. Each config carries a changed mark,
 * which tells whether it has something to write and which the test flags can force. A separate
 * flag keeps a second save of the settings from starting while one is running, and the window
 * title suffix is built from the options and the session.
 */
#include <core/s3columnconfig.h>
#include <core/s3commandhistory.h>
#include <core/s3objecthistory.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

s3User::s3User()
{
    reset();
    // The options come first, so their load() has set the history limits before the two histories
    // read their lists.
    m_configs << glob::userOptions() << s3CommandHistory::instance() << s3ObjectHistory::instance()
              << s3ColumnConfig::instance();
}

void s3User::reset()
{
    m_saving = false;
    m_inSaveSettings = false;
    m_settingsDir.clear();
    s3CommandHistory::instance()->clear();
    s3ObjectHistory::instance()->clear();
    s3ColumnConfig::instance()->clear();
    glob::userOptions()->setDefaults();
}

void s3User::readHistory(const s3String& path)
{
    s3StopWatch watch;
    watch.start();
    s3Settings file(path, 0, s3String("General"));
    for (s3UserConfig* config : m_configs)
        config->load(file);
    glob::themeConfig()->init();
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3User::readHistory() t=%1 ms").arg(watch.elapsed()));
    if (glob::testFlag(154))
        setAllChanged();
}

void s3User::writeHistory(const s3String& path)
{
    s3StopWatch watch;
    watch.start();
    if (glob::testFlag(199))
        setAllChanged();
    {
        // The settings file writes through a new file that then replaces the old one.
        s3Settings file(path, 0, s3String("General"));
        if (glob::testFlag(157)) {
            file.clear();
        } else {
            // Both histories count as unchanged here, while options and column settings are marked
            // changed because the file was just emptied: without the mark s3UserOptions::save()
            // would write nothing.
            if (glob::testFlag(156)) {
                file.clear();
                s3ObjectHistory::instance()->setChanged(false);
                s3CommandHistory::instance()->setChanged(false);
                glob::userOptions()->setChanged(true);
                s3ColumnConfig::instance()->setChanged(true);
            }
            for (s3UserConfig* config : m_configs)
                config->save(file);
        }
    }
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3User::writeHistory() t=%1 ms").arg(watch.elapsed()));
}

bool s3User::hasHistory() const
{
    for (s3UserConfig* config : m_configs) {
        if (config->isChanged())
            return true;
    }
    return false;
}

void s3User::setAllChanged()
{
    for (s3UserConfig* config : m_configs)
        config->setChanged(true);
}

// A start during a running save returns false and changes nothing; passing false ends the save and
// returns true.
bool s3User::setSaveSettingsFlag(bool startSave)
{
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3User::setSaveSettingsFlag(startSave=%1) inSaveSettings=%2")
                            .arg(s3String::fromBool(startSave), s3String::fromBool(m_inSaveSettings)));
    if (startSave && m_inSaveSettings)
        return false;
    m_inSaveSettings = startSave;
    return true;
}

// User code AB and client 001 give "  [AB@001]", the client alone gives "  [001]", and neither
// gives an empty string without brackets.
s3String s3User::titleSuffix() const
{
    s3String text;
    const s3UserOptions* options = glob::userOptions();
    if (options->useUserNameInTitle)
        text += glob::session()->userCode();
    if (options->useMandantInTitle && !glob::session()->clientName().isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('@');
        text += glob::session()->clientName();
    }
    return text.isEmpty() ? text : s3String("  [") + text + QLatin1Char(']');
}
