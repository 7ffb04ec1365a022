// What a trace costs while it is off: the proxy's own test, the flag test that
// every caller makes before composing a line, and a whole guarded trace block.
// And what one line costs while the trace file is on (flag 55), with and
// without the time prefix (96), written by the main thread and by another.
#include <core/s3logfilestream.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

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

// A usual line into the trace file, from the main thread: composed, given its
// time prefix where flag 96 asks for it, and written to the file.
static void BM_TraceLineToFile(benchmark::State& state)
{
    QTemporaryDir dir;
    s3TestausProxy* proxy = s3TestausProxy::instance();
    proxy->setFileName(dir.filePath(QStringLiteral("testaus.txt")));
    if (state.range(0) != 0)
        glob::testFlags()->insert(96);
    int value = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        if (glob::testFlags()->contains(55))
            proxy->write(s3Literal("s3Timer::start(this=%1) interval=%2").arg(s3String::hex(&value), QString::number(value)));
    }
    s3LogFileStream::close(s3String("testaus"));
    glob::testFlags()->remove(55);
    glob::testFlags()->remove(96);
    state.SetLabel(state.range(0) != 0 ? "time prefix (96)" : "no prefix");
}
BENCHMARK(BM_TraceLineToFile)->Arg(0)->Arg(1);

// The same lines written by another thread: queued there, each posted flush
// written by the main thread, whose event loop runs until every line is out.
static void BM_TraceLineToFileFromThread(benchmark::State& state)
{
    QTemporaryDir dir;
    s3TestausProxy* proxy = s3TestausProxy::instance();
    proxy->setFileName(dir.filePath(QStringLiteral("testaus.txt")));
    glob::testFlags()->insert(96);
    constexpr int kLines = 1000;
    for (auto _ : state) {
        QThread* thread = QThread::create([proxy] {
            for (int i = 0; i < kLines; ++i)
                proxy->write(s3Literal("s3SocketThread::run line %1").arg(i));
        });
        thread->start();
        while (!thread->wait(0))
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        delete thread;
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    s3LogFileStream::close(s3String("testaus"));
    glob::testFlags()->remove(55);
    glob::testFlags()->remove(96);
}
BENCHMARK(BM_TraceLineToFileFromThread)->Unit(benchmark::kMillisecond);

// The trace writes only while an application object exists.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
