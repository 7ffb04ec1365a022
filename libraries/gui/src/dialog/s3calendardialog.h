#pragma once

// The calendar dialog "s3CalendarDialog" over an event model: a calendar, the
// button "buttonToday", OK and Cancel. Its model is an s3CalendarEventModel.

#include <core/s3string.h>

class s3DocWindow;
class s3EventModel;
class s3IWidget;

// dateText "yyyyMMdd" (else today); the dialog name is set when not empty.
s3DocWindow* s3CalendarDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                              const s3String& dateText, bool modal, s3IWidget* placeBeside);
// The chosen date "yyyyMMdd"; false when cancelled or no calendar dialog.
bool s3CalendarDialogText(s3EventModel* model, s3String& text);
bool s3CalendarDialogTextOfWindow(s3DocWindow* window, s3String& text);
