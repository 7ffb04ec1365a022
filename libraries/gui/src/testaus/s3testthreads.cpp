#include "testaus/s3testthreads.h"

#include "testaus/testauseventmodel.h"

#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QPoint>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

int g_threadCounter = 0;
std::atomic<int> g_pauseMs{2000};

// Running threads, so that the program end waits for them instead of letting
// them write through a trace proxy that is already gone.
std::mutex g_runningMutex;
std::condition_variable g_runningDone;
int g_running = 0;

void threadFinished()
{
    std::lock_guard<std::mutex> lock(g_runningMutex);
    if (--g_running == 0)
        g_runningDone.notify_all();
}

void threadRun(int number)
{
    for (int pass = 0; pass < 3; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_pauseMs.load()));
        s3TestThreadTrace(s3Literal("D"), number, pass);
    }
    s3TestThreadTrace(s3Literal("T"), number, 0);
    threadFinished();
}

} // namespace

void s3TestThreadTrace(const s3String& prefix, int number, int pass)
{
    s3StopWatch watch;
    watch.start();
    std::lock_guard<std::mutex> lock(s3TestausMutex());
    s3TestausProxy::instance()->write(
        s3Literal("%1%2 (%3) wait = %4 ms").arg(prefix).arg(number).arg(pass).arg(watch.elapsed()));
}

void s3TestStartThread()
{
    static bool waitRegistered = false;
    if (!waitRegistered && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(s3TestWaitForThreads);
        waitRegistered = true;
    }
    const int number = g_threadCounter;
    bool started = true;
    {
        std::lock_guard<std::mutex> lock(g_runningMutex);
        ++g_running;
    }
    try {
        std::thread(threadRun, number).detach();
    } catch (const std::system_error&) {
        started = false;
        threadFinished();
    }
    ++g_threadCounter;
    s3TestThreadTrace(started ? s3Literal("C") : s3Literal("?C?"), number, 0);
}

int s3TestRunningThreads()
{
    std::lock_guard<std::mutex> lock(g_runningMutex);
    return g_running;
}

void s3TestWaitForThreads()
{
    std::unique_lock<std::mutex> lock(g_runningMutex);
    g_runningDone.wait(lock, [] { return g_running == 0; });
}

void s3TestSetThreadPause(int milliseconds) { g_pauseMs = qMax(0, milliseconds); }

void s3TestQtPoint()
{
    const QPoint p1;
    const QPoint p2(47, 11);
    s3TestausProxy::instance()->write(s3Literal("QtTestPoint") + s3Literal("() p1 = (%1, %2), p2  = (%3, %4)")
                                                                     .arg(p1.x())
                                                                     .arg(p1.y())
                                                                     .arg(p2.x())
                                                                     .arg(p2.y()));
}

void s3TestToggleMainWindowFlag()
{
    if (glob::testFlags()->contains(491))
        glob::testFlags()->remove(491);
    else
        glob::testFlags()->insert(491);
}
