#pragma once

// The multi-line entry field of the native look: a multi-line edit control
// that wraps at its width. Its value is read with EM_GETLINE line by line as
// displayed; the line limit is kept around every character and paste.
#include "widget/edit/s3nativeeditfield.h"

class s3RefFontDescriptor;

class s3PlainTextEditWin : public s3NativeEditField
{
    Q_OBJECT
public:
    s3PlainTextEditWin(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description,
                       s3RefFontDescriptor* font = nullptr);
    ~s3PlainTextEditWin() override;
    s3PlainTextEditWin* toPlainTextEditWin() override { return this; }

    s3MessageResult charHandler(const s3NativeMessage& msg);
    static DWORD nativeStyle(int alignment, bool readOnly);
    // The displayed line (from 0) that holds a character position.
    int lineFromChar(int position) const;

    LRESULT defaultProc(const s3NativeMessage& msg) override;

    int lineCount() const override;
    void copy() override;
    void paste() override;
    s3String text() const override;
    bool isPasswordField() const override { return false; }
    void setWidgetData(const s3WidgetDataItem& data) override;
    bool tipTextFromContent(s3String& out) const override;
    void setSelection(const s3Range& range) override;
    s3Range selection() const override;

signals:
    void textChanged(const QString& text);

private:
    void textChangedByControl() override;
};
