#include "widget/label/s3messagetext.h"

#include "widget/label/s3statictextwin.h"
#include "widget/pane/s3scrollpanewin.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3assert.h>

#include <platform/wingdi.h>

#include <string>

namespace {

// The rectangle the native control's text takes in its own font: wrapped at
// word ends within a width, or (width 0, no wrapping) its longest line.
QSize nativeTextSize(s3StaticText* text, int width, UINT flags)
{
    const HWND hwnd = reinterpret_cast<HWND>(text->winId());
    if (!hwnd)
        return QSize();
    const std::wstring shown = text->text().toStdWString();
    HDC dc = GetDC(hwnd);
    if (!dc)
        return QSize();
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    const HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, width, 0};
    DrawTextW(dc, shown.c_str(), int(shown.size()), &r, DT_CALCRECT | DT_NOPREFIX | flags);
    if (before)
        SelectObject(dc, before);
    ReleaseDC(hwnd, dc);
    return QSize(r.right - r.left, r.bottom - r.top);
}

// The height the native control needs to show the whole text at a width.
int nativeTextHeight(s3StaticText* text, int width)
{
    return width < 1 ? 0 : qMax(0, nativeTextSize(text, width, DT_WORDBREAK).height());
}

// The width of the native control's longest line, unwrapped.
int nativeTextWidth(s3StaticText* text) { return qMax(0, nativeTextSize(text, 0, 0).width()); }

} // namespace

QSize s3MessageText::textExtent(int maxWidth) const
{
    if (!m_staticText || maxWidth < 1)
        return QSize();
    if (isNativeWindows()) {
        const int width = qMin(nativeTextWidth(m_staticText) + 1, maxWidth);
        return QSize(width, nativeTextHeight(m_staticText, width));
    }
    const QLabel* label = m_staticText;
    // Measured in the font it will paint with, which the style's polish may set.
    label->ensurePolished();
    const QMargins margins = label->contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * (label->margin() + label->frameWidth());
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : m_staticText->text().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    // The label lays its text out with margins of its own: it takes the width
    // at which it wraps no more than at the widest allowed.
    const int least = label->heightForWidth(maxWidth);
    int width = qMin(widest + extra + 1, maxWidth);
    while (width < maxWidth && label->heightForWidth(width) > least)
        width = qMin(width + 4, maxWidth);
    return QSize(width, label->heightForWidth(width));
}

s3MessageText::s3MessageText(s3IWidget* parent) : s3Pane(parent)
{
    // Under a native parent the pane's window comes first, then the text's in it.
    create();
    if (isNativeWindows()) {
        auto* text = new s3StaticTextWin(this, QRect(), s3String(), nullptr);
        // A message wraps at word ends instead of ending in an ellipsis.
        text->zWindow::setStyle(text->zWindow::style() & ~SS_ENDELLIPSIS);
        if (text->winHWnd())
            text->applyStyle();
        m_staticText = text;
    } else {
        m_staticText = new s3StaticText(this, QRect(), s3String(), nullptr);
    }
    m_staticText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_staticText->setWordWrap(true);
    m_staticText->show();
    show();
}

void s3MessageText::setAlignment(Qt::Alignment alignment)
{
    if (!m_staticText)
        return;
    if (!(alignment & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline)))
        alignment |= Qt::AlignVCenter;
    m_staticText->setVisualAlignment(alignment);
}

void s3MessageText::setWidgetData(const s3WidgetDataItem& data)
{
    ASSERT(1111, m_staticText != nullptr);
    setText(data.value());
}

void s3MessageText::setText(const s3String& text)
{
    if (!m_staticText)
        return;
    m_staticText->setText(text);
    // The generator sets the text after the geometry: a text that no longer
    // fits must scroll at once, not only after the next resize. Before it has
    // a size nothing overflows yet: its first size decides.
    if (!size().isEmpty())
        fitText(width(), height());
}

s3String s3MessageText::text() const
{
    return m_staticText ? m_staticText->text() : s3String();
}

void s3MessageText::sizeChanged(int width, int height)
{
    s3Pane::sizeChanged(width, height);
    fitText(width, height);
}

void s3MessageText::fitText(int width, int height)
{
    if (!m_staticText)
        return;
    if (isNativeWindows()) {
        fitNativeText(width, height);
        return;
    }
    const bool overflows = m_staticText->heightForWidth(width) > height;
    if (overflows && !m_scrollArea) {
        // The system's scroll area: no frame, no focus, the text resized with it.
        auto* area = new s3Widget<s3ScrollAreaKind>(this);
        area->setFrameShape(QFrame::NoFrame);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        m_staticText->setFocusPolicy(Qt::StrongFocus);
        area->setWidget(m_staticText);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->show();
        m_staticText->setMinimumHeight(0);
        m_scrollArea = area;
    }
    if (!m_scrollArea) {
        m_staticText->resize(width, height);
        return;
    }
    auto* area = static_cast<s3Widget<s3ScrollAreaKind>*>(m_scrollArea);
    area->resize(width, height);
    area->setFrameShape(overflows ? QFrame::Box : QFrame::NoFrame);
}

void s3MessageText::fitNativeText(int width, int height)
{
    // A Qt scroll area would hide a native text inside the pane's hidden Qt
    // half: the native look moves the text into a native scroll pane, whose
    // window scroll bar shows while the text is taller than the pane.
    const bool overflows = nativeTextHeight(m_staticText, width) > height;
    if (overflows && !m_scrollArea) {
        auto* pane = new s3ScrollPaneWin(this);
        const HWND paneWindow = pane->winHWnd();
        if (!paneWindow || !m_staticText->winId()) {
            delete pane;
            m_staticText->resize(width, height);
            return;
        }
        const HWND textWindow = reinterpret_cast<HWND>(m_staticText->winId());
        SetParent(textWindow, paneWindow);
        m_staticText->setParentIWidget(pane);
        pane->setGeometry(QRect(0, 0, width, height));
        pane->setScrollBars(false, true);
        pane->show();
        m_scrollArea = pane;
    }
    if (!m_scrollArea) {
        m_staticText->resize(width, height);
        return;
    }
    auto* pane = static_cast<s3ScrollPaneWin*>(m_scrollArea);
    // Framed while the text overflows, as the Qt look's area is: the frame is
    // the window's border, so the scroll pane and its bar lie inside it.
    const HWND self = winHWnd();
    if (bool(windowStyle() & WS_BORDER) != overflows) {
        changeStyle(WS_BORDER, overflows);
        zWindow::setStyle(windowStyle());
        frameChanged();
    }
    RECT client{0, 0, width, height};
    GetClientRect(self, &client);
    const int innerWidth = client.right - client.left;
    const int innerHeight = client.bottom - client.top;
    // The bar lies over the pane's right edge: an overflowing text wraps left of it.
    const int textWidth = overflows ? qMax(1, innerWidth - GetSystemMetrics(SM_CXVSCROLL)) : innerWidth;
    const int textHeight = overflows ? qMax(innerHeight, nativeTextHeight(m_staticText, textWidth)) : innerHeight;
    pane->setGeometry(QRect(0, 0, innerWidth, innerHeight));
    pane->setSizeHint(QSize(textWidth, textHeight));
    // The text stays where the bar's position has scrolled it.
    m_staticText->setGeometry(QRect(QPoint(0, -pane->scrollOffset().y()), QSize(textWidth, textHeight)));
}
