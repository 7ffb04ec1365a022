/*
 * Opens the test layouts and sample boxes in the native and the Qt look and checks the windows and
 * models they give. The fixture moves to the client's data directory, collects trace output in a
 * static string and notes the windows already there; its teardown undoes this. A test gets an
 * event model from an opening function, reaches the window through the model's frame and compares
 * title, name or look.
 */
#include "buildpaths.h"
#include "testaus/s3testscreens.h"
#include "testaus/testauseventmodel.h"

#include "console_support.h"
#include "../../support/dialog_support.h"
#include "frame_support.h"
#include "frame/s3docwindow.h"
#include "../../support/testsupport.h"
#include "widget_support.h"
#include "look_fixture.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The test screens read their layouts from "w32lay-test" below the current
// directory: the project's own, in each look.
class TestScreens : public LookTest
{
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        // A failed ASSERT in the base setup leaves only that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(sourcePath("data/client")));
        // The lambda captures nothing: it reaches the text through the static traced(), which
        // outlives every fixture object.
        s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { traced() += text + "\n"; });
        traced().clear();
        m_opened.snapshot();
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        QDir::setCurrent(m_previous);
        m_opened.deleteAll();
        // Repeated here because a failed ASSERT in the layout test returns before that test
        // removes the flag itself.
        glob::testFlags()->remove(199);
        LookTest::TearDown();
    }
    static QString& traced()
    {
        static QString text;
        return text;
    }
    // Passes a null model on as a null frame, so a failed opening ends in the caller's ASSERT_NE
    // and not in a crash.
    static s3DocWindow* frameOf(s3EventModel* model) { return model != nullptr ? model->aktFrame() : nullptr; }
    const char* picture(const char* stem)
    {
        // The name is kept in a member because the caller gets a bare pointer into it; the next
        // call to picture() makes that pointer invalid.
        m_picture = std::string(stem) + "-" + lookName(GetParam()) + ".png";
        return m_picture.c_str();
    }

    QString m_previous;
    OpenedWindows m_opened;
    std::string m_picture;
};

} // namespace

TEST_P(TestScreens, EveryLayoutOpensInTheSessionsLook)
{
    const struct
    {
        const char* file;
        const char* title;
    } screens[] = {
        {"gridlayouttest.lay", "Gridlayout 1"},
        {"gridlayouttest2.lay", "Gridlayout 2"},
        {"gridlayouttest3.lay", "Gridlayout 3"},
        {"colortest.lay", "Farbtest"},
        {"widgettest.lay", "Widget-Test"},
        {"widgettest2.lay", "Widget-Test 2"},
        {"widgettest-splitter.lay", "Splitter-Test"},
        {"xx.lay", "xx"},
        {"icontest.lay", "Icontest"},
        {"widgettest-bitmappane.lay", "s3BitmapPane"},
    };
    // In autotest mode a layout that fails is a trace line instead of a box.
    glob::testFlags()->insert(199);
    for (const auto& s : screens) {
        SCOPED_TRACE(s.file);
        // Emptied for each layout, so that the message of a failure shows the trace of this layout
        // alone.
        traced().clear();
        s3DocWindow* frame = frameOf(test_openLayoutFile(s3String(s.file), nullptr, s3String()));
        ASSERT_NE(frame, nullptr) << traced().toStdString();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(s.title));
        EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
    }
    // A missing layout gives no window and no model, and nothing ends.
    traced().clear();
    EXPECT_EQ(test_openLayoutFile(s3String("gibtsnicht.lay"), nullptr, s3String()), nullptr);
    EXPECT_TRUE(traced().contains("gibtsnicht.lay")) << traced().toStdString();
    glob::testFlags()->remove(199);
}

TEST_P(TestScreens, WidgetTestKeepsItsScreenContextAndEventLog)
{
    // The third argument must come back unchanged as the model's screen context, checked below.
    s3EventModel* model = test_openLayoutFile(s3String("widgettest.lay"), nullptr, s3String("kontext"));
    s3DocWindow* frame = frameOf(model);
    ASSERT_NE(frame, nullptr);
    s3TestDocWindowEventModel* screen = s3TestDocWindowEventModel::cast(model);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(s3TestDocWindowEventModel::cast(nullptr), nullptr);
    screenshot(frame, picture("widgettest"));

    EXPECT_EQ(model->screenContext().toString(), s3String("kontext"));
    screen->clearEvents();
    EXPECT_EQ(screen->eventCount(), 0);
    // Taking from an empty log is allowed and gives an event with an empty field name.
    EXPECT_TRUE(screen->takeFirstEvent().fieldName().isEmpty());
}

TEST_P(TestScreens, ListAndInformationBoxesOfTheTests)
{
    const QStringList sixteen = s3TestListEntries(16);
    EXPECT_EQ(sixteen.first(), "Stammdaten");
    // The sixteenth entry is a text of 18 blanks, not an empty one.
    EXPECT_EQ(sixteen.last(), QString(18, ' '));
    // mid(16) skips the first sixteen entries; what follows is named by its position counted from
    // 1, so index 16 is "Auswahl17".
    EXPECT_EQ(s3TestListEntries(18).mid(16), QStringList({"Auswahl17", "Auswahl18"}));
    EXPECT_EQ(s3TestListEntries(3), QStringList({"Stammdaten", "Einkauf", "Verkauf"}));
    EXPECT_TRUE(s3TestListEntries(0).isEmpty());

    s3DocWindow* list = frameOf(test_listBoxDialog(nullptr, s3String("test_listBoxDialog"),
                                                   s3String("test_listBoxDialog"), 20, 1));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->dialogName(), s3String("test_listBoxDialog"));
    s3DocWindow* box = frameOf(test_informationBox(nullptr));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->dialogName(), s3String("test_informationBox"));
    screenshot(box, picture("informationbox"));
}

// Runs each TEST_P above once per look; GetParam() gives the look of the current run.
INSTANTIATE_TEST_SUITE_P(Looks, TestScreens, ::testing::Values(Look::Native, Look::Qt), lookTestName);
