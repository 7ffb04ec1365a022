/*
 * Turns a layout element into a finished entry field. Whether the element is multi-line decides
 * the class, and the caller's choice of look decides between the Qt and the native variant.
 * descriptionOf gathers what the constructor needs, and make then applies the rest to the new
 * field in a fixed order.
 */
#include "widget/edit/s3editfieldmakers.h"

#include "event/s3func.h"
#include "layout/s3layoutelement.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/edit/s3plaintextedit.h"
#include "widget/edit/s3plaintexteditwin.h"
#include "widget/s3makersupport.h"

namespace {

using A = s3LayoutAttr;

constexpr s3Func kSemicolonKindObject = 24;
constexpr s3Func kSemicolonKindTable = 25;

s3EditFieldSpec descriptionOf(const s3LayoutElement& e)
{
    s3EditFieldSpec description;
    description.m_password = e.has(A::PASSWORD);
    // Only the horizontal part counts. An alignment named by the element wins; otherwise the
    // server type decides, and without a type the text stands left.
    Qt::Alignment align = s3ElementAlignment(e) & Qt::AlignHorizontal_Mask;
    const s3String type = e.text(A::TYPE);
    if (!align)
        align = !type.isEmpty() && s3IsRightAlignedFieldType(type) ? Qt::AlignRight : Qt::AlignLeft;
    description.m_alignment = int(align);
    description.m_readOnly = e.has(A::READONLY);
    description.m_readOnlyChange = e.has(A::READONLY_AENDERN);
    description.m_valueColor = !type.isEmpty() && s3EditFieldHasValueColor(type);
    description.m_text = e.text(A::TEXT);
    return description;
}

// Works for all four field classes because they share the constructor's arguments and the setters
// used here.
template <class Field>
s3IWidget* make(const s3LayoutElement& e, s3IWidget* parent, bool multi)
{
    auto* field = new Field(parent, QRect(), descriptionOf(e));
    const s3ChildInfo info = s3ChildInfoOfElement(e, parent);
    field->setChildInfo(info);
    field->setMaxLength(e.number(A::MAXCHAR, multi ? 2999 : 299));
    if (multi) {
        // The second number is the height. Without it the line limit stays 0, which means no
        // limit.
        const s3LayoutAttribute* dim = e.find(A::DIM);
        if (dim && dim->count >= 2 && dim->numbers[1] > 0)
            field->setMaxLines(dim->numbers[1]);
        // The server keeps these fields' lines joined by ";": typed or pasted,
        // a ";" starts a new line. The kinds are 24 and 25, the numbers that
        // FUNCTION "DO_OBJECT" and "DO_TABLE" give.
        if (info.m_function == kSemicolonKindObject || info.m_function == kSemicolonKindTable)
            field->setSemicolonMode(true);
    }
    // Set last, when the child record, the limits and the semicolon mode already hold.
    field->setText(e.text(A::TEXT));
    return field;
}

} // namespace

// A height of 3 makes the field multi-line; a height of 1 does so only together with MULTI.
bool s3EditElementIsMultiLine(const s3LayoutElement& e)
{
    const s3LayoutAttribute* dim = e.find(A::DIM);
    return e.has(A::MULTI) || (dim && dim->count >= 2 && dim->numbers[1] > 1);
}

s3IWidget* s3MakeQtEdit(const s3LayoutElement& element, s3IWidget* parent)
{
    return s3EditElementIsMultiLine(element) ? make<s3PlainTextEdit>(element, parent, true)
                                             : make<s3LineEdit>(element, parent, false);
}

s3IWidget* s3MakeNativeEdit(const s3LayoutElement& element, s3IWidget* parent)
{
    return s3EditElementIsMultiLine(element) ? make<s3PlainTextEditWin>(element, parent, true)
                                             : make<s3LineEditWin>(element, parent, false);
}
