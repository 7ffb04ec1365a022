/*
 * Three macro tables list every built-in themed value once, as id, key, default and user option,
 * and the enums below are generated from them. The theme object holds the matching entries in one
 * map per kind; choosing and loading a theme fills in their values, and a getter finds its entry
 * by id when it is called. A user option can turn an entry back to its default at that moment,
 * unless the theme forces itself. The free functions at the end ask the one shared theme object,
 * so a caller needs nothing but an id.
 */
#pragma once

// The theme: the process-wide source of themed colours, sizes, switches and
// icon-set names. Widgets, painters, styles and toolbars never keep such values;
// they ask by id at the moment of use. A theme is the group "theme." + name of
// the main settings file or of "vozugui.cfg"; the user options can switch
// groups of values back to their defaults unless the theme says "forceTheme".
#include <core/s3colorgradient.h>
#include <core/s3string.h>

#include <QColor>

#include <map>

// A forward declaration is enough because load() takes the settings by reference; code that calls
// load() must include core/s3settings.h itself.
class s3Settings;

// Every themed colour: id, key in a theme group, default, and the user option
// of "options.colors" that switches it off (none: always themed). Defaults:
// Palette(role) is the application palette's colour when the theme object is
// made; Invalid means "not themed unless a theme sets it".
#define S3_THEME_COLORS(X)                                                         \
    X(0, colorDialog, Palette(Button), useDialogBkgndColor)                        \
    X(1, colorDialogSmall, Palette(Button), useDialogBkgndColor)                   \
    X(2, colorButtonPane, Invalid, useDialogBkgndColor)                            \
    X(3, colorLabelText, Invalid, none)                                            \
    X(4, colorField, Palette(Base), none)                                          \
    X(5, colorFieldReadOnly, Invalid, none)                                        \
    X(6, colorButtonIconNormal, Invalid, none)                                     \
    X(7, colorButtonIconDisabled, Invalid, none)                                   \
    X(8, colorButtonIconMarked, Invalid, none)                                     \
    X(9, colorCommandOverviewIcon, Invalid, none)                                  \
    X(10, colorObjectSearchIconAborted, Invalid, none)                             \
    X(11, colorObjectSearchIconAttention, Invalid, none)                           \
    X(12, colorObjectSearchIconMoreAvailable, Invalid, none)                       \
    X(13, colorObjectSearchIconOk, Invalid, none)                                  \
    X(14, colorObjectSearchIconSearching, Invalid, none)                           \
    X(15, colorMessageBoxIconError, Invalid, none)                                 \
    X(16, colorMessageBoxIconInformation, Invalid, none)                           \
    X(17, colorMessageBoxIconQuestion, Invalid, none)                              \
    X(18, colorMessageBoxIconWarning, Invalid, none)                               \
    X(19, colorToolBar, Palette(Button), useToolBarBkgndColor)                     \
    X(20, colorToolBar1, Invalid, useToolBarBkgndColor)                            \
    X(21, colorToolBar2, Invalid, useToolBarBkgndColor)                            \
    X(22, colorToolBarTable, Invalid, useToolBarBkgndColor)                        \
    X(23, colorToolBar1Border, Invalid, useToolBarBkgndColor)                      \
    X(24, colorToolBar2Border, Invalid, useToolBarBkgndColor)                      \
    X(25, colorToolBarTableBorder, Invalid, useToolBarBkgndColor)                  \
    X(26, colorToolBarDefaultButtonTextNormal, Invalid, none)                      \
    X(27, colorToolBarDefaultButtonTextDisabled, Invalid, none)                    \
    X(28, colorToolBarDefaultButtonTextActive, Invalid, none)                      \
    X(29, colorToolBar1ButtonTextNormal, Invalid, useToolBarBkgndColor)            \
    X(30, colorToolBar1ButtonTextDisabled, Invalid, useToolBarBkgndColor)          \
    X(31, colorToolBar1ButtonTextActive, Invalid, useToolBarBkgndColor)            \
    X(32, colorToolBar2ButtonTextNormal, Invalid, useToolBarBkgndColor)            \
    X(33, colorToolBar2ButtonTextDisabled, Invalid, useToolBarBkgndColor)          \
    X(34, colorToolBar2ButtonTextActive, Invalid, useToolBarBkgndColor)            \
    X(35, colorToolBarTableButtonTextNormal, Invalid, useToolBarBkgndColor)        \
    X(36, colorToolBarTableButtonTextDisabled, Invalid, useToolBarBkgndColor)      \
    X(37, colorToolBarTableButtonTextActive, Invalid, useToolBarBkgndColor)        \
    X(38, colorToolBar1ButtonIconNormal, Invalid, useToolBarBkgndColor)            \
    X(39, colorToolBar1ButtonIconDisabled, Invalid, useToolBarBkgndColor)          \
    X(40, colorToolBar1ButtonIconActive, Invalid, useToolBarBkgndColor)            \
    X(41, colorToolBar2ButtonIconNormal, Invalid, useToolBarBkgndColor)            \
    X(42, colorToolBar2ButtonIconDisabled, Invalid, useToolBarBkgndColor)          \
    X(43, colorToolBar2ButtonIconActive, Invalid, useToolBarBkgndColor)            \
    /* the key of 44 says "TableIconIcon" where 45 and 46 say "TableButtonIcon" */ \
    X(44, colorToolBarTableIconIconNormal, Invalid, useToolBarBkgndColor)          \
    X(45, colorToolBarTableButtonIconDisabled, Invalid, useToolBarBkgndColor)      \
    X(46, colorToolBarTableButtonIconActive, Invalid, useToolBarBkgndColor)        \
    X(47, colorStatusLine, Palette(Button), useStatusLineBkgndColor)               \
    X(48, colorStatusLineText, Invalid, useStatusLineBkgndColor)                   \
    X(49, colorChart, Palette(Button), useChartBkgndColor)                         \
    X(50, colorTable, Invalid, useTableBkgndColor)                                 \
    X(51, colorTableOddRow, Invalid, none)                                         \
    X(52, colorTableOddRowReadOnly, Invalid, none)                                 \
    X(53, colorTableEvenRow, Invalid, none)                                        \
    X(54, colorTableEvenRowReadOnly, Invalid, none)                                \
    X(55, colorTableLabels, Invalid, useTableColorLabels)                          \
    X(56, colorTableHeadings, Invalid, useTableColorHeadings)                      \
    X(57, colorTableLabelsText, Invalid, useTableColorLabels)                      \
    X(58, colorTableHeadingsText, Invalid, useTableColorHeadings)                  \
    X(59, colorTableBorder, Invalid, none)                                         \
    X(60, colorTableHeadingsBorderH, Palette(Dark), useTableColorHeadings)         \
    X(61, colorTableHeadingsBorderV, Palette(Dark), useTableColorHeadings)         \
    X(62, colorTableGridH, Palette(Dark), none)                                    \
    X(63, colorTableGridV, Palette(Dark), none)                                    \
    X(64, colorTableGridCornerH, Rgb(0, 0, 0), none)                               \
    X(65, colorTableGridCornerV, Rgb(0, 0, 0), none)                               \
    X(66, colorTableGridHeadingsH, Rgb(0, 0, 0), none)                             \
    X(67, colorTableGridHeadingsV, Rgb(0, 0, 0), none)                             \
    X(68, colorTableGridLabelsH, Rgb(0, 0, 0), none)                               \
    X(69, colorTableGridLabelsV, Rgb(0, 0, 0), none)                               \
    X(70, colorGroupText, Palette(ButtonText), useGroupLineColor)                  \
    X(71, colorGroupLine, Palette(Dark), useGroupLineColor)                        \
    X(72, colorGroupBarText, Rgb(255, 255, 255), useGroupLineColor)                \
    X(73, colorGroupBar, Palette(Dark), useGroupLineColor)                         \
    X(74, colorCalendar, Invalid, useCalendarColor)                                \
    X(75, colorCalendarTitle, Invalid, useCalendarColor)                           \
    X(76, colorCalendarTitleText, Invalid, useCalendarColor)                       \
    X(77, colorEditorHighlightText, Rgb(255, 255, 0), none)                        \
    X(78, colorFieldMandatory, Named("vozuERP2015_alertorange"), none)             \
    X(79, colorSearchPatternNotFound, Named("lightred"), none)

// Themed sizes in pixels and switches (0 off, anything else on).
#define S3_THEME_NUMBERS(X)                                    \
    X(0, heightToolBar1Border, 1, useToolBarBkgndColor)        \
    X(1, heightToolBar2Border, 1, useToolBarBkgndColor)        \
    X(2, heightToolBarTableBorder, 1, useToolBarBkgndColor)    \
    X(3, heightToolBar1Divider, 1, useToolBarBkgndColor)       \
    X(4, heightToolBar2Divider, 1, useToolBarBkgndColor)       \
    X(5, heightToolBarTableDivider, 1, useToolBarBkgndColor)   \
    X(6, xPaddingToolBar1LargeIcons, 10, useToolBarBkgndColor) \
    X(7, yPaddingToolBar1LargeIcons, 10, useToolBarBkgndColor) \
    X(8, upperCaseGroupBarText, 0, useGroupLineColor)          \
    X(9, upperCaseGroupLineText, 0, useGroupLineColor)         \
    X(10, yPaddingGroupBarText, 4, useGroupLineColor)          \
    X(11, yPaddingTableHeadings, 0, none)                      \
    X(12, yPaddingTableIcons, 4, none)                         \
    X(13, tableGridH, 1, none)                                 \
    X(14, tableGridV, 1, none)                                 \
    X(15, boldTableHeadings, 0, none)                          \
    X(16, boldTableLabels, 0, none)                            \
    X(17, sizeMessageBoxIcon, 0, none)                         \
    X(18, noEditorBorder, 0, useToolBarBkgndColor)

// Icon-set names (folders of the icon resources) and the suffixes appended to
// an icon's name for its normal, disabled, marked or active look.
#define S3_THEME_STRINGS(X)                                             \
    X(0, nameIconSet, "v2014", none)                                    \
    X(1, nameButtonIconSet, "", none)                                   \
    X(2, suffixButtonIconModeNormal, "_normal", none)                   \
    X(3, suffixButtonIconModeDisabled, "_disabled", none)               \
    X(4, suffixButtonIconModeMarked, "", none)                          \
    X(5, nameObjectSearchIconSet, "", none)                             \
    X(6, nameCommandOverviewIconSet, "", none)                          \
    X(7, nameVozuIconsIconSet, "", none)                                \
    X(8, nameToolBarDefaultIconSet, "v2014", none)                      \
    X(9, nameToolBar1IconSet, "", useToolBarBkgndColor)                 \
    X(10, nameToolBar2IconSet, "", useToolBarBkgndColor)                \
    X(11, nameToolBarTableIconSet, "", useToolBarBkgndColor)            \
    X(12, suffixToolBarDefaultIconModeNormal, "_normal", none)          \
    X(13, suffixToolBarDefaultIconModeDisabled, "_disabled", none)      \
    X(14, suffixToolBarDefaultIconModeActive, "_active", none)          \
    X(15, suffixToolBar1IconModeNormal, "", useToolBarBkgndColor)       \
    X(16, suffixToolBar1IconModeDisabled, "", useToolBarBkgndColor)     \
    X(17, suffixToolBar1IconModeActive, "", useToolBarBkgndColor)       \
    X(18, suffixToolBar2IconModeNormal, "", useToolBarBkgndColor)       \
    X(19, suffixToolBar2IconModeDisabled, "", useToolBarBkgndColor)     \
    X(20, suffixToolBar2IconModeActive, "", useToolBarBkgndColor)       \
    X(21, suffixToolBarTableIconModeNormal, "", useToolBarBkgndColor)   \
    X(22, suffixToolBarTableIconModeDisabled, "", useToolBarBkgndColor) \
    X(23, suffixToolBarTableIconModeActive, "", useToolBarBkgndColor)

// Turns a table row into an enumerator: X(13, tableGridH, 1, none) becomes "tableGridH = 13,". The
// default and the option are dropped, so words such as Palette(Button), Invalid or none need no
// definition here; any other expansion of the tables has to give them a meaning.
#define S3_THEME_ENUMERATOR(id, key, def, option) key = id,
// The enumerators are unscoped and land in the global namespace, so a key must be unique across
// all three tables. The numbers are not: each table counts from 0, and the getters take a plain
// int. A mixed-up id therefore compiles: color(tableGridH) asks for id 13, which among the colours
// is colorObjectSearchIconOk.
enum s3ThemeColorId { S3_THEME_COLORS(S3_THEME_ENUMERATOR) };
enum s3ThemeNumberId { S3_THEME_NUMBERS(S3_THEME_ENUMERATOR) };
enum s3ThemeStringId { S3_THEME_STRINGS(S3_THEME_ENUMERATOR) };
#undef S3_THEME_ENUMERATOR

// A colour as registered and as loaded. Value and default stand side by side, so a getter can
// choose between them at each call without reading the settings again.
struct s3ThemeColorEntry
{
    // Repeats the key under which the entry sits in its map, so the two must agree.
    int id = 0;
    s3String key;
    // A gradient, because a theme may give more than one colour for an id, while the default is a
    // single colour.
    s3ColorGradient value;
    // Invalid for the rows marked Invalid, which is how "not themed" is told apart from every real
    // colour, black included.
    QColor defaultColor;
    // Points at the user's switch instead of copying it, so a changed option counts at the next
    // look without a reload. The bool must outlive the entry. Null means that no option governs
    // the value.
    const bool* option = nullptr;
};

// Sizes and switches share this form: yPaddingGroupBarText has the default 4 as pixels,
// upperCaseGroupBarText the default 0 as "off". Nothing in the entry tells the two apart; only the
// reader of the id knows.
struct s3ThemeNumberEntry
{
    int id = 0;
    s3String key;
    int value = 0;
    int defaultValue = 0;
    const bool* option = nullptr;
};

// Text values follow the same scheme as colours and numbers: the loaded text, the default to
// return to, and the option that decides between them.
struct s3ThemeStringEntry
{
    int id = 0;
    s3String key;
    s3String value;
    s3String defaultValue;
    const bool* option = nullptr;
};

// The object is usable from construction on, since every key then has its default; init() or
// load() only replaces values. Loading reads the keys registered at that time, so a key added
// afterwards keeps its default until the next load.
class s3ThemeConfig
{
public:
    // Every key registered at its default (clear).
    s3ThemeConfig();
    // Virtual, so a derived theme can be deleted through a pointer to this class.
    virtual ~s3ThemeConfig() = default;
    Q_DISABLE_COPY(s3ThemeConfig)

    // Chooses the theme (the chosen server entry's "theme", else "default" of
    // group "themes" of either file; "none" is none) and loads it.
    void init();
    // Reads every registered key from the group the settings stand on; a key
    // the group lacks falls back to its default.
    void load(const s3Settings& settings);
    // Returns the entries to their defaults, but not the choice of 256-colour keys, which stays on
    // once it is set.
    void clear();
    // The option is kept as a pointer, so pass the address of a lasting bool, never of a local
    // variable. The id must be free among the colours; the same number may be in use for a number
    // or a string.
    void addColor(int id, const s3String& key, const QColor& defaultColor, const bool* option);
    void addNumber(int id, const s3String& key, int defaultValue, const bool* option);
    void addString(int id, const s3String& key, const s3String& defaultValue, const bool* option);
    // Colour keys are read with "256" appended from now on; nothing clears it.
    void setUse256Colors() { m_use256Colors = true; }
    // While this is true, the colour "colorTable" is read from the key "colorTable256"; numbers
    // and strings keep their plain keys. Setting the switch reads nothing by itself, so colours
    // loaded earlier stay as they are until the next load.
    bool use256Colors() const { return m_use256Colors; }

    s3String sectionName() const { return m_sectionName; }
    // The effective colour, with the fallbacks to related ids; invalid means "not themed".
    QColor color(int id) const;
    // For painters that can fill with a gradient; color() serves those that need one plain colour
    // for the same id.
    s3ColorGradient colorGradient(int id) const;
    QColor defaultColor(int id) const;
    bool isDefaultColor(int id) const;
    bool hasColor(int id) const;
    // Test a switch against 0 and not against 1, since any other number in the settings file also
    // means on.
    int number(int id) const;
    s3String string(int id) const;
    // The logo name, but none for a built-in corporate logo while the user
    // switched toolbar colours off.
    s3String corporateLogoName() const;
    s3String logoURL() const;

private:
    // Weighs an entry's option against m_forceTheme. When the user switched toolbar colours off,
    // colorToolBar goes back to the palette's button colour, but a theme with "forceTheme" keeps
    // its own colour. An entry without an option is always themed.
    bool switchedOff(const bool* option) const;
    QColor loadedColor(int id) const;

    s3String m_sectionName;
    // One map per kind, because the ids overlap: 0 is colorDialog here, heightToolBar1Border among
    // the numbers and nameIconSet among the strings. A map also allows gaps, so added ids need not
    // continue the tables.
    std::map<int, s3ThemeColorEntry> m_colors;
    std::map<int, s3ThemeNumberEntry> m_numbers;
    std::map<int, s3ThemeStringEntry> m_strings;
    bool m_use256Colors = false;
    // Belongs to the loaded theme and not to the user: while it is true, the user options do not
    // count.
    bool m_forceTheme = false;
    // The name as the theme gives it. Ask corporateLogoName() instead of using this directly,
    // because it may withhold the name.
    s3String m_logoName;
    s3String m_logoURL;
};

namespace glob {
// The shared object behind the functions below; the caller must not delete it. Palette defaults
// are taken when it is made, so the application's palette has to be set up before that.
s3ThemeConfig* themeConfig();
} // namespace glob

// Check isValid() before painting. An id such as colorLabelText has no default colour, and an
// invalid QColor carries the components of black, so using it unchecked would draw black where the
// normal look was meant.
QColor s3ThemeColor(int id);
bool s3ThemeColorIsDefault(int id);
s3ColorGradient s3ThemeColorGradient(int id);
// Without a theme, yPaddingTableIcons gives its default of 4 pixels.
int s3ThemeNumber(int id);
// For a suffix id the result is appended to an icon's name: with the default of
// suffixButtonIconModeDisabled, "save" becomes "save_disabled".
s3String s3ThemeString(int id);
