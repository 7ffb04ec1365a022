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

class QStackedLayout;
class s3ChartView;
class s3ThreeDInput;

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

protected:
    ~s3QtChartControl() override;

private:
    void rebuild();
    void buildToolbar();
    void showMenu(int command);
    void showContextMenu(const QPoint& pixel);
    void setGallery(const s3ChartTypeInfo& type);
    void fillDataGrid();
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
    int m_selectedSeries = 0;

    s3ChartData m_data;
    QPointer<s3ChartView> m_view;
    QPointer<QWidget> m_surface; // the 3D view, when OpenGL renders
    bool m_native = true;
    QColor m_background = Qt::white;
    int m_volume = 75;
    int m_dragSeries = -1, m_dragPoint = -1;
    QString m_tip;
};
