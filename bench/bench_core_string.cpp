// s3String::arg and hashCode beside plain QString::arg and qHash on the same inputs.
#include <core/s3string.h>

#include <benchmark/benchmark.h>

#include <QHash>

static const QString kFormat = QStringLiteral("s3EventModel::openFrame(this=%1) name=\"%2\" id=%3 mode=%4");
static const QString kA = QStringLiteral("0x0012ab34");
static const QString kB = QStringLiteral("ArtikelStamm");
static const QString kC = QStringLiteral("4711");
static const QString kD = QStringLiteral("edit");

static void BM_s3StringArg4(benchmark::State& state)
{
    const s3String format(kFormat);
    for (auto _ : state)
        benchmark::DoNotOptimize(format.arg(kA, kB, kC, kD));
}
BENCHMARK(BM_s3StringArg4);

static void BM_QStringArg4(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(kFormat.arg(kA, kB, kC, kD));
}
BENCHMARK(BM_QStringArg4);

static void BM_s3LiteralArg4(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s3Literal("s3EventModel::openFrame(this=%1) name=\"%2\" id=%3 mode=%4").arg(kA, kB, kC, kD));
}
BENCHMARK(BM_s3LiteralArg4);

static QString textOfLength(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('a' + i % 26);
    return s;
}

static void BM_s3StringHashCode(benchmark::State& state)
{
    const s3String text(textOfLength(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.hashCode());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_s3StringHashCode)->Arg(16)->Arg(256)->Arg(4096);

static void BM_qHash(benchmark::State& state)
{
    const QString text(textOfLength(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(qHash(text));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_qHash)->Arg(16)->Arg(256)->Arg(4096);

BENCHMARK_MAIN();
