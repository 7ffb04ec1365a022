#include "widget/tree/s3treemakers.h"

#include "layout/s3layoutelement.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treewin.h"

namespace {

s3IWidget* columns(s3Tree* tree, const s3LayoutElement& element)
{
    tree->setName(element.name());
    for (const s3LayoutElement& child : element.children) {
        if (child.kind != s3LayoutKind::TreeColumn)
            continue;
        s3TreeInfo kind = s3TreeInfo::none;
        if (!s3TreeInfoOfColumnName(child.name(), kind))
            kind = s3TreeInfo::none;
        tree->appendTreeInfo(kind);
    }
    return tree;
}

} // namespace

s3IWidget* s3MakeQtTree(const s3LayoutElement& element, s3IWidget* parent)
{
    return columns(new s3TreeQt(parent, QRect()), element);
}

s3IWidget* s3MakeNativeTree(const s3LayoutElement& element, s3IWidget* parent)
{
    return columns(new s3TreeWin(parent, QRect(), element.has(s3LayoutAttr::LINESATROOT)), element);
}
