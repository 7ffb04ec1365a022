#pragma once

// The native message records: s3NativeMessage, a copy of one window message
// as a window procedure receives it, and winMsg, a message for the native
// window of a widget.
#include <core/s3string.h>

#include <platform/winuser.h>

#include <QPoint>

class s3IWidget;

class s3NativeMessage
{
public:
    s3NativeMessage() = default;
    s3NativeMessage(HWND h, UINT m, WPARAM w, LPARAM l) : hWnd(h), message(m), wParam(w), lParam(l) {}
    explicit s3NativeMessage(const MSG* msg);
    void clear() { *this = s3NativeMessage(); }

    bool isRegisteredMessage() const { return message >= 0xC000 && message <= 0xFFFF; }
    s3String toString() const;

    // Mouse positions are signed: a captured mouse left of or above the window
    // gives negative coordinates.
    int x() const { return GET_X_LPARAM(lParam); }
    int y() const { return GET_Y_LPARAM(lParam); }
    QPoint pos() const { return QPoint(x(), y()); }
    bool isButtonMessage(int button) const;
    bool isDoubleClick() const;
    bool isButtonPressed(int button) const;
    bool isShiftFlag() const { return wParam & MK_SHIFT; }
    bool isControlFlag() const { return wParam & MK_CONTROL; }
    bool isShiftPressed() const;
    bool isControlPressed() const;
    bool isExtendedKey() const { return (lParam >> 24) & 1; }
    bool isContextCode() const { return (lParam >> 29) & 1; }
    bool wasKeyDown() const { return (lParam >> 30) & 1; }
    int scanCode() const { return int((lParam >> 16) & 0xff); }
    short wParamLoWord() const { return short(LOWORD(wParam)); }
    WORD menuItemId() const { return LOWORD(wParam); }
    WORD wParamHiWord() const { return HIWORD(wParam); }
    bool isMenuCommand() const { return wParam < 0x10000; }
    bool isMenuClosed() const { return HIWORD(wParam) == 0xFFFF && lParam == 0; }
    bool isPopupMenu() const { return !isMenuClosed() && (HIWORD(wParam) & MF_POPUP); }
    bool isSystemMenu() const { return !isMenuClosed() && (HIWORD(wParam) & MF_SYSMENU); }
    bool isSeparator() const { return !isMenuClosed() && (HIWORD(wParam) & MF_SEPARATOR); }

    // The fields of MSG in its order. The parameters stay pointer-sized: they
    // carry handles, texts and record addresses.
    HWND hWnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{0, 0};
};

class winMsg
{
public:
    winMsg(s3IWidget* w, UINT message, WPARAM wParam, LPARAM lParam)
        : m_w(w), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }
    winMsg(s3IWidget* w, UINT message) : winMsg(w, message, 0, 0) {}

    // Sends at once; 0 without a native window.
    LRESULT send() const;
    // Delivers at once as send does; true when a live native window got it.
    bool post() const;

private:
    s3IWidget* m_w;
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};
