#pragma once

// The line edit of an editable Qt combo box: it knows whether its text was
// typed or put there by the combo box (an item chosen from the list).
#include <core/s3string.h>

#include <QLineEdit>

class s3ComboBox;

class s3ComboBoxLineEdit : public QLineEdit
{
public:
    explicit s3ComboBoxLineEdit(s3ComboBox* comboBox);

    // Sets the text only when it differs; afterwards it counts as not set by
    // the combo box.
    void setTextIfChanged(const s3String& text);
    bool isTextSetByComboBox() const { return m_textSetByComboBox; }

private:
    void slotTextEdited(const QString& text);
    void slotTextChanged(const QString& text);

    bool m_textSetByComboBox = false;
    bool m_skipNextSignalTextChanged = false;
};
