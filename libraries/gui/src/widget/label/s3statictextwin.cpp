/*
 * Creates the native control at once or, when creation is deferred, on its first show, and gives
 * it a transparent mode. In that mode a handler on the parent answers the control's colour request
 * with a hollow brush, and erasing paints the parent's background into the control.
 */
#include "widget/label/s3statictextwin.h"

#include "gdi/s3brushcache.h"
#include "widget/s3pane.h"

#include <core/s3color.h>

#include <platform/wingdi.h>

s3StaticTextWin::s3StaticTextWin(s3IWidget* parent, const QRect& geometry, const s3String& text,
                                 s3RefFontDescriptor* font, bool withInputHandler)
    : s3StaticText(parent)
{
    // Decided once: a text of several lines never gets the end ellipsis.
    if (text.lineCount() < 2)
        m_style |= SS_ENDELLIPSIS;
    setText(text);
    setGeometry(geometry);
    if (!s3DeferWidgetCreation(this))
        create();
    makeInputHandler(font, withInputHandler);
}

s3StaticTextWin::~s3StaticTextWin()
{
    setTransparent(false);
}

void s3StaticTextWin::setVisible(bool visible)
{
    // Makes up for a creation the constructor deferred: the window must exist before the base
    // shows it.
    if (visible && !winId())
        create();
    s3StaticText::setVisible(visible);
}

void s3StaticTextWin::setText(const s3String& text)
{
    if (text == this->text())
        return;
    s3StaticText::setText(text);
    // Transparent text is drawn without filling behind it, so the old text has to be painted away.
    if (m_transparent)
        update();
}

void s3StaticTextWin::setTransparent(bool on)
{
    // This check keeps the handler from being added or removed twice.
    if (on == m_transparent)
        return;
    // The control asks its parent for its colours.
    if (on)
        addParentHandler(this, &s3StaticTextWin::ctlColorStatic, WM_CTLCOLORSTATIC);
    else
        removeParentHandler(this, &s3StaticTextWin::ctlColorStatic, WM_CTLCOLORSTATIC);
    m_transparent = on;
}

LRESULT s3StaticTextWin::ctlColorStatic(const s3NativeMessage& msg)
{
    // The parent gets this message for each of its static controls; lParam tells which one asks.
    if (!m_transparent || reinterpret_cast<HWND>(msg.lParam) != winHWnd())
        return 0;
    if (HDC dc = reinterpret_cast<HDC>(msg.wParam)) {
        if (!s3IsTransparentColor(textColor()))
            SetTextColor(dc, s3ColorToColorRef(textColor()));
        SetBkMode(dc, TRANSPARENT);
    }
    // A stock brush, which nobody has to delete.
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT s3StaticTextWin::paintBackground(const s3NativeMessage& msg)
{
    if (m_transparent)
        if (HDC dc = s3EraseBackgroundDC(msg); dc && s3PaintParentBackground(winHWnd(), dc))
            return 1;
    return s3StaticText::paintBackground(msg);
}
