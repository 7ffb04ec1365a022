#pragma once

// What the single- and multi-line entry fields of the native look share: the
// edit control with the field's style bits, its creation on first show (with
// the change notification, the length limit and the margins), the margins a
// new font resets, the read-only key filter and the change handling that each
// field finishes in its own way.
#include "widget/edit/s3editcommon.h"

class s3InputHandlerEditTextWin;
class s3RefFontDescriptor;

class s3NativeEditField : public s3EditCommon<s3EditControlBase>
{
    Q_OBJECT
public:
    ~s3NativeEditField() override;

    void createNativeWindow();
    void setEditMargins(int left, int right);
    // The inner margins as the layout counts them (one more than the control's).
    void editMargins(int& left, int& right) const;
    s3MessageResult keyDownReadOnly(const s3NativeMessage& msg);
    LRESULT onEditChange(const s3NativeMessage& msg);

    void setVisible(bool visible) override;
    bool canDelayNativeCreation() const override { return true; }

protected:
    // style: the control's own bits; multiLine picks the field's default font.
    s3NativeEditField(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description, DWORD style,
                      bool multiLine);
    // The input handler, made last by the field's constructor.
    s3InputHandlerEditTextWin* makeInputHandler(const s3EditFieldSpec& description, s3RefFontDescriptor* font,
                                                bool multiLine);
    // WM_SETFONT resets the control's margins; answers whether msg was it.
    bool handleSetFont(const s3NativeMessage& msg, LRESULT& result);
    // The field's own end of a change: its signal and whatever it redraws.
    virtual void textChangedByControl() { onTextChanged(); }
};
