#pragma once

// The options dialog: the installation's global switches (local settings
// file) and the logged-in user's options, on the server's layout
// "optionen.lay" whose fields are found by name. OK and Apply check the
// numbers first and store nothing when one is wrong; Cancel stores nothing.
#include "dialog/simpleeventmodel.h"

class s3DocWindow;
class s3IWidget;
class s3NoteBook;

class s3OptionsEventModel : public simpleEventModel
{
    Q_OBJECT
public:
    enum Mode { Show = 0,
                ShowDefaults = 1,
                Apply = 2,
                Check = 3 };

    s3OptionsEventModel();
    ~s3OptionsEventModel() override;

    void initWidgets() override;
    bool canClose(s3DocWindow* frame) override;
    void recvEvent(s3Event& event) override;
    bool buttonPressed(const s3String& name) override;

    // Fields from the values (Show), from the reset values (ShowDefaults),
    // values from the fields (Apply), or the numbers checked (Check); false
    // when a number is refused.
    bool transfer(int mode);
    // Whether the last transfer changed a global switch.
    bool globalChanged() const { return m_changed; }
    // The page the dialog was left on last time, when it still exists.
    void selectRememberedPage();

private:
    s3IWidget* field(const char* name) const;
    void transferCheckBox(const char* name, bool& value, bool reset, int mode);
    bool transferNumber(const char* name, int& value, int reset, int mode);
    void transferColorIndex(const char* name, s3String& value, const s3String& reset, int mode);
    void transferText(const char* name, const s3String& text);
    void setFieldReadOnly(const char* name, bool readOnly);
    void fillInfoFields();
    void prepareDialog();
    void rememberPage();

    s3NoteBook* noteBook() const;

    bool m_changed = false;
};

// Opens the options dialog over the parent model (none: a window of its own);
// the dialog's window, or null when the layout could not be built.
s3DocWindow* s3OpenOptionsDialog(s3EventModel* parentModel);
