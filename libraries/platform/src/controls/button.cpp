// The "Button" class: push buttons, check boxes, radio buttons and group boxes.
#include "controls/control.h"
#include "user/shimwidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>

namespace w32 {

namespace {

struct ButtonState : Control {
    DWORD type = 0;
    Qt::CheckState before = Qt::Unchecked;
};

bool isCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool isRadioType(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool isAutoType(DWORD type)
{
    return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

Qt::CheckState checkStateOf(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->checkState();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isChecked() ? Qt::Checked : Qt::Unchecked;
    return Qt::Unchecked;
}

void setCheckState(QWidget* w, Qt::CheckState state)
{
    const QSignalBlocker block(w);
    if (auto* box = qobject_cast<QCheckBox*>(w))
        box->setCheckState(state);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setChecked(state != Qt::Unchecked);
}

// An automatic radio button that gets checked unchecks the others of its group.
void uncheckOtherRadios(HWND hwnd)
{
    const HWND parent = GetParent(hwnd);
    const HWND first = GetNextDlgGroupItem(parent, hwnd, FALSE);
    for (HWND h = first; h && h != hwnd;) {
        if ((GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
        h = GetNextDlgGroupItem(parent, h, FALSE);
        if (h == first)
            break;
    }
}

// Mnemonics are the dialog manager's (IsDialogMessageW), not Qt's shortcuts.
void dropQtMnemonic(QAbstractButton* button)
{
    button->setShortcut(QKeySequence());
}

void create(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto state = std::make_unique<ButtonState>();
    state->type = rec->style & BS_TYPEMASK;
    const DWORD type = state->type;
    QWidget* widget;
    if (type == BS_GROUPBOX) {
        widget = new QGroupBox(rec->text);
        state->focusOnClick = false;
    } else if (isCheckType(type)) {
        auto* box = new QCheckBox(rec->text);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        widget = box;
    } else if (isRadioType(type)) {
        auto* radio = new QRadioButton(rec->text);
        radio->setAutoExclusive(false);
        widget = radio;
    } else {
        auto* push = new QPushButton(rec->text);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        push->setAutoDefault(false);
        widget = push;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        dropQtMnemonic(button);
        QObject::connect(button, &QAbstractButton::pressed, button, [hwnd] {
            if (auto* s = controlOf<ButtonState>(hwnd))
                s->before = checkStateOf(s->widget());
        });
        QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] {
            auto* s = controlOf<ButtonState>(hwnd);
            if (!s)
                return;
            // Buttons that are not "auto" leave their check mark to the parent.
            if ((isCheckType(s->type) || isRadioType(s->type)) && !isAutoType(s->type))
                setCheckState(s->widget(), s->before);
            if (s->type == BS_AUTORADIOBUTTON)
                uncheckOtherRadios(hwnd);
            if (s->silent == 0)
                notifyParent(hwnd, BN_CLICKED);
        });
    }
    installControl(hwnd, std::move(state), widget);
}

} // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* state = controlOf<ButtonState>(hwnd);
    QWidget* qt = state ? state->widget() : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(qt);
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
        create(hwnd);
        return 0;
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if (button) {
            button->setText(stringArg(lParam));
            dropQtMnemonic(button);
        }
        else if (auto* group = qobject_cast<QGroupBox*>(qt))
            group->setTitle(stringArg(lParam));
        return TRUE;
    case BM_GETCHECK: {
        const Qt::CheckState s = checkStateOf(qt);
        return s == Qt::Checked ? BST_CHECKED : s == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
    }
    case BM_SETCHECK:
        if (qt && state && (isCheckType(state->type) || isRadioType(state->type)))
            setCheckState(qt, wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
        return 0;
    case BM_GETSTATE: {
        LRESULT s = ButtonProc(hwnd, BM_GETCHECK, 0, 0);
        if (button && button->isDown())
            s |= BST_PUSHED;
        if (qt && qt->hasFocus())
            s |= BST_FOCUS;
        return s;
    }
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE:
        SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR((rec->style & 0xFFFF0000) | LOWORD(wParam)));
        return 0;
    case BM_CLICK:
        if (button && button->isEnabled() && IsWindowEnabled(hwnd))
            button->click();
        return 0;
    case WM_STYLECHANGED:
        if (wParam == WPARAM(GWL_STYLE))
            if (auto* push = qobject_cast<QPushButton*>(qt))
                push->setDefault((rec->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return 0;
    case WM_GETDLGCODE: {
        const DWORD type = rec->style & BS_TYPEMASK;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (rec->style & BS_NOTIFY)
            notifyParent(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    default: {
        const DWORD type = state ? state->type : 0;
        const UINT colour = (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
        if (commonControlMessage(hwnd, message, wParam, lParam, colour, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    }
}

} // namespace w32
