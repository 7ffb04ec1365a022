#pragma once

// The client's message boxes over an event model. A box is a dialog window of
// its own with a simpleEventModel, built from the layout "DialogBox": icon,
// text and the buttons of the set, the first one the default. The dialog name
// identifies it in the parent's modalEnd and in the automatic-test trace. A
// modal box runs over the parent model with the parent's events stopped; its
// end reaches the parent's modalEnd, which starts them again.

#include <core/s3string.h>

class s3DocWindow;
class s3EventModel;
class s3IWidget;

enum s3ButtonSet {
    BU_OK = 0,
    BU_YES_NO = 1,
    BU_NO_YES = 2,
    BU_YES_NO_CANCEL = 3,
    BU_NO_YES_CANCEL = 4,
    BU_OK_CANCEL = 5,
    BU_CANCEL_OK = 6,
};

// BU_OK ... BU_CANCEL_OK by name, -1 for an unknown name.
int s3ButtonSetFromName(const s3String& name);
// "IDI_QUESTION" for 1 to 4, "IDI_WARNING" for 5 and 6, else "IDI_INFORMATION".
s3String s3IconForButtonSet(int buttonSet);

// The box "DialogBox" as a window over the parent, started modally when asked;
// null when it cannot be built. In automatic-test mode (flag 199) the box is a
// trace line by its dialog name and no window: the automatic test reads it.
s3DocWindow* s3MessageBox(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                          const s3String& text, int buttonSet, const s3String& iconName, bool modal,
                          s3IWidget* placeBeside = nullptr);
s3DocWindow* s3InfoBox(s3EventModel* model, const s3String& dialogName, const s3String& text, bool modal);
s3DocWindow* s3ErrorBox(s3EventModel* model, const s3String& dialogName, const s3String& text, bool modal);
s3DocWindow* s3WarningBox(s3EventModel* model, const s3String& dialogName, const s3String& text, int buttonSet);
s3DocWindow* s3QuestionBox(s3EventModel* model, const s3String& dialogName, const s3String& text, int buttonSet);
