/*
 * Draws the image pane in its own native window with GDI, while loading, naming and the zoom cache
 * stay in the base class. setImage records in m_loadFailed whether the base found the image.
 * paint() then chooses between the marking of empty panes, the image with its margins, and a plain
 * background with the error text. Native double clicks are passed to the base class's shared
 * check.
 */
#include "widget/image/s3bitmappanewin.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "gdi/s3selectfonthelper.h"

#include <core/s3color.h>

#include <platform/wingdi.h>

s3BitmapPaneWin::s3BitmapPaneWin(s3IWidget* parent, const QRect& geometry, bool transparent, bool viewable,
                                 bool withInputHandler)
    : s3BitmapPane(parent, geometry, transparent, viewable, withInputHandler)
{
    create();
    addMessageHandler(this, &s3BitmapPaneWin::onDoubleClick, WM_LBUTTONDBLCLK);
}

s3BitmapPaneWin::~s3BitmapPaneWin()
{
    removeMessageHandler(this, &s3BitmapPaneWin::onDoubleClick, WM_LBUTTONDBLCLK);
}

bool s3BitmapPaneWin::setImage(const s3String& imageName)
{
    const bool found = s3BitmapPane::setImage(imageName);
    m_loadFailed = !found;
    return found;
}

LRESULT s3BitmapPaneWin::onDoubleClick(const s3NativeMessage&)
{
    doubleClicked();
    return 1;
}

LRESULT s3BitmapPaneWin::paintBackground(const s3NativeMessage&)
{
    // Nothing is erased here because paint() covers the whole pane itself; a separate erase would
    // only make the pane flicker.
    return 1;
}

QColor s3BitmapPaneWin::fillColor() const
{
    const QColor color = backgroundColor();
    return color.isValid() ? color : s3ColorFromColorRef(GetSysColor(COLOR_BTNFACE));
}

LRESULT s3BitmapPaneWin::paint(HDC hdc)
{
    if (!hdc)
        return 1;
    RECT all = s3RectToWinRect(rect());
    if (imageName().isEmpty() && marksEmptyPanes()) {
        FillRect(hdc, &all, s3GetBrush(s3ShiftColor(fillColor(), 48)));
        InflateRect(&all, -4, -4);
        FillRect(hdc, &all, s3GetBrush(s3ShiftColor(fillColor(), 8)));
        return 1;
    }
    if (paintImage(hdc))
        return 1;
    FillRect(hdc, &all, s3GetBrush(fillColor()));
    const s3String error = text();
    // The text is drawn only after a failed load, so a pane whose image is merely absent for
    // another reason stays plain.
    if (m_loadFailed && !error.isEmpty()) {
        const s3RefFontDescriptor* screen = s3ScreenFontDescriptor();
        const s3SelectFontHelper font(hdc, screen ? screen->refFont() : nullptr);
        const std::wstring w = error.toStdWString();
        TextOutW(hdc, 5, 5, w.c_str(), int(w.size()));
    }
    return 1;
}

bool s3BitmapPaneWin::paintImage(HDC hdc)
{
    if (imageName().isEmpty() || m_loadFailed)
        return false;
    const s3Pixmap pix = m_imageLoader.pixmap();
    if (pix.isNull()) {
        // A null pixmap after a successful load counts as a failure from now on: later paints skip
        // the image until setImage sets the flag anew.
        m_loadFailed = true;
        return false;
    }
    HBRUSH brush = s3GetBrush(fillColor());
    // PatBlt with PATCOPY fills with the brush selected in the device context, so it is selected
    // for all the fills below and the old one is put back at the end.
    HGDIOBJ oldBrush = brush ? SelectObject(hdc, brush) : nullptr;
    const int w = width();
    const int h = height();
    // Centring is asked for only when the alignment is exactly Qt::AlignCenter; any other
    // combination counts as not centred.
    const QRect target = s3FitRect(pix.rect(), rect(), hasScaledContents(), alignment() == Qt::AlignCenter);
    const bool alpha = pix.hasAlphaChannel();
    // Transparent pixels need the background beneath them, so the whole pane is filled first. For
    // an opaque image only the margins are filled, so no pixel is painted twice.
    if (alpha) {
        PatBlt(hdc, 0, 0, w, h, PATCOPY);
    } else {
        if (target.top() > 0)
            PatBlt(hdc, 0, 0, w, target.top(), PATCOPY);
        if (target.left() > 0)
            PatBlt(hdc, 0, target.top(), target.left(), target.height(), PATCOPY);
    }
    bool drawn = false;
    if (hasScaledContents()) {
        if (target.isValid() && zoomImage(target.size()))
            drawn = m_zoomed.draw(hdc, target, SRCCOPY, HALFTONE);
    } else {
        drawn = pix.draw(hdc, target, SRCCOPY, HALFTONE);
    }
    if (!alpha) {
        // The target area of an opaque image has not been filled yet, so a failed draw would leave
        // old content there.
        if (!drawn)
            PatBlt(hdc, target.left(), target.top(), target.width(), target.height(), PATCOPY);
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. With a target of
        // 100x50 at row 25 in a 100x100 pane, bottom() is 74, so the lower strip starts at row 75
        // and is 25 high.
        if (target.right() + 1 < w)
            PatBlt(hdc, target.right() + 1, target.top(), w - target.right() - 1, target.height(), PATCOPY);
        if (target.bottom() + 1 < h)
            PatBlt(hdc, 0, target.bottom() + 1, w, h - target.bottom() - 1, PATCOPY);
    }
    if (oldBrush)
        SelectObject(hdc, oldBrush);
    return true;
}
