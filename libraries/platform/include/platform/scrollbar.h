#pragma once

// Window scroll bars, scrolling a window's content, the mouse wheel's
// settings, the cursor clip and the classic 3D edges, declared by us. A
// window's scroll bar shows while its range is larger than its page
// (nMin = nMax = 0 hides it); the user's clicks on it come to the window as
// WM_HSCROLL / WM_VSCROLL with the request code in the low word.
#include <platform/wingdi.h>
#include <platform/winuser.h>

constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_CANCELMODE = 0x001F;

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO
{
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};

// Sets what the mask names; answers the new position.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// Moves the client content by (dx, dy); with SW_SCROLLCHILDREN the child
// windows move along. Answers SIMPLEREGION, or ERROR for a bad window.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                   UINT flags);

// The mouse wheel: lines (vertical) and characters (horizontal) per notch;
// WHEEL_PAGESCROLL scrolls a page.
constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
constexpr UINT SPI_GETWHEELSCROLLCHARS = 0x006C;
constexpr UINT WHEEL_PAGESCROLL = 0xFFFFFFFF;
// The stand-in's wheel settings (a test's own); without answers the
// questions fail.
void winvyxSetWheelScroll(UINT lines, UINT chars, bool answers = true);

// Keeps the mouse inside a screen rectangle; null frees it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(LPRECT rect);

// The classic 3D edges.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);

// The scroll bar control, class "ScrollBar": a bar of its own window, for
// controls that place their bars themselves. The user's use of it reaches
// the parent as WM_HSCROLL / WM_VSCROLL with lParam the bar's window; the
// bar then shows the position the parent left in it.
#define WC_SCROLLBARW L"ScrollBar"
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9; // lParam: SCROLLINFO → the new position
constexpr UINT SBM_GETSCROLLINFO = 0x00EA; // lParam: SCROLLINFO to fill → TRUE
