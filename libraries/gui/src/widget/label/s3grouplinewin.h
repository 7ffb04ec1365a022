#pragma once

// The group line of the native look: it paints itself in its pane window, a
// one-pixel line interrupted by the title, or a bar filled with the theme's
// gradient with the title on it.
#include "widget/label/s3groupline.h"

#include <core/s3colorgradient.h>

#include <memory>

class s3RefFont;

class s3GroupLineWin : public s3GroupLine
{
public:
    s3GroupLineWin(s3IWidget* parent, const QRect& geometry, bool bar, int rightMargin);

    void setVisible(bool visible) override;
    // Sets the drawn title, and the title the widget answers.
    void setText(const s3String& title) override;
    bool canDelayNativeCreation() const override { return true; }
    LRESULT paint(HDC hdc) override;

    int textIndent() const { return m_textIndent; }

private:
    s3RefFont* m_refFont = nullptr;
    int m_textIndent = 0;
    s3String m_text;
    std::unique_ptr<s3ColorGradient> m_gradient;
    QColor m_lineColor;
};
