/*
 * Stores screen positions and single screen settings in a local settings file, in groups that
 * start with the user's settings directory. All access goes through one s3Settings object, which
 * the class owns and reload() replaces. The methods share its current group, so each selects its
 * own before it reads or writes. Without a settings directory, or with an empty key, nothing is
 * read or stored and the result is false.
 */
#include <core/s3assert.h>
#include <core/s3localconfig.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

namespace {
s3String serverName()
{
    return s3User::instance()->settingsDir();
}
} // namespace

s3LocalConfig::s3LocalConfig()
{
    reload();
}

s3LocalConfig::s3LocalConfig(const s3String& fileName) : m_fileName(fileName)
{
    reload();
}

s3LocalConfig::~s3LocalConfig()
{
    delete m_settings;
}

void s3LocalConfig::reload()
{
    // The constructors come here as well, so m_settings has to be null before that first call.
    delete m_settings;
    m_settings = m_fileName.isEmpty() ? new s3Settings(5, s3String("General"))
                                      : new s3Settings(m_fileName, 0, s3String("General"));
}

// With "abc" as the server name, section "list" gives "abc.list". Positions use "abc.pos", a group
// that a section called "pos" would share.
s3String s3LocalConfig::screenSectionName(const s3String& section)
{
    return serverName() + QLatin1Char('.') + section;
}

s3String s3LocalConfig::positionText(const QVector<int>& values)
{
    QStringList parts;
    for (int v : values)
        parts << QString::number(v);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

bool s3LocalConfig::readScreenPosition(const s3String& key, QVector<int>& position)
{
    // The caller's vector has seven elements afterwards even when nothing is read.
    position.resize(7);
    bool ok = false;
    if (!serverName().isEmpty() && !key.isEmpty()) {
        m_settings->beginGroup(serverName() + QStringLiteral(".pos"));
        // Two numbers are enough for success, so a shorter stored position still counts, while
        // writing demands all seven.
        ok = m_settings->readRgb(key, position.data(), 7) >= 2;
    }
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3LocalConfig::readScreenPosition(serverName: '%1', key: '%2', position: '%3'); ok: %4")
                            .arg(serverName(), key, positionText(position), s3String::fromBool(ok)));
    return ok;
}

bool s3LocalConfig::writeScreenPosition(const s3String& key, const QVector<int>& pos)
{
    // data() is passed on with a fixed count of 7, so a shorter vector would be read beyond its
    // end.
    ASSERT(1111, pos.size() == 7);
    bool ok = false;
    if (!serverName().isEmpty() && !key.isEmpty()) {
        m_settings->beginGroup(serverName() + QStringLiteral(".pos"));
        ok = m_settings->writeRgb(key, pos.data(), 7) == 7 && m_settings->sync();
    }
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3LocalConfig::writeScreenPosition(serverName: '%1', key: '%2', position: '%3'); ok: %4")
                            .arg(serverName(), key, positionText(pos), s3String::fromBool(ok)));
    return ok;
}

bool s3LocalConfig::readScreenSetting(const s3String& section, const s3String& key, s3String& value)
{
    // This early exit leaves value untouched. Past it, value is overwritten, and a missing key
    // gives an empty text and false.
    if (section.isEmpty() || key.isEmpty() || serverName().isEmpty())
        return false;
    m_settings->beginGroup(screenSectionName(section));
    value = m_settings->read(key, s3String());
    const bool ok = !value.isEmpty();
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3LocalConfig::readScreenSetting(sectionName: '%1', key: '%2', value: '%3'); ok: %4")
                            .arg(screenSectionName(section), key, value, s3String::fromBool(ok)));
    return ok;
}

bool s3LocalConfig::writeScreenSetting(const s3String& section, const s3String& key, const s3String& value)
{
    if (section.isEmpty() || key.isEmpty() || serverName().isEmpty())
        return false;
    m_settings->beginGroup(screenSectionName(section));
    bool ok = true;
    // An empty text is stored by removing its key, which readScreenSetting() then reports as not
    // found.
    if (value.isEmpty())
        m_settings->remove(key);
    else
        ok = m_settings->writeString(key, value);
    // sync() stands first so that it runs even after a failed writeString(), whose failure still
    // reaches the result.
    ok = m_settings->sync() && ok;
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3LocalConfig::writeScreenSetting(sectionName: '%1', key: '%2', value: '%3'); ok: %4")
                            .arg(screenSectionName(section), key, value, s3String::fromBool(ok)));
    return ok;
}
