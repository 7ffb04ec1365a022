#pragma once

// A widget hands what the user did to its document window, which sends the
// screen event (with the item and column index and the value text of the
// widget's input handler) while the window takes user events. Without a
// document window, or while its events are off, nothing is sent.
class s3IWidget;

// The event types the widget families send, by their numbers.
enum s3WidgetEventType {
    s3WidgetEventDblClick = 6,
    s3WidgetEventSelection = 9,
    s3WidgetEventReturn = 13,
    s3WidgetEventReadOnlyEdited = 15,
    s3WidgetEventExpandingOrCollapsing = 16,
};

void s3ProcessDoubleClick(s3IWidget* widget);
void s3ProcessSelection(s3IWidget* widget);
void s3ProcessExpandingOrCollapsing(s3IWidget* widget);
void s3ProcessReadOnlyEdited(s3IWidget* widget, bool value);
// A Return key press for the window's default action.
void s3ProcessReturnKeyPressed(s3IWidget* widget);

// Where the sent events go until the document window dispatches them to its
// controller itself: one receiver for the process (tests record with it).
using s3WidgetEventSink = void (*)(s3IWidget* widget, int type);
s3WidgetEventSink s3SetWidgetEventSink(s3WidgetEventSink sink);
