// The "Button" class: push buttons, check boxes, radio buttons and group boxes.
// An owner-drawn button (BS_OWNERDRAW) asks its parent to draw it
// (WM_DRAWITEM); with visual styles a button first offers its parent to draw
// it (NM_CUSTOMDRAW); a push button shows an image of its image list
// (BCM_SETIMAGELIST). Before either request it asks for its colours on the
// same device context, as Windows does.
// A button other than a group box paints itself and answers the mouse and
// the keys in its procedure, as Windows' own does; the Qt button is made only
// for code that asks for it (QControlFromWindow), and then takes over.
#include "controls/control.h"
#include "gdi/gdi.h"
#include "user/shimwidget.h"

#include <platform/commctrl.h>
#include <platform/qtwindow.h>
#include <platform/uxtheme.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <type_traits>
#include <vector>

namespace w32 {

namespace {

struct ButtonState : Control
{
    DWORD type = 0;
    Qt::CheckState before = Qt::Unchecked;
    BUTTON_IMAGELIST images{};
    // Without a Qt control the window keeps the button's state itself.
    Qt::CheckState check = Qt::Unchecked;
    bool tristate = false;  // a check box that has shown its third state
    bool pushed = false;    // drawn pressed
    bool mouseDown = false; // the left button went down on it, which holds the capture
    bool spaceDown = false;
    bool hot = false; // the mouse is over it
    QWidget* qtControl(HWND hwnd) override;
};

bool isCheckType(DWORD type);
bool isRadioType(DWORD type);

// The control's state bits of a paint request.
UINT itemState(HWND hwnd, bool down, bool hot, bool customDraw)
{
    UINT state = 0;
    if (down)
        state |= ODS_SELECTED;
    if (GetFocus() == hwnd)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    if (customDraw && hot)
        state |= CDIS_HOT;
    return state;
}

// The image of a push button's list for its state: normal, hot, pressed,
// disabled, default; a list too short for the state shows its first image.
QImage listImage(const ButtonState& s, HWND hwnd, bool down, bool hot)
{
    const int count = ImageList_GetImageCount(s.images.himl);
    if (count < 1)
        return QImage();
    int index = 0;
    if (!IsWindowEnabled(hwnd))
        index = 3;
    else if (down)
        index = 2;
    else if (hot)
        index = 1;
    else if (s.type == BS_DEFPUSHBUTTON)
        index = 4;
    return gdi::imageListImage(s.images.himl, index < count ? index : 0);
}

// The colour question a button asks its parent: check boxes, radio buttons
// and group boxes ask as static texts do, every other button as a button.
UINT colourQuestion(DWORD type)
{
    return isCheckType(type) || isRadioType(type) || type == BS_GROUPBOX ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN;
}

// The parent's part of a button's paint, on the paint context: the colour
// question (with the button's font selected and the button colours set, as
// Windows does), then the owner's drawing: WM_DRAWITEM for an owner-drawn
// button, NM_CUSTOMDRAW for a themed one. `alive` is false when the window or
// its state went away meanwhile.
struct OwnerAnswer
{
    CtlColors colours;
    LRESULT answer = CDRF_DODEFAULT;
    bool alive = true;
};

OwnerAnswer askOwner(HWND hwnd, ButtonState* s, HDC dc, const QSize& size, bool down, bool hot)
{
    OwnerAnswer out;
    WindowRecord* rec = find(hwnd);
    const HWND parent = rec ? rec->parent : nullptr;
    if (!parent)
        return out;
    const auto gone = [&] { return !(rec = find(hwnd)) || controlOf<ButtonState>(hwnd) != s || !rec->widget; };
    if (s->font)
        SelectObject(dc, s->font);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    const LRESULT brush = SendMessageW(parent, colourQuestion(s->type), reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    if (gone()) {
        out.alive = false;
        return out;
    }
    out.colours.text = gdi::colorOf(GetTextColor(dc));
    out.colours.back = brush ? gdi::brushColor(reinterpret_cast<HBRUSH>(brush)) : QColor();
    const RECT r{0, 0, size.width(), size.height()};
    if (s->type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item{ODT_BUTTON, UINT(rec->id), 0, ODA_DRAWENTIRE, itemState(hwnd, down, false, false), hwnd, dc, r, 0};
        SendMessageW(parent, WM_DRAWITEM, WPARAM(rec->id), reinterpret_cast<LPARAM>(&item));
        out.answer = CDRF_SKIPDEFAULT;
    } else if (IsAppThemed() && s->type != BS_GROUPBOX) {
        NMCUSTOMDRAW draw{};
        draw.hdr = NMHDR{hwnd, UINT_PTR(rec->id), NM_CUSTOMDRAW};
        draw.dwDrawStage = CDDS_PREPAINT;
        draw.hdc = dc;
        draw.rc = r;
        draw.uItemState = itemState(hwnd, down, hot, true);
        out.answer = SendMessageW(parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(&draw));
    }
    out.alive = !gone();
    return out;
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
// list's alignment and margins, the text in the room beside it. The option
// carries the button's state and palette; the painter has its font.
void paintWithImage(QPainter& p, const QStyleOptionButton& option, const QWidget* widget, const ButtonState& s,
                    const QString& text, const QColor& textColour, const QImage& image)
{
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButtonBevel, &option, &p, widget);
    const QRect r = option.rect;
    const RECT& m = s.images.margin;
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
    p.setPen(textColour);
    gdi::drawText(p, textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text);
}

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
    const QPalette::ColorGroup group = IsWindowEnabled(hwnd) ? QPalette::Active : QPalette::Disabled;
    paintWithImage(p, option, button, s, button->text(), button->palette().color(group, QPalette::ButtonText), image);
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
        const bool ownerDraw = s.type == BS_OWNERDRAW;
        const QImage image = !ownerDraw && (s.type == BS_PUSHBUTTON || s.type == BS_DEFPUSHBUTTON)
                                 ? listImage(s, m_hwnd, this->isDown(), this->underMouse())
                                 : QImage();
        if (!ownerDraw && !IsAppThemed())
            return paintImage(s, image);
        QPainter painter(this);
        HDC dc = gdi::createPaintDC(&painter, m_hwnd, B::size());
        const OwnerAnswer owner = askOwner(m_hwnd, &s, dc, B::size(), this->isDown(), this->underMouse());
        gdi::destroyDC(dc);
        painter.end();
        if (!owner.alive || (owner.answer & CDRF_SKIPDEFAULT))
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

bool isPushType(DWORD type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void redraw(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, TRUE);
}

// What a click does to a button without a Qt control, as a Qt button's click
// does it: the check mark moves on (a three-state box through its third
// state), a button that is not "auto" gets its mark back for its parent to
// set, an automatic radio button stays checked and unchecks its group, and
// the parent hears BN_CLICKED.
void click(HWND hwnd)
{
    auto* s = controlOf<ButtonState>(hwnd);
    if (!s)
        return;
    if (isCheckType(s->type) || isRadioType(s->type)) {
        const Qt::CheckState next = isRadioType(s->type) || !s->tristate
                                        ? (s->check == Qt::Unchecked ? Qt::Checked : Qt::Unchecked)
                                        : Qt::CheckState((s->check + 1) % 3);
        if (isAutoType(s->type)) {
            s->check = s->type == BS_AUTORADIOBUTTON ? Qt::Checked : next;
            redraw(hwnd);
        }
        if (s->type == BS_AUTORADIOBUTTON)
            uncheckOtherRadios(hwnd);
    }
    if ((s = controlOf<ButtonState>(hwnd)) != nullptr && s->silent == 0)
        notifyParent(hwnd, BN_CLICKED);
}

// Ends a press (mouse or space key): drawn raised again, and clicked when it
// ended over the button.
void release(HWND hwnd, ButtonState* s, bool clicked)
{
    const bool wasPushed = s->pushed;
    s->pushed = false;
    s->mouseDown = false;
    s->spaceDown = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (wasPushed)
        redraw(hwnd);
    if (clicked && wasPushed && find(hwnd))
        click(hwnd);
}

// The Qt button of the window, made with the state the window kept so far.
QWidget* makeQtControl(HWND hwnd, ButtonState& state)
{
    WindowRecord* rec = find(hwnd);
    const DWORD type = state.type;
    QWidget* widget;
    if (type == BS_GROUPBOX) {
        widget = new QGroupBox(rec->text);
    } else if (isCheckType(type)) {
        auto* box = new ButtonWidget<QCheckBox>(hwnd, rec->text);
        box->setTristate(state.tristate);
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
        setCheckState(button, state.check);
        button->setDown(state.pushed && !state.mouseDown);
        QObject::connect(button, &QAbstractButton::pressed, button, [hwnd] {
            if (auto* s = controlOf<ButtonState>(hwnd))
                s->before = checkStateOf(s->widget());
        });
        QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] {
            auto* s = controlOf<ButtonState>(hwnd);
            if (!s)
                return;
            // Buttons that are not "auto" leave their check mark to the parent;
            // an automatic radio button is never unchecked by its own click.
            if ((isCheckType(s->type) || isRadioType(s->type)) && !isAutoType(s->type))
                setCheckState(s->widget(), s->before);
            if (s->type == BS_AUTORADIOBUTTON) {
                setCheckState(s->widget(), Qt::Checked);
                uncheckOtherRadios(hwnd);
            }
            if (s->silent == 0)
                notifyParent(hwnd, BN_CLICKED);
        });
    }
    // A press the window began ends with it: the Qt button never saw it.
    if (state.mouseDown) {
        state.mouseDown = false;
        state.pushed = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
    state.qt = widget;
    rec->widget->setFocusPolicy(Qt::NoFocus);
    adoptQtControl(hwnd, state, widget);
    if (GetFocus() == hwnd) {
        const QtFocusIgnored keep;
        widget->setFocus(Qt::OtherFocusReason);
    }
    return widget;
}

QWidget* ButtonState::qtControl(HWND hwnd)
{
    if (qt)
        return qt.data();
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->widget)
        return nullptr;
    QWidget* widget = makeQtControl(hwnd, *this);
    // The Qt button takes its colours at the window's next paint.
    rec->widget->update();
    return widget;
}

// A group box's frame and title as a QGroupBox paints them: the style's own
// title colour unless the parent's colour answer gave the palette one.
void paintGroupBox(QPainter& p, const WindowRecord* rec, QWidget* shown, const QPalette& palette, const QFont& font,
                   const QRect& rect, bool enabled, const CtlColors& colours)
{
    QStyleOptionGroupBox option;
    option.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
    QWidget* window = shown->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        option.state |= QStyle::State_KeyboardFocusChange;
    if (window->isActiveWindow())
        option.state |= QStyle::State_Active;
    option.direction = shown->layoutDirection();
    option.rect = rect;
    option.palette = palette;
    option.fontMetrics = QFontMetrics(font);
    option.text = rec->text;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::AlignLeft;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!option.text.isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    // The Qt group box takes a palette of its own only for colours that differ.
    const QPalette& inherited = shown->palette();
    const bool ownColours = (colours.text.isValid() && colours.text != inherited.color(QPalette::Active, QPalette::WindowText)) || (colours.back.isValid() && colours.back != inherited.color(QPalette::Active, QPalette::Window));
    QStyle* style = shown->style();
    if (!ownColours)
        option.textColor = QColor(QRgb(style->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, nullptr)));
    p.setFont(font);
    p.setPen(palette.color(QPalette::WindowText));
    style->drawComplexControl(QStyle::CC_GroupBox, &option, &p, nullptr);
}

// The look of a button without a Qt control, as its Qt button paints it: the
// window's text, state and font, the palette the Qt button would inherit
// with the parent's colour answer in it, the parent's brush filling the
// background as the Qt button's own background would.
void paintFace(QPainter& p, HWND hwnd, const ButtonState& s, QWidget* shown, const QSize& size, const CtlColors& colours,
               const QImage& image)
{
    WindowRecord* rec = find(hwnd);
    const bool push = !isCheckType(s.type) && !isRadioType(s.type);
    QPalette palette = shown->palette();
    putCtlColors(palette, colours, true);
    QWidget* window = shown->window();
    const bool enabled = shown->isEnabled() && !(rec->style & WS_DISABLED);
    const bool active = (!shown->isVisible() || window->isActiveWindow()) && !QApplication::activePopupWidget();
    palette.setCurrentColorGroup(!enabled ? QPalette::Disabled : active ? QPalette::Active
                                                                        : QPalette::Inactive);
    const QFont font = QFontFromHFONT(s.font);
    const QRect rect(QPoint(), size);
    const bool group = s.type == BS_GROUPBOX;
    if (colours.back.isValid())
        p.fillRect(rect, palette.brush(group ? QPalette::Window : QPalette::Button));
    if (group) {
        paintGroupBox(p, rec, shown, palette, font, rect, enabled, colours);
        return;
    }
    p.setFont(font);
    p.setPen(palette.color(push ? QPalette::ButtonText : QPalette::WindowText));
    p.setBrush(palette.brush(QPalette::Button));

    QStyleOptionButton option;
    option.state = QStyle::State_None;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (shown->hasFocus())
        option.state |= QStyle::State_HasFocus;
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        option.state |= QStyle::State_KeyboardFocusChange;
    if (s.hot)
        option.state |= QStyle::State_MouseOver;
    if (window->isActiveWindow())
        option.state |= QStyle::State_Active;
    option.direction = shown->layoutDirection();
    option.rect = rect;
    option.palette = sharedPalette(palette);
    option.fontMetrics = QFontMetrics(font);
    QStyle* style = shown->style();
    const int iconSide = style->pixelMetric(QStyle::PM_ButtonIconSize);
    option.iconSize = QSize(iconSide, iconSide);
    if (push) {
        if (s.type == BS_DEFPUSHBUTTON)
            option.features |= QStyleOptionButton::DefaultButton;
        option.state |= s.pushed ? QStyle::State_Sunken : QStyle::State_Raised;
        if (!image.isNull()) {
            const QPalette::ColorGroup group = IsWindowEnabled(hwnd) ? QPalette::Active : QPalette::Disabled;
            paintWithImage(p, option, nullptr, s, rec->text, palette.color(group, QPalette::ButtonText), image);
            return;
        }
        option.text = rec->text;
        style->drawControl(QStyle::CE_PushButton, &option, &p, nullptr);
        return;
    }
    if (s.pushed)
        option.state |= QStyle::State_Sunken;
    if (s.check == Qt::PartiallyChecked && s.tristate)
        option.state |= QStyle::State_NoChange;
    else
        option.state |= s.check != Qt::Unchecked ? QStyle::State_On : QStyle::State_Off;
    option.text = rec->text;
    style->drawControl(isCheckType(s.type) ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &option, &p, nullptr);
}

// WM_PAINT of a button without a Qt control: the colour question on the
// paint context, the owner's drawing request (WM_DRAWITEM, or NM_CUSTOMDRAW
// with visual styles), then the button's own look unless the owner drew it.
void paintButton(HWND hwnd, ButtonState* s)
{
    ControlPaint paint(hwnd);
    WindowRecord* rec = paint.record();
    if (!rec)
        return;
    const QSize size = rec->widget->contentsRect().size();
    const bool ownerDraw = s->type == BS_OWNERDRAW;
    const QImage image = !ownerDraw && isPushType(s->type) ? listImage(*s, hwnd, s->pushed, s->hot) : QImage();
    const OwnerAnswer owner = askOwner(hwnd, s, paint.dc(), size, s->pushed, s->hot);
    if (!owner.alive || (owner.answer & CDRF_SKIPDEFAULT) || ownerDraw || !(rec = find(hwnd)))
        return;
    gdi::paintOn(paint.dc(), [&](QPainter& p) { paintFace(p, hwnd, *s, rec->widget, size, owner.colours, image); });
}

// The mouse and the keys of a button without a Qt control, as Windows'
// buttons take them: the press captures the mouse and shows the button
// pressed while the mouse stays over it; the release over it clicks; the
// space key presses and clicks alike; Return clicks a default button, Escape
// lets a pressed one go.
bool ownInput(HWND hwnd, ButtonState* s, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (s->type == BS_GROUPBOX)
        return false;
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s->focusOnClick && GetFocus() != hwnd) {
            SetFocus(hwnd);
            if (controlOf<ButtonState>(hwnd) != s || s->widget())
                return true;
        }
        s->mouseDown = true;
        SetCapture(hwnd);
        if (!s->pushed) {
            s->pushed = true;
            redraw(hwnd);
        }
        return true;
    case WM_MOUSEMOVE: {
        if (!s->hot) {
            s->hot = true;
            redraw(hwnd);
        }
        if (!s->mouseDown)
            return true;
        RECT client;
        GetClientRect(hwnd, &client);
        const bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (inside != s->pushed) {
            s->pushed = inside;
            redraw(hwnd);
        }
        return true;
    }
    case WM_MOUSELEAVE:
        if (s->hot) {
            s->hot = false;
            redraw(hwnd);
        }
        return true;
    case WM_LBUTTONUP:
        if (s->mouseDown)
            release(hwnd, s, true);
        return true;
    case WM_CAPTURECHANGED:
        if (s->mouseDown && reinterpret_cast<HWND>(lParam) != hwnd)
            release(hwnd, s, false);
        return true;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_SPACE)) {
            if (!s->pushed && !s->mouseDown) {
                s->pushed = true;
                s->spaceDown = true;
                redraw(hwnd);
            }
        } else if (wParam == WPARAM(VK_RETURN) && s->type == BS_DEFPUSHBUTTON) {
            click(hwnd);
        } else if (wParam == WPARAM(VK_ESCAPE) && s->spaceDown) {
            release(hwnd, s, false);
        }
        return true;
    case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE) && s->spaceDown)
            release(hwnd, s, true);
        return true;
    case WM_CHAR:
        return true;
    default:
        return false;
    }
}

// Without its Qt button the window stands in Qt's focus chain where the Qt
// button would, an enabled one only, so that a window shown gives the focus
// to the same control as before.
void standInFocusChain(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto* s = controlOf<ButtonState>(hwnd);
    if (rec && rec->widget && s && !s->widget() && s->type != BS_GROUPBOX)
        rec->widget->setFocusPolicy((rec->style & WS_DISABLED) ? Qt::NoFocus : Qt::TabFocus);
}

void create(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto state = std::make_unique<ButtonState>();
    state->type = rec->style & BS_TYPEMASK;
    state->tristate = state->type == BS_3STATE || state->type == BS_AUTO3STATE;
    ButtonState* s = state.get();
    rec->control = std::move(state);
    // A group box is a frame with a title that takes no input. The style
    // draws an untitled one's frame higher by asking its QGroupBox for the
    // title: that one is made at once.
    if (s->type == BS_GROUPBOX) {
        s->focusOnClick = false;
        if (rec->text.isEmpty())
            makeQtControl(hwnd, *s);
        return;
    }
    standInFocusChain(hwnd);
}

} // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (isPlacementMessage(message) || message == WM_SIZE)
        return placementDefault(hwnd, message, wParam, lParam);
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* state = controlOf<ButtonState>(hwnd);
    QWidget* qt = state ? state->widget() : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(qt);
    LRESULT result = 0;
    if (state && !qt && ownInput(hwnd, state, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CREATE:
        create(hwnd);
        return 0;
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if (button) {
            button->setText(stringArg(lParam));
            dropQtMnemonic(button);
        } else if (auto* group = qobject_cast<QGroupBox*>(qt))
            group->setTitle(stringArg(lParam));
        else if (state && state->type == BS_GROUPBOX && rec->text.isEmpty())
            state->qtControl(hwnd);
        else
            redraw(hwnd);
        return TRUE;
    case BM_GETCHECK: {
        const Qt::CheckState s = qt ? checkStateOf(qt) : state ? state->check
                                                               : Qt::Unchecked;
        return s == Qt::Checked ? BST_CHECKED : s == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                          : BST_UNCHECKED;
    }
    case BM_SETCHECK:
        if (state && (isCheckType(state->type) || isRadioType(state->type))) {
            const Qt::CheckState s = wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                                       : Qt::Unchecked;
            if (qt) {
                setCheckState(qt, s);
            } else {
                // A radio button knows two states; a check box shown its third
                // goes through it on clicks from then on, as a Qt one does.
                const Qt::CheckState shown = isRadioType(state->type) && s != Qt::Unchecked ? Qt::Checked : s;
                state->tristate |= shown == Qt::PartiallyChecked;
                if (shown != state->check) {
                    state->check = shown;
                    redraw(hwnd);
                }
            }
        }
        return 0;
    case BM_GETSTATE: {
        LRESULT s = ButtonProc(hwnd, BM_GETCHECK, 0, 0);
        if (button ? button->isDown() : state && !qt && state->pushed)
            s |= BST_PUSHED;
        if (qt ? qt->hasFocus() : GetFocus() == hwnd)
            s |= BST_FOCUS;
        return s;
    }
    case BM_SETSTATE:
        if (button) {
            button->setDown(wParam != 0);
        } else if (state && !qt && state->pushed != (wParam != 0)) {
            state->pushed = wParam != 0;
            redraw(hwnd);
        }
        return 0;
    case BM_SETSTYLE:
        SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR((rec->style & 0xFFFF0000) | LOWORD(wParam)));
        return 0;
    case BM_CLICK:
        if (button && button->isEnabled() && IsWindowEnabled(hwnd))
            button->click();
        else if (state && !qt && state->type != BS_GROUPBOX && IsWindowEnabled(hwnd))
            click(hwnd);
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
            else
                redraw(hwnd);
        }
        return 0;
    case BCM_SETIMAGELIST: {
        const auto* list = reinterpret_cast<const BUTTON_IMAGELIST*>(lParam);
        if (!state || !list)
            return FALSE;
        state->images = *list;
        if (qt)
            qt->update();
        else
            redraw(hwnd);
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
        else
            redraw(hwnd);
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
        if (state && !qt) {
            // Losing the focus lets a press of the space key go; the focus
            // rectangle comes and goes.
            if (message == WM_KILLFOCUS && state->spaceDown)
                release(hwnd, state, false);
            redraw(hwnd);
        }
        if (rec->style & BS_NOTIFY)
            notifyParent(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        if (state && !qt) {
            paintButton(hwnd, state);
            return 0;
        }
        break;
    case WM_SETFONT:
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORBTN, result);
        if (!qt)
            redraw(hwnd);
        return 0;
    case WM_ENABLE:
        standInFocusChain(hwnd);
        break;
    default:
        break;
    }
    const DWORD type = state ? state->type : 0;
    const UINT colour = isPushType(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    if (commonControlMessage(hwnd, message, wParam, lParam, colour, result))
        return result;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace w32
