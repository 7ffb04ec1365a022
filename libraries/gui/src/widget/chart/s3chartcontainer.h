#pragma once

// The host of the chart control: it creates the control by class id inside
// the pane, keeps its automation object, and connects an event target that
// turns the control's mouse events into the pane's behaviour: double-click
// commands, context menu suppression, tips from the chart data, and the drag
// of a point (or a Gantt bar) that ends in the pane's doDrop.
#include <platform/s3com.h>

#include <QPoint>

class QWidget;
class s3Chart;
class s3ChartControl;
class s3ChartContainerEventTarget;

class s3ChartContainer
{
public:
    s3ChartContainer();
    ~s3ChartContainer();

    // Creates the control in `owner`; false when it cannot be created or its
    // events cannot be connected.
    bool createContainer(s3Chart* owner);
    s3ChartControl* chart() const { return m_chart; }
    QWidget* widget() const;
    void closeControl();
    // Escape ends a drag; the key goes on (always false).
    bool keyDown(int key);
    HRESULT lastResult() const { return m_lastResult; }

private:
    s3ChartControl* m_chart = nullptr;
    s3ChartContainerEventTarget* m_target = nullptr;
    DWORD m_cookie = 0;
    HRESULT m_lastResult = S_OK;
};
