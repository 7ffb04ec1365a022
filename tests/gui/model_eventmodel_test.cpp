/*
 * Drives s3EventModel through its queued hook, its stop and start of events, its pause calls and
 * its ids on a connection. The test flags and the trace callback are state of the whole program,
 * so the tests that set them also take them back before they end. Ids and lifetimes are checked
 * against connections the tests create themselves.
 */
#include "comm/connection.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>

#include <memory>

#include <gtest/gtest.h>

namespace {
class HookModel : public s3EventModel
{
public:
    void autotestHook() override { ++hooks; }
    int hooks = 0;
};
} // namespace

TEST(s3EventModelTest, AutotestHookRunsAfterTheBuilderReturned)
{
    glob::testFlags()->insert(199);
    HookModel model;
    model.queueAutotestHook();
    // Queueing alone must not run the hook: the count stays 0 until processEvents delivers the
    // call. With flag 199 removed below, queueing again leaves it at 1.
    EXPECT_EQ(model.hooks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.hooks, 1);
    glob::testFlags()->remove(199);
    model.queueAutotestHook();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.hooks, 1);
}

TEST(s3EventModelTest, RoundTripSwitchesTheFrameAndIsTracedOnlyUnderMeasurementFlags)
{
    // Static storage lets the callback append without capturing anything; the clear is needed
    // because the text would outlive a repeated run.
    static QString traced;
    traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { traced += piece; });
    // Without a frame there is nothing to switch and nothing to measure.
    s3EventModel bare;
    // Flag 170 is on here so that the empty trace comes from the missing frame and not from a
    // missing flag.
    glob::testFlags()->insert(170);
    bare.stopEvents();
    bare.startEvents(false);
    glob::testFlags()->remove(170);
    EXPECT_TRUE(traced.isEmpty());

    auto* model = new s3EventModel;
    auto* frame = new s3DocWindow(model);
    model->stopEvents();
    EXPECT_FALSE(frame->eventsOn());
    EXPECT_FALSE(model->isAktFrameEventsOn());
    // A second stop on a waiting frame is the caller's mistake.
    EXPECT_THROW(model->stopEvents(), s3Exception);
    model->startEvents(false);
    EXPECT_TRUE(model->isAktFrameEventsOn());
    EXPECT_THROW(model->startEvents(false), s3Exception);
    EXPECT_FALSE(traced.contains(QLatin1String("startEvents")));
    glob::testFlags()->insert(170);
    model->stopEvents();
    model->startEventsOnError(false);
    glob::testFlags()->remove(170);
    s3TestausProxy::instance()->setCallback(nullptr);
    EXPECT_TRUE(frame->eventsOn());
    EXPECT_TRUE(traced.contains(QLatin1String("s3EventModel::startEventsOnError(this=")));
    EXPECT_TRUE(traced.contains(QLatin1String("elapsed=")));
    delete frame; // takes the model with it
}

TEST(s3EventModelTest, BaseModelDoesNotPauseAndEndPauseWithoutPauseDoesNothing)
{
    connection con(9);
    s3EventModel model(&con);
    EXPECT_FALSE(model.startPause(&con, s3Literal("Titel"), s3Literal("Text")));
    model.endPause();
    model.endPause();
    EXPECT_EQ(model.pauseConnection(), nullptr);
    EXPECT_FALSE(model.abgebrochen());
}

TEST(s3EventModelTest, ModelsGetIdsFromTheirConnectionNeverReused)
{
    connection con(10);
    auto first = std::make_unique<s3EventModel>(&con);
    s3EventModel second(&con);
    EXPECT_EQ(first->evtModelId(), 0);
    EXPECT_EQ(second.evtModelId(), 1);
    EXPECT_EQ(con.eventModelList().pickModel(1), &second);
    EXPECT_EQ(con.eventModelList().lastModel(), &second);
    first.reset();
    EXPECT_EQ(con.eventModelList().count(), 1);
    EXPECT_EQ(con.eventModelList().pickModel(0), nullptr);
    // One model is left on the list, yet the new id is 2, not 1 or the freed 0: ids keep counting
    // up instead of following count().
    s3EventModel third(&con);
    EXPECT_EQ(third.evtModelId(), 2);
}

TEST(s3EventModelTest, ModelOutlivingItsConnectionIsLetGo)
{
    auto con = std::make_unique<connection>(11);
    s3EventModel model(con.get());
    con.reset();
    EXPECT_EQ(model.evtModelId(), -1);
}
