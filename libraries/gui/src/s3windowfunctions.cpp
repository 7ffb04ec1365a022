/*
 * Offers stand-alone helpers that read or change window state through the widget interface, Qt and
 * Win32 calls; they share no state and need no order of calls.
 */
#include "s3windowfunctions.h"

#include "widget/s3iwidget.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QGuiApplication>
#include <QScreen>

// The walk starts at the widget itself, so a stashed widget counts without any parent; null gives
// false.
bool s3HasFlaggedAncestor(const s3IWidget* widget)
{
    // Parent chains are short; the bound only guards against a cycle.
    for (int depth = 0; widget != nullptr && depth < 1024; ++depth, widget = widget->parentIWidget())
    {
        if (widget->isStashed())
            return true;
    }
    return false;
}

void s3SetRedraw(s3IWidget* widget, bool redraw)
{
    if (HWND hwnd = reinterpret_cast<HWND>(s3WinIdOf(widget)))
        SendMessageW(hwnd, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
}

QRect s3GetWorkArea()
{
    // QRect's right and bottom are inclusive: a width of 1920 from left 0 is traced as right=1919,
    // and the null rectangle as right=-1.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (glob::testFlags()->contains(332))
        s3TestausProxy::instance()->write(s3String("s3GetWorkArea") + s3String("() = {left=%1, top=%2, right=%3, bottom=%4}")
                                                                          .arg(area.left())
                                                                          .arg(area.top())
                                                                          .arg(area.right())
                                                                          .arg(area.bottom()));
    return area;
}

bool s3IsCapsLockOn()
{
    // The low bit is the toggle and the high bit means held down, which makes the value negative,
    // so only toggled and released equals 1.
    return GetKeyState(VK_CAPITAL) == 1;
}
