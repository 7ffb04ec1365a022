// Background tasks of modal server services: the task blocks in its own thread,
// the main thread's event loop goes on, and the end arrives in the main thread
// with the task's result.

#include "comm/s3backgroundexecuteprogrameventmodel.h"
#include "comm/s3backgroundtaskeventmodel.h"

#include <core/s3string.h>

#include "../../support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <thread>

namespace {

// A task that holds until the test lets it go. What the task shares with the
// test lives apart from the model, which may end first.
struct Gate
{
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    std::atomic<bool> done{false};
    QString threadName;
    QString threadAddress;
};

class GatedTask : public s3BackgroundTaskEventModel
{
public:
    explicit GatedTask(bool open = false) : gate(std::make_shared<Gate>())
    {
        gate->open = open;
        startTask();
    }
    Task task() const override
    {
        std::shared_ptr<Gate> shared = gate;
        return [shared](s3String* text) {
            shared->threadName = QThread::currentThread()->objectName();
            shared->threadAddress = s3String::hex(static_cast<const void*>(QThread::currentThread()));
            shared->entered = true;
            while (!shared->open)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            *text = s3Literal("fertig");
            shared->done = true;
            return true;
        };
    }
    std::shared_ptr<Gate> gate;
};

struct EndWatch
{
    explicit EndWatch(s3EventModel* model)
    {
        QObject::connect(
            model, &s3EventModel::finished, model, [this](QPointer<s3EventModel> m) {
                ++ends;
                inMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                ended = m;
            },
            Qt::QueuedConnection);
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
    // The task holds at its gate: nothing can have ended it.
    ASSERT_TRUE(waitFor([&] { return model.gate->entered.load(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(watch.ends, 0);
    EXPECT_FALSE(model.callbackOk());

    model.gate->open = true;
    ASSERT_TRUE(waitFor([&] { return watch.ends == 1; }));
    EXPECT_TRUE(watch.inMainThread);
    EXPECT_EQ(watch.ended.data(), &model);
    s3String text;
    EXPECT_TRUE(model.callbackResult(text));
    EXPECT_EQ(text, s3String("fertig"));
    EXPECT_EQ(model.gate->threadName, QStringLiteral("s3BackgroundTaskThread-") + model.gate->threadAddress);
    // The task's one end has come; nothing else is on its way.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(watch.ends, 1);
}

TEST(CommBackgroundTask, TaskEndingBeforeAnyoneListensIsStillAnnounced)
{
    GatedTask model(true);
    // The task is done and its thread has handed the result over before anyone
    // is connected to its end. The event loop does not run meanwhile, as it does
    // not between a model's construction and its creator's connection.
    QDeadlineTimer deadline(10000);
    while (!model.callbackOk() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(model.callbackOk());
    EndWatch watch(&model);
    ASSERT_TRUE(waitFor([&] { return watch.ends == 1; }));
    EXPECT_TRUE(model.callbackOk());
}

TEST(CommBackgroundTask, ModelDeletedWhileItsTaskRunsDoesNotWaitForIt)
{
    auto* model = new GatedTask;
    std::shared_ptr<Gate> gate = model->gate;
    // Opens the gate a while later: a delete that waited for the task would
    // return only after that, and find the gate open.
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        gate->open = true;
    });
    delete model;
    EXPECT_FALSE(gate->open.load());
    opener.join();
    // The task ends after all, and its end finds nobody.
    EXPECT_TRUE(waitFor([&] { return gate->done.load(); }));
}

TEST(CommBackgroundTask, ProgramRunEndsWithTheProgramAndAFailedStartCarriesItsText)
{
    struct Case
    {
        const char* program;
        const char* arguments;
        bool ok;
    };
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
