// The input handlers of push buttons and check boxes in both looks, on a
// window bound to a model: clicks become Click and Checked events, a click
// while the window waits for the server runs once after the answer (or never
// when the answer discards it), arrow keys and plain letters on a button, and
// a check box's state put back when it was refused or the call failed, and
// a text dropped on an entry field.
#include "frame_support.h"

#include "event/s3inputhandlerbutton.h"
#include "event/s3inputhandleredittext.h"
#include "widget/edit/s3lineedit.h"
#include "widget/edit/s3lineeditwin.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttonwin.h"

#include "../../support/testsupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A screen whose chosen events "go to the server": they stop the window's
// events as a request does.
class BusyScreen : public RecordingModel
{
public:
    void recvEvent(s3Event& event) override
    {
        RecordingModel::recvEvent(event);
        if (stopOn.contains(event.type()))
            stopEvents();
    }
    QList<s3EventType> stopOn;
};

class ControlHandlers : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        screen = new BusyScreen;
        frame = makeBoundFrame(GetParam(), screen);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        field = form.field(GetParam(), frame, "Feld", QRect(10, 10, 150, 24));
        save = button("&Speichern", QRect(10, 50, 110, 28));
        other = button("&Drucken", QRect(130, 50, 110, 28));
        box = checkBox("&Aktiv", QRect(10, 90, 150, 24));
        frame->invalidateDialogControl();
        frame->requestFocus(field, Qt::OtherFocusReason);
        screen->events.clear();
    }
    void TearDown() override { delete frame; }
    bool native() const { return GetParam() == Look::Native; }

    s3PushButton* button(const char* text, const QRect& rect)
    {
        s3PushButton* b = native() ? new s3PushButtonWin(frame, rect, s3String(text), false, false, true)
                                   : new s3PushButton(frame, rect, s3String(text), false, false, true);
        s3String name(QString::fromLatin1(text));
        name.remove(QLatin1Char('&'));
        b->setChildInfo(*form.info(screen, name.toLatin1().constData()));
        b->show();
        return b;
    }
    s3CheckBox* checkBox(const char* text, const QRect& rect)
    {
        s3CheckBox* b = native() ? new s3CheckBoxWin(frame, rect, s3String(text), false, false, true)
                                 : new s3CheckBox(frame, rect, s3String(text), false, false, true);
        s3String name(QString::fromLatin1(text));
        name.remove(QLatin1Char('&'));
        b->setChildInfo(*form.info(screen, name.toLatin1().constData()));
        b->show();
        s3WidgetAcceptValue(b);
        return b;
    }
    void clickOn(s3IWidget* w) { QTest::mouseClick(inputWidget(w), Qt::LeftButton, Qt::NoModifier, QPoint(8, 10)); }
    // The events since the last look, without the focus bookkeeping.
    QStringList take()
    {
        QStringList out;
        for (const QString& e : screen->events)
            if (!e.startsWith(QLatin1String("KillFocus")))
                out << e;
        screen->events.clear();
        return out;
    }

    BusyScreen* screen = nullptr;
    s3DocWindow* frame = nullptr;
    FormWidgets form;
    s3IWidget* field = nullptr;
    s3PushButton* save = nullptr;
    s3PushButton* other = nullptr;
    s3CheckBox* box = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ControlHandlers, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ControlHandlers, ControlsGetTheHandlersOfTheirKind)
{
    EXPECT_NE(dynamic_cast<s3InputHandlerPushButton*>(s3GetInputHandler(save)), nullptr);
    EXPECT_NE(dynamic_cast<s3InputHandlerCheckBox*>(s3GetInputHandler(box)), nullptr);
    EXPECT_EQ(s3WidgetText(save), "&Speichern");
}

TEST_P(ControlHandlers, AButtonClickedDuringACallRunsOnceAfterTheAnswerAndNeverWhenDiscarded)
{
    clickOn(save);
    EXPECT_EQ(take(), QStringList({"Click:Speichern"}));

    // The window holds a person's click and gives it again after the answer;
    // a click that reaches the button meanwhile (a mnemonic, the program)
    // waits in the button's handler and goes out delayed.
    struct Case
    {
        const char* what;
        bool byMouse;
        bool discard;
        QStringList after;
    } cases[] = {
        {"mouse, answered", true, false, {"Click:Drucken"}},
        {"mouse, discarded", true, true, {}},
        {"program, answered", false, false, {"Click:Drucken+"}},
        {"program, discarded", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->stopEvents();
        if (c.byMouse)
            clickOn(other);
        else
            other->click();
        EXPECT_TRUE(take().isEmpty()) << "nothing goes out while the window waits";
        frame->startEvents(c.discard);
        // Held input comes back one piece per turn of the loop.
        ASSERT_TRUE(waitFor([&] { return frame->heldInputCount() == 0; }));
        if (!c.after.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !screen->events.isEmpty(); }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(take(), c.after);
    }
}

TEST_P(ControlHandlers, ArrowsOnAButtonMoveTheFocusAndALetterWorksAsItsMnemonic)
{
    frame->requestFocus(save, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == save; }));
    struct Step
    {
        Qt::Key key;
        s3IWidget* focusAfter;
    };
    for (const Step& s : {Step{Qt::Key_Right, other}, Step{Qt::Key_Left, save}}) {
        SCOPED_TRACE(int(s.key));
        QTest::keyClick(inputWidget(frame->newFocus()), s.key);
        EXPECT_TRUE(waitFor([&] { return frame->newFocus() == s.focusAfter; }));
    }
    // With WINVYX_SCREENSHOTS set, the form with the focused button looking
    // like the default one.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QTest::keyClick(inputWidget(frame->newFocus()), Qt::Key_Right);
        QCoreApplication::processEvents();
        shownWidget(frame)->grab().save(dir + QStringLiteral("/button_focus.%1.png").arg(QLatin1String(lookName(GetParam()))));
        QTest::keyClick(inputWidget(frame->newFocus()), Qt::Key_Left);
    }
    take();
    // "a" without Alt on the focused button: the check box "&Aktiv" acts.
    QTest::keyClick(inputWidget(save), Qt::Key_A);
    EXPECT_TRUE(waitFor([&] { return box->isChecked(); }));
    EXPECT_EQ(take(), QStringList({"Checked:Aktiv"}));
}

TEST_P(ControlHandlers, ACheckBoxKeepsTheAcceptedStateWhenRefusedAndAfterAFailedCall)
{
    clickOn(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(take(), QStringList({"Checked:Aktiv"}));

    // While the window waits a click shows the accepted state again.
    frame->stopEvents();
    auto* handler = dynamic_cast<s3InputHandlerCheckBox*>(s3GetInputHandler(box));
    ASSERT_NE(handler, nullptr);
    handler->clicked();
    EXPECT_TRUE(box->isChecked());
    frame->startEvents(false);
    EXPECT_TRUE(take().isEmpty());

    // A read-only box reports the attempt and keeps its state.
    handler->setReadOnly(true);
    clickOn(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(take(), QStringList({"ReadOnlyEdited:Aktiv"}));
    handler->setReadOnly(false);

    // The server refuses the change: the box returns to what it was.
    screen->stopOn = {s3EventChecked};
    clickOn(box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(take(), QStringList({"Checked:Aktiv"}));
    ASSERT_FALSE(frame->eventsOn());
    screen->stopOn.clear();
    EXPECT_EQ(frame->newFocus(), box);
    frame->startEventsOnError(true);
    EXPECT_TRUE(box->isChecked()) << "the refused change is undone";
    EXPECT_FALSE(handler->changePending());
}

TEST_P(ControlHandlers, ATextDroppedOnAFieldReplacesItsValueAndWaitsWhileTheWindowDoes)
{
    s3EditInterface* edit = native() ? static_cast<s3EditInterface*>(new s3LineEditWin(frame, QRect(10, 130, 150, 24), s3EditFieldSpec()))
                                     : new s3LineEdit(frame, QRect(10, 130, 150, 24), s3EditFieldSpec());
    edit->setChildInfo(*form.info(screen, "Suche"));
    s3IWidget* w = edit->widget();
    w->show();
    auto* handler = dynamic_cast<s3InputHandlerEditText*>(s3GetInputHandler(w));
    ASSERT_NE(handler, nullptr);
    struct Case
    {
        const char* what;
        bool numberSign;
        bool busy;
        const char* dropped;
        const char* value;
        QStringList events;
    } cases[] = {
        {"taken at once", true, false, "Lager #3", "Lager #3", {"Changed:Suche:Lager #3", "ChangedHasFocus:Suche"}},
        {"a screen without number signs gets blanks", false, false, "#12", " 12", {"Changed:Suche: 12", "ChangedHasFocus:Suche"}},
        {"kept while the window waits, given after the answer", true, true, "Regal 7", "Regal 7", {"Changed:Suche:Regal 7+", "ChangedHasFocus:Suche+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->setNumberCharAllowed(c.numberSign);
        w->setText(s3String("alt"));
        s3WidgetAcceptValue(w);
        if (c.busy)
            frame->stopEvents();
        take();
        handler->doDrop(s3String(c.dropped), false);
        if (c.busy) {
            EXPECT_EQ(w->text(), "alt") << "nothing changes while the window waits";
            frame->startEvents(false);
        }
        EXPECT_EQ(w->text(), c.value);
        EXPECT_EQ(take(), c.events);
    }
    screen->setNumberCharAllowed(true);

    // After a failed call the field shows the accepted value again.
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == w; }));
    s3WidgetAcceptValue(w);
    w->setText(s3String("falsch"));
    frame->stopEvents();
    frame->startEventsOnError(true);
    EXPECT_EQ(w->text(), "Regal 7");
}
