// The "ScrollBar" class: a QScrollBar in its own window. What the user does
// with it goes to the parent as WM_HSCROLL / WM_VSCROLL, as from a window's
// own bars; the parent answers by setting the position.
#include "controls/control.h"
#include "user/shimwidget.h"

#include <platform/scrollbar.h>

#include <QScrollBar>

namespace w32 {

namespace {

// Turns what the user does with a QScrollBar into scroll messages for the parent, and keeps the
// position the parent answers with. The range, page and position held here are the reference, and
// the Qt bar only shows them. A move goes from Qt's signal through action and tell to the parent,
// whose handler may set a new position by message. Then show copies the held values back, so a
// move the parent ignores is undone.
struct ScrollBarState : Control
{
    SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
};

bool vertical(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && (rec->style & SBS_VERT);
}

// The Qt bar shows the range less one page, as Windows' bar does.
void show(ScrollBarState& state)
{
    QScrollBar* bar = state.bar();
    if (!bar)
        return;
    const SCROLLINFO& s = state.info;
    // Signals stay blocked during the copy, so that listeners do not take a position set by code
    // for a change by the user.
    const QSignalBlocker block(bar);
    // With a range of 0 to 99 and a page of 10 the bar ends at 99 - 9 = 90; a page of 0 or 1
    // leaves the end at 99.
    bar->setRange(s.nMin, qMax(s.nMin, s.nMax - qMax(0, int(s.nPage) - 1)));
    bar->setPageStep(qMax(1, int(s.nPage)));
    bar->setValue(s.nPos);
}

void tell(HWND hwnd, WORD code, int position)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->parent)
        return;
    // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464.
    // SBM_GETSCROLLINFO with SIF_TRACKPOS gives the slider position in full.
    SendMessageW(rec->parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, WORD(position)),
                 reinterpret_cast<LPARAM>(hwnd));
    // The parent's handler may have destroyed the bar, so the state is looked up only after the
    // call.
    if (auto* state = controlOf<ScrollBarState>(hwnd))
        show(*state);
}

void action(HWND hwnd, QScrollBar* bar, int what)
{
    WORD code = 0;
    switch (what) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    // Qt emits actionTriggered before it takes over the new value, so sliderPosition is where the
    // user wants to go.
    tell(hwnd, code, bar->sliderPosition());
}

} // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* state = controlOf<ScrollBarState>(hwnd);
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE: {
        auto* bar = new QScrollBar((rec->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd, bar](int what) { action(hwnd, bar, what); });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [hwnd, bar] {
            tell(hwnd, SB_THUMBPOSITION, bar->sliderPosition());
            tell(hwnd, SB_ENDSCROLL, 0);
        });
        auto made = std::make_unique<ScrollBarState>();
        made->focusOnClick = false;
        installControl(hwnd, std::move(made), bar);
        return 0;
    }
    case WM_GETDLGCODE: return 0;
    case SBM_SETPOS: {
        if (!state)
            return 0;
        // Read before the message below overwrites it, as the caller gets the previous position
        // back.
        const int before = state->info.nPos;
        SCROLLINFO s{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, int(wParam), 0};
        SendMessageW(hwnd, SBM_SETSCROLLINFO, lParam, reinterpret_cast<LPARAM>(&s));
        return before;
    }
    case SBM_GETPOS: return state ? state->info.nPos : 0;
    case SBM_SETSCROLLINFO: {
        const auto* s = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!state || !s)
            return 0;
        SCROLLINFO& kept = state->info;
        if (s->fMask & SIF_RANGE) {
            kept.nMin = s->nMin;
            kept.nMax = s->nMax;
        }
        if (s->fMask & SIF_PAGE)
            kept.nPage = s->nPage;
        if (s->fMask & SIF_POS)
            kept.nPos = s->nPos;
        // The clamp runs whatever the mask named, so a smaller range or a larger page also pulls
        // in the old position: 95 becomes 90 for a range of 0 to 99 and a page of 10.
        const int top = qMax(kept.nMin, kept.nMax - qMax(0, int(kept.nPage) - 1));
        kept.nPos = qBound(kept.nMin, kept.nPos, top);
        show(*state);
        return kept.nPos;
    }
    case SBM_GETSCROLLINFO: {
        auto* s = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!state || !s)
            return FALSE;
        if (s->fMask & SIF_RANGE) {
            s->nMin = state->info.nMin;
            s->nMax = state->info.nMax;
        }
        if (s->fMask & SIF_PAGE)
            s->nPage = state->info.nPage;
        if (s->fMask & SIF_POS)
            s->nPos = state->info.nPos;
        if (s->fMask & SIF_TRACKPOS)
            s->nTrackPos = state->bar() ? state->bar()->sliderPosition() : state->info.nPos;
        return TRUE;
    }
    default:
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSCROLLBAR, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace w32
