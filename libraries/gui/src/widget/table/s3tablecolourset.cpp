/*
 * Supplies the colours a table paints with, taken from the theme, a fixed palette, the user's
 * options and the system colours. init() loads the theme colours and fills some gaps from related
 * ones, initEvenRowColors() turns a scheme number into the pair for even rows, and
 * initMarkColors() sets the mark pair. The queries at the end choose among these by row and state.
 * init() leaves the even row and mark colours alone, so those need their own calls.
 */
#include "widget/table/s3tablecolourset.h"

#include <core/s3color.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

// The system colours of marked labels (COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT).
constexpr int kHighlight = 13;
constexpr int kHighlightText = 14;

bool lowColourScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen or a depth of 0 counts as a normal screen, and so does a depth of exactly
    // 16.
    return screen && screen->depth() > 0 && screen->depth() < 16;
}

struct Pair
{
    int light[3];
    int dark[3];
    int lowLight[3];
    int lowDark[3];
};

// Palette entries 2 to 11 (entry 1 is the theme's); below 16 bits per pixel
// the screen cannot show the soft shades, so stronger ones stand in.
const Pair kPairs[] = {
    {{255, 255, 192}, {224, 224, 160}, {255, 255, 224}, {224, 224, 192}}, // 2
    {{192, 255, 192}, {160, 224, 160}, {192, 255, 192}, {160, 224, 160}}, // 3
    {{221, 238, 255}, {189, 206, 224}, {192, 255, 255}, {160, 224, 224}}, // 4
    {{213, 255, 255}, {181, 223, 223}, {128, 255, 224}, {128, 224, 192}}, // 5
    {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}, // 6
    {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}, // 7
    {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}, // 8
    {{231, 243, 243}, {199, 211, 211}, {224, 240, 240}, {192, 208, 208}}, // 9
    {{243, 240, 226}, {211, 208, 194}, {240, 240, 224}, {208, 208, 192}}, // 10
    {{221, 238, 255}, {189, 206, 224}, {192, 255, 255}, {160, 224, 224}}, // 11
};

QColor rgb(const int c[3])
{
    return QColor(c[0], c[1], c[2]);
}

void fixedPair(int scheme, QColor& light, QColor& dark)
{
    // Needs a scheme from 2 to 11, which both calls below ensure. Scheme 9 reads element 7, so
    // light becomes (231, 243, 243), or (224, 240, 240) on a low colour screen.
    const Pair& p = kPairs[scheme - 2];
    const bool low = lowColourScreen();
    light = rgb(low ? p.lowLight : p.light);
    dark = rgb(low ? p.lowDark : p.dark);
}

} // namespace

void s3AlternatingRowColors(int scheme, QColor& light, QColor& dark)
{
    if (scheme == 1) {
        QColor fallbackLight, fallbackDark;
        // Palette entry 4 stands in for a theme colour that is invalid. The two are tested apart,
        // so one may come from the theme and the other from the palette.
        fixedPair(4, fallbackLight, fallbackDark);
        light = s3ThemeColor(colorTableEvenRow);
        dark = s3ThemeColor(colorTableEvenRowReadOnly);
        if (!light.isValid())
            light = fallbackLight;
        if (!dark.isValid())
            dark = fallbackDark;
        return;
    }
    if (scheme >= 2 && scheme <= 11) {
        fixedPair(scheme, light, dark);
        return;
    }
    // Other numbers are taken as a COLORREF, which holds red in its lowest byte, so 255 means pure
    // red. dark stays as passed in; initEvenRowColors() derives it from light when it is invalid.
    light = s3ColorFromColorRef(COLORREF(scheme));
}

int s3TableBkgndColor2Scheme(bool useThemeScheme)
{
    if (useThemeScheme)
        return 1;
    bool ok = false;
    const int scheme = glob::userOptions()->tableBkgndColorEdit2.trimmed().toInt(&ok);
    // Text that is not a whole number gives 0, which lies outside 1 to 11 and is therefore taken
    // as a COLORREF.
    return ok ? scheme : 0;
}

s3TableColourSet::s3TableColourSet() : m_useCustomColor(glob::userOptions()->useCustomColor) {}

void s3TableColourSet::init(const QColor& textColour)
{
    text = textColour;
    labelsText = s3ThemeColor(colorTableLabelsText);
    headingsText = s3ThemeColor(colorTableHeadingsText);
    tableBackground = s3ThemeColor(colorTable);
    labels = s3ThemeColor(colorTableLabels);
    headings = s3ThemeColor(colorTableHeadings);
    oddRow = s3ThemeColor(colorTableOddRow);
    oddRowReadOnly = s3ThemeColor(colorTableOddRowReadOnly);
    if (!oddRow.isValid())
        oddRow = s3ThemeColor(colorField);
    if (!oddRowReadOnly.isValid())
        oddRowReadOnly = s3ThemeColor(colorFieldReadOnly);
    // Has to follow the fallback of oddRowReadOnly, since it copies that colour and could
    // otherwise take over an invalid one.
    if (!tableBackground.isValid())
        tableBackground = oddRowReadOnly;
    border = s3ThemeColor(colorTableBorder);
    headingsBorderH = s3ThemeColor(colorTableHeadingsBorderH);
    headingsBorderV = s3ThemeColor(colorTableHeadingsBorderV);
    gridH = s3ThemeColor(colorTableGridH);
    gridV = s3ThemeColor(colorTableGridV);
    gridHeadingsH = s3ThemeColor(colorTableGridHeadingsH);
    gridHeadingsV = s3ThemeColor(colorTableGridHeadingsV);
    gridLabelsH = s3ThemeColor(colorTableGridLabelsH);
    gridLabelsV = s3ThemeColor(colorTableGridLabelsV);
    gridCornerH = s3ThemeColor(colorTableGridCornerH);
    gridCornerV = s3ThemeColor(colorTableGridCornerV);
}

void s3TableColourSet::initEvenRowColors(bool useThemeScheme)
{
    s3AlternatingRowColors(s3TableBkgndColor2Scheme(useThemeScheme), evenRow, evenRowReadOnly);
    if (!evenRowReadOnly.isValid())
        evenRowReadOnly = s3ShiftColor(evenRow, 32);
}

void s3TableColourSet::initMarkColors(const QColor& light, const QColor& dark)
{
    markLight = light;
    markDark = dark.isValid() ? dark : s3ShiftColor(light, 32);
}

const QColor& s3TableColourSet::rowBackground(bool editable, bool evenRowIndex) const
{
    // With an invalid evenRow the table does not alternate: even rows get the odd row colours too.
    if (evenRowIndex && evenRow.isValid())
        return editable ? evenRow : evenRowReadOnly;
    return editable ? oddRow : oddRowReadOnly;
}

QColor s3TableColourSet::labelBackground(bool marked) const
{
    // A marked label takes both background and text from the system colours, so the two stay a
    // matching pair whatever the theme sets.
    return marked ? s3SysColor(kHighlight) : labels;
}

QColor s3TableColourSet::labelText(bool marked) const
{
    return marked ? s3SysColor(kHighlightText) : labelsText;
}
