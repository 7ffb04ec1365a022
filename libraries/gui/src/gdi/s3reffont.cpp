/*
 * Ties a font to its metrics and colour, and works out from such references the sizes that rows,
 * icons and titles need. References are made from a name, either a stock font or a configured
 * alias. Where a caller has no reference, the functions fall back to the descriptors registered
 * for dialogs and edit fields, and then to the application font or a fixed estimate. The four
 * option flags decide which descriptor edit fields and table rows use.
 */
#include "gdi/s3reffont.h"

#include "gdi/s3predefinedfont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <platform/winuser.h>

#include <QFontInfo>
#include <QGuiApplication>

bool useFontSingleEdit = false;
bool useFontMultiEdit = false;
bool useFontTableEdit = false;
bool forceDlgFontEditMultiFixed = false;

s3RefFont::s3RefFont(s3Font* font, const s3String& fontAliasName, const QColor& color)
    : m_font(font), m_fontMetrics(font ? new s3FontMetrics(*font) : nullptr), m_color(color),
      m_fontAliasName(fontAliasName)
{
    ASSERT(1111, m_font != nullptr);
    ASSERT(1111, m_fontMetrics != nullptr);
    ASSERT(1111, m_fontMetrics->valid());
    if (glob::testFlags()->contains(143)) {
        s3TestausProxy* out = s3TestausProxy::instance();
        const QFontInfo info(*m_font);
        out->write("s3RefFont::s3RefFont()" + s3FormatKeyValue("fontAliasName", fontAliasName));
        out->write(s3Literal("   QFontInfo: family='%1', fixedPitch=%2, pointSize=%3, pixelSize=%4, weight=%5")
                       .arg(info.family(), s3String::fromBool(info.fixedPitch()), QString::number(info.pointSize()),
                            QString::number(info.pixelSize()), QString::number(info.weight())));
        out->write(s3Literal("   QFontMetrics: height=%1 averageCharWidth=%2")
                       .arg(linesToPixels(1))
                       .arg(averageCharWidth()));
    }
}

s3RefFont::~s3RefFont()
{
    // The metrics release the device context before the font deletes the handle.
    delete m_fontMetrics;
    delete m_font;
}

QColor s3RefFont::setColor(const QColor& color)
{
    const QColor previous = m_color;
    m_color = color;
    return previous;
}

bool s3IsValidRefFont(const s3RefFont* ref)
{
    return ref && ref->font();
}

QFont s3QFontOfRefFont(const s3RefFont* ref)
{
    return s3IsValidRefFont(ref) ? QFont(*ref->font()) : QGuiApplication::font();
}

QSize s3IconSizeForFont(const s3RefFont* ref)
{
    // Above 19 pixels the side is the line spacing cut down to a multiple of 4: 23 gives 20.
    // Smaller fonts, a null reference or the option being off leave 16.
    if (glob::testFlags()->contains(400) && ref) {
        const int h = ref->linesToPixels(1);
        if (h > 19)
            return QSize(h / 4 * 4, h / 4 * 4);
    }
    return QSize(16, 16);
}

s3RefFont* s3CreateRefFont(const s3String& name, const QColor& color)
{
    QColor chosen = color;
    // Stock names come first, so an alias of the same name is not looked up. A face that is not
    // installed leaves the font null, and the caller gets null.
    s3Font* font = s3FontFromStockName(name);
    s3PredefinedFont alias{s3String()};
    if (!font && s3FindPredefinedFont(name, &alias)) {
        QColor aliasColor;
        alias.createFont(&font, &aliasColor);
        if (aliasColor.isValid())
            chosen = aliasColor;
    }
    return font ? new s3RefFont(font, name, chosen) : nullptr;
}

// The offset is added to, not set, so the caller must initialise it. With a minimum of 18 and a
// line spacing of 13 it grows by 5 / 2 = 2 and the height is 18 + 3 = 21. A line as high as the
// minimum or higher leaves the offset alone.
int s3RowHeightAndOffset(const s3RefFont* ref, int* yOffset)
{
    const int minimum = 16 + s3ThemeNumber(yPaddingTableIcons);
    if (!ref) {
        const s3RefFontDescriptor* edit = s3RefFontDescriptor::find("font_dlgedit");
        const s3RefFontDescriptor* dialog = s3RefFontDescriptor::find("font_dlg");
        // Without a reference, rows follow the edit font if the table option is on and that
        // descriptor exists, else the dialog font. If neither gives a reference, the minimum
        // height stands.
        const s3RefFontDescriptor* chosen = useFontTableEdit && edit ? edit : dialog;
        ref = chosen ? chosen->refFont() : nullptr;
    }
    int h = minimum;
    if (ref) {
        h = ref->linesToPixels(1);
        if (h < minimum) {
            if (yOffset)
                *yOffset += (minimum - h) / 2;
            h = minimum;
        }
    }
    return h + 3;
}

int s3RowHeight(const s3RefFont* ref)
{
    int offset = 0;
    return s3RowHeightAndOffset(ref, &offset);
}

int s3TitleWidthInChars(const s3String& title)
{
    const s3RefFontDescriptor* dock = s3RefFontDescriptor::dockTitle();
    const s3RefFontDescriptor* dialog = s3RefFontDescriptor::find("font_dlg");
    const s3RefFont* dockFont = dock ? dock->refFont() : nullptr;
    const s3RefFont* dialogFont = dialog ? dialog->refFont() : nullptr;
    if (dockFont && dialogFont) {
        // The title is measured in the dock title font, with two blanks and four caption heights
        // added as extra room. The pixels are then divided by the average character of the dialog
        // font, because the result counts in that font's units.
        const int w = dockFont->textSizeQt(title + "  ", QGuiApplication::layoutDirection()).width() + 4 * GetSystemMetrics(SM_CYCAPTION);
        return dialogFont->pixelsToAverageChars(w);
    }
    // Without both fonts the width is estimated at one and a half characters per letter: 10
    // letters give 15.
    return title.length() * 3 / 2;
}

s3RefFontDescriptor* s3EditFieldFont(bool multiLine)
{
    // The forced fixed font goes before the ordinary options: multi-line fields then get their own
    // font if the user enabled it, else font_lg1, and never the dialog font. In the other cases
    // the matching option picks the edit font, with the dialog font as fallback. The result is
    // null when the last descriptor tried is not registered.
    if (multiLine && forceDlgFontEditMultiFixed) {
        s3RefFontDescriptor* multi = s3RefFontDescriptor::find("font_dlgeditmulti");
        return useFontMultiEdit && multi ? multi : s3RefFontDescriptor::find("font_lg1");
    }
    s3RefFontDescriptor* edit = s3RefFontDescriptor::find("font_dlgedit");
    const bool option = multiLine ? useFontMultiEdit : useFontSingleEdit;
    return option && edit ? edit : s3RefFontDescriptor::find("font_dlg");
}

QFont s3QFontOfDescriptor(const s3RefFontDescriptor* descriptor, bool bold)
{
    // For a descriptor, bold only picks the bold variant if there is one; the font found is
    // returned with its own weight. The flag is applied directly only to the application font
    // below.
    const s3RefFont* ref = descriptor ? (bold ? descriptor->currentRefFont() : descriptor->refFont()) : nullptr;
    if (s3IsValidRefFont(ref))
        return QFont(*ref->font());
    QFont font = QGuiApplication::font();
    font.setBold(bold);
    return font;
}
