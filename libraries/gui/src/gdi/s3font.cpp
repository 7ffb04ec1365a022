#include "gdi/s3font.h"

#include <platform/wingdi.h>

#include <QFontInfo>
#include <QFontMetrics>

#include <cstring>

s3Font& s3Font::operator=(const s3Font& other)
{
    if (this != &other) {
        QFont::operator=(other);
        if (m_hfont)
            DeleteObject(m_hfont);
        m_hfont = nullptr;
    }
    return *this;
}

s3Font::~s3Font()
{
    if (m_hfont)
        DeleteObject(m_hfont);
}

HFONT s3Font::hfont() const
{
    if (m_hfont)
        return m_hfont;
    LOGFONTW lf{};
    const QFontInfo info(*this);
    lf.lfHeight = -LONG(info.pixelSize());
    lf.lfWeight = weight() >= QFont::Bold ? FW_BOLD : weight() >= QFont::DemiBold ? FW_SEMIBOLD : FW_NORMAL;
    lf.lfItalic = italic();
    lf.lfUnderline = underline();
    lf.lfStrikeOut = strikeOut();
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = family().left(31).toStdWString();
    std::memcpy(lf.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(wchar_t));
    m_hfont = CreateFontIndirectW(&lf);
    return m_hfont;
}
