#pragma once

// What every entry field shares, single-line or multi-line, in either look:
// its child record, the maximum length with room made from trailing blanks,
// the line limit and semicolon mode of multi-line fields, the colours handed
// with a value, the common key filter, paste and the edit operations, and the
// status-line hint of a field that holds more lines than allowed. T is the
// widget the field is made of: the Qt line edit, the native edit control or
// the Qt plain-text base.
#include "model/s3childinfo.h"
#include "widget/edit/s3editfieldspec.h"
#include "widget/edit/s3editinterface.h"
#include "widget/edit/s3plaintexteditbase.h"
#include "widget/s3widget.h"

#include <QColor>

class QInputMethodEvent;
class QKeyEvent;

template <class T>
class s3EditCommon : public T, public s3EditInterface
{
public:
    s3EditCommon(s3IWidget* parent, const s3EditFieldSpec& description);
    ~s3EditCommon() override;

    // The entry field as its creator drives it.
    s3IWidget* widget() override { return this; }
    s3EditInterface* toEditInterface() override { return this; }
    void setChildInfo(const s3ChildInfo& child) override;
    void setMaxLength(int n) override;
    void setMaxLines(int n) override { m_maxLines = n; }
    void setSemicolonMode(bool on) override { m_semicolonMode = on; }
    // Sets the text with no change of colours; an equal text is not set again.
    void setText(const s3String& text) override;
    s3String text() const override;
    void selectAll() override;
    void deselect() override;
    void showStatusInfo(const s3String& text) override;

    int maxLength() const { return m_maxLength; }
    int maxLines() const { return m_maxLines; }
    bool semicolonMode() const { return m_semicolonMode; }
    const s3ChildInfo& childInfo() const { return m_childInfo; }

    // The widget interface's value, edit operations, read-only look, tip
    // placement and text colour.
    s3String valueTextForScreenSearch() const override;
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    void readOnlyChanged() override;
    // A mandatory field shows the mark in its corner.
    bool setMandatoryIndicatorOnNoteBookPage(bool on) override;
    // Puts the mark on the widget that shows the text (once a native one exists).
    void updateMandatoryMarker();
    bool tipRect(QRect& out) const override;
    void setTextColor(const QColor& color) override;

    // The field's lines (1 for a single-line field).
    virtual int lineCount() const { return 1; }
    virtual void setTextIfChanged(const s3String& text);
    // A combo box's line edit forces its next text in.
    virtual bool forceSetText() const { return false; }
    virtual void copy();
    // The clipboard's text at the cursor, with the number-sign filter and the
    // length rule; a beep when no room is left.
    virtual void paste();
    virtual void cut();
    virtual void del();

    // The set-text operation with the colours of a value.
    void setTextWithColors(const s3String& text, bool select, const QColor& textColor, const QColor& bkgndColor);
    // Whether the key may go on to the field's own handling and its widget.
    bool keyFilter(QKeyEvent* event);
    bool readOnlyKeyAllowed(int key, Qt::KeyboardModifiers modifiers);
    // True when the key was the standard Paste or Delete key and is done.
    bool handleStandardKeys(QKeyEvent* event);
    // How many of n characters to insert fit under the maximum length, after
    // trailing white space behind the selection was dropped to make room.
    int makeRoom(int n);
    s3String prepareInsertText(s3String text) const;
    // Removes a last line break that only white space follows; true when the
    // text became shorter.
    bool dropTrailingLineBreak();
    // After every change of the text, typed or set.
    void onTextChanged();
    void rememberDefaultTextColor();
    void applyTextColor();
    void setStatusInfoEnabled(bool on, const s3String& text);

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    // The base widget's own text, not the field's value reading of it.
    s3String baseText() const { return T::text(); }

    s3ChildInfo m_childInfo;
    int m_maxLength = 0;
    int m_maxLines = 0;
    bool m_semicolonMode = false;
    bool m_useCustomColors;
    QColor m_textColor;
    QColor m_bkgndColor;
    QColor m_defaultTextColor;
    s3String m_statusInfo;
    bool m_useValueColor;
    bool m_statusInfoOn = false;
};

using s3LineEditBase = s3Widget<s3LineEditKind>;
using s3EditControlBase = s3Widget<s3EditControlKind>;

extern template class s3EditCommon<s3LineEditBase>;
extern template class s3EditCommon<s3EditControlBase>;
extern template class s3EditCommon<s3PlainTextEditBase>;
