// The tool bar "ToolbarWindow32": a row of buttons and separators with images
// from image lists and texts from the bar's string list, hot tracking, checked
// and pressed states, drop-down arrows and custom drawing by the parent.
#include "gdi/gdi.h"
#include "user/window.h"

#include <platform/commctrl.h>

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace w32 {

namespace {

// One entry of the bar: the caller's TBBUTTON as it was handed in, plus a width the bar keeps
// beside it. Buttons and separators share this type, and BTNS_SEP in fsStyle tells them apart.
struct Button
{
    TBBUTTON data{};
    int fixedWidth = 0; // TB_SETBUTTONINFOW's cx; 0: the bar decides
};

// State of one bar, kept in the window's record from WM_NCCREATE on. Rectangles are not stored:
// layout() works them out again from these fields whenever they are needed, so a change here needs
// no more than a redraw. hot and pressed are indexes into buttons, with -1 for none, and must be
// reset when entries move.
struct ToolBar : ControlState
{
    QWidget* widget() const override { return nullptr; }
    std::vector<Button> buttons;
    // Buttons refer to these by index through iString, so strings are appended and never removed;
    // taking one out would shift the texts of other buttons.
    QStringList strings;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr}; // normal, disabled, hot
    QSize padding{7, 6};
    // Image size used while no normal image list is set, see imageSize().
    QSize bitmap{16, 15};
    QSize buttonSize; // TB_SETBUTTONSIZE
    // Limits from TB_SETBUTTONWIDTH; 0 means no limit.
    int minWidth = 0;
    int maxWidth = 0;
    int indent = 0;
    DWORD exStyle = 0;
    int hot = -1;
    int pressed = -1; // index held down by the mouse
    HFONT font = nullptr;
    HWND tip = nullptr; // with TBSTYLE_TOOLTIPS
    // Ids registered with the tip at the last syncTipTools(), compared with the current buttons to
    // find tools that must go.
    std::vector<UINT_PTR> tipTools;
};

// The drop-down arrow is as wide as a scroll bar, the width parents reckon with.
int arrowWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

constexpr int kSeparatorWidth = 8;

// Gives null for an unknown window, for one whose control has not been made yet and for a control
// of another type, so callers must test the result.
ToolBar* barOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && rec->control ? dynamic_cast<ToolBar*>(rec->control.get()) : nullptr;
}

DWORD styleOf(HWND hwnd)
{
    return DWORD(GetWindowLongW(hwnd, GWL_STYLE));
}

// An iString outside the string list, negative or too large, gives an empty text, which layout()
// and drawButton() treat as no text at all.
QString textOfButton(const ToolBar& bar, const Button& b)
{
    return b.data.iString >= 0 && b.data.iString < bar.strings.size() ? bar.strings.at(int(b.data.iString)) : QString();
}

// The normal list alone sets the size for layout and drawing. Disabled and hot images are drawn at
// the positions worked out from it.
QSize imageSize(const ToolBar& bar)
{
    int cx = 0;
    int cy = 0;
    if (bar.images[0] && ImageList_GetIconSize(bar.images[0], &cx, &cy))
        return {cx, cy};
    return bar.bitmap;
}

// Needs both the button's style and the bar's extended style. Layout, drawing and the mouse
// handling all ask here, so the reserved width, the triangle and the clickable zone stay in
// agreement.
bool hasDropArrow(const ToolBar& bar, const Button& b)
{
    return (b.data.fsStyle & BTNS_DROPDOWN) && (bar.exStyle & TBSTYLE_EX_DRAWDDARROWS);
}

// Each entry's rectangle, from the left.
std::vector<QRect> layout(HWND hwnd, const ToolBar& bar)
{
    // Texts are measured with the bar's font, the same one drawButton() selects, so that the
    // measured width fits the drawn text.
    const QFontMetrics fm(gdi::fontOf(bar.font));
    const bool list = styleOf(hwnd) & TBSTYLE_LIST;
    const QSize image = imageSize(bar);
    int height = 0;
    std::vector<int> widths;
    for (const Button& b : bar.buttons) {
        // Hidden entries still get a width, of 0, because widths and the resulting rectangles must
        // have the same indexes as bar.buttons.
        if (b.data.fsState & TBSTATE_HIDDEN) {
            widths.push_back(0);
            continue;
        }
        // For a separator iBitmap is a width in pixels, not an image index; 0 or less falls back
        // to the default of 8.
        if (b.data.fsStyle & BTNS_SEP) {
            widths.push_back(b.data.iBitmap > 0 ? b.data.iBitmap : kSeparatorWidth);
            continue;
        }
        const QString text = textOfButton(bar, b);
        const bool hasImage = b.data.iBitmap != I_IMAGENONE;
        const int tw = text.isEmpty() ? 0 : fm.horizontalAdvance(text) + 4;
        const int th = text.isEmpty() ? 0 : fm.height();
        // With a list style the text stands beside the image, otherwise below it. Example: image
        // 16x15, padding 7x6, text 30 wide and 13 high, so tw is 34. Beside: 16 + 4 + 34 + 7 = 61
        // wide and 15 + 6 = 21 high. Below: max(16, 34) + 7 = 41 wide and 15 + 15 + 6 = 36 high.
        int w = list ? (hasImage ? image.width() : 0) + (tw && hasImage ? 4 : 0) + tw : std::max(hasImage ? image.width() : 0, tw);
        int h = list ? std::max(image.height(), th) : image.height() + (th ? th + 2 : 0);
        w += bar.padding.width();
        h += bar.padding.height();
        // A fixed width beats both the measured width and the limits. Without one, the limits
        // apply to buttons with text or BTNS_AUTOSIZE; a plain image button keeps its measured
        // width.
        if (b.fixedWidth > 0)
            w = b.fixedWidth;
        else if (!text.isEmpty() || (b.data.fsStyle & BTNS_AUTOSIZE)) {
            if (bar.minWidth > 0)
                w = std::max(w, bar.minWidth);
            // The maximum is applied after the minimum and so wins when they conflict: a minimum
            // of 50 with a maximum of 40 gives 40. Autosize buttons ignore the maximum.
            if (bar.maxWidth > 0 && !(b.data.fsStyle & BTNS_AUTOSIZE))
                w = std::min(w, bar.maxWidth);
        }
        // The arrow comes on top of whatever width was chosen, a fixed one included: cx 30 with an
        // arrow of 17 takes up 47 pixels.
        if (hasDropArrow(bar, b))
            w += arrowWidth();
        widths.push_back(w);
        height = std::max(height, h);
    }
    // A height given by TB_SETBUTTONSIZE replaces the tallest measured one. The default QSize is
    // invalid and a height of 0 is ignored, so both leave the measured height in place.
    if (bar.buttonSize.isValid() && bar.buttonSize.height() > 0)
        height = bar.buttonSize.height();
    // Reached when nothing was measured: an empty bar, or one with just separators and hidden
    // entries.
    if (height == 0)
        height = image.height() + bar.padding.height();
    // One rectangle per entry, all of the same height and laid end to end from the indent. Callers
    // index the result with the button's index.
    std::vector<QRect> rects;
    int x = bar.indent;
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        rects.emplace_back(x, 0, widths[i], height);
        x += widths[i];
    }
    return rects;
}

// The first match wins when several entries share a command id. Separators are searched too.
int indexOfCommand(const ToolBar& bar, int id)
{
    for (size_t i = 0; i < bar.buttons.size(); ++i)
        if (bar.buttons[i].data.idCommand == id)
            return int(i);
    return -1;
}

// Returns -1 over a gap or a separator. A hidden button has a rectangle of zero width, which
// contains no point, so it can't be hit either. Disabled buttons are found; callers check the
// state themselves.
int indexAt(HWND hwnd, const ToolBar& bar, const QPoint& p)
{
    const std::vector<QRect> rects = layout(hwnd, bar);
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(p) && !(bar.buttons[i].data.fsStyle & BTNS_SEP))
            return int(i);
    return -1;
}

// Sent synchronously, so the parent can write into the structure behind hdr before this returns.
// Without a parent the result is 0, which for custom drawing means the default drawing.
LRESULT notifyParent(HWND hwnd, NMHDR* hdr)
{
    HWND parent = GetParent(hwnd);
    return parent ? SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// Translates the stored state into custom draw flags and mixes in the mouse: a button held down
// counts as selected although its fsState is unchanged. A disabled button never becomes hot.
UINT itemState(const ToolBar& bar, size_t i)
{
    const BYTE s = bar.buttons[i].data.fsState;
    UINT state = 0;
    if (!(s & TBSTATE_ENABLED))
        state |= CDIS_DISABLED;
    if (s & TBSTATE_CHECKED)
        state |= CDIS_CHECKED;
    if ((s & TBSTATE_PRESSED) || int(i) == bar.pressed)
        state |= CDIS_SELECTED;
    if (int(i) == bar.hot && (s & TBSTATE_ENABLED))
        state |= CDIS_HOT;
    return state;
}

// Draws the frame and the arrow through a painter, then the image and text through the device
// context. The state comes from cd and not from the button, so changes the parent made to
// uItemState in CDDS_ITEMPREPAINT take effect here.
void drawButton(HWND hwnd, HDC dc, const ToolBar& bar, size_t i, const QRect& r, const NMTBCUSTOMDRAW& cd, bool useColours)
{
    const Button& b = bar.buttons[i];
    const UINT state = cd.nmcd.uItemState;
    gdi::paintOn(dc, [&](QPainter& p) {
        const QColor shadow = gdi::colorOf(GetSysColor(COLOR_BTNSHADOW));
        // Pressed and checked look alike and take precedence over hot, which draws the frame
        // without the fill.
        if (state & (CDIS_SELECTED | CDIS_CHECKED)) {
            p.fillRect(r.adjusted(1, 1, -1, -1), gdi::colorOf(GetSysColor(COLOR_3DLIGHT)));
            // QPainter's outline is one pixel larger than the rectangle it is given, hence the -1
            // on the right and bottom to keep the frame inside the button.
            p.setPen(shadow);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (state & CDIS_HOT) {
            p.setPen(shadow);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (hasDropArrow(bar, b)) {
            // The centre of the arrow's strip: for a right edge at 39 and an arrow 17 wide the
            // strip is 23 to 39 and cx is 39 - 8 = 31.
            const int cx = r.right() - arrowWidth() / 2;
            const int cy = r.center().y();
            const QPointF tri[3] = {QPointF(cx - 3, cy - 1), QPointF(cx + 3, cy - 1), QPointF(cx, cy + 2)};
            p.setPen(Qt::NoPen);
            p.setBrush(gdi::colorOf(GetSysColor(state & CDIS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT)));
            p.drawPolygon(tri, 3);
        }
    });
    const bool list = styleOf(hwnd) & TBSTYLE_LIST;
    const QSize image = imageSize(bar);
    // Image and text share what the arrow leaves, so a centred image is centred in that part and
    // not in the whole button.
    const QRect content = r.adjusted(0, 0, hasDropArrow(bar, b) ? -arrowWidth() : 0, 0);
    const QString text = textOfButton(bar, b);
    QPoint at;
    QRect textRect;
    if (list) {
        at = QPoint(content.left() + bar.padding.width() / 2, content.top() + (content.height() - image.height()) / 2);
        // The width of 0 is a placeholder; the next statement sets the right edge, which leaves
        // the left edge where it is.
        textRect = QRect(at.x() + (b.data.iBitmap != I_IMAGENONE ? image.width() + 4 : 0), content.top(), 0, content.height());
        textRect.setRight(content.right() - bar.padding.width() / 2);
    } else {
        at = QPoint(content.left() + (content.width() - image.width()) / 2, content.top() + bar.padding.height() / 2);
        // Starts one pixel below the image. The height is chosen so that the last row of the text
        // falls on content.bottom().
        textRect = QRect(content.left() + 2, at.y() + image.height() + 1, content.width() - 4, content.bottom() - at.y() - image.height());
    }
    // I_IMAGENONE is negative, so such a button draws no image here.
    if (b.data.iBitmap >= 0) {
        // The disabled and hot lists are optional; where one is not set the normal list is used
        // with the same image index.
        HIMAGELIST list_ = (state & CDIS_DISABLED) && bar.images[1] ? bar.images[1]
                           : (state & CDIS_HOT) && bar.images[2]    ? bar.images[2]
                                                                    : bar.images[0];
        if (list_)
            ImageList_Draw(list_, b.data.iBitmap, dc, at.x(), at.y(), ILD_TRANSPARENT);
    }
    if (!text.isEmpty()) {
        const COLORREF colour = useColours ? cd.clrText : GetSysColor(state & CDIS_DISABLED ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        const COLORREF old = SetTextColor(dc, colour);
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = bar.font ? SelectObject(dc, bar.font) : nullptr;
        // QRect's right and bottom are the last pixels inside, while a RECT's lie just outside,
        // hence the + 1. The same conversion is made wherever a rectangle leaves this control.
        RECT t{textRect.left(), textRect.top(), textRect.right() + 1, textRect.bottom() + 1};
        const std::wstring w = text.toStdWString();
        DrawTextW(dc, w.c_str(), int(w.size()), &t,
                  DT_SINGLELINE | DT_END_ELLIPSIS | (list ? DT_VCENTER : (DT_CENTER | DT_TOP)));
        if (oldFont)
            SelectObject(dc, oldFont);
        SetTextColor(dc, old);
    }
}

// Windows' order: the parent hears CDDS_PREERASE and may paint the background
// itself; else a transparent bar shows its parent's background through it
// (the parent erases into the bar's context, moved to the parent's
// coordinates), any other bar the button face.
LRESULT erase(HWND hwnd, HDC dc)
{
    WindowRecord* rec = find(hwnd);
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdr = NMHDR{hwnd, UINT_PTR(rec ? rec->id : 0), NM_CUSTOMDRAW};
    cd.nmcd.hdc = dc;
    cd.nmcd.dwDrawStage = CDDS_PREERASE;
    GetClientRect(hwnd, &cd.nmcd.rc);
    // Kept apart from cd because the parent receives a pointer to cd and may change its rectangle
    // before the default fill.
    const RECT client = cd.nmcd.rc;
    const LRESULT pre = notifyParent(hwnd, &cd.nmcd.hdr);
    // The parent's handler can destroy the bar, so the window is checked again after the
    // notification, and once more before CDDS_POSTERASE.
    if (!(pre & CDRF_SKIPDEFAULT) && IsWindow(hwnd)) {
        bool painted = false;
        HWND parent = GetParent(hwnd);
        if (parent && (styleOf(hwnd) & TBSTYLE_TRANSPARENT)) {
            POINT origin{0, 0};
            MapWindowPoints(hwnd, parent, &origin, 1);
            POINT old{};
            // For a bar at (0, 30) in its parent the origin moves by (0, -30), so what the parent
            // paints at its y of 30 lands on the bar's first row.
            OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
            painted = SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
            // Put back before anything else is drawn; the fill below and the parent's
            // CDDS_POSTERASE drawing use the bar's own coordinates.
            SetViewportOrgEx(dc, old.x, old.y, nullptr);
        }
        // Also the fallback when a transparent bar's parent returns 0 from WM_ERASEBKGND, that is,
        // did not erase.
        if (!painted)
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    }
    if ((pre & CDRF_NOTIFYPOSTERASE) && IsWindow(hwnd)) {
        cd.nmcd.dwDrawStage = CDDS_POSTERASE;
        notifyParent(hwnd, &cd.nmcd.hdr);
    }
    return 1;
}

// Runs the custom draw stages: CDDS_PREPAINT once for the bar, then for each visible button
// CDDS_ITEMPREPAINT, the default drawing and CDDS_ITEMPOSTPAINT. The parent asks for the item
// stages by its answers, and separators are drawn without asking it.
void paint(HWND hwnd, ToolBar& bar)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    WindowRecord* rec = find(hwnd);
    const UINT_PTR id = rec ? UINT_PTR(rec->id) : 0;
    NMTBCUSTOMDRAW cd{};
    cd.nmcd.hdr = NMHDR{hwnd, id, NM_CUSTOMDRAW};
    cd.nmcd.hdc = dc;
    GetClientRect(hwnd, &cd.nmcd.rc);
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.iListGap = 4;
    const LRESULT pre = notifyParent(hwnd, &cd.nmcd.hdr);
    // Measured after CDDS_PREPAINT, so changes the parent makes to the buttons in that
    // notification are already included.
    const std::vector<QRect> rects = layout(hwnd, bar);
    // The window is looked up in each round because a notification may have destroyed it, which
    // ends the loop.
    for (size_t i = 0; i < bar.buttons.size() && find(hwnd); ++i) {
        const Button& b = bar.buttons[i];
        if ((b.data.fsState & TBSTATE_HIDDEN) || rects[i].width() <= 0)
            continue;
        const QRect& r = rects[i];
        if (b.data.fsStyle & BTNS_SEP) {
            gdi::paintOn(dc, [&](QPainter& p) {
                // A one-pixel line that stops 3 pixels short of the top and bottom. In a separator
                // 8 wide that starts at 0 it stands at x = 3.
                p.fillRect(QRect(r.center().x(), r.top() + 3, 1, r.height() - 6), gdi::colorOf(GetSysColor(COLOR_BTNSHADOW)));
            });
            continue;
        }
        cd.nmcd.rc = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        cd.nmcd.dwItemSpec = DWORD_PTR(b.data.idCommand);
        cd.nmcd.uItemState = itemState(bar, i);
        cd.nmcd.lItemlParam = LPARAM(b.data.dwData);
        // One cd serves all buttons, so the colour is set anew for each; otherwise a colour the
        // parent chose for one would carry over to the next.
        cd.clrText = GetSysColor(COLOR_BTNTEXT);
        LRESULT item = 0;
        if (pre & CDRF_NOTIFYITEMDRAW) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            item = notifyParent(hwnd, &cd.nmcd.hdr);
        }
        // The parent's clrText is used only if it answered with TBCDRF_USECDCOLORS; otherwise
        // drawButton() picks the colour by state.
        if (!(item & CDRF_SKIPDEFAULT))
            drawButton(hwnd, dc, bar, i, r, cd, item & TBCDRF_USECDCOLORS);
        if (item & CDRF_NOTIFYPOSTPAINT) {
            cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            notifyParent(hwnd, &cd.nmcd.hdr);
        }
    }
    EndPaint(hwnd, &ps);
}

// Mouse moves within one button end at the first test, so the bar is repainted only when the hot
// button changes.
void setHot(HWND hwnd, ToolBar& bar, int index)
{
    if (bar.hot == index)
        return;
    bar.hot = index;
    InvalidateRect(hwnd, nullptr, TRUE);
}

} // namespace

// The tip's tools follow the buttons: one per button by its command id over
// its rectangle, texts asked of the bar's parent when the tip shows.
void syncTipTools(HWND hwnd, ToolBar& bar)
{
    if (!bar.tip)
        return;
    const std::vector<QRect> rects = layout(hwnd, bar);
    std::vector<UINT_PTR> ids;
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        const TBBUTTON& b = bar.buttons[i].data;
        if (b.fsStyle & BTNS_SEP)
            continue;
        TOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = hwnd;
        info.uId = UINT_PTR(b.idCommand);
        info.rect = RECT{rects[i].left(), rects[i].top(), rects[i].right() + 1, rects[i].bottom() + 1};
        info.lpszText = LPSTR_TEXTCALLBACKW;
        // The tip replaces a tool that has the same owner and id, so adding it again is how a
        // moved or resized button gets its new rectangle. A hidden button yields an empty
        // rectangle, which the mouse can't hit.
        SendMessageW(bar.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        ids.push_back(info.uId);
    }
    // Tools from the last round whose command id no longer belongs to a button are removed, as
    // after TB_DELETEBUTTON or a changed idCommand.
    for (UINT_PTR old : bar.tipTools)
        if (std::find(ids.begin(), ids.end(), old) == ids.end()) {
            TOOLINFOW info{};
            info.cbSize = sizeof(info);
            info.hwnd = hwnd;
            info.uId = old;
            SendMessageW(bar.tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        }
    bar.tipTools = ids;
}

void relayToTip(HWND hwnd, ToolBar& bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!bar.tip)
        return;
    // Tools are brought up to date here, before the tip looks for the one under the mouse, so
    // messages that change the buttons need not touch the tip.
    if (message == WM_MOUSEMOVE)
        syncTipTools(hwnd, bar);
    MSG msg{hwnd, message, wParam, lParam, 0, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}};
    SendMessageW(bar.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

LRESULT ToolBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state must exist before the other messages are handled: whatever arrives without it goes
    // to DefWindowProcW below.
    if (message == WM_NCCREATE) {
        if (WindowRecord* rec = find(hwnd))
            rec->control = std::make_unique<ToolBar>();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ToolBar* bar = barOf(hwnd);
    if (!bar)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    auto redraw = [hwnd] { InvalidateRect(hwnd, nullptr, TRUE); };
    // Finds a button by command id. The pointer leads into the vector and is invalid once buttons
    // are added or deleted.
    auto button = [bar](WPARAM id) -> Button* {
        const int i = indexOfCommand(*bar, int(id));
        return i < 0 ? nullptr : &bar->buttons[size_t(i)];
    };
    // Shared by the messages that switch one state bit: wParam is the command id, and an unknown
    // one gives FALSE without a redraw.
    auto changeState = [&](BYTE bit, bool on) -> LRESULT {
        Button* b = button(wParam);
        if (!b)
            return FALSE;
        b->data.fsState = on ? (b->data.fsState | bit) : (b->data.fsState & ~bit);
        redraw();
        return TRUE;
    };
    switch (message) {
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETEXTENDEDSTYLE: {
        const DWORD old = bar->exStyle;
        bar->exStyle = DWORD(lParam);
        return LRESULT(old);
    }
    case TB_SETINDENT:
        bar->indent = int(wParam);
        redraw();
        return TRUE;
    case TB_SETPADDING: {
        const LRESULT old = MAKELONG(WORD(bar->padding.width()), WORD(bar->padding.height()));
        bar->padding = QSize(LOWORD(DWORD_PTR(lParam)), HIWORD(DWORD_PTR(lParam)));
        redraw();
        return old;
    }
    case TB_GETPADDING: return MAKELONG(WORD(bar->padding.width()), WORD(bar->padding.height()));
    case TB_SETBITMAPSIZE:
        bar->bitmap = QSize(LOWORD(DWORD_PTR(lParam)), HIWORD(DWORD_PTR(lParam)));
        redraw();
        return TRUE;
    case TB_SETBUTTONSIZE:
        bar->buttonSize = QSize(LOWORD(DWORD_PTR(lParam)), HIWORD(DWORD_PTR(lParam)));
        redraw();
        return TRUE;
    // The widest entry that is not a separator, arrow included, with the height common to all. An
    // empty bar answers with the height a button holding just an image would get.
    case TB_GETBUTTONSIZE: {
        const std::vector<QRect> rects = layout(hwnd, *bar);
        int w = 0;
        int h = rects.empty() ? imageSize(*bar).height() + bar->padding.height() : rects.front().height();
        for (size_t i = 0; i < rects.size(); ++i)
            if (!(bar->buttons[i].data.fsStyle & BTNS_SEP))
                w = std::max(w, rects[i].width());
        return MAKELONG(WORD(w), WORD(h));
    }
    case TB_SETBUTTONWIDTH:
        bar->minWidth = LOWORD(DWORD_PTR(lParam));
        bar->maxWidth = HIWORD(DWORD_PTR(lParam));
        redraw();
        return TRUE;
    // Returns the index of the first string added, to be used as iString: with 3 strings present,
    // adding two returns 3 and they become 3 and 4.
    case TB_ADDSTRINGW: {
        // A list of strings, each ending with a null, the list with two.
        if (wParam || !lParam)
            return -1;
        const wchar_t* p = reinterpret_cast<const wchar_t*>(lParam);
        const int first = bar->strings.size();
        while (*p) {
            const QString s = QString::fromWCharArray(p);
            bar->strings << s;
            p += s.size() + 1;
        }
        return first;
    }
    // wParam is the number of entries, and more than 4096 are refused as a whole. The entries are
    // copied, so the caller's array is not needed afterwards.
    case TB_ADDBUTTONSW: {
        const auto* data = reinterpret_cast<const TBBUTTON*>(lParam);
        if (!data || wParam > 4096)
            return FALSE;
        for (WPARAM i = 0; i < wParam; ++i)
            bar->buttons.push_back(Button{data[i], 0});
        redraw();
        return TRUE;
    }
    // wParam is an index here, not a command id. Later entries move down by one, so hot and
    // pressed could point at the wrong button and are cleared.
    case TB_DELETEBUTTON:
        if (wParam >= bar->buttons.size())
            return FALSE;
        bar->buttons.erase(bar->buttons.begin() + std::ptrdiff_t(wParam));
        bar->hot = bar->pressed = -1;
        redraw();
        return TRUE;
    case TB_BUTTONCOUNT: return LRESULT(bar->buttons.size());
    case TB_GETBUTTON:
        if (wParam >= bar->buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<TBBUTTON*>(lParam) = bar->buttons[wParam].data;
        return TRUE;
    case TB_COMMANDTOINDEX: return indexOfCommand(*bar, int(wParam));
    case TB_GETITEMRECT:
    case TB_GETRECT: {
        // The two messages differ only in wParam: TB_GETRECT takes a command id, TB_GETITEMRECT an
        // index.
        const int i = message == TB_GETRECT ? indexOfCommand(*bar, int(wParam)) : int(wParam);
        const std::vector<QRect> rects = layout(hwnd, *bar);
        if (i < 0 || size_t(i) >= rects.size() || !lParam)
            return FALSE;
        const QRect& r = rects[size_t(i)];
        *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return TRUE;
    }
    case TB_SETBUTTONINFOW:
    case TB_GETBUTTONINFOW: {
        auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
        Button* b = button(wParam);
        // The failure values differ because a successful TB_GETBUTTONINFOW returns an index, for
        // which 0 is valid, so failure has to be -1.
        if (!info || !b)
            return message == TB_GETBUTTONINFOW ? -1 : FALSE;
        if (message == TB_GETBUTTONINFOW) {
            if (info->dwMask & TBIF_STYLE)
                info->fsStyle = b->data.fsStyle;
            if (info->dwMask & TBIF_STATE)
                info->fsState = b->data.fsState;
            if (info->dwMask & TBIF_IMAGE)
                info->iImage = b->data.iBitmap;
            if (info->dwMask & TBIF_LPARAM)
                info->lParam = b->data.dwData;
            if (info->dwMask & TBIF_SIZE)
                info->cx = WORD(b->fixedWidth);
            return indexOfCommand(*bar, int(wParam));
        }
        if (info->dwMask & TBIF_STYLE)
            b->data.fsStyle = info->fsStyle;
        if (info->dwMask & TBIF_STATE)
            b->data.fsState = info->fsState;
        if (info->dwMask & TBIF_IMAGE)
            b->data.iBitmap = info->iImage;
        if (info->dwMask & TBIF_LPARAM)
            b->data.dwData = info->lParam;
        // From here on the button answers to its new id; wParam still holds the old one.
        if (info->dwMask & TBIF_COMMAND)
            b->data.idCommand = info->idCommand;
        if (info->dwMask & TBIF_SIZE)
            b->fixedWidth = info->cx;
        // The text goes in as a new string and the button is pointed at it. Overwriting the old
        // string would also change other buttons that use the same index.
        if ((info->dwMask & TBIF_TEXT) && info->pszText) {
            bar->strings << QString::fromWCharArray(info->pszText);
            b->data.iString = bar->strings.size() - 1;
        }
        redraw();
        return TRUE;
    }
    case TB_ENABLEBUTTON: return changeState(TBSTATE_ENABLED, LOWORD(DWORD_PTR(lParam)) != 0);
    case TB_CHECKBUTTON: return changeState(TBSTATE_CHECKED, LOWORD(DWORD_PTR(lParam)) != 0);
    case TB_PRESSBUTTON: return changeState(TBSTATE_PRESSED, LOWORD(DWORD_PTR(lParam)) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED: {
        const Button* b = button(wParam);
        const BYTE bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                                                                                                         : TBSTATE_PRESSED;
        return b ? LRESULT((b->data.fsState & bit) != 0) : 0;
    }
    case TB_GETSTATE: {
        const Button* b = button(wParam);
        return b ? LRESULT(b->data.fsState) : -1;
    }
    // Stores the handle and returns the previous one, so the caller can dispose of the old list;
    // the bar destroys neither.
    case TB_SETIMAGELIST:
    case TB_SETDISABLEDIMAGELIST:
    case TB_SETHOTIMAGELIST: {
        HIMAGELIST& slot = bar->images[message == TB_SETIMAGELIST ? 0 : message == TB_SETDISABLEDIMAGELIST ? 1
                                                                                                           : 2];
        const HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        redraw();
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(bar->images[0]);
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(bar->tip);
    // The tip is made only if the style is present at creation; setting TBSTYLE_TOOLTIPS later has
    // no effect on bar->tip.
    case WM_CREATE:
        if (styleOf(hwnd) & TBSTYLE_TOOLTIPS)
            bar->tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
        return 0;
    case WM_DESTROY:
        if (bar->tip)
            DestroyWindow(bar->tip);
        bar->tip = nullptr;
        return 0;
    case WM_NOTIFY: {
        // The tip's questions go to the bar's parent, as the bar's own.
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && bar->tip && hdr->hwndFrom == bar->tip)
            if (HWND parent = GetParent(hwnd))
                return SendMessageW(parent, WM_NOTIFY, wParam, lParam);
        return 0;
    }
    case TB_GETHOTITEM: return bar->hot;
    case TB_AUTOSIZE: return 0;
    case WM_SETFONT:
        bar->font = reinterpret_cast<HFONT>(wParam);
        redraw();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(bar->font);
    case WM_PAINT: paint(hwnd, *bar); return 0;
    case WM_MOUSEMOVE: {
        relayToTip(hwnd, *bar, message, wParam, lParam);
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        RECT client;
        GetClientRect(hwnd, &client);
        // While a button is held the capture sends moves from outside the window too, so the point
        // is tested against the client area first.
        setHot(hwnd, *bar, PtInRect(&client, POINT{p.x(), p.y()}) ? indexAt(hwnd, *bar, p) : -1);
        return 0;
    }
    // A double click replaces the second press of two quick clicks; handling it alike lets both
    // clicks count.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        relayToTip(hwnd, *bar, message, wParam, lParam);
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        const int i = indexAt(hwnd, *bar, p);
        if (i < 0 || !(bar->buttons[size_t(i)].data.fsState & TBSTATE_ENABLED))
            return 0;
        const Button b = bar->buttons[size_t(i)];
        const QRect r = layout(hwnd, *bar)[size_t(i)];
        // BTNS_WHOLEDROPDOWN opens from anywhere, and so does BTNS_DROPDOWN when no arrow is
        // shown. With an arrow only its strip counts: for a right edge at 39 and a width of 17, x
        // from 23 to 39.
        const bool onArrow = (b.data.fsStyle & BTNS_WHOLEDROPDOWN) ||
                             ((b.data.fsStyle & BTNS_DROPDOWN) && (!hasDropArrow(*bar, b) || p.x() > r.right() - arrowWidth()));
        if (onArrow) {
            // The drop-down opens at the press; the parent shows its menu.
            WindowRecord* rec = find(hwnd);
            NMTOOLBARW nm{};
            nm.hdr = NMHDR{hwnd, UINT_PTR(rec ? rec->id : 0), TBN_DROPDOWN};
            nm.iItem = b.data.idCommand;
            nm.tbButton = b.data;
            nm.rcButton = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            notifyParent(hwnd, &nm.hdr);
            return 0;
        }
        // The capture makes sure the release arrives here even if it happens outside the bar; the
        // command is sent only then.
        bar->pressed = i;
        SetCapture(hwnd);
        redraw();
        return 0;
    }
    case WM_LBUTTONUP: {
        const int pressed = bar->pressed;
        if (pressed < 0)
            return 0;
        // Cleared before ReleaseCapture(), which sends WM_CAPTURECHANGED; the local copy keeps the
        // index for the test below.
        bar->pressed = -1;
        ReleaseCapture();
        redraw();
        const QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Sliding off the button before letting go cancels the click, and sliding back onto it
        // makes it count again.
        if (indexAt(hwnd, *bar, p) != pressed || size_t(pressed) >= bar->buttons.size())
            return 0;
        const int id = bar->buttons[size_t(pressed)].data.idCommand;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    // Losing the capture to another window cancels the press, so a later WM_LBUTTONUP sends no
    // command.
    case WM_CAPTURECHANGED: bar->pressed = -1; return 0;
    case WM_ERASEBKGND: return erase(hwnd, reinterpret_cast<HDC>(wParam));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
