#pragma once

// One font alias of the configuration ("ANSI_FIXED" and the like), and the
// process-wide list the font manager fills from the alias sections.
#include "gdi/s3font.h"

#include <QColor>
#include <QList>

class s3PredefinedFont
{
public:
    // Fixed pitch when the name holds "FIXED" in any case; nothing else set.
    explicit s3PredefinedFont(const s3String& name);
    virtual ~s3PredefinedFont() = default;

    // Stores the values; returns whether the face is installed for the current language.
    bool setup(const s3String& menuItemTitle, const s3String& faceName, int pointSize, const QColor& color, bool bold,
               bool italic);
    // A new font owned by the caller and the alias's colour, or null and an
    // invalid colour when the face is not installed.
    bool createFont(s3Font** font, QColor* color) const;

    s3String name() const { return m_name; }
    s3String menuItemTitle() const { return m_menuItemTitle; }
    s3String faceName() const { return m_faceName; }
    bool isFixedPitch() const { return m_fixedPitch; }
    bool isAvailable() const { return m_available; }

private:
    s3String m_name;
    s3String m_menuItemTitle;
    s3String m_faceName;
    int m_pointSize = 0;
    QColor m_color;
    bool m_available = false;
    bool m_fixedPitch = false;
    bool m_bold = false;
    bool m_italic = false;
};

// Whether a family is installed in a charset of the current language.
bool s3IsFontAvailable(const s3String& family);

// The predefined fonts in the order read, and the first available fixed and
// other alias: the defaults of descriptors without a font of their own.
QList<s3PredefinedFont>& s3PredefinedFonts();
s3String& s3DefaultProportionalFontAlias();
s3String& s3DefaultFixedFontAlias();
// The first predefined font of that exact name; false for an empty or unknown name.
bool s3FindPredefinedFont(const s3String& name, s3PredefinedFont* entry);
