#pragma once

// The input handlers of entry fields: the value the window took over last
// (for undo and the changed test), the text of the field's description,
// selecting the whole text when the field is entered from the keyboard, and in
// the native look the field's own character rules before the control sees a
// typed character.
#include "event/s3inputhandlerbase.h"

class s3EditInterface;
class s3LineEditWin;
class s3PlainTextEditWin;
struct s3ChildInfo;

class s3InputHandlerEditText : public s3InputHandlerBase
{
    Q_OBJECT
public:
    // The child record is kept by address: the field fills it later.
    s3InputHandlerEditText(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                           s3ChildInfo* childInfo);
    ~s3InputHandlerEditText() override;

    // The text of the field's description.
    void setDescriptionText(const s3String& text) { m_text = text; }
    s3String descriptionText() const { return m_text; }

    // The field's value: changed when marked or when it differs from the value
    // taken over last; taking it over clears the mark.
    s3String text() const override;
    s3String oldText() const override { return m_oldText; }
    bool changed() const override;
    void saveValue() override;
    bool eventsRestarted(bool discard) override;
    void restoreValue() override;
    void focusHandler(QFocusEvent* event) override;
    void reselect() override;
    void initContextMenu(s3ContextMenu* menu) override;
    // A drop's text (or, for a file-name field, its file name) replaces the value.
    bool doDrop(const s3DragContent& content) override;
    // Puts a dropped or queued text into the field: while the window takes
    // events it replaces the value and is reported as ChangedHasFocus,
    // otherwise it waits for the events to come back.
    void doDrop(const s3String& text, bool delayed);
    // The program sent the cursor to the field: its text is selected as a
    // focus-in from the keyboard selects it, also where the field had the
    // focus already and so got no focus-in; a cursor the clerk placed with
    // the mouse, in a field that kept the focus since, stays where it is.
    void selectForCursorSentHere();

protected:
    s3EditInterface* editInterface() const { return m_editInterface; }

private:
    // The field gained the focus for the reason: the value is taken over, and
    // the text is selected unless the mouse, the window's activation or a
    // closing popup brought the focus.
    void focusIn(Qt::FocusReason reason);
    void focusOut();

    s3EditInterface* m_editInterface;
    s3String m_text;
    s3String m_oldText;
    // A click brought the focus, and the field has kept it since.
    bool m_placedByMouse = false;
};

class s3InputHandlerEditTextWin : public s3InputHandlerEditText
{
    Q_OBJECT
public:
    s3InputHandlerEditTextWin(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                              s3ChildInfo* childInfo);
    ~s3InputHandlerEditTextWin() override;

    s3MessageResult doHandler(const s3NativeMessage& msg) override;
    s3MessageResult keyDownHandler(const s3NativeMessage& msg) override;
    s3MessageResult charHandler(const s3NativeMessage& msg) override;
    void focusHandler(QFocusEvent* event) override;
    bool rightButtonUpHandler(const s3NativeMessage& msg) override;
    bool contextMenuMessageHandler(const s3NativeMessage& msg) override;
    // The field takes the focus, and its handler reports this reason for the
    // change instead of working one out (a closing list gives the focus back).
    void setFocusWithReason(Qt::FocusReason reason);

private:
    s3LineEditWin* m_lineEditWin;
    s3PlainTextEditWin* m_plainTextEditWin;
    Qt::FocusReason m_focusReason = Qt::NoFocusReason;
    bool m_contextMenuSeen = false;
};
