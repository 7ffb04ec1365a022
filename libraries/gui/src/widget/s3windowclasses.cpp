/*
 * Makes the window classes of the native look known, both to the system and to the program's class
 * routes. A route joins a class name with a window procedure and the module of its library, which
 * is loaded on the way. The program's own class has no library and is registered with the system
 * instead. Clearing the routes undoes the entries at the end.
 */
#include "s3windowclasses.h"

#include "widget/table/s3tablebasewin.h"

#include "zapp/s3zapp.h"
#include "zapp/zcontrol.h"

#include <core/s3pathutil.h>
#include <core/s3testausproxy.h>

#include <platform/commctrl.h>
#include <platform/winuser.h>

#include <string>

bool s3LoadGridLibrary(s3String& errorText)
{
    errorText.clear();
    const s3String library = s3String(s3GridLibraryName);
    s3RegisterClassLibrary(s3Literal("DataTableDLL"), library, &s3TableBaseWin::CtrlWndProcDataTable);
    const std::wstring name = library.toStdWString();
    // s3RegisterClassLibrary() does not report whether the load worked, so the process is asked
    // for the module. The route stays entered even when this fails.
    if (GetModuleHandleW(name.c_str()))
        return true;
    errorText = s3Literal("Unable to load DataTable (%1)").arg(library);
    return false;
}

void s3RegisterWindowClasses()
{
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), 0x1FF};
    InitCommonControlsEx(&init);
    // This class comes from no library, so its record below has an empty one and its route a null
    // module.
    s3RegisterClass(s3Literal("s3COMWindow"));
    const struct
    {
        const char* className;
        const char* library;
    } records[] = {
        {"SysTreeView32", "comctl32.dll"},
        {"msctls_statusbar32", "comctl32.dll"},
        {"ToolbarWindow32", "comctl32.dll"},
        {"SysTabControl32", "comctl32.dll"},
        {"tooltips_class32", "comctl32.dll"},
        {"SysMonthCal32", "comctl32.dll"},
        {"s3COMWindow", ""},
        {"RichEdit20W", "riched20.dll"},
    };
    for (const auto& record : records)
        s3RegisterClassLibrary(s3String(record.className), s3String(record.library), zGenericWndProc);
}

void s3UnregisterWindowClasses() { s3ClearControlClassRoutes(); }

void s3RegisterClassLibrary(const s3String& className, const s3String& libraryName, WNDPROC procedure)
{
    HMODULE module = nullptr;
    if (!libraryName.isEmpty()) {
        const std::wstring name = libraryName.toStdWString();
        module = LoadLibraryW(name.c_str());
    }
    s3AddControlClassRoute(className, procedure, module);
}

void s3RegisterClass(const s3String& className)
{
    const std::wstring name = className.toStdWString();
    WNDCLASSW wc{};
    // Without this style Windows sends the class's windows no double-click messages.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 12;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = nullptr; // the stand-in's windows show the application's window icon
    wc.hCursor = nullptr;
    // Windows takes a system colour's index plus one in place of a brush, so that index 0 differs
    // from no brush. Index 12 is thus passed as 13.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(quintptr(12 + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = name.c_str();
    // A failure, for instance when the class is already registered, is only written out; the
    // caller is not told.
    if (!RegisterClassW(&wc))
        s3TestausProxy::instance()->write(s3String("s3RegisterClass") + s3Literal("() Fehler bei RegisterClass %1").arg(s3GetLastErrorText()));
}
