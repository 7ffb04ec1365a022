/*
 * Gives the calendar pane a native window and puts a Windows month calendar control into it. The
 * pane's window has to exist before the control, so both makeCalendar and setVisible create it
 * when it is missing. The control is coloured, measured, read and set by window messages, which
 * take the place of the Qt calendar's own selection.
 */
#include "widget/calendar/s3calendarwin.h"

#include <core/s3themeconfig.h>

#include <platform/monthcal.h>

s3CalendarWin::s3CalendarWin(s3IWidget* parent) : s3Calendar(parent)
{
    if (frameShape() == QFrame::Box)
        zWindow::setStyle(zWindow::style() | WS_BORDER);
    const QColor back = s3ThemeColor(s3ThemeColorId::colorCalendar);
    if (back.isValid())
        s3AsIWidget(this)->setBackgroundColor(back);
}

s3CalendarBase* s3CalendarWin::makeCalendar()
{
    // The month calendar is a child of the pane's own window.
    if (!winId())
        create();
    // Child positions count from inside the parent's border, so the border is taken off to keep
    // the margin measured from the outer edge: with a border of 1 pixel, 25 and 10 become 24 and
    // 9.
    QPoint at(m_margin.width(), m_margin.height());
    if (frameShape() == QFrame::Box)
        at -= QPoint(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    return new s3CalendarBaseWin(this, QRect(at, QSize()));
}

void s3CalendarWin::setVisible(bool visible)
{
    if (visible && !winId())
        create();
    s3Calendar::setVisible(visible);
}

void s3CalendarWin::setFocus(Qt::FocusReason reason)
{
    if (m_calendar)
        static_cast<s3IWidget*>(m_calendar)->setFocus(reason);
}

// --- Month calendar --------------------------------------------------------------------

s3CalendarBaseWin::s3CalendarBaseWin(s3IWidget* parent, const QRect& geometry)
    : s3CalendarBase(parent, geometry, Native())
{
    // Class name and style come before create, since the window is made from them; the colour
    // messages come after it, since they need the window.
    s3EnsureControlClassRoute(s3String("SysMonthCal32"));
    setClassName(s3String("SysMonthCal32"));
    zWindow::setStyle(zWindow::style() | MCS_WEEKNUMBERS);
    create();
    const struct
    {
        int theme;
        // A -1 marks an unused second part; the calendar colour goes both around the months and
        // inside them.
        int parts[2];
    } colors[] = {{s3ThemeColorId::colorCalendar, {MCSC_BACKGROUND, MCSC_MONTHBK}},
                  {s3ThemeColorId::colorCalendarTitle, {MCSC_TITLEBK, -1}},
                  {s3ThemeColorId::colorCalendarTitleText, {MCSC_TITLETEXT, -1}}};
    for (const auto& c : colors) {
        const QColor color = s3ThemeColor(c.theme);
        if (!color.isValid())
            continue;
        const COLORREF ref = RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue()));
        for (int part : c.parts)
            if (part >= 0)
                zWindow::sendMessage(MCM_SETCOLOR, WPARAM(part), LPARAM(ref));
    }
    s3AsIWidget(this)->show();
}

// The empty size on failure makes the pane's sizeHint fall back to its fixed size.
QSize s3CalendarBaseWin::minimumSizeHint() const
{
    RECT r{};
    if (!winId() || !zWindow::sendMessage(MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&r)))
        return QSize(0, 0);
    return QSize(r.right - r.left, r.bottom - r.top);
}

// Without a window or an answer from the control the date is invalid, which the pane passes on as
// an empty text.
QDate s3CalendarBaseWin::selectedDate() const
{
    SYSTEMTIME t{};
    if (!winId() || !zWindow::sendMessage(MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&t)))
        return QDate();
    return QDate(t.wYear, t.wMonth, t.wDay);
}

void s3CalendarBaseWin::setSelectedDate(const QDate& date)
{
    if (!winId() || !date.isValid())
        return;
    SYSTEMTIME t{};
    t.wYear = WORD(date.year());
    t.wMonth = WORD(date.month());
    t.wDay = WORD(date.day());
    zWindow::sendMessage(MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&t));
}

LRESULT s3CalendarBaseWin::defaultProc(const s3NativeMessage& msg)
{
    // The focus moves before the control handles the click, so the day is picked with the calendar
    // already focused.
    if (msg.message == WM_LBUTTONDOWN)
        static_cast<s3IWidget*>(this)->setFocus(Qt::OtherFocusReason);
    return s3CalendarBase::defaultProc(msg);
}
