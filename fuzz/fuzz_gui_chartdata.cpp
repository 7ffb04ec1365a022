// The chart data file over arbitrary bytes: the reader either fills a chart
// whose value tables hold exactly what their size says, or fails with an
// error text and leaves the chart reset.
#include "widget/chart/s3chartdata.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes), int(size));
    s3ChartData data;
    QString error;
    if (!s3ReadChartData(text, data, error)) {
        if (error.isEmpty() || data.typeName != QLatin1String("NONE") || !data.values.isEmpty())
            std::abort();
        return 0;
    }
    const int cells = data.tableSeries * data.tablePoints;
    if (data.values.size() != cells || (!data.startValues.isEmpty() && data.startValues.size() != cells))
        std::abort();
    for (const QStringList* texts : {&data.pointTips, &data.pointData, &data.pointIds})
        if (!texts->isEmpty() && texts->size() != data.points.size())
            std::abort();
    for (const s3ChartSeriesInfo& s : data.series)
        if (s.firstPoint < 0 || s.pointCount < 0 || s.firstPoint + s.pointCount > data.points.size())
            std::abort();
    return 0;
}
