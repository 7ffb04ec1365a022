#pragma once

// The chart control's drawing: a chart data set with Qt Charts (the 2D kinds),
// with Qt Data Visualization (surface, contour and the 3D bar kinds, where
// OpenGL renders) and on the chart's own scene (Gantt bars, drag preview),
// under a tool bar of the control's commands. The client creates it by class
// id only (s3RegisterChartControl registers the class).
#include "widget/chart/s3chartcontrol.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <map>

class QLabel;
class QStackedLayout;
class s3ChartView;
class s3ThreeDInput;
namespace QtDataVisualization {
class Q3DBars;
class Q3DSurface;
} // namespace QtDataVisualization

class s3QtChartControl final : public s3ChartControl
{
public:
    explicit s3QtChartControl(QWidget* parent);

    QWidget* widget() const override;
    HRESULT putProperty(const QString& name, const QVariant& value) override;

    void clear() override;
    void load(const s3ChartData& data) override;
    const s3ChartData& data() const override { return m_data; }
    void setNativeLook(bool native) override;
    void setBackground(const QColor& color) override;
    void setValues(int series, int point, double start, double value) override;

    int hitTest(const QPoint& pixel, int* series, int* point) const override;
    bool pixelToValue(const QPoint& pixel, double* x, double* y) const override;
    bool valueToPixel(double x, double y, QPoint* pixel) const override;
    int volume() const override { return m_volume; }
    void setVolume(int volume) override;

    void mouseEvent(int dispId, const QPoint& pixel) override;
    QString lastTip() const override { return m_tip; }

    void setToolbarVisible(bool on) override;
    void setCommandEnabled(int command, bool on) override;
    void setButtonVisible(int command, bool on) override;
    void setButtonCommand(int button, int command) override;
    void setCommandStyle(int command, int style) override;
    bool commandEnabled(int command) const override;
    QToolBar* toolbar() const override { return m_toolbar; }
    QAction* buttonAction(int command) const override;
    QMenu* openMenu() const override;
    bool runCommand(int command) override;
    bool zooming() const override { return m_zooming; }
    QTableWidget* dataGrid() const override { return m_grid; }
    void setToolbarLetters(const QString& taken) override;
    bool threeDShown() const override;
    QColor shownColor(int series, int point) const override;

protected:
    ~s3QtChartControl() override;

private:
    void rebuild();
    void buildToolbar();
    // What each button and menu entry offers follows what the chart shows:
    // a choice that would change nothing there is grey.
    void updateButtons();
    // Whether a command runs and changes what the chart shows now.
    bool offers(int command) const;
    void showMenu(int command);
    void showContextMenu(const QPoint& pixel);
    void setGallery(const s3ChartTypeInfo& type);
    // The colour chosen in the colour menu, for the series (or, where the
    // points have colours of their own, the point) clicked last.
    void chooseColor(std::uint32_t color);
    void fillDataGrid();
    // The 3D view: its title, graph and legends, made once and kept, so that
    // a change of the chart changes the graph and its labels stay.
    void makeThreeDPage();
    // The graph of the chart's kind, made when it first shows, in front.
    void showGraph(bool surface);
    void showThreeD();
    void fitThreeDFont();
    friend class s3ChartView;
    friend class s3ThreeDInput;

    struct Command
    {
        QAction* action = nullptr;
        int runs = 0; // the command its button runs
        bool enabled = true, visible = true;
    };
    std::map<int, Command> m_commands;
    QToolBar* m_toolbar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QTableWidget* m_grid = nullptr;
    QPointer<QMenu> m_menu;
    bool m_toolbarOn = false;
    bool m_zooming = false;
    int m_selectedSeries = 0, m_selectedPoint = 0;
    QString m_takenLetters; // the window's own letters, which the buttons leave

    s3ChartData m_data;
    QPointer<s3ChartView> m_view;
    // The colours the chart shows, per series and per point (slices), as drawn.
    QVector<QColor> m_seriesColors, m_pointColors;
    QWidget* m_threeDPage = nullptr; // title, graph and legends, when OpenGL renders
    QLabel* m_threeDTitle = nullptr;
    QLabel* m_threeDSeriesLegend = nullptr;
    QLabel* m_threeDPointLegend = nullptr;
    QStackedLayout* m_graphs = nullptr;
    QtDataVisualization::Q3DBars* m_bars = nullptr;
    QtDataVisualization::Q3DSurface* m_surfaceGraph = nullptr;
    QWidget* m_barsView = nullptr;
    QWidget* m_surfaceView = nullptr;
    bool m_native = true;
    QColor m_background = Qt::white;
    int m_volume = 75;
    int m_dragSeries = -1, m_dragPoint = -1;
    QString m_tip;
};
