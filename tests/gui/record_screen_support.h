#pragma once

// What the tests of the record screens and object selections share: the
// stand-in server with its SQLite records for the clerk on loopback, the demo
// layouts as the client directory, and a clerk's session that sends a command
// (as the command overview does) and finds the screen the server opens.
#include "buildpaths.h"
#include "frame_support.h"
#include "../support/dialog_support.h"
#include "generator_support.h"
#include "grid_library.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "commands/s3commandmanager.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "screen/dbobjektwahleventmodel.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablewin.h"

#include <erpdatabase.h>
#include <erpscenario.h>
#include <erpserver.h>

#include <shared/s3services.h>

#include <core/s3language.h>
#include <core/s3objecthistory.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include "../support/erpserver_support.h"
#include "../support/testsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A clerk's command on a connection of its own, as the command overview sends
// it: the answer comes once the screens the command opened have ended.
class CommandSession : public RecordingModel
{
public:
    using RecordingModel::RecordingModel;
    void endServiceUX(int requestCode) override
    {
        ends.append(requestCode);
        if (requestCode == 11) {
            s3String text;
            R_socket_connect(this, connected, text);
        } else if (requestCode == 20) {
            int fnr = 0;
            R_komInterpret(this, commandOk, fnr, commandError);
        } else if (requestCode == 30) {
            s3Answer_anwendungInit answer;
#define RECORD_SCREEN_ANSWER_OUT(codec, name, secrecy, dflt) , answer.name
            R_anwendungInit(this S3_ANS_anwendungInit(RECORD_SCREEN_ANSWER_OUT));
#undef RECORD_SCREEN_ANSWER_OUT
            loggedIn = answer.angemeldet;
        }
    }
    QVector<int> ends;
    bool connected = false;
    bool loggedIn = false;
    bool commandOk = false;
    s3String commandError;
};

// A screen a test builds itself from layout text, on a connection on which
// the server plays a script; it keeps the code of every answer it took.
class ScriptedScreen : public dbEventModel
{
public:
    void endServiceUX(int code) override
    {
        codes.append(code);
        dbEventModel::endServiceUX(code);
    }
    QVector<int> codes;
};

class RecordScreenTest : public ::testing::TestWithParam<Look>
{
protected:
    // Customers of the test's database: the demo's, or as many as a test pages through.
    virtual int customers() const { return erpDatabase::DemoCustomers; }

    void SetUp() override
    {
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(5000);
        s3String error;
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        // The native tables are windows of the grid's library, loaded as at
        // the client's start.
        if (GetParam() == Look::Native) {
            m_grid = std::make_unique<GridLibrary>();
            ASSERT_TRUE(m_grid->loaded());
        }
        glob::testFlags()->insert(m_lookFlag);
        m_oldClientDir = glob::session()->clientDir();
        glob::session()->setClientDir(s3String(sourcePath("data/demo/client")));
        glob::session()->setLoginName(s3Literal("clerk"));
        glob::session()->setPassword(s3Literal("Kennwort-1"));
        QString text;
        m_shared = clerkServerState(m_dir, &text);
        ASSERT_TRUE(m_shared) << qPrintable(text);
        ASSERT_TRUE(m_shared->config.load(sourcePath("data/demo/server.ini"), &text))
            << qPrintable(text);
        // The users' own files go to the test's folder, never into the demo's.
        m_shared->config.userFilesFolder = m_dir.filePath(QStringLiteral("userfiles"));
        m_shared->databasePath = m_dir.filePath(QStringLiteral("erp.sqlite"));
        ASSERT_TRUE(records().open(customers(), &text)) << qPrintable(text);
        m_server = std::make_unique<erpServer>(m_shared);
        ASSERT_TRUE(m_server->listen(0, &text)) << qPrintable(text);
        // Commands a screen runs (a selection's row opened) go to this server
        // on connections of their own, as after a login.
        m_oldHost = glob::session()->serverHostName();
        m_oldPort = glob::session()->portNr();
        glob::session()->setServerHostName(s3Literal("127.0.0.1"));
        glob::session()->setPortNr(m_server->port());
        // The password stands for the number a login would have given.
        glob::session()->setPasswdNr(glob::session()->password());
        s3CommandManager::setInstance(new s3CommandManager);
    }

    void TearDown() override
    {
        // Windows first, then the sessions with their connections.
        QList<QPointer<s3EventModel>> models;
        for (s3EventModel* model : s3EventModel::allModels())
            models.append(model);
        for (const QPointer<s3EventModel>& model : models)
            if (!model.isNull())
                for (s3DocWindow* frame : model->allFrames())
                    delete frame;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_sessions.clear();
        s3ConnectionList::closeAllConnections();
        s3CommandManager::setInstance(nullptr);
        glob::session()->setPortNr(m_oldPort);
        glob::session()->setPasswdNr(s3String());
        glob::session()->setServerHostName(m_oldHost);
        m_records.reset();
        m_server.reset();
        // The server's session threads end with their connections: none may
        // still run when the test program ends.
        if (m_shared) {
            EXPECT_TRUE(waitFor([this] { return m_shared->runningSessions == 0; }));
        }
        glob::session()->setClientDir(m_oldClientDir);
        if (!m_oldLanguage.isEmpty())
            s3SetLanguage(m_oldLanguage, s3String());
        glob::testFlags()->remove(m_lookFlag);
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        s3SetServiceHost(nullptr);
        s3TempDirRemove();
        m_grid.reset();
    }

    // The clerk's language from the next session on: the server answers in it
    // and the screens come from its layouts; the test's end restores the old one.
    void setLanguage(const char* letter)
    {
        if (m_oldLanguage.isEmpty())
            m_oldLanguage = s3CurrentLanguage();
        ASSERT_TRUE(s3SetLanguage(s3String(letter), s3String())) << letter;
    }

    // The test's own look at the records, as the server keeps them.
    erpDatabase& records()
    {
        if (!m_records)
            m_records = std::make_unique<erpDatabase>(m_shared->databasePath);
        return *m_records;
    }

    // A clerk's session: a connection of the application's list, as the
    // command overview opens one, with the model that sends the commands.
    struct Session
    {
        connection* con = nullptr;
        QPointer<CommandSession> model;
    };

    // A new session connected to the server, or null.
    Session* connectSession()
    {
        auto session = std::make_unique<Session>();
        session->con = s3ConnectionList::createConnection();
        session->model = new CommandSession(session->con);
        do_send_socket_connect(session->model, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        if (!waitFor([&] { return session->model->ends.contains(11); }) || !session->model->connected)
            return nullptr;
        // A language the test chose reaches the server with the application's
        // login, as the command manager's connections log in.
        if (!m_oldLanguage.isEmpty()) {
            s3Request_anwendungInit request;
            request.userName = glob::session()->loginName();
            request.passwdnr = glob::session()->password();
            request.sprachePC = s3CurrentLanguage();
#define RECORD_SCREEN_REQUEST_ARG(codec, name, secrecy, dflt) , request.name
            do_send_anwendungInit(session->model, 30 S3_REQ_anwendungInit(RECORD_SCREEN_REQUEST_ARG));
#undef RECORD_SCREEN_REQUEST_ARG
            if (!waitFor([&] { return session->model->ends.contains(30); }) || !session->model->loggedIn)
                return nullptr;
        }
        m_sessions.push_back(std::move(session));
        return m_sessions.back().get();
    }

    // Sends the command on a new connection; the screen it opened, or null.
    template <class Screen = dbEventModel>
    Screen* open(const QString& command, Session** sessionOut = nullptr)
    {
        Session* session = connectSession();
        if (session == nullptr)
            return nullptr;
        const QSet<s3EventModel*> before(s3EventModel::allModels().begin(), s3EventModel::allModels().end());
        do_send_komInterpret(session->model, 20, s3String(command), true);
        Screen* screen = nullptr;
        waitFor([&] {
            for (s3EventModel* model : s3EventModel::allModels())
                if (!before.contains(model))
                    if (auto* s = qobject_cast<Screen*>(model))
                        if (s->aktFrame() != nullptr && s->aktFrame()->isVisible() && s->isAktFrameEventsOn()) {
                            screen = s;
                            return true;
                        }
            return false;
        });
        // The tests type into the new window: under a real display server it
        // becomes the active one a little after it shows, later still on a busy
        // machine, and a window shown before it may take that turn meanwhile.
        if (screen != nullptr) {
            QWidget* shown = shownWidget(screen->aktFrame())->window();
            waitFor([shown] { return shown->isActiveWindow(); });
        }
        if (sessionOut != nullptr)
            *sessionOut = session;
        return screen;
    }

    // The server plays `script` as its connection `number`; `con` connects to
    // it and a new screen of `layout` on it takes its start, as the
    // communication handler starts a screen the server opened.
    void openScripted(const QString& script, int number, const char* layout, connection& con,
                      QPointer<CommandSession>& session, ScriptedScreen*& screen, QPointer<s3DocWindow>& frame)
    {
        // A screen starts by saving the user's settings when a save is due (an
        // earlier test changed the options or filled the object history); the
        // scripts hold no such request, so none is due here.
        glob::userOptions()->setChanged(false);
        s3ObjectHistory::instance()->setChanged(false);
        QString error;
        auto scenario = std::make_unique<erpScenario>();
        ASSERT_TRUE(scenario->parse(script, &error)) << qPrintable(error);
        m_shared->setScenario(std::move(scenario));
        m_shared->setPendingScripts({number});
        session = new CommandSession(&con);
        do_send_socket_connect(session, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return session->ends.contains(11); }));
        ASSERT_TRUE(session->connected);
        screen = new ScriptedScreen;
        screen->setConnection(&con);
        s3EventModel* model = screen;
        s3DialogFactory factory(s3String(QString::fromLatin1(layout)), 0, nullptr);
        frame = factory.createDialogOrEnd(model);
        ASSERT_FALSE(frame.isNull());
        frame->show();
        screen->initWidgets();
        ScriptedScreen* started = screen;
        ASSERT_TRUE(waitFor([&] { return started->codes.contains(10001) && started->isAktFrameEventsOn(); }))
            << qPrintable(m_shared->failures().join(QLatin1Char('\n')));
        // The tests type into the new window: under a real display server it
        // becomes the active one a little after it shows (later still after a
        // window just closed), and until then a Tab moves no focus out of a field.
        QWidget* shown = shownWidget(frame)->window();
        ASSERT_TRUE(waitFor([shown] { return shown->isActiveWindow(); })) << "the new window becomes the active one";
    }

    // The command's answer arrived: its screens have ended.
    bool commandDone(Session* session)
    {
        return waitFor([&] { return session->model->ends.contains(20); });
    }

    static s3IWidget* field(s3EventModel* screen, const char* name)
    {
        return widgetNamed(screen->aktFrame(), QString::fromLatin1(name));
    }

    // Types into a field as a clerk does: a click into it, everything marked,
    // the new text, then Tab to leave it; true once the server's answer to the
    // change has been applied and the screen takes input again.
    static bool typeInto(dbEventModel* screen, const char* name, const QString& text)
    {
        s3IWidget* w = field(screen, name);
        if (w == nullptr)
            return false;
        int cycles = 0;
        QObject::connect(screen, &dbEventModel::cycleEnded, w->qObject(), [&cycles] { ++cycles; });
        QWidget* input = inputWidget(w);
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(input, text);
        QTest::keyClick(input, Qt::Key_Tab);
        const bool answered = waitFor([&] { return cycles > 0 && screen->isAktFrameEventsOn(); });
        QObject::disconnect(screen, &dbEventModel::cycleEnded, w->qObject(), nullptr);
        return answered;
    }

    static bool click(s3EventModel* screen, const char* name)
    {
        s3IWidget* w = field(screen, name);
        if (w == nullptr)
            return false;
        QTest::mouseClick(inputWidget(w), Qt::LeftButton);
        return true;
    }

    // The picture of a screen's whole window: a window the server placed
    // partly off the screen is moved into its top left corner first.
    static void picture(s3EventModel* screen, const char* name)
    {
        s3DocWindow* frame = screen->aktFrame();
        QRect place = frame->frameGeometry();
        place.moveTopLeft(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        frame->setFrameGeometry(place);
        screenshot(frame, name);
    }

    // The headings a table cuts: their text and the cell's padding are wider
    // than their column.
    static QStringList cutHeadings(s3Table* table)
    {
        QStringList cut;
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->headingTextWidth(c, 0) + table->cellPadding() > table->columnWidth(c))
                cut << QStringLiteral("%1 (%2 of %3 px)")
                           .arg(table->columnTitle(c))
                           .arg(table->headingTextWidth(c, 0) + table->cellPadding())
                           .arg(table->columnWidth(c));
        return cut;
    }

    // A message box of that dialog name shown now, or null.
    static s3DocWindow* shownBox(const char* dialogName)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)))
                if (frame->isVisible() && frame->dialogName() == QLatin1String(dialogName))
                    return frame;
        return nullptr;
    }
    static s3DocWindow* waitForBox(const char* dialogName)
    {
        s3DocWindow* box = nullptr;
        waitFor([&] { return (box = shownBox(dialogName)) != nullptr; });
        return box;
    }
    // The box's text as a person reads it: its message texts joined.
    static QString boxText(s3DocWindow* box) { return dialogText(box); }

    int m_lookFlag = 0;
    s3String m_oldLanguage;
    std::unique_ptr<GridLibrary> m_grid;
    QTemporaryDir m_dir;
    s3String m_oldClientDir;
    s3String m_oldHost;
    int m_oldPort = 0;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    std::unique_ptr<erpDatabase> m_records;
    std::vector<std::unique_ptr<Session>> m_sessions;
};

// Cases that read or edit a screen's table.
class TableScreenTest : public RecordScreenTest
{
protected:
    // The widget under the clerk's mouse at a cell.
    static QWidget* cellArea(s3Table* table)
    {
        s3TableQt* qt = table->toTableQt();
        if (qt)
            return qt->view()->viewport();
        s3TableWin* win = table->toTableWin();
        return win && win->dataTable() ? QWidgetFromWindow(reinterpret_cast<HWND>(win->dataTable()->winId()))
                                       : shownWidget(table);
    }
    static void clickCell(s3Table* table, int row, int column)
    {
        const bool wasCurrent = table->currentCell().sameCell(s3TableCell(table, row, column)) && table->hasFocus();
        table->makeCellVisible(s3TableCell(table, row, column));
        const QRect r = table->cellRect(s3TableCell(table, row, column));
        QTest::mouseClick(cellArea(table), Qt::LeftButton, {}, cellArea(table)->mapFromGlobal(r.center()));
        // A click on the current cell opens its editor once the time for a
        // double click has passed, as a person waits before typing.
        if (wasCurrent)
            QTest::qWait(QApplication::doubleClickInterval() + 100);
        QApplication::processEvents();
    }
    // Each key goes where the focus is now: the first one opens the editor.
    static void typeKeys(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            QApplication::processEvents();
        }
    }
    // A key, and true once the server's answer to what it sent is applied.
    static bool keyAndAnswer(dbEventModel* screen, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        int cycles = 0;
        QObject conn;
        QObject::connect(screen, &dbEventModel::cycleEnded, &conn, [&cycles] { ++cycles; });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        return waitFor([&] { return cycles > 0 && screen->isAktFrameEventsOn(); });
    }
    // Types into a cell and leaves it with Tab; true once answered.
    static bool typeIntoCell(dbEventModel* screen, s3Table* table, int row, int column, const QString& text)
    {
        clickCell(table, row, column);
        typeKeys(text);
        return keyAndAnswer(screen, Qt::Key_Tab);
    }
    static QString cell(s3Table* table, int row, int column) { return table->cellText(s3TableCell(table, row, column)); }
};

inline std::string recordLookName(const ::testing::TestParamInfo<Look>& info) { return lookName(info.param); }
