// What a trace costs while it is off: the proxy's own test, the flag test that
// every caller makes before composing a line, and a whole guarded trace block.
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <benchmark/benchmark.h>

static void BM_TraceOffWrite(benchmark::State& state)
{
    s3TestausProxy* proxy = s3TestausProxy::instance();
    const s3String line(QStringLiteral("s3Timer::start(this=0x0012ab34) interval=100"));
    for (auto _ : state)
        proxy->write(line);
}
BENCHMARK(BM_TraceOffWrite);

static void BM_FlagLookup(benchmark::State& state)
{
    const s3TestFlagSet* flags = glob::testFlags();
    int flag = 240;
    for (auto _ : state) {
        benchmark::DoNotOptimize(flag);
        benchmark::DoNotOptimize(flags->contains(flag));
    }
}
BENCHMARK(BM_FlagLookup);

// The usual block: nothing is composed while the component's flag is off.
static void BM_GuardedTraceBlockOff(benchmark::State& state)
{
    int value = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        if (glob::testFlags()->contains(240))
            s3TestausProxy::instance()->write(s3Literal("s3Timer::start(this=%1) interval=%2")
                                                  .arg(s3String::hex(&value), QString::number(value)));
    }
}
BENCHMARK(BM_GuardedTraceBlockOff);

// With a dozen flags set, as in a traced session.
static void BM_FlagLookupFullSet(benchmark::State& state)
{
    s3TestFlagSet flags;
    for (int f : {55, 96, 110, 120, 132, 133, 134, 191, 195, 199, 202, 400})
        flags.insert(f);
    int flag = 240;
    for (auto _ : state) {
        benchmark::DoNotOptimize(flag);
        benchmark::DoNotOptimize(flags.contains(flag));
    }
}
BENCHMARK(BM_FlagLookupFullSet);

BENCHMARK_MAIN();
