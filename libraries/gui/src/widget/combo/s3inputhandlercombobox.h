#pragma once

// The input handler of combo boxes in both looks: the value of the box's
// events is its text, and the box changed while its current item differs
// from the one last accepted; a failed answer of the server puts that back.
#include "event/s3inputhandlerbase.h"

class s3ComboBox;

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
