#include <platform/scrollbar.h>
#include <platform/winuser.h>

#include <platform/errhandlingapi.h>

namespace {
int g_wheelLines = 3;
int g_wheelChars = 3;
} // namespace

void winvyxSetWheelScroll(int lines, int chars)
{
    g_wheelLines = lines;
    g_wheelChars = chars;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID value, UINT)
{
    if (!value) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (action) {
    case SPI_GETFONTSMOOTHING:
        *static_cast<BOOL*>(value) = TRUE;
        return TRUE;
    case SPI_GETFONTSMOOTHINGTYPE:
        // Text is smoothed in grey here, never in subpixel colours.
        *static_cast<UINT*>(value) = FE_FONTSMOOTHINGSTANDARD;
        return TRUE;
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: {
        const int n = action == SPI_GETWHEELSCROLLLINES ? g_wheelLines : g_wheelChars;
        if (n == -1) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<UINT*>(value) = UINT(n);
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
