// The status bar "msctls_statusbar32": parts with sunken edges, texts drawn by
// the bar or by the parent (owner draw), a background colour and a size grip.
#include "gdi/gdi.h"
#include "user/window.h"

#include <platform/commctrl.h>

#include <QPainter>

namespace w32 {

namespace {

struct Part
{
    // The right edge in client coordinates; a negative one reaches to the window's edge.
    int right = -1;
    QString text;
    // The drawing flags from the second byte of SB_SETTEXTW's wParam.
    WPARAM type = 0;
    // The lParam the text was set with. For an owner-drawn part it is the parent's own value and
    // goes back to it with WM_DRAWITEM.
    LPARAM data = 0;
};

struct StatusBar : ControlState
{
    QWidget* widget() const override { return nullptr; }
    // There is at least one part at all times: the bar starts with one, and SB_SETPARTS refuses a
    // count of 0.
    std::vector<Part> parts{Part{}};
    COLORREF background = CLR_DEFAULT;
    int minHeight = 0;
};

constexpr int kHorizontalBorder = 0;
constexpr int kVerticalBorder = 2;
constexpr int kGap = 2;

// Null for a window without a record and for one whose control isn't a status bar.
StatusBar* barOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && rec->control ? dynamic_cast<StatusBar*>(rec->control.get()) : nullptr;
}

// The index must be below the number of parts. With edges 100 and -1 in a client area of 300 by
// 20, part 1 runs from 102 to 300 and from 2 to 20.
RECT partRect(HWND hwnd, const StatusBar& bar, size_t index)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int left = index == 0 ? kHorizontalBorder : bar.parts[index - 1].right + kGap;
    int right = bar.parts[index].right;
    if (right < 0 || right > client.right)
        right = client.right;
    // A part that would start past the client area gets no width instead of a negative one.
    return RECT{left, kVerticalBorder, std::max(left, right), std::max(kVerticalBorder, int(client.bottom))};
}

void paint(HWND hwnd, StatusBar& bar)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    WindowRecord* rec = find(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    const QColor face = bar.background == CLR_DEFAULT ? gdi::colorOf(GetSysColor(COLOR_BTNFACE)) : gdi::colorOf(bar.background);
    gdi::paintOn(dc, [&](QPainter& p) { p.fillRect(QRect(0, 0, client.right, client.bottom), face); });
    const HWND parent = GetParent(hwnd);
    for (size_t i = 0; i < bar.parts.size() && find(hwnd); ++i) {
        // A copy, because the parent may change the parts while it draws one of them.
        const Part part = bar.parts[i];
        const RECT r = partRect(hwnd, bar, i);
        if (!(part.type & SBT_NOBORDERS))
            gdi::paintOn(dc, [&](QPainter& p) {
                const QRect q(r.left, r.top, r.right - r.left, r.bottom - r.top);
                // Shadow at the top and left and highlight at the bottom and right make the part
                // look sunken. QRect's bottom() and right() are the last pixels inside, so the
                // lines stay within the part.
                p.fillRect(QRect(q.left(), q.top(), q.width(), 1), gdi::colorOf(GetSysColor(COLOR_BTNSHADOW)));
                p.fillRect(QRect(q.left(), q.top(), 1, q.height()), gdi::colorOf(GetSysColor(COLOR_BTNSHADOW)));
                p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), gdi::colorOf(GetSysColor(COLOR_BTNHIGHLIGHT)));
                p.fillRect(QRect(q.right(), q.top(), 1, q.height()), gdi::colorOf(GetSysColor(COLOR_BTNHIGHLIGHT)));
            });
        if (part.type & SBT_OWNERDRAW) {
            // The parent learns from the item number which part to draw, and gets its own value
            // back as the item data.
            DRAWITEMSTRUCT dis{ODT_STATIC, UINT(rec ? rec->id : 0), UINT(i), ODA_DRAWENTIRE, 0, hwnd, dc, r, ULONG_PTR(part.data)};
            if (parent)
                SendMessageW(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        } else if (!part.text.isEmpty()) {
            RECT t = r;
            // Keeps the text clear of the left edge line.
            t.left += 3;
            const std::wstring text = part.text.toStdWString();
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    // A maximized window can't be sized by its corner, so it shows no grip.
    if (find(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) && !IsZoomed(GetAncestor(hwnd, GA_ROOT)))
        gdi::paintOn(dc, [&](QPainter& p) {
            const QColor shadow = gdi::colorOf(GetSysColor(COLOR_BTNSHADOW));
            // Draws six small squares in diagonals of one, two and three from the corner. At 300
            // by 20 the first is at 296,16 and the next two are at 296,12 and 292,16.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j <= i; ++j)
                    p.fillRect(QRect(client.right - 4 - 4 * j, client.bottom - 4 - 4 * (i - j), 2, 2), shadow);
        });
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT StatusBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is made with the window. A message that comes before it finds no bar and gets the
    // default handling.
    if (message == WM_NCCREATE) {
        if (WindowRecord* rec = find(hwnd))
            rec->control = std::make_unique<StatusBar>();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    StatusBar* bar = barOf(hwnd);
    if (!bar)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case SB_SETPARTS: {
        const int count = int(wParam);
        const int* edges = reinterpret_cast<const int*>(lParam);
        // More than 256 parts couldn't be addressed, since SB_SETTEXTW has one byte for the index.
        if (count <= 0 || count > 256 || !edges)
            return FALSE;
        // Parts that remain keep their texts; added ones start empty.
        bar->parts.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            bar->parts[size_t(i)].right = edges[i];
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        auto* edges = reinterpret_cast<int*>(lParam);
        // Fills no more than the caller has room for but returns the full count, so a call without
        // an array can ask for the number.
        for (size_t i = 0; edges && i < bar->parts.size() && i < size_t(wParam); ++i)
            edges[i] = bar->parts[i].right;
        return LRESULT(bar->parts.size());
    }
    case SB_SETTEXTW: {
        // The low byte is the part and the next one its type: 0x0102 is part 2 with SBT_NOBORDERS.
        const size_t index = wParam & 0xFF;
        if (index >= bar->parts.size())
            return FALSE;
        Part& part = bar->parts[index];
        part.type = wParam & 0xFF00;
        part.data = lParam;
        // An owner-drawn part's lParam need not point to text, so it must not be read as a string.
        part.text = part.type & SBT_OWNERDRAW ? QString() : textOf(reinterpret_cast<LPCWSTR>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETTEXTLENGTHW:
    case SB_GETTEXTW: {
        const size_t index = wParam & 0xFF;
        if (index >= bar->parts.size())
            return 0;
        const Part& part = bar->parts[index];
        // There is no text to give or measure here; both messages return the parent's value.
        if (part.type & SBT_OWNERDRAW)
            return part.data;
        // The message carries no buffer size, so the caller's buffer must hold the whole text and
        // its closing null. SB_GETTEXTLENGTHW tells the length beforehand.
        if (message == SB_GETTEXTW && lParam)
            copyText(part.text, reinterpret_cast<LPWSTR>(lParam), part.text.size() + 1);
        // Length in the low word, type in the high one: five characters without borders give
        // 0x01000005.
        return MAKELONG(WORD(part.text.size()), WORD(part.type));
    }
    case SB_GETBORDERS: {
        if (auto* b = reinterpret_cast<int*>(lParam)) {
            b[0] = kHorizontalBorder;
            b[1] = kVerticalBorder;
            b[2] = kGap;
        }
        return TRUE;
    }
    case SB_GETRECT: {
        if (wParam >= bar->parts.size() || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = partRect(hwnd, *bar, wParam);
        return TRUE;
    }
    case SB_SETMINHEIGHT: bar->minHeight = int(wParam); return 0;
    case SB_SIMPLE: return 0;
    case SB_SETBKCOLOR: {
        // The caller gets the former colour back and can restore it later, CLR_DEFAULT included.
        const COLORREF old = bar->background;
        bar->background = COLORREF(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LRESULT(old);
    }
    // Painting fills the whole client area itself, so a separate erase would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, *bar); return 0;
    // Parts that reach to the edge, and the size grip, depend on the window's size, so the whole
    // bar is drawn again.
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        WindowRecord* rec = find(hwnd);
        NMHDR hdr{hwnd, UINT_PTR(rec ? rec->id : 0), NM_CLICK};
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr));
        return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
