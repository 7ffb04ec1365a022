/*
 * Builds the native look's pane for a layout element with its name, colour and children, and
 * leaves the scroll bars to a callback that runs when the frame is complete.
 */
#include "widget/pane/s3scrollpanemakers.h"

#include "layout/gridlayout.h"
#include "widget/pane/s3scrollpanewin.h"
#include "widget/s3makersupport.h"

s3IWidget* s3MakeNativeScrollPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3ScrollPaneWin(ctx.parent());
    pane->setName(e.name());
    const QColor color = s3ElementColor(e);
    if (color.isValid())
        pane->setBackgroundColor(color);
    if (!ctx.buildChildren(e, pane))
        return pane;
    const bool horizontal = e.has(s3LayoutAttr::HSCROLL);
    const bool vertical = e.has(s3LayoutAttr::VSCROLL);
    if (horizontal || vertical) {
        // The bars know how far to scroll once the grid knows its size.
        ctx.whenFrameComplete([pane, horizontal, vertical] {
            // The hint has to come first: making the bars measures them against it at once.
            pane->setSizeHint(GridLayout::preferredSize(pane, false));
            pane->setScrollBars(horizontal, vertical);
        });
    }
    return pane;
}
