// Lines a server program streams into a list output window: through the whole
// client (socket thread, main thread, the output window's 100 ms batching, the
// editor) beside the same lines appended straight into the window's editor, and
// beside the protocol's own limit, the same round trips to a window id that
// names no window (the client only answers). The closing notes give the ratios.
#include "buildpaths.h"
#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "frame/s3docwindow.h"
#include "model/output/zuboutputeventmodel.h"
#include "widget/s3windowclasses.h"
#include "widget/s3iwidget.h"
#include "widget/s3widgetdataitem.h"

#include <erpserver.h>

#include <shared/s3services.h>

#include <core/s3color.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "guibenchmain.h"
#include "server_call_support.h"

#include <memory>

namespace {

// Times the same 20,000 lines on three ways. For two of them scenario writes a script, and
// runProgram plays it from a server in this process to a client connection, timing from the
// client's finish call to its answer. The third opens the window itself and feeds its editor with
// no server between. setUp has to come first in each benchmark, as it installs the services,
// window classes, login and layout they use. All three report manual time, so that making servers,
// connections and windows stays out of the figures.
const int kLines = 20000;

QString lineText(int n)
{
    return QStringLiteral("%1  Kunde %2  Rechnung %3  Betrag %4 EUR")
        .arg(n, 6)
        .arg(1000 + n % 977)
        .arg(200000 + n)
        .arg(n % 9973, 7);
}

// The script of one run. Each line sent is followed by the answer expected for it, so the lines go
// out as single round trips. Without makeWindow no window is opened or closed, and windowId then
// names none.
QString scenario(int windowId, bool makeWindow)
{
    QString steps = QStringLiteral("expect anwendungFinish\n");
    if (makeWindow)
        steps += QStringLiteral("send lg_makeWin title=Liste tempLayoutFileName=listoutput.lay\n"
                                "expect lg_makeWin\n");
    for (int n = 0; n < kLines; ++n)
        steps += QStringLiteral("send lg_lineout lgEvtModelId=%1 line=\"%2\" lf=true\nexpect lg_lineout\n")
                     .arg(windowId)
                     .arg(lineText(n));
    if (makeWindow)
        steps += QStringLiteral("send lg_endWin lgEvtModelId=%1 fensterSchliessen=true\nexpect lg_endWin\n").arg(windowId);
    return steps + QStringLiteral("send anwendungFinish\nexpect close\n");
}

// One server program run; the time from the call to its answer.
double runProgram(benchmark::State& state, const QString& steps)
{
    QTemporaryDir dir;
    QString error;
    auto shared = std::make_shared<erpShared>();
    const QString users = dir.filePath(QStringLiteral("users"));
    // The same name and password that setUp puts into the session; the two have to agree or the
    // login fails.
    erpUsersFile::addUser(users, QStringLiteral("clerk"), QStringLiteral("Kennwort-1"), &error);
    shared->users.load(users, &error);
    auto scenario = std::make_shared<erpScenario>();
    if (!scenario->parse(steps, &error)) {
        state.SkipWithError("scenario");
        return 0;
    }
    shared->setScenario(std::move(scenario));
    erpServer server(shared);
    // Port 0 leaves the choice of a free port to the system; the connect below asks the server
    // which one it got.
    if (!server.listen(0, &error)) {
        state.SkipWithError("listen");
        return 0;
    }
    connection con(5);
    auto* screen = new WaitingScreen(&con);
    do_send_socket_connect(screen, 11, server.port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
    while (!screen->ends.contains(11))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Started only once the connection stands, so connecting and logging in are not timed.
    QElapsedTimer timer;
    timer.start();
    // This is the call the script's first step expects. The server answers it in the script's last
    // send, after all the lines, so the end of call 12 marks the end of the run.
    do_send_anwendungFinish(screen, 12);
    while (!screen->ends.contains(12))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!shared->failures().isEmpty())
        state.SkipWithError("the server saw a wrong answer");
    // Deleted while its connection still exists: con is a local and goes only when the function
    // returns.
    delete screen;
    return seconds;
}

void setUp()
{
    // Every benchmark calls this, since a filter may run any one of them alone; only the first
    // call does the work.
    static bool done = false;
    if (done)
        return;
    done = true;
    s3InstallClientServiceHost();
    s3RegisterWindowClasses();
    glob::session()->setLoginName(s3Literal("clerk"));
    glob::session()->setPassword(s3Literal("Kennwort-1"));
    provideListLayout(buildpaths::sourceDir());
}

void BM_LinesFromTheServerIntoTheWindow(benchmark::State& state)
{
    setUp();
    const QString steps = scenario(1, true);
    for (auto _ : state)
        state.SetIterationTime(runProgram(state, steps));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_LinesFromTheServerIntoTheWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_RoundTripsToNoWindow(benchmark::State& state)
{
    setUp();
    // No window is ever opened in this script, so id 99 finds none.
    const QString steps = scenario(99, false);
    for (auto _ : state)
        state.SetIterationTime(runProgram(state, steps));
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_RoundTripsToNoWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_LinesStraightIntoTheEditor(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        zubOutputEventModel* model = nullptr;
        if (!do_lg_makeWin(nullptr, s3Literal("Liste"), s3Literal("listoutput.lay"), model)) {
            state.SkipWithError("no window");
            return;
        }
        // Turns null when the model is deleted, which is how the loop at the end of the iteration
        // knows that the window is gone.
        QPointer<zubOutputEventModel> guard(model);
        s3IWidget* editor = model->editorWidget();
        QElapsedTimer timer;
        timer.start();
        // Each line handed to the editor as it comes, until the editor shows them all.
        for (int n = 0; n < kLines; ++n)
            editor->setWidgetData(s3WidgetDataItem(lineText(n) + QLatin1Char('\n'), s3String(), s3TransparentColor(),
                                                   s3TransparentColor(), false, -1));
        // The editor may take in text later than it is handed over, so the clock runs until its
        // text ends with the last line, whichever line break it gives back.
        const QString last = lineText(kLines - 1);
        while (!editor->text().endsWith(last + QLatin1Char('\n')) && !editor->text().endsWith(last + QLatin1Char('\r')))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Closed after the time is taken, and waited for, so that the next iteration starts with a
        // new, empty window.
        model->endWin(true);
        while (!guard.isNull())
            QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_LinesStraightIntoTheEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The names have to match the registered ones with their suffixes: a change to Iterations(3)
    // or UseManualTime() above has to be made here too.
    return runGuiBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.printPlainRatio("lines from the server over lines straight into the editor",
                                 "BM_LinesFromTheServerIntoTheWindow/iterations:3/manual_time",
                                 "BM_LinesStraightIntoTheEditor/iterations:3/manual_time");
        reporter.printPlainRatio("lines into the window over bare round trips",
                                 "BM_LinesFromTheServerIntoTheWindow/iterations:3/manual_time",
                                 "BM_RoundTripsToNoWindow/iterations:3/manual_time");
        // The list window made the client's temporary folder on its first use.
        s3TempDirRemove();
    });
}
