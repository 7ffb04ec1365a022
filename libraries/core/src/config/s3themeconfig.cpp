/*
 * Holds the colours, numbers and texts of the current theme and answers lookups by id. clear()
 * fills three tables with defaults, init() finds out which settings group applies, and load()
 * reads that group over the defaults. A lookup then weighs the loaded value against the user's
 * options and, for colours and texts, falls back to a related id when the value is unusable. The
 * free functions at the end ask one shared object, which gives defaults until init() or load() has
 * run.
 */
#include <core/s3themeconfig.h>

#include <core/s3color.h>
#include <core/s3language.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include <QGuiApplication>
#include <QPalette>

#ifndef WINVYX_DEFAULT_LOGO_URL
// A build can define its own address beforehand. logoURL() returns this one when neither the theme
// nor the settings file names any.
#define WINVYX_DEFAULT_LOGO_URL "https://www.example.com/"
#endif

namespace {

// Pads to two digits for the trace, so 7 becomes "07"; longer numbers stay whole.
s3String twoDigits(int id)
{
    return QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
}

// An invalid colour of an id falls back to a related id: the read-only field
// to the field less 16 per channel, the toolbars' texts to the default
// toolbar's, and their icons to their texts.
int fallbackOf(int id)
{
    switch (id) {
    case colorToolBar1ButtonTextNormal:
    case colorToolBar2ButtonTextNormal:
    case colorToolBarTableButtonTextNormal: return colorToolBarDefaultButtonTextNormal;
    case colorToolBar1ButtonTextDisabled:
    case colorToolBar2ButtonTextDisabled:
    case colorToolBarTableButtonTextDisabled: return colorToolBarDefaultButtonTextDisabled;
    case colorToolBar1ButtonTextActive:
    case colorToolBar2ButtonTextActive:
    case colorToolBarTableButtonTextActive: return colorToolBarDefaultButtonTextActive;
    default: break;
    }
    // Three toolbars with three states each make nine ids, and the icon ids lie nine above the
    // text ids they belong to. Reordering or extending these ids in the enumeration breaks this
    // subtraction.
    if (id >= colorToolBar1ButtonIconNormal && id <= colorToolBarTableButtonIconActive)
        return id - 9;
    return -1;
}

// An empty icon-set name or marked suffix takes the general one.
int stringFallbackOf(int id)
{
    switch (id) {
    case nameButtonIconSet:
    case nameObjectSearchIconSet:
    case nameCommandOverviewIconSet:
    case nameVozuIconsIconSet: return nameIconSet;
    case suffixButtonIconModeMarked: return suffixButtonIconModeNormal;
    default: return -1;
    }
}

// The logo address found for one locale, so that logoURL() reads the settings file again only when
// the locale changes.
struct LogoUrlCache
{
    s3String locale;
    s3String address;
};

} // namespace

s3ThemeConfig::s3ThemeConfig()
{
    clear();
}

// Puts back every entry with its default as its value. The defaults partly come from the
// application's palette at the time of this call, so a later palette change shows only after
// another clear().
void s3ThemeConfig::clear()
{
    m_sectionName.clear();
    m_colors.clear();
    m_numbers.clear();
    m_strings.clear();
    m_forceTheme = false;
    m_logoName.clear();
    m_logoURL.clear();

    const QPalette palette = QGuiApplication::palette();
    s3UserOptions* options = glob::userOptions();
    // The S3_THEME lists are expanded inside this function, so their default expressions can use
    // these short helpers and constants by name. Renaming one here can break the lists.
    auto Palette = [&](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
    auto Rgb = [](int r, int g, int b) { return QColor(r, g, b); };
    auto Named = [](const char* name) { return s3ColorFromName(QString::fromLatin1(name)); };
    const QColor Invalid;
    const QPalette::ColorRole Button = QPalette::Button, Base = QPalette::Base, Dark = QPalette::Dark,
                              ButtonText = QPalette::ButtonText;
// Pastes the option's name onto a prefix: useChartBkgndColor becomes the address of that user
// option, and none becomes a null pointer. An option newly used in the lists needs its own define
// here.
#define S3_OPTION(option) S3_OPTION_##option
#define S3_OPTION_none nullptr
#define S3_OPTION_useDialogBkgndColor &options->useDialogBkgndColor
#define S3_OPTION_useToolBarBkgndColor &options->useToolBarBkgndColor
#define S3_OPTION_useStatusLineBkgndColor &options->useStatusLineBkgndColor
#define S3_OPTION_useChartBkgndColor &options->useChartBkgndColor
#define S3_OPTION_useTableBkgndColor &options->useTableBkgndColor
#define S3_OPTION_useTableColorLabels &options->useTableColorLabels
#define S3_OPTION_useTableColorHeadings &options->useTableColorHeadings
#define S3_OPTION_useGroupLineColor &options->useGroupLineColor
#define S3_OPTION_useCalendarColor &options->useCalendarColor
// The key is turned into a string literal, so the name written in the list is exactly the key
// looked up in the settings.
#define S3_ADD_COLOR(id, key, def, option) addColor(id, QStringLiteral(#key), def, S3_OPTION(option));
#define S3_ADD_NUMBER(id, key, def, option) addNumber(id, QStringLiteral(#key), def, S3_OPTION(option));
#define S3_ADD_STRING(id, key, def, option) addString(id, QStringLiteral(#key), QStringLiteral(def), S3_OPTION(option));
    S3_THEME_COLORS(S3_ADD_COLOR)
    S3_THEME_NUMBERS(S3_ADD_NUMBER)
    S3_THEME_STRINGS(S3_ADD_STRING)
#undef S3_ADD_COLOR
#undef S3_ADD_NUMBER
#undef S3_ADD_STRING
}

void s3ThemeConfig::addColor(int id, const s3String& key, const QColor& defaultColor, const bool* option)
{
    // Only the address of the option is kept. A change by the user therefore takes effect at the
    // next lookup without a reload, and the user options have to live as long as these entries.
    m_colors[id] = s3ThemeColorEntry{id, key, s3ColorGradient(defaultColor), defaultColor, option};
}

void s3ThemeConfig::addNumber(int id, const s3String& key, int defaultValue, const bool* option)
{
    m_numbers[id] = s3ThemeNumberEntry{id, key, defaultValue, defaultValue, option};
}

void s3ThemeConfig::addString(int id, const s3String& key, const s3String& defaultValue, const bool* option)
{
    m_strings[id] = s3ThemeStringEntry{id, key, defaultValue, defaultValue, option};
}

// An entry counts as switched off when it has an option, the user has turned that off and the
// theme is not forced. Entries without an option always follow the theme.
bool s3ThemeConfig::switchedOff(const bool* option) const
{
    return option && !*option && !m_forceTheme;
}

// The theme's name is taken from the server's own section, then from the default in settings file
// 2, then from the default in file 3.
void s3ThemeConfig::init()
{
    s3Settings server(2, s3User::instance()->settingsDir());
    s3Settings choice(2, s3String());
    s3String name = server.read("theme", s3String());
    if (name.isEmpty()) {
        choice.beginGroup("themes");
        name = choice.read("default", s3String());
        if (name.isEmpty()) {
            choice.loadFile(3);
            choice.beginGroup("themes");
            name = choice.read("default", s3String());
        }
    }
    // Without a theme the server's section serves as one. load() takes its logo and force entries
    // as well, so the steps further down are not needed.
    if (name.isEmpty() || name == QLatin1String("none")) {
        load(server);
        return;
    }
    const s3String group = "theme." + name;
    choice.loadFile(2);
    choice.beginGroup(group);
    // A theme group in file 2 hides one of the same name in file 3 completely; their keys are not
    // mixed. If neither file has the group, nothing is loaded and the entries keep the values they
    // had.
    if (!choice.hasGroupKeys()) {
        choice.loadFile(3);
        choice.beginGroup(group);
    }
    if (choice.hasGroupKeys()) {
        load(choice);
        // A theme separates its flags by blanks or commas.
        s3String flags = choice.readString("flags", s3String());
        // "12,40" becomes "12 40", so that both ways of writing reach addFromText() with blanks
        // only.
        flags.replace(QLatin1Char(','), QLatin1Char(' '));
        glob::testFlags()->addFromText(flags);
    }
    // Either side can force the theme: the server cannot take back what the theme demands. This
    // has to come before the logo lines, which depend on the result.
    m_forceTheme = m_forceTheme || server.readBool("forceTheme", false);
    // The server entry names its own logo unless a forcing theme names one.
    if (!m_forceTheme || m_logoName.isEmpty())
        m_logoName = server.read("logoName", m_logoName);
    if (!m_forceTheme || m_logoURL.isEmpty())
        m_logoURL = server.read("logoURL", m_logoURL);
}

// Reads each entry with its default as the replacement for a missing key, so nothing remains of a
// theme loaded before.
void s3ThemeConfig::load(const s3Settings& settings)
{
    const bool traced = glob::testFlag(152);
    if (traced)
        glob::traceLine(s3Literal("s3ThemeConfig::load(file='%1', section='%2')").arg(settings.fileName(), settings.group()));
    m_sectionName = settings.group();
    for (auto& item : m_colors) {
        s3ThemeColorEntry& entry = item.second;
        // In 256-colour mode a separate key with "256" at its end is read, and a missing one leads
        // to the default, not to the normal key.
        const s3String key = m_use256Colors ? entry.key + "256" : entry.key;
        // For the read-only rows to follow this load, the loop has to reach the plain rows before
        // them; otherwise the shade would come from the values of the previous load.
        QColor def = entry.defaultColor;
        // The read-only rows default to the rows of this load, a shade darker.
        if (entry.id == colorTableOddRowReadOnly && hasColor(colorTableOddRow))
            def = s3ShiftColor(color(colorTableOddRow), 16);
        else if (entry.id == colorTableEvenRowReadOnly && hasColor(colorTableEvenRow))
            def = s3ShiftColor(color(colorTableEvenRow), 16);
        entry.value = settings.readColorGradientOs(key, s3ColorGradient(def));
        if (traced)
            glob::traceLine(s3Literal("s3ThemeConfig::load()  id=%1  color=%2  key=%3")
                                .arg(twoDigits(entry.id), s3ColorToString(color(entry.id)), key));
    }
    for (auto& item : m_numbers) {
        s3ThemeNumberEntry& entry = item.second;
        entry.value = settings.readIntOs(entry.key, entry.defaultValue);
        if (traced)
            glob::traceLine(s3Literal("s3ThemeConfig::load()  id=%1  number=%2  key=%3")
                                .arg(twoDigits(entry.id), QString::number(entry.value), entry.key));
    }
    for (auto& item : m_strings) {
        s3ThemeStringEntry& entry = item.second;
        entry.value = settings.readString(entry.key, entry.defaultValue);
        if (traced)
            glob::traceLine(s3Literal("s3ThemeConfig::load()  id=%1  string='%2'  key=%3")
                                .arg(twoDigits(entry.id), entry.value, entry.key));
    }
    m_logoName = settings.readString("logoName", s3String());
    m_logoURL = settings.readString("logoURL", s3String());
    // This replaces the previous state; init() adds the server's wish afterwards.
    m_forceTheme = settings.readBoolOs("forceTheme", false);
}

// Gives the entry's own colour without any fallback: the first colour of the gradient, or the
// default if the user has switched the entry off. An unknown id gives an invalid colour.
QColor s3ThemeConfig::loadedColor(int id) const
{
    const auto it = m_colors.find(id);
    if (it == m_colors.end())
        return QColor();
    const s3ThemeColorEntry& entry = it->second;
    return switchedOff(entry.option) ? entry.defaultColor : entry.value.colorAt(0);
}

QColor s3ThemeConfig::color(int id) const
{
    // Every fallback leads to a lower id, so the walk always ends.
    QColor result = loadedColor(id);
    // An invalid icon colour of the table toolbar, for instance, leads to that toolbar's text
    // colour and then to the default toolbar's text. If that is invalid too, fallbackOf() returns
    // -1 and the caller gets an invalid colour.
    while (!result.isValid()) {
        // This id needs a computed shade and not a plain copy, so it is handled apart from
        // fallbackOf().
        if (id == colorFieldReadOnly)
            return s3ShiftColor(color(colorField), 16);
        id = fallbackOf(id);
        if (id < 0)
            break;
        result = loadedColor(id);
    }
    return result;
}

// Unlike color(), this follows no fallback, so a caller may get an empty gradient for an id whose
// color() is valid.
s3ColorGradient s3ThemeConfig::colorGradient(int id) const
{
    const auto it = m_colors.find(id);
    if (it == m_colors.end())
        return s3ColorGradient();
    const s3ThemeColorEntry& entry = it->second;
    return switchedOff(entry.option) ? s3ColorGradient(entry.defaultColor) : entry.value;
}

QColor s3ThemeConfig::defaultColor(int id) const
{
    const auto it = m_colors.find(id);
    return it == m_colors.end() ? QColor() : it->second.defaultColor;
}

// color() follows fallbacks but defaultColor() does not. An entry whose default is invalid
// therefore does not count as default once a fallback supplies a valid colour.
bool s3ThemeConfig::isDefaultColor(int id) const
{
    return color(id) == defaultColor(id);
}

// Looks only at the loaded value and ignores whether the user has switched the entry off.
bool s3ThemeConfig::hasColor(int id) const
{
    const auto it = m_colors.find(id);
    return it != m_colors.end() && !it->second.value.isEmpty();
}

int s3ThemeConfig::number(int id) const
{
    // An unknown id gives 0, which a caller cannot tell from a stored zero.
    const auto it = m_numbers.find(id);
    if (it == m_numbers.end())
        return 0;
    return switchedOff(it->second.option) ? it->second.defaultValue : it->second.value;
}

s3String s3ThemeConfig::string(int id) const
{
    s3String result;
    const auto it = m_strings.find(id);
    if (it != m_strings.end())
        result = switchedOff(it->second.option) ? it->second.defaultValue : it->second.value;
    const int fallback = stringFallbackOf(id);
    // The call goes only one level deep, as the general ids have no fallback themselves. The
    // general text is subject to its own option, not to that of the first id.
    if (result.isEmpty() && fallback >= 0)
        return string(fallback);
    return result;
}

s3String s3ThemeConfig::corporateLogoName() const
{
    // Logos from this resource path are shown only together with the coloured toolbar; a logo from
    // elsewhere does not depend on that option.
    if (m_logoName.startsWith(QLatin1String(":/corporate/"), Qt::CaseInsensitive) && !glob::userOptions()->useToolBarBkgndColor)
        return s3String();
    return m_logoName;
}

s3String s3ThemeConfig::logoURL() const
{
    if (!m_logoURL.isEmpty())
        return m_logoURL;
    static LogoUrlCache cache;
    const s3String locale = s3CurrentLocaleName();
    // For the locale "de_DE" the key "logoURL.de_DE" is tried before the general "logoURL". The
    // cache is shared by all objects of the class, and an edit of the file goes unnoticed until
    // the locale changes.
    if (locale != cache.locale) {
        const s3Settings config(3, "logo");
        cache.address = config.read("logoURL." + locale, s3String());
        if (cache.address.isEmpty())
            cache.address = config.read("logoURL", s3String());
        cache.locale = locale;
    }
    return cache.address.isEmpty() ? s3String(WINVYX_DEFAULT_LOGO_URL) : cache.address;
}

s3ThemeConfig* glob::themeConfig()
{
    // Created at the first call and never deleted, so the pointer stays valid until the program
    // ends. The constructor takes addresses inside the user options, so these have to be available
    // by then.
    static s3ThemeConfig* config = new s3ThemeConfig;
    return config;
}

QColor s3ThemeColor(int id)
{
    return glob::themeConfig()->color(id);
}

bool s3ThemeColorIsDefault(int id)
{
    return glob::themeConfig()->isDefaultColor(id);
}

s3ColorGradient s3ThemeColorGradient(int id)
{
    return glob::themeConfig()->colorGradient(id);
}

int s3ThemeNumber(int id)
{
    return glob::themeConfig()->number(id);
}

s3String s3ThemeString(int id)
{
    return glob::themeConfig()->string(id);
}
