#pragma once

// The bridge between a window handle and the Qt widget that shows it. Code that
// meets a visible QWidget (tool tips, the application's event filter, the test
// tool) finds the window it belongs to here; tests reach the real widgets.
#include <platform/winuser.h>

class QWidget;
class QFont;
class QColor;

// The widget that shows the window (null for an unknown or destroyed handle).
QWidget* QWidgetFromWindow(HWND hwnd);
// The Qt control inside a system-class window ("Edit": QLineEdit or
// QPlainTextEdit, "Button": QAbstractButton, ...), else null.
QWidget* QControlFromWindow(HWND hwnd);
// The window a widget belongs to: the widget itself, or the nearest ancestor
// that shows a window; null when there is none.
HWND WindowFromQWidget(const QWidget* widget);
// Puts a Qt widget of the program's own (the page of an ActiveX control)
// inside a window: it takes the window's client area, and its keys and
// mouse reach the window's procedure first, as a control's own window would.
void QWidgetIntoWindow(HWND hwnd, QWidget* content);
// From that window's procedure: the key, character or mouse message under way
// goes on to the Qt widget inside (else the window keeps it); whether it was
// the message under way.
BOOL PassMessageToQWidget(HWND hwnd, UINT message, WPARAM wParam);
// The window layer's own object for a window, kept in the window's record so
// that every message finds it without a search: null until set, and gone with
// the window.
void SetWindowObject(HWND hwnd, void* object);
void* WindowObject(HWND hwnd);
// For a control whose procedure answers its placement messages only by
// noting its new place and passing them on: while the window's procedure is
// still `windowProc`, a move or new size the system makes of it as a plain
// child (no frame change, no showing or hiding) asks it nothing
// (WM_WINDOWPOSCHANGING, WM_NCCALCSIZE) and reports it to `placementProc`
// alone, as WM_WINDOWPOSCHANGED whose lParam is a PLACEMENTREPORT: the
// procedure answers for the WM_MOVE and WM_SIZE the default procedure would
// send. A grid pass places hundreds of such fields. A null `placementProc`,
// or any other procedure put in, ends it.
struct PLACEMENTREPORT
{
    WINDOWPOS pos;
    POINT clientOrigin; // in the parent's client area, as WM_MOVE has it
    SIZE clientSize;    // as WM_SIZE has it
    void* object;       // the window's object (SetWindowObject)
};
void SetPlacementProc(HWND hwnd, WNDPROC windowProc, WNDPROC placementProc);
// A font handle's font; the application font for a null or unknown handle.
QFont QFontFromHFONT(HFONT font);
COLORREF COLORREFFromQColor(const QColor& color);
