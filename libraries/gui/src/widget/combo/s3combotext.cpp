/*
 * Paints the text and icon of the box it covers and passes copying, edit operations and the
 * read-only query on to that box, holding no value of its own. Focus changes run through
 * focusChanged() to applyColors(), whose text colour paint() reads back. detach() clears the box
 * pointer, so the methods that use the box test it first.
 */
#include "widget/combo/s3combotext.h"

#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "gdi/s3selectfonthelper.h"
#include "gdi/s3brushcache.h"
#include "widget/combo/s3comboboxwin.h"
#include "widget/combo/s3inputhandlercombobox.h"

#include <core/s3color.h>
#include <core/s3imageloaderset.h>
#include <core/s3themeconfig.h>

#include <platform/wingdi.h>
#include <platform/winuser.h>

s3ComboText::s3ComboText(s3ComboBoxWin* comboBox, s3RefFontDescriptor* font)
    : s3Pane(comboBox ? static_cast<s3IWidget*>(comboBox)->parentIWidget() : nullptr), m_comboBox(comboBox)
{
    setFocusPolicy(Qt::StrongFocus);
    excludeFromGridLayout();
    create();
    applyColors();
    // Without a font the descriptor named font_dlg is looked up; if that fails too, m_font stays
    // null. The input handler gets the same descriptor as the field.
    if (!font)
        font = s3RefFontDescriptor::find(s3String("font_dlg"));
    m_font = font ? font->refFont() : nullptr;
    new s3InputHandlerComboText(this, font);
    // The box right below the field, so that the field covers its text.
    if (comboBox && winHWnd() && comboBox->winHWnd())
        SetWindowPos(comboBox->winHWnd(), winHWnd(), 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void s3ComboText::detach()
{
    // Cleared before hiding, so that a focus change or repaint set off by hide() finds no box.
    m_comboBox = nullptr;
    static_cast<s3IWidget*>(this)->hide();
    deleteLater();
}

void s3ComboText::applyColors()
{
    if (m_focused) {
        setTextColor(s3SysColor(COLOR_HIGHLIGHTTEXT));
        setBackgroundColor(s3SysColor(COLOR_HIGHLIGHT));
    } else {
        // An invalid colour stands for the default: paint() then takes the system window text
        // colour.
        setTextColor(QColor());
        setBackgroundColor(s3ThemeColor(colorFieldReadOnly));
    }
    update();
}

void s3ComboText::focusChanged(bool focused)
{
    s3Pane::focusChanged(focused);
    if (focused == m_focused)
        return;
    // Stored before the focus is handed on below, so that a loss of focus reported from within
    // setFocus() still counts as a change.
    m_focused = focused;
    applyColors();
    if (focused && m_comboBox && !static_cast<s3IWidget*>(m_comboBox)->isReadOnly())
        static_cast<s3IWidget*>(m_comboBox)->setFocus(Qt::OtherFocusReason);
}

LRESULT s3ComboText::paint(HDC hdc)
{
    if (!hdc || !m_comboBox)
        return 1;
    const s3String text = static_cast<const s3IWidget*>(m_comboBox)->text();
    const s3String iconName = m_comboBox->itemIconName(m_comboBox->currentItem());
    RECT client{};
    GetClientRect(winHWnd(), &client);
    if (!text.isEmpty() || !iconName.isEmpty()) {
        RECT r = client;
        r.left += 1;
        r.right -= 1;
        if (m_comboBox->hasIcons()) {
            RECT icon = r;
            // The icon is a square two pixels smaller than the field's height. In a field 20 high
            // it spans 1 to 19 and the text starts at 23, also for an item without an icon, so
            // that texts line up.
            icon.right = icon.left + (r.bottom - r.top) - 2;
            if (!iconName.isEmpty())
                s3DrawImage(hdc, icon, iconName);
            r.left = icon.right + 4;
        }
        const s3SelectFontHelper font(hdc, m_font);
        const QColor color = textColor();
        s3DrawText(hdc, r, text, color.isValid() ? color : s3SysColor(COLOR_WINDOWTEXT), false, true);
    }
    if (m_focused)
        DrawFocusRect(hdc, &client);
    return 1;
}

LRESULT s3ComboText::defaultProc(const s3NativeMessage& msg)
{
    // Copying copies what the box shows.
    if (msg.message == WM_COPY && m_comboBox && m_comboBox->winHWnd())
        return SendMessageW(m_comboBox->winHWnd(), WM_COPY, 0, 0);
    return s3Pane::defaultProc(msg);
}

bool s3ComboText::isEditOperationEnabled(int op)
{
    return m_comboBox && m_comboBox->isEditOperationEnabled(op);
}

void s3ComboText::performEditOperation(int op)
{
    if (m_comboBox)
        m_comboBox->performEditOperation(op);
}

bool s3ComboText::isReadOnly() const
{
    // A detached field counts as read-only.
    return !m_comboBox || static_cast<const s3IWidget*>(m_comboBox)->isReadOnly();
}
