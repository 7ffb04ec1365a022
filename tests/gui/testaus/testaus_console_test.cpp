#include "buildpaths.h"
#include "testaus/testauseventmodel.h"

#include "console_support.h"
#include "../../support/dialog_support.h"
#include "frame/s3docwindow.h"
#include "frame_support.h"
#include "../../support/http_support.h"
#include "look_fixture.h"
#include "menu/s3menu.h"
#include "testaus/s3squishhelper.h"
#include "testaus/s3testthreads.h"
#include "../../support/testsupport.h"
#include "widget_support.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The console in each look of the session: it is always a Qt window, and its
// dialogs and tests must work whichever look the clerk's screens use.
class ConsoleTest : public LookTest
{
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        if (HasFatalFailure())
            return;
    }
    void TearDown() override
    {
        LookTest::TearDown();
        if (testausEventModel* console = s3TestausConsolePtr().data())
            delete console->aktFrame();
        for (int flag : {199, 400, 491, 492})
            glob::testFlags()->remove(flag);
        s3TestSetThreadPause(2000);
    }

    testausEventModel* open(bool testMode)
    {
        if (testMode)
            glob::testFlags()->insert(400);
        s3DocWindow* frame = s3ShowTestausWindow(true);
        EXPECT_NE(frame, nullptr);
        return s3TestausConsolePtr().data();
    }
};

} // namespace

// The console is the trace's receiver: the lines its model's bases write as
// they end (flag 123) go nowhere, never into the console's ended part.
TEST_P(ConsoleTest, TheEndingConsoleTakesNoLineOfItsOwnEnd)
{
    testausEventModel* console = open(false);
    ASSERT_NE(console, nullptr);
    glob::testFlags()->insert(123);
    delete console->aktFrame();
    glob::testFlags()->remove(123);
    EXPECT_EQ(s3TestausConsolePtr().data(), nullptr);
}

TEST_P(ConsoleTest, OneWindowWhoseMenusFollowTheTestMode)
{
    testausEventModel* console = open(false);
    ASSERT_NE(console, nullptr);
    s3DocWindow* frame = console->aktFrame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Testausgabe"));
    EXPECT_EQ(menuTitles(frame), QStringList({"&Datei", "&Bearbeiten"}));
    EXPECT_EQ(console->aktFrame()->windowMenu()->findAction(s3String("QMainWindowSwitch")),
              nullptr);
    // A second call only brings the same window to the front.
    EXPECT_EQ(s3ShowTestausWindow(false), frame);
    delete frame;
    EXPECT_TRUE(s3TestausConsolePtr().isNull());

    glob::testFlags()->insert(491);
    glob::testFlags()->insert(492);
    console = open(true);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(
        menuTitles(console->aktFrame()),
        QStringList({"&Datei", "&Bearbeiten", "&Masken", "&Standarddialoge", "&Steuerelemente",
                     "&Resourcen", "&Sprache", "&Internet", "&Debug", "&Qt"}));
    s3Action* toggle = console->aktFrame()->windowMenu()->findAction(s3String("QMainWindowSwitch"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(toggle->isEnabled());

    // Trace lines show while they are written; after the console is gone they are dropped.
    s3TestausProxy::instance()->write(s3String("eine Zeile fuer die Konsole"));
    EXPECT_TRUE(
        shownText(console, "eine Zeile fuer die Konsole").contains("eine Zeile fuer die Konsole"));
    choose(console, "LangFont");
    shownText(console, " 255");
    screenshot(console->aktFrame(),
               GetParam() == Look::Qt ? "console-qt.png" : "console-native.png");
}

TEST_P(ConsoleTest, TablesAndDumpsGoToTheConsole)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);

    const QStringList characters = s3TestCharacterTable();
    ASSERT_EQ(characters.size(), 30);
    EXPECT_EQ(characters.at(1), "32  33  34  35  36  37  38  39  40  41  42  43  44  45  46  47  ");
    EXPECT_EQ(characters.at(2).size(), 16 * 4);
    EXPECT_EQ(characters.at(2).mid(0, 12), "     !   \"  ");

    const QStringList upper = s3TestCaseTable(true);
    // 32-63 have no case: their rows are left out; the table starts with 96-111.
    EXPECT_TRUE(upper.at(1).startsWith("96  97  98")) << upper.at(1).toStdString();
    EXPECT_EQ(upper.at(2).mid(4, 4), " a  ");
    EXPECT_EQ(upper.at(3).mid(4, 4), " A  ");
    const QStringList lower = s3TestCaseTable(false);
    EXPECT_TRUE(lower.at(1).startsWith("64  65")) << lower.at(1).toStdString();

    const s3String longText = s3TestLongMessageText();
    EXPECT_TRUE(longText.startsWith("1\nDies ist eine Ok-Box"));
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
        EXPECT_TRUE(
            shownText(console, QString::fromUtf8(c.shows)).contains(QString::fromUtf8(c.shows)));
    }
    // The point test writes the same line each time.
    choose(console, "QtPoint");
    EXPECT_TRUE(waitFor(
        [&] { return editorOf(console)->toPlainText().count("QtTestPoint()") == 2; }, 5000));

    EXPECT_FALSE(console->doCommand(s3String()));
    EXPECT_FALSE(console->doCommand(s3String("KeinBefehl")));
    EXPECT_FALSE(console->doCommand(s3String("langfont")));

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
        {"MsgBoxYesNo", "MsgBoxYesNo", nullptr, "ID_YES",
         "Modal End: Name = \"MsgBoxYesNo\", result = 3"},
        {"MsgBoxCancelOk", "MsgBoxCancelOk", nullptr, "ID_CANCEL",
         "Modal End: Name = \"MsgBoxCancelOk\", result = 2"},
        {"ReadStringHostName", "ReadStringHostName", "erp-host", "ID_OK",
         "Modal End: Name = \"ReadStringHostName\", str = \"erp-host\""},
        {"ReadStringMultiLine", "ReadStringMultiLine", nullptr, "ID_CANCEL", "Modal End ABBRUCH"},
        {"DebugOneExceptionMessageText", "DebugOneExceptionMessageText", nullptr, "ID_OK",
         "ACCESS_VIOLATION         : <null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        editorOf(console)->clear();
        choose(console, c.command);
        s3DocWindow* dialog = nullptr;
        ASSERT_TRUE(waitFor(
            [&] { return (dialog = visibleDialog(QString::fromLatin1(c.dialog))) != nullptr; }));
        if (c.typed != nullptr) {
            QObject* field = dialog->qObject()->findChild<QObject*>(QStringLiteral("Edit1"));
            ASSERT_NE(field, nullptr);
            QWidget* input = clickTarget(s3IWidgetOf(field));
            QTest::keyClicks(input, QString::fromLatin1(c.typed));
        }
        ASSERT_TRUE(clickButton(dialog, c.button));
        EXPECT_TRUE(shownText(console, QString::fromLatin1(c.shows))
                        .contains(QString::fromLatin1(c.shows)));
    }
    EXPECT_EQ(console->hostNameText(), s3String("erp-host"));
}

TEST_P(ConsoleTest, ThreadTestKeepsTheConsoleOpenUntilItsThreadsEnd)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    s3TestSetThreadPause(100);
    choose(console, "ResourceManyThreads");
    EXPECT_GT(s3TestRunningThreads(), 0);
    EXPECT_FALSE(console->canClose(console->aktFrame()));
    ASSERT_TRUE(waitFor([] { return s3TestRunningThreads() == 0; }, 20000));
    const QString text = shownText(console, "T");
    // Each of the 100 threads: one start line, three passes, one end line, pass 0.
    QRegularExpression started(QStringLiteral("^C(\\d+) \\(0\\) wait = \\d+ ms$"),
                               QRegularExpression::MultilineOption);
    EXPECT_EQ(text.count(started), 100);
    EXPECT_TRUE(waitFor([&] {
        const QString t = editorOf(console)->toPlainText();
        return t.count(QRegularExpression(QStringLiteral("^D\\d+ \\(2\\)"),
                                          QRegularExpression::MultilineOption)) == 100 &&
               t.count(QRegularExpression(QStringLiteral("^T\\d+ \\(0\\)"),
                                          QRegularExpression::MultilineOption)) == 100;
    }));
    EXPECT_TRUE(console->canClose(console->aktFrame()));
}

TEST_P(ConsoleTest, ServerStartWithoutLoginReportsEachPass)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    console->serverStressTest(2, 10, true);
    // Every pass reports its refused first connection and its summary, numbered 2 and then 1.
    const QString text = shownText(console, "Durchlauf Nr.:1 ");
    EXPECT_EQ(text.count("1   Anwendungsserver konnte nicht gestartet werden."), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("Durchlauf Nr.:2   Anwendungsserver 10 mal gestartet . Dauer = 0 s"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Durchlauf Nr.:1   Anwendungsserver 10 mal gestartet . Dauer = 0 s"))
        << text.toStdString();
    EXPECT_LT(text.indexOf("Durchlauf Nr.:2"), text.indexOf("Durchlauf Nr.:1"));
    EXPECT_FALSE(console->stressTestRunning());
    // A report of a connection after the test has ended counts nowhere.
    EXPECT_TRUE(console->doCommand(s3String("winvyx::serverStressTest")));
    EXPECT_FALSE(editorOf(console)->toPlainText().contains("Dauer = 0 ms"));
}

namespace {

// A client directory of numbered screens: two of the demo's, one that does
// not parse and one wider than the reference size, whose number is no
// delivered screen's.
class ScreenFolder
{
public:
    ScreenFolder()
    {
        s3String error;
        EXPECT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        m_oldClientDir = glob::session()->clientDir();
        const QString folder = m_dir.filePath(QStringLiteral("masken/") + s3CurrentLanguageDir());
        QDir().mkpath(folder);
        const QString demo = sourcePath("data/demo/client/masken/");
        EXPECT_TRUE(QFile::copy(demo + "kunde.lay", folder + "/mask.10.lay"));
        EXPECT_TRUE(QFile::copy(demo + "artikel.lay", folder + "/mask.2.d.lay"));
        write(folder + "/mask.3.lay",
              "DIALOG ID 0 NAME \"kaputt\" TEXT \"Kaputt\" GRID_LAYOUT 1;\n   EDIT NAME\n");
        write(folder + "/mask.100000.lay",
              "DIALOG ID 0 NAME \"breit\" TEXT \"Breit\" GRID_LAYOUT 1;\n"
              "   EDIT NAME \"feld\" DIM 300 1;\nEND\n");
        write(folder + "/notes.lay", "no screen\n");
        glob::session()->setClientDir(s3String(m_dir.path()));
    }
    ~ScreenFolder()
    {
        glob::session()->setClientDir(m_oldClientDir);
        s3TempDirRemove();
    }
    static void write(const QString& path, const char* text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

private:
    QTemporaryDir m_dir;
    s3String m_oldClientDir;
};

// Every trace line, as the console gets it.
QString& traceLog()
{
    static QString log;
    return log;
}

void logAndShow(const s3String& text, bool endOfLine)
{
    traceLog() += text + (endOfLine ? "\n" : "");
    s3TestausReceiveTrace(text, endOfLine);
}

// The windows of other models than the console that are still there.
int screenWindows()
{
    int count = 0;
    for (s3EventModel* model : s3EventModel::allModels())
        if (model != s3TestausConsolePtr().data())
            count += model->frameCount();
    return count;
}

} // namespace

TEST_P(ConsoleTest, BatchReadsEveryNumberedScreenOnceAndReports)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    ScreenFolder folder;
    const int windowsBefore = screenWindows();
    // The screen that does not parse stops the batch with its error box until a person confirms it.
    QStringList boxes;
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    confirm.start(20);
    choose(console, "ScreenReadAllBatch");
    EXPECT_TRUE(console->batchRunning());
    // A second start while the batch runs is refused, not a second chain of steps.
    EXPECT_TRUE(console->doCommand(s3String("ScreenReadAllBatch")));
    const QString text = shownText(console, "Max. Hoehe");
    ASSERT_TRUE(waitFor([&] { return !console->batchRunning(); }));
    QTest::qWait(50);
    const QString all = editorOf(console)->toPlainText();
    EXPECT_EQ(all.count("Masken gefunden."), 1) << all.toStdString();
    EXPECT_TRUE(all.contains("ScreenReadAllBatch: die Masken werden schon gelesen"));
    const struct
    {
        const char* line;
    } lines[] = {
        {"^mask\\.3\\.lay {10} Dauer = +\\d+ ms  \\*\\*\\* Fehler \\*\\*\\*$"},
        {"^mask\\.100000\\.lay {5} Dauer = +\\d+ ms  \\( *\\d{4},\\d+\\)   ACHTUNG: Maske ist zu "
         "breit !$"},
        {"^4 Masken gefunden\\. Dauer = \\d+ s, Fehler: 1$"},
        {"^Max\\. Breite \\(nur ausgelieferte Masken\\): \\d+ +\\(mask\\.(10|2\\.d)\\.lay "
         "+\\w+\\)$"},
        {"^Max\\. Hoehe \\(nur ausgelieferte Masken\\):   \\d+ +\\(mask\\.(10|2\\.d)\\.lay "
         "+\\w+\\)$"},
        {"^Max \\(ClientArea\\): \\(1680,1010\\)$"},
        {"^\\d{4}  +\\d+ +\\+\\( *\\d+, +0\\)  mask\\.100000\\.lay +Breit$"},
    };
    // A native window is held to the work area, smaller than the reference size here.
    const bool measuresWide = GetParam() == Look::Qt;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        if (!measuresWide &&
            (QByteArray(l.line).contains("100000") || QByteArray(l.line).contains("ClientArea")))
            continue;
        EXPECT_TRUE(all.contains(
            QRegularExpression(QString::fromLatin1(l.line), QRegularExpression::MultilineOption)))
            << all.toStdString();
    }
    // Screens within the reference size write nothing; every window is closed again.
    EXPECT_FALSE(all.contains("mask.10.lay          Dauer"));
    EXPECT_FALSE(all.contains("notes.lay"));
    EXPECT_EQ(screenWindows(), windowsBefore);
    EXPECT_NE(s3TestausConsolePtr().data(), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).contains("mask.3.lay")) << boxes.at(0).toStdString();
    Q_UNUSED(text);
}

TEST_P(ConsoleTest, BatchInAutotestModeNamesEachScreenAndEndsTheConsole)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    ScreenFolder folder;
    traceLog().clear();
    s3TestausProxy::instance()->setCallback(logAndShow);
    glob::testFlags()->insert(199);
    EXPECT_TRUE(console->doCommand(s3String("ScreenReadAllBatch")));
    EXPECT_TRUE(waitFor([] { return s3TestausConsolePtr().isNull(); }, 20000));
    s3TestausInstallReceiver();
    const QString log = traceLog();
    // Plain character order: mask.10 before mask.2.d.
    EXPECT_LT(log.indexOf("mask.10.lay         \n"), log.indexOf("mask.2.d.lay        \n"))
        << log.toStdString();
    EXPECT_NE(log.indexOf("mask.10.lay         \n"), -1);
    EXPECT_TRUE(log.contains("4 Masken gefunden. Fehler: 1\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("Max. Breite"));
}

// "...Close" reports as the plain batch does, then ends the console.
TEST_P(ConsoleTest, BatchThatClosesReportsAndThenEndsTheConsole)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    ScreenFolder folder;
    traceLog().clear();
    s3TestausProxy::instance()->setCallback(logAndShow);
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Return);
    });
    confirm.start(20);
    EXPECT_TRUE(console->doCommand(s3String("ScreenReadAllBatchClose")));
    EXPECT_TRUE(waitFor([] { return s3TestausConsolePtr().isNull(); }, 20000));
    s3TestausInstallReceiver();
    const QString log = traceLog();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("4 Masken gefunden\\. Dauer = \\d+ s, Fehler: 1"))))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Max. Breite")) << log.toStdString();
}

TEST_P(ConsoleTest, ClosingTheConsoleDuringTheBatchDropsItsSteps)
{
    // Closed by the clerk from its title bar, or deleted as at the program's end.
    for (bool byTheClerk : {true, false}) {
        SCOPED_TRACE(byTheClerk ? "closed by the clerk" : "deleted");
        testausEventModel* console = open(true);
        ASSERT_NE(console, nullptr);
        ScreenFolder folder;
        traceLog().clear();
        s3TestausProxy::instance()->setCallback(logAndShow);
        glob::testFlags()->insert(199); // each screen read writes its name
        const int windowsBefore = screenWindows();
        EXPECT_TRUE(console->doCommand(s3String("ScreenReadAllBatch")));
        // The first screen is read at once; the console goes before the next step runs.
        if (byTheClerk)
            shownWidget(console->aktFrame())->window()->close();
        else
            delete console->aktFrame();
        EXPECT_TRUE(waitFor([] { return s3TestausConsolePtr().isNull(); }));
        QTest::qWait(200);
        s3TestausInstallReceiver();
        const QString log = traceLog();
        EXPECT_TRUE(log.contains("mask.10.lay")) << log.toStdString();
        EXPECT_FALSE(log.contains("mask.100000.lay")) << log.toStdString();
        EXPECT_FALSE(log.contains("Masken gefunden")) << log.toStdString();
        EXPECT_EQ(screenWindows(), windowsBefore);
        glob::testFlags()->remove(199);
    }
}

TEST_P(ConsoleTest, ClosingTheConsoleDuringTheThreadTestLetsTheThreadsEndCleanly)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    s3TestSetThreadPause(200);
    chooseFromMenu(console, "ResourceManyThreads");
    ASSERT_GT(s3TestRunningThreads(), 0);
    // The clerk's close is refused while a thread still writes.
    QWidget* window = shownWidget(console->aktFrame())->window();
    window->close();
    EXPECT_FALSE(s3TestausConsolePtr().isNull());
    EXPECT_TRUE(window->isVisible());
    // Deleted all the same, as at the program's end: the threads write on into nothing.
    delete console->aktFrame();
    ASSERT_TRUE(waitFor([] { return s3TestausConsolePtr().isNull(); }));
    ASSERT_TRUE(waitFor([] { return s3TestRunningThreads() == 0; }, 20000));
    // A console opened afterwards shows none of their late lines.
    console = open(true);
    ASSERT_NE(console, nullptr);
    QTest::qWait(300);
    EXPECT_FALSE(editorOf(console)->toPlainText().contains(QRegularExpression(QStringLiteral("^[DT]\\d+ \\("),
                                                                              QRegularExpression::MultilineOption)))
        << editorOf(console)->toPlainText().toStdString();
}

TEST_P(ConsoleTest, OneScreenTimedManyTimesOrShownAndNeverAStaleCopy)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    ScreenFolder folder;

    choose(console, "ScreenReadMultiTime");
    answer("ScreenReadMultiTime", QStringLiteral("mask.2.d.lay, 3"));
    const QString text = shownText(console, "3 mal Maske mask.2.d.lay geoeffnet.");
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const QString line =
            QStringLiteral("^    %1 mask\\.2\\.d\\.lay {8} Dauer = +\\d+ ms  \\( *\\d+,\\d+\\)$")
                .arg(run);
        EXPECT_TRUE(text.contains(QRegularExpression(line, QRegularExpression::MultilineOption)))
            << text.toStdString();
    }
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("^3 mal Maske mask\\.2\\.d\\.lay geoeffnet\\. Dauer = "
                                          "\\d+,\\d{3} s \\(\\d+,\\d{3} s\\), "
                                          "Min = \\d+ ms  Fehler: 0$"),
                           QRegularExpression::MultilineOption)))
        << text.toStdString();

    // A screen that is not there: the error box, no run.
    choose(console, "ScreenReadMultiTime");
    answer("ScreenReadMultiTime", QStringLiteral("fehlt.lay,2"));
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (box = visibleDialog(QStringLiteral("mainTerminal :: doOneMaskMultiple"))) != nullptr;
    }));
    ASSERT_TRUE(clickButton(box, "ID_OK"));
    EXPECT_TRUE(waitFor([] { return visibleDialog(QStringLiteral("mainTerminal :: doOneMaskMultiple")) == nullptr; }));

    // One screen shown and left open.
    const QList<s3EventModel*> modelsBefore = s3EventModel::allModels();
    const int windows = screenWindows();
    s3TestShowScreen(s3String("masken/mask.10.lay"));
    EXPECT_EQ(screenWindows(), windows + 1);
    // A screen whose copy fails leaves the temporary folder's old file unread.
    ScreenFolder::write(s3TempFilePath(s3String("weg.lay")),
                        "DIALOG ID 0 NAME \"alt\" TEXT \"Alt\" GRID_LAYOUT 1;\nEND\n");
    editorOf(console)->clear();
    s3TestShowScreen(s3String("masken/weg.lay"));
    EXPECT_EQ(screenWindows(), windows + 1);
    EXPECT_TRUE(shownText(console, "weg.lay").contains("weg.lay"));

    // The clerk closes the screen.
    for (s3EventModel* model : QList<s3EventModel*>(s3EventModel::allModels()))
        if (!modelsBefore.contains(model) && model != console && model->aktFrame() != nullptr)
            shownWidget(model->aktFrame())->window()->close();
    EXPECT_TRUE(waitFor([&] { return screenWindows() == windows; }));
}

TEST_P(ConsoleTest, HttpRequestsShowTheAnswerWithCookieValuesMasked)
{
    testausEventModel* console = open(true);
    ASSERT_NE(console, nullptr);
    TestHttpServer server([](const TestHttpRequest&) {
        TestHttpAnswer answer;
        answer.headers.append(
            qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=geheim7; Path=/")));
        answer.body = "Antwort des Servers";
        return answer;
    });
    const QString base = QString::fromLatin1(server.base());
    const struct
    {
        const char* command;
        QString typed;
        const char* method; // null: nothing is sent
        const char* target;
        const char* body;
    } cases[] = {
        {"InternetHttpGet", base + "/status?x=1", "GET", "/status?x=1", ""},
        {"InternetHttpPost", base + "/form  name=Anna  ort=K%C3%B6ln", "POST", "/form",
         "name=Anna&ort=K%25C3%25B6ln"},
        {"InternetHttpPost", base + "/leer", "POST", "/leer", ""},
        {"InternetHttpPost", "   ", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        editorOf(console)->clear();
        const int requests = server.requests().size();
        choose(console, c.command);
        answer(c.command, c.typed);
        if (c.method == nullptr) {
            QTest::qWait(200);
            EXPECT_EQ(server.requests().size(), requests);
            EXPECT_FALSE(editorOf(console)->toPlainText().contains("httpClient"));
            continue;
        }
        const QString text = shownText(console, "--- content END ---");
        ASSERT_EQ(server.requests().size(), requests + 1);
        EXPECT_EQ(server.requests().last().method, c.method);
        EXPECT_EQ(server.requests().last().target, c.target);
        EXPECT_EQ(server.requests().last().body, c.body);
        EXPECT_TRUE(text.contains("error=false")) << text.toStdString();
        EXPECT_TRUE(text.contains("Status code: 200"));
        EXPECT_TRUE(text.contains("cookies: Anzahl=1"));
        EXPECT_TRUE(text.contains("   name=sid value=*******"));
        EXPECT_FALSE(text.contains("geheim7"));
        EXPECT_TRUE(
            text.contains("--- content START ---\nAntwort des Servers\n--- content END ---"));
    }
    // A server that is not there: only the error line.
    editorOf(console)->clear();
    quint16 closedPort = 0;
    {
        TestHttpServer gone([](const TestHttpRequest&) { return TestHttpAnswer(); });
        closedPort = gone.port();
    }
    choose(console, "InternetHttpGet");
    answer("InternetHttpGet", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
    const QString text = shownText(console, "error=true");
    EXPECT_FALSE(text.contains("Status code"));
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsoleTest, ::testing::Values(Look::Native, Look::Qt),
                         lookTestName);

TEST(SquishHelperTest, AnswersFromTheWidgetInterfaceAndFrames)
{
    QWidget parent;
    QWidget second;
    s3SquishHelper* helper = s3AttachSquishHelper(&parent);
    EXPECT_EQ(helper->objectName(), QStringLiteral("squishHelper"));
    EXPECT_EQ(helper->parent(), &parent);
    // An outside tool calls by name through the meta-object.
    const QMetaObject* meta = helper->metaObject();
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 11);
    bool answer = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(helper, "isMainScreen", Q_RETURN_ARG(bool, answer),
                                          Q_ARG(QWidget*, nullptr)));
    EXPECT_FALSE(answer);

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
    EXPECT_EQ(helper->eventsOn(inner), frame->eventsOn());

    // A second login window takes the one helper over.
    EXPECT_EQ(s3AttachSquishHelper(&second), helper);
    EXPECT_EQ(helper->parent(), &second);
    delete frame;
}
