/*
 * Puts a calendar into the placeholder pane of a dialog and hands back the selected day as
 * yyyyMMdd text. initCalendar needs a current frame with that pane and returns early without them,
 * leaving the dialog without a calendar. Each button press stores the selected day in m_chosen,
 * and dateText hands it out only when the result is ID_OK.
 */
#include "model/s3calendareventmodel.h"

#include "frame/s3docwindow.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "widget/s3iwidget.h"

#include <QCalendarWidget>
#include <QDate>

s3CalendarEventModel::s3CalendarEventModel() = default;

s3CalendarEventModel::~s3CalendarEventModel() = default;

void s3CalendarEventModel::initCalendar(const s3String& dateText)
{
    initWidgets();
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    s3IWidget* holder = s3FrameWidgetNamed(frame, QStringLiteral("placeHolderPane"));
    if (holder == nullptr)
        return;
    // The calendar is the CALENDAR kind of the window's look, as a layout makes it.
    maskParser parser(s3Literal("CALENDAR NAME \"calendar\" FILL_BOTH HINDENT NONE;\n"), false, this);
    s3LayoutElement pane(s3LayoutKind::Pane);
    s3LayoutGenerator generator(this, frame->isNativeWindows());
    if (!parser.readPane(pane) || !generator.buildInto(pane, holder))
        return;
    s3AdjustFrameToLayout(frame);
    auto* calendar = holder->qObject()->findChild<QCalendarWidget*>();
    m_calendar = calendar;
    if (calendar == nullptr)
        return;
    // Empty text or a day that does not exist, such as 20010230, gives an invalid date, and the
    // calendar then keeps its own initial selection.
    const QDate date = QDate::fromString(dateText, QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        calendar->setSelectedDate(date);
    calendar->setFocus(Qt::OtherFocusReason);
}

bool s3CalendarEventModel::dateText(s3String& text) const
{
    if (m_calendar.isNull() || result() != ID_OK)
        return false;
    text = m_chosen;
    return true;
}

bool s3CalendarEventModel::buttonPressed(const s3String& name)
{
    auto* calendar = qobject_cast<QCalendarWidget*>(m_calendar.data());
    // Today is selected before the day is stored below, so m_chosen already holds the new date
    // when the base class handles the button.
    if (calendar != nullptr && name == QLatin1String("buttonToday")) {
        calendar->setSelectedDate(QDate::currentDate());
        calendar->setFocus(Qt::OtherFocusReason);
    }
    if (calendar != nullptr)
        m_chosen = calendar->selectedDate().toString(QStringLiteral("yyyyMMdd"));
    return simpleEventModel::buttonPressed(name);
}
