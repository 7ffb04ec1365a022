/*
 * Answers whether a font alias can be used on this machine and makes fonts from it. Setting up an
 * alias asks GDI once whether its face exists in the charset of the current language and keeps the
 * answer, on which font creation then relies. The aliases and the two default names live in
 * process-wide objects that are filled elsewhere and searched here by name.
 */
#include "gdi/s3predefinedfont.h"

#include <core/s3language.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/wingdi.h>

#include <cstring>
#include <cwchar>

namespace {

struct FontSearch
{
    QString family;
    int charset = DEFAULT_CHARSET;
    bool found = false;
};

// GDI calls this for each font it enumerates; returning 0 ends the enumeration at the first match,
// 1 asks for the next font. An empty family accepts whatever comes first.
int acceptFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    FontSearch* search = reinterpret_cast<FontSearch*>(data);
    const QString face = QString::fromWCharArray(font->lfFaceName, int(wcsnlen(font->lfFaceName, 32)));
    if (search->family.isEmpty() || (face == search->family && (search->charset == DEFAULT_CHARSET || search->charset == font->lfCharSet))) {
        search->found = true;
        return 0;
    }
    return 1;
}

} // namespace

s3PredefinedFont::s3PredefinedFont(const s3String& name)
    : m_name(name), m_fixedPitch(name.contains(QLatin1String("FIXED"), Qt::CaseInsensitive))
{
}

bool s3PredefinedFont::setup(const s3String& menuItemTitle, const s3String& faceName, int pointSize,
                             const QColor& color, bool bold, bool italic)
{
    m_menuItemTitle = menuItemTitle;
    m_faceName = faceName;
    m_pointSize = pointSize;
    m_color = color;
    m_bold = bold;
    m_italic = italic;
    m_available = s3IsFontAvailable(faceName);
    return m_available;
}

// Before setup() has found the face, this gives null and an invalid colour.
bool s3PredefinedFont::createFont(s3Font** font, QColor* color) const
{
    *font = m_available ? new s3Font(m_faceName, m_pointSize, m_bold ? 75 : 50, m_fixedPitch, m_italic, false, false)
                        : nullptr;
    *color = m_available ? m_color : QColor();
    return m_available;
}

bool s3IsFontAvailable(const s3String& family)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    FontSearch search;
    search.family = family;
    search.charset = s3GetLanguageCharset();
    LOGFONTW lf{};
    // The face name field holds 32 characters, so the name is cut to 31 and the terminating zero
    // is copied with it.
    const std::wstring face = family.left(31).toStdWString();
    std::memcpy(lf.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(WCHAR));
    lf.lfCharSet = BYTE(search.charset);
    EnumFontFamiliesExW(dc, &lf, acceptFont, reinterpret_cast<LPARAM>(&search), 0);
    ReleaseDC(nullptr, dc);
    if (!search.found && !glob::testFlags()->contains(199))
        s3TestausProxy::instance()->write(
            s3Literal("s3IsFontAvailable('%1', '%2') = false").arg(family, s3GetLanguageCharsetName()));
    return search.found;
}

QList<s3PredefinedFont>& s3PredefinedFonts()
{
    // Allocated once and not deleted, so the reference stays usable while other static objects are
    // being destroyed.
    static auto* list = new QList<s3PredefinedFont>;
    return *list;
}

s3String& s3DefaultProportionalFontAlias()
{
    static auto* name = new s3String;
    return *name;
}

s3String& s3DefaultFixedFontAlias()
{
    static auto* name = new s3String;
    return *name;
}

// The entry may be null when only existence matters; it is left unchanged when nothing is found.
bool s3FindPredefinedFont(const s3String& name, s3PredefinedFont* entry)
{
    if (name.isEmpty())
        return false;
    for (const s3PredefinedFont& font : s3PredefinedFonts()) {
        if (font.name() == name) {
            if (entry)
                *entry = font;
            return true;
        }
    }
    return false;
}
