// A chart data file of 100,000 points read and shown by the chart control,
// against the same line chart built straight on Qt Charts (a QLineSeries in a
// QChartView). Both paint once into an image of the same size.
#include "guibenchmain.h"

#include "s3qtchartcontrol.h"
#include "widget/chart/s3chartdata.h"

#include <QImage>
#include <QPainter>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cmath>

namespace {

// Compares two ways to a painted line chart with the same 100,000 values: parsing a chart data
// text and loading it into the control, or handing computed points straight to Qt Charts. Both
// build, paint and destroy their chart inside the timed loop, and the main function prints the
// ratio of the two.
constexpr int kPoints = 100000;
const QSize kSize(800, 500);

double sample(int p)
{
    // The values stay between 10 and 96, and the sawtooth of 0 to 6 makes neighbouring points
    // differ.
    return 50 + 40 * std::sin(p / 500.0) + (p % 7);
}

const QString& chartFile()
{
    static const QString text = [] {
        QString t = QStringLiteral("CHARTTYPE;LINES\nTITLECHART;Messwerte\nSTARTVALUES;Sensor\n");
        // Room for 16 characters a line: "VALUE;" takes 6, eight digits with a decimal point 9,
        // the line end 1. The first line, "VALUE;50", is shorter.
        t.reserve(kPoints * 16);
        for (int p = 0; p < kPoints; ++p)
            t += QStringLiteral("VALUE;") + QString::number(sample(p), 'g', 8) + QLatin1Char('\n');
        return t;
    }();
    return text;
}

void paint(QWidget* widget)
{
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    widget->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

void ChartFromFile100k(benchmark::State& state)
{
    // Fetched ahead of the loop, so that composing the text is not timed, only reading it.
    const QString& text = chartFile();
    for (auto _ : state) {
        QWidget parent;
        auto* control = new s3QtChartControl(&parent);
        control->widget()->resize(kSize);
        s3ChartData data;
        QString error;
        if (!s3ReadChartData(text, data, error))
            state.SkipWithError("the file did not read");
        control->load(data);
        paint(control->widget());
        control->Release();
    }
}
BENCHMARK(ChartFromFile100k)->Unit(benchmark::kMillisecond)->Repetitions(5);

void DirectLineSeries100k(benchmark::State& state)
{
    using namespace QtCharts;
    for (auto _ : state) {
        QVector<QPointF> points;
        points.reserve(kPoints);
        for (int p = 0; p < kPoints; ++p)
            points.append(QPointF(p, sample(p)));
        auto* series = new QLineSeries;
        // Sets all points in one call, with one change signal instead of one per point.
        series->replace(points);
        auto* chart = new QChart;
        chart->setTitle(QStringLiteral("Messwerte"));
        chart->addSeries(series);
        auto* x = new QValueAxis;
        auto* y = new QValueAxis;
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        // An axis can be attached only after the chart holds both it and the series.
        series->attachAxis(x);
        series->attachAxis(y);
        // The view takes over the chart, which owns series and axes, so all of them go at the end
        // of each pass.
        QChartView view(chart);
        view.resize(kSize);
        paint(&view);
    }
}
BENCHMARK(DirectLineSeries100k)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& r) {
        // The suffix "/repeats:5" comes from Repetitions(5) and must change with it, or the names
        // no longer match.
        r.printPlainRatio("100,000 points: from the chart data file over a direct QLineSeries chart (goal <= 1.3x)",
                          "ChartFromFile100k/repeats:5", "DirectLineSeries100k/repeats:5");
    });
}
