/*
 * Drives s3Timer through a running Qt event loop and checks when its runnable is called, when that
 * runnable is freed and how the timer ends. Runnable lifetime is read from g_liveRunnables, which
 * CountedRunnable raises on construction and lowers on destruction, so a test expects zero once
 * its timers are done with their runnables. Trace text reaches g_lines through a callback on the
 * s3TestausProxy instance. Flags 240 and 241 sit in a shared set, so a test that inserts one takes
 * it out again unless it was there before.
 */
#include <core/s3exception.h>
#include <core/s3runnable.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

int g_liveRunnables = 0;

class CountedRunnable : public QRunnable
{
public:
    explicit CountedRunnable(std::function<void()> body) : m_body(std::move(body)) { ++g_liveRunnables; }
    ~CountedRunnable() override { --g_liveRunnables; }
    void run() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Ends its own timer from within the callback. fire() dereferences timer without a check, so the
// pointer must be set before the event loop gets to run the timeout.
struct Target
{
    int calls = 0;
    s3Timer* timer = nullptr;
    void fire()
    {
        ++calls;
        timer->stopAndDelete();
    }
};

QStringList g_lines;
void captureLine(const s3String& text, bool)
{
    g_lines << text;
}

} // namespace

TEST(s3TimerTest, SingleShotRunsOnceAndEndsItselfFromInsideTheTimeout)
{
    Target target;
    target.timer = s3Timer::singleShot(20, new s3Runnable<Target>(&target, &Target::fire));
    ASSERT_NE(target.timer, nullptr);
    EXPECT_EQ(target.timer->timerType(), Qt::CoarseTimer);
    // QPointer turns null when the object is destroyed, so the test can ask about the timer after
    // target.timer has become dangling.
    QPointer<s3Timer> watch(target.timer);
    ASSERT_TRUE(waitFor([&] { return target.calls == 1; }, 5000));
    // Deferred: the timer still exists until the event loop runs once more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(target.calls, 1);
}

TEST(s3TimerTest, SingleShotWithoutDelayRunsAfterTheCurrentEventAndWithoutRunnableIsNothing)
{
    int runs = 0;
    s3Timer* zero = s3Timer::singleShot(0, new CountedRunnable([&] { ++runs; }));
    s3Timer* negative = s3Timer::singleShot(-5, new CountedRunnable([&] { ++runs; }));
    ASSERT_NE(zero, nullptr);
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(runs, 0); // deferred, not run at once
    EXPECT_TRUE(waitFor([&] { return runs == 2; }));
    // Both timers still exist here, so a count of zero means a single shot frees its runnable
    // after running it and does not wait for the destructor.
    EXPECT_EQ(g_liveRunnables, 0);
    zero->stopAndDelete();
    negative->stopAndDelete();
    EXPECT_EQ(s3Timer::singleShot(10, nullptr), nullptr);
}

TEST(s3TimerTest, PreciseUnderFlag241)
{
    const bool had = glob::testFlags()->contains(241);
    glob::testFlags()->insert(241);
    s3Timer* timer = s3Timer::singleShot(10000, new CountedRunnable([] {}));
    // singleShot() has already chosen the timer type, so the flag can go now. Doing it before the
    // ASSERT keeps an early return from leaving the flag set for later tests.
    if (!had)
        glob::testFlags()->remove(241);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(timer->isSingleShot());
    timer->stopAndDelete();
    // The ten seconds have not passed, so the runnable was released by stopAndDelete() without
    // having run.
    EXPECT_EQ(g_liveRunnables, 0);
}

TEST(s3TimerTest, RepeatingTimerKeepsItsRunnableSingleShotDropsIt)
{
    int runs = 0;
    auto* repeating = new s3Timer(new CountedRunnable([&] { ++runs; }), nullptr);
    repeating->start(5);
    ASSERT_TRUE(waitFor([&] { return runs >= 3; }, 5000));
    EXPECT_NE(repeating->runnable(), nullptr);
    repeating->stopAndDelete();
    EXPECT_EQ(g_liveRunnables, 0);

    int once = 0;
    s3Timer* single = s3Timer::singleShot(5, new CountedRunnable([&] { ++once; }));
    ASSERT_TRUE(waitFor([&] { return once == 1; }, 5000));
    EXPECT_EQ(single->runnable(), nullptr);
    EXPECT_EQ(g_liveRunnables, 0);
    // As a repeating timer it can deliver the two timeouts the spy waits for. That once stays at 1
    // shows that a timeout without a runnable is harmless.
    single->setSingleShot(false);
    QSignalSpy timeouts(single, &QTimer::timeout);
    single->start(5); // fires again, but runs nothing any more
    ASSERT_TRUE(waitFor([&] { return timeouts.count() >= 2; }, 5000));
    EXPECT_EQ(once, 1);
    single->stopAndDelete();
}

TEST(s3TimerTest, TracesItsLifeAndStopsQuietlyWhenIdle)
{
    const bool had = glob::testFlags()->contains(240);
    glob::testFlags()->insert(240);
    g_lines.clear();
    s3TestausProxy::instance()->setCallback(&captureLine);
    auto* timer = new s3Timer(nullptr);
    // Taken while the timer is alive: the expected lines contain its address, and by the
    // comparison the object is gone.
    const QString self = s3String::hex(timer);
    timer->stop(); // not active: no line
    timer->start(1000);
    timer->stop();
    // Outside a timeout the deletion is immediate. The destructor's line therefore arrives before
    // the callback is removed.
    timer->stopAndDelete();
    s3TestausProxy::instance()->setCallback(nullptr);
    if (!had)
        glob::testFlags()->remove(240);
    EXPECT_EQ(g_lines, QStringList({
                           QStringLiteral("s3Timer::s3Timer(this=%1)").arg(self),
                           QStringLiteral("s3Timer::start(this=%1) interval=1000").arg(self),
                           QStringLiteral("s3Timer::stop(this=%1)").arg(self),
                           QStringLiteral("s3Timer::stopAndDelete(this=%1) m_inTimerEvent=false").arg(self),
                           QStringLiteral("s3Timer::~s3Timer(this=%1)").arg(self),
                       }));
}

TEST(s3TimerTest, MisuseIsAnAssertionFailure)
{
    EXPECT_THROW(s3Runnable<Target>(nullptr, &Target::fire), s3Exception);
    Target target;
    EXPECT_THROW(s3Runnable<Target>(&target, nullptr), s3Exception);

    bool threw = false;
    // The constructor throws when run on this worker thread. The catch has to be inside the thread
    // function, because an exception leaving it would end the process. threw is read after wait()
    // has returned, so it needs no lock.
    QThread* worker = QThread::create([&] {
        try {
            s3Timer timer(nullptr);
        } catch (const s3Exception&) {
            threw = true;
        }
    });
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    delete worker;
    EXPECT_TRUE(threw);
}

TEST(s3TimerDeathTest, DeletingInsideItsOwnTimeoutFails)
{
    // The statement runs in a child process, whose error output must match the pattern. The
    // condition that stays false just keeps the event loop going long enough for the 1 ms timer to
    // fire.
    EXPECT_DEATH(
        {
            s3Timer* timer = nullptr;
            timer = s3Timer::singleShot(1, new CountedRunnable([&] { delete timer; }));
            waitFor([] { return false; }, 1000);
        },
        "m_inTimerEvent");
}
