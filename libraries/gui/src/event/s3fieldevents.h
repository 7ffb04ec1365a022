#pragma once

// What entry fields report to their controller, and the value their input
// handler keeps for them. Events travel through the field's document window:
// a field outside any window, or in a window whose user events are off,
// hands nothing on. The document window's event road plugs in as the sink
// that turns them into the controller's events.
#include <core/s3string.h>

#include <functional>

class s3DocWindow;
class s3IWidget;

// Event types of the controller's events that the fields raise here.
constexpr int s3EventReadOnlyEdited = 15;

using s3FieldEventSink = std::function<void(s3DocWindow* frame, s3IWidget* widget, int type, bool flag)>;
// Replaces the sink; an empty one drops the events. Returns the one before.
s3FieldEventSink s3SetFieldEventSink(s3FieldEventSink sink);

// The user tried to change a read-only field.
void s3ProcessReadOnlyEdited(s3IWidget* widget, bool flag);

// The value the field's input handler took over last (empty without one),
// taking the current value over, and whether the value changed since.
s3String s3WidgetOldText(const s3IWidget* widget);
void s3WidgetAcceptValue(s3IWidget* widget);
bool s3WidgetIsChanged(const s3IWidget* widget);
