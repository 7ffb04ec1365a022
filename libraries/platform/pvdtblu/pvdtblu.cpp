// The grid control's library. Loading it registers its window class
// "DataTableDLL" for every module of the process, as the control does on
// Windows; unloading it removes the class again.
#include "grid.h"

#include <platform/datatable.h>
#include <platform/winuser.h>

#include <cstdint>

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = pvdt::Grid::windowProc;
        wc.cbWndExtra = int(sizeof(void*));
        wc.hInstance = instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = DATATABLE_CLASSW;
        return RegisterClassW(&wc) != 0 ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
        UnregisterClassW(DATATABLE_CLASSW, instance);
    return TRUE;
}
