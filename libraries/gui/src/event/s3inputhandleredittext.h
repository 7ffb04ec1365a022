#pragma once

// The input handlers of entry fields in the part the fields rely on: the value
// the window took over last (for undo and the changed test), the text of the
// field's description, whether Return stays in the field, selecting the whole
// text when the field is entered from the keyboard, and in the native look the
// field's own character rules before the base handling and the control see a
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
                           const s3ChildInfo* childInfo);
    ~s3InputHandlerEditText() override;

    const s3ChildInfo* childInfo() const { return m_childInfo; }
    // The text of the field's description.
    void setText(const s3String& text) { m_text = text; }
    s3String descriptionText() const { return m_text; }
    // Whether Return is the screen's Return key (true) or stays in the field.
    void setReturnToWindow(bool toWindow) { m_returnToWindow = toWindow; }
    bool returnToWindow() const { return m_returnToWindow; }

    // The field's value: changed when marked or when it differs from the value
    // taken over last; taking it over clears the mark.
    void setChanged() { m_changed = true; }
    bool changed() const;
    s3String oldText() const { return m_oldText; }
    void saveValue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The field gained the focus for the reason: the value is taken over, and
    // the text is selected unless the mouse, the window's activation or a
    // closing popup brought the focus.
    void focusIn(Qt::FocusReason reason);
    void focusOut();
    s3EditInterface* editInterface() const { return m_editInterface; }

private:
    s3String currentText() const;

    s3EditInterface* m_editInterface;
    const s3ChildInfo* m_childInfo;
    s3String m_text;
    s3String m_oldText;
    bool m_changed = false;
    bool m_returnToWindow = true;
};

class s3InputHandlerEditTextWin : public s3InputHandlerEditText
{
    Q_OBJECT
public:
    s3InputHandlerEditTextWin(s3IWidget* widget, s3RefFontDescriptor* font, bool readOnly, bool readOnlyAendern,
                              const s3ChildInfo* childInfo);
    ~s3InputHandlerEditTextWin() override;

    s3MessageResult doHandler(const s3NativeMessage& msg) override;

private:
    s3MessageResult keyDownHandler(const s3NativeMessage& msg);
    s3MessageResult charHandler(const s3NativeMessage& msg);

    s3LineEditWin* m_lineEditWin;
    s3PlainTextEditWin* m_plainTextEditWin;
};
