/*
 * Holds a widget's value, tip, colours and position, and keeps two facts derived from them:
 * whether the value has line ends and which colours are transparent. Each constructor with
 * arguments moves the texts in and splits the value into columns. The public one then tests the
 * colours, while the record factories hand in flags worked out from the raw colour numbers.
 * itemText() leads back from the columns to the single text. The derived facts are stored, so code
 * that changes the value or a colour has to renew them.
 */
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>

#include <shared/id.h>
#include <shared/id_2.h>

#include <utility>

namespace {

const QChar kSeparator(0x18);
const QString kItemPrefix = QStringLiteral("CBITEM ");

} // namespace

s3WidgetDataItem::s3WidgetDataItem(s3String value, s3String tipText, const QColor& textColor,
                                   const QColor& bkgndColor, bool mandatory, int row)
    : m_row(row), m_value(std::move(value)), m_tipText(std::move(tipText)), m_textColor(textColor), m_bkgndColor(bkgndColor),
      m_mandatory(mandatory)
{
    splitColumns();
    noteTransparentColors();
}

s3WidgetDataItem::s3WidgetDataItem(s3String value, s3String tipText, const QColor& textColor,
                                   const QColor& bkgndColor, quint8 keep, bool mandatory, int row)
    : m_row(row), m_value(std::move(value)), m_tipText(std::move(tipText)), m_textColor(textColor), m_bkgndColor(bkgndColor),
      m_mandatory(mandatory), m_keep(keep)
{
    // The flags come ready in keep, so the colours are not tested again.
    splitColumns();
}

namespace {

// The record's colour numbers tell the transparent colour without a look at the colours made of them.
template <class Record>
quint8 keptColours(const Record& record)
{
    // The bits 1 and 2 must equal KeepText and KeepBkgnd, which are private to the class and
    // cannot be named here. Two transparent colours give 3.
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

namespace {

// Whether a text holds LF or CR.
bool hasLineEnd(const QChar* c, const QChar* end)
{
    for (; c != end; ++c)
        if (*c == QLatin1Char('\n') || *c == QLatin1Char('\r'))
            return true;
    return false;
}

} // namespace

void s3WidgetDataItem::splitColumns()
{
    // Line ends and the column separator are units below a space, which
    // values seldom hold: one pass without branches finds the lowest unit,
    // and only a value with a low one is looked at closer.
    const QChar* const begin = m_value.constData();
    const QChar* const end = begin + m_value.size();
    ushort lowest = 0xFFFF;
    for (const QChar* c = begin; c != end; ++c)
        lowest = c->unicode() < lowest ? c->unicode() : lowest;
    // LF is 10, CR 13 and the separator 24, so a value whose lowest unit is a space (32) leaves
    // here without columns and with m_lineEnds false. So does an empty value, as lowest is still
    // 0xFFFF.
    if (lowest > kSeparator.unicode())
        return;
    if (m_value.contains(kSeparator)) {
        m_columnValues = m_value.split(kSeparator);
        // The part after the last separator is the value. The parts "CBITEM A", "CBITEM B" and "C"
        // become the columns A and B and the value C. This comes before the line-end test, which
        // is thus about the value alone.
        m_value = m_columnValues.takeLast();
        for (QString& part : m_columnValues)
            part.remove(kItemPrefix);
    }
    m_lineEnds = hasLineEnd(m_value.constData(), m_value.constData() + m_value.size());
}

s3String s3WidgetDataItem::itemText() const
{
    if (m_columnValues.isEmpty())
        return m_value;
    // join() puts the prefix only between columns, so the first one gets it by hand. The value
    // follows its separator without a prefix, as splitColumns() expects it.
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
    // A flag left set would make the widget keep its old colour although the colour here now asks
    // for the default.
    m_keep = 0;
}
