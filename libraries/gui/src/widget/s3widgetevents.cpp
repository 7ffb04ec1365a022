/*
 * Passes user actions on widgets to one sink for the whole process, each under its event number.
 * The entry points all go through process(), which drops the event when the widget has no document
 * window, when that window's events are off or when no sink is set.
 */
#include "widget/s3widgetevents.h"

#include "frame/s3docwindow.h"
#include "widget/s3iwidget.h"

namespace {

s3WidgetEventSink g_sink = nullptr;

void process(s3IWidget* widget, int type)
{
    const s3DocWindow* frame = s3DocWindowOfWidget(widget);
    if (!frame || !frame->eventsOn())
        return;
    if (g_sink)
        g_sink(widget, type);
}

} // namespace

s3WidgetEventSink s3SetWidgetEventSink(s3WidgetEventSink sink)
{
    // Handed back so that a caller can restore the former sink.
    const s3WidgetEventSink previous = g_sink;
    g_sink = sink;
    return previous;
}

void s3ProcessDoubleClick(s3IWidget* widget)
{
    process(widget, s3WidgetEventDblClick);
}

void s3ProcessSelection(s3IWidget* widget)
{
    process(widget, s3WidgetEventSelection);
}

void s3ProcessExpandingOrCollapsing(s3IWidget* widget)
{
    process(widget, s3WidgetEventExpandingOrCollapsing);
}

void s3ProcessReadOnlyEdited(s3IWidget* widget, bool)
{
    process(widget, s3WidgetEventReadOnlyEdited);
}

void s3ProcessReturnKeyPressed(s3IWidget* widget)
{
    process(widget, s3WidgetEventReturn);
}
