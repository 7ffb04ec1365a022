// The "Static" class: a text label on a QLabel.
#include "controls/control.h"
#include "user/shimwidget.h"

#include <QFontMetrics>
#include <QLabel>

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
struct StaticState : Control {
    QString measuredText;
    QFont measuredFont;
    int advance = -1;
};

int textAdvance(StaticState* state, const QLabel* label, const QString& text)
{
    if (state->advance < 0 || state->measuredText != text || state->measuredFont != label->font()) {
        state->measuredText = text;
        state->measuredFont = label->font();
        state->advance = label->fontMetrics().horizontalAdvance(text);
    }
    return state->advance;
}

// Shows the window text in the label: cut with an ellipsis (SS_ENDELLIPSIS,
// one line), or wrapped at word ends when it does not fit. Word wrapping
// costs a text layout at every paint: it is switched on only when needed.
void setLabelText(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    auto* state = controlOf<StaticState>(hwnd);
    auto* label = state ? qobject_cast<QLabel*>(state->widget()) : nullptr;
    if (!rec || !label)
        return;
    const QString text = shownText(rec->text, rec->style);
    if (rec->style & SS_ENDELLIPSIS) {
        if (label->wordWrap())
            label->setWordWrap(false);
        // The kept width tells a text that fits (the most) without a layout.
        const bool cut = label->width() > 0 && textAdvance(state, label, text) > label->width();
        label->setText(cut ? endEllipsis(text, label->fontMetrics(), label->width()) : text);
        return;
    }
    label->setText(text);
    // A label with no width yet shows nothing either way: it is measured once
    // it gets its size (WM_SIZE), not at its creation as well.
    if (label->width() <= 0)
        return;
    const bool wrappable = (rec->style & SS_TYPEMASK) <= SS_RIGHT;
    const bool needed = wrappable && (text.contains(QLatin1Char('\n')) || textAdvance(state, label, text) > label->width());
    if (label->wordWrap() != needed)
        label->setWordWrap(needed);
}

} // namespace

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE: {
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        const DWORD type = rec->style & SS_TYPEMASK;
        Qt::Alignment align = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
        align |= (rec->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        label->setAlignment(align);
        label->setContentsMargins(0, 0, 0, 0);
        label->setIndent(0);
        label->setMargin(0);
        auto state = std::make_unique<StaticState>();
        state->focusOnClick = false;
        installControl(hwnd, std::move(state), label);
        setLabelText(hwnd);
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
        return 0;
    case WM_SETFONT:
        commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSTATIC, result);
        setLabelText(hwnd);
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
