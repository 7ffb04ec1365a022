/*
 * Paints the group line in its own native window. The constructor picks the font and theme colours
 * for a line or a bar, setText prepares the drawn title and its indent, and paint() uses these
 * stored values. The window may be created later than the widget, in which case the first show
 * creates it.
 */
#include "widget/label/s3grouplinewin.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "gdi/s3selectfonthelper.h"
#include "widget/s3controlsupport.h"

#include <core/s3themeconfig.h>

#include <platform/wingdi.h>

s3GroupLineWin::s3GroupLineWin(s3IWidget* parent, const QRect& geometry, bool bar, int rightMargin)
    : s3GroupLine(parent, geometry, bar, rightMargin)
{
    const s3RefFontDescriptor* descriptor = s3ScreenFontDescriptor();
    if (bar) {
        m_refFont = descriptor ? descriptor->currentRefFont() : nullptr;
        setTextColor(s3ThemeColor(colorGroupBarText));
        // Only a bar gets a gradient; for a line the pointer stays null.
        m_gradient = std::make_unique<s3ColorGradient>(s3ThemeColorGradient(colorGroupBar));
    } else {
        m_refFont = descriptor ? descriptor->refFont() : nullptr;
        setTextColor(s3ThemeColor(colorGroupText));
    }
    m_lineColor = s3ThemeColor(colorGroupLine);
    if (!s3DeferWidgetCreation(this))
        create();
}

void s3GroupLineWin::setVisible(bool visible)
{
    // The window must exist before the base class shows the widget, so a creation put off by the
    // constructor is made up for here.
    if (visible && !winId())
        create();
    s3GroupLine::setVisible(visible);
}

void s3GroupLineWin::setText(const s3String& title)
{
    // The title the widget answers follows the drawn one (screen search, test tool).
    s3GroupLine::setText(title);
    m_text = title;
    m_text.trimBlanks();
    m_textIndent = 0;
    if (!m_text.isEmpty()) {
        // A line's title is indented by one average character, a bar's by half: with a width of 8
        // that is 8 or 4 pixels. Without a font the indent stays 0.
        if (m_refFont)
            m_textIndent = isBar() ? m_refFont->averageCharWidth() / 2 : m_refFont->averageCharWidth();
        if (!isBar())
            m_text = s3String(" %1 ").arg(m_text);
    }
    update();
}

LRESULT s3GroupLineWin::paint(HDC hdc)
{
    if (!hdc)
        return 1;
    const int w = width();
    const int h = height();
    const int thickness = isBar() ? h : 1;
    // Centres the line vertically: a height of 20 and a thickness of 1 give row 10. For a bar the
    // thickness is the full height, so the result is 0.
    const int y0 = (h - thickness + 1) / 2;
    const bool titled = !isBar() && m_refFont && !m_text.isEmpty();
    const QColor textColor = this->textColor();
    bool filled = false;
    if (isBar() && m_gradient)
        filled = s3DrawColorGradient(hdc, rect(), *m_gradient);
    // Draws the part of a line left of its title, or the whole line when it has none. It also
    // fills a bar in the plain line colour when its gradient could not be drawn.
    if (!filled) {
        const RECT line{0, y0, titled ? m_textIndent : w, y0 + thickness};
        if (HBRUSH brush = s3GetBrush(m_lineColor))
            FillRect(hdc, &line, brush);
    }
    if (!m_text.isEmpty()) {
        const RECT r{m_textIndent, 0, w - m_textIndent, h};
        const s3SelectFontHelper font(hdc, m_refFont);
        s3DrawText(hdc, r, m_text, textColor, false, true);
    }
    if (titled) {
        // The line goes on right after the title, whose measured width includes the padding
        // blanks: an indent of 8 and a text of 60 resume it at 68. A title reaching the right edge
        // leaves no second part.
        const int start = m_textIndent + m_refFont->size(m_text).width();
        if (start < w) {
            const RECT line{start, y0, w, y0 + thickness};
            if (HBRUSH brush = s3GetBrush(m_lineColor))
                FillRect(hdc, &line, brush);
        }
    }
    return 1;
}
