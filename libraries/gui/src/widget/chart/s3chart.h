#pragma once

// The chart pane of a layout chart item, so far without its chart control:
// it takes part in the screen like every pane (its input handler, its record
// with the screen's model) and turns a dragged point into a change text that
// the window sends as a ChartChanged event. Loading chart data needs the
// control; until it is hosted the pane shows no chart and holds no points.
#include "widget/s3pane.h"

class s3Chart : public s3Pane
{
    Q_OBJECT
public:
    // The pane runs in the parent's look.
    s3Chart(s3IWidget* parent, const QRect& geometry);
    ~s3Chart() override;

    // What the chart's input handler reports as the pane's value.
    s3String changeText() const { return m_changeText; }

    bool isDragging() const { return m_dragging; }
    void setDragging(bool on) { m_dragging = on; }
    // The texts of one point; empty while no data is loaded.
    s3String pointId(int series, int point) const;
    s3String seriesId(int series) const;
    // A drag of a point ended: a real change becomes the change text and the
    // window tells the screen.
    void doDrop(int series, int point, double oldStart, double oldValue, int toRow, double newStart, double newValue);

private:
    s3String m_changeText;
    bool m_dragging = false;
};
