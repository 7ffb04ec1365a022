#pragma once

// The chart control: a COM-shaped control registered under the chart class
// id. It keeps every property set on it, answers hit tests and pixel/value
// conversions, and raises the mouse events of its event interface to the
// connected sinks; its ids, events, commands and colours are here.
#include "widget/chart/s3chartdata.h"

#include <platform/s3com.h>

#include <core/s3string.h>

#include <QColor>
#include <QPoint>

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
class QMenu;
class QTableWidget;
class QToolBar;

// The chart control as the pane and its host see it. Its drawing lives in the
// chart library (libraries/gui/chart), which links Qt Charts and Qt Data
// Visualization: programs link it and have the control from the start; winvyx
// loads it as the module beside itself when the first chart is made, so that
// start-up does without those libraries.
class s3ChartControl : public s3ComObject
{
public:
    // Shows a chart data set; clear() shows none (type NONE) and draws anew.
    virtual void clear() = 0;
    virtual void load(const s3ChartData& data) = 0;
    virtual const s3ChartData& data() const = 0;
    // The native look draws as the classic chart control, the Qt look with
    // the Qt Charts light theme.
    virtual void setNativeLook(bool native) = 0;
    virtual void setBackground(const QColor& color) = 0;

    // A value and start value of the control's tables; writes redraw.
    double value(int series, int point) const { return data().value(series, point); }
    double startValue(int series, int point) const { return data().startValue(series, point); }
    virtual void setValues(int series, int point, double start, double value) = 0;
    int pointCount() const { return data().tablePoints; }

    // The control's hit test at a client pixel: the hit code (4 on a point),
    // the control's series and point, or -1 each.
    virtual int hitTest(const QPoint& pixel, int* series, int* point) const = 0;
    // Client pixel to the chart's X and Y values and back; false when the
    // pixel lies off the plot or the chart has no axes.
    virtual bool pixelToValue(const QPoint& pixel, double* x, double* y) const = 0;
    virtual bool valueToPixel(double x, double y, QPoint* pixel) const = 0;
    // Bar thickness of Gantt bars in percent of a row.
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;

    // Mouse input from the view, raised as the control's events.
    virtual void mouseEvent(int dispId, const QPoint& pixel) = 0;
    // The host took over dragging (drag capture on).
    bool dragCapture() const { return property(QStringLiteral("MouseCapture")).toBool(); }
    // The tip of the last GetTip: text and whether the host gave it.
    virtual QString lastTip() const = 0;

    QVariant property(const QString& name) const;

    // The tool bar: shown at all, and per command whether it runs, whether
    // its button shows, which command its button runs and its style value.
    virtual void setToolbarVisible(bool on) = 0;
    virtual void setCommandEnabled(int command, bool on) = 0;
    virtual void setButtonVisible(int command, bool on) = 0;
    virtual void setButtonCommand(int button, int command) = 0;
    virtual void setCommandStyle(int command, int style) = 0;
    virtual bool commandEnabled(int command) const = 0;
    virtual QToolBar* toolbar() const = 0;
    // The tool bar action of a button; null for a command without one.
    virtual QAction* buttonAction(int command) const = 0;
    // The menu that the last command with a menu opened; null when none is open.
    virtual QMenu* openMenu() const = 0;
    // Runs a command as a click on its button does; false when it is disabled.
    virtual bool runCommand(int command) = 0;
    // Whether dragging the mouse zooms into the chart (the zoom command).
    virtual bool zooming() const = 0;
    // The value grid that the data editor command shows; null until then.
    virtual QTableWidget* dataGrid() const = 0;
    // Each shown button takes the first letter of its text that the window
    // does not use already (`taken`: the letters of its menu bar and other
    // controls), so that Alt with it runs the button.
    virtual void setToolbarLetters(const QString& taken) = 0;
    // Whether the chart shows its 3D view now (OpenGL renders and the kind
    // and options have a 3D form).
    virtual bool threeDShown() const = 0;
    // The colour a series shows (point -1), or a point where points have
    // colours of their own (pie slices, points coloured by the file).
    virtual QColor shownColor(int series, int point) const = 0;

protected:
    s3ChartControl() : s3ComObject(s3ChartAutomationId(), s3ChartEventsId()) {}
    ~s3ChartControl() override = default;
};

// Registers the control's class. The chart library defines it and runs it as
// it loads (a program that links the library, or the module winvyx loads).
void s3RegisterChartControl();

// How a program without the chart library brings it in: the loader runs once,
// when the first chart finds the control's class unregistered.
using s3ChartControlLoader = bool (*)(s3String& reason);
void s3SetChartControlLoader(s3ChartControlLoader loader);
// Runs the loader (the first time only); true when the library came in, else
// false with the reason.
bool s3LoadChartControl(s3String& reason);
// winvyx's loader: the module "libwinvyxchart.so" beside the program.
bool s3LoadChartModule(s3String& reason);

// A COLORREF as the control reads it: palette entries (flag 0x01000000) from
// the control's palette of 16 colours.
QColor s3ChartColor(std::uint32_t colorRef);
