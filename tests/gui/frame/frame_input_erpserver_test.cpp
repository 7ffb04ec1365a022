// A person's input while the server answers, in both looks, against the
// stand-in server on loopback: keys typed and buttons clicked during a round
// trip are carried out once, in order, after the answer; nothing is lost and
// nothing reaches the server twice.
#include "server_screen_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A screen that tells the server about every field left changed and every
// click.
class InputScreen : public ServerScreen
{
public:
    using ServerScreen::ServerScreen;
    void recvEvent(s3Event& event) override
    {
        RecordingModel::recvEvent(event);
        if (event.type() == s3EventChangedKillFocusByTab || event.type() == s3EventChangedKillFocusByOther)
            do_send_komInterpret(this, 20, event.fieldText(), false);
        else if (event.type() == s3EventClick)
            do_send_komInterpret(this, 20, s3String("CLICK ") + event.fieldName(), false);
    }
};

class InputDuringRoundTrip : public ServerScreenTest<InputScreen>
{
protected:
    void TearDown() override
    {
        delete m_frame;
        ServerScreenTest::TearDown();
    }
    // Starts the server on the scenario and connects a screen with three fields.
    void start(const char* scenario)
    {
        connectScreen(scenario);
        if (HasFatalFailure())
            return;
        m_frame = makeBoundFrame(GetParam(), m_screen);
        a = m_form.field(GetParam(), m_frame, "A", QRect(10, 10, 150, 24));
        b = m_form.field(GetParam(), m_frame, "B", QRect(10, 40, 150, 24));
        c = m_form.field(GetParam(), m_frame, "C", QRect(10, 70, 150, 24));
        ok_ = m_form.button(GetParam(), m_frame, "OK", QRect(10, 110, 80, 28));
        m_frame->requestFocus(a, Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return m_frame->newFocus() == a; }));
    }
    void type(s3IWidget* w, const char* text) { QTest::keyClicks(inputWidget(w), QString::fromLatin1(text)); }
    void key(s3IWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(inputWidget(w), k, mods); }
    bool waitingForServer()
    {
        return waitFor([&] { return !m_frame->eventsOn(); });
    }

    s3DocWindow* m_frame = nullptr;
    FormWidgets m_form;
    s3IWidget* a = nullptr;
    s3IWidget* b = nullptr;
    s3IWidget* c = nullptr;
    s3IWidget* ok_ = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, InputDuringRoundTrip, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(InputDuringRoundTrip, KeysTypedWhileTheServerAnswersAreKeptInOrder)
{
    // The server takes its time over the first field, long enough for the
    // clerk to type the next one and move on.
    start("expect komInterpret kommando=abc\n"
          "delay 1500\n"
          "send komInterpret ok=true\n"
          "expect komInterpret kommando=xyz\n"
          "send komInterpret ok=true\n"
          "expect close\n");
    type(a, "abc");
    key(a, Qt::Key_Tab);
    ASSERT_TRUE(waitingForServer());
    EXPECT_EQ(m_frame->newFocus(), b);
    EXPECT_NE(m_frame->windowTitle().indexOf(m_screen->busyMarker()), -1) << "the title shows the window waits";

    type(b, "xyz");
    key(b, Qt::Key_Tab);
    EXPECT_FALSE(m_frame->eventsOn()) << "typed while the server still answers";
    EXPECT_EQ(m_frame->heldInputCount(), 8) << "four keys, pressed and released";
    EXPECT_TRUE(b->text().isEmpty()) << "nothing is typed ahead of the answer";

    ASSERT_TRUE(waitFor([&] { return m_screen->ends.count(20) == 2 && m_frame->eventsOn() && m_frame->heldInputCount() == 0; }));
    EXPECT_EQ(a->text(), s3String("abc"));
    EXPECT_EQ(b->text(), s3String("xyz"));
    EXPECT_EQ(m_frame->newFocus(), c);
    EXPECT_EQ(m_frame->windowTitle().indexOf(m_screen->busyMarker()), -1);
    EXPECT_EQ(m_screen->events, QStringList({"KillFocus:A", "Changed:A:abc", "ChangedKillFocusByTab:A", "KillFocus:B",
                                             "Changed:B:xyz", "ChangedKillFocusByTab:B"}));
    finish();
}

TEST_P(InputDuringRoundTrip, AClickDuringARoundTripRunsOnceAfterIt)
{
    start("expect komInterpret kommando=abc\n"
          "delay 1000\n"
          "send komInterpret ok=true\n"
          "expect komInterpret kommando=\"CLICK OK\"\n"
          "send komInterpret ok=true\n"
          "expect close\n");
    type(a, "abc");
    key(a, Qt::Key_Tab);
    ASSERT_TRUE(waitingForServer());
    QTest::mouseClick(inputWidget(ok_), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_FALSE(m_frame->eventsOn());
    EXPECT_EQ(m_frame->heldInputCount(), 2) << "pressed and released while the server answers";
    ASSERT_TRUE(waitFor([&] { return m_screen->ends.count(20) == 2 && m_frame->eventsOn(); }));
    EXPECT_EQ(m_screen->events,
              QStringList({"KillFocus:A", "Changed:A:abc", "ChangedKillFocusByTab:A", "KillFocus:B", "Click:OK"}));
    finish();
}

TEST_P(InputDuringRoundTrip, AClickThatLeavesAChangedFieldWaitsForItsAnswer)
{
    // The press leaves the changed field (its answer is awaited); the release
    // follows once the field is through.
    start("expect komInterpret kommando=abc\n"
          "delay 500\n"
          "send komInterpret ok=true\n"
          "expect komInterpret kommando=\"CLICK OK\"\n"
          "send komInterpret ok=true\n"
          "expect close\n");
    type(a, "abc");
    QTest::mouseClick(inputWidget(ok_), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    ASSERT_TRUE(waitFor([&] { return m_screen->ends.count(20) == 2 && m_frame->eventsOn(); }));
    EXPECT_EQ(m_screen->events, QStringList({"KillFocus:A", "Changed:A:abc", "ChangedKillFocusByOther:A", "Click:OK"}));
    finish();
}

TEST_P(InputDuringRoundTrip, ALiveFieldTakesItsKeysAtOnceWhileTheServerAnswers)
{
    start("expect komInterpret kommando=abc\n"
          "delay 1500\n"
          "send komInterpret ok=true\n"
          "expect close\n");
    // A field whose function keeps it live while the window waits.
    s3IWidget* live = m_form.field(GetParam(), m_frame, "Live", QRect(200, 10, 150, 24), 5);
    m_frame->invalidateDialogControl();
    type(a, "abc");
    QTest::mouseClick(inputWidget(live), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(waitingForServer());
    ASSERT_EQ(m_frame->newFocus(), live);

    // Typed while the server still answers, with a key the field has no use
    // for (Qt hands it up to the window): all of it reaches the field now.
    type(live, "xyz");
    key(live, Qt::Key_F2);
    EXPECT_FALSE(m_frame->eventsOn());
    EXPECT_EQ(live->text(), s3String("xyz"));
    EXPECT_EQ(m_frame->heldInputCount(), 0) << "nothing waits to be given a second time";

    ASSERT_TRUE(waitFor([&] { return m_screen->ends.count(20) == 1 && m_frame->eventsOn(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(live->text(), s3String("xyz"));
    key(live, Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return m_frame->newFocus() == a; })) << "round to the first field";
    EXPECT_EQ(m_screen->events, QStringList({"KillFocus:A", "Changed:A:abc", "ChangedKillFocusByOther:A", "KillFocus:Live"}));
    finish();
}
