/*
 * Builds image panes from layout elements. The Qt and native makers share one template, since both
 * panes take the same constructor arguments and load through setImage. The animated maker repeats
 * the same steps by hand, because its pane has a shorter constructor and loads through loadImage.
 */
#include "widget/image/s3imagemakers.h"

#include "layout/s3layoutelement.h"
#include "widget/image/s3animatedimagepane.h"
#include "widget/image/s3bitmappanewin.h"
#include "widget/s3makersupport.h"

namespace {

template <class Pane>
s3IWidget* makeImage(const s3LayoutElement& e, s3IWidget* parent)
{
    auto* pane = new Pane(parent, QRect(), e.has(s3LayoutAttr::TRANSPARENTCOLOR), e.has(s3LayoutAttr::VIEWABLE));
    pane->setChildInfo(s3ChildInfoOfElement(e, parent));
    pane->setScaledContents(e.has(s3LayoutAttr::ZOOMTOFIT));
    // An element without an alignment gives zero, and the pane then keeps its default.
    if (const Qt::Alignment align = s3ElementAlignment(e))
        pane->setAlignment(align);
    const s3String image = e.text(s3LayoutAttr::TEXT);
    // Without a text no load is tried, so the pane stays empty instead of showing an error.
    if (!image.isEmpty())
        pane->setImage(image);
    return pane;
}

} // namespace

s3IWidget* s3MakeQtImage(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeImage<s3BitmapPane>(element, parent);
}

s3IWidget* s3MakeNativeImage(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeImage<s3BitmapPaneWin>(element, parent);
}

s3IWidget* s3MakeImageAnimated(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* pane = new s3AnimatedImagePane(parent, QRect());
    pane->setChildInfo(s3ChildInfoOfElement(element, parent));
    pane->setScaledContents(element.has(s3LayoutAttr::ZOOMTOFIT));
    if (const Qt::Alignment align = s3ElementAlignment(element))
        pane->setAlignment(align);
    const s3String image = element.text(s3LayoutAttr::TEXT);
    if (!image.isEmpty())
        pane->loadImage(image);
    return pane;
}
