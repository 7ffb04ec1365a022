#pragma once

// The calendar pane of the native look: the window layer's month calendar
// with week numbers, coloured from the theme.
#include "widget/calendar/s3calendar.h"

class s3CalendarWin : public s3Calendar
{
    Q_OBJECT
public:
    explicit s3CalendarWin(s3IWidget* parent);

    void setVisible(bool visible) override;
    void setFocus(Qt::FocusReason reason) override;

protected:
    s3CalendarBase* makeCalendar() override;
};

class s3CalendarBaseWin : public s3CalendarBase
{
public:
    s3CalendarBaseWin(s3IWidget* parent, const QRect& geometry);

    QSize minimumSizeHint() const override;
    QDate selectedDate() const override;
    void setSelectedDate(const QDate& date) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;
};
