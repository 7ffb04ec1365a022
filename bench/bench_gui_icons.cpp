// A web-font icon taken from the reader's cache against QIcon::pixmap of the
// same size, and a brush from the cache against creating and deleting one.
#include "runtimefolder.h"

#include "gdi/s3brushcache.h"
#include "gdi/s3clientimages.h"
#include "gdi/s3webfontreader.h"

#include <platform/wingdi.h>

#include <QGuiApplication>
#include <QIcon>

#include <benchmark/benchmark.h>

// Sets each of the two cached paths beside its uncached counterpart. The icon pair draws one 16 x
// 16 toolbar icon, and the brush pair runs through the same ten dark reds. The loops share no
// state but the process-wide reader and whatever s3GetBrush keeps, so main has to set up the
// application and the client images before the first benchmark runs.
static void IconFromWebFontCache(benchmark::State& state)
{
    s3WebFontReader* reader = s3WebFontReader::instance();
    // One call ahead of the loop, so that making the icon the first time is not timed.
    s3WebFontIconPixmap(reader, "toolbar:filesave", Qt::black, QSize(16, 16));
    for (auto _ : state)
        benchmark::DoNotOptimize(s3WebFontIconPixmap(reader, "toolbar:filesave", Qt::black, QSize(16, 16)));
}
BENCHMARK(IconFromWebFontCache);

static void IconFromQIconPixmap(benchmark::State& state)
{
    const QIcon icon(s3WebFontIconPixmap(s3WebFontReader::instance(), "toolbar:filesave", Qt::black, QSize(16, 16)));
    for (auto _ : state)
        benchmark::DoNotOptimize(icon.pixmap(QSize(16, 16)));
}
BENCHMARK(IconFromQIconPixmap);

static void BrushFromCache(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s3GetBrush(QColor(i++ % 10, 0, 0)));
}
BENCHMARK(BrushFromCache);

static void BrushCreatedAndDeleted(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        // Deleted in the same iteration, so no GDI handles pile up however long the loop runs.
        HBRUSH brush = CreateSolidBrush(RGB(BYTE(i++ % 10), 0, 0));
        DeleteObject(brush);
    }
}
BENCHMARK(BrushCreatedAndDeleted);

int main(int argc, char** argv)
{
    // The platform is read when the application is constructed, so it has to be set before; a
    // platform the caller chose stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useOwnRuntimeFolder();
    QGuiApplication app(argc, argv);
    s3String error;
    if (!s3InitClientImages(error))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
