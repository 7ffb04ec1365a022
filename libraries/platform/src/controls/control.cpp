#include "controls/control.h"
#include "user/shimwidget.h"

#include "gdi/gdi.h"

#include <platform/qtwindow.h>
#include <platform/wingdi.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QStringList>

#include <vector>

namespace w32 {

void adoptQtControl(HWND hwnd, Control& state, QWidget* widget)
{
    state.qt = widget;
    widget->setFont(QFontFromHFONT(state.font));
    adoptControl(hwnd, widget);
    if (WindowRecord* rec = find(hwnd); rec && (rec->style & WS_DISABLED))
        widget->setEnabled(false);
}

void installControl(HWND hwnd, std::unique_ptr<Control> state, QWidget* widget)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return;
    Control& installed = *state;
    rec->control = std::move(state);
    adoptQtControl(hwnd, installed, widget);
}

void Control::redrawRequested(HWND hwnd)
{
    // A parent that redraws from its colour answer asks nothing twice.
    if (ctlColor && !asking)
        applyCtlColor(hwnd, ctlColor, widget(), askSelf);
}

CtlColors askCtlColor(HWND hwnd, UINT message, bool askSelf)
{
    CtlColors colors;
    WindowRecord* rec = find(hwnd);
    // A combo box asks itself for its inner parts' colours and passes the
    // question on to its parent, as its inner windows do with Windows.
    const HWND target = !rec ? nullptr : askSelf ? hwnd
                                                 : rec->parent;
    if (!target)
        return colors;
    HDC dc = gdi::createAttributeDC(hwnd);
    const bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    const LRESULT answer = SendMessageW(target, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    colors.text = gdi::colorOf(GetTextColor(dc));
    colors.back = answer ? gdi::brushColor(reinterpret_cast<HBRUSH>(answer)) : QColor();
    gdi::destroyDC(dc);
    return colors;
}

namespace {

// The palette roles a colour answer colours. A button paints with the button
// and window roles only: the others (an entry field's base) would give it a
// palette of its own for colours it never shows, and the base is the white
// square of a check box or radio button, which the answer leaves white as
// Windows does.
const std::vector<QPalette::ColorRole>& ctlColorRoles(bool button, bool text)
{
    static const std::vector<QPalette::ColorRole> allText{QPalette::WindowText, QPalette::Text, QPalette::ButtonText};
    static const std::vector<QPalette::ColorRole> allBack{QPalette::Window, QPalette::Base, QPalette::Button};
    static const std::vector<QPalette::ColorRole> buttonText{QPalette::WindowText, QPalette::ButtonText};
    static const std::vector<QPalette::ColorRole> buttonBack{QPalette::Window, QPalette::Button};
    return text ? (button ? buttonText : allText) : (button ? buttonBack : allBack);
}

} // namespace

void putCtlColors(QPalette& palette, const CtlColors& colors, bool button)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (colors.text.isValid())
            for (QPalette::ColorRole role : ctlColorRoles(button, true))
                palette.setColor(group, role, colors.text);
        if (colors.back.isValid())
            for (QPalette::ColorRole role : ctlColorRoles(button, false))
                palette.setColor(group, role, colors.back);
    }
}

void applyCtlColor(HWND hwnd, UINT message, QWidget* control, bool askSelf)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !control)
        return;
    if (!(askSelf ? hwnd : rec->parent))
        return;
    auto* state = controlOf<Control>(hwnd);
    if (state) {
        state->ctlColor = message;
        state->askSelf = askSelf;
        state->asking = true;
    }
    const CtlColors colors = askCtlColor(hwnd, message, askSelf);
    const QColor& text = colors.text;
    const QColor& back = colors.back;
    if (!find(hwnd))
        return;
    if ((state = controlOf<Control>(hwnd)) != nullptr)
        state->asking = false;
    // The answer colours an enabled control; a disabled one keeps the
    // system's disabled look, as with Windows. Most paints find the colours
    // in place already: they are compared first, which costs no palette copy.
    // Check boxes and radio buttons ask as static texts do, but paint as buttons.
    const bool pushButton = message == WM_CTLCOLORBTN || qobject_cast<QAbstractButton*>(control) != nullptr;
    const std::vector<QPalette::ColorRole>& textRoles = ctlColorRoles(pushButton, true);
    const std::vector<QPalette::ColorRole>& backRoles = ctlColorRoles(pushButton, false);
    const QPalette& current = control->palette();
    bool change = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : textRoles)
            change |= text.isValid() && current.color(group, role) != text;
        for (QPalette::ColorRole role : backRoles)
            change |= back.isValid() && current.color(group, role) != back;
    }
    // Colours the control has already keep their palette: a palette of its
    // own, even of the same colours, would keep the style from reusing the
    // pictures it drew for every other control of that look.
    if (!change) {
        if (control->autoFillBackground() != back.isValid())
            control->setAutoFillBackground(back.isValid());
        return;
    }
    QPalette pal = current;
    putCtlColors(pal, colors, pushButton);
    // Only a real change is applied: setting a palette schedules another paint.
    control->setPalette(pal);
    control->setAutoFillBackground(back.isValid());
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        area->viewport()->setPalette(pal);
}

bool commonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT ctlColor, LRESULT& result)
{
    auto* state = controlOf<Control>(hwnd);
    QWidget* qt = state ? state->widget() : nullptr;
    result = 0;
    switch (message) {
    case WM_SETFONT:
        if (!state)
            return true;
        state->font = reinterpret_cast<HFONT>(wParam);
        if (qt)
            qt->setFont(QFontFromHFONT(state->font));
        return true;
    case WM_GETFONT:
        result = state ? reinterpret_cast<LRESULT>(state->font) : 0;
        return true;
    case WM_ENABLE:
        if (qt)
            qt->setEnabled(wParam != 0);
        if (WindowRecord* rec = find(hwnd); rec && rec->widget)
            rec->widget->update();
        return true;
    case WM_PAINT: {
        applyCtlColor(hwnd, ctlColor, qt, false);
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The control takes the focus as it handles the button, so that a
        // window procedure that answers the click keeps the focus where it is.
        if (state && state->focusOnClick && GetFocus() != hwnd) {
            SetFocus(hwnd);
            if (!find(hwnd))
                return true;
        }
        passToQt(hwnd, message);
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        passToQt(hwnd, message);
        return message != WM_MOUSEWHEEL ? true : false;
    case WM_RBUTTONUP:
        passToQt(hwnd, message);
        return false; // the default procedure makes WM_CONTEXTMENU of it
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // System keys are for menus and mnemonics: a control never types them.
        return false;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        if (wParam == WPARAM(VK_TAB))
            return true; // moving between controls is the dialog manager's task
        if (passToQt(hwnd, message) || !qt)
            return true;
        QKeyEvent event(message == WM_KEYUP ? QEvent::KeyRelease : QEvent::KeyPress, qtKeyFromVk(int(wParam)),
                        Qt::NoModifier, QString());
        deliverToQt(qt, &event);
        return true;
    }
    case WM_CHAR: {
        const QChar c = QChar(ushort(wParam));
        if (c == QLatin1Char('\t'))
            return true;
        if (passToQt(hwnd, message, wParam) || !qt)
            return true;
        if (c.isPrint()) {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            deliverToQt(qt, &event);
        }
        return true;
    }
    default:
        (void)lParam;
        return false;
    }
}

int findString(const QStringList& items, int start, const QString& text, bool exact)
{
    const int n = items.size();
    if (n == 0)
        return -1;
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const bool hit = exact ? items[i].compare(text, Qt::CaseInsensitive) == 0
                               : items[i].startsWith(text, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return -1;
}

} // namespace w32
