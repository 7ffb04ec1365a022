// The grid control's library. Loading it registers its window class
// "DataTableDLL" for every module of the process, as the control does on
// Windows; unloading it removes the class again. The grid's messages arrive
// with the native table; until then a grid window answers as a plain window.
#include <platform/winuser.h>

namespace {

const wchar_t kClassName[] = L"DataTableDLL";

LRESULT gridWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        WNDCLASSW wc{};
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = gridWndProc;
        wc.cbWndExtra = int(sizeof(void*));
        wc.hInstance = instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0 ? TRUE : FALSE;
    }
    if (reason == DLL_PROCESS_DETACH)
        UnregisterClassW(kClassName, instance);
    return TRUE;
}
