/*
 * Carries the report of a user's try at a read-only field from the field, through its document
 * window, to one replaceable sink, and answers for the value that an edit field's input handler
 * keeps. Widgets without an edit-text handler give an empty text or "not changed".
 */
#include "event/s3fieldevents.h"

#include "event/s3inputhandleredittext.h"
#include "frame/s3docwindow.h"
#include "widget/s3iwidget.h"

namespace {

s3FieldEventSink& sink()
{
    static s3FieldEventSink s;
    return s;
}

const s3InputHandlerEditText* editHandlerOf(const s3IWidget* widget)
{
    return widget ? dynamic_cast<const s3InputHandlerEditText*>(widget->inputHandler()) : nullptr;
}

} // namespace

s3FieldEventSink s3SetFieldEventSink(s3FieldEventSink newSink)
{
    s3FieldEventSink old = std::move(sink());
    sink() = std::move(newSink);
    return old;
}

void s3ProcessReadOnlyEdited(s3IWidget* widget, bool flag)
{
    s3DocWindow* frame = s3DocWindowOfWidget(widget);
    if (!frame || !frame->eventsOn())
        return;
    if (const s3FieldEventSink& s = sink())
        s(frame, widget, s3EventReadOnlyEdited, flag);
}

s3String s3WidgetOldText(const s3IWidget* widget)
{
    const s3InputHandlerEditText* handler = editHandlerOf(widget);
    return handler ? handler->oldText() : s3String();
}

void s3WidgetAcceptValue(s3IWidget* widget)
{
    // The lookup hands out a const handler, but saveValue changes it; the cast fits because the
    // widget came in non-const.
    if (auto* handler = const_cast<s3InputHandlerEditText*>(editHandlerOf(widget)))
        handler->saveValue();
}

bool s3WidgetIsChanged(const s3IWidget* widget)
{
    const s3InputHandlerEditText* handler = editHandlerOf(widget);
    return handler && handler->changed();
}
