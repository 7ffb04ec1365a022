#pragma once

// The static text of the Qt look, and what static texts of both looks share:
// the read-only caption of a screen. Its mnemonic takes part in the document
// window's navigation but does nothing itself (Alt+letter reaches the control
// behind it); a single-line text keeps a display text elided to the label's
// width, which the program's style draws; a truncated text shows in full as
// the tool tip; a selectable text offers copy and select all.
#include "gdi/s3styledwidgets.h"
#include "model/s3childinfo.h"
#include "widget/s3controlsupport.h"
#include "widget/s3widget.h"

class s3RefFontDescriptor;

class s3StaticText : public s3Widget<s3StaticTextKind>, public s3StyledCaption
{
    Q_OBJECT
public:
    // font: null for the general screen font.
    s3StaticText(s3IWidget* parent, const QRect& geometry, const s3String& text, s3RefFontDescriptor* font,
                 bool withInputHandler = true);
    // Leaves its event model first.
    ~s3StaticText() override;

    void setChildInfo(const s3ChildInfo& info);
    s3ChildInfo* childInfo() { return &m_childInfo; }
    // The text as the style draws it.
    s3String displayText() const { return m_displayText; }
    // Left and right swap in a right-to-left layout.
    void setVisualAlignment(Qt::Alignment alignment);

    void setText(const s3String& text) override;
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    bool mnemonicEnabled() const override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    bool tipTextFromContent(s3String& out) const override;

    QString styledCaption() const override { return m_displayText; }
    bool styledMnemonics() const override { return m_keepsMarkers; }

protected:
    // The base with the theme's label colour; the look's constructor goes on.
    explicit s3StaticText(s3IWidget* parent);
    void makeInputHandler(s3RefFontDescriptor* font, bool withInputHandler);
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateDisplayText();

private:
    s3ChildInfo m_childInfo;
    s3String m_displayText;
    bool m_keepsMarkers = false;
};
