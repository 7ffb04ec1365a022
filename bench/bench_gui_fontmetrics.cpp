// Measuring a field's text: through s3FontMetrics (GDI on the prepared screen
// context, as native controls measure; Qt, as Qt-look widgets measure; and the
// character-unit rule, which layouts use) against QFontMetrics directly.
#include "runtimefolder.h"

#include "gdi/s3font.h"
#include "gdi/s3fontmetrics.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>

namespace {

// Times the width of one text in one font by four routes. Each benchmark builds its metrics object
// before the loop, so only the measuring counts, and main runs them all once the Qt application
// exists.
const QString kText = QStringLiteral("Lieferadresse: Musterstrasse 12, 4711 Beispielstadt");

const s3Font& font()
{
    // Built on the first call, which comes from a benchmark and so after QApplication is made; a
    // font at namespace scope would be built before main.
    static const s3Font f("DejaVu Sans", 9, 50, false, false, false, false);
    return f;
}

void QFontMetricsWidth(benchmark::State& state)
{
    const QFontMetrics metrics(font());
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.horizontalAdvance(kText));
}
BENCHMARK(QFontMetricsWidth);

void s3FontMetricsGdiSize(benchmark::State& state)
{
    const s3FontMetrics metrics(font());
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.size(kText).width());
}
BENCHMARK(s3FontMetricsGdiSize);

void s3FontMetricsQtSize(benchmark::State& state)
{
    const s3FontMetrics metrics(font());
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.textSizeQt(kText, Qt::LeftToRight).width());
}
BENCHMARK(s3FontMetricsQtSize);

void s3FontMetricsCharsToPixels(benchmark::State& state)
{
    const s3FontMetrics metrics(font());
    // The argument changes with each pass and stays within 0 to 63: pass 63 measures 63
    // characters, pass 64 measures 0.
    int chars = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.charsToPixels(++chars & 63));
}
BENCHMARK(s3FontMetricsCharsToPixels);

} // namespace

int main(int argc, char** argv)
{
    // QApplication reads this when it is constructed, so it must be set earlier. A platform
    // already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useOwnRuntimeFolder();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
