/*
 * Wraps the window system's theme calls so that a null theme draws nothing and gives false, and
 * holds one program-wide flag for the styles. A handle from s3OpenThemeData() serves the drawing
 * calls and is given back through s3CloseThemeData().
 */
#include "s3visualstyles.h"

#include "widget/s3iwidget.h"

bool s3IsThemeActive()
{
    return IsThemeActive() && IsAppThemed();
}

namespace {
// Stays true until s3SetVisualStylesActive() is called.
bool g_visualStylesActive = true;
}

void s3SetVisualStylesActive(bool active)
{
    g_visualStylesActive = active;
}

bool s3VisualStylesActive()
{
    return g_visualStylesActive;
}

HTHEME s3OpenThemeData(const s3IWidget* widget, const s3String& className)
{
    HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(widget));
    if (!hwnd)
        return nullptr;
    const std::wstring name = className.toStdWString();
    return OpenThemeData(hwnd, name.c_str());
}

void s3CloseThemeData(HTHEME theme)
{
    if (theme)
        CloseThemeData(theme);
}

bool s3DrawThemeBackground(HTHEME theme, HDC hdc, int part, int state, const RECT& rect, const RECT* clip)
{
    // A failed HRESULT is negative, hence the test for >= 0.
    return theme && DrawThemeBackground(theme, hdc, part, state, &rect, clip) >= 0;
}

bool s3DrawThemeText(HTHEME theme, HDC hdc, int part, int state, const s3String& text, DWORD format, const RECT& rect)
{
    if (!theme)
        return false;
    const std::wstring w = text.toStdWString();
    return DrawThemeText(theme, hdc, part, state, w.c_str(), int(w.size()), format, 0, &rect) >= 0;
}
