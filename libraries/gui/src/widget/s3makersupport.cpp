/*
 * Translates the attributes of a layout element into the values a control is made with. The child
 * record combines the element's own data with the event model found through the parent's document
 * window. Absent attributes yield neutral values instead of errors.
 */
#include "widget/s3makersupport.h"

#include "event/s3func.h"

#include "frame/s3docwindow.h"
#include "layout/s3layoutelement.h"
#include "widget/s3iwidget.h"

s3ChildInfo s3ChildInfoOfElement(const s3LayoutElement& element, s3IWidget* parent)
{
    s3ChildInfo info;
    info.m_function = s3String2s3Func(element.text(s3LayoutAttr::FUNCTION));
    info.m_name = element.name();
    // An element without an ID gets -1.
    info.m_s3Item.m_s3ID = element.number(s3LayoutAttr::ID, -1);
    info.m_s3Item.m_s3Type = element.text(s3LayoutAttr::TYPE);
    info.m_s3Item.m_flags = quint32(element.number(s3LayoutAttr::FLAGS, 0));
    info.m_s3Item.m_isTableItem = element.has(s3LayoutAttr::TABLEITEM);
    // Without a document window above the parent, the record's event model stays as constructed.
    if (s3DocWindow* frame = s3DocWindowOfWidget(parent))
        info.m_eventModel = frame->eventModel();
    return info;
}

bool s3ElementNamesChild(const s3LayoutElement& element)
{
    return element.has(s3LayoutAttr::ID) || !element.name().isEmpty();
}

Qt::Alignment s3ElementAlignment(const s3LayoutElement& element)
{
    Qt::Alignment align;
    // The first match wins, so CENTER beats RIGHT and LEFT; it also centres vertically.
    if (element.has(s3LayoutAttr::CENTER))
        align = Qt::AlignCenter;
    else if (element.has(s3LayoutAttr::HCENTER))
        align = Qt::AlignHCenter;
    else if (element.has(s3LayoutAttr::RIGHT))
        align = Qt::AlignRight;
    else if (element.has(s3LayoutAttr::LEFT))
        align = Qt::AlignLeft;
    const s3String v = element.text(s3LayoutAttr::VALIGN);
    if (v == QLatin1String("TOP"))
        align |= Qt::AlignTop;
    else if (v == QLatin1String("BOTTOM"))
        align |= Qt::AlignBottom;
    else if (v == QLatin1String("CENTER"))
        align |= Qt::AlignVCenter;
    return align;
}

QColor s3ElementColor(const s3LayoutElement& element)
{
    const s3LayoutAttribute* c = element.find(s3LayoutAttr::COLOR);
    // A colour given as text or with fewer than three numbers counts as none.
    if (!c || c->valueKind != s3LayoutAttribute::Numbers || c->count < 3)
        return QColor();
    // Clamping keeps the colour valid: (300, -5, 128) becomes (255, 0, 128).
    return QColor(qBound(0, c->numbers[0], 255), qBound(0, c->numbers[1], 255), qBound(0, c->numbers[2], 255));
}
