// The "SysMonthCal32" class: a QCalendarWidget.
#include "controls/control.h"
#include "user/shimwidget.h"

#include "gdi/gdi.h"

#include <platform/monthcal.h>

#include <QCalendarWidget>
#include <QTextCharFormat>

namespace w32 {

namespace {

struct MonthCalState : Control
{
    COLORREF colors[6] = {CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID, CLR_INVALID};
    QCalendarWidget* calendar() const { return static_cast<QCalendarWidget*>(widget()); }
};

SYSTEMTIME systemTime(const QDate& date)
{
    SYSTEMTIME t{};
    t.wYear = WORD(date.year());
    t.wMonth = WORD(date.month());
    t.wDay = WORD(date.day());
    t.wDayOfWeek = WORD(date.dayOfWeek() % 7);
    return t;
}

// Only the user's choice is told, first as a change, then as the pick.
void notifyPicked(HWND hwnd, const QDate& date)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->parent)
        return;
    for (UINT code : {MCN_SELCHANGE, MCN_SELECT}) {
        NMSELCHANGE change{};
        change.nmhdr = NMHDR{hwnd, UINT_PTR(rec->id), code};
        change.stSelStart = change.stSelEnd = systemTime(date);
        SendMessageW(rec->parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(&change));
        if (!(rec = find(hwnd)) || !rec->parent)
            return;
    }
}

// Where a navigation key takes the selected day; invalid for other keys.
QDate dayAfterKey(const QDate& from, WPARAM key)
{
    switch (key) {
    case VK_LEFT: return from.addDays(-1);
    case VK_RIGHT: return from.addDays(1);
    case VK_UP: return from.addDays(-7);
    case VK_DOWN: return from.addDays(7);
    case VK_PRIOR: return from.addMonths(-1);
    case VK_NEXT: return from.addMonths(1);
    case VK_HOME: return QDate(from.year(), from.month(), 1);
    case VK_END: return QDate(from.year(), from.month(), from.daysInMonth());
    default: return QDate();
    }
}

// A user's move through the days is told as a change of the selection.
void notifyChanged(HWND hwnd, const QDate& date)
{
    WindowRecord* rec = find(hwnd);
    if (!rec || !rec->parent)
        return;
    NMSELCHANGE change{};
    change.nmhdr = NMHDR{hwnd, UINT_PTR(rec->id), MCN_SELCHANGE};
    change.stSelStart = change.stSelEnd = systemTime(date);
    SendMessageW(rec->parent, WM_NOTIFY, WPARAM(rec->id), reinterpret_cast<LPARAM>(&change));
}

void applyColors(MonthCalState* state)
{
    QCalendarWidget* calendar = state->calendar();
    QPalette pal = calendar->palette();
    if (state->colors[MCSC_MONTHBK] != CLR_INVALID)
        pal.setColor(QPalette::Base, gdi::colorOf(state->colors[MCSC_MONTHBK]));
    if (state->colors[MCSC_BACKGROUND] != CLR_INVALID)
        pal.setColor(QPalette::Window, gdi::colorOf(state->colors[MCSC_BACKGROUND]));
    if (state->colors[MCSC_TITLEBK] != CLR_INVALID) {
        pal.setColor(QPalette::Highlight, gdi::colorOf(state->colors[MCSC_TITLEBK]));
        pal.setColor(QPalette::Button, gdi::colorOf(state->colors[MCSC_TITLEBK]));
    }
    if (state->colors[MCSC_TITLETEXT] != CLR_INVALID) {
        pal.setColor(QPalette::HighlightedText, gdi::colorOf(state->colors[MCSC_TITLETEXT]));
        pal.setColor(QPalette::ButtonText, gdi::colorOf(state->colors[MCSC_TITLETEXT]));
    }
    calendar->setPalette(pal);
}

} // namespace

LRESULT MonthCalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* rec = find(hwnd);
    if (!rec)
        return 0;
    auto* state = controlOf<MonthCalState>(hwnd);
    QCalendarWidget* calendar = state ? state->calendar() : nullptr;
    LRESULT result = 0;
    const auto byDefault = [&] {
        if (commonControlMessage(hwnd, message, wParam, lParam, WM_CTLCOLORSTATIC, result))
            return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    switch (message) {
    case WM_CREATE: {
        auto* widget = new QCalendarWidget;
        widget->setVerticalHeaderFormat((rec->style & MCS_WEEKNUMBERS) ? QCalendarWidget::ISOWeekNumbers
                                                                       : QCalendarWidget::NoVerticalHeader);
        widget->setAutoFillBackground(true);
        QObject::connect(widget, &QCalendarWidget::clicked, widget, [hwnd](const QDate& date) {
            auto* s = controlOf<MonthCalState>(hwnd);
            if (s && s->silent == 0)
                notifyPicked(hwnd, date);
        });
        installControl(hwnd, std::make_unique<MonthCalState>(), widget);
        return 0;
    }
    case MCM_GETCURSEL: {
        auto* t = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!calendar || !t)
            return FALSE;
        *t = systemTime(calendar->selectedDate());
        return TRUE;
    }
    case MCM_SETCURSEL: {
        const auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
        const QDate date = t ? QDate(t->wYear, t->wMonth, t->wDay) : QDate();
        if (!calendar || !date.isValid())
            return FALSE;
        state->silent++;
        {
            const QSignalBlocker block(calendar);
            calendar->setSelectedDate(date);
        }
        state->silent--;
        return TRUE;
    }
    case MCM_GETMINREQRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!calendar || !r)
            return FALSE;
        const QSize min = calendar->minimumSizeHint();
        *r = RECT{0, 0, min.width(), min.height()};
        return TRUE;
    }
    case MCM_SETCOLOR:
    case MCM_GETCOLOR: {
        const int part = int(wParam);
        if (!state || part < 0 || part > MCSC_TRAILINGTEXT)
            return LRESULT(CLR_INVALID);
        const COLORREF before = state->colors[part];
        if (message == MCM_SETCOLOR) {
            state->colors[part] = COLORREF(lParam);
            applyColors(state);
        }
        return LRESULT(before);
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
        // The arrows move by a day or a week, page up and down by a month,
        // Home and End to the month's ends, as the system's calendar does.
        const QDate to = calendar ? dayAfterKey(calendar->selectedDate(), wParam) : QDate();
        if (!to.isValid() || to < calendar->minimumDate() || to > calendar->maximumDate())
            return byDefault();
        {
            const QSignalBlocker block(calendar);
            calendar->setSelectedDate(to);
        }
        notifyChanged(hwnd, to);
        return 0;
    }
    default: return byDefault();
    }
}

} // namespace w32
