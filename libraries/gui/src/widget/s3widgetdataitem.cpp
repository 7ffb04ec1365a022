#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>

#include <shared/id.h>
#include <shared/id_2.h>

namespace {

const QChar kSeparator(0x18);
const QString kItemPrefix = QStringLiteral("CBITEM ");

} // namespace

s3WidgetDataItem::s3WidgetDataItem(const s3String& value, const s3String& tipText, const QColor& textColor,
                                   const QColor& bkgndColor, bool mandatory, int row)
    : m_row(row), m_value(value), m_tipText(tipText), m_textColor(textColor), m_bkgndColor(bkgndColor),
      m_mandatory(mandatory)
{
    splitColumns();
    noteTransparentColors();
}

s3WidgetDataItem::s3WidgetDataItem(const s3String& value, const s3String& tipText, const QColor& textColor,
                                   const QColor& bkgndColor, quint8 keep, bool mandatory, int row)
    : m_row(row), m_value(value), m_tipText(tipText), m_textColor(textColor), m_bkgndColor(bkgndColor),
      m_mandatory(mandatory), m_keep(keep)
{
    splitColumns();
}

namespace {

// The record's colour numbers tell the transparent colour without a look at the colours made of them.
template <class Record>
quint8 keptColours(const Record& record)
{
    return quint8((COLORREF(record.textColor()) == s3TransparentColorRef ? 1 : 0) |
                  (COLORREF(record.bkgndColor()) == s3TransparentColorRef ? 2 : 0));
}

} // namespace

s3WidgetDataItem s3WidgetDataItem::fromRecord(const ID& record, int row)
{
    return s3WidgetDataItem(record.value(), record.tipText(), s3ColorFromColorRef(COLORREF(record.textColor())),
                            s3ColorFromColorRef(COLORREF(record.bkgndColor())), keptColours(record), false, row);
}

s3WidgetDataItem s3WidgetDataItem::fromRecord(const ID_2& record, int row)
{
    return s3WidgetDataItem(record.value(), record.tipText(), s3ColorFromColorRef(COLORREF(record.textColor())),
                            s3ColorFromColorRef(COLORREF(record.bkgndColor())), keptColours(record),
                            record.mandatory(), row);
}

void s3WidgetDataItem::noteTransparentColors()
{
    m_keep = quint8((s3IsTransparentColor(m_textColor) ? KeepText : 0) |
                    (s3IsTransparentColor(m_bkgndColor) ? KeepBkgnd : 0));
}

void s3WidgetDataItem::splitColumns()
{
    if (!m_value.contains(kSeparator))
        return;
    m_columnValues = m_value.split(kSeparator);
    m_value = m_columnValues.takeLast();
    for (QString& part : m_columnValues)
        part.remove(kItemPrefix);
}

s3String s3WidgetDataItem::itemText() const
{
    if (m_columnValues.isEmpty())
        return m_value;
    QString text = kItemPrefix + m_columnValues.join(kSeparator + kItemPrefix);
    text += kSeparator;
    text += m_value;
    return text;
}

void s3WidgetDataItem::dropTransparentColors()
{
    if (s3IsTransparentColor(m_textColor))
        m_textColor = QColor();
    if (s3IsTransparentColor(m_bkgndColor))
        m_bkgndColor = QColor();
    m_keep = 0;
}
