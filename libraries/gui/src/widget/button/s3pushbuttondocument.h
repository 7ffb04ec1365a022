#pragma once

// The document button of a field that refers to a document: "documentnew"
// while the field is empty, "documentopen" once it holds a reference; it stays
// enabled on a read-only field, since a document can be opened from there.
// The template holds what both looks share.
#include "widget/button/s3pushbutton.h"
#include "widget/s3widgetdataitem.h"

template <class Base>
class s3DocumentButtonOf : public Base
{
public:
    // flag: the layout flag that goes unchanged to the input handler.
    s3DocumentButtonOf(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly,
                       bool readOnlyAendern, bool flag)
        : Base(parent, geometry, text, false, false, false)
    {
        s3MakeControlHandler(s3ControlHandler::DocumentButton, this, s3ScreenFontDescriptor(), readOnly,
                             readOnlyAendern, flag, Base::childInfo());
        readOnlyChanged();
        Base::setButtonType(s3PushButton::DocumentNew);
    }

    void setWidgetData(const s3WidgetDataItem& data) override
    {
        Base::setTipText(data.tipText());
        Base::setButtonType(data.value().isEmpty() ? s3PushButton::DocumentNew : s3PushButton::DocumentOpen);
    }
    void readOnlyChanged() override { Base::setEnabled(true); }
};

class s3PushButtonDocument : public s3DocumentButtonOf<s3PushButton>
{
public:
    using s3DocumentButtonOf::s3DocumentButtonOf;
};
