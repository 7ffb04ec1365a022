#include "model/dialog/s3calendareventmodel.h"

#include "frame/s3docwindow.h"
#include "layout/maskparser.h"
#include "layout/s3layoutgenerator.h"
#include "widget/calendar/s3calendar.h"
#include "widget/s3iwidget.h"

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
    // The date and the focus go through the pane in either look: the native
    // calendar is a window of its own with its own day.
    auto* calendar = dynamic_cast<s3Calendar*>(s3FrameWidgetNamed(frame, QStringLiteral("calendar")));
    if (calendar == nullptr)
        return;
    m_calendar = calendar->qObject();
    calendar->prepareCalendar();
    if (s3DateFromText(dateText).isValid())
        calendar->setDateText(dateText);
    calendar->setFocus(Qt::OtherFocusReason);
}

s3Calendar* s3CalendarEventModel::calendar() const
{
    return dynamic_cast<s3Calendar*>(s3IWidgetOf(m_calendar.data()));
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
    s3Calendar* pane = calendar();
    if (pane != nullptr && name == QLatin1String("buttonToday")) {
        pane->selectToday();
        pane->setFocus(Qt::OtherFocusReason);
    }
    if (pane != nullptr)
        m_chosen = pane->dateText();
    return simpleEventModel::buttonPressed(name);
}
