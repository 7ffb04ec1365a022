#include "widget/splitter/s3splittermakers.h"

#include "layout/gridlayout.h"
#include "widget/splitter/s3splitter.h"
#include "widget/splitter/s3splitterwin.h"

s3IWidget* s3MakeQtSplitter(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* splitter = new s3Splitter(ctx.parent(), ctx.initialGeometry(e), e.kind == s3LayoutKind::SplitV,
                                    e.has(s3LayoutAttr::TOPLINE));
    s3ChildInfo info = ctx.childInfo(e);
    splitter->setChildInfo(info);
    for (const s3LayoutElement& child : e.children) {
        s3IWidget* w = ctx.build(child, splitter);
        if (ctx.failed())
            return splitter;
        if (w) {
            // A pane starts at the size its fields ask for: the splitter's
            // size hint is taken from its panes' sizes.
            w->resize(GridLayout::preferredSize(w, false));
            splitter->addWidget(w->qWidget());
        }
    }
    splitter->setupStretch();
    return splitter;
}

s3IWidget* s3MakeNativeSplitter(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* splitter = new s3SplitterWin(ctx.parent(), ctx.initialGeometry(e), e.kind == s3LayoutKind::SplitV,
                                       e.has(s3LayoutAttr::TOPLINE));
    splitter->setChildInfo(ctx.childInfo(e));
    for (const s3LayoutElement& child : e.children) {
        s3IWidget* w = ctx.build(child, splitter);
        if (ctx.failed())
            return splitter;
        // The splitter places its panes: they start at the size they ask for.
        if (w) {
            w->layoutData()->exclude = true;
            w->resize(GridLayout::preferredSize(w, false));
        }
    }
    splitter->initPanes();
    return splitter;
}
