#include "widget/splitter/s3splittermakers.h"

#include "layout/s3layoutelement.h"
#include "widget/splitter/s3splitter.h"
#include "widget/splitter/s3splitterwin.h"

s3IWidget* s3MakeQtSplitter(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* splitter = new s3Splitter(parent, QRect(), element.kind == s3LayoutKind::SplitV,
                                    element.has(s3LayoutAttr::TOPLINE));
    splitter->setName(element.name());
    return splitter;
}

s3IWidget* s3MakeNativeSplitter(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* splitter = new s3SplitterWin(parent, QRect(), element.kind == s3LayoutKind::SplitV,
                                       element.has(s3LayoutAttr::TOPLINE));
    splitter->setName(element.name());
    return splitter;
}

void s3CompleteSplitter(s3IWidget* splitter)
{
    if (s3Splitter* qt = s3IWidget::toSplitter(splitter))
        qt->setupStretch();
    else if (s3SplitterWin* native = s3IWidget::toSplitterWin(splitter))
        native->initPanes();
}
