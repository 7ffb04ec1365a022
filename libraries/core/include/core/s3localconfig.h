#pragma once

#include <core/s3string.h>
#include <core/s3userconfig.h>

#include <QVector>

class s3Settings;

// Window positions and screen settings on the user's own machine, in
// sections of the local settings file named after the server chosen at login.
// Every write goes through to the file at once: the object lives to the end of
// the process, and a crash or kill must not lose where a closed window stood.
class s3LocalConfig : public s3Singleton<s3LocalConfig>
{
public:
    // The local settings file.
    s3LocalConfig();
    // Another file in its place (a test's own).
    explicit s3LocalConfig(const s3String& fileName);
    virtual ~s3LocalConfig();
    Q_DISABLE_COPY(s3LocalConfig)

    void reload();
    bool readScreenPosition(const s3String& key, QVector<int>& position);
    bool writeScreenPosition(const s3String& key, const QVector<int>& position);
    bool readScreenSetting(const s3String& section, const s3String& key, s3String& value);
    bool writeScreenSetting(const s3String& section, const s3String& key, const s3String& value);

    static s3String screenSectionName(const s3String& section);
    static s3String positionText(const QVector<int>& values);

private:
    s3String m_fileName;
    s3Settings* m_settings = nullptr;
};
