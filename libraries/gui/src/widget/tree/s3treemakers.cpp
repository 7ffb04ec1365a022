/*
 * Builds a tree widget in the Qt or the native look from a layout element. In both looks, columns
 * gives the new tree its name and columns. The cell makers run the plain ones with the context's
 * parent and then let placeInCell fill and size the result.
 */
#include "widget/tree/s3treemakers.h"

#include "layout/s3buildcontext.h"
#include "layout/s3griddata.h"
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
        // A name that is not known still adds a column, of kind none, so of three columns the
        // third stays the third.
        if (!s3TreeInfoOfColumnName(child.name(), kind))
            kind = s3TreeInfo::none;
        tree->appendTreeInfo(kind, child.name());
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

namespace {

s3IWidget* placeInCell(s3IWidget* made, const s3LayoutElement& element, s3BuildContext& ctx)
{
    auto* tree = dynamic_cast<s3Tree*>(made);
    // appendLayoutItems takes the whole element, so the first fitting child is enough; going on
    // would append the entries again.
    for (const s3LayoutElement& child : element.children)
        if (tree != nullptr && (child.kind == s3LayoutKind::TreeNode || child.kind == s3LayoutKind::TreeItem ||
                                child.kind == s3LayoutKind::Title)) {
            tree->appendLayoutItems(element);
            tree->setModified(false);
            break;
        }
    auto data = ctx.layoutRecord(element);
    if (data->widthHint < 0)
        data->widthHint = ctx.metrics().charsToPixels(30);
    if (data->heightHint < 0)
        data->heightHint = ctx.fontMetrics().lineSpacing() * 10;
    // The size is read before the record is moved away.
    made->resize(data->widthHint, data->heightHint);
    made->setLayoutData(std::move(data));
    return made;
}

} // namespace

s3IWidget* s3MakeQtTreeCell(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return placeInCell(s3MakeQtTree(element, ctx.parent()), element, ctx);
}

s3IWidget* s3MakeNativeTreeCell(const s3LayoutElement& element, s3BuildContext& ctx)
{
    return placeInCell(s3MakeNativeTree(element, ctx.parent()), element, ctx);
}
