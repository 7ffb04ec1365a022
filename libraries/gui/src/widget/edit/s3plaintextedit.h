#pragma once

// The multi-line entry field of the Qt look. Its value is read line by line
// as displayed (a wrapped paragraph gives several lines, without trailing
// blanks); it keeps its line limit before and after every key and paste, and
// in semicolon mode a typed or pasted ";" starts a new line.
#include "widget/edit/s3editcommon.h"

class s3RefFontDescriptor;

class s3PlainTextEdit : public s3EditCommon<s3PlainTextEditBase>
{
    Q_OBJECT
public:
    s3PlainTextEdit(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description,
                    s3RefFontDescriptor* font = nullptr);
    ~s3PlainTextEdit() override;

    // Document margin 0; the scroll area's viewport margins take the values.
    void setTextMargins(int left, int top, int right, int bottom);
    // The displayed line (from 0) that holds a document position.
    int lineNumberAt(int position) const;

    int lineCount() const override;
    void paste() override;
    s3String text() const override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    bool tipTextFromContent(s3String& out) const override;
    void setSelection(const s3Range& range) override;
    s3Range selection() const override;
    bool isPasswordField() const override { return false; }

signals:
    void textChanged(const QString& text);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void textChangedHandler();
};
