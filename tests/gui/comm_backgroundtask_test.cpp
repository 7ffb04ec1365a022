// Background tasks of modal server services: the task blocks in its own thread,
// the main thread's event loop goes on, and the end arrives in the main thread
// with the task's result.

#include "comm/s3backgroundexecuteprogrameventmodel.h"
#include "comm/s3backgroundtaskeventmodel.h"

#include <core/s3string.h>

#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A task that holds until the test lets it go.
class GatedTask : public s3BackgroundTaskEventModel
{
public:
    // Started in the body, when gate and the other members are initialised and a virtual call
    // already reaches this class's task().
    explicit GatedTask(bool open = false) : gate(open) { startTask(); }
    // Waits here and not in the base class: task() uses members that are gone once this destructor
    // has finished.
    ~GatedTask() override { waitForTask(); }
    void task() override
    {
        threadName = QThread::currentThread()->objectName();
        threadAddress = s3String::hex(static_cast<const void*>(QThread::currentThread()));
        while (!gate)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        taskOk = true;
        taskText = s3Literal("fertig");
    }
    // Atomic, because the task's thread reads it while another thread sets it.
    std::atomic<bool> gate;
    QString threadName;
    QString threadAddress;
};

struct EndWatch
{
    explicit EndWatch(s3EventModel* model)
    {
        // Queued with the model as context, so the lambda runs in the model's thread from its
        // event loop, whichever thread emits.
        QObject::connect(model, &s3EventModel::finished, model, [this](QPointer<s3EventModel> m) {
            ++ends;
            inMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ended = m;
        }, Qt::QueuedConnection);
    }
    int ends = 0;
    bool inMainThread = false;
    QPointer<s3EventModel> ended;
};

} // namespace

TEST(CommBackgroundTask, TaskBlocksInItsOwnThreadAndItsEndArrivesInTheMainThread)
{
    GatedTask model;
    ASSERT_TRUE(model.isStarted());
    EndWatch watch(&model);
    // The main loop keeps running while the task holds.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    EXPECT_TRUE(waitFor([&] { return ticked; }));
    // A condition that never holds just lets events run for the given time, so that an end
    // announced too early would be counted.
    waitFor([] { return false; }, 50);
    EXPECT_EQ(watch.ends, 0);
    EXPECT_FALSE(model.callbackOk());

    model.gate = true;
    ASSERT_TRUE(waitFor([&] { return watch.ends == 1; }));
    EXPECT_TRUE(watch.inMainThread);
    EXPECT_EQ(watch.ended.data(), &model);
    s3String text;
    EXPECT_TRUE(model.callbackResult(text));
    EXPECT_EQ(text, s3String("fertig"));
    EXPECT_EQ(model.threadName, QStringLiteral("s3BackgroundTaskThread-") + model.threadAddress);
    // Time for a second announcement to show up, if there were one.
    waitFor([] { return false; }, 30);
    EXPECT_EQ(watch.ends, 1);
}

TEST(CommBackgroundTask, TaskEndingBeforeAnyoneListensIsStillAnnounced)
{
    GatedTask model(true);
    // Give the task every chance to be done before the connection exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EndWatch watch(&model);
    ASSERT_TRUE(waitFor([&] { return watch.ends == 1; }));
    EXPECT_TRUE(model.callbackOk());
}

TEST(CommBackgroundTask, ModelDeletedWhileItsTaskRunsWaitsForIt)
{
    // The gate is closed and delete blocks the main thread, so another thread has to open it.
    // Without the opener, delete would wait for ever.
    auto* model = new GatedTask;
    std::thread opener([model] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The model still exists at this point, as its destructor cannot finish before the gate
        // opens.
        model->gate = true;
    });
    delete model;
    opener.join();
    // Its end, posted meanwhile, finds nobody.
    waitFor([] { return false; }, 50);
}

TEST(CommBackgroundTask, ProgramRunEndsWithTheProgramAndAFailedStartCarriesItsText)
{
    struct Case {
        const char* program;
        const char* arguments;
        bool ok;
    };
    // A program that cannot be started also counts as a started task: its failure comes as an
    // ordinary end, with false as the result and a text naming the program. Success leaves the
    // text empty.
    const Case cases[] = {{"sleep", "0.2", true}, {"/nowhere/kein-programm", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        s3BackgroundExecuteProgramEventModel model(nullptr, s3String(c.program), s3String(c.arguments), s3String());
        ASSERT_TRUE(model.isStarted());
        EndWatch watch(&model);
        ASSERT_TRUE(waitFor([&] { return watch.ends == 1; }));
        s3String text;
        EXPECT_EQ(model.callbackResult(text), c.ok);
        EXPECT_EQ(text.isEmpty(), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(text.contains(QStringLiteral("kein-programm")));
        }
    }
}
