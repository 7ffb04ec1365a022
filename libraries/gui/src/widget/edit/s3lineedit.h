#pragma once

// The single-line entry field of the Qt look: a QLineEdit with the common
// entry-field behaviour, the caps-lock warning of password fields, its text
// margins, its keys (a printable key only when one more character fits), its
// selection as (anchor, cursor), the rich tool tip and its value.
#include "widget/edit/s3editcommon.h"

#include <QMargins>
#include <QPointer>

class QAction;
class s3RefFontDescriptor;

// The QLineEdit's own spacing between frame and text.
extern const QMargins s3LineEditInnerMargins;

class s3LineEdit : public s3EditCommon<s3LineEditBase>
{
    Q_OBJECT
public:
    // parent may be null (a table's cell editor is parented later); font:
    // null for the default font of single-line fields.
    s3LineEdit(s3IWidget* parent, const QRect& geometry, const s3EditFieldSpec& description,
               s3RefFontDescriptor* font = nullptr);
    ~s3LineEdit() override;

    s3LineEdit* toLineEdit() override { return this; }

    // The wanted space between frame and text on each side, the QLineEdit's
    // own spacing included.
    void setTotalTextMargins(int left, int top, int right, int bottom);

    void setWidgetData(const s3WidgetDataItem& data) override;
    void setSelection(const s3Range& range) override;
    s3Range selection() const override;
    bool isPasswordField() const override;
    s3String tipText() const override;
    s3String tipDetailText() const override;
    bool tipTextFromContent(s3String& out) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateCapsLockWarning();
    void textChangedHandler(const QString& text);

    QPointer<QAction> m_capsLockAction;
};
