/*
 * Checks the event model alone, with its frame and with its connection. A model made on a
 * connection enters itself in that connection's list and gets its id there; the tests follow this
 * entry through registering, looking up, removing and either side ending first. With a frame, the
 * model switches the frame's events off and on in strict pairs. Numbered test flags, which are
 * global, turn the hook and the traces on, and a proxy callback collects the traces; each test
 * takes back the flags and callbacks it relies on being off later.
 */
#include "comm/connection.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>

#include "../../support/testsupport.h"

#include <memory>

#include <gtest/gtest.h>

namespace {
// Counts the calls, so that a test can tell a queued hook from one that has run.
class HookModel : public s3EventModel
{
public:
    void autotestHook() override { ++hooks; }
    int hooks = 0;
};
} // namespace

// Queuing alone must not call the hook; it runs from the event loop, when the code that built the
// model has returned. Without flag 199 a queued request leads to no call.
TEST(s3EventModelTest, AutotestHookRunsAfterTheBuilderReturned)
{
    glob::testFlags()->insert(199);
    HookModel model;
    model.queueAutotestHook();
    EXPECT_EQ(model.hooks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.hooks, 1);
    // Flag and queue call are tested in this order so that the count staying at 1 proves the flag
    // is needed.
    glob::testFlags()->remove(199);
    model.queueAutotestHook();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.hooks, 1);
}

TEST(s3EventModelTest, RoundTripSwitchesTheFrameAndIsTracedOnlyUnderMeasurementFlags)
{
    // Static, because the callback captures nothing and can still reach it; cleared because it
    // would keep its text if the test ran again in one process.
    static QString traced;
    traced.clear();
    TestFlagsScope noTraces;
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { traced += piece; });
    // Without a frame there is nothing to switch and nothing to measure.
    s3EventModel bare;
    // The measuring flag is on here, so the empty trace is due to the missing frame and not to the
    // flag.
    glob::testFlags()->insert(170);
    bare.stopEvents();
    bare.startEvents(false);
    glob::testFlags()->remove(170);
    EXPECT_TRUE(traced.isEmpty());

    auto* model = new s3EventModel;
    model->setObjectName(QStringLiteral("kundeModel"));
    auto* frame = new s3DocWindow(model);
    frame->setTitle(s3Literal("Kunde 4711"));
    model->stopEvents();
    EXPECT_FALSE(frame->eventsOn());
    EXPECT_FALSE(model->isAktFrameEventsOn());
    // A second stop on a waiting frame is the caller's mistake.
    EXPECT_THROW(model->stopEvents(), s3Exception);
    model->startEvents(false);
    EXPECT_TRUE(model->isAktFrameEventsOn());
    // Starting is refused on a running frame just as stopping is on a waiting one: calls must
    // alternate.
    EXPECT_THROW(model->startEvents(false), s3Exception);
    // The first round trip ran without flag 170 and must have left no trace.
    EXPECT_FALSE(traced.contains(QLatin1String("startEvents")));
    glob::testFlags()->insert(170);
    model->stopEvents();
    model->startEventsOnError(false);
    glob::testFlags()->remove(170);
    s3TestausProxy::instance()->setCallback(nullptr);
    EXPECT_TRUE(frame->eventsOn());
    // The frame's title names the screen, not the model's object name.
    const QString head = QStringLiteral("s3EventModel::startEventsOnError(this=%1) title='Kunde 4711', elapsed=")
                             .arg(s3String::hex(static_cast<const void*>(model)));
    // Only the start of the line is compared, since the elapsed time differs from run to run.
    EXPECT_TRUE(traced.contains(head)) << traced.toStdString();
    delete frame; // takes the model with it
}

// The base answers false to startPause, so no pause connection exists, and endPause may be called
// any number of times.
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
    // Held by pointer so that it can end before the second model.
    auto first = std::make_unique<s3EventModel>(&con);
    s3EventModel second(&con);
    EXPECT_EQ(first->evtModelId(), 0);
    EXPECT_EQ(second.evtModelId(), 1);
    EXPECT_EQ(con.eventModelList().pickModel(1), &second);
    EXPECT_EQ(con.eventModelList().lastModel(), &second);
    first.reset();
    EXPECT_EQ(con.eventModelList().count(), 1);
    // pickModel goes by id, not by position: one model is left, yet id 0 finds nothing, and the
    // next model gets 2 instead of the freed 0.
    EXPECT_EQ(con.eventModelList().pickModel(0), nullptr);
    s3EventModel third(&con);
    EXPECT_EQ(third.evtModelId(), 2);
}

TEST(s3EventModelTest, RegistryRefusesNullDuplicateAndUnknownModelsAndTracesUnder308)
{
    static QStringList traced;
    traced.clear();
    s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { traced << line; });
    glob::testFlags()->insert(308);
    connection con(12);
    connection other(13);
    // The constructor already registers the model with id 0, so the explicit call below is the
    // second one.
    auto* model = new s3EventModel(&con);
    const QString conText = s3String::hex(static_cast<const void*>(&con));
    const QString modelText = s3String::hex(static_cast<const void*>(model));
    s3EventModelList& list = con.eventModelList();
    EXPECT_THROW(list.registerModel(nullptr), s3Exception);
    EXPECT_THROW(list.unregisterModel(nullptr), s3Exception);
    try {
        list.registerModel(model);
        ADD_FAILURE() << "a second registration was taken";
    } catch (const s3Exception& e) {
        EXPECT_TRUE(QString(e.message()).contains(QLatin1String("Event-Modell ist schon eingetragen")));
    }
    // A refused registration changes neither the id nor the count.
    EXPECT_EQ(model->evtModelId(), 0);
    EXPECT_EQ(list.count(), 1);
    // Another connection's list does not know it.
    try {
        other.eventModelList().unregisterModel(model);
        ADD_FAILURE() << "an unknown model was unregistered";
    } catch (const s3Exception& e) {
        EXPECT_TRUE(QString(e.message()).contains(QLatin1String("Event-Modell nicht gefunden")));
    }
    EXPECT_EQ(model->evtModelId(), 0);
    // This lookup also produces the PICK trace expected at the end.
    EXPECT_EQ(list.pickModel(0), model);
    // Deleting takes the model out of its list; the trace shows size 1, the count before the
    // removal.
    delete model;
    s3EventModel unregistered;
    list.unregisterModel(&unregistered); // id -1: nothing, not even a trace
    glob::testFlags()->remove(308);
    s3TestausProxy::instance()->setCallback(nullptr);
    // The class name is padded with blanks and the id to two places, so the blanks are part of the
    // comparison.
    const QString entry = QStringLiteral("(con=%1, model=%2 (s3EventModel                    ), id= 0")
                              .arg(conText, modelText);
    EXPECT_TRUE(traced.contains("s3EventModelList[REGISTER__] " + entry + ", size= 1)")) << traced.join('\n').toStdString();
    EXPECT_TRUE(traced.contains("s3EventModelList[PICK______] " + entry + ")"));
    EXPECT_TRUE(traced.contains("s3EventModelList[UNREGISTER] " + entry + ", size= 1)"));
    // The other list's attempt is traced too, before it is refused; the model without id is not.
    EXPECT_EQ(traced.filter(QStringLiteral("UNREGISTER")).size(), 2);
}

TEST(s3EventModelTest, ModelDroppedFromTheListEndsLaterWithoutTouchingIt)
{
    auto con = std::make_unique<connection>(14);
    auto* model = new s3EventModel(con.get());
    // Removing the entry resets the model's id to -1, which marks it as belonging to no list. The
    // connection is then destroyed before the model on purpose.
    con->eventModelList().removeLast();
    EXPECT_EQ(model->evtModelId(), -1);
    con.reset();
    delete model; // its list is gone: it must not reach for it
}

// Here the connection ends while the model is still listed, and its end must reset the id; the
// model's own destructor runs afterwards, at the end of the test.
TEST(s3EventModelTest, ModelOutlivingItsConnectionIsLetGo)
{
    auto con = std::make_unique<connection>(11);
    s3EventModel model(con.get());
    con.reset();
    EXPECT_EQ(model.evtModelId(), -1);
}
