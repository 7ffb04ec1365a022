// s3String::arg and hashCode beside plain QString::arg and qHash on the same inputs,
// plus the hot paths of trace blocks: literal comparison and the flag test.
#include <core/s3string.h>
#include <core/s3stringtokenizer.h>
#include <core/s3testflagset.h>

#include <benchmark/benchmark.h>

#include <QHash>
#include <QProcessEnvironment>

// Times small string operations, mostly in pairs that do the same work once with the s3 classes
// and once with plain Qt. The four-argument benchmarks share the constants below, the hash
// benchmarks share one text generator, and inputs are prepared ahead of the timed loops. The flag
// and environment benchmarks change process-wide state, which stays changed for the benchmarks
// that run after them.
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
    // The literal repeats the text of kFormat and must stay equal to it, or the three results no
    // longer compare. Here the literal is also made anew in each pass.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s3Literal("s3EventModel::openFrame(this=%1) name=\"%2\" id=%3 mode=%4").arg(kA, kB, kC, kD));
}
BENCHMARK(BM_s3LiteralArg4);

static QString textOfLength(int n)
{
    QString s;
    // Runs through a to z and starts over, so a length of 28 ends in "ab"; 0 gives an empty
    // string.
    for (int i = 0; i < n; ++i)
        s += QChar('a' + i % 26);
    return s;
}

static void BM_s3StringHashCode(benchmark::State& state)
{
    const s3String text(textOfLength(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.hashCode());
    // A QChar takes two bytes, so a text of 4096 characters counts as 8192 bytes per pass.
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

static void BM_s3LiteralEqualsAscii(benchmark::State& state)
{
    const s3String text(QStringLiteral("showScreen_v3"));
    // Both sides are equal, so no early difference can cut the comparison short.
    for (auto _ : state)
        benchmark::DoNotOptimize(text == s3Literal("showScreen_v3"));
}
BENCHMARK(BM_s3LiteralEqualsAscii);

static void BM_QStringEqualsFromUtf8(benchmark::State& state)
{
    const QString text(QStringLiteral("showScreen_v3"));
    // The conversion belongs to the measured cost: each pass decodes the bytes into a temporary
    // QString before comparing.
    for (auto _ : state)
        benchmark::DoNotOptimize(text == QString::fromUtf8("showScreen_v3"));
}
BENCHMARK(BM_QStringEqualsFromUtf8);

// What an inactive trace block costs.
static void BM_TestFlagContains(benchmark::State& state)
{
    // With 55 present the set is not empty, and the lookup below asks for a different number.
    glob::testFlags()->insert(55);
    for (auto _ : state)
        benchmark::DoNotOptimize(glob::testFlags()->contains(276));
}
BENCHMARK(BM_TestFlagContains);

static void BM_QSetContains(benchmark::State& state)
{
    QSet<int> set{55, 96, 202};
    for (auto _ : state)
        benchmark::DoNotOptimize(set.contains(276));
}
BENCHMARK(BM_QSetContains);

static void BM_s3StringTokenizer(benchmark::State& state)
{
    const s3String text(QStringLiteral("2017 . 4 . 16 . 3"));
    for (auto _ : state) {
        // The tokenizer is used up by one walk, so each pass needs a new one. The inner loop stops
        // at the first empty token, which is why the text has no empty part between its points.
        s3StringTokenizer tokens(text, s3String(QStringLiteral(".")), true);
        while (!tokens.nextToken().isEmpty()) {
        }
    }
}
BENCHMARK(BM_s3StringTokenizer);

static void BM_QStringSplit(benchmark::State& state)
{
    const QString text(QStringLiteral("2017 . 4 . 16 . 3"));
    for (auto _ : state) {
        const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // The split leaves the blanks around the points, as in " 4 ", so each part is trimmed.
        for (const QString& p : parts)
            benchmark::DoNotOptimize(p.trimmed());
    }
}
BENCHMARK(BM_QStringSplit);

static void BM_ExpandEnvironmentStrings(benchmark::State& state)
{
    qputenv("WINVYX_BENCH_DIR", "/opt/winvyx");
    const s3String text(QStringLiteral("%WINVYX_BENCH_DIR%/bin/${WINVYX_BENCH_DIR}/x"));
    for (auto _ : state) {
        // The expansion works in place; without a fresh copy, later passes would work on a text
        // that is already expanded.
        s3String t(text);
        t.expandEnvironmentStrings();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ExpandEnvironmentStrings);

// The per-call environment copy that a lookup of single variables avoids.
static void BM_SystemEnvironmentCopy(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QProcessEnvironment::systemEnvironment().value(QStringLiteral("HOME")));
}
BENCHMARK(BM_SystemEnvironmentCopy);

BENCHMARK_MAIN();
