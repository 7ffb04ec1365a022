// How buttons and headings look: the classic frame controls
// (DrawFrameControl) and the visual styles of the classes "BUTTON" and
// "HEADER", which draw in the look of the application's Qt style.
#include "gdi/gdi.h"
#include "user/window.h"

#include <platform/uxtheme.h>
#include <platform/wingdi.h>
#include <platform/winuser.h>

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

namespace {

// Shared by the functions below. Only the STAP_ALLOW_CONTROLS bit changes behaviour here; the
// other bits are just stored and handed back by GetThemeAppProperties.
DWORD g_themeProperties = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;

// The themes there are: the classes "BUTTON" and "HEADER". A handle is a small number.
HTHEME const kButtonTheme = reinterpret_cast<HTHEME>(quintptr(0x00400004));
// Handles are only compared by value and never dereferenced. Nothing is allocated for them, so
// CloseThemeData has nothing to free.
HTHEME const kHeaderTheme = reinterpret_cast<HTHEME>(quintptr(0x00400008));

QColor sys(int index)
{
    return gdi::colorOf(GetSysColor(index));
}

// RECT excludes its right and bottom edge, while QRect's two-corner constructor includes them,
// hence the minus one: left 0 and right 10 become columns 0 to 9, width 10. A RECT of zero width
// gives an empty QRect.
QRect qrect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Two bands of an edge: light ones along the top and left, dark ones along
// the bottom and right (swapped for a sunken edge).
void drawEdge(QPainter& p, QRect r, const QColor& outerLight, const QColor& outerDark, const QColor& innerLight,
              const QColor& innerDark)
{
    // The dark lines go on after the light ones and run the full length, so the top right and
    // bottom left corner pixels end up dark.
    const auto band = [&p](const QRect& b, const QColor& light, const QColor& dark) {
        p.fillRect(QRect(b.left(), b.top(), b.width(), 1), light);
        p.fillRect(QRect(b.left(), b.top(), 1, b.height()), light);
        p.fillRect(QRect(b.left(), b.bottom(), b.width(), 1), dark);
        p.fillRect(QRect(b.right(), b.top(), 1, b.height()), dark);
    };
    band(r, outerLight, outerDark);
    band(r.adjusted(1, 1, -1, -1), innerLight, innerDark);
}

// DFCS_FLAT is tested first and wins over DFCS_PUSHED. A pushed frame passes the dark colours as
// the light ones, which turns the raised edge into a sunken one.
void drawPushFrame(QPainter& p, const QRect& r, UINT state)
{
    p.fillRect(r, sys(COLOR_BTNFACE));
    if (state & DFCS_FLAT) {
        p.setPen(sys(COLOR_BTNSHADOW));
        // A one-pixel outline from drawRect reaches one pixel past the given width and height, so
        // both shrink by one to stay inside r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    } else if (state & DFCS_PUSHED) {
        drawEdge(p, r, sys(COLOR_3DDKSHADOW), sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW), sys(COLOR_3DLIGHT));
    } else {
        drawEdge(p, r, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT), sys(COLOR_BTNSHADOW));
    }
}

void drawCheckFrame(QPainter& p, const QRect& r, UINT state)
{
    const int side = std::min(r.width(), r.height());
    // The box is the largest square that fits, at the left and centred vertically: a 13 by 21
    // rectangle gives a side of 13, moved down by 4.
    const QRect box(r.left(), r.top() + (r.height() - side) / 2, side, side);
    // A pushed box gets the grey fill too, but only DFCS_INACTIVE greys the tick.
    const bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
    p.fillRect(box, grey ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW));
    drawEdge(p, box, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT), sys(COLOR_3DDKSHADOW), sys(COLOR_3DLIGHT));
    if (!(state & DFCS_CHECKED))
        return;
    // The tick: a short stroke down and a long one up, three pixels thick.
    const QRectF in = QRectF(box.adjusted(3, 3, -3, -3));
    // The pen grows with the box: a side of 21 gives a width of 3, and below 10.5 the minimum of
    // 1.5 applies.
    QPen pen(state & DFCS_INACTIVE ? sys(COLOR_GRAYTEXT) : sys(COLOR_WINDOWTEXT), std::max(1.5, side / 7.0));
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The points are fractions of the inner area, so the tick scales with the box. For a 13 pixel
    // box at the origin, the inner area is 7 wide from 3, and the tick runs from (3.7, 6.5)
    // through (5.8, 8.6) to (9.65, 4.05).
    const QPointF a(in.left() + in.width() * 0.1, in.top() + in.height() * 0.5);
    const QPointF b(in.left() + in.width() * 0.4, in.top() + in.height() * 0.8);
    const QPointF c(in.right() - in.width() * 0.05, in.top() + in.height() * 0.15);
    p.drawPolyline(QVector<QPointF>{a, b, c});
}

QStyle::State checkState(int state)
{
    QStyle::State s = QStyle::State_Enabled;
    if (state == CBS_UNCHECKEDDISABLED || state == CBS_CHECKEDDISABLED)
        s = QStyle::State_None;
    // Relies on the numbering of the CBS_ states, where the unchecked ones come before
    // CBS_CHECKEDNORMAL.
    s |= state >= CBS_CHECKEDNORMAL ? QStyle::State_On : QStyle::State_Off;
    if (state == CBS_UNCHECKEDHOT || state == CBS_CHECKEDHOT)
        s |= QStyle::State_MouseOver;
    if (state == CBS_UNCHECKEDPRESSED || state == CBS_CHECKEDPRESSED)
        s |= QStyle::State_Sunken;
    return s;
}

// A disabled button is still raised; it just lacks State_Enabled. PBS_DEFAULTED adds nothing here,
// as the caller passes it on as a button feature.
QStyle::State pushState(int state)
{
    QStyle::State s = state == PBS_DISABLED ? QStyle::State_None : QStyle::State_Enabled;
    s |= state == PBS_PRESSED ? QStyle::State_Sunken : QStyle::State_Raised;
    if (state == PBS_HOT)
        s |= QStyle::State_MouseOver;
    return s;
}

} // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state)
{
    if (!rect || type != DFC_BUTTON)
        return FALSE;
    const QRect r = qrect(*rect);
    // Rectangles of no size or with swapped edges are refused before any painting.
    if (r.isEmpty())
        return FALSE;
    gdi::paintOn(hdc, [&](QPainter& p) {
        if (state & DFCS_BUTTONPUSH)
            drawPushFrame(p, r, state);
        else
            drawCheckFrame(p, r, state);
    });
    return TRUE;
}

BOOL IsThemeActive()
{
    return TRUE;
}

BOOL IsAppThemed()
{
    return (g_themeProperties & STAP_ALLOW_CONTROLS) ? TRUE : FALSE;
}

DWORD GetThemeAppProperties()
{
    return g_themeProperties;
}

void SetThemeAppProperties(DWORD flags)
{
    // Must be read before the flags are replaced, as the comparison below decides whether windows
    // are told. Clearing only STAP_ALLOW_WEBCONTENT, for example, sends no message.
    const bool before = IsAppThemed();
    g_themeProperties = flags;
    if (bool(IsAppThemed()) == before)
        return;
    // SendMessageW runs each window's handler before going on, and a handler may destroy other
    // windows, so every handle is checked again just before its turn.
    for (HWND hwnd : w32::allWindows())
        if (IsWindow(hwnd))
            SendMessageW(hwnd, WM_THEMECHANGED, 0, 0);
}

// Names are tried from left to right and the first known one wins, ignoring case and surrounding
// spaces. The flags count only here: a handle opened earlier still draws after controls are
// switched off.
HTHEME OpenThemeData(HWND, LPCWSTR classList)
{
    if (!IsAppThemed() || !classList)
        return nullptr;
    for (const QString& name : w32::textOf(classList).split(QLatin1Char(';'))) {
        if (name.trimmed().compare(QLatin1String("BUTTON"), Qt::CaseInsensitive) == 0)
            return kButtonTheme;
        if (name.trimmed().compare(QLatin1String("HEADER"), Qt::CaseInsensitive) == 0)
            return kHeaderTheme;
    }
    return nullptr;
}

HRESULT CloseThemeData(HTHEME theme)
{
    return theme == kButtonTheme || theme == kHeaderTheme ? 0 : HRESULT(0x80070057u);
}

namespace {

// A heading as the Qt style draws a header view's section.
HRESULT drawHeaderItem(HDC hdc, int state, const QRect& r)
{
    QStyle* style = QApplication::style();
    const bool painted = gdi::paintOn(hdc, [&](QPainter& p) {
        QStyleOptionHeader option;
        option.palette = QApplication::palette();
        option.rect = r;
        option.state = QStyle::State_Enabled | QStyle::State_Horizontal | QStyle::State_Raised;
        if (state == HIS_HOT)
            option.state |= QStyle::State_MouseOver;
        if (state == HIS_PRESSED)
            option.state |= QStyle::State_Sunken;
        option.orientation = Qt::Horizontal;
        option.position = QStyleOptionHeader::Middle;
        style->drawControl(QStyle::CE_HeaderSection, &option, &p);
    });
    // Fails only if nothing was painted and canPaint refuses the DC as well.
    return painted || gdi::canPaint(hdc) ? 0 : HRESULT(0x80004005u);
}

} // namespace

HRESULT DrawThemeBackground(HTHEME theme, HDC hdc, int part, int state, const RECT* rect, const RECT*)
{
    QStyle* style = QApplication::style();
    if (theme == kHeaderTheme && rect && style && part == HP_HEADERITEM)
        return drawHeaderItem(hdc, state, qrect(*rect));
    // A header theme with a part other than HP_HEADERITEM also ends up here and is refused.
    if (theme != kButtonTheme || !rect || !style || (part != BP_CHECKBOX && part != BP_PUSHBUTTON))
        return HRESULT(0x80070057u);
    const QRect r = qrect(*rect);
    const bool painted = gdi::paintOn(hdc, [&](QPainter& p) {
        QStyleOptionButton option;
        option.palette = QApplication::palette();
        // The part has to be checked along with the state, because check boxes and push buttons
        // number their states separately and the same number can mean different things.
        const bool disabled = state == (part == BP_CHECKBOX ? CBS_UNCHECKEDDISABLED : PBS_DISABLED) || (part == BP_CHECKBOX && state == CBS_CHECKEDDISABLED);
        if (disabled)
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        if (part == BP_CHECKBOX) {
            const int w = style->pixelMetric(QStyle::PM_IndicatorWidth);
            const int h = style->pixelMetric(QStyle::PM_IndicatorHeight);
            // The indicator keeps the style's own size and is centred: 14 wide in a 20 wide
            // rectangle starts 3 in. In a smaller rectangle it sticks out.
            option.rect = QRect(r.left() + (r.width() - w) / 2, r.top() + (r.height() - h) / 2, w, h);
            option.state = checkState(state);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p);
        } else {
            option.rect = r;
            option.state = pushState(state);
            if (state == PBS_DEFAULTED)
                option.features |= QStyleOptionButton::DefaultButton;
            // Draws the bevel without a label; text is left to DrawThemeText.
            style->drawControl(QStyle::CE_PushButtonBevel, &option, &p);
        }
    });
    return painted || gdi::canPaint(hdc) ? 0 : HRESULT(0x80004005u);
}

HRESULT DrawThemeText(HTHEME theme, HDC hdc, int part, int state, LPCWSTR text, int length, DWORD flags, DWORD,
                      const RECT* rect)
{
    if ((theme != kButtonTheme && theme != kHeaderTheme) || !rect || !text)
        return HRESULT(0x80070057u);
    const bool disabled = (part == BP_CHECKBOX && (state == CBS_UNCHECKEDDISABLED || state == CBS_CHECKEDDISABLED)) || (part == BP_PUSHBUTTON && state == PBS_DISABLED);
    const QPalette palette = QApplication::palette();
    const QColor color = palette.color(disabled ? QPalette::Disabled : QPalette::Active,
                                       part == BP_PUSHBUTTON || theme == kHeaderTheme ? QPalette::ButtonText
                                                                                      : QPalette::WindowText);
    // The colour is set on the DC just for this call, and the old one is put back before
    // returning.
    const COLORREF old = SetTextColor(hdc, RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue())));
    // DrawTextW may write to its rectangle, for instance with DT_CALCRECT, so it gets a copy and
    // the caller's stays unchanged.
    RECT r = *rect;
    const int height = DrawTextW(hdc, text, length, &r, flags);
    SetTextColor(hdc, old);
    return height > 0 ? 0 : HRESULT(0x80004005u);
}
