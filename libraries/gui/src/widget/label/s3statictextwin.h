#pragma once

// The static text of the native look: a "Static" control that ends a
// one-line text it cannot show with an ellipsis, keeps its mnemonic markers
// for Windows to show, and can be transparent over its parent's painted
// background (in a tool bar).
#include "widget/label/s3statictext.h"

#include <platform/winuser.h>

class s3StaticTextWin : public s3StaticText
{
public:
    s3StaticTextWin(s3IWidget* parent, const QRect& geometry, const s3String& text, s3RefFontDescriptor* font,
                    bool withInputHandler = true);
    // Transparency goes first, with its colour handler.
    ~s3StaticTextWin() override;

    s3StaticTextWin* toStaticTextWin() override { return this; }
    void setVisible(bool visible) override;
    void setTransparent(bool on);
    bool isTransparent() const { return m_transparent; }

    // The same text again neither changes nor repaints anything.
    void setText(const s3String& text) override;
    bool canDelayNativeCreation() const override { return true; }
    bool isEditOperationEnabled(int) override { return false; }
    LRESULT paintBackground(const s3NativeMessage& msg) override;

private:
    LRESULT ctlColorStatic(const s3NativeMessage& msg);

    bool m_transparent = false;
};
