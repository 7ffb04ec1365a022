#pragma once

// The link button beside a field that holds a link: it shows the icon "link"
// and keeps the link the controller set, which its input handler reports as
// the widget's value. The template holds what both looks share.
#include "widget/button/s3pushbutton.h"
#include "widget/s3widgetdataitem.h"

template <class Base>
class s3LinkButtonOf : public Base
{
public:
    s3LinkButtonOf(s3IWidget* parent, const QRect& geometry, const s3String& text, bool readOnly, bool readOnlyAendern)
        : Base(parent, geometry, text, false, false, false)
    {
        s3MakeControlHandler(s3ControlHandler::LinkButton, this, s3ScreenFontDescriptor(), readOnly, readOnlyAendern,
                             false, Base::childInfo());
        Base::setButtonType(s3PushButton::Link);
    }

    s3String link() const { return m_link; }
    void setWidgetData(const s3WidgetDataItem& data) override
    {
        Base::setTipText(data.tipText());
        m_link = data.value();
    }

private:
    s3String m_link;
};

class s3PushButtonLink : public s3LinkButtonOf<s3PushButton>
{
public:
    using s3LinkButtonOf::s3LinkButtonOf;
};
