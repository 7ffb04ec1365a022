/*
 * Runs a Win32 status bar control whose parts are all owner-drawn: the texts, pixmaps and colours
 * live in m_items, and the control learns just the parts' right edges. Setting an item's content
 * changes its pixel width, updateParts turns the widths into edges, and drawItem paints a part
 * when the control asks for it. A passing message sets m_messageMode, under which drawItem paints
 * m_messageItem instead of the items and the background colour is chosen differently. The position
 * of an item in m_items is its part number, so the order of the addItem calls is the order on
 * screen.
 */
#include "widget/statusline/s3statuslinewin.h"

#include "frame/s3docwindow.h"
#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"

#include <core/s3assert.h>
#include <core/s3color.h>
#include <core/s3themeconfig.h>

#include <platform/commctrl.h>
#include <platform/qtwindow.h>

#include <QFontMetrics>

namespace {

// Null when the descriptor or its font is missing; callers need a measure of their own for that
// case.
s3RefFont* dialogFont()
{
    s3RefFontDescriptor* descriptor = s3RefFontDescriptor::find(s3String("font_dlg"));
    return descriptor ? descriptor->refFont() : nullptr;
}

s3String oneLine(const s3String& text)
{
    QString line = text;
    // The pair goes before the single characters, so that one Windows line end gives one semicolon
    // and not two.
    line.replace(QLatin1String("\r\n"), QLatin1String(";"));
    line.replace(QLatin1Char('\n'), QLatin1Char(';'));
    line.replace(QLatin1Char('\r'), QLatin1Char(';'));
    return s3String(line);
}

} // namespace

s3StatusLineWin::s3StatusLineWin(s3IWidget* parent, const QRect& rect) : s3Widget<s3GenericControlKind>(parent)
{
    // The styles must stand before create makes the control. CCS_NORESIZE keeps the control from
    // choosing its own size and place, so the geometry given from outside holds.
    zWindow::setStyle(zWindow::style() | SBARS_SIZEGRIP | CCS_NORESIZE);
    s3Widget<s3GenericControlKind>::setGeometry(rect);
    s3EnsureControlClassRoute(s3String("msctls_statusbar32"));
    setClassName(s3String("msctls_statusbar32"));
    zGenericControl::create(parent);
    // The control never sees presses: no part reacts to the mouse.
    addMessageHandler(this, &s3StatusLineWin::swallowClick, WM_LBUTTONDOWN);
    addMessageHandler(this, &s3StatusLineWin::swallowClick, WM_RBUTTONDOWN);
    if (s3DocWindow* frame = dynamic_cast<s3DocWindow*>(parent); frame && frame->isNativeWindows())
        frame->setStatusLine(this);
    if (s3RefFontDescriptor* descriptor = s3RefFontDescriptor::find(s3String("font_dlg"))) {
        setFontDescriptor(descriptor);
        if (s3RefFont* ref = descriptor->refFont())
            setFont(*ref->font());
    }
    // A control's draw requests go to its parent window as WM_DRAWITEM; the registration brings
    // them to drawItem, and the destructor takes it back.
    registerDrawItem(this, &s3StatusLineWin::drawItem);
    s3Widget<s3GenericControlKind>::setBackgroundColor(QColor());
}

s3StatusLineWin::~s3StatusLineWin()
{
    unregisterDrawItem(this, &s3StatusLineWin::drawItem);
    removeMessageHandler(this, &s3StatusLineWin::swallowClick, WM_LBUTTONDOWN);
    removeMessageHandler(this, &s3StatusLineWin::swallowClick, WM_RBUTTONDOWN);
}

s3MessageResult s3StatusLineWin::swallowClick(const s3NativeMessage&)
{
    return 1;
}

void s3StatusLineWin::setVisible(bool visible)
{
    // The base goes first: updateParts does nothing while the line is hidden, so the widths that
    // changed meanwhile are sent once it is visible.
    s3Widget<s3GenericControlKind>::setVisible(visible);
    if (visible)
        updateParts(true);
}

void s3StatusLineWin::onSize(const s3NativeMessage& msg)
{
    updateParts(false);
    s3Widget<s3GenericControlKind>::onSize(msg);
}

void s3StatusLineWin::setTextColor(const QColor& color)
{
    // Kept for drawItem, which falls back to it when neither the item nor the line has a colour.
    m_widgetTextColor = color;
}

void s3StatusLineWin::setBackgroundColor(const QColor& color)
{
    m_widgetBackgroundColor = color;
    applyBackground();
}

// The pointer leads into m_items and is valid until the next addItem, which may move the vector's
// storage.
s3StatusItem* s3StatusLineWin::findItem(int id)
{
    for (s3StatusItem& item : m_items)
        if (item.m_id == id)
            return &item;
    return nullptr;
}

void s3StatusLineWin::addItem(const s3StatusItem& item)
{
    ASSERT(1111, !findItem(item.m_id), s3String("item.m_id = %1").arg(item.m_id));
    // A second stretching item is dropped silently: updateParts gives the whole free width to each
    // such item, so two would run past the edge.
    if (item.m_width == 0)
        for (const s3StatusItem& other : m_items)
            if (other.m_width == 0)
                return;
    s3StatusItem copy = item;
    if (copy.m_width > 0) {
        s3RefFont* font = dialogFont();
        // Without a dialog font a character counts as 8 pixels, so a width of 12 gives 96. This is
        // a minimum for later: m_pixelWidth is still 0, and the part stays collapsed until it gets
        // content.
        copy.m_minPixelWidth = font ? font->charsToPixels(copy.m_width) : copy.m_width * 8;
    }
    m_items.push_back(copy);
    updateParts(true);
}

// Works out each part's right edge. With no left border, a gap of 2 and 380 pixels free, a
// stretching item followed by a 50 pixel item and an empty fixed one gives: free = 380 - 52 = 328,
// edges 328, 380 and 380. The last part has no width because its edge repeats the one before.
void s3StatusLineWin::updateParts(bool redraw)
{
    if (isHidden() || m_items.empty() || !winHWnd())
        return;
    int borders[3] = {0, 0, 0};
    send(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    const int horizontal = borders[0];
    const int gap = borders[2];
    int free = width();
    // Unless the top-level window is maximised, the width of a scroll bar and two borders is left
    // unused at the right end.
    if (IsZoomed(GetAncestor(winHWnd(), GA_ROOT)))
        free -= gap;
    else
        free -= horizontal + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXBORDER);
    for (const s3StatusItem& item : m_items)
        if (item.m_pixelWidth > 0)
            free -= item.m_pixelWidth + gap;
    std::vector<int> edges;
    int position = horizontal;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const s3StatusItem& item = m_items[i];
        // A fixed item without content adds neither width nor gap; its part still exists, so that
        // part numbers keep matching m_items.
        const bool noWidth = item.m_pixelWidth <= 0 && item.m_width > 0;
        if (item.m_pixelWidth > 0)
            position += item.m_pixelWidth;
        else if (item.m_width <= 0)
            position += free;
        if (i > 0 && !noWidth)
            position += gap;
        edges.push_back(position);
    }
    send(SB_SETPARTS, WPARAM(edges.size()), reinterpret_cast<LPARAM>(edges.data()));
    // The flag makes the control ask for each part's drawing. No text is passed, since drawItem
    // finds it by the part number.
    if (redraw)
        for (size_t i = 0; i < m_items.size(); ++i)
            send(SB_SETTEXTW, WPARAM(i) | SBT_OWNERDRAW, 0);
    update();
}

void s3StatusLineWin::setText(int id, const s3String& text)
{
    switch (id) {
    case 0: showMessage(text); return;
    case 8:
        m_defaultMessage = text;
        showMessage(m_defaultMessage);
        return;
    case 9: showMessage(text.isEmpty() ? m_defaultMessage : text); return;
    default: break;
    }
    s3StatusItem* item = findItem(id);
    if (!item)
        return;
    const s3String line = oneLine(text);
    // Fixed items grow with their text: with a minimum of 96, a text of 40 pixels and an M of 10
    // gives 50, raised to 96; a text of 120 gives 130. Emptied later, the item goes back to 96,
    // but one that had no text before stays at 0. The stretching item needs no measuring.
    if (item->m_width > 0) {
        if (!line.isEmpty()) {
            // Without a dialog font the line's own font measures.
            if (s3RefFont* font = dialogFont()) {
                item->m_pixelWidth = font->size(line).width() + font->widthOfM();
            } else {
                const QFontMetrics metrics(QWidget::font());
                item->m_pixelWidth = metrics.horizontalAdvance(line) + metrics.horizontalAdvance(QLatin1Char('M'));
            }
            item->m_measured = true;
        } else {
            item->m_pixelWidth = 0;
        }
        // An item that showed a text once never collapses again.
        if (item->m_measured)
            item->m_pixelWidth = std::max(item->m_pixelWidth, item->m_minPixelWidth);
    }
    item->m_text = line;
    // The text replaces a pixmap set before, as drawItem looks at this flag first.
    item->m_hasPixmap = false;
    updateParts(false);
}

void s3StatusLineWin::setPixmap(int id, const s3Pixmap& pixmap)
{
    if (id == 0 || id == 8 || id == 9)
        return;
    s3StatusItem* item = findItem(id);
    if (!item)
        return;
    item->m_pixmap = pixmap;
    item->m_hasPixmap = true;
    // As wide as the line is high, at least 24 pixels. m_measured is left alone, so a fixed item
    // that had just a pixmap collapses again when given an empty text.
    item->m_pixelWidth = std::max(height(), 24);
    updateParts(false);
}

// A text enters message mode and an empty one leaves it. A further text during message mode just
// replaces the old one and repaints.
void s3StatusLineWin::showMessage(const s3String& text)
{
    bool messageMode = false;
    if (!text.isEmpty()) {
        m_messageItem.m_text = s3String(" ") + text;
        messageMode = true;
        update();
    }
    if (messageMode == m_messageMode)
        return;
    // The mode must change before applyBackground, which picks the colour by it.
    m_messageMode = messageMode;
    applyBackground();
    if (m_messageMode) {
        // A right edge of -1 lets the single part reach to the end of the control.
        int whole = -1;
        send(SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&whole));
        send(SB_SETTEXTW, 0 | SBT_OWNERDRAW | SBT_NOBORDERS, 0);
        update();
    } else {
        // The control has just the message's part at this point, so the items' parts need their
        // owner-draw flag again.
        updateParts(true);
    }
}

void s3StatusLineWin::applyBackground()
{
    const QColor colour = !m_messageMode && m_lineBackgroundColor.isValid() ? m_lineBackgroundColor : m_widgetBackgroundColor;
    // The base is named on purpose: this class's own setBackgroundColor calls applyBackground and
    // would recurse without end.
    s3Widget<s3GenericControlKind>::setBackgroundColor(colour);
    send(SB_SETBKCOLOR, 0, LPARAM(colour.isValid() ? COLORREFFromQColor(colour) : CLR_DEFAULT));
}

void s3StatusLineWin::setColors(const QColor& text, const QColor& background)
{
    bool changed = false;
    // A transparent colour means no change to the one kept.
    if (!s3IsTransparentColor(text) && text != m_lineTextColor) {
        m_lineTextColor = text;
        changed = true;
    }
    if (!s3IsTransparentColor(background) && background != m_lineBackgroundColor) {
        m_lineBackgroundColor = background;
        changed = true;
    }
    // During a message the colours are just kept; showMessage applies the background when the
    // message ends.
    if (changed && !m_messageMode)
        applyBackground();
}

void s3StatusLineWin::setItemColors(int id, const QColor& text, const QColor& background)
{
    s3StatusItem* item = findItem(id);
    if (!item)
        return;
    bool changed = false;
    if (!s3IsTransparentColor(text) && text != item->m_textColor) {
        item->m_textColor = text;
        changed = true;
    }
    if (!s3IsTransparentColor(background) && background != item->m_backgroundColor) {
        item->m_backgroundColor = background;
        changed = true;
    }
    if (changed)
        update();
}

// Returns 0 for a request that is not this line's or names no item, and 1 once the part is
// painted.
s3MessageResult s3StatusLineWin::drawItem(const s3NativeMessage& msg)
{
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(msg.lParam);
    if (!dis || dis->hwndItem != winHWnd())
        return 0;
    // m_messageItem gets nothing but a text, so a message has no fill of its own, is left-aligned
    // and takes the widget's text colour.
    const s3StatusItem* item = &m_messageItem;
    if (!m_messageMode) {
        // itemID is the part number, an index into m_items and not an item's id.
        if (dis->itemID >= m_items.size())
            return 0;
        item = &m_items[dis->itemID];
    }
    RECT r = dis->rcItem;
    if (item->m_backgroundColor.isValid())
        FillRect(dis->hDC, &r, s3GetBrush(item->m_backgroundColor));
    if (item->m_hasPixmap) {
        const QRect target = s3FitRect(item->m_pixmap.rect(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), false, true);
        if (target.isValid())
            item->m_pixmap.draw(dis->hDC, target, SRCCOPY, 3);
        return 1;
    }
    // The item's colour comes first, then the line's, then the widget's; when none is valid, the
    // device context keeps its own.
    QColor colour = item->m_textColor;
    if (!colour.isValid() && !m_messageMode)
        colour = m_lineTextColor;
    if (!colour.isValid())
        colour = m_widgetTextColor;
    const COLORREF oldColour = colour.isValid() ? SetTextColor(dis->hDC, COLORREFFromQColor(colour)) : 0;
    // Transparent mode lets the background show behind the letters. The old mode and colour are
    // put back below because the device context belongs to the control.
    const int oldMode = SetBkMode(dis->hDC, TRANSPARENT);
    r.left += 2;
    r.right -= 2;
    const std::wstring text = item->m_text.toStdWString();
    // DT_VCENTER works just with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a text
    // visible.
    UINT format = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    if (item->alignment() & Qt::AlignHCenter)
        format |= DT_CENTER;
    DrawTextW(dis->hDC, text.c_str(), int(text.size()), &r, format);
    SetBkMode(dis->hDC, oldMode);
    if (colour.isValid())
        SetTextColor(dis->hDC, oldColour);
    return 1;
}

s3StatusLineWin* s3AddStatusLineWin(s3DocWindow* frame)
{
    // A provisional size; the layout sets the real one.
    auto* line = new s3StatusLineWin(frame, QRect(0, 0, 100, 22));
    for (const auto& item : s3StandardStatusItems)
        line->addItem(s3StatusItem(item[0], item[1]));
    line->setColors(s3ThemeColor(48), s3ThemeColor(47)); // text "colorStatusLineText", background "colorStatusLine"
    return line;
}
