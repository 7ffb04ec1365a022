/*
 * Exercises s3ThreadBase through a small subclass whose body each test supplies, covering start,
 * main-thread checks, event posting, quit(), cleanUp() and the end report. The main thread starts
 * a TestThread, uses semaphores to learn or decide how far the body has got, and checks results
 * after wait() or quit(true). A body that handles events creates its receiver in the thread,
 * registers it, and then signals that posting may begin. run() has to report its end with
 * runFinish(), or the process dies, as the last test shows.
 */
#include <core/s3exception.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3threadbase.h>

#include "../support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// A thread whose run() is given by the test; it reports its end unless told not to.
class TestThread : public s3ThreadBase
{
public:
    explicit TestThread(std::function<void(TestThread*)> body, bool deleteOnCleanUp = false, bool report = true)
        : s3ThreadBase(deleteOnCleanUp), m_body(std::move(body)), m_report(report)
    {
    }
    std::atomic<int> runs{0};
    int loop() { return exec(); }

protected:
    void run() override
    {
        ++runs;
        m_body(this);
        // The body's locals are gone by now, so a receiver made there is already destroyed when
        // runFinish() is called.
        if (m_report)
            runFinish();
    }

private:
    std::function<void(TestThread*)> m_body;
    bool m_report;
};

QStringList g_lines;
void captureLine(const s3String& text, bool)
{
    g_lines << text;
}

} // namespace

TEST(s3ThreadBaseTest, StartRunsOnceAndCountsAnEarlyEnd)
{
    QSemaphore go;
    // Holds run() open until release(), so the second start() surely meets a running thread.
    TestThread running([&](TestThread*) { go.acquire(); });
    EXPECT_TRUE(running.start());
    EXPECT_TRUE(running.start()); // running already: no second run
    go.release();
    ASSERT_TRUE(running.wait(5000));
    EXPECT_EQ(running.runs, 1);
    EXPECT_TRUE(running.isStarted());

    // Its run() may be over before start() returns; start() must still report success.
    TestThread quick([](TestThread*) {});
    EXPECT_TRUE(quick.start());
    EXPECT_TRUE(quick.wait(5000));
}

TEST(s3ThreadBaseTest, MainThreadChecks)
{
    EXPECT_TRUE(s3ThreadBase::currentIsMainThread());
    EXPECT_NO_THROW(s3ThreadBase::assertInMainThread());
    EXPECT_THROW(s3ThreadBase::assertNotInMainThread(), s3Exception);
    EXPECT_THROW(TestThread([](TestThread*) {}).runFinish(), s3Exception);

    // Both start with the wrong answer, so a body that never ran fails the checks. The exception
    // is caught inside the thread, because one that leaves a thread's function ends the process.
    std::atomic<bool> inMain{true};
    std::atomic<bool> threw{false};
    TestThread worker([&](TestThread*) {
        inMain = s3ThreadBase::currentIsMainThread();
        try {
            s3ThreadBase::assertInMainThread();
        } catch (const s3Exception&) {
            threw = true;
        }
    });
    worker.start();
    ASSERT_TRUE(worker.wait(5000));
    EXPECT_FALSE(inMain);
    EXPECT_TRUE(threw);
}

TEST(s3ThreadBaseTest, EventsReachTheReceiverInsideTheThread)
{
    struct Receiver : QObject
    {
        std::atomic<int> received{0};
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User) {
                ++received;
                return true;
            }
            return QObject::event(e);
        }
    };
    Receiver* receiver = nullptr;
    QSemaphore ready;
    TestThread thread([&](TestThread* self) {
        // Made in the thread, so Qt delivers its events there once loop() runs; events posted
        // earlier wait in the queue.
        Receiver inThread;
        receiver = &inThread;
        self->setEventReceiver(&inThread);
        ready.release();
        self->loop();
        // Cleared while inThread still exists, so no later post can reach a destroyed object.
        self->setEventReceiver(nullptr);
    });
    // Without a receiver nothing is posted; the event stays the caller's.
    QEvent early(QEvent::User);
    // The event is on the stack, so it must be refused: Qt would delete a posted one.
    EXPECT_FALSE(thread.postEvent(&early));
    thread.start();
    ready.acquire();
    EXPECT_TRUE(thread.postEvent(new QEvent(QEvent::User)));
    EXPECT_FALSE(thread.postEvent(nullptr));
    // Must come before quit(), because receiver points to a local of the thread's body.
    EXPECT_TRUE(waitFor([&] { return receiver->received == 1; }, 5000));
    EXPECT_TRUE(thread.quit(true));
    EXPECT_TRUE(thread.isFinished());
}

// A thread that ends its loop another way than its owner's quit, and never
// clears its receiver itself: the end clears it, and every post after the end,
// or racing with it, fails cleanly instead of reaching a destroyed receiver.
TEST(s3ThreadBaseTest, APostAfterTheThreadsEndOrRacingWithItFailsCleanly)
{
    struct Receiver : QObject
    {
        std::atomic<int>* received;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            // The third event ends the loop from inside the thread, without the owner's quit().
            if (++*received == 3)
                QThread::currentThread()->quit();
            return true;
        }
    };
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::atomic<int> received{0};
        QSemaphore ready;
        TestThread thread([&](TestThread* self) {
            Receiver inThread;
            inThread.received = &received;
            self->setEventReceiver(&inThread);
            ready.release();
            self->loop();
        });
        thread.start();
        ready.acquire();
        int posted = 0;
        // Posts without a pause until the first refusal, so that a post can fall in the very
        // moment the thread ends. An accepted event belongs to Qt.
        for (;;) {
            auto* event = new QEvent(QEvent::User);
            if (!thread.postEvent(event)) {
                delete event; // still the caller's
                break;
            }
            ++posted;
        }
        // The loop cannot end before three events have arrived, but more may have been accepted
        // while it was ending.
        EXPECT_GE(posted, 3);
        ASSERT_TRUE(thread.wait(5000));
        EXPECT_EQ(thread.eventReceiver(), nullptr);
        QEvent late(QEvent::User);
        EXPECT_FALSE(thread.postEvent(&late));
    }
}

TEST(s3ThreadBaseTest, QuitTracesAndWaitsForTheEnd)
{
    const bool had110 = glob::testFlags()->contains(110);
    glob::testFlags()->insert(110);
    g_lines.clear();
    s3TestausProxy::instance()->setCallback(&captureLine);
    {
        // The inner block destroys the thread object while the callback is still set, so its
        // destructor line is caught.
        TestThread thread([](TestThread* self) { self->loop(); });
        thread.quit(true); // not running: only the trace line
        thread.start();
        EXPECT_TRUE(thread.quit(true));
        EXPECT_FALSE(thread.isRunning());
    }
    s3TestausProxy::instance()->setCallback(nullptr);
    if (!had110)
        glob::testFlags()->remove(110);

    // Constructor, quit() while idle, quit() while running, the wait time, destructor; the idle
    // quit() adds no wait line.
    ASSERT_EQ(g_lines.size(), 5) << g_lines.join('|').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^s3ThreadBase::s3ThreadBase\\(this=0x[0-9a-f]{8}\\)$"))
                    .match(g_lines[0])
                    .hasMatch());
    EXPECT_TRUE(g_lines[1].startsWith(QStringLiteral("s3ThreadBase::quit(this=0x")));
    EXPECT_TRUE(g_lines[1].endsWith(QStringLiteral(", waitEnd=true)")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^   wait time = \\d+ ms$")).match(g_lines[3]).hasMatch());
    EXPECT_TRUE(g_lines[4].startsWith(QStringLiteral("s3ThreadBase::~s3ThreadBase(this=0x")));
}

TEST(s3ThreadBaseTest, CleanUpOfARunningThreadDeletesItAfterItsEnd)
{
    QSemaphore go;
    QPointer<TestThread> thread = new TestThread([&](TestThread*) { go.acquire(); }, true);
    thread->start();
    thread->cleanUp();
    // deleteLater() needs an event loop, which the test does not run, so pending deletions are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(thread.isNull()); // still running: not deleted
    go.release();
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return thread.isNull();
    },
                        5000));

    // Without deleteOnCleanUp the object stays its owner's; this one is on the stack and must not
    // be deleted.
    TestThread kept([](TestThread*) {}, false);
    kept.start();
    kept.wait(5000);
    kept.cleanUp();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isFinished());
}

TEST(s3ThreadBaseDeathTest, RunWithoutEndReportFails)
{
    // The statement runs in a child process, whose error output must match the pattern. wait()
    // keeps the child alive until the thread has ended without its report.
    EXPECT_DEATH(
        {
            TestThread thread([](TestThread*) {}, false, false);
            thread.start();
            thread.wait(5000);
        },
        "Kein runFinish\\(\\) Aufruf in der abgeleiteten run\\(\\) Funktion");
}
