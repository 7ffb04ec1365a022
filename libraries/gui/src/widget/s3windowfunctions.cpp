/*
 * Answers questions about windows, the screen, the mouse and the keyboard, and changes a few
 * states of native windows. Functions that need a window handle get it from handleOf(), which
 * gives null for a missing or Qt-look widget, and they then do nothing or return false or a null
 * rectangle. The searches by point work on plain QWidgets in global coordinates and so serve both
 * looks. Mouse and key states are asked from the system at each call, nothing is stored.
 */
#include "s3windowfunctions.h"

#include "widget/s3iwidget.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winuser.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The window manager's handle of a native-look widget; Qt-look widgets have none.
HWND handleOf(const s3IWidget* widget)
{
    return widget && widget->isNativeWindows() ? reinterpret_cast<HWND>(widget->winId()) : nullptr;
}
} // namespace

bool s3HasFlaggedAncestor(const s3IWidget* widget)
{
    // Parent chains are short; the bound only guards against a cycle.
    for (int depth = 0; widget != nullptr && depth < 1024; ++depth, widget = widget->parentIWidget()) {
        if (widget->isStashed())
            return true;
    }
    return false;
}

QRect s3GetWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (glob::testFlag(332)) {
        s3TestausProxy::instance()->write(s3String("s3GetWorkArea") + s3Literal("() = {left=%1, top=%2, right=%3, bottom=%4}")
                                                                          .arg(area.left())
                                                                          .arg(area.top())
                                                                          .arg(area.right())
                                                                          .arg(area.bottom()));
    }
    return area;
}

// Without a primary screen the work area is null, and so is the result for any rectangle.
QRect s3IntersectWithWorkArea(const QRect& rect) { return rect.intersected(s3GetWorkArea()); }

int s3GetCaptionHeight() { return GetSystemMetrics(SM_CYCAPTION); }

bool s3IsPdaScreen()
{
    // With both flags set, 187 wins. They are read at each call, ahead of the stored width test,
    // so they also work after the width was measured.
    if (glob::testFlag(187))
        return false;
    if (glob::testFlag(188))
        return true;
    static const bool pda = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen && screen->geometry().width() <= 240;
    }();
    return pda;
}

bool s3IsWindow(const s3IWidget* widget)
{
    try {
        HWND hwnd = handleOf(widget);
        return hwnd && IsWindow(hwnd);
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "s3IsWindow");
        return false;
    }
}

void s3SetWindowTopMost(const s3IWidget* widget)
{
    // The zeros are no real position or size: SWP_NOMOVE and SWP_NOSIZE make Windows ignore them.
    // SWP_NOACTIVATE leaves the active window as it is.
    if (HWND hwnd = handleOf(widget))
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void s3SetRedraw(const s3IWidget* widget, bool redraw)
{
    // Switching redraw on again does not by itself repaint what changed in between; the caller has
    // to ask for that.
    if (HWND hwnd = handleOf(widget))
        SendMessageW(hwnd, WM_SETREDRAW, WPARAM(redraw ? TRUE : FALSE), 0);
}

QRect s3GetClientRect(const s3IWidget* widget)
{
    HWND hwnd = handleOf(widget);
    RECT r{};
    if (!hwnd || !GetClientRect(hwnd, &r))
        return QRect();
    // A RECT ends one past the last pixel, while the corners of a QRect belong to it. A client
    // area of 100 by 50 has right 100 and bottom 50 and becomes the corners (0, 0) and (99, 49).
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

bool s3WidgetContains(const QWidget* widget, const QPoint& globalPoint)
{
    return widget && QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).contains(globalPoint);
}

bool s3CursorInWidget(const QWidget* widget)
{
    QPoint point;
    return s3GetCursorPos(point) && s3WidgetContains(widget, point);
}

QWidget* s3WidgetAt(QWidget* widget, const QPoint& globalPoint)
{
    // Tested at each level before the children, so a part of a child that sticks out of its parent
    // is not found.
    if (!s3WidgetContains(widget, globalPoint))
        return nullptr;
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        // A child that is a window has its own place on the screen and is not part of this
        // widget's area.
        if (childWidget && !childWidget->isWindow())
            if (QWidget* found = s3WidgetAt(childWidget, globalPoint))
                return found;
    }
    return widget;
}

QWidget* s3WidgetAtCursor(QWidget* root)
{
    QPoint point;
    return s3GetCursorPos(point) ? s3WidgetAt(root, point) : nullptr;
}

bool s3GetCursorPos(QPoint& point)
{
    POINT p{};
    if (!GetCursorPos(&p)) {
        point = QPoint();
        return false;
    }
    point = QPoint(p.x, p.y);
    return true;
}

// The high bit says that the key is down. The low bit, masked out here, is the toggle state.
bool s3IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

bool s3IsLeftButtonDown() { return s3IsKeyDown(VK_LBUTTON); }

bool s3IsRightButtonDown() { return s3IsKeyDown(VK_RBUTTON); }

bool s3IsCapsLockOn() { return GetKeyState(VK_CAPITAL) == 1; }

// Asks the system for the present state; keyboardModifiers() would give the state known from the
// last events.
Qt::KeyboardModifiers s3KeyboardModifiers() { return QGuiApplication::queryKeyboardModifiers(); }

bool s3IsShiftPressed() { return s3KeyboardModifiers() & Qt::ShiftModifier; }

bool s3IsControlPressed() { return s3KeyboardModifiers() & Qt::ControlModifier; }

bool s3IsAltPressed() { return s3KeyboardModifiers() & Qt::AltModifier; }

// Value 6 has all bits of mask 2 but not of mask 3, as 6 & 3 is 2. Without the first test a mask
// of 0 would fit every value.
bool s3HasAllBits(unsigned value, unsigned mask) { return mask != 0 && (value & mask) == mask; }
