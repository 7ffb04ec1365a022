/*
 * Opens the test console in both looks and checks its menus, character tables, dialog traces,
 * thread test and server start test; a separate test at the end questions the squish helper
 * without a console. In the fixture, open shows the window and hands back its model, choose
 * triggers a menu command by name, and shownText polls the editor until the expected text is
 * there. The tests share global test flags and the one console behind s3TestausConsolePtr, so
 * flags are set before the window opens, and TearDown deletes the frame and clears them.
 */
#include "testaus/testauseventmodel.h"

#include "dialog_support.h"
#include "frame/s3docwindow.h"
#include "frame_support.h"
#include "menu/s3menu.h"
#include "testaus/s3squishhelper.h"
#include "testaus/s3testthreads.h"
#include "testsupport.h"
#include "widget_support.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The console in each look of the session: it is always a Qt window, and its
// dialogs and tests must work whichever look the clerk's screens use.
class ConsoleTest : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // Flag 491 stands for the Qt look; the native look is its absence.
        if (GetParam() == Look::Qt)
            glob::testFlags()->insert(491);
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    }
    void TearDown() override
    {
        s3UnloadMessageDictionary();
        // The pointer is null when the test has already deleted the frame, as the menu test can.
        // Deleting the frame ends the console too, so the next test gets a new window.
        if (testausEventModel* console = s3TestausConsolePtr().data())
            delete console->aktFrame();
        // All four go, whichever the test set, so that no look or mode leaks into the next test.
        for (int flag : {199, 400, 491, 492})
            glob::testFlags()->remove(flag);
        // The thread test lowers the pause to 100; this sets it to 2000 again even if that test
        // stopped early.
        s3TestSetThreadPause(2000);
    }

    testausEventModel* open(bool testMode)
    {
        // The flag must be in place before the window is shown: the menus of a console opened
        // without it are only the first two.
        if (testMode)
            glob::testFlags()->insert(400);
        s3DocWindow* frame = s3ShowTestausWindow(true);
        // An EXPECT, because the ASSERT macros need a function that returns void. Callers
        // therefore check the returned model for null themselves.
        EXPECT_NE(frame, nullptr);
        return s3TestausConsolePtr().data();
    }

    static QPlainTextEdit* editorOf(testausEventModel* console)
    {
        return qobject_cast<QPlainTextEdit*>(console->editorWidget()->qWidget());
    }

    // Waits until the console shows text, and gives all of it.
    static QString shownText(testausEventModel* console, const QString& waitFor_)
    {
        QPlainTextEdit* editor = editorOf(console);
        // The result is dropped on purpose: after 5 seconds without the text, the caller still
        // gets what the editor holds, and its own check fails on that.
        waitFor([&] { return editor->toPlainText().contains(waitFor_); }, 5000);
        return editor->toPlainText();
    }

    static QStringList menuTitles(s3DocWindow* frame)
    {
        QStringList titles;
        auto* window = qobject_cast<QMainWindow*>(frame->qWidget());
        // The titles keep their order in the bar and the ampersands that mark the access keys, so
        // expected lists must have both.
        for (QAction* action : window->menuBar()->actions())
            titles << action->text();
        return titles;
    }

    // The console command as a person chooses it from its menu.
    static void choose(testausEventModel* console, const char* name)
    {
        s3Menu* menu = console->aktFrame()->windowMenu();
        s3Action* action = menu->findAction(s3String(name));
        // A failure here leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
};

std::string lookParamName(const ::testing::TestParamInfo<Look>& info) { return lookName(info.param); }

} // namespace

TEST_P(ConsoleTest, OneWindowWhoseMenusFollowTheTestMode)
{
    testausEventModel* console = open(false);
    ASSERT_NE(console, nullptr);
    s3DocWindow* frame = console->aktFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Testausgabe"));
    EXPECT_EQ(menuTitles(frame), QStringList({"&Datei", "&Bearbeiten"}));
    EXPECT_EQ(console->aktFrame()->windowMenu()->findAction(s3String("QMainWindowSwitch")), nullptr);
    // A second call only brings the same window to the front.
    EXPECT_EQ(s3ShowTestausWindow(false), frame);
    // While the old frame lives, showing the console only raises it, so it has to go before a
    // window can open in test mode.
    delete frame;
    EXPECT_TRUE(s3TestausConsolePtr().isNull());

    // Set for both looks, so the switch is checked in the native run too. Flag 492 is what locks
    // it: without it the table test can still flip the switch.
    glob::testFlags()->insert(491);
    glob::testFlags()->insert(492);
    console = open(true);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(menuTitles(console->aktFrame()),
              QStringList({"&Datei", "&Bearbeiten", "&Masken", "&Standarddialoge", "&Steuerelemente", "&Resourcen",
                           "&Sprache", "&Internet", "&Debug", "&Qt"}));
    s3Action* toggle = console->aktFrame()->windowMenu()->findAction(s3String("QMainWindowSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());

    // Trace lines show while they are written; after the console is gone they are dropped.
    s3TestausProxy::instance()->write(s3String("eine Zeile fuer die Konsole"));
    EXPECT_TRUE(shownText(console, "eine Zeile fuer die Konsole").contains("eine Zeile fuer die Konsole"));
    choose(console, "LangFont");
    // Used only as a wait, so that the screenshot shows the table down to its last code.
    shownText(console, " 255");
    screenshot(console->aktFrame(), GetParam() == Look::Qt ? "console-qt.png" : "console-native.png");
}

TEST_P(ConsoleTest, TablesAndDumpsGoToTheConsole)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);

    const QStringList characters = s3TestCharacterTable();
    // Codes 32 to 255 in rows of 16 make 14 rows, each with a line of numbers and a line of
    // characters, so 28 lines. Of the two others, one stands ahead of the first row, which is why
    // the checks start at index 1.
    ASSERT_EQ(characters.size(), 30);
    EXPECT_EQ(characters.at(1), "32  33  34  35  36  37  38  39  40  41  42  43  44  45  46  47  ");
    // A cell is four columns wide: a space, the character and two spaces. The first twelve columns
    // are therefore the cells of 32 (blank), 33 (!) and 34 (").
    EXPECT_EQ(characters.at(2).size(), 16 * 4);
    EXPECT_EQ(characters.at(2).mid(0, 12), "     !   \"  ");

    const QStringList upper = s3TestCaseTable(true);
    // 32-63 have no case: their rows are left out; the table starts with 96-111.
    EXPECT_TRUE(upper.at(1).startsWith("96  97  98")) << upper.at(1).toStdString();
    // Rows of this table have three lines: codes, characters, converted characters. Columns 4 to 7
    // are the second cell, code 97, so "a" stands above "A".
    EXPECT_EQ(upper.at(2).mid(4, 4), " a  ");
    EXPECT_EQ(upper.at(3).mid(4, 4), " A  ");
    // Lowering changes the capitals from 65 on, so the row from 64 stays in here, while the upper
    // table leaves it out.
    const QStringList lower = s3TestCaseTable(false);
    EXPECT_TRUE(lower.at(1).startsWith("64  65")) << lower.at(1).toStdString();

    const s3String longText = s3TestLongMessageText();
    EXPECT_TRUE(longText.startsWith("1\nDies ist eine Ok-Box"));
    // The first number opens the text and has no line break before it; the later ones stand on
    // lines of their own, and 50 is the last.
    EXPECT_TRUE(longText.contains("\n50\nDies ist"));
    EXPECT_FALSE(longText.contains("\n51\n"));

    const struct
    {
        const char* command;
        const char* shows;
    } commands[] = {
        {"LangFontToUpper", " \u00ff  "},
        {"QtPoint", "QtTestPoint() p1 = (0, 0), p2  = (47, 11)"},
        {"QtApplication", "libraryPaths():        "},
        {"QtSystemInfo", "          kernelType()             linux"},
        {"QtVersion", "PluginsPath:            "},
        {"DebugKnownExceptionMessageText", "INTEGER_DIVIDE_BY_ZERO   : <null>"},
        {"ServerList", ""},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        choose(console, c.command);
        EXPECT_TRUE(shownText(console, QString::fromUtf8(c.shows)).contains(QString::fromUtf8(c.shows)));
    }
    // The point test writes the same line each time.
    choose(console, "QtPoint");
    // The editor is not cleared in between: one line comes from the loop above and one from this
    // second choice, which makes two.
    EXPECT_TRUE(waitFor([&] { return editorOf(console)->toPlainText().count("QtTestPoint()") == 2; }, 5000));

    EXPECT_FALSE(console->doCommand(s3String()));
    EXPECT_FALSE(console->doCommand(s3String("KeinBefehl")));
    // LangFont is a command and langfont is not, so names are matched with their case.
    EXPECT_FALSE(console->doCommand(s3String("langfont")));

    // The start value differs by look, unset for native and set for Qt, so the test compares with
    // it: one switch flips the flag, a second restores it.
    const bool before = glob::testFlags()->contains(491);
    choose(console, "QMainWindowSwitch");
    EXPECT_NE(glob::testFlags()->contains(491), before);
    choose(console, "QMainWindowSwitch");
    EXPECT_EQ(glob::testFlags()->contains(491), before);
}

TEST_P(ConsoleTest, DialogEndsAreTracedAndInputsRemembered)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);

    const struct
    {
        const char* command;
        const char* dialog;
        const char* typed; // null: a button ends the box
        const char* button;
        const char* shows;
    } cases[] = {
        {"MsgBoxYesNo", "MsgBoxYesNo", nullptr, "ID_YES", "Modal End: Name = \"MsgBoxYesNo\", result = 3"},
        {"MsgBoxCancelOk", "MsgBoxCancelOk", nullptr, "ID_CANCEL", "Modal End: Name = \"MsgBoxCancelOk\", result = 2"},
        {"ReadStringHostName", "ReadStringHostName", "erp-host", "ID_OK",
         "Modal End: Name = \"ReadStringHostName\", str = \"erp-host\""},
        {"ReadStringMultiLine", "ReadStringMultiLine", nullptr, "ID_CANCEL", "Modal End ABBRUCH"},
        {"DebugOneExceptionMessageText", "DebugOneExceptionMessageText", nullptr, "ID_OK",
         "ACCESS_VIOLATION         : <null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Makes sure that the expected line comes from this case and not from an earlier box.
        editorOf(console)->clear();
        choose(console, c.command);
        s3DocWindow* dialog = nullptr;
        // The command must return while its box is still open, because the typing and the click
        // follow only here.
        ASSERT_TRUE(waitFor([&] { return (dialog = visibleDialog(QString::fromLatin1(c.dialog))) != nullptr; }));
        if (c.typed != nullptr) {
            QObject* field = dialog->qObject()->findChild<QObject*>(QStringLiteral("Edit1"));
            ASSERT_NE(field, nullptr);
            QWidget* input = clickTarget(s3IWidgetOf(field));
            QTest::keyClicks(input, QString::fromLatin1(c.typed));
        }
        ASSERT_TRUE(clickButton(dialog, c.button));
        EXPECT_TRUE(shownText(console, QString::fromLatin1(c.shows)).contains(QString::fromLatin1(c.shows)));
    }
    // The host name typed in the third case is still held after two more boxes, one of them
    // cancelled.
    EXPECT_EQ(console->hostNameText(), s3String("erp-host"));
}

TEST_P(ConsoleTest, ThreadTestKeepsTheConsoleOpenUntilItsThreadsEnd)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    // Has to come before the command, so that the threads run with the short pause and end well
    // within the 20 seconds allowed below.
    s3TestSetThreadPause(100);
    choose(console, "ResourceManyThreads");
    EXPECT_GT(s3TestRunningThreads(), 0);
    // The answer depends on the running threads: refused now, granted at the end of the test once
    // the count is zero.
    EXPECT_FALSE(console->canClose(console->aktFrame()));
    ASSERT_TRUE(waitFor([] { return s3TestRunningThreads() == 0; }, 20000));
    const QString text = shownText(console, "T");
    // Each of the 100 threads: one start line, three passes, one end line, pass 0.
    QRegularExpression started(QStringLiteral("^C(\\d+) \\(0\\) wait = \\d+ ms$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(text.count(started), 100);
    // The counter can reach zero before the last lines are in the editor, so the text is read anew
    // on each poll. Passes count from 0, so (2) marks the third one.
    EXPECT_TRUE(waitFor([&] {
        const QString t = editorOf(console)->toPlainText();
        return t.count(QRegularExpression(QStringLiteral("^D\\d+ \\(2\\)"), QRegularExpression::MultilineOption)) ==
                   100 &&
               t.count(QRegularExpression(QStringLiteral("^T\\d+ \\(0\\)"), QRegularExpression::MultilineOption)) == 100;
    }));
    EXPECT_TRUE(console->canClose(console->aktFrame()));
}

TEST_P(ConsoleTest, ServerStartWithoutLoginReportsEachPass)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    // Two passes of ten starts each. With nobody logged in no server comes up, which is why the
    // reported duration is 0 s.
    console->serverStressTest(2, 10, true);
    const QString text = shownText(console, "Durchlauf Nr.:2");
    EXPECT_TRUE(text.contains("1   Anwendungsserver konnte nicht gestartet werden.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Durchlauf Nr.:2   Anwendungsserver 10 mal gestartet . Dauer = 0 s")) << text.toStdString();
    // Only the closing line, with pass 2, is expected; pass 1 gets none of its own.
    EXPECT_FALSE(text.contains("Durchlauf Nr.:1   ")) << text.toStdString();
    EXPECT_FALSE(console->stressTestRunning());
    // A report of a connection after the test has ended counts nowhere.
    EXPECT_TRUE(console->doCommand(s3String("winvyx::serverStressTest")));
    EXPECT_FALSE(editorOf(console)->toPlainText().contains("Dauer = 0 ms"));
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsoleTest, ::testing::Values(Look::Native, Look::Qt), lookParamName);

TEST(SquishHelperTest, AnswersFromTheWidgetInterfaceAndFrames)
{
    // The helper becomes a child of the widget it is attached to, so Qt deletes it with that
    // widget and the test never does.
    QWidget parent;
    QWidget second;
    s3SquishHelper* helper = s3AttachSquishHelper(&parent);
    EXPECT_EQ(helper->objectName(), QStringLiteral("squishHelper"));
    EXPECT_EQ(helper->parent(), &parent);
    // An outside tool calls by name through the meta-object.
    const QMetaObject* meta = helper->metaObject();
    // Leaves out what is inherited from QObject and counts the helper's own methods. Adding or
    // removing one changes what callers by name can reach, and fails here.
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 11);
    // Starts as true, so that a false afterwards proves that the call wrote its answer.
    bool answer = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(helper, "isMainScreen", Q_RETURN_ARG(bool, answer),
                                          Q_ARG(QWidget*, nullptr)));
    EXPECT_FALSE(answer);

    // A null pointer and a widget without the client's interface get the same neutral answers,
    // false or empty, so a caller may ask about whatever it finds.
    for (QWidget* nothing : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&parent)}) {
        SCOPED_TRACE(nothing ? "plain widget" : "null");
        EXPECT_FALSE(helper->isReadOnly(nothing));
        EXPECT_FALSE(helper->isMandatory(nothing));
        EXPECT_FALSE(helper->isTableCellMandatory(nothing, 0, 0));
        EXPECT_TRUE(helper->itemType(nothing).isEmpty());
        EXPECT_TRUE(helper->columnType(nothing, 0).isEmpty());
        EXPECT_FALSE(helper->eventsOn(nothing));
        EXPECT_FALSE(helper->isMainScreen(nothing));
        EXPECT_FALSE(helper->isSubScreen(nothing));
        EXPECT_FALSE(helper->isTableRowSubScreen(nothing));
        EXPECT_FALSE(helper->isTableRowMarked(nothing, 0));
    }

    // The frame of a main screen is a main screen; a field inside it is none.
    s3DocWindow* frame = makeBoundFrame(Look::Qt, new RecordingModel);
    EXPECT_TRUE(helper->isMainScreen(frame->qWidget()));
    EXPECT_FALSE(helper->isSubScreen(frame->qWidget()));
    EXPECT_FALSE(helper->isTableRowSubScreen(frame->qWidget()));
    auto* inner = new QWidget(frame->qWidget());
    EXPECT_FALSE(helper->isMainScreen(inner));
    // The plain child has no setting of its own; the answer is that of the frame around it.
    EXPECT_EQ(helper->eventsOn(inner), frame->eventsOn());

    // A second login window takes the one helper over.
    EXPECT_EQ(s3AttachSquishHelper(&second), helper);
    EXPECT_EQ(helper->parent(), &second);
    // Takes the inner widget along, as its child. The helper belongs to the second widget by now
    // and is not touched.
    delete frame;
}
