#include "widget/pane/s3scrollpanemakers.h"

#include "layout/s3layoutelement.h"
#include "widget/pane/s3scrollpanewin.h"

s3IWidget* s3MakeNativeScrollPane(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* pane = new s3ScrollPaneWin(parent);
    pane->setName(element.name());
    pane->setScrollBars(element.has(s3LayoutAttr::HSCROLL), element.has(s3LayoutAttr::VSCROLL));
    return pane;
}
