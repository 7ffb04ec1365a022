#pragma once

// The image pane of the native look: it paints the image fitted into its pane
// window with GDI, the margins in its background colour, or the loader's error
// text when the image does not load.
#include "widget/image/s3bitmappane.h"

class s3BitmapPaneWin : public s3BitmapPane
{
public:
    s3BitmapPaneWin(s3IWidget* parent, const QRect& geometry, bool transparent, bool viewable,
                    bool withInputHandler = true);
    ~s3BitmapPaneWin() override;

    bool setImage(const s3String& imageName) override;
    bool loadFailed() const { return m_loadFailed; }

    LRESULT paintBackground(const s3NativeMessage& msg) override;
    LRESULT paint(HDC hdc) override;

private:
    // The background, or the system's face colour when the pane has none.
    QColor fillColor() const;
    bool paintImage(HDC hdc);
    LRESULT onDoubleClick(const s3NativeMessage& msg);

    bool m_loadFailed = true;
};
