#include "widget/calendar/s3calendarmakers.h"

#include "layout/s3layoutelement.h"
#include "widget/calendar/s3calendarwin.h"

s3IWidget* s3MakeQtCalendar(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* calendar = new s3Calendar(parent);
    calendar->setName(element.name());
    return calendar;
}

s3IWidget* s3MakeNativeCalendar(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* calendar = new s3CalendarWin(parent);
    calendar->setName(element.name());
    return calendar;
}
