#pragma once

// The check box of the Qt look, and what check boxes of both looks share: a
// yes/no field whose value text is checked exactly when it is the display
// text of true; a caption with a mnemonic that the document window handles;
// a display text elided to the room beside the indicator, which the program's
// style draws; and a read-only box that keeps its state when clicked. Every
// click goes to the input handler, which decides what it means.
#include "gdi/s3styledwidgets.h"
#include "model/s3childinfo.h"
#include "widget/s3controlsupport.h"
#include "widget/s3widget.h"

class s3CheckBox : public s3Widget<s3CheckBoxKind>, public s3StyledCaption
{
    Q_OBJECT
public:
    s3CheckBox(s3IWidget* parent, const QRect& geometry, const s3String& caption, bool readOnly, bool readOnlyAendern,
               bool withInputHandler = true);
    ~s3CheckBox() override;

    void setChildInfo(const s3ChildInfo& info);
    s3ChildInfo* childInfo() { return &m_childInfo; }

    // The state; the native look keeps it itself. Setting it tells nobody.
    virtual void setChecked(bool on);
    virtual bool isChecked() const;
    // The state a dialog reads as the field's value: the native control's own
    // check mark in the native look.
    virtual bool shownChecked() const { return isChecked(); }
    // Every click of the box: its input handler learns of it.
    virtual void onClicked();

    // The caption as the style draws it.
    s3String displayText() const { return m_displayText; }
    // The style's indicator metrics; 0 without a style.
    static int indicatorWidth(bool withSpacing);
    static int indicatorHeight();

    void setText(const s3String& caption) override;
    bool mnemonicEnabled() const override;
    bool click() override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    void readOnlyChanged() override;
    bool tipTextFromContent(s3String& out) const override;

    QString styledCaption() const override { return m_displayText; }
    bool styledIndicatorDisabled() const override { return isReadOnly(); }

protected:
    // The base only; the look's constructor finishes with init.
    explicit s3CheckBox(s3IWidget* parent);
    void init(const QRect& geometry, const s3String& caption, bool readOnly, bool readOnlyAendern, bool withInputHandler);
    void nextCheckState() override;
    void resizeEvent(QResizeEvent* event) override;
    void updateDisplayText();

private:
    s3ChildInfo m_childInfo;
    s3String m_displayText;
};
