// The selection of all customers end to end through the shipped programs: the
// real erpserver with N customers in its own database and the real winvyx
// (offscreen), logged in automatically, in both looks: the native look as the
// program starts under its own name, the Qt look as it starts under any other
// (a link to it named winvyxqt). The server's standard command page gets an
// Autostart folder running "KUNDE ALLE", the selection flagged to search for
// all as it opens. The client's own trace (time stamps, the selection's
// timing) gives the time from the search's start to the first rows shown and
// to all rows loaded; at those lines the client's processor time (every
// thread), its resident memory and the server's processor time are read from
// /proc. The result table's column widths, fitted after the search's last
// line, are waited for apart (their own trace line): their time and the
// client's processor time up to their end. Then the client searches for all
// again in the same window (Shift+F8, given through an input plugin beside
// this program), timed the same way. Per N one warm-up run of each
// look, then the timed runs, the two looks in turn so that both meet the same
// load; the closing note gives min / median of each figure per look beside
// its goal, and the growth per 10x.
#include "buildpaths.h"
#include "programenvironment.h"

#include <platform/localpeer.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTime>
#include <QTimer>

#include <benchmark/benchmark.h>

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
    std::fprintf(stderr, "selection benchmark: %s\n", qPrintable(error));
    std::exit(1);
}

// A copy of a folder. Its linked folders (the demo's language folders "A" for
// "E") stay links: a copy that skipped them left the client without the
// selection's layout, and it stopped on an error box before the selection.
void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isSymLink()) {
            const QString link = QFile::symLinkTarget(source);
            const QString relative = QFileInfo(source).dir().relativeFilePath(link);
            if (!QFileInfo::exists(target) && !QFile::link(relative, target))
                fail(QStringLiteral("cannot link %1").arg(target));
        } else if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::exists(target) && !QFile::copy(source, target))
            fail(QStringLiteral("cannot copy %1").arg(source));
    }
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

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// "[hh:mm:ss.zzz] ..." in ms of the day.
double stampMs(const QString& line)
{
    const QTime time = QTime::fromString(line.mid(1, 12), QStringLiteral("hh:mm:ss.zzz"));
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

// The real server with `customers` customers in a database of its own, in a
// copy of the demo folder whose standard command page opens the selection.
struct Server
{
    explicit Server(int customers)
    {
        const QString srv = folder.filePath(QStringLiteral("srv"));
        copyTree(sourcePath("data/demo"), srv);
        for (const char* stale : {"users", "erp.sqlite"})
            QFile::remove(srv + QLatin1Char('/') + QLatin1String(stale));
        const QString autostart = QStringLiteral("TREENODE TEXT \"Autostart\";\n"
                                                 "   ITEM TEXT \"All customers\" DATA \"KUNDE ALLE\";\nEND\n");
        for (const char* page : {"w32lay/standard.acm", "w32lay/E/standard.acm"}) {
            QFile file(srv + QLatin1Char('/') + QLatin1String(page));
            if (!file.open(QIODevice::Append))
                fail(file.fileName() + QStringLiteral(": ") + file.errorString());
            file.write(reinterpret_cast<const char*>(autostart.utf16()), autostart.size() * 2);
        }
        QProcess add;
        add.start(buildPath(WINVYX_ERPSERVER_PATH),
                  {QStringLiteral("--add-user"), srv + QStringLiteral("/users"), QString::fromLatin1(kUser)});
        add.write(QByteArray(kPassword) + '\n');
        add.closeWriteChannel();
        if (!add.waitForFinished(60000) || add.exitCode() != 0)
            fail(QStringLiteral("the server could not add the user"));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(folder.filePath(QStringLiteral("srv.err")));
        process.start(buildPath(WINVYX_ERPSERVER_PATH),
                      {QStringLiteral("--folder"), srv, QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--database"), srv + QStringLiteral("/r.sqlite"), QStringLiteral("--customers"),
                       QString::number(customers)});
        // The server writes its port once its records are in.
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(600000))
            line += process.readAll();
        port = line.trimmed().toInt();
        if (port <= 0)
            fail(QStringLiteral("the server gave no port"));
        clientFolder = srv + QStringLiteral("/client");
    }
    ~Server()
    {
        process.kill();
        process.waitForFinished(5000);
        // The clients' runtime folders are too long for socket paths: their
        // short folders in /tmp/vyx-<uid> go with them.
        winvyx::removeShortRuntimeFolders(folder.path());
    }

    QTemporaryDir folder;
    QProcess process;
    int port = 0;
    QString clientFolder;
};

// One search for all in the client's selection window.
struct Search
{
    bool ok = false;
    double firstMs = 0;
    double allMs = 0;
    double cpuMs = 0;
    double memoryMb = 0;
    double serverCpuMs = 0;
    double widthsMs = -1;        // the result table's widths after the search, by the client's own trace
    double cpuWithWidthsMs = -1; // the client's processor time from the search's start to their end
};

// The search as the selection opens, and a second one for all in the same
// window (Shift+F8, as a clerk searches again).
struct Run
{
    Search first;
    Search repeat;
};

enum class Look { Native,
                  Qt };
const char* lookName(Look look)
{
    return look == Look::Native ? "native" : "Qt";
}

// One client from start until its trace says the repeat search finished; the
// event loop turns meanwhile so the trace is read every millisecond.
Run runClient(Server& server, int index, Look look)
{
    const QString root = server.folder.filePath(QStringLiteral("cl%1").arg(index));
    for (const char* sub : {"data", "home", "tmp", "local", "reg"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    // Without the dictionary the client has no texts and stops on a critical
    // box before any window opens; the client folder holds its layouts.
    for (const char* file : {"msg.dat", "messages.dic"})
        if (!QFile::copy(buildPath(WINVYX_DATA_DIR "/") + QLatin1String(file),
                         root + QStringLiteral("/data/") + QLatin1String(file)))
            fail(QStringLiteral("no %1 in %2: build message_dictionary").arg(QLatin1String(file), buildPath(WINVYX_DATA_DIR)));
    copyTree(sourcePath("data/client"), root);
    {
        QFile ini(root + QStringLiteral("/vozugui.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            fail(ini.errorString());
        ini.write(QStringLiteral("[servers]\ndefault=Demo\n1=Demo; 127.0.0.1; %1; 0; %2\n")
                      .arg(server.port)
                      .arg(server.clientFolder)
                      .toUtf8());
    }
    QProcess process;
    process.setWorkingDirectory(root);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QStringList arguments{QStringLiteral("-ini"), root + QStringLiteral("/vozugui.ini"),
                                QStringLiteral("-dir"), root,
                                QStringLiteral("-localdata"), root + QStringLiteral("/local"),
                                QStringLiteral("-errorlog"), root + QStringLiteral("/error.log"),
                                QStringLiteral("-username"), QString::fromLatin1(kUser),
                                QStringLiteral("-password"), QString::fromLatin1(kPassword),
                                // The trace, time-stamped, with the selection's timing lines.
                                QStringLiteral("-flag"), QStringLiteral("55"),
                                QStringLiteral("-flag"), QStringLiteral("96"),
                                QStringLiteral("-flag"), QStringLiteral("371")};

    Run run;
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(180000, &loop, &QEventLoop::quit);
    QFile trace(root + QStringLiteral("/testaus.txt"));
    QTextDecoder decoder(QTextCodec::codecForName("UTF-16LE"));
    QString pending;
    // The search being read: the first, then the repeat in the same window.
    Search* search = &run.first;
    QString window;
    double start = -1, first = -1, cpu0 = 0, rss0 = 0, server0 = 0;
    // After the search's last line the widths' line comes, unless the user's
    // options fit no widths: then the search ends a while later without it.
    bool finished = false;
    QElapsedTimer sinceFinished;
    QElapsedTimer sinceAsked;
    const auto searchEnded = [&] {
        if (search == &run.repeat) {
            loop.quit();
            return;
        }
        search = &run.repeat;
        start = first = -1;
        finished = false;
        process.write("Shift+F8\n");
        sinceAsked.start();
    };
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 pid = process.processId();
        if (pid <= 0 || (!trace.isOpen() && !trace.open(QIODevice::ReadOnly)))
            return;
        pending += decoder.toUnicode(trace.read(1 << 20));
        int end;
        while ((end = pending.indexOf(QLatin1Char('\n'))) >= 0) {
            const QString line = pending.left(end);
            pending.remove(0, end + 1);
            const int started = line.indexOf(QLatin1String("search started:"));
            if (start < 0 && !finished && started >= 0) {
                cpu0 = processCpuMs(pid);
                rss0 = residentMb(pid);
                server0 = processCpuMs(server.process.processId());
                start = stampMs(line);
                // "search started: <window> all=true": the repeat runs in the same window.
                const QString which = line.mid(started).section(QLatin1Char(' '), 2, 2);
                if (search == &run.first)
                    window = which;
                else if (which != window) {
                    std::fprintf(stderr, "selection benchmark: the repeat search ran in %s, not in %s\n",
                                 qPrintable(which), qPrintable(window));
                    loop.quit();
                    return;
                }
            } else if (start >= 0 && first < 0 && line.contains(QLatin1String("first rows shown:"))) {
                first = stampMs(line);
            } else if (start >= 0 && !finished && line.contains(QLatin1String("search finished:"))) {
                search->cpuMs = processCpuMs(pid) - cpu0;
                search->memoryMb = residentMb(pid) - rss0;
                search->serverCpuMs = processCpuMs(server.process.processId()) - server0;
                search->allMs = stampMs(line) - start;
                search->firstMs = first - start;
                search->ok = first >= 0;
                finished = true;
                sinceFinished.start();
            } else if (finished && line.contains(QLatin1String("adjustColumns(")) &&
                       line.contains(QLatin1String(", 2, autoAdjust=true"))) {
                search->cpuWithWidthsMs = processCpuMs(pid) - cpu0;
                const int t = line.lastIndexOf(QLatin1String("t = "));
                search->widthsMs = t >= 0 ? line.mid(t + 4).section(QLatin1Char(' '), 0, 0).toDouble() : -1;
                searchEnded();
                return;
            }
        }
        if (finished && sinceFinished.elapsed() > 10000)
            searchEnded();
        else if (search == &run.repeat && start < 0 && sinceAsked.elapsed() > 30000)
            loop.quit();
    });
    poll.start();
    QProcessEnvironment env = benchProgramEnvironment(root);
    // The repeat's key comes through the input plugin beside this program.
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("keysfrominput"));
    process.setProcessEnvironment(env);
    // The program shows the Qt look under any name but its own.
    QString program = buildPath(WINVYX_PATH);
    if (look == Look::Qt) {
        const QString link = root + QStringLiteral("/winvyxqt");
        if (!QFile::link(program, link))
            fail(QStringLiteral("cannot link %1").arg(link));
        program = link;
    }
    process.start(program, arguments);
    loop.exec();
    poll.stop();
    process.kill();
    process.waitForFinished(5000);
    // A run without its figures says where the client's trace stopped.
    if (!run.first.ok || !run.repeat.ok) {
        const QStringList lines = (pending + decoder.toUnicode(trace.readAll())).split(QLatin1Char('\n'));
        std::fprintf(stderr, "selection benchmark: the %s look's client stopped (exit %d) after:\n%s\n", lookName(look),
                     process.exitCode(), qPrintable(lines.mid(qMax(0, lines.size() - 15)).join(QLatin1Char('\n'))));
    }
    return run;
}

struct Figures
{
    std::vector<double> first, all, cpu, memory, serverCpu, widths, cpuWithWidths;

    void add(const Search& search)
    {
        first.push_back(search.firstMs);
        all.push_back(search.allMs);
        cpu.push_back(search.cpuMs);
        memory.push_back(search.memoryMb);
        serverCpu.push_back(search.serverCpuMs);
        if (search.widthsMs >= 0) {
            widths.push_back(search.widthsMs);
            cpuWithWidths.push_back(search.cpuWithWidthsMs);
        }
    }
};
// By look, then by customers: the first search and the repeat.
using FiguresByLook = std::map<Look, std::map<int, Figures>>;
FiguresByLook g_first;
FiguresByLook g_repeat;

// Timed runs per look: WINVYX_SELECTION_RUNS, at least 3.
int timedRuns()
{
    return std::max(3, qEnvironmentVariableIntValue("WINVYX_SELECTION_RUNS"));
}

void BM_SelectionOfAllCustomers(benchmark::State& state)
{
    const int customers = int(state.range(0));
    Server server(customers);
    int index = 0;
    // The first client of each look warms the server's and the system's caches.
    for (Look look : {Look::Native, Look::Qt})
        runClient(server, index++, look);
    bool nativeFirst = true;
    for (auto _ : state) {
        double allMs = 0;
        // The looks in turn, each first every other time: a change of the
        // machine's load meets both alike.
        const Look order[2] = {nativeFirst ? Look::Native : Look::Qt, nativeFirst ? Look::Qt : Look::Native};
        nativeFirst = !nativeFirst;
        for (Look look : order) {
            const Run run = runClient(server, index++, look);
            if (!run.first.ok || !run.repeat.ok) {
                state.SkipWithError((std::string("the client's trace gave no finished ") +
                                     (run.first.ok ? "repeat search, " : "search, ") + lookName(look))
                                        .c_str());
                return;
            }
            allMs += run.first.allMs;
            g_first[look][customers].add(run.first);
            g_repeat[look][customers].add(run.repeat);
        }
        state.SetIterationTime(allMs / 1000.0);
    }
    for (Look look : {Look::Native, Look::Qt}) {
        const Figures& figures = g_first[look][customers];
        const std::string name = lookName(look);
        state.counters[name + "_all_rows_ms"] = figures.all.back();
        state.counters[name + "_client_cpu_ms"] = figures.cpu.back();
        state.counters[name + "_memory_MB"] = figures.memory.back();
        state.counters[name + "_repeat_all_rows_ms"] = g_repeat[look][customers].all.back();
    }
}
BENCHMARK(BM_SelectionOfAllCustomers)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(timedRuns());

double minOf(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each look's table of min / median per N, and the growth per 10x.
void printTables(const char* which, const FiguresByLook& figures)
{
    for (const auto& [look, byCustomers] : figures) {
        std::printf("%s look, %s:\n", lookName(look), which);
        std::printf("%9s %17s %17s %17s %17s %17s %17s %17s\n", "customers", "first rows ms", "all rows ms",
                    "client cpu ms", "memory MB", "server cpu ms", "widths ms", "cpu +widths ms");
        for (const auto& [customers, f] : byCustomers)
            std::printf("%9d %8.0f / %6.0f %8.0f / %6.0f %8.0f / %6.0f %8.1f / %6.1f %8.0f / %6.0f %8.0f / %6.0f %8.0f / %6.0f\n",
                        customers, minOf(f.first), medianOf(f.first), minOf(f.all), medianOf(f.all), minOf(f.cpu),
                        medianOf(f.cpu), minOf(f.memory), medianOf(f.memory), minOf(f.serverCpu), medianOf(f.serverCpu),
                        minOf(f.widths), medianOf(f.widths), minOf(f.cpuWithWidths), medianOf(f.cpuWithWidths));
        // Growth per 10x more customers, of the medians: linear is about 10x.
        for (auto it = byCustomers.begin(); it != byCustomers.end(); ++it) {
            const auto next = std::next(it);
            if (next == byCustomers.end() || medianOf(it->second.all) <= 0 || medianOf(it->second.cpu) <= 0)
                continue;
            std::printf("growth %d -> %d: all rows %.1fx, client cpu %.1fx, memory %.1fx\n", it->first, next->first,
                        medianOf(next->second.all) / medianOf(it->second.all),
                        medianOf(next->second.cpu) / medianOf(it->second.cpu),
                        medianOf(it->second.memory) > 0 ? medianOf(next->second.memory) / medianOf(it->second.memory) : 0.0);
        }
    }
}

// The goals for 100,000 customers, of the medians: the native look's
// absolute ones; the Qt look within 20 % of the native look's processor time
// and within the same memory.
void printGoals(const char* which, FiguresByLook& figures)
{
    const auto native = figures[Look::Native].find(100000);
    const auto qt = figures[Look::Qt].find(100000);
    const auto verdict = [](bool met) { return met ? "met" : "not met"; };
    if (native != figures[Look::Native].end()) {
        const Figures& f = native->second;
        std::printf("100,000, %s, native look: all rows %.0f ms (goal <= 500: %s), client cpu %.0f ms (goal <= 250: %s), "
                    "memory %.1f MB (goal <= 20: %s)\n",
                    which, medianOf(f.all), verdict(medianOf(f.all) <= 500), medianOf(f.cpu),
                    verdict(medianOf(f.cpu) <= 250), medianOf(f.memory), verdict(medianOf(f.memory) <= 20));
    }
    if (qt != figures[Look::Qt].end()) {
        const Figures& f = qt->second;
        std::printf("100,000, %s, Qt look: all rows %.0f ms (goal <= 500: %s), memory %.1f MB (goal <= 20: %s)", which,
                    medianOf(f.all), verdict(medianOf(f.all) <= 500), medianOf(f.memory), verdict(medianOf(f.memory) <= 20));
        if (native != figures[Look::Native].end() && medianOf(native->second.cpu) > 0) {
            const double ratio = medianOf(f.cpu) / medianOf(native->second.cpu);
            std::printf(", client cpu %.0f ms, %.2fx the native look's (goal <= 1.2x: %s)", medianOf(f.cpu), ratio,
                        verdict(ratio <= 1.2));
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nnote: the selection of all customers end to end, min / median of %d timed runs per look, the looks in "
                "turn; each run searches for all as the window opens, then again in the same window (Shift+F8)\n",
                timedRuns());
    printTables("first search", g_first);
    printTables("repeat search", g_repeat);
    printGoals("first search", g_first);
    printGoals("repeat search", g_repeat);
    // The repeat beside the first search of the same runs, per look (medians).
    for (Look look : {Look::Native, Look::Qt}) {
        const auto first = g_first[look].find(100000);
        const auto repeat = g_repeat[look].find(100000);
        if (first != g_first[look].end() && repeat != g_repeat[look].end() && medianOf(first->second.all) > 0 &&
            medianOf(first->second.cpu) > 0)
            std::printf("100,000, %s look: the repeat search over the first, all rows %.2fx, client cpu %.2fx\n",
                        lookName(look), medianOf(repeat->second.all) / medianOf(first->second.all),
                        medianOf(repeat->second.cpu) / medianOf(first->second.cpu));
    }
    return 0;
}
