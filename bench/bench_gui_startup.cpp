// The shipped program as a whole process, timed from outside: winvyx starts,
// shows its login window, logs in automatically against the stand-in server
// (in this process), opens the command overview, finds nothing to run in its
// automatic-test mode, ends the session and cleans up. Beside it a minimal
// Qt Widgets program that shows a form of the login window's fields and ends
// when it is first exposed. The two run in turn; the closing note gives the
// median, mean and 99th percentile of each run's wall time and of its
// processor time (user and system), and their ratios.
#include "buildpaths.h"
#include "programenvironment.h"
#include "inprocessserver.h"

#include <platform/localpeer.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

#include "samples.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const char* const kUser = "demo";
const char* const kPassword = "Start-Kennwort-1";

// The stand-in server, the program's folder (dictionary, settings, home and
// temporary folders) and the arguments of an automatic login.
struct Setting
{
    Setting()
    {
        QDir root(folder.path());
        for (const char* sub : {"data", "home", "tmp", "local", "reg"})
            root.mkpath(QString::fromLatin1(sub));
        // "tmp" is the program's runtime folder too, and a user's runtime
        // folder is the user's alone: Qt warns about any other mode.
        QFile::setPermissions(path("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char* file : {"msg.dat", "messages.dic"})
            QFile::copy(buildPath(WINVYX_DATA_DIR "/") + QString::fromLatin1(file),
                        path("data/") + QString::fromLatin1(file));
        write("vozugui.ini", QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n")
                                 .arg(server.server->port()));
        write("autotest.ini", QString());
        clientArguments = QStringList{QStringLiteral("-ini"), path("vozugui.ini"), QStringLiteral("-dir"),
                                      folder.path(), QStringLiteral("-localdata"), path("local"),
                                      QStringLiteral("-errorlog"), path("error.log"), QStringLiteral("-username"),
                                      QString::fromLatin1(kUser), QStringLiteral("-password"),
                                      QString::fromLatin1(kPassword),
                                      QStringLiteral("-autotest"), path("autotest.ini"),
                                      // The trace, time-stamped, with the login's lines: the points to read
                                      // the processor time at.
                                      QStringLiteral("-flag"), QStringLiteral("55"), QStringLiteral("-flag"),
                                      QStringLiteral("96"), QStringLiteral("-flag"), QStringLiteral("314")};
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    void write(const char* name, const QString& text) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            fail(file.errorString());
        file.write(text.toUtf8());
    }
    [[noreturn]] static void fail(const QString& error)
    {
        std::fprintf(stderr, "start-up benchmark: %s\n", qPrintable(error));
        std::exit(1);
    }

    InProcessServer server{kUser, kPassword};
    QTemporaryDir folder;
    QStringList clientArguments;
};

Setting& setting()
{
    static Setting* s = new Setting;
    return *s;
}

double childCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Processor time of every thread of `pid` so far, in ms.
double processCpuMs(qint64 pid)
{
    double ns = 0;
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile stat(tasks.next() + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

struct Run
{
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
    // The client's processor time when its trace says the login window is
    // shown and when the command overview runs its first automatic command.
    double cpuToLoginMs = -1;
    double cpuToOverviewMs = -1;
};

// One whole run of the program; the event loop turns meanwhile, as the server
// answers in this thread.
Run runOnce(const QString& program, const QStringList& arguments)
{
    const QString root = setting().folder.path();
    QProcess process;
    QProcessEnvironment env = benchProgramEnvironment(root);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const double cpuBefore = childCpuMs();
    QElapsedTimer timer;
    timer.start();
    Run run;
    // The client's trace, read every millisecond while it runs: the samples
    // lag the lines by about that.
    QFile trace(root + QStringLiteral("/testaus.txt"));
    QFile::remove(trace.fileName());
    QTextDecoder decoder(QTextCodec::codecForName("UTF-16LE"));
    QString pending;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (process.processId() <= 0 || (!trace.isOpen() && !trace.open(QIODevice::ReadOnly)))
            return;
        pending += decoder.toUnicode(trace.read(1 << 20));
        int end;
        while ((end = pending.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            if (run.cpuToLoginMs < 0 && line.contains(QLatin1String("guiloginEventModel() servers=")))
                run.cpuToLoginMs = processCpuMs(process.processId());
            else if (run.cpuToOverviewMs < 0 && line.contains(QLatin1String("slotDoAutoCommand()")))
                run.cpuToOverviewMs = processCpuMs(process.processId());
        }
    });
    if (program == buildPath(WINVYX_PATH))
        poll.start();
    process.start(program, arguments);
    loop.exec();
    poll.stop();
    run.wallMs = double(timer.nsecsElapsed()) / 1e6;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.cpuMs = childCpuMs() - cpuBefore;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

std::vector<double> g_clientWall, g_clientCpu, g_minimalWall, g_minimalCpu, g_clientCpuToLogin, g_clientCpuToOverview;

void BM_ShippedProgramStartsLogsInAndEnds(benchmark::State& state)
{
    for (auto _ : state) {
        const Run client = runOnce(buildPath(WINVYX_PATH), setting().clientArguments);
        if (!client.ok) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
        state.SetIterationTime(client.wallMs / 1000.0);
        // The minimal program runs right after, so both see the same machine.
        const Run minimal = runOnce(buildPath(MINIMALWINDOW_PATH), QStringList());
        if (!minimal.ok) {
            state.SkipWithError("the minimal program failed");
            return;
        }
        g_clientWall.push_back(client.wallMs);
        g_clientCpu.push_back(client.cpuMs);
        if (client.cpuToLoginMs >= 0)
            g_clientCpuToLogin.push_back(client.cpuToLoginMs);
        if (client.cpuToOverviewMs >= 0)
            g_clientCpuToOverview.push_back(client.cpuToOverviewMs);
        g_minimalWall.push_back(minimal.wallMs);
        g_minimalCpu.push_back(minimal.cpuMs);
    }
}
BENCHMARK(BM_ShippedProgramStartsLogsInAndEnds)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    setting();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nnote: winvyx, whole process from start through automatic login to its end, over a minimal Qt "
                "program that shows a form and ends at its first exposure (runs in turn)\n");
    printSampleRatio("wall time", g_clientWall, g_minimalWall, "ms");
    printSampleRatio("processor time (user and system)", g_clientCpu, g_minimalCpu, "ms");
    std::printf("note: the client's processor time (all threads) to the login window shown and to the command "
                "overview's first automatic command, over the minimal program's whole processor time (goal <= 2.5x)\n");
    printSampleRatio("processor time to the login window", g_clientCpuToLogin, g_minimalCpu, "ms");
    printSampleRatio("processor time to the command overview", g_clientCpuToOverview, g_minimalCpu, "ms");
    // The program's folder and the server's: never left behind in the temporary folder.
    winvyx::removeShortRuntimeFolders(setting().folder.path());
    QDir(setting().folder.path()).removeRecursively();
    QDir(setting().server.dir.path()).removeRecursively();
    return 0;
}
