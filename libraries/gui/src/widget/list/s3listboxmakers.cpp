/*
 * Builds a list widget from a layout element: both makers run the same template, which constructs
 * the chosen class from the element's flags and then feeds it columns and rows in child order.
 */
#include "widget/list/s3listboxmakers.h"

#include "layout/s3layoutelement.h"
#include "widget/list/s3listboxwin.h"

namespace {

template <class List>
s3IWidget* make(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* list = new List(parent, QRect(), element.has(s3LayoutAttr::MULTISELECT), element.has(s3LayoutAttr::READONLY),
                          element.has(s3LayoutAttr::READONLY_AENDERN));
    list->setName(element.name());
    for (const s3LayoutElement& child : element.children) {
        // Children of other kinds are passed over. A row's first column spans only if HSPAN is
        // exactly END.
        if (child.kind == s3LayoutKind::ListColumn)
            list->addColumn(child.text(s3LayoutAttr::TEXT), child.has(s3LayoutAttr::RIGHT));
        else if (child.kind == s3LayoutKind::ListItem)
            list->addRow(child.text(s3LayoutAttr::TEXT), child.has(s3LayoutAttr::SELECTED),
                         child.text(s3LayoutAttr::HSPAN) == QLatin1String("END"));
    }
    return list;
}

} // namespace

s3IWidget* s3MakeQtListBox(const s3LayoutElement& element, s3IWidget* parent)
{
    return make<s3ListBox>(element, parent);
}

s3IWidget* s3MakeNativeListBox(const s3LayoutElement& element, s3IWidget* parent)
{
    return make<s3ListBoxWin>(element, parent);
}
