/*
 * Remembers the device context only once a font has been selected, so the destructor touches
 * nothing when the constructor skipped the selection.
 */
#include "gdi/s3selectfonthelper.h"

#include "gdi/s3reffont.h"

#include <platform/wingdi.h>

s3SelectFontHelper::s3SelectFontHelper(HDC dc, const s3RefFont* ref)
{
    if (dc && s3IsValidRefFont(ref) && ref->font()->hfont()) {
        m_previousObject = SelectObject(dc, ref->font()->hfont());
        m_dc = dc;
    }
}

s3SelectFontHelper::~s3SelectFontHelper()
{
    if (m_dc && m_previousObject)
        SelectObject(m_dc, m_previousObject);
}
