// The tool tip "tooltips_class32": a popup with a title and a text that shows
// for the tool under the resting mouse, as its owner relays mouse messages,
// and asks the owner for texts given as LPSTR_TEXTCALLBACKW.
#include "gdi/gdi.h"
#include "user/window.h"

#include <platform/commctrl.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace w32 {

namespace {

// One registered tool. Owner and id together are its key; with TTF_IDISHWND the id is itself a
// window handle and rect is not used for finding the tool.
struct Tool
{
    UINT flags = 0;
    HWND owner = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    QString text;
    // Set when the text is to be asked of the owner at the time it is needed; text then stays
    // empty.
    bool callback = false;
    LPARAM lParam = 0;
};

// State of one tip window. current and waiting are indexes into tools, with -1 for none, so
// removing a tool has to correct both.
struct ToolTip : ControlState
{
    QWidget* widget() const override { return nullptr; }
    std::vector<Tool> tools;
    // 0 or less means no limit: the text then wraps only at its own line breaks or at 32767
    // pixels.
    int maxWidth = -1;
    RECT margin{0, 0, 0, 0};
    QString title;
    WPARAM titleIcon = TTI_NONE;
    bool active = true;
    int current = -1; // the tool shown now
    int waiting = -1; // the tool under the resting mouse
    // The text as it was when the tip appeared. Painting uses this copy, so the owner is not asked
    // again on each WM_PAINT.
    QString shownText;
    QTimer* timer = nullptr;
    // The timer has no Qt parent, so it is deleted here, which also cancels a pending timeout.
    ~ToolTip() override { delete timer; }
};

constexpr int kInitialDelay = 500;

ToolTip* tipOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && rec->control ? dynamic_cast<ToolTip*>(rec->control.get()) : nullptr;
}

int findTool(const ToolTip& tip, HWND owner, UINT_PTR id)
{
    for (size_t i = 0; i < tip.tools.size(); ++i)
        if (tip.tools[i].owner == owner && tip.tools[i].id == id)
            return int(i);
    return -1;
}

// Gives no text back for a tool that has its own: lpszText is left as the caller set it, and
// TTM_GETTEXTW fetches the text.
void fillInfo(const Tool& tool, TOOLINFOW* info)
{
    info->uFlags = tool.flags;
    info->hwnd = tool.owner;
    info->uId = tool.id;
    info->rect = tool.rect;
    info->lParam = tool.lParam;
    if (tool.callback)
        info->lpszText = LPSTR_TEXTCALLBACKW;
}

QFont tipFont(bool bold)
{
    QFont f = QApplication::font("QTipLabel");
    f.setBold(bold);
    return f;
}

// The text of a tool: its own, or the owner's answer.
QString textOf(HWND hwnd, const Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOW info{};
    info.hdr = NMHDR{hwnd, tool.id, TTN_GETDISPINFOW};
    info.lParam = tool.lParam;
    info.uFlags = tool.flags;
    SendMessageW(tool.owner, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&info));
    // The owner may point lpszText at its own string or fill szText. The structure starts zeroed,
    // so no answer yields an empty text, and show() then shows nothing.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW)
        return QString::fromWCharArray(info.lpszText);
    return QString::fromWCharArray(info.szText);
}

// Must match the insets in paint(): 4 pixels left and right, 3 above and below, 20 for the icon
// and 4 under the title. Example without margins: text 100x14, title 60 wide and 14 high with an
// icon gives max(100, 80) + 8 = 108 by 14 + 14 + 4 + 6 = 38.
QSize tipSize(const ToolTip& tip, const QString& text)
{
    const QFontMetrics fm(tipFont(false));
    const int width = tip.maxWidth > 0 ? tip.maxWidth : 32767;
    QSize size = fm.boundingRect(QRect(0, 0, width, 32767), Qt::TextWordWrap, text).size();
    if (!tip.title.isEmpty()) {
        const QFontMetrics bold(tipFont(true));
        size = QSize(std::max(size.width(), bold.horizontalAdvance(tip.title) + (tip.titleIcon ? 20 : 0)),
                     size.height() + bold.height() + 4);
    }
    return size + QSize(tip.margin.left + tip.margin.right + 8, tip.margin.top + tip.margin.bottom + 6);
}

// Also cancels a tip that is still waiting for its delay. TTN_POP is sent only if a tool was
// really shown.
void pop(HWND hwnd, ToolTip& tip)
{
    if (tip.timer)
        tip.timer->stop();
    tip.waiting = -1;
    if (tip.current < 0)
        return;
    // A copy, with current cleared before the owner is told: its handler may change the tool list
    // or call for another pop, which then returns early.
    const Tool tool = tip.tools[size_t(tip.current)];
    tip.current = -1;
    ShowWindow(hwnd, SW_HIDE);
    NMHDR hdr{hwnd, tool.id, TTN_POP};
    SendMessageW(tool.owner, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&hdr));
}

void show(HWND hwnd, ToolTip& tip, int index)
{
    if (index < 0 || size_t(index) >= tip.tools.size() || !tip.active)
        return;
    const Tool tool = tip.tools[size_t(index)];
    const QString text = textOf(hwnd, tool);
    // Asking for the text ran the owner's code, which may have destroyed this window, so it is
    // looked up again before tip is used.
    if (!find(hwnd) || !tipOf(hwnd) || text.isEmpty())
        return;
    tip.current = index;
    tip.shownText = text;
    const QSize size = tipSize(tip, text);
    POINT at{};
    GetCursorPos(&at);
    if (tool.flags & TTF_CENTERTIP) {
        RECT r{};
        // The id is read as a window handle here. For a window from 100 to 200 and a tip 60 wide,
        // x is (300 - 60) / 2 = 120, centred under it.
        GetWindowRect(reinterpret_cast<HWND>(tool.id), &r);
        at = POINT{(r.left + r.right - size.width()) / 2, r.bottom};
    } else {
        // Below the pointer, since a mouse move over the tip itself would hide it again.
        at.y += 20;
    }
    // The owner may move the tip before it shows (WM_WINDOWPOSCHANGING).
    SetWindowPos(hwnd, HWND_TOPMOST, at.x, at.y, size.width(), size.height(), SWP_NOACTIVATE);
    NMHDR hdr{hwnd, tool.id, TTN_SHOW};
    SendMessageW(tool.owner, WM_NOTIFY, WPARAM(tool.id), reinterpret_cast<LPARAM>(&hdr));
    if (find(hwnd)) {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

void relay(HWND hwnd, ToolTip& tip, const MSG& msg)
{
    if (msg.message != WM_MOUSEMOVE) {
        // The range covers presses, releases and double clicks of the left, right and middle
        // buttons; other messages are ignored.
        if (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK)
            pop(hwnd, tip);
        return;
    }
    // The first matching tool wins. A tool with TTF_IDISHWND matches by the window the message was
    // for, the others by owner and rectangle.
    int index = -1;
    for (size_t i = 0; i < tip.tools.size() && index < 0; ++i) {
        const Tool& t = tip.tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == msg.hwnd)
                index = int(i);
        } else if (t.owner == msg.hwnd && PtInRect(&t.rect, POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)})) {
            index = int(i);
        }
    }
    // Moving about inside the shown tool leaves the tip as it is.
    if (index == tip.current && index >= 0)
        return;
    if (tip.current >= 0) {
        // From one tool to the next the tip follows at once.
        pop(hwnd, tip);
        // When the mouse has left all tools index is -1, which show() rejects, so the tip just
        // stays hidden.
        show(hwnd, tip, index);
        return;
    }
    tip.waiting = index;
    if (index < 0) {
        if (tip.timer)
            tip.timer->stop();
        return;
    }
    if (!tip.timer) {
        tip.timer = new QTimer;
        tip.timer->setSingleShot(true);
        // Holds the handle and not the ToolTip, and looks the state up when the time comes.
        // waiting is read then too, so the newest tool is the one shown.
        QObject::connect(tip.timer, &QTimer::timeout, [hwnd] {
            if (ToolTip* t = tipOf(hwnd))
                show(hwnd, *t, t->waiting);
        });
    }
    // start() restarts a running timer, so each move puts the tip off again and it appears once
    // the mouse has rested for 500 ms.
    tip.timer->start(kInitialDelay);
}

void paint(HWND hwnd, ToolTip& tip)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    gdi::paintOn(dc, [&](QPainter& p) {
        const QRect all(0, 0, client.right, client.bottom);
        p.fillRect(all, gdi::colorOf(GetSysColor(COLOR_INFOBK)));
        p.setPen(gdi::colorOf(GetSysColor(COLOR_INFOTEXT)));
        QRect text = all.adjusted(4 + tip.margin.left, 3 + tip.margin.top, -4 - tip.margin.right, -3 - tip.margin.bottom);
        if (!tip.title.isEmpty()) {
            p.setFont(tipFont(true));
            QRect titleRect = text;
            if (tip.titleIcon) {
                p.setBrush(QColor(0, 102, 204));
                p.setPen(Qt::NoPen);
                p.drawEllipse(QRect(text.left(), text.top() + 1, 14, 14));
                p.setPen(Qt::white);
                p.drawText(QRect(text.left(), text.top() + 1, 14, 14), Qt::AlignCenter, QStringLiteral("i"));
                p.setPen(gdi::colorOf(GetSysColor(COLOR_INFOTEXT)));
                titleRect.setLeft(text.left() + 20);
            }
            p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, tip.title);
            // The text begins below the title, by the same height plus 4 that tipSize() added.
            text.setTop(text.top() + QFontMetrics(tipFont(true)).height() + 4);
        }
        p.setFont(tipFont(false));
        p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tip.shownText);
    });
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        if (WindowRecord* rec = find(hwnd))
            rec->control = std::make_unique<ToolTip>();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ToolTip* tip = tipOf(hwnd);
    if (!tip)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Holds a TOOLINFOW only for the tool messages; for others lParam means something else, so
    // info must not be used outside those cases.
    auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (message) {
    case TTM_ADDTOOLW: {
        if (!info || !info->hwnd)
            return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.owner = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        tool.callback = info->lpszText == LPSTR_TEXTCALLBACKW;
        if (!tool.callback && info->lpszText)
            tool.text = QString::fromWCharArray(info->lpszText);
        tool.lParam = info->lParam;
        // Adding a tool with a known key replaces it in place, keeping its index. The tool bar
        // relies on this to update rectangles.
        const int existing = findTool(*tip, tool.owner, tool.id);
        if (existing >= 0)
            tip->tools[size_t(existing)] = tool;
        else
            tip->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const int i = info ? findTool(*tip, info->hwnd, info->uId) : -1;
        if (i < 0)
            return 0;
        // The tip is hidden while the index still names the tool, since pop() reads the tool to
        // notify its owner.
        if (i == tip->current)
            pop(hwnd, *tip);
        tip->tools.erase(tip->tools.begin() + i);
        // Tools behind the removed one move down: with tool 3 shown, removing tool 1 makes it tool
        // 2.
        if (tip->current > i)
            --tip->current;
        // The index may no longer fit, and with -1 a timeout still to come shows nothing.
        tip->waiting = -1;
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        const int i = info ? findTool(*tip, info->hwnd, info->uId) : -1;
        if (i < 0)
            return FALSE;
        fillInfo(tip->tools[size_t(i)], info);
        return TRUE;
    }
    case TTM_GETCURRENTTOOLW:
        if (tip->current < 0)
            return FALSE;
        if (info)
            fillInfo(tip->tools[size_t(tip->current)], info);
        return TRUE;
    case TTM_GETTEXTW: {
        // wParam: the buffer's size in characters; the text shown now for the
        // shown tool, else the tool's own or its owner's answer.
        const int i = info ? findTool(*tip, info->hwnd, info->uId) : -1;
        if (!info || !info->lpszText || info->lpszText == LPSTR_TEXTCALLBACKW || wParam == 0)
            return 0;
        const QString text = i < 0 ? QString() : i == tip->current ? tip->shownText
                                                                   : textOf(hwnd, tip->tools[size_t(i)]);
        // Leaves room for the final null: a buffer of 10 takes at most 9 characters of a text of
        // 20. An unknown tool gives an empty string.
        const int n = std::min(int(wParam) - 1, int(text.size()));
        text.left(n).toWCharArray(info->lpszText);
        info->lpszText[n] = 0;
        return 0;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(tip->tools.size());
    case TTM_SETMAXTIPWIDTH: {
        const int old = tip->maxWidth;
        tip->maxWidth = int(lParam);
        return old;
    }
    case TTM_SETMARGIN:
        if (lParam)
            tip->margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case TTM_SETTITLEW:
        tip->title = lParam ? QString::fromWCharArray(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        tip->titleIcon = wParam;
        return TRUE;
    // While inactive show() refuses, so relayed moves bring up nothing until the tip is activated
    // again.
    case TTM_ACTIVATE:
        tip->active = wParam != 0;
        if (!tip->active)
            pop(hwnd, *tip);
        return 0;
    case TTM_POP: pop(hwnd, *tip); return 0;
    // Shows the tool under the mouse at once, without waiting for the delay; nothing happens if
    // there is none.
    case TTM_POPUP: show(hwnd, *tip, tip->waiting); return 0;
    case TTM_RELAYEVENT:
        if (lParam)
            relay(hwnd, *tip, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    // paint() fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, *tip); return 0;
    // These are the tip's own mouse messages, not relayed ones: the tip goes away when the mouse
    // moves over it or clicks it.
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: pop(hwnd, *tip); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
