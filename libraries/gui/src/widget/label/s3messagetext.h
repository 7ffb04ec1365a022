#pragma once

// The message of generated dialogs (message boxes and the like): a word-wrapped
// static text that the user can select with the mouse, which gets a scroll
// area, framed while it overflows, once it no longer fits into the pane. In
// the native look that area is a native scroll pane with the window's own
// vertical scroll bar.
#include "widget/s3pane.h"

class s3StaticText;

class s3MessageText : public s3Pane
{
public:
    explicit s3MessageText(s3IWidget* parent);

    // Without a vertical part the text is centred vertically.
    void setAlignment(Qt::Alignment alignment);
    s3StaticText* staticText() const { return m_staticText; }
    s3IWidget* scrollArea() const { return m_scrollArea; }
    // The size the whole text needs in the text's own font: as wide as its
    // longest line, at most maxWidth, and as high as it wraps at that width.
    QSize textExtent(int maxWidth) const;

    void sizeChanged(int width, int height) override;
    void setWidgetData(const s3WidgetDataItem& data) override;
    // The message it shows; the progress window sets it as its text.
    s3String text() const override;
    void setText(const s3String& text) override;

private:
    // Wraps the text into the scroll area once it overflows w × h; frames the area while it does.
    void fitText(int width, int height);
    void fitNativeText(int width, int height);

    s3StaticText* m_staticText = nullptr;
    s3IWidget* m_scrollArea = nullptr;
};
