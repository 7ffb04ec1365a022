/*
 * Both looks are built through one template that turns a layout element's attributes into
 * constructor arguments; the boxes start with an empty geometry and a null font.
 */
#include "widget/combo/s3comboboxmakers.h"

#include "layout/s3layoutelement.h"
#include "widget/combo/s3comboboxwin.h"

namespace {

template <class Box>
s3IWidget* make(const s3LayoutElement& element, s3IWidget* parent)
{
    // DIM's height counts the items the open list shows.
    const s3LayoutAttribute* dim = element.find(s3LayoutAttr::DIM);
    // A DIM of 40, 6 shows 6 rows; a missing, zero or negative second number shows 10.
    const int visible = dim && dim->count >= 2 && dim->numbers[1] > 0 ? dim->numbers[1] : 10;
    auto* box = new Box(parent, QRect(), visible, element.has(s3LayoutAttr::EDITABLE), element.has(s3LayoutAttr::ICONS), nullptr,
                        element.has(s3LayoutAttr::READONLY), element.has(s3LayoutAttr::READONLY_AENDERN));
    box->setName(element.name());
    return box;
}

} // namespace

s3IWidget* s3MakeQtComboBox(const s3LayoutElement& element, s3IWidget* parent)
{
    return make<s3ComboBox>(element, parent);
}

s3IWidget* s3MakeNativeComboBox(const s3LayoutElement& element, s3IWidget* parent)
{
    return make<s3ComboBoxWin>(element, parent);
}
