// The gate of a document window: what a window keeps while its events are
// off and carries out (or drops) when they go on again, the focus account and
// its events, Tab and Shift+Tab with wrap-around, modal dialogs over a busy
// window, and dialogs that open while the parent already waits.
#include "frame_support.h"
#include "generator_support.h"

#include "frame/s3modalityhelper.h"
#include "model/s3enddialog.h"

#include <core/s3exception.h>
#include <core/s3testflagset.h>

#include "../../support/testsupport.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A screen whose field events and actions "go to the server": they stop the
// window's events, as a request does, when the test asks for it.
class BusyScreen : public RecordingModel
{
public:
    // Recording comes first, so the event that stops the window is itself in the list the tests
    // compare.
    void recvEvent(s3Event& event) override
    {
        RecordingModel::recvEvent(event);
        // The check also applies to events sent while the window is starting again. A test
        // therefore empties stopOn before startEvents, or a repeated event of that type would stop
        // the window once more.
        if (stopOn.contains(event.type()))
            stopEvents();
    }
    QList<s3EventType> stopOn;
};

// Binds one frame to a BusyScreen with two fields and a button. A holds the focus when a test
// begins, and nothing has been recorded yet: ClicksMenusAndFocusEventsFollowTheGate compares the
// list without clearing it first.
class Gate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        screen = new BusyScreen;
        frame = makeBoundFrame(Look::Qt, screen);
        a = form.field(Look::Qt, frame, "A", QRect(10, 10, 150, 24));
        b = form.field(Look::Qt, frame, "B", QRect(10, 40, 150, 24));
        okButton = form.button(Look::Qt, frame, "OK", QRect(10, 80, 80, 28));
        frame->requestFocus(a, Qt::OtherFocusReason);
        ASSERT_EQ(frame->newFocus(), a);
    }
    void TearDown() override { delete frame; }
    // The field is changed and the next field event starts a server call.
    void changeA()
    {
        // The counter makes the text new on each call (neu1, neu2 and so on). In the loops A still
        // holds the text of the pass before, and setting the same text again would be no change.
        a->setText(s3String("neu") + QString::number(++changes));
        // This replaces the whole list. The window does not stop here but at the next action that
        // makes A report its change while it keeps the focus, such as a menu choice, a click or
        // Return.
        screen->stopOn = {s3EventChangedHasFocus};
    }
    // A menu action that waits for the field's answer.
    void chooseMenu(const char* name, int function = 0)
    {
        // The tests use the function number to pick how the gate treats the action: 0 is an
        // ordinary one, 5 runs while events are off, 22 and 23 survive a failed call.
        s3ChildInfo action;
        action.m_name = s3String(QString::fromLatin1(name));
        action.m_function = function;
        action.m_eventModel = screen;
        frame->recvMenuEvent(s3EventMenu, a, action);
    }

    BusyScreen* screen = nullptr;
    s3DocWindow* frame = nullptr;
    int changes = 0;
    FormWidgets form;
    s3IWidget* a = nullptr;
    // A test may delete these widgets itself, since TearDown touches only the frame.
    s3IWidget* b = nullptr;
    s3IWidget* okButton = nullptr;
};

} // namespace

TEST_F(Gate, OneSavedActionIsCarriedOutInItsPrecedence)
{
    // The values are bits, so a row can combine a waiting action with a waiting focus: Menu |
    // Focus is 5, which passes the tests for 1 and 4 but not for 2. Menu and Click exclude each
    // other in the if chain below.
    enum Saved { Menu = 1,
                 Click = 2,
                 Focus = 4 };
    struct Case
    {
        const char* name;
        int saved;
        bool discard;
        // In these lists a trailing + stands on an action that was saved and carried out by the
        // start. Actions that run at once are recorded without it, as in "Click:Live".
        QStringList after;
        bool focusMoved;
    } cases[] = {
        {"menu wins over focus", Menu | Focus, false, {"Menu:Speichern+"}, false},
        {"click wins over focus", Click | Focus, false, {"Click:OK+"}, false},
        {"focus alone", Focus, false, {"KillFocus:A"}, true},
        {"menu, discarded", Menu | Focus, true, {}, false},
        {"click, discarded", Click, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The "focus alone" row leaves the focus on B, so each pass has to bring it back to A
        // before A is changed.
        frame->requestFocus(a, Qt::OtherFocusReason);
        changeA();
        if (c.saved & Menu)
            chooseMenu("Speichern");
        else if (c.saved & Click) {
            // The default button is set just for this click and taken away before the start.
            // "Click:OK+" is still expected, so the saved click does not depend on the button
            // remaining the default.
            frame->setDialogDefaultButton(okButton);
            frame->processClick(okButton, false);
            frame->setDialogDefaultButton(nullptr);
        } else {
            // With no action to make A report its change, nothing would stop the window, so the
            // test does it directly.
            frame->stopEvents();
        }
        ASSERT_FALSE(frame->eventsOn());
        // This comes after the stop, so the request is saved beside the action instead of moving
        // the focus at once.
        if (c.saved & Focus)
            frame->requestFocus(b, Qt::OtherFocusReason);
        EXPECT_TRUE(frame->hasSavedEvents());
        EXPECT_EQ(frame->newFocus(), a) << "the focus waits as well";
        // Drops what A reported on the way into the stop. The comparison below then covers only
        // what startEvents sends.
        screen->events.clear();
        screen->stopOn.clear();
        frame->startEvents(c.discard);
        EXPECT_EQ(screen->events, c.after);
        // When an action wins, the saved focus is dropped and not put off until later. In the
        // focus-only row the move reports KillFocus alone, with no Changed, although changeA has
        // set a new text.
        EXPECT_EQ(frame->newFocus() == b, c.focusMoved);
        EXPECT_FALSE(frame->hasSavedEvents()) << "every start ends with nothing saved";
    }
}

TEST_F(Gate, AfterAFailedCallOnlyCancelAndNextObjectAreRedoneOnTheUndoneField)
{
    struct Case
    {
        const char* name;
        // All rows use the same action name, so the function number alone decides whether the
        // action is redone.
        int function;
        QStringList after;
    } cases[] = {
        {"ordinary action dropped", 0, {}},
        {"cancel object redone", 22, {"Menu:Abbrechen+"}},
        {"next object redone", 23, {"Menu:Abbrechen+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->requestFocus(a, Qt::OtherFocusReason);
        changeA();
        chooseMenu("Abbrechen", c.function);
        // Adds a waiting focus to the waiting action, to show that it is lost even in the rows
        // where the action is redone.
        frame->requestFocus(b, Qt::OtherFocusReason);
        screen->events.clear();
        screen->stopOn.clear();
        // The focus never left A here, so nothing has to be taken back and the argument is false.
        // The next test passes true, after the focus has already reached B.
        frame->startEventsOnError(false);
        EXPECT_TRUE(frame->eventsOn());
        EXPECT_EQ(screen->events, c.after);
        EXPECT_EQ(frame->newFocus(), a) << "a pending focus is dropped after an error";
        EXPECT_FALSE(frame->hasSavedEvents());
    }
}

TEST_F(Gate, ARefusedValueTakesTheFocusBackWithoutAFocusEvent)
{
    a->setText(s3String("falsch"));
    // This event is sent when a changed field is left other than by Tab. The window therefore
    // stops with the focus already on B, unlike the stops caused by changeA, where it stays on A.
    screen->stopOn = {s3EventChangedKillFocusByOther};
    frame->requestFocus(b, Qt::OtherFocusReason);
    ASSERT_FALSE(frame->eventsOn());
    ASSERT_EQ(frame->newFocus(), b);
    screen->events.clear();
    screen->stopOn.clear();
    frame->startEventsOnError(true);
    EXPECT_EQ(frame->newFocus(), a);
    // Both the old and the new focus must name A, so that no trace of the move to B remains.
    EXPECT_EQ(frame->oldFocus(), a);
    EXPECT_TRUE(a->qWidget()->hasFocus());
    // Going back must not look like leaving B: a KillFocus:B would tell the screen about a step
    // the user never took.
    EXPECT_TRUE(screen->events.isEmpty()) << screen->events.join(", ").toStdString();
}

TEST_F(Gate, StoppingTwiceOrStartingTwiceIsTheCallersMistake)
{
    frame->stopEvents();
    EXPECT_THROW(frame->stopEvents(), s3Exception);
    // The refused second stop has not been counted: one start switches the window on, and the next
    // one already throws. Stops made by modal dialogs behave differently, see GateNesting.
    frame->startEvents(false);
    EXPECT_THROW(frame->startEvents(false), s3Exception);
    EXPECT_THROW(frame->startEventsOnError(false), s3Exception);
}

TEST_F(Gate, ClicksMenusAndFocusEventsFollowTheGate)
{
    // Leaving an unchanged field: one KillFocus; a changed one by Tab and by
    // the mouse: KillFocus, Changed, and how it was left.
    frame->requestFocus(b, Qt::OtherFocusReason);
    EXPECT_EQ(screen->events, QStringList({"KillFocus:A"}));
    screen->events.clear();
    b->setText(s3String("x"));
    QTest::keyClick(b->qWidget(), Qt::Key_Tab);
    // The Tab step is queued, so the new focus has to be waited for.
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == okButton; }));
    EXPECT_EQ(screen->events, QStringList({"KillFocus:B", "Changed:B:x", "ChangedKillFocusByTab:B"}));
    screen->events.clear();
    frame->processFocusIn(okButton);
    EXPECT_TRUE(screen->events.isEmpty()) << "a focus-in of the focus widget sends nothing";

    // While events are off: no click, no menu action, no Escape; a GUI_CTL
    // button and a GUI_CTL action still work.
    frame->stopEvents();
    frame->processClick(okButton, false);
    chooseMenu("Speichern");
    frame->processEscapeKeyPressed();
    // The last argument is the button's function. The value 5 makes it a GUI_CTL button, and the
    // menu action below passes the same number.
    s3IWidget* live = form.button(Look::Qt, frame, "Live", QRect(100, 80, 80, 28), 5);
    frame->processClick(live, false);
    chooseMenu("Hilfe", 5);
    // Compared while the window is still off, so the list holds just what passed the gate, in the
    // order of the calls.
    EXPECT_EQ(screen->events, QStringList({"Click:Live", "Menu:Hilfe"}));
    frame->startEvents(false);
}

TEST_F(Gate, ReturnClicksTheFocusedButtonOrTheDefaultButtonAndTheClickWaitsForTheField)
{
    frame->setDialogDefaultButton(okButton);
    changeA();
    screen->stopOn = {s3EventChangedHasFocus};
    // The focus is in a field and not on a button, so Return goes to the default button. A reports
    // its change first, that report stops the window, and the click is saved.
    QTest::keyClick(a->qWidget(), Qt::Key_Return);
    EXPECT_EQ(screen->events, QStringList({"Changed:A:neu1", "ChangedHasFocus:A"}));
    EXPECT_FALSE(frame->eventsOn());
    screen->stopOn.clear();
    frame->startEvents(false);
    // The list was not cleared: the first two entries are the old ones and only the click is new.
    // The start does not report the field a second time.
    EXPECT_EQ(screen->events, QStringList({"Changed:A:neu1", "ChangedHasFocus:A", "Click:OK+"}));
}

TEST_F(Gate, AWidgetDeletedWhileRememberedIsForgotten)
{
    changeA();
    frame->setDialogDefaultButton(okButton);
    frame->processClick(okButton, false);
    ASSERT_FALSE(frame->eventsOn());
    // Now okButton is remembered twice, as default button and as saved click, and B once, as the
    // waiting focus. Deleting both must clear all three.
    frame->requestFocus(b, Qt::OtherFocusReason);
    delete okButton;
    delete b;
    screen->events.clear();
    screen->stopOn.clear();
    frame->startEvents(false);
    // Neither "Click:OK+" nor "KillFocus:A" may appear: with its target gone, the focus move does
    // not even begin.
    EXPECT_TRUE(screen->events.isEmpty());
    EXPECT_EQ(frame->dialogDefaultButton(), nullptr);
}

TEST(GateNesting, DialogsOpenedWhileTheParentWaitsKeepItWaitingUntilBothAreThrough)
{
    // A server dialog during a request: the dialog's end does not switch the
    // parent on; the request's answer does.
    auto* parent = new s3EventModel;
    s3DocWindow* parentFrame = new s3DocWindow(parent);
    parentFrame->stopEvents();
    // QPointers, because a closed dialog goes by itself some time after tryClose has returned
    // false. They turn null when that has happened.
    QPointer<s3EventModel> dialog(new s3EventModel);
    QPointer<s3DocWindow> dialogFrame(new s3DocWindow(dialog));
    // A second stopEvents would throw here. A dialog over a window that is already off adds a hold
    // instead, which is counted apart from the request's own stop.
    EXPECT_NO_THROW(dialog->startModal(parent, true));
    EXPECT_EQ(parentFrame->eventHolds(), 1);
    EXPECT_EQ(parentFrame->modalChild(), nullptr) << "an invisible dialog is no modal child";
    EXPECT_FALSE(dialogFrame->tryClose());
    ASSERT_TRUE(waitFor([&] { return dialogFrame.isNull(); }));
    EXPECT_FALSE(parentFrame->eventsOn()) << "the request still waits";
    // The hold is gone but the request's stop is not, so the window needs both to end: no holds
    // left, and a startEvents of its own.
    EXPECT_EQ(parentFrame->eventHolds(), 0);
    EXPECT_NO_THROW(parentFrame->startEvents(false));
    EXPECT_TRUE(parentFrame->eventsOn());

    // An error box that opens while another dialog ends (go to row): the
    // first dialog's start waits for the box.
    QPointer<s3EventModel> first(new s3EventModel);
    new s3DocWindow(first);
    // The parent is on this time, so this dialog switches it off itself. The box opened below
    // finds it off and becomes a hold.
    first->startModal(parent, true);
    ASSERT_FALSE(parentFrame->eventsOn());
    QPointer<s3EventModel> box(new s3EventModel);
    QPointer<s3DocWindow> boxFrame(new s3DocWindow(box));
    EXPECT_NO_THROW(box->startModal(parent, true));
    // This start uses up the first dialog's stop but cannot take effect while the box holds the
    // window. It is remembered, and the box's end completes it without another call.
    EXPECT_NO_THROW(parent->startEvents(false)); // the first dialog's end
    EXPECT_FALSE(parentFrame->eventsOn()) << "the box still holds the window";
    EXPECT_FALSE(boxFrame->tryClose());
    ASSERT_TRUE(waitFor([&] { return boxFrame.isNull(); }));
    EXPECT_TRUE(parentFrame->eventsOn());

    // A dialog that goes without announcing its end lets go as well.
    parentFrame->stopEvents();
    QPointer<s3EventModel> lost(new s3EventModel);
    new s3DocWindow(lost);
    lost->startModal(parent, true);
    parent->startEvents(false);
    // No tryClose comes before this, so the hold must be released by the dialog's going. The start
    // above was already waiting for it.
    s3EndDialog(lost);
    EXPECT_TRUE(parentFrame->eventsOn());
    s3EndDialog(first);
    s3EndDialog(parent);
}

class ModalOverBusyFrame : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ModalOverBusyFrame, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ModalOverBusyFrame, TheParentTakesNoInputClosingActivatesItAndMinimisingTakesItAlong)
{
    const Look look = GetParam();
    auto* screen = new RecordingModel;
    s3DocWindow* parentFrame = makeBoundFrame(look, screen, QRect(50, 50, 400, 300));
    FormWidgets form;
    s3IWidget* field = form.field(look, parentFrame, "Kunde", QRect(10, 10, 150, 24));
    parentFrame->requestFocus(field, Qt::OtherFocusReason);
    screen->events.clear();

    auto* dialog = new RecordingModel;
    QPointer<s3DocWindow> dialogFrame(makeBoundFrame(look, dialog, QRect(150, 150, 300, 200)));
    s3IWidget* answer = form.field(look, dialogFrame, "Antwort", QRect(10, 10, 150, 24));
    dialog->startModal(screen, true);
    ASSERT_FALSE(parentFrame->eventsOn());
    EXPECT_EQ(parentFrame->modalChild(), dialogFrame.data());
    EXPECT_EQ(dialogFrame->modalParent(), parentFrame);
    dialogFrame->requestFocus(answer, Qt::OtherFocusReason);

    // The parent takes no input, and a click on it brings the dialog forward.
    QApplication::setActiveWindow(shownWidget(parentFrame)->window());
    QTest::keyClicks(inputWidget(field), QStringLiteral("zz"));
    QTest::mouseClick(inputWidget(field), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(field->text().isEmpty());
    // Input under a modal dialog is dropped, whereas input during a server call is held and given
    // later. If "zz" were held, it would land in the field once the dialog ends.
    EXPECT_EQ(parentFrame->heldInputCount(), 0) << "nothing is kept for later either";
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == shownWidget(dialogFrame)->window(); }));
    EXPECT_TRUE(screen->events.isEmpty()) << screen->events.join(", ").toStdString();

    // Minimising the dialog minimises its parent; restoring is not mirrored.
    dialogFrame->showMinimized();
    EXPECT_TRUE(waitFor([&] { return parentFrame->isMinimized(); }));
    parentFrame->showNormal();
    dialogFrame->showNormal();
    ASSERT_TRUE(waitFor([&] { return !dialogFrame->isMinimized() && !parentFrame->isMinimized(); }));

    // Closing the dialog ends it, switches the parent on and activates it.
    EXPECT_FALSE(dialogFrame->tryClose());
    ASSERT_TRUE(waitFor([&] { return dialogFrame.isNull(); }));
    EXPECT_TRUE(parentFrame->eventsOn());
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == shownWidget(parentFrame)->window(); }));
    // The field must hold exactly "ok" afterwards, which also shows that the earlier "zz" did not
    // arrive late.
    QTest::keyClicks(inputWidget(field), QStringLiteral("ok"));
    EXPECT_EQ(field->text(), s3String("ok"));
    delete parentFrame;
}

class TabOrder : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, TabOrder, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(TabOrder, TabAndShiftTabWrapAroundTheWindowsTabStops)
{
    const Look look = GetParam();
    auto* screen = new RecordingModel;
    s3DocWindow* frame = makeBoundFrame(look, screen);
    FormWidgets form;
    s3IWidget* a = form.field(look, frame, "A", QRect(10, 10, 150, 24));
    // The hidden and the disabled field lie between the usable ones, so a step that failed to skip
    // them would stop there and not at B or C.
    s3IWidget* hidden = form.field(look, frame, "Hidden", QRect(10, 40, 150, 24));
    s3IWidget* b = form.field(look, frame, "B", QRect(10, 70, 150, 24));
    s3IWidget* disabled = form.field(look, frame, "Disabled", QRect(10, 100, 150, 24));
    s3IWidget* c = form.field(look, frame, "C", QRect(10, 130, 150, 24));
    hidden->hide();
    disabled->setEnabled(false);
    // Done after the fields have been made, hidden and disabled, and before initFocus picks the
    // first stop.
    frame->invalidateDialogControl();
    frame->initFocus();
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == a; })) << "the first Tab stop takes the focus first";

    struct Step
    {
        Qt::KeyboardModifiers modifiers;
        s3IWidget* to;
    } steps[] = {{Qt::NoModifier, b}, {Qt::NoModifier, c}, {Qt::NoModifier, a}, {Qt::ShiftModifier, c}, {Qt::ShiftModifier, b}};
    for (const Step& s : steps) {
        s3IWidget* from = frame->newFocus();
        SCOPED_TRACE(from->name().toStdString() + " -> " + s.to->name().toStdString());
        QTest::keyClick(inputWidget(from), Qt::Key_Tab, s.modifiers);
        EXPECT_TRUE(waitFor([&] { return frame->newFocus() == s.to; }));
        EXPECT_TRUE(s.to->hasFocus());
    }

    // A window with one Tab stop keeps its focus there.
    b->setEnabled(false);
    c->setEnabled(false);
    // The loop ended on B, which has just been disabled, so the focus is put on A, the one stop
    // left.
    frame->requestFocus(a, Qt::OtherFocusReason);
    QTest::keyClick(inputWidget(a), Qt::Key_Tab);
    QTest::keyClick(inputWidget(a), Qt::Key_Tab, Qt::ShiftModifier);
    // Waiting for A would succeed at once, before either Tab had been handled. The queued steps
    // are therefore run first and the focus checked afterwards.
    QCoreApplication::processEvents(); // the queued steps
    EXPECT_EQ(frame->newFocus(), a);
    delete frame;
}

TEST_P(TabOrder, TabSelectsTheWholeTextOfTheFieldItEnters)
{
    // The entry fields a screen's layout makes, with their own input handlers.
    auto* screen = new RecordingModel;
    QString error;
    std::unique_ptr<s3DocWindow> frame(buildLayout(QStringLiteral("DIALOG NAME \"d\" TEXT \"D\" GRID_LAYOUT 1;\n"
                                                                  "EDIT NAME \"A\" DIM 20 1 TEXT \"Keller\";\n"
                                                                  "EDIT NAME \"B\" DIM 20 1 TEXT \"Keller Bau\";\n"
                                                                  "EDIT NAME \"C\" DIM 20 1;\n"
                                                                  "END\n"),
                                                   GetParam(), &error, {}, screen));
    ASSERT_NE(frame, nullptr) << qPrintable(error);
    s3IWidget* a = widgetNamed(frame.get(), QStringLiteral("A"));
    s3IWidget* b = widgetNamed(frame.get(), QStringLiteral("B"));
    s3IWidget* c = widgetNamed(frame.get(), QStringLiteral("C"));
    ASSERT_TRUE(a && b && c);
    frame->show();
    QApplication::setActiveWindow(shownWidget(frame.get())->window());
    frame->initFocus();
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == a && a->hasFocus(); }));

    // Left with only its last letter selected, B is whole again when Tab
    // comes back to it: what the clerk types replaces all of it.
    frame->requestFocus(b, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == b && b->hasFocus(); }));
    QTest::keyClick(inputWidget(b), Qt::Key_End);
    // End and Shift+Left select just the "u" of "Keller Bau". If that selection outlived the round
    // trip to C, typing "x" would give "Keller Bax" instead of "x".
    QTest::keyClick(inputWidget(b), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(inputWidget(b), Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == c && c->hasFocus(); }));
    QTest::keyClick(inputWidget(c), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(waitFor([&] { return frame->newFocus() == b && b->hasFocus(); }));
    QTest::keyClicks(inputWidget(b), QStringLiteral("x"));
    EXPECT_EQ(b->text(), s3String("x"));

    // Into an empty field and on, round the end, into a full one: each takes
    // the typing whole.
    const struct
    {
        s3IWidget* to;
        const char* typed;
    } steps[] = {{c, "y"}, {a, "z"}};
    for (const auto& s : steps) {
        s3IWidget* from = frame->newFocus();
        SCOPED_TRACE(from->name().toStdString() + " -> " + s.to->name().toStdString());
        QTest::keyClick(inputWidget(from), Qt::Key_Tab);
        // Both conditions are needed before typing: the frame's own record of the focus and the
        // widget really having it.
        ASSERT_TRUE(waitFor([&] { return frame->newFocus() == s.to && s.to->hasFocus(); }));
        QTest::keyClicks(inputWidget(s.to), QString::fromLatin1(s.typed));
        EXPECT_EQ(s.to->text(), s3String(s.typed));
    }
}
