#pragma once

// The image pane of the Qt look, and what image panes of both looks share: an
// image found by name (the standard "IDI_" icons, else resources and files),
// shown at its size or fitted to the pane, with the loader's error text when
// nothing loads, and a double click on a real image reported to the screen.
#include "model/s3childinfo.h"
#include "widget/s3controlsupport.h"
#include "widget/s3widget.h"

#include <core/s3imageloader.h>
#include <core/s3pixmap.h>

class s3BitmapPane : public s3Widget<s3TextPaneKind>
{
    Q_OBJECT
public:
    // transparent: the image's top-left colour is left out (TRANSPARENTCOLOR);
    // viewable: its context menu offers to show the image (VIEWABLE).
    s3BitmapPane(s3IWidget* parent, const QRect& geometry, bool transparent, bool viewable,
                 bool withInputHandler = true);
    ~s3BitmapPane() override;

    void setChildInfo(const s3ChildInfo& info);
    s3ChildInfo* childInfo() { return &m_childInfo; }

    // True when the image was found; otherwise the pane shows why not.
    virtual bool setImage(const s3String& imageName);
    s3String imageName() const { return m_imageLoader.name(); }
    s3Pixmap pixmap() { return m_imageLoader.pixmap(); }
    QSize pixmapSize() { return m_imageLoader.pixmap().size(); }
    // Resizes the pane's window to the image (limits of 0 are none); false
    // without an image or a window.
    bool resizeToImage(const QSize& maximum);

    // The standard icon of an "IDI_" name (the web-font icon in the theme's
    // colour, else the style's icon); null for other names.
    static s3Pixmap iconForImageName(const s3String& imageName);

    void setWidgetData(const s3WidgetDataItem& data) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The double click of both looks: only on a real image, only while the
    // pane takes user events.
    void doubleClicked();
    bool drawPixmap();
    bool zoomImage(const QSize& target);
    // Under test flag 201 or 231 an empty pane shows two nested darker rectangles.
    static bool marksEmptyPanes();

    s3ImageLoader m_imageLoader;
    s3Pixmap m_zoomed;

private:
    s3ChildInfo m_childInfo;
};
