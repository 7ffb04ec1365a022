#pragma once

// A QPlainTextEdit as a widget of the system, with the few operations under
// the names that entry fields expect of a QLineEdit, the keys of a read-only
// text and Shift+Return as an ordinary new paragraph. Base of the multi-line
// entry field and of the text editor.
#include "widget/s3widget.h"

class QMimeData;

class s3PlainTextEditBase : public s3Widget<s3PlainTextEditKind>
{
public:
    explicit s3PlainTextEditBase(s3IWidget* parent);
    ~s3PlainTextEditBase() override;

    void insert(const s3String& text) { insertPlainText(text); }
    // The selection, or the character after the cursor.
    void del();
    void deselect();
    // A QPlainTextEdit has no length limit of its own.
    void setMaxLength(int) {}

    s3String text() const override { return toPlainText(); }
    void setText(const s3String& text) override { setPlainText(text); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
};
