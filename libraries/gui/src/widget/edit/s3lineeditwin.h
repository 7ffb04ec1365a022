#pragma once

// The single-line entry field of the native look: the window layer's edit
// control ("zEdit") with the common entry-field behaviour. It adds the
// control's style, its creation on first show, its margins, the rules for
// typed characters (the keypad's decimal key, "#", Tab and Return, the
// length limit), the keys of a read-only field and the change notification.
#include "widget/edit/s3nativeeditfield.h"

class s3RefFontDescriptor;

class s3LineEditWin : public s3NativeEditField
{
    Q_OBJECT
public:
    s3LineEditWin(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description,
                  s3RefFontDescriptor* font = nullptr);
    ~s3LineEditWin() override;

    s3LineEditWin* toLineEditWin() override { return this; }

    // The field's rules for a typed character: non-zero when it is used up;
    // it may change the character before the control gets it.
    s3MessageResult charHandler(const s3NativeMessage& msg);
    static DWORD nativeStyle(bool password, int alignment, bool readOnly);

    // Final: the field's WM_MOVE and WM_SIZE end once heard (placementEndsHere).
    LRESULT defaultProc(const s3NativeMessage& msg) final;

    void setWidgetData(const s3WidgetDataItem& data) override;
    void setSelection(const s3Range& range) override;
    s3Range selection() const override;
    bool isPasswordField() const override;
    s3String tipText() const override;
    s3String tipDetailText() const override;
    bool tipTextFromContent(s3String& out) const override;

signals:
    void textChanged(const QString& text);

private:
    void textChangedByControl() override;

    bool m_isPassword;
};

// What the two native fields share: the read-only key filter, the keypad's
// decimal key, the margins and the truncation test of a native edit control.
s3MessageResult s3NativeEditKeyDownReadOnly(s3IWidget* field, const s3NativeMessage& msg);
// Turns the keypad's decimal key into "." or "," as the options ask.
void s3NativeEditDecimalKey(const s3NativeMessage& msg);
// The edit control's style bits for a field's alignment and read-only state.
DWORD s3NativeEditAlignmentStyle(int alignment, bool readOnly);
void s3NativeEditSetMargins(s3IWidget* field, int left, int right);
void s3NativeEditMargins(const s3IWidget* field, int& left, int& right);
bool s3NativeEditTruncated(const s3IWidget* field, const s3String& text);
