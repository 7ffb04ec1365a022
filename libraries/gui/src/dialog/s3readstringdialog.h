#pragma once

// The read-string dialogs over an event model: one prompt and the field
// "Edit1", or any fields text wrapped into the window "s3ReadMultiStringDialog"
// with OK and Cancel (OK alone when read-only). Their model is an
// s3ReadStringEventModel; the readers below take a finished dialog's values.

#include <core/s3string.h>

class s3DocWindow;
class s3EventModel;
class s3IWidget;

// lines <= 1: one line (ENLARGE), else several (MULTI); width in characters,
// 0 for the title's width and at least 30. Without emptyAllowed "Edit1" is
// mandatory. With modal the dialog runs over the model with its events stopped.
s3DocWindow* s3ReadStringDialog(s3EventModel* model, const s3String& dialogName, const s3String& title,
                                const s3String& prompt, const s3String& initialText, int lines, int width,
                                int maxChars, bool emptyAllowed, bool modal, bool password,
                                bool anyCharInNumberFields, bool readOnly, s3IWidget* placeBeside);
s3DocWindow* s3ReadMultiStringDialog(s3EventModel* model, const s3String& dialogName, const s3String& title,
                                     const s3String& fieldsLayoutText, bool modal, bool anyCharInNumberFields,
                                     bool readOnly, s3IWidget* placeBeside);
// The field must not stay empty: OK waits for it.
void s3ReadStringDialogTrackField(s3DocWindow* window, const s3String& fieldName);

// The text of the field "Edit1" of a read-string dialog that ended with OK;
// false for any other window or end.
bool s3ReadStringDialogText(s3DocWindow* window, s3String& text);
bool s3ReadStringDialogFieldText(s3DocWindow* window, const s3String& fieldName, s3String& text);
bool s3ReadStringDialogFieldChecked(s3DocWindow* window, const s3String& fieldName, bool& checked);
// The model's form, for the server's readString.
bool s3ReadStringDialogModelText(s3EventModel* model, s3String& text);
