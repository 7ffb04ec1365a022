#pragma once

// The chart control: a COM-shaped control registered under the chart class
// id, drawing a chart data set with Qt Charts (the 2D kinds), with Qt Data
// Visualization (surface, contour and the 3D bar kinds, where OpenGL renders)
// and on the chart's own scene (Gantt bars, drag preview). It keeps every
// property set on it, answers hit tests and pixel/value conversions, and
// raises the mouse events of its event interface to the connected sinks.
#include "widget/chart/s3chartdata.h"

#include <platform/s3com.h>

#include <QMenu>
#include <QPointer>
#include <QWidget>

class s3ChartView;

// Ids of the chart control's class, automation and event interfaces.
const CLSID& s3ChartClassId();
const IID& s3ChartAutomationId();
const IID& s3ChartEventsId();

// Event dispatch ids of the control's event interface.
namespace s3ChartEvent {
enum : int { LButtonDblClk = 1,
             RButtonDown = 2,
             ChangeValue = 3,
             ChangeType = 14,
             LButtonDown = 22,
             LButtonUp = 23,
             MouseMoving = 25,
             GetTip = 31 };
constexpr int HitPoint = 4; // a hit test resting on a data point
} // namespace s3ChartEvent

// The control's commands; most have a button in its tool bar.
namespace s3ChartCommand {
enum : int { Copy = 0x7300,
             ThreeDButton = 0x7302,
             ThreeD = 0x7303,
             Print = 0x7306,
             Cluster = 0x7307,
             Zoom = 0x7308,
             Options = 0x730B,
             DataEditor = 0x7311,
             SeriesLegend = 0x7318,
             Tools = 0x7319,
             Color = 0x731B,
             Gallery = 0x733A };
}

class QAction;
class QStackedLayout;
class QTableWidget;
class QToolBar;

class s3ChartControl : public s3ComObject
{
public:
    explicit s3ChartControl(QWidget* parent);

    // Registers the control's class (once per process).
    static void registerClass();

    QWidget* widget() const override;
    HRESULT putProperty(const QString& name, const QVariant& value) override;

    // Clears the chart (type NONE, no data) and draws it anew.
    void clear();
    // Shows a chart data set.
    void load(const s3ChartData& data);
    const s3ChartData& data() const { return m_data; }
    // The native look draws as the classic chart control, the Qt look with
    // the Qt Charts light theme.
    void setNativeLook(bool native);
    void setBackground(const QColor& color);

    // A value and start value of the control's tables; writes redraw.
    double value(int series, int point) const { return m_data.value(series, point); }
    double startValue(int series, int point) const { return m_data.startValue(series, point); }
    void setValues(int series, int point, double start, double value);
    int pointCount() const { return m_data.tablePoints; }

    // The control's hit test at a client pixel: the hit code (4 on a point),
    // the control's series and point, or -1 each.
    int hitTest(const QPoint& pixel, int* series, int* point) const;
    // Client pixel to the chart's X and Y values and back; false when the
    // pixel lies off the plot or the chart has no axes.
    bool pixelToValue(const QPoint& pixel, double* x, double* y) const;
    bool valueToPixel(double x, double y, QPoint* pixel) const;
    // Bar thickness of Gantt bars in percent of a row.
    int volume() const { return m_volume; }
    void setVolume(int volume);

    // Mouse input from the view, raised as the control's events.
    void mouseEvent(int dispId, const QPoint& pixel);
    // The host took over dragging (drag capture on).
    bool dragCapture() const { return property(QStringLiteral("MouseCapture")).toBool(); }
    // The tip of the last GetTip: text and whether the host gave it.
    QString lastTip() const { return m_tip; }

    QVariant property(const QString& name) const;

    // The tool bar: shown at all, and per command whether it runs, whether
    // its button shows, which command its button runs and its style value.
    void setToolbarVisible(bool on);
    void setCommandEnabled(int command, bool on);
    void setButtonVisible(int command, bool on);
    void setButtonCommand(int button, int command);
    void setCommandStyle(int command, int style);
    bool commandEnabled(int command) const;
    QToolBar* toolbar() const { return m_toolbar; }
    // The tool bar action of a button; null for a command without one.
    QAction* buttonAction(int command) const;
    // The menu that the last command with a menu opened; null when none is open.
    QMenu* openMenu() const;
    // Runs a command as a click on its button does; false when it is disabled.
    bool runCommand(int command);
    // Whether dragging the mouse zooms into the chart (the zoom command).
    bool zooming() const { return m_zooming; }
    // The value grid that the data editor command shows; null until then.
    QTableWidget* dataGrid() const { return m_grid; }

protected:
    ~s3ChartControl() override;

private:
    void rebuild();
    void buildToolbar();
    void showMenu(int command);
    void showContextMenu(const QPoint& pixel);
    void setGallery(const s3ChartTypeInfo& type);
    void fillDataGrid();
    friend class s3ChartView;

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

// A COLORREF as the control reads it: palette entries (flag 0x01000000) from
// the control's palette of 16 colours.
QColor s3ChartColor(std::uint32_t colorRef);
