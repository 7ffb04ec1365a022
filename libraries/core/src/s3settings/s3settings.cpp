/*
 * Reads and writes INI files through QSettings, if asked on a working copy in the temp directory.
 * loadFile() keeps the original path in m_fileOrig and the path in use in m_file; sync() and
 * close() copy changes from m_file back to m_fileOrig unless the original is read-only. The typed
 * readers end in read() and the typed writers in writeVariant(), which sets the m_changed mark
 * that the copying back depends on. The static functions manage process-wide folders and file
 * names, which have to be set before loadFile(int) builds a path from them.
 */
#include <core/s3assert.h>
#include <core/s3crashreporter.h>
#include <core/s3messagedictionary.h>
#include <core/s3osversion.h>
#include <core/s3appidentity.h>
#include <core/s3file.h>
#include <core/s3settings.h>
#include <core/s3stringtokenizer.h>
#include <core/s3systemqueries.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include "coreutil/localstrings_p.h"
#include "s3settings/s3settingsprivate.h"

#include <platform/knownfolders.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QDateTime>
#include <QSettings>

namespace {
// Process-wide values behind the static functions. mainIniOverride wins over mainFileName, which
// is only a cache that mainFileName() fills at its first call.
struct Globals
{
    s3String mainIniOverride;
    s3String mainFileName;
    s3String localSettingsDir;
    s3String guiDir;
};

Globals& globals()
{
    // Held by pointer so that no static destructor removes the values while an s3Settings object
    // may still need them at exit.
    static auto* g = new Globals;
    return *g;
}

void trace(const s3String& text)
{
    if (glob::testFlag(120))
        s3TestausProxy::instance()->write(text);
}

s3String fileError(const QFileDevice& file)
{
    return s3Literal("%1\n\n%2").arg(file.errorString(), file.fileName());
}

// Replaces target by a copy of source in one step: a failed copy leaves the target as it was.
bool copyOver(const QString& source, const QString& target, s3String* errorText)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *errorText = fileError(in);
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *errorText = fileError(out);
        return false;
    }
    const QByteArray bytes = in.readAll();
    // readAll() returns whatever it got even after a read error, so the error state has to be
    // checked before the bytes may replace the target.
    if (in.error() != QFileDevice::NoError) {
        *errorText = fileError(in);
        out.cancelWriting();
        return false;
    }
    // QSaveFile collects the bytes in a temporary file and puts it in the target's place only in
    // commit(). A short write, for example on a full disk, returns before that.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        *errorText = fileError(out);
        return false;
    }
    errorText->clear();
    return true;
}

QString fileNamePart(const QString& path)
{
    return QFileInfo(path).fileName();
}
} // namespace

s3Settings::s3Settings() = default;

s3Settings::s3Settings(const s3String& fileName, int flags, const s3String& group)
{
    // The file comes first: beginGroup() does nothing as long as there is no QSettings object.
    loadFile(fileName, flags);
    beginGroup(group);
}

s3Settings::s3Settings(int scope, const s3String& group)
{
    loadFile(scope);
    beginGroup(group);
}

s3Settings::~s3Settings()
{
    close();
}

void s3Settings::close()
{
    // The order matters. Deleting the QSettings object writes pending changes to m_file, and only
    // then can updateOrigFile() copy a complete file back. That call in turn needs m_file,
    // m_fileOrig, m_flags and m_changed, so they are reset after it.
    delete m_settings;
    m_settings = nullptr;
    updateOrigFile();
    m_scope = 0;
    m_flags = 0;
    m_file.clear();
    m_fileOrig.clear();
    m_errorString.clear();
    m_loaded = false;
    m_changed = false;
}

// Opens a file and returns true only if it existed and could be used. A missing file without
// readOnlyOrig gives false too, but the object then works on a new file and can be read and
// written. With readOnlyOrig a missing file leaves no QSettings object, and reads give their
// defaults.
bool s3Settings::loadFile(const s3String& fileName, int flags)
{
    // Has to be read before close() deletes the QSettings object. A reload thus stays in the group
    // that was selected before.
    const s3String rememberedGroup = m_settings ? group() : s3String();
    bool fileOk = false;
    bool copyFailed = false;
    close();
    if (!fileName.isEmpty()) {
        m_scope = 1;
        m_flags = flags;
        m_fileOrig = QFileInfo(localstr::toSlashes(fileName)).absoluteFilePath();
        m_file = m_fileOrig;
        s3File probe(m_fileOrig);
        if (probe.open(QIODevice::ReadOnly)) {
            fileOk = true;
            probe.close();
        } else if (flags & readOnlyOrig) {
            m_errorString = probe.errorText(QFileDevice::OpenError);
        }
        if (fileOk && (flags & (copyToTempDir | CopyToTempDirForce)))
            copyFailed = !makeWorkingCopy();
        if (!copyFailed && (fileOk || !(flags & readOnlyOrig))) {
            m_settings = new QSettings(m_file, QSettings::IniFormat);
            m_settings->setIniCodec("UTF-8");
            bool ok = true;
            if (!fileOk) {
                // A new file gets its version at once, so the next load does not take it for an
                // old one that needs converting.
                writeFormatVersion();
            } else if (formatVersion() < 2) {
                ok = false;
                // True only if the read-only original itself is in use. A working copy may be
                // converted even with readOnlyOrig, since the original is not touched by that.
                const bool checkOnly = m_file == m_fileOrig && (flags & readOnlyOrig);
                // Taken before updateFormat() can rewrite the file, as the comparison below needs
                // the old stamp.
                const QDateTime readStamp = QFileInfo(m_file).lastModified();
                if (s3SettingsPrivate::updateFormat(m_file, checkOnly, false, &ok, &m_errorString)) {
                    // QSettings keeps what it parsed while size and time stamp look
                    // unchanged, and a conversion can keep the size within one clock
                    // tick: give the new file a stamp of its own, then read it afresh.
                    delete m_settings;
                    if (QFileInfo(m_file).lastModified() == readStamp) {
                        QFile converted(m_file);
                        if (converted.open(QIODevice::ReadWrite))
                            converted.setFileTime(readStamp.addSecs(1), QFileDevice::FileModificationTime);
                    }
                    m_settings = new QSettings(m_file, QSettings::IniFormat);
                    m_settings->setIniCodec("UTF-8");
                    writeFormatVersion();
                    m_settings->sync();
                } else if (ok && !checkOnly) {
                    writeFormatVersion();
                }
            }
            if (ok) {
                m_settings->setIniCodec("UTF-8");
                beginGroup(rememberedGroup);
            } else {
                delete m_settings;
                m_settings = nullptr;
                fileOk = false;
            }
        }
    }
    trace(s3Literal("s3Settings::loadFile(this=%1, filename='%2', copyToTempDir=%3, CopyToTempDirForce=%4, readOnlyOrig=%5): fileOk=%6 copyToTempDirFailed=%7 m_errorString=%8")
              .arg(s3String::hex(this), m_file, s3String::fromBool(flags & copyToTempDir),
                   s3String::fromBool(flags & CopyToTempDirForce), s3String::fromBool(flags & readOnlyOrig),
                   s3String::fromBool(fileOk), s3String::fromBool(copyFailed), m_errorString));
    m_loaded = fileOk && !copyFailed;
    return m_loaded;
}

// Loads one of the fixed files by number. 2 and 4 mean the same main INI file, but with 4 read()
// also looks for missing keys in file 3, vozugui.cfg. These three are read through a working copy
// and not written back. 5 is the user's local file.
bool s3Settings::loadFile(int scope)
{
    const Globals& g = globals();
    s3String name;
    int flags = copyToTempDir | readOnlyOrig;
    switch (scope) {
    case 2:
    case 4:
        name = g.mainIniOverride.isEmpty() ? mainFileName() : g.mainIniOverride;
        if (glob::testFlag(407))
            name = "core-test/" + name;
        name = s3FilePathInDir(g.guiDir, name);
        break;
    case 3:
        name = s3FilePathInDir(g.guiDir, "vozugui.cfg");
        break;
    case 5:
        name = s3FilePathInDir(localSettingsDir(), localFileName());
        // Without flags the local file is used directly, changes are written into it, and it is
        // created when missing.
        flags = 0;
        break;
    default:
        ASSERT(1111, false);
        return false;
    }
    const bool loaded = loadFile(name, flags);
    // Set after the call, because loadFile() resets the scope in close() and then enters 1 for a
    // file given by name.
    m_scope = scope;
    return loaded;
}

// Switches m_file to a copy in the temp directory: "dir/x.ini" becomes "_x.ini" there. On failure
// m_file keeps its value and loadFile() creates no QSettings object. With test flag 159 the result
// is true without a copy, so the original stays in use.
bool s3Settings::makeWorkingCopy()
{
    if (glob::testFlag(159))
        return true;
    m_errorString.clear();
    if (glob_file_tempDir.isEmpty()) {
        trace(s3Literal("s3Settings::copyToTempDir(this=%1) failed [glob_file_tempDir.isEmpty() == true], file='%2'")
                  .arg(s3String::hex(this), m_file));
        return false;
    }
    const QString copy = QFileInfo(s3FilePathInDir(glob_file_tempDir, "_" + fileNamePart(m_fileOrig)))
                             .absoluteFilePath();
    const bool existed = QFileInfo(copy).isFile();
    bool ok = true;
    // An existing copy is reused only if the original is read-only and CopyToTempDirForce is not
    // set. In the other cases the original is copied again, over any older copy.
    if (!(existed && !(m_flags & CopyToTempDirForce) && (m_flags & readOnlyOrig)))
        ok = copyOver(m_fileOrig, copy, &m_errorString);
    if (ok)
        m_file = copy;
    const s3String detail = ok ? s3Literal("localCopyExistsAlready = %1 localCopyExistsAfterCopy = %2")
                                     .arg(s3String::fromBool(existed), s3String::fromBool(QFileInfo(copy).isFile()))
                               : "errorString = " + m_errorString;
    trace(s3Literal("s3Settings::copyToTempDir(this=%1): %2, fileOrig='%3' file='%4' readOnlyOrig=%5 -> %6")
              .arg(s3String::hex(this), detail, m_fileOrig, m_file,
                   s3String::fromBool(m_flags & readOnlyOrig), s3String::fromBool(ok)));
    return ok;
}

// Writes in two stages: QSettings saves to m_file, then updateOrigFile() carries the result on to
// the original. The result is true only if both succeed.
bool s3Settings::sync()
{
    if (!m_settings)
        return false;
    m_settings->sync();
    const bool ok = m_settings->status() == QSettings::NoError;
    return updateOrigFile() && ok;
}

bool s3Settings::updateOrigFile()
{
    // Nothing to copy counts as success: no change, no file, a read-only original, or work done
    // directly on the original.
    if (!m_changed || m_file.isEmpty() || (m_flags & readOnlyOrig) || m_fileOrig == m_file)
        return true;
    s3String error;
    const bool ok = copyOver(m_file, m_fileOrig, &error);
    trace(s3Literal("s3Settings::updateOrigFile(this=%1) s3File::copy('%2', '%3'): %4 (%5)")
              .arg(s3String::hex(this), m_file, m_fileOrig, s3String::fromBool(ok), ok ? s3String("ok") : error));
    return ok;
}

s3String s3Settings::group() const
{
    if (!m_settings)
        return s3String();
    const QString g = m_settings->group();
    // QSettings keeps keys without a group in the section [General] but calls their group "". This
    // name stands for it outside, and beginGroup() turns it back.
    return g.isEmpty() ? s3String("General") : s3String(g);
}

void s3Settings::beginGroup(const s3String& name)
{
    if (!m_settings)
        return;
    // QSettings nests groups, so a second beginGroup("b") inside "a" would select "a/b". Leaving
    // all groups first makes each name count from the top.
    while (!m_settings->group().isEmpty())
        m_settings->endGroup();
    if (!name.isEmpty() && name.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0)
        m_settings->beginGroup(name);
}

QStringList s3Settings::childKeys() const
{
    if (!m_settings)
        return {};
    // At the top level allKeys() would also list the keys of all other groups as "group/key", so
    // only the direct keys are taken there. Inside a group the keys of its subgroups are included.
    return m_settings->group().isEmpty() ? m_settings->childKeys() : m_settings->allKeys();
}

bool s3Settings::hasGroupKeys() const
{
    return m_settings && !childKeys().isEmpty();
}

QStringList s3Settings::childGroups() const
{
    if (!m_settings)
        return {};
    // The groups can only be listed from the top level, so the current group is left for a moment
    // and selected again below. The caller sees no change.
    const QString saved = m_settings->group();
    while (!m_settings->group().isEmpty())
        m_settings->endGroup();
    QStringList groups = m_settings->childGroups();
    // QSettings does not report keys without a group as a group of their own, so the name is added
    // by hand when there are such keys.
    if (!m_settings->childKeys().isEmpty())
        groups << QStringLiteral("General");
    if (!saved.isEmpty())
        m_settings->beginGroup(saved);
    return groups;
}

bool s3Settings::contains(const s3String& key) const
{
    if (key.isEmpty() || !m_settings || !hasGroupKeys())
        return false;
    return m_settings->contains(key);
}

s3String s3Settings::read(const s3String& key, const s3String& defValue) const
{
    // A key missing in the main INI file is looked up in the same group of vozugui.cfg, which is
    // loaded for this one query. That object has scope 3, so the call does not repeat itself. An
    // empty key skips this and gives the default.
    if (m_scope == 4 && !key.isEmpty() && !contains(key)) {
        const s3Settings config(3, group());
        return config.read(key, defValue);
    }
    if (!m_settings || key.isEmpty())
        return defValue;
    const QVariant v = m_settings->value(key);
    s3String result;
    if (!v.isValid())
        result = defValue;
    else if (v.type() == QVariant::StringList)
        result = v.toStringList().join(QStringLiteral(", "));
    else if (v.canConvert<QString>())
        result = v.toString();
    trace(s3Literal("s3Settings::read(this=%1, key='%2' defValue='%3') file='%4' section='%5' --> value='%6' typeName='%7'")
              .arg(s3String::hex(this), key, defValue, fileNamePart(m_file), group(),
                   v.isValid() ? result : s3String("(QVariant::Invalid)"),
                   v.isValid() ? QString::fromLatin1(v.typeName()) : QString()));
    return result;
}

int s3Settings::readInt(const s3String& key, int defValue) const
{
    // Base 0 follows the C notation: "16" and "0x10" both give 16, and "010" gives 8. Text that is
    // no number gives 0, not defValue.
    return read(key, QString::number(defValue)).toInt(nullptr, 0);
}

bool s3Settings::readBool(const s3String& key, bool defValue) const
{
    return read(key, s3String::fromBool(defValue)).toBool();
}

// Reads up to maxCount numbers and returns how many tokens were taken. A token that is no number
// still counts but leaves its place in values as it was, so the caller has to fill the array
// first: with zeros in it, "10, x, 30" gives 10, 0, 30 and the result 3.
int s3Settings::readRgb(const s3String& key, int* values, int maxCount) const
{
    s3StringTokenizer tokens(read(key, s3String()), ", \t");
    int taken = 0;
    while (taken < maxCount) {
        const s3String token = tokens.nextToken();
        if (token.isEmpty())
            break;
        bool ok = false;
        const int n = token.toInt(&ok, 0);
        if (ok)
            values[taken] = n;
        ++taken;
    }
    return taken;
}

// Tries the name as a colour name, then as a key with three numbers. A single token is taken as a
// further name or key: if "a" holds "b" and "b" holds "1, 2, 3", the second pass returns that
// colour. Three passes allow two such steps, which also ends keys that point at each other.
QColor s3Settings::readColor(const s3String& key, const QColor& defValue) const
{
    s3String name = key;
    for (int pass = 0; pass < 3; ++pass) {
        if (name.isEmpty())
            return defValue;
        const QColor named = s3ColorFromName(name);
        if (named.isValid())
            return named;
        int values[3] = {0, 0, 0};
        const int n = readRgb(name, values, 3);
        if (n == 3)
            return QColor(values[0], values[1], values[2], 255);
        if (n != 1)
            return defValue;
        name = read(name, s3String());
    }
    return defValue;
}

s3ColorGradient s3Settings::readColorGradient(const s3String& key, const s3ColorGradient& defValue) const
{
    s3String name = key;
    for (int pass = 0; pass < 5; ++pass) {
        if (name.isEmpty())
            return defValue;
        const QColor named = s3ColorFromName(name);
        if (named.isValid())
            return s3ColorGradient(named);
        // Room for ten stops of four values each (red, green, blue, position) and one direction
        // value at the end. From the second stop on, a position that is left out counts as 100;
        // the first one counts as 0.
        int values[41] = {};
        for (int i = 7; i < 41; i += 4)
            values[i] = 100;
        const int n = readRgb(name, values, 41);
        // Adding 1 lets the last stop do without its position. Three numbers give one stop; seven
        // give two, the second at 100; nine also give two, and the ninth value, if not 0, makes
        // the gradient horizontal.
        const int groups = (n + 1) / 4;
        if (groups > 0) {
            s3ColorGradient gradient;
            for (int i = 0; i < groups; ++i)
                gradient.addColor(QColor(values[4 * i], values[4 * i + 1], values[4 * i + 2], 255), values[4 * i + 3]);
            if (4 * groups < 41 && values[4 * groups] != 0)
                gradient.setHorizontal();
            return gradient;
        }
        // As in readColor(), a single token is followed as the next name or key; here five passes
        // are the limit. Two numbers are neither a stop nor a reference and give the default.
        if (n != 1)
            return defValue;
        name = read(name, s3String());
    }
    return defValue;
}

// Builds the key of the variant for the running system, the plain key followed by a dot and the
// compact system name. An empty result tells the callers to use the plain key only.
s3String s3Settings::osKey(const s3String& key) const
{
    const s3String& compact = s3OSVersion::compactName();
    if (key.isEmpty() || compact.isEmpty())
        return s3String();
    return key + "." + compact;
}

s3String s3Settings::readString(const s3String& key, const s3String& defValue) const
{
    const s3String value = read(key, defValue);
    const s3String variant = osKey(key);
    // The plain value serves as the default for the variant, so the system's own entry wins and
    // the common one applies where it is missing. readIntOs() and readBoolOs() work the same way.
    return variant.isEmpty() ? value : read(variant, value);
}

int s3Settings::readIntOs(const s3String& key, int defValue) const
{
    const int value = readInt(key, defValue);
    const s3String variant = osKey(key);
    return variant.isEmpty() ? value : readInt(variant, value);
}

bool s3Settings::readBoolOs(const s3String& key, bool defValue) const
{
    const bool value = readBool(key, defValue);
    const s3String variant = osKey(key);
    return variant.isEmpty() ? value : readBool(variant, value);
}

QColor s3Settings::readColorOs(const s3String& key, const QColor& defValue) const
{
    const s3String variant = osKey(key);
    // Here the key is chosen before reading, because the value of the plain key may itself be a
    // reference that readColor() has to follow.
    return readColor(!variant.isEmpty() && contains(variant) ? variant : key, defValue);
}

int s3Settings::readRgbOs(const s3String& key, int* values, int maxCount) const
{
    const s3String variant = osKey(key);
    return readRgb(!variant.isEmpty() && contains(variant) ? variant : key, values, maxCount);
}

s3ColorGradient s3Settings::readColorGradientOs(const s3String& key, const s3ColorGradient& defValue) const
{
    const s3String variant = osKey(key);
    return readColorGradient(!variant.isEmpty() && contains(variant) ? variant : key, defValue);
}

bool s3Settings::writeVariant(const s3String& key, const QVariant& value)
{
    if (!m_settings || key.isEmpty())
        return false;
    // The value first goes into the memory of QSettings. The original file gets it through sync()
    // or close(), and with a working copy only because m_changed is set.
    m_settings->setValue(key, value);
    m_changed = true;
    const QString text = value.type() == QVariant::StringList ? value.toStringList().join(QStringLiteral(", "))
                                                              : value.toString();
    trace(s3Literal("s3Settings::writeVariant(this=%1, key='%2', value='%3', file='%4', section='%5')")
              .arg(s3String::hex(this), key, text, fileNamePart(m_file), group()));
    return true;
}

bool s3Settings::writeString(const s3String& key, const s3String& value)
{
    return writeVariant(key, QVariant(QString(value)));
}

bool s3Settings::writeInt(const s3String& key, int value)
{
    return writeVariant(key, value);
}

bool s3Settings::writeBool(const s3String& key, bool value)
{
    return writeInt(key, value ? 1 : 0);
}

// Stored as a list, which QSettings writes with commas and read() joins again, so readRgb() gets
// the same numbers back. The result is 0 if nothing could be written.
int s3Settings::writeRgb(const s3String& key, const int* values, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString::number(values[i]);
    return writeVariant(key, list) ? count : 0;
}

bool s3Settings::writeColor(const s3String& key, const QColor& value)
{
    // Only red, green and blue are stored; the alpha value is lost, and readColor() returns such a
    // colour with 255.
    const int rgb[3] = {value.red(), value.green(), value.blue()};
    return writeRgb(key, rgb, 3) == 3;
}

// One call for both directions: with save the variable goes to the file, otherwise the file's
// value or the default goes to the variable. Reading always returns true, so the result tells
// something only when saving. transferInt() and transferBool() follow the same pattern.
bool s3Settings::transferString(s3String& value, bool save, const s3String& key, const s3String& defValue)
{
    if (save)
        return writeString(key, value);
    value = read(key, defValue);
    return true;
}

bool s3Settings::transferInt(int& value, bool save, const s3String& key, int defValue)
{
    if (save)
        return writeInt(key, value);
    value = readInt(key, defValue);
    return true;
}

bool s3Settings::transferBool(bool& value, bool save, const s3String& key, bool defValue)
{
    if (save)
        return writeBool(key, value);
    value = readBool(key, defValue);
    return true;
}

void s3Settings::remove(const s3String& key)
{
    if (!m_settings || key.isEmpty() || !hasGroupKeys())
        return;
    m_settings->remove(key);
    m_changed = true;
}

void s3Settings::clearGroup()
{
    if (!m_settings || !hasGroupKeys())
        return;
    // At the top level remove("") would delete the whole file's entries, other groups included, so
    // the keys without a group are removed one by one. Inside a group it deletes just that group.
    if (m_settings->group().isEmpty()) {
        for (const QString& key : m_settings->childKeys())
            m_settings->remove(key);
    } else {
        m_settings->remove(QString());
    }
    m_changed = true;
}

void s3Settings::clear()
{
    if (!m_settings)
        return;
    m_settings->clear();
    m_changed = true;
    // clear() removes the version entry along with everything else. Without a new one the next
    // load would read version 0 and start a conversion.
    writeFormatVersion();
}

int s3Settings::formatVersion()
{
    if (!m_settings)
        return 0;
    // group() gives "General" for the top level and beginGroup() leads back there, so this pair
    // restores any selected group. A file without the entry counts as version 0.
    const s3String saved = group();
    beginGroup("version");
    const int version = m_settings->value(QStringLiteral("format"), 0).toString().toInt(nullptr, 0);
    beginGroup(saved);
    return version;
}

void s3Settings::writeFormatVersion()
{
    if (!m_settings)
        return;
    const s3String saved = group();
    beginGroup("version");
    writeInt("format", 2);
    beginGroup(saved);
}

// Describes the most useful level: the original file's path if nothing was loaded, the list of
// groups if the current group has no keys, otherwise the group and its keys.
s3String s3Settings::contentsDescription() const
{
    if (!m_loaded)
        return s3Literal("%1:\n%2").arg(s3GetMessageText(25), origFileName());
    if (!hasGroupKeys())
        return s3Literal("%1:\n%2").arg(s3GetMessageText(3682), childGroups().join(QStringLiteral("; ")));
    return s3Literal("%1:\n%2").arg(s3GetMessageText(3681), group()) + "\n\n" + s3Literal("%1:\n%2").arg(s3GetMessageText(2448), childKeys().join(QStringLiteral("; ")));
}

// The choice is made once and kept until resetMainFileName(). The file is looked for relative to
// the current directory, so that has to be right at the first call. Only the bare name is
// returned; loadFile(int) adds the folder.
s3String s3Settings::mainFileName()
{
    Globals& g = globals();
    if (g.mainFileName.isEmpty()) {
        const QString folder = glob::testFlag(407) ? QStringLiteral("core-test/") : QString();
        g.mainFileName = QFileInfo::exists(folder + QStringLiteral("vozugui.ini")) ? s3String("vozugui.ini")
                                                                                   : s3String("winvyx.ini");
    }
    return g.mainFileName;
}

void s3Settings::resetMainFileName()
{
    globals().mainFileName.clear();
}

s3String s3Settings::localFileName()
{
    const s3AppIdentity* identity = glob::appIdentity();
    return identity->isActive() ? identity->name() + "localn.ini" : s3String("vozuguilocaln.ini");
}

s3String s3Settings::localSettingsDir()
{
    return globals().localSettingsDir;
}

QStringList s3Settings::localSettingsKeywords()
{
    return {QStringLiteral("local_appdata"), QStringLiteral("appdata"), QStringLiteral("common_appdata")};
}

void s3Settings::setMainIniOverride(const s3String& fileName)
{
    globals().mainIniOverride = fileName;
}

void s3Settings::setGuiDir(const s3String& dir)
{
    globals().guiDir = dir;
}

// Finds and creates the folder for the local settings. A keyword starts a chain in which each
// folder that cannot be found leads to the next: local_appdata, appdata, common_appdata. An empty
// setting starts at the front, and any other text is itself the folder. Without a folder *fatal is
// set; if only the local file cannot be opened, the result is false but *fatal stays false.
bool s3Settings::initLocalSettingsDir(const s3String& setting, bool* fatal, s3String* errorText)
{
    *fatal = false;
    errorText->clear();
    if (glob::testFlag(406)) {
        globals().localSettingsDir = s3TempFilePath("local_settings");
        s3NoteErrorReportPlace();
        return true;
    }
    s3String mode = setting;
    bool ok = true;
    bool handled = false;
    s3String dir;
    if (mode == "local_appdata" || setting.isEmpty()) {
        if (!s3GetKnownFolderPath(&dir, FOLDERID_LocalAppData, true))
            mode = "appdata";
        handled = true;
    }
    if (mode == "appdata") {
        if (!s3GetKnownFolderPath(&dir, FOLDERID_RoamingAppData, true))
            mode = "common_appdata";
        handled = true;
    }
    if (mode == "common_appdata") {
        if (!s3GetKnownFolderPath(&dir, FOLDERID_ProgramData, true)) {
            ok = false;
            *fatal = true;
            *errorText = s3GetMessageText(1683) + "\n\n" + s3Literal("<%1>").arg(setting.isEmpty() ? s3String("local_appdata") : setting);
        }
        handled = true;
    }
    // Only the system folders get the organization name appended. This has to happen before a
    // folder given as the setting is taken over below, which is used as it stands.
    if (!dir.isEmpty())
        dir = s3FilePathInDir(dir, QCoreApplication::organizationName());
    if (!handled)
        dir = setting;
    if (!dir.isEmpty()) {
        if (!s3CreateDirectory(dir, errorText)) {
            ok = false;
            *fatal = true;
        }
        if (ok) {
            s3File local(s3FilePathInDir(dir, localFileName()));
            // Append creates a missing file and keeps the contents of an existing one, so this
            // tests write access without changing any settings.
            if (!local.open(QIODevice::WriteOnly | QIODevice::Append)) {
                *errorText = local.errorText(QFileDevice::OpenError);
                ok = false;
            }
        }
    }
    globals().localSettingsDir = localstr::toSlashes(dir);
    // The error reports go into this folder.
    s3NoteErrorReportPlace();
    return ok;
}

// Puts the main file's current name in place of the old one. As long as winvyx.ini itself is the
// main file, the text comes back unchanged.
s3String s3Settings::replaceOldFileName(const s3String& text)
{
    return QString(text).replace(QLatin1String("winvyx.ini"), mainFileName());
}

bool s3Settings::checkFormat(const s3String& fileName, s3String* errorText)
{
    errorText->clear();
    bool ok = false;
    // The answer is in ok; the return value, by which loadFile() decides whether to read the file
    // again, does not matter here.
    s3SettingsPrivate::updateFormat(fileName, true, true, &ok, errorText);
    return ok;
}
