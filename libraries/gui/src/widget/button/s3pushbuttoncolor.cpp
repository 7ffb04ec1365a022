/*
 * Shows a colour on an owner-drawn button and converts between that colour and its number.
 * setWidgetData parses a number and setColor resolves it through the owner's table, while color
 * and text go the opposite way, from the shown colour to the entry number. A click runs the
 * chooser and sends its result through the same conversion, so the second colour follows.
 */
#include "widget/button/s3pushbuttoncolor.h"

#include "frame/s3docwindow.h"
#include "gdi/s3brushcache.h"
#include "widget/button/s3colordialogwin.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>

#include <platform/wingdi.h>

s3PushButtonColor::s3PushButtonColor(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly,
                                     bool readOnlyAendern)
    : s3PushButtonWin(parent, true), m_title(text)
{
    init(geometry, text, readOnly, readOnlyAendern, true);
    createNow();
    // Always visible, always drawn here.
    setVisible(true);
    // This comes last because creating the window runs updateImage, which switches owner drawing
    // off for a button without a type.
    setOwnerDraw(true);
}

void s3PushButtonColor::setOptions(bool chooseOnClick, bool fullOpen, bool allowFullOpen, bool twoColors)
{
    m_chooseOnClick = chooseOnClick;
    m_fullOpen = fullOpen;
    m_allowFullOpen = allowFullOpen;
    m_twoColors = twoColors;
}

bool s3PushButtonColor::lookup(int index, QColor& color, bool main) const
{
    // Callers count up from 1 until this fails, so the table's entries must be numbered without
    // gaps.
    return m_colorLookup && m_colorLookup(index, color, main);
}

void s3PushButtonColor::setColor(const QColor& color)
{
    m_color = color;
    // COLORREF holds red in its lowest byte, so QColor(3, 0, 0) is the number 3 and names the
    // third entry if the table has one.
    const int n = int(s3ColorToColorRef(color));
    QColor main;
    QColor second;
    if (n > 0 && lookup(n, main, true) && lookup(n, second, false)) {
        m_color = main;
        m_secondColor = second;
    } else {
        m_secondColor = s3ShiftColor(m_color, 32);
    }
    update();
}

QColor s3PushButtonColor::color() const
{
    if (m_colorLookup) {
        QColor entry;
        // When two entries share a main colour, the lower number wins.
        for (int i = 1; lookup(i, entry, true); ++i)
            if (entry == m_color)
                return s3ColorFromColorRef(COLORREF(i));
    }
    return m_color;
}

s3String s3PushButtonColor::text() const
{
    return QString::number(qint32(s3ColorToColorRef(color())));
}

void s3PushButtonColor::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    // C's conventions: "0x" hexadecimal, a leading 0 octal; unreadable gives 0.
    bool ok = false;
    const int number = data.value().trimmed().toInt(&ok, 0);
    setColor(s3ColorFromColorRef(COLORREF(ok ? number : 0)));
}

void s3PushButtonColor::onClicked()
{
    if (!m_chooseOnClick) {
        s3PushButton::onClicked();
        return;
    }
    s3ColorDialogWin dialog(childInfo()->m_eventModel, m_title, m_color, s3DocWindowOfWidget(this));
    bool isEntry = false;
    QColor entry;
    for (int i = 1; lookup(i, entry, true); ++i) {
        dialog.addCustomColor(entry);
        isEntry |= entry == m_color;
    }
    // The current colour is offered as well unless the table holds it; once 16 slots are taken,
    // addCustomColor drops further colours.
    if (!isEntry)
        dialog.addCustomColor(m_color);
    if (dialog.exec(m_fullOpen, m_allowFullOpen)) {
        m_color = dialog.color();
        // color() searches for m_color, so the choice must be stored first. If it matches entry 3,
        // setColor receives the number 3 and fetches that entry's second colour too.
        setColor(color());
    }
}

void s3PushButtonColor::drawContent(const DRAWITEMSTRUCT& item, const RECT& rect)
{
    RECT r = rect;
    InflateRect(&r, -4, -2);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH frame = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const auto paint = [&](const RECT& part, const QColor& color) {
        if (HBRUSH brush = s3GetBrush(color))
            FillRect(item.hDC, &part, brush);
        FrameRect(item.hDC, &part, frame);
    };
    if (!m_twoColors) {
        paint(r, m_color);
        return;
    }
    // The halves overlap by one pixel column so that their frames share a line: from 4 to 44 the
    // middle is 25, the left part ends before 25 and the right part starts at 24.
    const int middle = (r.left + r.right) / 2 + 1;
    paint(RECT{r.left, r.top, middle, r.bottom}, m_color);
    paint(RECT{middle - 1, r.top, r.right, r.bottom}, m_secondColor);
}
