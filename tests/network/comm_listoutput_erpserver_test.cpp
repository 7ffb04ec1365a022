// What the stand-in server opens on the client while one of its programs runs:
// a list output window fed line by line (with the user's stop, continue and
// abort), a progress window, and the connection's line file. The server drives
// the windows, the test acts as the clerk through the windows' menus and buttons, and the
// server checks every answer.

#include "buildpaths.h"
#include "server_program_support.h"

#include "comm/s3connectionlist.h"
#include "event/s3event.h"
#include "menu/s3menu.h"
#include "model/output/progresseventmodel.h"
#include "model/output/zuboutputeventmodel.h"

#include <core/s3messagedictionary.h>
#include <core/s3tempdir.h>

#include <platform/qtmenu.h>
#include <platform/qtwindow.h>

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// The clerk's choice of a window menu item, through the window's one door to its model.
void choose(s3DocWindow* frame, const char* actionName)
{
    // The choice goes in as an event that names the item, so no menu has to be open and both looks
    // take the same path. pickByKeys, further down, covers the real keyboard route. The name
    // passes through fromLatin1, so only Latin-1 names reach the model whole.
    s3ChildInfo action;
    action.m_name = s3String(QString::fromLatin1(actionName));
    s3Event event(s3EventMenu, frame, action);
    frame->recvEvent(event);
}

// The parameter picks the look: false is the Qt window, true the native one. A test hands the
// server a script with run, acts as the clerk, and lets the script past an "await" by releasing
// the same word. A final expectServerSatisfied covers the answers the script expected.
class ServerProgram : public ServerProgramTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first, then the layout is provided, before any script asks for
        // listoutput.lay through lg_makeWin. A fatal failure in SetUp keeps GoogleTest from
        // running the test body.
        ServerProgramTest::SetUp();
        ASSERT_TRUE(provideListLayout(buildpaths::sourceDir()));
    }
    // Runs the server's steps and gives the list window they open, once it
    // shows; null when none came.
    zubOutputEventModel* runListWindow(const QString& steps)
    {
        run(steps);
        zubOutputEventModel* model = nullptr;
        // The lambda stores the model on each try, so the last one found is what gets returned. It
        // also asks for the frame, because callers use aktFrame() right away without a wait of
        // their own.
        waitFor([&] { return (model = liveModel<zubOutputEventModel>()) != nullptr && model->aktFrame() != nullptr; });
        return model;
    }
    s3IWidget* outputEditor(zubOutputEventModel* model)
    {
        return model != nullptr ? model->editorWidget() : nullptr;
    }
    // Carriage returns become line feeds, so callers search and split on one character. Without a
    // model or an editor the result is empty, which lets a waitFor on contains() simply try again.
    // The whole text is copied on each call, so do not poll this on a long list.
    s3String outputText(zubOutputEventModel* model)
    {
        s3IWidget* editor = outputEditor(model);
        return editor != nullptr ? s3String(editor->text()).replace(QLatin1Char('\r'), QLatin1Char('\n')) : s3String();
    }
};

// The number is padded to six digits: line(42) is "Zeile 000042". The fixed width keeps one line
// from being found inside another, so contains(line(n)) means exactly line n, as long as n stays
// below 1000000.
QString line(int n)
{
    return QStringLiteral("Zeile %1").arg(n, 6, 10, QLatin1Char('0'));
}

// The server's lines from..to, each answered as the running window answers them.
QString lineSteps(int from, int to, bool stopped = false, bool aborted = false)
{
    // Both ends count: lineSteps(30001, 30001, true) gives one send and one expect, with
    // gestoppt=true. The two flags hold for the whole range, so a line with a different answer
    // needs a call of its own. The window's id stays in the text as ${ID} until the caller
    // replaces it.
    QString steps;
    steps.reserve((to - from + 1) * 90);
    for (int n = from; n <= to; ++n)
        steps += QStringLiteral("  send lg_lineout lgEvtModelId=%1 line=\"%2\" lf=true\n"
                                "  expect lg_lineout gestoppt=%3 abbruchGedrueckt=%4\n")
                     .arg(QStringLiteral("${ID}"), line(n), QLatin1String(stopped ? "true" : "false"),
                          QLatin1String(aborted ? "true" : "false"));
    return steps;
}

} // namespace

// Each TEST_P of this fixture runs twice, once per look. Tests that write files therefore put the
// parameter into the file name, so the two runs do not read each other's results.
INSTANTIATE_TEST_SUITE_P(BothLooks, ServerProgram, ::testing::Values(false, true), serverProgramLookName);

TEST_P(ServerProgram, AHundredThousandLinesArriveOnceEachThroughStopContinueAndAbort)
{
    // The window is the connection's second registered model: the screen is the first.
    const int total = 100000;
    const int stopAt = 30000;
    const int abortAt = 70000;
    QString steps = QStringLiteral("  send lg_makeWin title=Umsatzliste tempLayoutFileName=listoutput.lay\n"
                                   "  expect lg_makeWin winOk=true lgEvtModelId=1\n");
    steps += lineSteps(1, stopAt);
    steps += QStringLiteral("  await stopped\n");
    // The clerk stopped: the next line reports it, and the program pauses.
    steps += lineSteps(stopAt + 1, stopAt + 1, true);
    // The answer to pause comes only once the clerk continues. It is abgebrochen=false because the
    // pause ends by continuing, not by aborting.
    steps += QStringLiteral("  send pause evtModelId=1 pauseTitel=\"\" pauseText=\"\"\n"
                            "  expect pause abgebrochen=false\n");
    steps += lineSteps(stopAt + 2, abortAt);
    steps += QStringLiteral("  await aborted\n");
    steps += lineSteps(abortAt + 1, abortAt + 1, false, true);
    // The window is ended but left open. A line sent after that is still answered, with
    // abbruchGedrueckt=true, but it must not show up in the text: the later count allows for 70001
    // lines and no "late".
    steps += QStringLiteral("  send lg_abgebrochen lgEvtModelId=1\n"
                            "  expect lg_abgebrochen abgebrochen=true\n"
                            "  send lg_endWin lgEvtModelId=1 fensterSchliessen=false\n"
                            "  expect lg_endWin\n"
                            "  send lg_lineout lgEvtModelId=1 line=late lf=true\n"
                            "  expect lg_lineout gestoppt=false abbruchGedrueckt=true\n");
    // The id is filled in once for the whole script, and this has to happen before run. It must
    // match the lgEvtModelId=1 that the lg_makeWin step expects.
    steps.replace(QStringLiteral("${ID}"), QStringLiteral("1"));
    run(steps);
    Q_UNUSED(total);

    zubOutputEventModel* model = nullptr;
    ASSERT_TRUE(waitFor([&] { return (model = liveModel<zubOutputEventModel>()) != nullptr; }));
    // The guard turns null when the model is deleted. It tells whether the window outlived
    // lg_endWin and, at the end, whether it really closed; the plain model and frame pointers must
    // not be used after that.
    QPointer<zubOutputEventModel> guard(model);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->isNativeWindows(), GetParam());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Umsatzliste")));
    s3IWidget* editor = outputEditor(model);
    ASSERT_NE(editor, nullptr);

    // Stop while the server waits: the next line tells it.
    // The editor's line count is cheap to ask; its whole text is not.
    ASSERT_TRUE(waitFor([&] { return model->lineCount() > stopAt; }, 180000));
    choose(frame, "FileStopOutput");
    m_shared->release(QStringLiteral("stopped"));
    // pauseConnection() is set only while the server's pause request is waiting. Continuing before
    // it is set would come too early to end the pause, so the test waits for it here and for its
    // return to null after the choice.
    ASSERT_TRUE(waitFor([&] { return model->pauseConnection() != nullptr; }));
    EXPECT_TRUE(frame->windowTitle().contains(QLatin1Char('*') + s3GetMessageText(3643) + QLatin1Char('*'))) << qPrintable(frame->windowTitle());
    choose(frame, "FileContinueOutput");
    ASSERT_TRUE(waitFor([&] { return model->pauseConnection() == nullptr; }));

    // Abort while the server waits again.
    ASSERT_TRUE(waitFor([&] { return model->lineCount() > abortAt; }, 180000));
    choose(frame, "FileAbort");
    m_shared->release(QStringLiteral("aborted"));
    expectServerSatisfied(180000);

    ASSERT_FALSE(guard.isNull()) << "the window stays after the end";
    EXPECT_TRUE(model->hasEnded());
    EXPECT_TRUE(frame->windowTitle().contains(QLatin1Char('*') + s3GetMessageText(764) + QLatin1Char('*'))) << qPrintable(frame->windowTitle());
    ASSERT_TRUE(waitFor([&] { return outputText(model).contains(line(abortAt + 1)); }));
    // The text is fetched and split once and then reused, as it holds 70001 lines. Empty parts are
    // skipped, so the empty line after the last line feed does not count.
    const QStringList shown = outputText(model).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(shown.size(), abortAt + 1) << "no line lost or doubled";
    for (int n = 1; n <= abortAt + 1; n += 997)
        ASSERT_EQ(shown.at(n - 1), line(n));
    EXPECT_EQ(shown.last(), line(abortAt + 1));

    // After the end the abort item closes the window.
    choose(frame, "FileAbort");
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
}

// The clerk cancels while the server is busy elsewhere, and the model keeps that until the server
// asks. After progress_closeWin the same id is asked again: the cancel is now reported as false,
// and setting a text is still answered, so a late request does not hold up the program.
TEST_P(ServerProgram, AProgressWindowShowsLateRemembersTheCancelAndClosesWhenTheServerSays)
{
    run(QStringLiteral("  send progress_makeWin titel=Buchen inhalt=\"Belege werden gebucht\" abbrechbar=true\n"
                       "  expect progress_makeWin winOk=true progressEvtModelId=1\n"
                       "  send progress_setText progressEvtModelId=1 inhalt=\"Beleg 1 von 3  \\n\\n\" zusatz=false\n"
                       "  expect progress_setText\n"
                       "  await cancelled\n"
                       "  send progress_abgebrochen progressEvtModelId=1\n"
                       "  expect progress_abgebrochen abgebrochen=true\n"
                       "  send progress_closeWin progressEvtModelId=1\n"
                       "  expect progress_closeWin\n"
                       "  send progress_abgebrochen progressEvtModelId=1\n"
                       "  expect progress_abgebrochen abgebrochen=false\n"
                       "  send progress_setText progressEvtModelId=1 inhalt=gone zusatz=false\n"
                       "  expect progress_setText\n"));
    progressEventModel* model = nullptr;
    ASSERT_TRUE(waitFor([&] { return (model = liveModel<progressEventModel>()) != nullptr; }));
    QPointer<progressEventModel> guard(model);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    // This check has to stay ahead of the wait below, while the delay is still running. Any slow
    // step put in between could let the window appear first.
    EXPECT_FALSE(frame->isVisible()) << "a short operation never flashes a window";
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }, 5000)) << "shown two seconds after it was made";
    EXPECT_EQ(model->text(), s3Literal("Beleg 1 von 3\n")) << "blanks and line feeds at the end go; a one-line text keeps the height of two";
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Buchen"));
    QPushButton* cancel = nullptr;
    // Hidden buttons are passed over, and of several visible ones the last would win. If the
    // window ever gets a second visible button, look for Cancel by name instead.
    for (QPushButton* b : frame->qWidget()->findChildren<QPushButton*>())
        if (b->isVisible())
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    // The window shows the server's text, and its button does not sit on its lower edge.
    QWidget* window = frame->qWidget();
    s3IWidget* message = nullptr;
    // The message is found by its own name, not by its Qt class. Many child objects have no
    // s3IWidget behind them, hence the null check before the name is read.
    for (QObject* object : window->findChildren<QObject*>())
        if (s3IWidget* w = s3IWidgetOf(object); w && w->name() == QLatin1String("progressText"))
            message = w;
    ASSERT_NE(message, nullptr);
    auto* label = message->qWidget()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Beleg 1 von 3\n"));
    // The button's lower edge is mapped into the window's coordinates, which works however deeply
    // it is nested. With a window 120 high and that edge at 110, 10 pixels remain and the check
    // passes.
    const int below = window->height() - cancel->mapTo(window, QPoint(0, cancel->height())).y();
    EXPECT_GE(below, 8) << "a margin below the Cancel button";
    // A picture is saved only when this variable names a folder; without it the test runs the same
    // checks and writes nothing.
    const QString pictures = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!pictures.isEmpty())
        window->grab().save(QDir(pictures).filePath(QStringLiteral("progress.%1.png").arg(GetParam() ? "native" : "Qt")));
    // The model must have noted the click before the server is let on, since its very next
    // question expects abgebrochen=true.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return model->abgebrochen(); }));
    m_shared->release(QStringLiteral("cancelled"));
    expectServerSatisfied();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << "the server's close ends the window";
}

TEST_P(ServerProgram, TheLineFileIsUtf16WithCrLfAndStaysInTheTemporaryFolder)
{
    const QString name = QStringLiteral("liste-%1.txt").arg(GetParam() ? 1 : 0);
    // A file left by an earlier run must not take part in the comparison. When there is none,
    // remove just returns false, which does not matter here.
    QFile::remove(s3TempFilePath(name));
    // fileWriteLine adds no line end itself: "abc\n" is a whole line, while "Grüße" is finished
    // only by the "\n" sent after it. Otherwise the second read would give an empty line instead
    // of "Grüße". Reading drops the line end, and the third read reports the end with ok=false.
    // Writing fails once the file is open with mode=0, and paths leading out of the folder are
    // refused.
    run(QStringLiteral("  send fileOpen dateiName=%1 mode=1\n"
                       "  expect fileOpen ok=true\n"
                       "  send fileWriteLine line=\"abc\\n\"\n"
                       "  expect fileWriteLine ok=true\n"
                       "  send fileWriteLine line=\"Grüße\"\n"
                       "  expect fileWriteLine ok=true\n"
                       "  send fileWriteLine line=\"\\n\"\n"
                       "  expect fileWriteLine ok=true\n"
                       "  send fileOpen dateiName=%1 mode=3\n"
                       "  expect fileOpen ok=false\n"
                       "  send fileClose\n"
                       "  expect fileClose\n"
                       "  send fileOpen dateiName=%1 mode=0\n"
                       "  expect fileOpen ok=true\n"
                       "  send fileReadLine\n"
                       "  expect fileReadLine ok=true line=abc\n"
                       "  send fileReadLine\n"
                       "  expect fileReadLine ok=true line=Grüße\n"
                       "  send fileReadLine\n"
                       "  expect fileReadLine ok=false line=\"\"\n"
                       "  send fileWriteLine line=x\n"
                       "  expect fileWriteLine ok=false\n"
                       "  send fileOpen dateiName=../../winvyx-escape.txt mode=1\n"
                       "  expect fileOpen ok=false\n"
                       "  send fileOpen dateiName=/tmp/winvyx-escape.txt mode=2\n"
                       "  expect fileOpen ok=false\n"
                       "  send fileClose\n"
                       "  expect fileClose\n")
            .arg(name));
    expectServerSatisfied();
    const QByteArray golden = QByteArray::fromHex("fffe"
                                                  "610062006300"
                                                  "0d000a00"
                                                  "47007200fc00df006500"
                                                  "0d000a00");
    // Both sides are compared as hex, so a mismatch prints as readable digits instead of raw
    // bytes.
    EXPECT_EQ(readAll(s3TempFilePath(name)).toHex(), golden.toHex());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/winvyx-escape.txt")));
}

// Text without the marker line stays on the client: pcGetClip answers false although the clipboard
// is filled. With the marker in front, the text after it goes into the named file. An empty text
// is refused at the writing stage already.
TEST_P(ServerProgram, TheClipboardGoesToTheServerOnlyWithItsMarker)
{
    const QString name = QStringLiteral("clip-%1.txt").arg(GetParam() ? 1 : 0);
    run(QStringLiteral("  send pcWriteClip txt=\"\"\n"
                       "  expect pcWriteClip ok=false\n"
                       "  send pcWriteClip txt=\"Nur Text\"\n"
                       "  expect pcWriteClip ok=true\n"
                       "  send pcGetClip tempFileName=%1\n"
                       "  expect pcGetClip ok=false\n"
                       "  send pcWriteClip txt=\".. VYX-TEXT ..\\nKunde 4711\\nOrt\"\n"
                       "  expect pcWriteClip ok=true\n"
                       "  send pcGetClip tempFileName=%1\n"
                       "  expect pcGetClip ok=true\n")
            .arg(name));
    expectServerSatisfied();
    const QByteArray golden = QByteArray::fromHex("fffe"
                                                  "4b0075006e00640065002000340037003100310"
                                                  "0"
                                                  "0d000a00"
                                                  "4f0072007400");
    EXPECT_EQ(readAll(s3TempFilePath(name)).toHex(), golden.toHex());
}

// No window has the id 42. A line sent to it is answered with abbruchGedrueckt=true, which tells
// the program to stop sending, while lg_abgebrochen says false. The pause without a window returns
// without any clerk. Each bad request gets its answer, and the next one still works.
TEST_P(ServerProgram, AnUnknownButtonSetEndsOnlyThatRequest)
{
    run(QStringLiteral("  send dialogBox titel=Frage inhalt=\"Weiter?\" buttons=BU_PERHAPS\n"
                       "  expect dialogBox termButton=-1\n"
                       "  send lg_lineout lgEvtModelId=42 line=x lf=true\n"
                       "  expect lg_lineout gestoppt=false abbruchGedrueckt=true\n"
                       "  send lg_abgebrochen lgEvtModelId=42\n"
                       "  expect lg_abgebrochen abgebrochen=false\n"
                       "  send pause evtModelId=0 pauseTitel=x pauseText=y\n"
                       "  expect pause abgebrochen=false\n"));
    expectServerSatisfied();
    EXPECT_TRUE(connection_is_open(&m_con));
}

// The drop destroys the connection, so the test uses one of its own and leaves the fixture's m_con
// out of it. readString has no expect step, because the connection is cut while its dialog is
// still open.
TEST_P(ServerProgram, WindowsTheServerOpenedCloseCleanlyWhenItsConnectionDrops)
{
    const OwnConnection own = runOnOwnConnection(
        QStringLiteral("expect anwendungFinish\n"
                       "  send lg_makeWin title=Liste tempLayoutFileName=listoutput.lay\n"
                       "  expect lg_makeWin winOk=true lgEvtModelId=1\n"
                       "  send lg_lineout lgEvtModelId=1 line=eins lf=true\n"
                       "  expect lg_lineout gestoppt=false abbruchGedrueckt=false\n"
                       "  send readString titel=Frage anfText=Menge vorbel=1 anzz=1 anzc=5 leerErlaubt=false\n"
                       "  await asked\n"
                       "  fault drop\n"));
    // A fatal failure inside a helper ends only that helper. This check keeps the test from going
    // on with an unfinished connection.
    ASSERT_FALSE(HasFailure());
    // This pointer serves only as a key for the connection list. Once the connection is closed it
    // must not be followed, only compared.
    connection* con = own.con;
    QPointer<WaitingScreen> screen = own.screen;
    QPointer<s3DocWindow> screenFrame = own.frame;

    // Both the output window and the dialog must be up before "asked" is released; otherwise the
    // drop could come first and there would be nothing to clean up.
    QPointer<zubOutputEventModel> output;
    ASSERT_TRUE(waitFor([&] { return !(output = liveModel<zubOutputEventModel>()).isNull(); }));
    QPointer<s3DocWindow> dialog;
    ASSERT_TRUE(waitFor([&] { return !(dialog = visibleDialog(QStringLiteral("SERVER_DO_readString"))).isNull(); }));
    m_shared->release(QStringLiteral("asked"));
    // The loss is told in a box over the screen; its OK closes the connection with its windows.
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("APP_KILLTHREAD"))) != nullptr; }));
    QPushButton* ok = nullptr;
    for (QPushButton* b : box->qWidget()->findChildren<QPushButton*>())
        if (s3IWidgetOf(b) != nullptr && s3IWidgetOf(b)->name() == QLatin1String("ID_OK"))
            ok = b;
    // Without a button of that name the box is closed directly, so the connection can still go
    // down and the checks below say what is wrong.
    if (ok != nullptr)
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->qWidget()->close();
    ASSERT_TRUE(waitFor([&] { return !s3ConnectionList::contains(con); }));
    EXPECT_TRUE(waitFor([&] { return dialog.isNull() && output.isNull() && screen.isNull(); }))
        << "the dialog, the output window and the screen go with their connection";
    // The frame may be gone already. The QPointer is then null, and deleting null does nothing.
    delete screenFrame.data();
    s3ConnectionList::closeAllConnections();
}

namespace {

// The widget a person's keys reach for a window of either look.
QWidget* keyboardOf(s3DocWindow* frame)
{
    // In the native look the frame's window handle is turned back into the widget that receives
    // its keys; in the Qt look the frame's own widget takes them.
    return frame->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId())) : frame->qWidget();
}

// The window in front and active, where the clerk's keys go whatever earlier
// windows did: the widget that takes them, or null.
QWidget* inFront(s3DocWindow* frame)
{
    // The result is null when the window has not become active within three seconds. Callers must
    // check it before they send keys.
    QWidget* window = keyboardOf(frame);
    if (window == nullptr)
        return nullptr;
    frame->setForegroundWindow(true);
    QApplication::setActiveWindow(window->window());
    return waitFor([&] { return QApplication::activeWindow() == window->window(); }, 3000) ? window : nullptr;
}

// Alt with the menu's mnemonic, then the entry's mnemonic in the open menu,
// as a clerk picks a menu entry by keyboard.
void pickByKeys(s3DocWindow* frame, Qt::Key menu, Qt::Key entry)
{
    // An ASSERT in here leaves only this helper, not the test that called it; the caller's next
    // wait then shows the failure.
    QWidget* window = inFront(frame);
    ASSERT_NE(window, nullptr) << "the window comes to the front";
    if (frame->isNativeWindows()) {
        // The native menu runs its own loop; the entry's key goes in from there.
        bool opened = false;
        // The hook must be set before the key is sent, because keyClick does not return while the
        // native menu runs its loop. It holds a reference to the local "opened", so it has to be
        // cleared before this function ends.
        SetMenuLoopHook([entry, &opened] {
            opened = true;
            // The key goes to the widget with the focus, else to the active window, and to the
            // menu's own widget if there is neither.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
            QTest::keyClick(target ? target : MenuWidget(OpenPopupMenu()), entry);
        });
        QTest::keyClick(window, menu, Qt::AltModifier);
        EXPECT_TRUE(opened) << "the menu opens";
        SetMenuLoopHook({});
        return;
    }
    // The Qt menu does not block, so keyClick returns at once and the open popup can be waited for
    // here.
    QTest::keyClick(window, menu, Qt::AltModifier);
    QWidget* popup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, 3000))
        << "the menu opens";
    QTest::keyClick(popup, entry);
}

} // namespace

// The stop is reported once, with "zwei"; after the pause "drei" is answered with gestoppt=false
// again, and "vier" carries the abort. Here the last step closes the window itself with
// fensterSchliessen=true.
TEST_P(ServerProgram, TheClerkStopsContinuesAndAbortsThroughTheOutputWindowsMenu)
{
    // The server waits for the clerk's keys before its next line.
    zubOutputEventModel* model = runListWindow(
        QStringLiteral("  send lg_makeWin title=Umsatzliste tempLayoutFileName=listoutput.lay\n"
                       "  expect lg_makeWin winOk=true lgEvtModelId=1\n"
                       "  send lg_lineout lgEvtModelId=1 line=eins lf=true\n"
                       "  expect lg_lineout gestoppt=false abbruchGedrueckt=false\n"
                       "  await stopped\n"
                       "  send lg_lineout lgEvtModelId=1 line=zwei lf=true\n"
                       "  expect lg_lineout gestoppt=true abbruchGedrueckt=false\n"
                       "  send pause evtModelId=1 pauseTitel=\"\" pauseText=\"\"\n"
                       "  expect pause abgebrochen=false\n"
                       "  send lg_lineout lgEvtModelId=1 line=drei lf=true\n"
                       "  expect lg_lineout gestoppt=false abbruchGedrueckt=false\n"
                       "  await aborted\n"
                       "  send lg_lineout lgEvtModelId=1 line=vier lf=true\n"
                       "  expect lg_lineout gestoppt=false abbruchGedrueckt=true\n"
                       "  send lg_endWin lgEvtModelId=1 fensterSchliessen=true\n"
                       "  expect lg_endWin\n"));
    ASSERT_NE(model, nullptr);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_TRUE(waitFor([&] { return outputText(model).contains(QStringLiteral("eins")); }));
    // Liste > Anhalten while the server waits; the next line tells it.
    pickByKeys(frame, Qt::Key_L, Qt::Key_A);
    m_shared->release(QStringLiteral("stopped"));
    ASSERT_TRUE(waitFor([&] { return model->pauseConnection() != nullptr; }, 20000)) << "the output pauses";
    // Liste > Weiter ends the pause.
    pickByKeys(frame, Qt::Key_L, Qt::Key_W);
    ASSERT_TRUE(waitFor([&] { return model->pauseConnection() == nullptr; }));
    // "drei" must have arrived before the abort is picked. An earlier abort could reach its
    // answer, which is expected to say abbruchGedrueckt=false.
    ASSERT_TRUE(waitFor([&] { return outputText(model).contains(QStringLiteral("drei")); }));
    // Liste > Abbrechen.
    pickByKeys(frame, Qt::Key_L, Qt::Key_B);
    m_shared->release(QStringLiteral("aborted"));
    expectServerSatisfied();
}

// The window's menu entries as the German clerk reads them from the demo's
// layout file: each umlaut whole in the entry and in its help line, and in the
// menu opened by Alt+A (a picture of it in each look when pictures are asked for).
TEST_P(ServerProgram, TheOutputWindowsMenuEntriesSpellTheirUmlauts)
{
    zubOutputEventModel* model = runListWindow(
        QStringLiteral("  send lg_makeWin title=Liste tempLayoutFileName=listoutput.lay\n"
                       "  expect lg_makeWin winOk=true lgEvtModelId=1\n"
                       "  await seen\n"
                       "  send lg_endWin lgEvtModelId=1 fensterSchliessen=true\n"
                       "  expect lg_endWin\n"));
    ASSERT_NE(model, nullptr);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame->windowMenu(), nullptr);
    // The names are plain keys for findAction. The texts hold umlauts and go through fromUtf8;
    // reading them as Latin-1 would turn each umlaut into two characters. The "&" marks the letter
    // that picks the entry.
    const struct
    {
        const char* name;
        const char* text;
        const char* help;
    } kEntries[] = {
        {"FileStopOutput", "&Anhalten", "hält die Ausgabe an der nächsten Pause an"},
        {"AnsichtDefaultSize", "&Standardgröße", "stellt die Standardgröße wieder her"},
    };
    for (const auto& e : kEntries) {
        SCOPED_TRACE(e.name);
        s3Action* action = frame->windowMenu()->findAction(s3String(QString::fromLatin1(e.name)));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(QString(action->plainText()), QString::fromUtf8(e.text));
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(e.help));
    }

    // Ansicht opened by its letter, as it shows on the screen.
    QWidget* window = inFront(frame);
    ASSERT_NE(window, nullptr) << "the window comes to the front";
    const QString pictures = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    bool opened = false;
    // "opened" is set before anything else, so the check at the end works without pictures too.
    // The menu is a window of its own, so the screen is grabbed over the area covering both, with
    // 4 pixels around it; the short wait gives the menu time to be painted.
    const auto grab = [&](QWidget* menu) {
        opened = true;
        if (pictures.isEmpty() || menu == nullptr)
            return;
        QTest::qWait(300);
        const QRect area = window->window()->frameGeometry().united(menu->geometry()).adjusted(-4, -4, 4, 4);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(QDir(pictures).filePath(QStringLiteral("listoutput-menu.%1.png").arg(GetParam() ? "native" : "Qt")));
    };
    if (frame->isNativeWindows()) {
        // The hook runs inside the menu's loop and has to end it, or the keyClick that opened the
        // menu would not return. One Escape goes to the popup, a second to the window itself.
        SetMenuLoopHook([&] {
            QWidget* popup = MenuWidget(OpenPopupMenu());
            grab(popup);
            QTest::keyClick(popup != nullptr ? popup : window, Qt::Key_Escape);
            QTest::keyClick(window, Qt::Key_Escape);
        });
        QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
        SetMenuLoopHook({});
    } else {
        QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
        QWidget* popup = nullptr;
        ASSERT_TRUE(waitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, 3000));
        auto* menu = qobject_cast<QMenu*>(popup);
        ASSERT_NE(menu, nullptr);
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("&Standardgröße"));
        grab(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    }
    EXPECT_TRUE(opened) << "Alt+A opens the menu";
    // The server closes the window right after this word, so everything that needs the frame or
    // its menu has to come before it.
    m_shared->release(QStringLiteral("seen"));
    expectServerSatisfied();
}
