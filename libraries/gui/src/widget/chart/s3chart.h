#pragma once

// The chart pane of a layout chart item. It hosts the chart control (created
// by class id through the control host, s3ChartContainer), fills it from the
// chart data file the server sends, and turns a point (or, in a Gantt chart,
// a bar) that the user drags into a change text that the window sends as a
// ChartChanged event. Without the control the pane stays empty and every
// fill answers with the message built when it was missing.
#include "layout/makers/s3hostpane.h"

#include <cstdint>

class s3ChartContainer;
class s3ChartControl;
struct s3ChartData;
class s3LayoutElement;
class s3BuildContext;

class s3Chart : public s3HostPane
{
    Q_OBJECT
public:
    // The pane runs in the parent's look.
    s3Chart(s3IWidget* parent, const QRect& geometry);
    ~s3Chart() override;

    // Clears the chart unless it shows the data loaded for `row`; -2 always clears.
    bool resetChart(int row);
    // Reads a chart data file and shows it; false with `errorText` on a fault.
    bool fillChartFromFile(const QString& text, int row, QString& errorText);
    // The control's automation object; null when it could not be created.
    s3ChartControl* chartControl() const { return m_chart; }
    QString errorText() const { return m_errorText; }

    // What the chart's input handler reports as the pane's value.
    s3String changeText() const { return m_changeText; }

    int changeMode() const { return m_changeMode; }
    bool isDragging() const { return m_dragging; }
    void setDragging(bool on) { m_dragging = on; }
    bool contextMenuAllowed() const { return m_contextMenuAllowed; }
    // The two values of the control's point; none each without a control.
    void pointValues(int series, int point, double* start, double* value) const;
    // The texts of one point (control numbering); empty where none was given.
    s3String pointTip(int series, int point) const;
    s3String pointData(int series, int point) const;
    s3String pointId(int series, int point) const;
    s3String seriesId(int series) const;
    // Runs the point's data text as a command.
    void pointDoubleClicked(int series, int point);
    // The Gantt bar shown where a dragged bar would land.
    void showDragPreview(int row, double startValue, double value);
    void hideDragPreview();
    // A drag of a point ended: a real change becomes the change text and the
    // window tells the screen.
    void doDrop(int series, int point, double oldStart, double oldValue, int toRow, double newStart, double newValue);
    // Gantt bars about ten pixels thick.
    void updateVolume();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Escape ends a drag before the key goes on to the screen.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isGantt() const;
    // The display options of the loaded chart as its control shows them.
    struct Options
    {
        bool threeD = false, clustered = false, pointLabels = false, pointLegend = false, seriesLegend = false,
             shadow = false;
        int gridX = 0;
    };
    Options shownOptions() const;
    // Gives a chart read from a file the display options remembered for its type.
    void applyTypeOptions(s3ChartData& data) const;
    // Keeps what the user changed in the control since the chart was loaded
    // as the choice for charts of its type.
    void rememberTypeOptions();
    void setupToolbar(const s3ChartData& data);
    // The Alt letters of the pane's window that its tool bar leaves alone.
    QString takenLetters() const;
    // The data's series and point of the control's (swapped in Gantt charts),
    // and the flat index of the point; -1 when there is none.
    int flatPoint(int series, int point) const;
    int limitRow(int row) const;
    void buildErrorText();

    s3ChartContainer* m_container = nullptr;
    s3ChartControl* m_chart = nullptr;
    QString m_errorText;
    QVector<int> m_seriesStart;
    int m_pointCount = 0;
    QStringList m_seriesIds, m_pointTips, m_pointData, m_pointIds;
    int m_loadedRow = -2;
    int m_changeMode = 0;
    bool m_dragging = false;
    int m_previewRow = -1;
    s3String m_changeText;
    bool m_contextMenuAllowed = true;
    // The display options per chart type, kept while the pane lives: each
    // mask holds the type bits of the types that show the option.
    struct TypeOptions
    {
        std::uint32_t threeD, horizontal, clustered, pointLabels, pointLegend, seriesLegend, gridBands, gridLines,
            shadow;
    };
    TypeOptions m_typeOptions;
    std::uint32_t m_typeBit = 0;
    Options m_applied; // as loaded, to tell the user's changes
};

// The generator's maker of chart panes (both looks).
s3IWidget* s3MakeChartPane(const s3LayoutElement& element, s3BuildContext& ctx);
