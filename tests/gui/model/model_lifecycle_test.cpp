/*
 * Checks how an event model and its frames live and end together, along with the rules for item
 * order, packed names, native windows, settings keys and screen contexts. A model made with new
 * and given to an s3DocWindow goes with its last frame, so such tests finish with s3EndDialog() or
 * watch QPointers to see it go. Some ends are only announced at first and need a turn of the event
 * loop before anything is deleted, which is why those tests check once before and once after
 * processing events. Test flags and the useMaskPos switch are process-wide and are put back by the
 * test that changes them.
 */
#include "frame/s3docwindow.h"
#include "model/s3childinfo.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Counts the requests to stash again and does no stashing itself, so the count shows how often the
// model found its context changed.
class StashFrame : public s3DocWindow
{
public:
    using s3DocWindow::s3DocWindow;
    bool executeStashAndUnstash() override
    {
        ++stashes;
        return false;
    }
    int stashes = 0;
};

// Counts startEvents() calls; the tests read the count as the sign that a dialog's end has reached
// this model.
class CountingModel : public s3EventModel
{
public:
    void startEvents(bool) override { ++starts; }
    int starts = 0;
};
} // namespace

// The table flag outranks the id: the table item has id -5 and still sorts after id 3. With flag
// and id equal the type decides, and m_flags counts neither for order nor for equality.
TEST(s3EventModelLifecycleTest, ItemsOrderByTableFlagThenIdThenTypeIgnoringFlags)
{
    s3Item table;
    table.m_isTableItem = true;
    table.m_s3ID = -5;
    s3Item low;
    low.m_s3ID = 3;
    low.m_s3Type = s3Literal("b");
    // Same id as low, only the type differs, so the type alone decides between the two.
    s3Item high = low;
    high.m_s3Type = s3Literal("B");
    EXPECT_TRUE(low < table);
    EXPECT_FALSE(table < low);
    EXPECT_TRUE(high < low); // 'B' before 'b' by code unit
    s3Item flagged = low;
    flagged.m_flags = 1;
    EXPECT_TRUE(flagged == low);
    EXPECT_TRUE(s3Item().isEmpty());
}

// The name holds parts divided by \x18: first the two names of row 0, then the two of row 1. They
// are taken apart for function 25; with function 1 the same record gives back the whole string.
TEST(s3EventModelLifecycleTest, PackedTableNameGivesRowPairs)
{
    s3ChildInfo child;
    child.m_function = 25;
    child.m_nameIsTableItem = true;
    // A hex escape runs on as long as hex digits follow. It ends here because t and r are none; a
    // part beginning with a digit or a to f would need a split literal.
    child.m_name = s3String(QStringLiteral("t\x18t2\x18r1\x18r1b"));
    EXPECT_EQ(child.name(), s3String(QStringLiteral("t")));
    EXPECT_EQ(child.name2OfRow(0), s3String(QStringLiteral("t2")));
    EXPECT_EQ(child.nameOfRow(1), s3String(QStringLiteral("r1")));
    EXPECT_TRUE(child.isTableItem());
    child.m_function = 1;
    EXPECT_EQ(child.name(), child.m_name);
}

// Flag 491 turns native windows off, and 492 wins when both are set. The flags are removed before
// setAlwaysQt(), so that the last false comes from the model's own setting.
TEST(s3EventModelLifecycleTest, ModelWithoutFramesAndNativeWindowRules)
{
    s3EventModel model;
    EXPECT_EQ(model.aktFrame(), nullptr);
    EXPECT_FALSE(model.endModel());
    EXPECT_TRUE(model.useNativeWindows());
    glob::testFlags()->insert(491);
    EXPECT_FALSE(model.useNativeWindows());
    glob::testFlags()->insert(492);
    EXPECT_TRUE(model.useNativeWindows());
    glob::testFlags()->remove(491);
    glob::testFlags()->remove(492);
    model.setAlwaysQt();
    EXPECT_FALSE(model.useNativeWindows());
    EXPECT_TRUE(s3EventModel::allModels().contains(&model));
    EXPECT_TRUE(model.busyMarker().startsWith(QLatin1String("  *")));
    EXPECT_EQ(s3EventModel::s3ScreenModeName(5), s3String(QStringLiteral("Empty")));
    EXPECT_TRUE(s3EventModel::s3ScreenModeName(6).isEmpty());
}

// The assertion arrives as an s3Exception, so a caller has to use setAlwaysQt() before the model
// has a current frame.
TEST(s3EventModelLifecycleTest, AlwaysQtWithCurrentFrameAssertsButSetsTheFlag)
{
    auto* model = new s3EventModel;
    new s3DocWindow(model, s3DocWindow::NormalWindow, 0, true);
    EXPECT_THROW(model->setAlwaysQt(), s3Exception);
    EXPECT_TRUE(model->useNativeWindows()); // the frame's own setting comes first
    s3EndDialog(model);
}

// setLayoutFile() returns true only with a layout name present and the switch on. An empty name
// does not erase an earlier one: the same empty call gives false at the start and true once
// "kunde.lay" is set.
TEST(s3EventModelLifecycleTest, LayoutFileAndFrameSettingsKeys)
{
    auto* model = new s3EventModel;
    EXPECT_FALSE(model->setLayoutFile(s3String(), false));
    EXPECT_TRUE(model->layoutFile().isEmpty());
    // Window positions are stored while the switch "useMaskPos" is on (its default).
    EXPECT_TRUE(model->setLayoutFile(s3Literal("kunde.lay"), false));
    EXPECT_TRUE(model->storePositions());
    EXPECT_EQ(model->layoutFile(), s3String(QStringLiteral("./kunde.lay")));
    // The switch is static and holds for all models, so it must be on again before the test ends.
    s3EventModel::setUseMaskPos(false);
    EXPECT_FALSE(model->setLayoutFile(s3Literal("kunde.lay"), false));
    s3EventModel::setUseMaskPos(true);
    EXPECT_TRUE(model->setLayoutFile(s3String(), false)); // the name stays
    auto* zoom = new s3DocWindow(model, s3DocWindow::ZoomWindow);
    auto* sub = new s3DocWindow(model, s3DocWindow::SubWindow, 3);
    // With true the key starts with the bare file name, with false with the path as layoutFile()
    // gives it. The ending follows the window type, and the 3 is the number given to the sub
    // window.
    EXPECT_EQ(model->frameSettingsKey(zoom, true), s3String(QStringLiteral("kunde.lay_zoom")));
    EXPECT_EQ(model->frameSettingsKey(sub, false), s3String(QStringLiteral("./kunde.lay_sub3")));
    s3EndDialog(model);
}

// Three ways to the same end: frames deleted one by one, where the model survives the first and
// goes with the second; s3EndDialog() on a model without a frame; and s3EndDialog() on a model
// with two.
TEST(s3EventModelLifecycleTest, LastFrameTakesTheModelAndEndDialogFreesAll)
{
    QPointer<s3EventModel> model(new s3EventModel);
    auto* first = new s3DocWindow(model);
    auto* second = new s3DocWindow(model);
    // A second frame does not take over as the current one.
    EXPECT_EQ(model->aktFrame(), first);
    delete first;
    ASSERT_FALSE(model.isNull());
    EXPECT_EQ(model->frameCount(), 1);
    delete second;
    EXPECT_TRUE(model.isNull());

    QPointer<s3EventModel> bare(new s3EventModel);
    s3EndDialog(bare);
    EXPECT_TRUE(bare.isNull());

    QPointer<s3EventModel> framed(new s3EventModel);
    new s3DocWindow(framed);
    new s3DocWindow(framed, s3DocWindow::ZoomWindow);
    s3EndDialog(framed);
    EXPECT_TRUE(framed.isNull());
}

// The loop returns 0 through the model's quit or 7 through the fallback timer, so a missing quit
// fails after five seconds and does not hang the run. The flag is set behind the delete and shows
// that the loop ended only after the destructor had come back.
TEST(s3EventModelLifecycleTest, QuitOnDeleteEndsTheLoopAfterTheDestructor)
{
    // The application's own loop: an application exit left behind would end
    // every nested loop (a menu's, a dialog's) of later tests at once.
    bool destructorReturned = false;
    // A zero timer fires once exec() is running, so the quit meets a live loop.
    QTimer::singleShot(0, [&] {
        auto* model = new s3EventModel;
        model->setQuitOnDelete(true);
        delete model;
        destructorReturned = true;
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    fallback.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(destructorReturned);
    // Qt keeps an application's quit until its own loop runs again; until then
    // every later modal loop (a file chooser's) would end at once.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The count follows the union of the three parts. User "A" makes it 1; the same "A" from ZUB, set
// and then emptied, changes nothing because the user part still holds it. Config "y x" makes it 2,
// and "x y" is the same set in another order.
TEST(s3EventModelLifecycleTest, ScreenContextIsTheUnionAndReappliesOnlyOnChange)
{
    auto* model = new s3EventModel;
    auto* frame = new StashFrame(model);
    model->setScreenContextUser(s3ScreenContext(s3Literal("A")));
    model->setScreenContextZUB(s3ScreenContext(s3Literal("A")));
    EXPECT_EQ(model->screenContext().toString(), s3String(QStringLiteral("A")));
    EXPECT_EQ(frame->stashes, 1);
    model->setScreenContextZUB(s3ScreenContext());
    EXPECT_EQ(frame->stashes, 1);
    model->setScreenContextConfig(s3ScreenContext(s3Literal("y x")));
    model->setScreenContextConfig(s3ScreenContext(s3Literal("x y")));
    EXPECT_EQ(frame->stashes, 2);
    EXPECT_EQ(model->screenContext().toString(), s3String(QStringLiteral("A x y")));
    s3EndDialog(model);
}

// The parent takes the end in a queued call, so its count is still 0 right after tryClose(). Were
// the second tryClose() announced as well, the parent would start its events twice.
TEST(s3EventModelLifecycleTest, DialogEndReachesParentQueuedAndDeletesOnlyTheFrame)
{
    auto* parent = new CountingModel;
    new s3DocWindow(parent);
    QPointer<s3EventModel> dialog(new s3EventModel);
    QPointer<s3DocWindow> dialogFrame(new s3DocWindow(dialog));
    dialog->startModal(parent, true);
    ASSERT_NE(dialogFrame->modalityHelper(), nullptr);
    EXPECT_FALSE(dialogFrame->tryClose()); // the end is announced, the window stays
    EXPECT_FALSE(dialogFrame->tryClose()); // and is not announced twice
    EXPECT_EQ(parent->starts, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogFrame.isNull());
    EXPECT_TRUE(dialog.isNull()); // the model went with its last frame
    EXPECT_EQ(parent->starts, 1);
    s3EndDialog(parent);
}

// Ends with a partner lacking: no frame gives false, a null dialog frame still restarts the
// parent's events, and a zoom frame is closed although nobody is connected to the signal.
TEST(s3EventModelLifecycleTest, EmitFinishedWithoutFrameOrReceiverAndZoomFrame)
{
    s3EventModel lonely;
    EXPECT_FALSE(lonely.emitFinished());
    CountingModel parent;
    parent.modalEnd(nullptr);
    EXPECT_EQ(parent.starts, 1);

    QPointer<s3EventModel> zoomed(new s3EventModel);
    QPointer<s3DocWindow> zoom(new s3DocWindow(zoomed, s3DocWindow::ZoomWindow));
    ASSERT_EQ(zoomed->aktFrame(), zoom.data());
    EXPECT_TRUE(zoomed->emitFinished());
    EXPECT_FALSE(zoom.isNull());
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests, so they are sent by hand here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(zoom.isNull());
    EXPECT_TRUE(zoomed.isNull());
}
