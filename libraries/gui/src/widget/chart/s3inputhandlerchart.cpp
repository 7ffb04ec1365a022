/*
 * Hands the pane handler the dialog font and, as its value text, the chart's change text, or an
 * empty text without a chart.
 */
#include "widget/chart/s3inputhandlerchart.h"

#include "gdi/s3reffontdescriptor.h"
#include "widget/chart/s3chart.h"

s3InputHandlerChart::s3InputHandlerChart(s3Chart* chart)
    : s3InputHandlerPane(chart, s3RefFontDescriptor::find(s3Literal("font_dlg")), false, false), m_chart(chart)
{
}

s3InputHandlerChart::~s3InputHandlerChart() = default;

s3String s3InputHandlerChart::text() const
{
    return m_chart ? m_chart->changeText() : s3String();
}
