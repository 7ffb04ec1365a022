/*
 * Builds buttons and check boxes from layout elements. Apart from the colour buttons, the public
 * makers pick a concrete class for a shared template, which constructs the widget with an empty
 * rectangle and then sets what the constructor does not take. Selection buttons start from an
 * existing field instead of an element and become its sibling. No state is kept between calls.
 */
#include "widget/button/s3buttonmakers.h"

#include "event/s3inputhandlerbutton.h"
#include "layout/s3layoutelement.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttoncolor.h"
#include "widget/button/s3pushbuttondocumentwin.h"
#include "widget/button/s3pushbuttonlinkwin.h"
#include "widget/s3makersupport.h"

namespace {

// Asks only whether the attribute is there. The two read-only flags are read independently, so an
// element may carry both, one or neither.
bool readOnly(const s3LayoutElement& e)
{
    return e.has(s3LayoutAttr::READONLY);
}

bool readOnlyAendern(const s3LayoutElement& e)
{
    return e.has(s3LayoutAttr::READONLY_AENDERN);
}

// Last step shared by makeButton and makeDocButton. The parent must be the one the button was
// constructed under, because the child record is built from it.
template <class Button>
s3IWidget* finishButton(Button* button, const s3LayoutElement& e, s3IWidget* parent)
{
    button->setChildInfo(s3ChildInfoOfElement(e, parent));
    // SELECTED marks the dialog's default button.
    if (e.has(s3LayoutAttr::SELECTED))
        button->setDefaultButton(true);
    return button;
}

template <class Button>
s3IWidget* makeButton(const s3LayoutElement& e, s3IWidget* parent)
{
    return finishButton(new Button(parent, QRect(), e.text(s3LayoutAttr::TEXT), readOnly(e), readOnlyAendern(e)), e,
                        parent);
}

template <class Button>
s3IWidget* makeDocButton(const s3LayoutElement& e, s3IWidget* parent)
{
    // The layout names no attribute for the further flag of an object's document.
    return finishButton(new Button(parent, QRect(), e.text(s3LayoutAttr::TEXT), readOnly(e), readOnlyAendern(e),
                                   false),
                        e, parent);
}

// Stays apart from finishButton because SELECTED means something else here: it gives the initial
// check mark, not the dialog's default button.
template <class Box>
s3IWidget* makeCheckBox(const s3LayoutElement& e, s3IWidget* parent)
{
    auto* box = new Box(parent, QRect(), e.text(s3LayoutAttr::TEXT), readOnly(e), readOnlyAendern(e));
    box->setChildInfo(s3ChildInfoOfElement(e, parent));
    box->setChecked(e.has(s3LayoutAttr::SELECTED));
    return box;
}

// Returns the concrete type rather than s3IWidget so that the native maker can still change the
// window style. The field must not be null: its parent and its name are both used.
template <class Button>
Button* makeSelectionButton(s3IWidget* field, int type)
{
    auto* button = new Button(field->parentIWidget(), QRect(), s3String(), false, false, false);
    new s3InputHandlerSelectionButton(button, field);
    // A field named "customer" gets a button named "customer_selection".
    button->setName(field->name() + QLatin1String("_selection"));
    button->setButtonType(type);
    // Without the theme's button icons the button says what it does as Windows does.
    if (s3PushButton::buttonTypeIcon(type, s3PushButton::iconSize()).isNull())
        button->setText(s3String("..."));
    // Tab goes from field to field: the button is for the mouse.
    button->qWidget()->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

s3IWidget* s3MakeQtSelectionButton(s3IWidget* field, int type)
{
    return makeSelectionButton<s3PushButton>(field, type);
}

s3IWidget* s3MakeNativeSelectionButton(s3IWidget* field, int type)
{
    s3PushButtonWin* button = makeSelectionButton<s3PushButtonWin>(field, type);
    // The focus policy governs Qt's own tab order; Windows dialog navigation goes by this window
    // style, so it has to be removed as well.
    button->changeStyle(WS_TABSTOP, false);
    return button;
}

s3IWidget* s3MakeQtButton(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeButton<s3PushButton>(element, parent);
}

s3IWidget* s3MakeNativeButton(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeButton<s3PushButtonWin>(element, parent);
}

s3IWidget* s3MakeQtColorButton(const s3LayoutElement&, s3IWidget*)
{
    // Null is the regular answer here, so a caller must test the result before using it.
    return nullptr;
}

s3IWidget* s3MakeNativeColorButton(const s3LayoutElement& element, s3IWidget* parent)
{
    auto* button = new s3PushButtonColor(parent, QRect(), element.text(s3LayoutAttr::TEXT), readOnly(element),
                                         readOnlyAendern(element));
    // The colour button bypasses finishButton, so SELECTED has no effect on it.
    button->setChildInfo(s3ChildInfoOfElement(element, parent));
    return button;
}

s3IWidget* s3MakeQtDocButton(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeDocButton<s3PushButtonDocument>(element, parent);
}

s3IWidget* s3MakeNativeDocButton(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeDocButton<s3PushButtonDocumentWin>(element, parent);
}

s3IWidget* s3MakeQtLinkButton(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeButton<s3PushButtonLink>(element, parent);
}

s3IWidget* s3MakeNativeLinkButton(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeButton<s3PushButtonLinkWin>(element, parent);
}

s3IWidget* s3MakeQtCheckBox(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeCheckBox<s3CheckBox>(element, parent);
}

s3IWidget* s3MakeNativeCheckBox(const s3LayoutElement& element, s3IWidget* parent)
{
    return makeCheckBox<s3CheckBoxWin>(element, parent);
}
