#pragma once

// The chart test windows "s3ChartContainer - Test": a fixed Gantt sample
// drawn straight through the chart control, and a chart filled from a chart
// data file the developer names.

#include <core/s3string.h>

class s3Chart;
class s3DocWindow;
class s3EventModel;
struct s3ChartData;

// The Gantt sample: two rows, five bars each (the last of row 0 empty), on a
// day axis from base day 36002 to 36366, one label every 30 days.
s3ChartData s3TestGanttData();
// Each opens a new native test window and returns it; the window frees
// itself when closed.
s3DocWindow* s3TestChartGantt();
// Errors of opening, reading or interpreting the file show in the box
// "CHART_TEST_ERROR" over the console.
s3DocWindow* s3TestChartFromFile(s3EventModel* console, const s3String& fileName);
// The chart pane of a test window; null for any other window.
s3Chart* s3TestChartPane(s3DocWindow* window);
