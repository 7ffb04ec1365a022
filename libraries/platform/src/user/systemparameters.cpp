#include <platform/winuser.h>

#include <platform/errhandlingapi.h>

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
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}
