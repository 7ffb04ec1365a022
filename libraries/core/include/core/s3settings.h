#pragma once

#include <core/s3colorgradient.h>
#include <core/s3string.h>

#include <QColor>
#include <QStringList>
#include <QVariant>

class QSettings;

// One ini file of the system: the main ini, the read-only configuration, the
// user's local file, a white-label file, a user file of the server. Reads
// never fail (a missing key gives the default); every file written carries
// "[version] format=2", and files of an older format are converted once.
class s3Settings
{
public:
    enum CopyFlags { copyToTempDir = 1,
                     CopyToTempDirForce = 2,
                     readOnlyOrig = 4 };

    s3Settings();
    s3Settings(const s3String& fileName, int flags, const s3String& group);
    s3Settings(int scope, const s3String& group);
    virtual ~s3Settings();
    Q_DISABLE_COPY(s3Settings)

    bool loadFile(const s3String& fileName, int flags);
    // 2 main ini, 3 configuration file, 4 main ini backed by the configuration, 5 local file.
    bool loadFile(int scope);

    bool isLoaded() const { return m_loaded; }
    s3String errorString() const { return m_errorString; }
    s3String fileName() const { return m_file; }
    s3String origFileName() const { return m_fileOrig; }
    bool isChanged() const { return m_changed; }
    bool hasWorkingCopy() const { return m_file != m_fileOrig; }
    int scope() const { return m_scope; }
    bool updateOrigFile();

    s3String group() const;
    void beginGroup(const s3String& name);
    QStringList childKeys() const;
    bool hasGroupKeys() const;
    QStringList childGroups() const;
    bool contains(const s3String& key) const;

    s3String read(const s3String& key, const s3String& defValue) const;
    int readInt(const s3String& key, int defValue) const;
    bool readBool(const s3String& key, bool defValue) const;
    int readRgb(const s3String& key, int* values, int maxCount) const;
    QColor readColor(const s3String& key, const QColor& defValue) const;
    s3ColorGradient readColorGradient(const s3String& key, const s3ColorGradient& defValue) const;
    s3String readString(const s3String& key, const s3String& defValue) const;
    int readIntOs(const s3String& key, int defValue) const;
    bool readBoolOs(const s3String& key, bool defValue) const;
    QColor readColorOs(const s3String& key, const QColor& defValue) const;
    int readRgbOs(const s3String& key, int* values, int maxCount) const;
    s3ColorGradient readColorGradientOs(const s3String& key, const s3ColorGradient& defValue) const;

    bool writeVariant(const s3String& key, const QVariant& value);
    bool writeString(const s3String& key, const s3String& value);
    bool writeInt(const s3String& key, int value);
    bool writeBool(const s3String& key, bool value);
    int writeRgb(const s3String& key, const int* values, int count);
    bool writeColor(const s3String& key, const QColor& value);
    bool transferString(s3String& value, bool save, const s3String& key, const s3String& defValue);
    bool transferInt(int& value, bool save, const s3String& key, int defValue);
    bool transferBool(bool& value, bool save, const s3String& key, bool defValue);
    void remove(const s3String& key);
    void clearGroup();
    void clear();
    // Writes what was set to the file now (and over the original when there is a
    // working copy), not only when the object goes; true when the file was written.
    bool sync();

    int formatVersion();
    void writeFormatVersion();
    s3String contentsDescription() const;

    static s3String mainFileName();
    static void resetMainFileName();
    static s3String localFileName();
    static s3String localSettingsDir();
    static QStringList localSettingsKeywords();
    static bool initLocalSettingsDir(const s3String& setting, bool* fatal, s3String* errorText);
    static s3String replaceOldFileName(const s3String& text);
    static bool checkFormat(const s3String& fileName, s3String* errorText);

    // Process-wide start-up values: the file of the "-ini" option and the
    // folder of the standard files (empty: the working directory).
    static void setMainIniOverride(const s3String& fileName);
    static void setGuiDir(const s3String& dir);

private:
    void close();
    bool makeWorkingCopy();
    s3String osKey(const s3String& key) const;

    int m_scope = 0;
    int m_flags = 0;
    s3String m_file;
    s3String m_fileOrig;
    s3String m_errorString;
    bool m_loaded = false;
    bool m_changed = false;
    QSettings* m_settings = nullptr;
};
