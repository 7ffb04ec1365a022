#include "widget/calendar/s3calendarmakers.h"

#include "widget/calendar/s3calendarwin.h"

namespace {

template <class Calendar>
s3IWidget* makeCalendar(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* calendar = new Calendar(ctx.parent());
    calendar->setName(e.name());
    calendar->setDateText(e.text(s3LayoutAttr::TEXT));
    // The grid is sized before the screen shows: the month is made now, so
    // that the size hint is its own rather than the pane's stand-in size.
    calendar->prepareCalendar();
    // The calendar fills its cell and takes the room that is left.
    std::unique_ptr<s3GridData> record = ctx.layoutRecord(e);
    record->widthHint = qMax(record->widthHint, calendar->sizeHint().width());
    record->heightHint = qMax(record->heightHint, calendar->sizeHint().height());
    record->hAlign = record->vAlign = s3GridData::Fill;
    record->grabH = record->grabV = true;
    calendar->setLayoutData(std::move(record));
    return calendar;
}

} // namespace

s3IWidget* s3MakeQtCalendar(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return makeCalendar<s3Calendar>(element, ctx);
}

s3IWidget* s3MakeNativeCalendar(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return makeCalendar<s3CalendarWin>(element, ctx);
}
