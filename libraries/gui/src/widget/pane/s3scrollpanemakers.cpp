#include "widget/pane/s3scrollpanemakers.h"

#include "layout/gridlayout.h"
#include "widget/pane/s3scrollpanewin.h"

s3IWidget* s3MakeNativeScrollPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3ScrollPaneWin(ctx.parent());
    pane->setName(e.name());
    const s3LayoutAttribute* c = e.find(s3LayoutAttr::COLOR);
    if (c && c->valueKind == s3LayoutAttribute::Numbers && c->count >= 3)
        pane->setBackgroundColor(
            QColor(qBound(0, c->numbers[0], 255), qBound(0, c->numbers[1], 255), qBound(0, c->numbers[2], 255)));
    if (!ctx.buildChildren(e, pane))
        return pane;
    const bool horizontal = e.has(s3LayoutAttr::HSCROLL);
    const bool vertical = e.has(s3LayoutAttr::VSCROLL);
    if (horizontal || vertical) {
        // The bars know how far to scroll once the grid knows its size.
        ctx.whenFrameComplete([pane, horizontal, vertical] {
            pane->setSizeHint(GridLayout::preferredSize(pane, false));
            pane->setScrollBars(horizontal, vertical);
        });
    }
    return pane;
}
