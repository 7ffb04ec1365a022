// The "Static" class: a text label. It paints its text itself, as a QLabel
// would; a QLabel is made only for code that asks for the Qt control.
#include "controls/control.h"
#include "gdi/gdi.h"
#include "user/shimwidget.h"

#include <platform/qtwindow.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

namespace w32 {

namespace {

// A single "&" marks a mnemonic and is not shown; "&&" shows one "&".
QString shownText(const QString& text, DWORD style)
{
    if (style & SS_NOPREFIX)
        return text;
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            out += text[i];
        } else if (text[i] != QLatin1Char('&')) {
            out += text[i];
        }
    }
    return out;
}

// A text wider than the control, cut at its end with "..." as Windows does.
QString endEllipsis(const QString& text, const QFontMetrics& fm, int width)
{
    const QString dots = QStringLiteral("...");
    int n = text.size();
    while (n > 0 && fm.horizontalAdvance(text.left(n) + dots) > width)
        --n;
    return text.left(n) + dots;
}

// A label remembers the width of the text it measured last: creation, the
// first size and the font each ask again for the same text.
struct StaticState : Control
{
    QString measuredText;
    QFont measuredFont;
    int advance = -1;
    QWidget* qtControl(HWND hwnd) override;
};

int textAdvance(StaticState* state, const QFont& font, const QString& text)
{
    if (state->advance < 0 || state->measuredText != text || state->measuredFont != font) {
        state->measuredText = text;
        state->measuredFont = font;
        state->advance = QFontMetrics(font).horizontalAdvance(text);
    }
    return state->advance;
}

Qt::Alignment alignmentOf(DWORD style)
{
    const DWORD type = style & SS_TYPEMASK;
    Qt::Alignment align = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight
                                                                                  : Qt::AlignLeft;
    align |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    return align;
}

// What the label shows in a width: the text cut with an ellipsis
// (SS_ENDELLIPSIS, one line), or whether it wraps at word ends because it
// does not fit. A label with no width yet is not measured.
struct Shown
{
    QString text;
    bool wrap = false;
};

Shown shownIn(StaticState* state, const WindowRecord* rec, const QFont& font, int width)
{
    Shown shown{shownText(rec->text, rec->style)};
    if (rec->style & SS_ENDELLIPSIS) {
        // The kept width tells a text that fits (the most) without a layout.
        if (width > 0 && textAdvance(state, font, shown.text) > width)
            shown.text = endEllipsis(shown.text, QFontMetrics(font), width);
        return shown;
    }
    if (width <= 0)
        return shown;
    const bool wrappable = (rec->style & SS_TYPEMASK) <= SS_RIGHT;
    shown.wrap = wrappable && (shown.text.contains(QLatin1Char('\n')) || textAdvance(state, font, shown.text) > width);
    return shown;
}

// Shows the window text in the QLabel, when there is one. Word wrapping
// costs a text layout at every paint: it is switched on only when needed.
void setLabelText(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto* state = controlOf<StaticState>(hwnd);
    auto* label = state ? qobject_cast<QLabel*>(state->widget()) : nullptr;
    if (!rec || !label)
        return;
    const Shown shown = shownIn(state, rec, label->font(), label->width());
    label->setText(shown.text);
    if (label->wordWrap() != shown.wrap)
        label->setWordWrap(shown.wrap);
}

QWidget* StaticState::qtControl(HWND hwnd)
{
    if (qt)
        return qt.data();
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->widget)
        return nullptr;
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignmentOf(rec->style));
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    label->setMargin(0);
    adoptQtControl(hwnd, *this, label);
    setLabelText(hwnd);
    // The label takes its colours at the window's next paint.
    rec->widget->update();
    return label;
}

// The label's paint without a QLabel, as a QLabel paints it: the parent's
// colour answer fills the background and colours the text of an enabled
// label; a disabled one shows the system's grey.
void paintLabel(HWND hwnd, StaticState* state)
{
    ControlPaint paint(hwnd);
    const HDC dc = paint.dc();
    WindowRecord* rec = paint.record();
    if (!rec)
        return;
    const CtlColors colors = askCtlColor(hwnd, WM_CTLCOLORSTATIC);
    if (!(rec = find(hwnd)) || controlOf<StaticState>(hwnd) != state)
        return;
    const bool enabled = !(rec->style & WS_DISABLED);
    const QPalette& palette = QApplication::palette();
    const QFont font = QFontFromHFONT(state->font);
    const QRect client(QPoint(0, 0), rec->widget->contentsRect().size());
    const Shown shown = shownIn(state, rec, font, client.width());
    int flags = int(alignmentOf(rec->style));
    if (shown.wrap)
        flags |= Qt::TextWordWrap;
    gdi::paintOn(dc, [&](QPainter& p) {
        if (colors.back.isValid())
            p.fillRect(client, enabled ? colors.back : palette.color(QPalette::Disabled, QPalette::Window));
        if (shown.text.isEmpty())
            return;
        p.setFont(font);
        p.setPen(enabled ? (colors.text.isValid() ? colors.text : palette.color(QPalette::Active, QPalette::WindowText))
                         : palette.color(QPalette::Disabled, QPalette::WindowText));
        gdi::drawText(p, client, flags, shown.text);
    });
}

} // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (isPlacementMessage(message))
        return placementDefault(hwnd, message, wParam, lParam);
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE: {
        auto state = std::make_unique<StaticState>();
        state->focusOnClick = false;
        rec->control = std::move(state);
        return 0;
    }
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        setLabelText(hwnd);
        if (WindowRecord* r = find(hwnd); r && r->widget)
            r->widget->update();
        return TRUE;
    case WM_SIZE:
        setLabelText(hwnd);
        return 0;
    case WM_STYLECHANGED:
        setLabelText(hwnd);
        if (rec->widget)
            rec->widget->update();
        return 0;
    case WM_SETFONT:
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSTATIC, result);
        setLabelText(hwnd);
        if (WindowRecord* r = find(hwnd); r && r->widget)
            r->widget->update();
        return 0;
    case WM_PAINT:
        if (auto* state = controlOf<StaticState>(hwnd); state && !state->widget()) {
            paintLabel(hwnd, state);
            return 0;
        }
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSTATIC, result);
        return 0;
    case WM_LBUTTONUP:
        passToQt(hwnd, message);
        if (rec->style & SS_NOTIFY)
            notifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        passToQt(hwnd, message);
        if (rec->style & SS_NOTIFY)
            notifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY a static text lets the mouse through to its parent.
        return (rec->style & SS_NOTIFY) ? HTCLIENT : LRESULT(-1);
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSTATIC, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
