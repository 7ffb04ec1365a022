/*
 * Answers four system parameter queries, two on font smoothing with fixed values and two on wheel
 * scrolling from settings that winvyxSetWheelScroll replaces together; another action or a null
 * value pointer fails with ERROR_INVALID_PARAMETER.
 */
#include <platform/scrollbar.h>
#include <platform/winuser.h>

#include <platform/errhandlingapi.h>

namespace {
UINT g_wheelLines = 3;
UINT g_wheelChars = 3;
bool g_wheelAnswers = true;
} // namespace

void winvyxSetWheelScroll(UINT lines, UINT chars, bool answers)
{
    g_wheelLines = lines;
    g_wheelChars = chars;
    g_wheelAnswers = answers;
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
        // With answers switched off, the wheel queries fail like an unknown action and leave the
        // caller's variable untouched.
        if (!g_wheelAnswers) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<UINT*>(value) = action == SPI_GETWHEELSCROLLLINES ? g_wheelLines : g_wheelChars;
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
