// Cold start to a shown first window, whole process from outside: the
// client's start-up (every step up to its real login window, built from its
// layout, then its clean-up) beside a plain Qt Widgets program that shows a
// form of the same fields. The two run in
// turn and the closing note gives the median of each and their ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    static const bool prepared = [] {
        QDir root(dir.path());
        for (const char* sub : {"data", "home", "tmp", "reg"})
            root.mkpath(QString::fromLatin1(sub));
        for (const char* file : {"msg.dat", "messages.dic"})
            QFile::copy(QStringLiteral(WINVYX_DATA_DIR "/") + QString::fromLatin1(file),
                        root.filePath(QStringLiteral("data/") + QString::fromLatin1(file)));
        QFile ini(root.filePath(QStringLiteral("vozugui.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[version]\nformat=2\n[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; 4711; 0; /demo\n");
        return true;
    }();
    Q_UNUSED(prepared);
    return dir;
}

// Wall milliseconds of one run; -1 when it failed.
double runOnce(const QString& program, const QStringList& arguments)
{
    const QString root = folder().path();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    env.insert(QStringLiteral("WINVYX_REGISTRY_DIR"), root + QStringLiteral("/reg"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

std::vector<double> g_client;
std::vector<double> g_minimal;

const QStringList& clientArguments()
{
    static const QStringList arguments{QStringLiteral("-ini"), folder().filePath(QStringLiteral("vozugui.ini"))};
    return arguments;
}

void BM_FirstWindowOfTheClient(benchmark::State& state)
{
    for (auto _ : state) {
        const double ms = runOnce(QStringLiteral(FIRSTWINDOW_PATH), clientArguments());
        if (ms < 0) {
            state.SkipWithError("the client's start-up failed");
            return;
        }
        g_client.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        // The yardstick runs right after, so both see the same machine.
        const double yardstick = runOnce(QStringLiteral(MINIMALWINDOW_PATH), QStringList());
        if (yardstick >= 0)
            g_minimal.push_back(yardstick);
    }
}
BENCHMARK(BM_FirstWindowOfTheClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_FirstWindowOfAMinimalQtProgram(benchmark::State& state)
{
    for (auto _ : state) {
        const double ms = runOnce(QStringLiteral(MINIMALWINDOW_PATH), QStringList());
        if (ms < 0) {
            state.SkipWithError("the minimal program failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_FirstWindowOfAMinimalQtProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_client.empty() && !g_minimal.empty()) {
        const double client = median(g_client);
        const double minimal = median(g_minimal);
        std::printf("note: first window, median of %zu paired runs: client %.1f ms, minimal Qt program %.1f ms, "
                    "ratio %.2f (goal at most 2)\n",
                    g_client.size(), client, minimal, client / minimal);
    }
    return 0;
}
