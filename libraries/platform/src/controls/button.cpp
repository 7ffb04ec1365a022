// The "Button" class: push buttons, check boxes, radio buttons and group boxes.
// An owner-drawn button (BS_OWNERDRAW) asks its parent to draw it
// (WM_DRAWITEM); with visual styles a button first offers its parent to draw
// it (NM_CUSTOMDRAW); a push button shows an image of its image list
// (BCM_SETIMAGELIST). Before either request it asks for its colours on the
// same device context, as Windows does.
#include "controls/control.h"
#include "gdi/gdi.h"
#include "user/shimwidget.h"

#include <platform/commctrl.h>
#include <platform/uxtheme.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <type_traits>
#include <vector>

namespace w32 {

namespace {

struct ButtonState : Control {
    DWORD type = 0;
    Qt::CheckState before = Qt::Unchecked;
    BUTTON_IMAGELIST images{};
};

bool isCheckType(DWORD type);
bool isRadioType(DWORD type);

// The control's state bits of a paint request.
UINT itemState(HWND hwnd, QAbstractButton* button, bool customDraw)
{
    UINT state = 0;
    if (button->isDown())
        state |= ODS_SELECTED;
    if (GetFocus() == hwnd)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    if (customDraw && button->underMouse())
        state |= CDIS_HOT;
    return state;
}

// The image of a push button's list for its state: normal, hot, pressed,
// disabled, default; a list too short for the state shows its first image.
QImage listImage(const ButtonState& s, HWND hwnd, QAbstractButton* button)
{
    const int count = ImageList_GetImageCount(s.images.himl);
    if (count < 1)
        return QImage();
    int index = 0;
    if (!IsWindowEnabled(hwnd))
        index = 3;
    else if (button->isDown())
        index = 2;
    else if (button->underMouse())
        index = 1;
    else if (s.type == BS_DEFPUSHBUTTON)
        index = 4;
    return gdi::imageListImage(s.images.himl, index < count ? index : 0);
}

// A button that took its parent's colours has a palette of its own, and the
// style keeps the pictures it draws per palette: buttons of the same colours
// paint with one shared palette, so that one picture serves them all.
QPalette sharedPalette(const QPalette& own)
{
    static std::vector<QPalette> kept;
    for (const QPalette& p : kept) {
        if (p.cacheKey() == own.cacheKey() || p == own) {
            // The colour group (disabled, inactive) is the widget's own state.
            QPalette shared = p;
            shared.setCurrentColorGroup(own.currentColorGroup());
            return shared;
        }
    }
    if (kept.size() >= 8)
        kept.erase(kept.begin());
    kept.push_back(own);
    return own;
}

// A push button with an image: the bevel of the style, the image by the
// list's alignment and margins, the text in the room beside it.
void paintWithImage(QPushButton* button, const ButtonState& s, HWND hwnd, const QImage& image)
{
    QPainter p(button);
    QStyleOptionButton option;
    option.initFrom(button);
    option.palette = sharedPalette(option.palette);
    option.features = button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    if (button->isDown())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    button->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, button);
    const QRect r = button->rect();
    const RECT& m = s.images.margin;
    const QString text = button->text();
    QPoint at((r.width() - image.width()) / 2, (r.height() - image.height()) / 2);
    QRect textRect = r;
    if (s.images.uAlign == BUTTON_IMAGELIST_ALIGN_LEFT) {
        at.setX(m.left);
        textRect.setLeft(m.left + image.width() + m.right);
    } else if (s.images.uAlign == BUTTON_IMAGELIST_ALIGN_RIGHT) {
        at.setX(r.width() - m.right - image.width());
        textRect.setRight(at.x() - m.left - 1);
    }
    p.drawImage(at, image);
    if (text.isEmpty() || s.images.uAlign == BUTTON_IMAGELIST_ALIGN_CENTER)
        return;
    const QPalette::ColorGroup group = IsWindowEnabled(hwnd) ? QPalette::Active : QPalette::Disabled;
    p.setPen(button->palette().color(group, QPalette::ButtonText));
    gdi::drawText(p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text);
}

// The Qt control of a button window, which lets the window's owner draw it
// where the window's style asks for that.
template <class B>
class ButtonWidget : public B
{
public:
    ButtonWidget(HWND hwnd, const QString& text) : B(text), m_hwnd(hwnd) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        auto* s = controlOf<ButtonState>(m_hwnd);
        if (s && paintByOwner(*s, event))
            return;
        // As the Qt button paints itself, with the shared palette.
        if constexpr (std::is_same_v<B, QPushButton> || std::is_same_v<B, QCheckBox>) {
            QStylePainter p(this);
            QStyleOptionButton option;
            this->initStyleOption(&option);
            option.palette = sharedPalette(option.palette);
            p.drawControl(std::is_same_v<B, QPushButton> ? QStyle::CE_PushButton : QStyle::CE_CheckBox, option);
        } else {
            B::paintEvent(event);
        }
    }
    void enterEvent(QEvent* event) override
    {
        B::enterEvent(event);
        B::update();
    }
    void leaveEvent(QEvent* event) override
    {
        B::leaveEvent(event);
        B::update();
    }

private:
    bool paintByOwner(ButtonState& s, QPaintEvent*)
    {
        WindowRecord* rec = find(m_hwnd);
        if (!rec || !rec->parent)
            return false;
        const HWND parent = rec->parent;
        const UINT colour = isCheckType(s.type) || isRadioType(s.type) ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN;
        const bool ownerDraw = s.type == BS_OWNERDRAW;
        const bool themed = IsAppThemed();
        const QImage image = !ownerDraw && (s.type == BS_PUSHBUTTON || s.type == BS_DEFPUSHBUTTON)
                                 ? listImage(s, m_hwnd, this)
                                 : QImage();
        if (!ownerDraw && !themed)
            return paintImage(s, image);
        QPainter painter(this);
        HDC dc = gdi::createPaintDC(&painter, m_hwnd, B::size());
        // The owner draws with the button's font, as the button selects it first.
        if (s.font)
            SelectObject(dc, s.font);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SendMessageW(parent, colour, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(m_hwnd));
        LRESULT answer = CDRF_DODEFAULT;
        if (find(m_hwnd)) {
            const RECT r{0, 0, B::width(), B::height()};
            if (ownerDraw) {
                DRAWITEMSTRUCT item{ODT_BUTTON, UINT(rec->id), 0, ODA_DRAWENTIRE, itemState(m_hwnd, this, false), m_hwnd, dc, r, 0};
                SendMessageW(parent, WM_DRAWITEM, WPARAM(rec->id), reinterpret_cast<LPARAM>(&item));
                answer = CDRF_SKIPDEFAULT;
            } else {
                NMCUSTOMDRAW draw{};
                draw.hdr = NMHDR{m_hwnd, UINT_PTR(rec->id), NM_CUSTOMDRAW};
                draw.dwDrawStage = CDDS_PREPAINT;
                draw.hdc = dc;
                draw.rc = r;
                draw.uItemState = itemState(m_hwnd, this, true);
                answer = SendMessageW(parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(&draw));
            }
        }
        gdi::destroyDC(dc);
        painter.end();
        if (answer & CDRF_SKIPDEFAULT)
            return true;
        return paintImage(s, image);
    }

    bool paintImage(const ButtonState& s, const QImage& image)
    {
        auto* push = dynamic_cast<QPushButton*>(static_cast<B*>(this));
        if (image.isNull() || !push)
            return false;
        paintWithImage(push, s, m_hwnd, image);
        return true;
    }

    HWND m_hwnd;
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
        auto* box = new ButtonWidget<QCheckBox>(hwnd, rec->text);
        box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        widget = box;
    } else if (isRadioType(type)) {
        auto* radio = new ButtonWidget<QRadioButton>(hwnd, rec->text);
        radio->setAutoExclusive(false);
        widget = radio;
    } else {
        auto* push = new ButtonWidget<QPushButton>(hwnd, rec->text);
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
        if (wParam == WPARAM(GWL_STYLE)) {
            // The type may change between owner draw and the kinds it draws by
            // itself; the Qt control stays, and paints as the new type asks.
            if (state)
                state->type = rec->style & BS_TYPEMASK;
            if (auto* push = qobject_cast<QPushButton*>(qt))
                push->setDefault((rec->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            if (qt)
                qt->update();
        }
        return 0;
    case BCM_SETIMAGELIST: {
        const auto* list = reinterpret_cast<const BUTTON_IMAGELIST*>(lParam);
        if (!state || !list)
            return FALSE;
        state->images = *list;
        if (qt)
            qt->update();
        return TRUE;
    }
    case BCM_GETIMAGELIST:
        if (!state || !lParam)
            return FALSE;
        *reinterpret_cast<BUTTON_IMAGELIST*>(lParam) = state->images;
        return TRUE;
    case WM_THEMECHANGED:
        if (qt)
            qt->update();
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
