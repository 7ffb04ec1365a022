// The shipped program as a whole process, timed from outside: winvyx starts,
// shows its login window, logs in automatically against the stand-in server
// (in this process), opens the command overview, finds nothing to run in its
// automatic-test mode, ends the session and cleans up. Beside it a minimal
// Qt Widgets program that shows a form of the login window's fields and ends
// when it is first exposed. The two run in turn; the closing note gives the
// median, mean and 99th percentile of each run's wall time and of its
// processor time (user and system), and their ratios.
//
// Apart, under a display (xvfb-run -a): from the login's start to the command
// overview painted whole, in the native look and the Qt look in turn, in
// English and German, against the stand-in server with its web pages, so
// that the overview's start page starts the browser engine as in the demo.
// Both times come from the client's own time-stamped trace: the login's line
// and the note of a Qt plugin beside this program (startup/windowpainted.cpp)
// that each window has been painted onto the screen for the first time. The
// start page's load is timed to its end too. Goal: the Qt look's median
// within 1.3 times the native look's.
#include "buildpaths.h"
#include "programenvironment.h"
#include "inprocessserver.h"

#include <erpweb.h>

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
#include <QTime>
#include <QTimer>

#include "samples.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kUser = "demo";
const char* const kPassword = "Start-Kennwort-1";

[[noreturn]] void fail(const QString& error)
{
    std::fprintf(stderr, "start-up benchmark: %s\n", qPrintable(error));
    std::exit(1);
}

// The program's folder (dictionary, settings, home, runtime and temporary
// folders) with a server entry for `port`, and the arguments of an automatic
// login from it.
struct ProgramFolder
{
    explicit ProgramFolder(quint16 port)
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
        write("vozugui.ini", QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; /demo\n").arg(port));
        loginArguments = QStringList{QStringLiteral("-ini"), path("vozugui.ini"),
                                     QStringLiteral("-dir"), folder.path(),
                                     QStringLiteral("-localdata"), path("local"),
                                     QStringLiteral("-errorlog"), path("error.log"),
                                     QStringLiteral("-username"), QString::fromLatin1(kUser),
                                     QStringLiteral("-password"), QString::fromLatin1(kPassword)};
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    void write(const char* name, const QString& text) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly))
            fail(file.errorString());
        file.write(text.toUtf8());
    }

    QTemporaryDir folder;
    QStringList loginArguments;
};

// The stand-in server and the program's folder for an automatic login that
// ends in the command overview's automatic-test mode.
struct Setting
{
    Setting()
    {
        program.write("autotest.ini", QString());
        clientArguments = program.loginArguments;
        clientArguments << QStringLiteral("-autotest") << program.path("autotest.ini")
                        // The trace, time-stamped, with the login's lines: the points to read
                        // the processor time at.
                        << QStringLiteral("-flag") << QStringLiteral("55") << QStringLiteral("-flag")
                        << QStringLiteral("96") << QStringLiteral("-flag") << QStringLiteral("314");
    }

    InProcessServer server{kUser, kPassword};
    ProgramFolder program{server.server->port()};
    QTemporaryDir& folder = program.folder;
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

// The stand-in server with its web pages (the overview's start page, in the
// session's language) and the program's folder for the overview runs.
struct OverviewSetting
{
    OverviewSetting()
    {
        QString error;
        if (!web.listen(0, &error))
            fail(error);
    }

    InProcessServer server{kUser, kPassword};
    erpWebServer web{server.shared.get(), sourcePath(QStringLiteral("data/demo/web"))};
    ProgramFolder program{server.server->port()};
};

OverviewSetting* g_overview = nullptr;

OverviewSetting& overviewSetting()
{
    if (g_overview == nullptr)
        g_overview = new OverviewSetting;
    return *g_overview;
}

enum class Look { Native,
                  Qt };

const char* lookName(Look look)
{
    return look == Look::Native ? "native" : "Qt";
}

// The command overview's title in the demo's layouts.
bool isOverviewTitle(const QString& title)
{
    return title == QLatin1String("Command overview") || title == QStringLiteral("Kommando\u00fcbersicht");
}

// The time of day of a trace line ("[12:34:56.789] ..."), in ms; -1 without.
double traceTimeMs(const QString& line)
{
    const int start = line.indexOf(QLatin1Char('['));
    if (start < 0 || line.size() < start + 14 || line.at(start + 13) != QLatin1Char(']'))
        return -1;
    const QTime time = QTime::fromString(line.mid(start + 1, 12), QStringLiteral("HH:mm:ss.zzz"));
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

// From one time of day to a later one, across midnight too.
double msBetween(double from, double to)
{
    return to >= from ? to - from : to + 24 * 3600 * 1000 - from;
}

struct OverviewRun
{
    bool ok = false;
    double overviewMs = -1;  // from the login's start to the overview painted
    double startPageMs = -1; // to its start page loaded
    QString traceTail;       // where the trace stopped, for a run without figures
};

// One client from its start until its trace says the start page has loaded;
// then it is ended as a desktop ends it (SIGTERM).
OverviewRun runOverviewClient(Look look, const char* language)
{
    OverviewSetting& setting = overviewSetting();
    const QString root = setting.program.folder.path();
    QStringList arguments = setting.program.loginArguments;
    if (look == Look::Qt)
        arguments << QStringLiteral("-style") << QStringLiteral("fusion") << QStringLiteral("-flag")
                  << QStringLiteral("490") << QStringLiteral("-flag") << QStringLiteral("491");
    arguments << QStringLiteral("-language") << QString::fromLatin1(language)
              // The trace, time-stamped: the login's lines (314) and the start page's (121).
              << QStringLiteral("-flag") << QStringLiteral("55") << QStringLiteral("-flag") << QStringLiteral("96")
              << QStringLiteral("-flag") << QStringLiteral("314") << QStringLiteral("-flag") << QStringLiteral("121");
    QProcessEnvironment env = benchProgramEnvironment(root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Each window's first paint is noted by the plugin beside this program.
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("windowpainted"));
    // The browser engine refuses its sandbox to root.
    if (getuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(root);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());

    OverviewRun run;
    QFile trace(root + QStringLiteral("/testaus.txt"));
    QFile::remove(trace.fileName());
    QTextDecoder decoder(QTextCodec::codecForName("UTF-16LE"));
    QString pending;
    QStringList lines;
    double loginAt = -1;
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!trace.isOpen() && !trace.open(QIODevice::ReadOnly))
            return;
        pending += decoder.toUnicode(trace.read(1 << 20));
        int end;
        while ((end = pending.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            lines << line;
            const double at = traceTimeMs(line);
            if (loginAt < 0 && line.contains(QLatin1String("verbinderEventModel::startLogin()"))) {
                loginAt = at;
            } else if (loginAt >= 0 && run.overviewMs < 0 && line.contains(QLatin1String("window painted: "))) {
                if (isOverviewTitle(line.mid(line.indexOf(QLatin1String("window painted: ")) + 16)))
                    run.overviewMs = msBetween(loginAt, at);
            } else if (loginAt >= 0 && run.startPageMs < 0 &&
                       line.contains(QLatin1String("s3WebEnginePage::slotLoadFinished()")) &&
                       line.contains(QLatin1String("ok=true"))) {
                run.startPageMs = msBetween(loginAt, at);
            }
        }
        if (run.overviewMs >= 0 && run.startPageMs >= 0)
            loop.quit();
    });
    poll.start();
    process.start(buildPath(WINVYX_PATH), arguments);
    loop.exec();
    poll.stop();
    run.ok = run.overviewMs >= 0 && run.startPageMs >= 0 && process.state() == QProcess::Running;
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    if (!run.ok)
        run.traceTail = lines.mid(std::max(0, int(lines.size()) - 15)).join(QLatin1Char('\n'));
    return run;
}

struct OverviewFigures
{
    std::vector<double> overview, startPage;
};
// By language, then by look.
std::map<std::string, std::map<Look, OverviewFigures>> g_overviewFigures;

// Timed runs per look and language: WINVYX_OVERVIEW_RUNS, at least 3 (5 unless set).
int overviewRuns()
{
    const int asked = qEnvironmentVariableIntValue("WINVYX_OVERVIEW_RUNS");
    return asked > 0 ? std::max(3, asked) : 5;
}

void BM_LoginToCommandOverview(benchmark::State& state, const char* language)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs a display for the browser engine: run under xvfb-run -a");
        return;
    }
    // One untimed run of each look first: the engine's files come into the
    // system's cache, and both looks meet them there.
    for (Look look : {Look::Native, Look::Qt})
        runOverviewClient(look, language);
    bool nativeFirst = true;
    for (auto _ : state) {
        double sumMs = 0;
        // The looks in turn, each first every other time: a change of the
        // machine's load meets both alike.
        const Look order[2] = {nativeFirst ? Look::Native : Look::Qt, nativeFirst ? Look::Qt : Look::Native};
        nativeFirst = !nativeFirst;
        for (Look look : order) {
            const OverviewRun run = runOverviewClient(look, language);
            if (!run.ok) {
                std::fprintf(stderr, "the client's trace (%s look) ended:\n%s\n", lookName(look),
                             qPrintable(run.traceTail));
                state.SkipWithError((std::string("no command overview painted and start page loaded in the ") +
                                     lookName(look) + " look")
                                        .c_str());
                return;
            }
            sumMs += run.overviewMs;
            g_overviewFigures[language][look].overview.push_back(run.overviewMs);
            g_overviewFigures[language][look].startPage.push_back(run.startPageMs);
        }
        state.SetIterationTime(sumMs / 1000.0);
    }
}
BENCHMARK_CAPTURE(BM_LoginToCommandOverview, English, "en")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(overviewRuns());
BENCHMARK_CAPTURE(BM_LoginToCommandOverview, German, "de")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(overviewRuns());

double medianOf(std::vector<double> values)
{
    return summarize(std::move(values)).median;
}

double minOf(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

void printOverviewNotes()
{
    for (auto& [language, byLook] : g_overviewFigures) {
        std::printf("\nnote: from the login's start to the command overview painted whole, %s session (min / median "
                    "of %zu runs)\n",
                    language.c_str(), byLook[Look::Native].overview.size());
        for (Look look : {Look::Native, Look::Qt}) {
            const OverviewFigures& f = byLook[look];
            std::printf("%s look: overview painted %.0f / %.0f ms, start page loaded %.0f / %.0f ms\n", lookName(look),
                        minOf(f.overview), medianOf(f.overview), minOf(f.startPage), medianOf(f.startPage));
        }
        printSampleRatio("overview painted, Qt look over native look", byLook[Look::Qt].overview,
                         byLook[Look::Native].overview, "ms");
        printSampleRatio("start page loaded, Qt look over native look", byLook[Look::Qt].startPage,
                         byLook[Look::Native].startPage, "ms");
        const double native = medianOf(byLook[Look::Native].overview);
        const double qt = medianOf(byLook[Look::Qt].overview);
        if (native > 0)
            std::printf("overview painted, %s: Qt look %.2fx the native look's (goal <= 1.3x: %s)\n", language.c_str(),
                        qt / native, qt <= 1.3 * native ? "met" : "not met");
    }
}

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
    printOverviewNotes();
    // The program's folder and the server's: never left behind in the temporary folder.
    winvyx::removeShortRuntimeFolders(setting().folder.path());
    QDir(setting().folder.path()).removeRecursively();
    QDir(setting().server.dir.path()).removeRecursively();
    if (g_overview != nullptr) {
        winvyx::removeShortRuntimeFolders(g_overview->program.folder.path());
        QDir(g_overview->program.folder.path()).removeRecursively();
        QDir(g_overview->server.dir.path()).removeRecursively();
    }
    return 0;
}
