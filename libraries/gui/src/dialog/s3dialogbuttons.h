#pragma once

// What the built-in dialogs share once their window is built: the pressed
// button reaches the dialog's model (ID_OK ... ID_ABORT end it), and the
// values of its fields can be read in either look.
#include <core/s3string.h>

#include <QColor>

class s3DocWindow;
class s3EventModel;
class s3IWidget;
class simpleEventModel;

// Every push button of the window tells the model its name when it is pressed
// while the window takes user events; a name the model does not take goes to
// nobody. Until the input handlers route clicks as events.
void s3ConnectDialogButtons(s3DocWindow* frame, simpleEventModel* model);

// The value of a dialog field: an entry field's text (line ends as LF), a check
// box's "1" or "0"; empty for other widgets.
s3String s3DialogFieldValue(s3IWidget* widget);
bool s3IsDialogField(s3IWidget* widget);

// The user's title suffix after a dialog's title.
s3String s3DialogTitle(const s3String& title);
// Theme colours of the built-in dialogs and their button panes (invalid: none).
QColor s3DialogBackgroundColor();
QColor s3ButtonPaneColor();

// Shows a built dialog: the frame takes the dialog name and is shown; with a
// widget to place beside, next to that widget's window.
void s3ShowDialog(s3DocWindow* frame, const s3String& dialogName, s3IWidget* placeBeside);
