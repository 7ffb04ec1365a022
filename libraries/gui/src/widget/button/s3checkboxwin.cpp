/*
 * Puts a native Windows button control behind the check box and draws it in one of two ways. With
 * an active theme the parent's WM_NOTIFY messages lead to notifyHandler; otherwise the control is
 * owner-drawn through drawItemHandler. Both end in eraseBackground, drawControl and drawFocusRect,
 * with m_checked deciding the mark. setupDrawing chooses the way, and has to run again when the
 * window is created late or the theme changes; m_customDraw and m_ownerDraw record which handler
 * is registered, so that removeDrawing takes off the right one.
 */
#include "widget/button/s3checkboxwin.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3visualstyles.h"
#include "widget/s3pane.h"

#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFontMetrics>

#include <platform/commctrl.h>
#include <platform/wingdi.h>

namespace {

// DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_EXTERNALLEADING | DT_END_ELLIPSIS:
// a mnemonic shows as an underlined letter.
constexpr UINT kTextFormat = 0x8224;

// Read-only outranks the mouse, and pressed outranks hot: a checked box that is both pressed and
// hot gives CBS_CHECKEDPRESSED, but CBS_CHECKEDDISABLED once it is read-only.
int themeState(bool readOnly, bool checked, bool pressed, bool hot)
{
    if (readOnly)
        return checked ? CBS_CHECKEDDISABLED : CBS_UNCHECKEDDISABLED;
    if (checked)
        return pressed ? CBS_CHECKEDPRESSED : hot ? CBS_CHECKEDHOT
                                                  : CBS_CHECKEDNORMAL;
    return pressed ? CBS_UNCHECKEDPRESSED : hot ? CBS_UNCHECKEDHOT
                                                : CBS_UNCHECKEDNORMAL;
}

} // namespace

s3CheckBoxWin::s3CheckBoxWin(s3IWidget* parent, const QRect& geometry, const s3String& caption, bool readOnly,
                             bool readOnlyAendern, bool withInputHandler)
    : s3CheckBox(parent)
{
    // Runs here and not in a base constructor, so that virtual calls made by init already reach
    // this class.
    init(geometry, caption, readOnly, readOnlyAendern, withInputHandler);
    // Creation may be put off; setVisible then makes the window on first showing. setupDrawing
    // runs in either case and without a window only prepares the style and the handler.
    if (!s3DeferWidgetCreation(this))
        create();
    setupDrawing();
}

s3CheckBoxWin::~s3CheckBoxWin()
{
    // The registered handlers point to this object, so they must go before it does.
    removeDrawing();
}

void s3CheckBoxWin::setVisible(bool visible)
{
    if (visible && !winId()) {
        create();
        setupDrawing();
    }
    s3CheckBox::setVisible(visible);
}

void s3CheckBoxWin::setChecked(bool on)
{
    // An unchanged state causes no drawing. A changed one is painted at once, without waiting for
    // a paint message; before the window exists only m_checked is kept.
    if (on == m_checked)
        return;
    m_checked = on;
    drawIndicator(nullptr, nullptr, false, false);
}

bool s3CheckBoxWin::shownChecked() const
{
    return SendMessageW(reinterpret_cast<HWND>(winId()), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void s3CheckBoxWin::readOnlyChanged()
{
    update();
}

void s3CheckBoxWin::removeDrawing()
{
    if (m_customDraw)
        zWindow::removeHandler(this, &s3CheckBoxWin::notifyHandler, WM_NOTIFY);
    if (m_ownerDraw)
        unregisterDrawItem(this, &s3CheckBoxWin::drawItemHandler);
    m_customDraw = m_ownerDraw = false;
}

void s3CheckBoxWin::setupDrawing()
{
    // Taking off the old handler first makes repeated calls harmless: the box never has two
    // handlers at a time.
    removeDrawing();
    if (s3IsThemeActive()) {
        // The button type sits in the low bits. BS_OWNERDRAW is 0x0B and BS_AUTOCHECKBOX 0x03, so
        // all bits of 0x0B must be cleared; clearing only 0x03 would leave 0x08 behind.
        m_style = (m_style & ~DWORD(0x0B)) | BS_AUTOCHECKBOX;
        // The control's notifications reach its parent.
        addParentHandler(this, &s3CheckBoxWin::notifyHandler, WM_NOTIFY);
        m_customDraw = true;
    } else {
        m_style = (m_style & ~DWORD(0x03)) | BS_OWNERDRAW;
        registerDrawItem(this, &s3CheckBoxWin::drawItemHandler);
        m_ownerDraw = true;
    }
    if (winHWnd())
        applyStyle();
    update();
}

LRESULT s3CheckBoxWin::defaultProc(const s3NativeMessage& msg)
{
    // Swallows the message, so the control does not simulate a click of its own.
    if (msg.message == BM_CLICK)
        return 1;
    if (msg.message == WM_THEMECHANGED) {
        // The theme may have been switched on or off, which changes the button type and the
        // handler needed.
        setupDrawing();
        return 0;
    }
    return s3CheckBox::defaultProc(msg);
}

LRESULT s3CheckBoxWin::paintBackground(const s3NativeMessage&)
{
    // Paints nothing and reports the work as done; the draw handlers erase the area themselves
    // just before drawing, which avoids a flash in between.
    return 1;
}

LRESULT s3CheckBoxWin::notifyHandler(const s3NativeMessage& msg)
{
    const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(msg.lParam);
    // The parent also receives notifications from its other controls, so those of a different
    // window are left alone.
    if (!draw || draw->hdr.hwndFrom != winHWnd())
        return 0;
    if (glob::testFlags()->contains(131))
        s3TestausProxy::instance()->write(s3String("s3CheckBoxWin::notifyHandler") + s3String("(this=%1) sysId=%2 notifyID=%3")
                                                                                         .arg(s3String::hex(this), sysId(), QString::number(int(draw->hdr.code))));
    if (draw->hdr.code != NM_CUSTOMDRAW || draw->dwDrawStage != CDDS_PREPAINT)
        return CDRF_DODEFAULT;
    const bool hot = draw->uItemState & CDIS_HOT;
    const bool pressed = draw->uItemState & CDIS_SELECTED;
    eraseBackground(draw->hdc, draw->rc);
    drawControl(draw->hdc, draw->rc, hot, pressed);
    if (draw->uItemState & CDIS_FOCUS)
        drawFocusRect(draw->hdc, draw->rc);
    // Everything has been drawn by now; the control must not paint its own look over it.
    return CDRF_SKIPDEFAULT;
}

LRESULT s3CheckBoxWin::drawItemHandler(const s3NativeMessage& msg)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam);
    if (!item || item->hwndItem != winHWnd())
        return 0;
    const bool pressed = item->itemState & ODS_SELECTED;
    if (item->itemAction & ODA_DRAWENTIRE) {
        eraseBackground(item->hDC, item->rcItem);
        drawControl(item->hDC, item->rcItem, false, pressed);
        // Erasing has wiped out the focus frame too, so a full redraw has to put it back.
        if (item->itemState & ODS_FOCUS)
            drawFocusRect(item->hDC, item->rcItem);
    } else if (item->itemAction & ODA_SELECT) {
        drawIndicator(item->hDC, &item->rcItem, false, pressed);
    } else if (item->itemAction & ODA_FOCUS) {
        // DrawFocusRect inverts pixels, so the same call shows the frame when focus arrives and
        // removes it when focus leaves.
        drawFocusRect(item->hDC, item->rcItem);
    }
    return 1;
}

void s3CheckBoxWin::eraseBackground(HDC hdc, const RECT& rect)
{
    // The plain brush is the fallback, used when the parent's background is not wanted or could
    // not be painted.
    if (m_paintParentBackground && s3PaintParentBackground(winHWnd(), hdc, &rect))
        return;
    if (HBRUSH brush = s3GetBrush(backgroundColor()))
        FillRect(hdc, &rect, brush);
}

QSize s3CheckBoxWin::layoutSizeHint(int width, int height, bool flag)
{
    QSize size = s3CheckBox::layoutSizeHint(width, height, flag);
    if (width != -1)
        return size;
    s3String caption = s3Widget::text();
    s3RemoveMnemonics(caption);
    // Only for a free width (-1). With 19 pixels for indicator and spacing and 50 for the caption,
    // 19 + 50 + 4 = 73 are needed; a hint of 60 grows to 73, one of 90 stays.
    const int needed = indicatorWidth(true) + QFontMetrics(font()).horizontalAdvance(caption) + 4;
    size.setWidth(qMax(size.width(), needed));
    return size;
}

void s3CheckBoxWin::drawControl(HDC hdc, const RECT& rect, bool hot, bool pressed)
{
    drawIndicator(hdc, &rect, hot, pressed);
    RECT text = rect;
    text.left += indicatorWidth(true);
    drawText(hdc, text, s3Widget::text(), isReadOnly());
}

void s3CheckBoxWin::drawIndicator(HDC hdc, const RECT* rect, bool hot, bool pressed)
{
    HWND hwnd = winHWnd();
    if (!hwnd)
        return;
    RECT r;
    if (rect)
        r = *rect;
    else if (!GetClientRect(hwnd, &r))
        return;
    // A null hdc means drawing outside a paint message. Only a context fetched here is released at
    // the end; the caller's stays with the caller.
    const bool ownDC = hdc == nullptr;
    if (ownDC)
        hdc = GetDC(hwnd);
    // Narrowed to the indicator, so that redrawing it alone leaves the caption untouched.
    r.right = r.left + indicatorWidth(false);
    const bool readOnly = isReadOnly();
    bool drawn = false;
    if (s3IsThemeActive()) {
        if (HTHEME theme = s3OpenThemeData(this, "BUTTON")) {
            drawn = s3DrawThemeBackground(theme, hdc, BP_CHECKBOX, themeState(readOnly, m_checked, pressed, hot), r, nullptr);
            s3CloseThemeData(theme);
        }
    }
    // Reached without a theme, and also when the theme could not be opened or failed to draw.
    if (!drawn) {
        UINT state = DFCS_BUTTONCHECK;
        if (m_checked)
            state |= DFCS_CHECKED;
        if (readOnly)
            state |= DFCS_INACTIVE;
        if (pressed)
            state |= DFCS_PUSHED;
        DrawFrameControl(hdc, &r, DFC_BUTTON, state);
    }
    if (ownDC)
        ReleaseDC(hwnd, hdc);
}

bool s3CheckBoxWin::drawText(HDC hdc, const RECT& rect, s3String caption, bool)
{
    // Theme text comes in the theme's own colour, so a box with a set text colour takes the plain
    // way.
    if (textColor().isValid())
        return drawPlainText(hdc, rect, caption);
    caption.chopTrailing(QLatin1Char(' '));
    if (caption.isEmpty())
        return false;
    bool drawn = false;
    if (s3IsThemeActive()) {
        if (HTHEME theme = s3OpenThemeData(this, "BUTTON")) {
            // Keeps the erased background visible behind the letters; the old mode is restored
            // because the context belongs to the caller.
            const int oldMode = SetBkMode(hdc, TRANSPARENT);
            drawn = s3DrawThemeText(theme, hdc, BP_CHECKBOX, CBS_CHECKEDNORMAL, caption, kTextFormat, rect);
            s3CloseThemeData(theme);
            SetBkMode(hdc, oldMode);
        }
    }
    return drawn || drawPlainText(hdc, rect, caption);
}

bool s3CheckBoxWin::drawPlainText(HDC hdc, const RECT& rect, s3String caption)
{
    caption.chopTrailing(QLatin1Char(' '));
    if (caption.isEmpty())
        return false;
    const int oldMode = SetBkMode(hdc, TRANSPARENT);
    const std::wstring w = caption.toStdWString();
    RECT r = rect;
    // DrawTextW uses the font and text colour already selected in hdc. It returns 0 on failure,
    // which becomes false.
    const int height = DrawTextW(hdc, w.c_str(), int(w.size()), &r, kTextFormat);
    SetBkMode(hdc, oldMode);
    return height > 0;
}

void s3CheckBoxWin::drawFocusRect(HDC hdc, const RECT& rect)
{
    RECT r = rect;
    if (const s3RefFont* font = refFont(true)) {
        // Centres the frame on one text line with a pixel to spare: for a height of 20 and a line
        // of 13, d is (20 + 1 - 13) / 2 - 1 = 3, so the frame runs from 3 to 17.
        const int h = font->linesToPixels(1);
        const int d = (r.bottom - r.top + 1 - h) / 2 - 1;
        r.top += d;
        r.bottom -= d;
    }
    r.left = r.left + indicatorWidth(true) - 1;
    // A box too narrow for any caption leaves no room, and then no frame is drawn.
    if (r.right > r.left && r.bottom > r.top)
        DrawFocusRect(hdc, &r);
}
