#pragma once

// The pictures of tool-bar buttons in both looks: one request turns an image
// file, an icon name and a size into an icon with normal, disabled and active
// pixmaps, trying the file, then the icon web font in the bar's theme colours,
// then the theme's icon set. Also the extension arrow and the corporate logo.
#include "gdi/s3toolbartheme.h"
#include "widget/toolbar/s3imagelist.h"

#include <core/s3pixmap.h>
#include <core/s3string.h>

#include <QIcon>
#include <QSize>

class s3ToolBarIcon
{
public:
    // An empty name is "toolbar:button"; an invalid theme, or one without
    // icon set, is that of kind 0.
    s3ToolBarIcon(const s3String& file, const s3String& name, const QSize& size, const s3ToolBarTheme& theme);

    // Builds the icon; the loader's error text, empty when there is nothing to report.
    s3String build(bool webFontOnly);
    QIcon icon() const { return m_icon; }
    // The file and the icon-set image name with the theme's suffixes.
    s3ImageKey imageKey() const;
    s3String imageName() const { return m_imageName; }

private:
    bool loadFromFile(class s3ImageLoader& loader);
    void loadFromWebFont();
    void loadFromIconSet(class s3ImageLoader& loader);
    void makePlaceholder();

    QIcon m_icon;
    s3String m_file;
    s3String m_imageName;
    s3String m_name;
    QSize m_size;
    bool m_transparent = false;
    s3ToolBarTheme m_theme;
};

// Fills pixmap with the corporate logo (large: for text under the icons).
void s3ToolBarLogoPixmap(s3Pixmap& pixmap, bool large, s3String& errorText);
// Whether the icon web font has the tool-bar icon of the name.
bool s3HasToolBarWebFontIcon(const s3String& name, const s3ToolBarTheme& theme);
s3String s3ToolBarExtensionName(Qt::LayoutDirection direction);
// The extension arrow from the web font in the theme's colours; may be empty.
QIcon s3ToolBarExtensionIcon(Qt::LayoutDirection direction, const s3ToolBarTheme& theme);
// The extension arrow in one colour at 8 x 8.
s3Pixmap s3ToolBarExtensionPixmap(Qt::LayoutDirection direction, const QColor& color);
