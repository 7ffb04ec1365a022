#pragma once

// The input handler of combo boxes in both looks: the value of the box's
// events is its text, and the box changed while its current item differs
// from the one last accepted; a failed answer of the server puts that back.
#include "event/s3inputhandlerbase.h"

class s3ComboBox;
class s3ComboText;

class s3InputHandlerComboBox : public s3InputHandlerBase
{
    Q_OBJECT
public:
    // textWidget: the native look's read-only text field, null otherwise.
    s3InputHandlerComboBox(s3ComboBox* comboBox, s3IWidget* textWidget, s3RefFontDescriptor* font, bool readOnly,
                           bool readOnlyChange, s3ChildInfo* childInfo);

    s3String text() const override;
    s3String oldText() const override { return m_acceptedText; }
    bool changed() const override;
    void saveValue() override;
    void restoreValue() override;
    s3IWidget* textWidget() const { return m_textWidget; }

private:
    s3ComboBox* m_comboBox;
    s3IWidget* m_textWidget;
    int m_acceptedIndex = -1;
    s3String m_acceptedText;
};

// The input handler of the native combo box's text field, which cannot be
// typed into: a key that would change the value is reported as an attempt to
// edit a read-only field and never reaches the field; a click focuses it.
class s3InputHandlerComboText : public s3InputHandlerPane
{
    Q_OBJECT
public:
    s3InputHandlerComboText(s3ComboText* comboText, s3RefFontDescriptor* font);

    s3MessageResult keyDownHandler(const s3NativeMessage& msg) override;
    s3MessageResult sysKeyDownHandler(const s3NativeMessage& msg) override;
    s3MessageResult leftButtonHandler(const s3NativeMessage& msg) override;

private:
    s3ComboText* m_comboText;
};
