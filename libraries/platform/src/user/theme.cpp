// Visual styles: the stand-in's desktop is always themed; a window's theme
// class is kept for the controls that draw by it.
#include "user/window.h"

#include <platform/uxtheme.h>

#include <QHash>

namespace w32 {

namespace {

QHash<HWND, QString>& themes()
{
    static QHash<HWND, QString> map;
    return map;
}

} // namespace

QString windowTheme(HWND hwnd)
{
    if (!find(hwnd)) {
        themes().remove(hwnd);
        return QString();
    }
    return themes().value(hwnd);
}

} // namespace w32

HRESULT SetWindowTheme(HWND hwnd, LPCWSTR subAppName, LPCWSTR)
{
    if (!w32::find(hwnd))
        return HRESULT(0x80070006u); // invalid handle
    w32::themes().insert(hwnd, w32::textOf(subAppName));
    return 0;
}
