/*
 * Builds a button's icon for one file, name and size by trying its sources in a fixed order. The
 * constructor settles the theme and the icon-set path, build fills the icon, and imageKey depends
 * only on what the constructor set, so a cache can be asked before anything is loaded. A file that
 * exists shuts out the web font and the icon set, even when it fails to load. Two of the free
 * functions at the end reuse the same request with the font as its only source; the logo goes
 * through the image list instead.
 */
#include "widget/toolbar/s3toolbaricon.h"

#include "gdi/s3webfontreader.h"

#include <core/s3appidentity.h>
#include <core/s3imageloader.h>
#include <core/s3themeconfig.h>

#include <QFileInfo>

namespace {

// The loops below also pass the position in this table to the theme as its mode number, so the
// order must match the theme's colours and suffixes.
const QIcon::Mode kModes[3] = {QIcon::Normal, QIcon::Disabled, QIcon::Active};

bool startsWithNoCase(const s3String& text, const char* prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

} // namespace

s3ToolBarIcon::s3ToolBarIcon(const s3String& file, const s3String& name, const QSize& size,
                             const s3ToolBarTheme& theme)
    : m_file(file), m_name(name.isEmpty() ? s3String("toolbar:button") : name), m_size(size), m_theme(theme)
{
    // Plain bars (kinds 4 and 5) name no icon set: they show the default bar's pictures.
    if (m_theme.isNull() || m_theme.iconSetName().isEmpty())
        m_theme.load(0);
    // At 24 x 24 with an icon set called x, "toolbar:button" first becomes "toolbar:button_24x24"
    // and then "toolbar:x/24x24/button_24x24". The mode's suffix is added only on loading.
    const s3String sizeText = s3String("%1x%2").arg(size.width()).arg(size.height());
    m_imageName = m_name + QLatin1Char('_') + sizeText;
    if (name == s3String("toolbar:transparent"))
        m_transparent = true;
    else
        m_imageName.replace(QLatin1Char(':'), s3String(":%1/%2/").arg(m_theme.iconSetName(), sizeText));
}

s3ImageKey s3ToolBarIcon::imageKey() const
{
    return s3ImageKey(m_file, m_imageName + m_theme.suffixKey());
}

s3String s3ToolBarIcon::build(bool webFontOnly)
{
    if (m_transparent) {
        makePlaceholder();
        return s3String();
    }
    s3ImageLoader loader(true);
    if (!m_file.isEmpty() && QFileInfo::exists(m_file)) {
        if (!loadFromFile(loader))
            return loader.errorText();
    } else {
        loadFromWebFont();
        // With webFontOnly a missing font icon ends in a null icon and an empty text, so the
        // caller has to test the icon, not the text.
        if (m_icon.isNull() && !webFontOnly) {
            if (m_name == s3String("toolbar:marketplace")) {
                makePlaceholder();
                return s3String();
            }
            loadFromIconSet(loader);
            if (m_icon.isNull())
                return loader.errorText();
        }
    }
    // A source may have given no active picture; the normal one at saturation 0.75 then stands in.
    // Placeholders have returned before this step and go without.
    if (!m_icon.isNull() && m_icon.availableSizes(QIcon::Active, QIcon::Off).isEmpty()) {
        const s3Pixmap normal(m_icon.pixmap(m_size, QIcon::Normal, QIcon::Off));
        m_icon.addPixmap(normal.copyWithSaturation(0.75), QIcon::Active, QIcon::Off);
    }
    return s3String();
}

bool s3ToolBarIcon::loadFromFile(s3ImageLoader& loader)
{
    if (!loader.loadImageFromFile(m_file, true))
        return false;
    s3Pixmap picture = loader.pixmap();
    if (picture.isNull())
        return false;
    picture.applyTransparentColorMask();
    if (picture.width() <= 24) {
        m_icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
        return true;
    }
    // A strip: three 24-pixel tiles, an 8-pixel gap, then the 16-pixel ones.
    const int first = m_size.width() == 16 ? 24 * 3 / 16 + 1 : 0;
    // For 16-pixel icons first is 72 / 16 + 1 = 5, and 5 * 16 = 80 lies just behind the 72 pixels
    // of large tiles and the gap of 8. Other widths start at tile 0.
    for (int mode = 0; mode < 3; ++mode) {
        const s3Pixmap tile = picture.tile(first + mode, m_size);
        if (!tile.isNull())
            m_icon.addPixmap(tile, kModes[mode], QIcon::Off);
    }
    return !m_icon.isNull();
}

void s3ToolBarIcon::loadFromWebFont()
{
    s3WebFontReader* reader = s3WebFontReader::instance();
    for (int mode = 0; mode < 3; ++mode) {
        const QColor color = m_theme.iconColor(mode);
        if (!color.isValid())
            continue;
        const s3Pixmap pixmap = s3WebFontIconPixmap(reader, m_name, color, m_size);
        if (pixmap.isNull())
            continue;
        m_icon.addPixmap(pixmap, kModes[mode], QIcon::Off);
        // The active picture also serves the "on" state, so a checked button looks highlighted
        // without the mouse over it.
        if (kModes[mode] == QIcon::Active)
            m_icon.addPixmap(pixmap, QIcon::Normal, QIcon::On);
    }
}

void s3ToolBarIcon::loadFromIconSet(s3ImageLoader& loader)
{
    for (int mode = 0; mode < 3; ++mode) {
        loader.clear();
        if (!loader.loadImage(m_imageName + m_theme.iconSuffix(mode), false)) {
            if (mode == 0)
                return; // without the normal picture the others are not tried
            // A missing disabled or active picture is no error: build reads the loader's text only
            // while the icon is still null.
            continue;
        }
        m_icon.addPixmap(loader.pixmap(), kModes[mode], QIcon::Off);
    }
}

void s3ToolBarIcon::makePlaceholder()
{
    s3Pixmap placeholder(m_size);
    // Alpha 1 of 255 is practically invisible, yet the icon is not null and has a pixmap of the
    // requested size.
    placeholder.fill(QColor(128, 128, 128, 1));
    m_icon.addPixmap(placeholder, QIcon::Normal, QIcon::Off);
}

void s3ToolBarLogoPixmap(s3Pixmap& pixmap, bool large, s3String& errorText)
{
    s3String name = glob::themeConfig()->corporateLogoName();
    const s3AppIdentity* identity = glob::appIdentity();
    if (identity->isActive()) {
        // An active identity replaces an empty name or one from the built-in corporate folder; a
        // name configured elsewhere stays.
        if (name.isEmpty() || startsWithNoCase(name, ":/corporate/corporate/"))
            name = identity->toolbarLogoName();
    } else if (name.isEmpty()) {
        name = s3String(large ? ":/corporate/corporate/vozulogo.png" : ":/corporate/corporate/vozulogo_small.png");
    }
    pixmap = glob::imageList()->load(name, errorText);
}

bool s3HasToolBarWebFontIcon(const s3String& name, const s3ToolBarTheme& theme)
{
    // The empty file name sends build straight to the web font. The transparent name also counts
    // as present, because its placeholder comes first.
    s3ToolBarIcon request(s3String(), name, QSize(24, 24), theme);
    request.build(true);
    return !request.icon().isNull();
}

s3String s3ToolBarExtensionName(Qt::LayoutDirection direction)
{
    return s3String(direction == Qt::RightToLeft ? "toolbar:extensionLeft" : "toolbar:extensionRight");
}

QIcon s3ToolBarExtensionIcon(Qt::LayoutDirection direction, const s3ToolBarTheme& theme)
{
    s3ToolBarIcon request(s3String(), s3ToolBarExtensionName(direction), QSize(8, 8), theme);
    request.build(true);
    return request.icon();
}

s3Pixmap s3ToolBarExtensionPixmap(Qt::LayoutDirection direction, const QColor& color)
{
    return s3WebFontIconPixmap(s3WebFontReader::instance(), s3ToolBarExtensionName(direction), color, QSize(8, 8));
}
