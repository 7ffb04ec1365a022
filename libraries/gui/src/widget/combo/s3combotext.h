#pragma once

// The text field of a native combo box that cannot be typed into: a pane laid
// over the box's text area while the box is read-only, so that the box can
// still take the focus, show its text highlighted and copy it. It is the
// box's sibling, above it, and places itself outside the grid layout.
#include "widget/s3pane.h"

class s3ComboBoxWin;
class s3RefFont;
class s3RefFontDescriptor;

class s3ComboText : public s3Pane
{
    Q_OBJECT
public:
    s3ComboText(s3ComboBoxWin* comboBox, s3RefFontDescriptor* font);

    s3ComboBoxWin* comboBox() const { return m_comboBox; }
    // The box is going: the field lets go of it, hides and is deleted soon
    // (its parent may be deleting its children at this moment).
    void detach();
    bool isFocused() const { return m_focused; }

    void focusChanged(bool focused) override;
    LRESULT paint(HDC hdc) override;
    LRESULT defaultProc(const s3NativeMessage& msg) override;

    // The box's edit operations and read-only state.
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    bool isReadOnly() const override;

private:
    void applyColors();

    s3ComboBoxWin* m_comboBox;
    s3RefFont* m_font = nullptr;
    bool m_focused = false;
};
