// Splitting a long vozuurl address: 64 KiB of "&cmd=" pairs (the former
// regular-expression rescan per pair took 44.6 s, the client frozen
// meanwhile), and reading an address as long as the bound accepts, which a
// link from any page may be. The anchor splits the same text at "&" with
// QString::split, the least a split must do.
#include "commands/s3vozuurlparser.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

QString pairs(int bytes)
{
    QString text = QStringLiteral("KUNDE");
    while (text.size() + 6 <= bytes)
        text += QStringLiteral("&cmd=x");
    return text;
}

void BM_SplitPairs64KiB(benchmark::State& state)
{
    const s3String text(pairs(64 * 1024));
    for (auto _ : state)
        benchmark::DoNotOptimize(s3VozuUrlParser::splitUrl(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_SplitPairs64KiB)->Unit(benchmark::kMillisecond);

void BM_QStringSplitAnchor64KiB(benchmark::State& state)
{
    const QString text = pairs(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.split(QLatin1Char('&')));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_QStringSplitAnchor64KiB)->Unit(benchmark::kMillisecond);

void BM_ParseAtTheBound(benchmark::State& state)
{
    const s3String url(QStringLiteral("vozuurl:") + pairs(s3VozuUrlParser::maxAddressLength - 8));
    s3VozuUrlData data;
    s3String error;
    for (auto _ : state)
        benchmark::DoNotOptimize(s3VozuUrlParser::parse(url, data, error));
}
BENCHMARK(BM_ParseAtTheBound)->Unit(benchmark::kMillisecond);

void BM_RefuseBeyondTheBound64KiB(benchmark::State& state)
{
    const s3String url(QStringLiteral("vozuurl:") + pairs(64 * 1024));
    s3VozuUrlData data;
    s3String error;
    for (auto _ : state)
        benchmark::DoNotOptimize(s3VozuUrlParser::parse(url, data, error));
}
BENCHMARK(BM_RefuseBeyondTheBound64KiB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
