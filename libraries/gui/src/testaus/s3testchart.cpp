/*
 * Opens test windows that hold one chart pane and fills that pane through its chart control. Both
 * openers share openChartWindow; the Gantt one then loads ready-made chart data, the file one
 * passes the text it has read to the chart. A window is returned even if the chart has no control
 * or the file fails, so a returned window is no proof of a drawn chart.
 */
#include "testaus/s3testchart.h"

#include "dialog/s3messagebox.h"
#include "frame/s3docwindowwin.h"
#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"
#include "widget/chart/s3chartdata.h"

#include <core/s3autovalue.h>
#include <core/s3file.h>

#include <QTextStream>

namespace {

constexpr double kBaseDay = 36000;
constexpr std::uint32_t kPalette = 0x01000000;

// A new test window with a chart pane over its whole client area.
s3DocWindow* openChartWindow(s3Chart*& chart)
{
    auto* window = new s3DocWindowWin(QRect(100, 200, 1000, 700), s3Literal("s3ChartContainer - Test"), Qt::Window,
                                      s3AutoValue(false, -1));
    window->show();
    chart = new s3Chart(window, QRect(QPoint(0, 0), window->size()));
    // s3TestChartPane finds the pane by this object name, so the two strings must stay equal.
    chart->setObjectName(QStringLiteral("testChart"));
    chart->show();
    return window;
}

} // namespace

s3ChartData s3TestGanttData()
{
    s3ChartData d;
    const s3ChartTypeInfo* gantt = s3FindChartType(QStringLiteral("GANTT"));
    d.typeName = QStringLiteral("GANTT");
    d.gallery = gantt->gallery;
    d.typeBit = gantt->bit;
    d.title = QStringLiteral("Zeitplanung Entwicklung");
    d.options = true;
    d.axisY.formatText = QStringLiteral("Dd.M.yyyy");
    d.axisY.minMaxSet = true;
    d.axisY.min = kBaseDay + 2;
    d.axisY.max = kBaseDay + 366;
    d.axisY.step = 30;
    d.axisY.minorGrid = true;
    d.axisX.labels = QStringList{QStringLiteral("Anna Berger"), QStringLiteral("Jonas Krüger")};
    // Bars (series) of each row (point): start and end, as offsets from the base day.
    const double none = s3ChartNoValue;
    const double bars[2][5][2] = {
        {{1, 47}, {49, 94}, {103, 110}, {200, 300}, {none, none}},
        {{15, 98}, {150, 220}, {240, 280}, {290, 330}, {350, 360}},
    };
    d.tableSeries = 5;
    d.tablePoints = 2;
    d.values.fill(none, 10);
    d.startValues.fill(none, 10);
    for (int row = 0; row < 2; ++row)
        for (int s = 0; s < 5; ++s) {
            // An empty bar keeps the no-value mark that both lists were filled with.
            if (bars[row][s][0] == none)
                continue;
            // Values lie series by series, with two points each, hence s * 2 + row. Row 1, series
            // 3 goes to slot 7 with start 36290 and end 36330; the highest slot is 4 * 2 + 1 = 9,
            // the last of the ten filled above.
            d.startValues[s * 2 + row] = kBaseDay + bars[row][s][0];
            d.values[s * 2 + row] = kBaseDay + bars[row][s][1];
        }
    // Ten entries, as many as the value lists have slots. The index is added below the palette
    // mark: 31 gives 0x0100001F.
    for (int index : {1, 2, 1, 3, 31, 3, 1, 2, 1, 2})
        d.colors.append(kPalette + std::uint32_t(index));
    return d;
}

s3DocWindow* s3TestChartGantt()
{
    s3Chart* chart = nullptr;
    s3DocWindow* window = openChartWindow(chart);
    if (chart->chartControl() != nullptr)
        chart->chartControl()->load(s3TestGanttData());
    return window;
}

s3DocWindow* s3TestChartFromFile(s3EventModel* console, const s3String& fileName)
{
    s3Chart* chart = nullptr;
    s3DocWindow* window = openChartWindow(chart);
    if (chart->chartControl() == nullptr)
        return window;
    QString errorText;
    s3File file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        // A byte order mark for UTF-16 or UTF-32 at the start of the file overrides the UTF-8
        // codec set before.
        stream.setAutoDetectUnicode(true);
        const QString text = stream.readAll();
        // readAll() also returns what it got before a failure, so device and stream are checked
        // afterwards and a partly read file is not drawn.
        if (file.error() == QFileDevice::NoError && stream.status() == QTextStream::Ok)
            chart->fillChartFromFile(text, -1, errorText);
        else
            errorText = file.errorText(QFileDevice::ReadError);
        file.close();
    } else {
        errorText = file.errorText(QFileDevice::OpenError);
    }
    // Opening, reading and interpreting report through this one text; empty means that none of
    // them complained. The window stays open in either case.
    if (!errorText.isEmpty())
        s3ErrorBox(console, s3Literal("CHART_TEST_ERROR"), s3Literal("Diagramm-Fehler\n\n") + errorText, false);
    return window;
}

s3Chart* s3TestChartPane(s3DocWindow* window)
{
    return window != nullptr ? window->findChild<s3Chart*>(QStringLiteral("testChart")) : nullptr;
}
