#pragma once

// The chart data file: the text in which the server describes one chart, one
// keyword line after another. s3ReadChartData reads it into s3ChartData, the
// whole chart as the chart control shows it (type, axes, options, series and
// their points, and the value tables laid out as the control keeps them).
// The text is outside input: every fault ends in an error text, never in a
// read or write outside what the file gave.
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace s3ChartKind {
// The control's gallery codes of the chart types.
enum Gallery : int {
    Lines = 1,
    Bar = 2,
    Curve = 3,
    Scatter = 4,
    Pie = 5,
    Area = 6,
    Pareto = 7,
    Step = 8,
    HighLowClose = 9,
    Surface = 10,
    Radar = 11,
    Cube = 12,
    Doughnut = 13,
    Pyramid = 14,
    Bubble = 15,
    OpenHighLowClose = 16,
    Candlestick = 17,
    Contour = 18,
    CurveArea = 19,
    Gantt = 20,
};
} // namespace s3ChartKind

// A point, a series or an axis value that shows nothing.
constexpr double s3ChartNoValue = 1e308;

struct s3ChartTypeInfo
{
    const char* name;
    int gallery;
    std::uint32_t bit;
};
// The type of a name in any case; null for an unknown name.
const s3ChartTypeInfo* s3FindChartType(const QString& name);
// The marker code of a name (exact), -1 for an unknown name.
int s3ChartMarkerCode(const QString& name);

struct s3ChartAxis
{
    QString title;
    QStringList labels; // MARKERX / MARKERY in file order
    int format = 0;     // 0 none, 1..8 the named formats
    QString formatText; // any other format text
    int decimals = 0;
    int angle = 0;
    bool minMaxSet = false;
    double min = 0, max = 0;
    double step = 0, minorStep = 0;
    int minorStepSetting = 0; // 2 once a minor step is given
    bool minorGrid = false;
    bool twoLevels = false;
    double scrollFrom = 0, scrollTo = 0;
};

struct s3ChartSeriesInfo
{
    QString name;
    int lineWidth = 0;
    QString typeName; // empty: the chart's type
    std::uint32_t color = 0;
    bool hasColor = false;
    QString id;
    QString marker; // empty: the chart's marker
    int firstPoint = 0;
    int pointCount = 0;
};

struct s3ChartPointInfo
{
    double start = s3ChartNoValue, x = s3ChartNoValue, value = s3ChartNoValue;
    double y1 = s3ChartNoValue, y2 = s3ChartNoValue, y3 = s3ChartNoValue;
    std::uint32_t color = 0;
    bool hasColor = false;
};

Q_DECLARE_TYPEINFO(s3ChartPointInfo, Q_PRIMITIVE_TYPE);

struct s3ChartConstantLine
{
    double value = 0;
    int axis = 0; // 2 the X axis, 0 the Y axis
    QString title;
    int lineWidth = 1;
    std::uint32_t color = 0;
};

struct s3ChartStripe
{
    double from = 0, to = 0;
    int axis = 0;
    std::uint32_t color = 0xDEDEDE;
};

struct s3ChartData
{
    QString typeName = QStringLiteral("NONE");
    int gallery = s3ChartKind::Bar;
    std::uint32_t typeBit = 0;
    QString title;
    s3ChartAxis axisX, axisY;
    int marker = 0;
    bool legend = true;
    int changeMode = 0;         // Gantt: 0 none, 1 one dimension, 2 all
    bool valueDragging = false; // other types: the control drags values itself
    bool contextMenu = true;
    bool toolbar = true;
    QVector<int> hiddenCommands; // toolbar buttons hidden by TOOLBAR
    int stacking = 0;
    bool clustered = false;
    bool options = false;
    int threeD = -1; // -1 as the type remembers, else 0 or 1
    bool hasBackColor = false;
    std::uint32_t backColor = 0;
    QString picture;

    QVector<s3ChartSeriesInfo> series;
    QVector<s3ChartPointInfo> points; // flat, in file order
    // The points' texts, each list empty when no point has one, else one entry per point.
    QStringList pointTips, pointData, pointIds;
    bool pointColorsGiven = false, seriesColorsGiven = false;
    QVector<s3ChartConstantLine> constants;
    QVector<s3ChartStripe> stripes;

    // The control's value tables (series-major: entry s * points + p).
    int tableSeries = 0, tablePoints = 0;
    QVector<double> values, startValues, xValues;
    QVector<std::uint32_t> colors; // per point when colorsPerPoint, else per series
    bool colorsPerPoint = false;
    QStringList seriesLegend; // series legend texts (two or more series)
    bool pointLegend = false, seriesLegendOn = false;

    // The display options that the chart pane keeps per chart type.
    bool horizontal = false;  // bars lie along the X direction, the categories down the side
    bool pointLabels = false; // each point (bar, slice) shows its value or name
    int gridX = 0;            // grid of the X axis: 1 lines at the categories, 2 alternate bands
    bool shadow = false;      // the chart casts a shadow

    double value(int s, int p) const { return values.value(s * tablePoints + p, s3ChartNoValue); }
    double startValue(int s, int p) const { return startValues.value(s * tablePoints + p, s3ChartNoValue); }
};

// Reads `text` into `data`; false with `errorText` set when the file is at fault.
bool s3ReadChartData(const QString& text, s3ChartData& data, QString& errorText);
