#pragma once

// The input handler of a chart pane: the pane's keys, clicks and context menu
// follow the pane handler's rules; its value text is the text of the chart's
// last value change, which the screen sends with the ChartChanged event.
#include "event/s3inputhandlerbase.h"

class s3Chart;

class s3InputHandlerChart : public s3InputHandlerPane
{
    Q_OBJECT
public:
    explicit s3InputHandlerChart(s3Chart* chart);
    ~s3InputHandlerChart() override;

    s3String text() const override;

private:
    s3Chart* m_chart;
};
