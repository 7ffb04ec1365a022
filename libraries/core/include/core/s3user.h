#pragma once

#include <core/s3string.h>
#include <core/s3userconfig.h>

#include <QList>

// The logged-in user's configuration file: lets every per-user configuration
// load or save itself from the file that the server keeps for the user, and
// arbitrates the saves.
class s3User : public s3Singleton<s3User>
{
public:
    s3User();
    virtual ~s3User() = default;
    Q_DISABLE_COPY(s3User)

    void readHistory(const s3String& path);
    void writeHistory(const s3String& path);
    bool hasHistory() const;
    void setAllChanged();
    virtual bool setSaveSettingsFlag(bool startSave);
    void startSaving() { m_saving = true; }
    void endSaving() { m_saving = false; }
    bool isSaving() const { return m_saving; }
    s3String settingsDir() const { return m_settingsDir; }
    void setSettingsDir(const s3String& name) { m_settingsDir = name; }
    s3String titleSuffix() const;
    void reset();

private:
    bool m_saving = false;
    bool m_inSaveSettings = false;
    s3String m_settingsDir;
    QList<s3UserConfig*> m_configs;
};
