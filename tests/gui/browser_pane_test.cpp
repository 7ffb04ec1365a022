// The browser pane and its controller in both looks, over a view that notes
// what it is asked (the web engine's own view is tested under a display): when
// the pane makes its view and loads, what the window's commands do with it,
// the page actions and the one checked text size of the window menu, which
// links run commands by the page that holds them, and the pane of a program
// without a browser engine.
#include "frame_support.h"

#include "commands/s3commandmanager.h"
#include "commands/s3pageorigin.h"
#include "dialog/s3windowopeners.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "menu/s3menuwin.h"
#include "model/browsereventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/s3pane.h"
#include "widget/s3webviewmaker.h"

#include <core/s3language.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/winmenu.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Shared by each RecordingView, since the pane makes its view itself and the tests hold no pointer
// to the recorder. Tests compare the whole list, so order and extra calls count, and a test clears
// it just before the step it wants to measure.
QStringList g_calls;
// Lines from the test output proxy, each ended by a newline. The link test searches this text to
// tell a command that ran from one that was refused.
QString g_traced;

// A view that notes every request in g_calls.
class RecordingView : public s3Pane, public s3BrowserView
{
public:
    explicit RecordingView(s3IWidget* parent) : s3Pane(parent) {}
    // The recorder is widget and view interface in one object, so it hands out itself.
    s3IWidget* viewWidget() override { return this; }
    // The qualified call passes the info on to the pane base, where it would otherwise be lost. A
    // test later reads the name the browser pane gave its view.
    void setChildInfo(const s3ChildInfo& info) override { s3Pane::setChildInfo(info); }
    void setTitleTracking(bool on) override { g_calls << QStringLiteral("titleTracking %1").arg(on); }
    // Loads nothing and always reports success. The address is kept so that currentUrl() answers
    // with the last one opened.
    bool openUrl(const s3String& url) override
    {
        g_calls << QStringLiteral("open ") + url;
        m_url = QUrl(url);
        return true;
    }
    QUrl currentUrl() const override { return m_url; }
    // The name is logged before it is judged, so a command that wrongly falls through to the view
    // shows up in g_calls even though the answer for it is false.
    bool triggerWebAction(const s3String& name) override
    {
        g_calls << QStringLiteral("action ") + name;
        return name == QLatin1String("SelectAll");
    }
    void savePage() override { g_calls << QStringLiteral("savePage"); }
    void pageSetup() override { g_calls << QStringLiteral("pageSetup"); }
    void print() override { g_calls << QStringLiteral("print"); }
    void printPreview() override { g_calls << QStringLiteral("printPreview"); }
    void showPageInfo() override { g_calls << QStringLiteral("pageInfo"); }
    void find() override { g_calls << QStringLiteral("find"); }
    void back() override { g_calls << QStringLiteral("back"); }
    void forward() override { g_calls << QStringLiteral("forward"); }
    void stop() override { g_calls << QStringLiteral("stop"); }
    // The flag is logged as 0 or 1, which is how the command table tells ViewRefresh from
    // ViewRefreshNoCache.
    void reload(bool bypassCache) override { g_calls << QStringLiteral("reload %1").arg(bypassCache); }
    void setZoomFactorPercent(int percent) override { g_calls << QStringLiteral("zoom %1").arg(percent); }
    void viewSource() override { g_calls << QStringLiteral("viewSource"); }
    void showInternetOptions() override { g_calls << QStringLiteral("internetOptions"); }

private:
    QUrl m_url;
};

// Each test runs once per look against process-wide state: session, test flags, view maker, trace
// callback and dictionary. SetUp replaces that state and TearDown puts it back or clears it, so
// anything new set here needs its counterpart there.
class BrowserPane : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // Kept in a member so that TearDown removes the very flag that was inserted for this look.
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        m_oldClientDir = glob::session()->clientDir();
        glob::session()->setClientDir(m_dir.path());
        // The link test depends on this host: pages from erp.example.com count as the server's
        // own, pages from example.org as foreign.
        glob::session()->setServerHostName(s3Literal("erp.example.com"));
        s3String error;
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        // Must be set before a window's pane first needs a view. The test without an engine takes
        // it away again before it calls open().
        s3SetWebViewMaker([](s3IWidget* parent) -> s3IWidget* { return new RecordingView(parent); });
        g_calls.clear();
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { g_traced += line + QLatin1Char('\n'); });
        // No separator is put between the language directory and the file name, so the directory
        // string has to bring its own.
        const QString path = m_dir.filePath(QStringLiteral("w32lay/") + s3CurrentLanguageDir() + "browser.lay");
        // The temporary directory starts empty and QFile creates no directories, so the path is
        // made first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The window under test: two browser panes, found by name through pane(), and a menu whose
        // item names are the commands that act() sends. The local QFile closes when SetUp returns,
        // so the text is on disk before a test opens the window.
        file.write("FRAME NAME \"browser\" TEXT \"Hilfe\" GRID_LAYOUT 1;\n"
                   "MENU NAME \"TOP\";\n"
                   "  MENU TEXT \"Ansicht\" NAME \"Ansicht\";\n"
                   "    ITEM TEXT \"Zurueck\" NAME \"ViewPrev\";\n"
                   "    ITEM TEXT \"Vorschau\" NAME \"FilePrintPreview\";\n"
                   "    ITEM TEXT \"Gross\" NAME \"AnsichtSchriftGroesser\";\n"
                   "    ITEM TEXT \"Klein\" NAME \"AnsichtSchriftKleiner\";\n"
                   "  END\n"
                   "END\n"
                   "  BROWSER NAME \"browserContainer\" FILL_BOTH;\n"
                   "  BROWSER NAME \"URL2\" FILL_BOTH;\n"
                   "END\n");
    }
    // Runs even when an ASSERT ended SetUp early, so each step has to cope with a setup that is
    // only half done; deleting a null frame does nothing.
    void TearDown() override
    {
        delete m_frame.data();
        // No event loop runs here, so objects left to deleteLater() would outlive the test. They
        // go now, while the dictionary, the session values and the temporary directory still
        // exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s3TestausProxy::instance()->setCallback(nullptr);
        s3CommandManager::setInstance(nullptr);
        s3SetWebViewMaker(nullptr);
        s3UnloadMessageDictionary();
        s3TempDirRemove();
        glob::session()->setServerHostName(s3String());
        glob::session()->setClientDir(m_oldClientDir);
        glob::testFlags()->remove(m_lookFlag);
    }
    // The browser window: its controller, and the pane named so.
    browserEventModel* open()
    {
        s3EventModel* model = nullptr;
        s3IWidget* pane = nullptr;
        s3String error;
        if (!s3OpenBrowserWindow(model, pane, error))
            return nullptr;
        // Remembered for pane() and for TearDown, which deletes the window. If opening fails this
        // stays null and open() returns null, so tests assert the model before they go on.
        m_frame = model->aktFrame();
        return qobject_cast<browserEventModel*>(model);
    }
    s3Browser* pane(const char* name) const
    {
        // Searches all descendants of the window, at any depth, and takes the first pane of that
        // name. The frame is dereferenced unchecked, so open() must have succeeded.
        for (s3Browser* b : m_frame->qObject()->findChildren<s3Browser*>())
            if (b->name() == QLatin1String(name))
                return b;
        return nullptr;
    }
    // Sends a menu event straight to the model, without a real menu or the event queue, so its
    // effects can be checked right after the call. The widget matters as much as the name: with a
    // pane's view the command reaches that view, with the frame ViewRefresh reaches none.
    void act(browserEventModel* model, s3IWidget* widget, const char* name)
    {
        s3ChildInfo action;
        action.m_name = s3String(QString::fromLatin1(name));
        s3Event event(s3EventMenu, widget, action);
        model->recvEvent(event);
    }

    int m_lookFlag = 0;
    QTemporaryDir m_dir;
    s3String m_oldClientDir;
    // Turns null by itself if the window is destroyed during a test, so TearDown does not delete
    // it a second time.
    QPointer<s3DocWindow> m_frame;
};

// The check mark of the window menu's item as the look shows it.
bool isChecked(s3Menu* menu, const char* name)
{
    s3Action* action = menu->findAction(s3String(QString::fromLatin1(name)));
    // A missing item reads as unchecked, so a false answer alone does not show that the item
    // exists.
    if (action == nullptr)
        return false;
    // A native menu keeps its marks in the platform menu, so the state is read there by command
    // id. Otherwise the action itself knows it.
    if (s3MenuWin* native = s3CastToMenuWin(action->childInfo().m_parentMenu))
        return GetMenuState(native->handle(), UINT(action->id()), MF_BYCOMMAND) & MF_CHECKED;
    return action->isChecked();
}

// gtest appends this to the test name, so it must differ for each look and hold only characters
// gtest allows there.
std::string lookParamName(const ::testing::TestParamInfo<Look>& info)
{
    return lookName(info.param);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, BrowserPane, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(BrowserPane, MakesItsViewForARealPageAndLoadsWhenShownTheDelayedPaneLater)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Browser* browser = pane("browserContainer");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitFor([&] { return browser->isVisible(); }));
    browser->setUrl(s3AboutBlankUrl());
    EXPECT_EQ(browser->view(), nullptr) << "an empty page makes no view";
    // The blank address stays pending because nothing has opened it; after the real page below has
    // been opened, the pending address is empty.
    EXPECT_EQ(browser->nextUrlToLoad(), s3AboutBlankUrl());
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    ASSERT_NE(browser->view(), nullptr);
    // The exact list also fixes the order: title tracking is switched off before the first page is
    // opened.
    EXPECT_EQ(g_calls, (QStringList{"titleTracking 0", "open https://erp.example.com/a.html"}));
    EXPECT_TRUE(browser->nextUrlToLoad().isEmpty());
    EXPECT_EQ(browser->browserView()->name(), s3String("browserContainer_webEngineView"));

    // The pane of the server item "URL2" waits the configured delay after it is shown.
    s3Browser* delayed = pane("URL2");
    ASSERT_NE(delayed, nullptr);
    // The pane came up with the window, so it is hidden first to let the delay start from a known
    // show().
    delayed->hide();
    g_calls.clear();
    delayed->setUrl(s3Literal("https://erp.example.com/b.html"));
    EXPECT_EQ(delayed->view(), nullptr) << "a hidden pane keeps its address";
    delayed->show();
    ASSERT_TRUE(waitFor([&] { return delayed->isVisible(); }));
    EXPECT_EQ(delayed->view(), nullptr) << "not before the delay";
    ASSERT_TRUE(waitFor([&] { return delayed->view() != nullptr; }, 5000));
    EXPECT_TRUE(g_calls.contains(QStringLiteral("open https://erp.example.com/b.html")));
    g_calls.clear();
    delayed->setUrl(s3Literal("https://erp.example.com/c.html"));
    // The view exists by now, so the list holds the open call alone: no second titleTracking and
    // no wait.
    EXPECT_EQ(g_calls, QStringList{"open https://erp.example.com/c.html"}) << "a new address on a shown pane goes at once";
}

TEST_P(BrowserPane, TheWindowsCommandsReachTheViewUnderTheirWidget)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Browser* browser = pane("browserContainer");
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    ASSERT_NE(browser->view(), nullptr);
    g_calls.clear();
    const struct
    {
        const char* action;
        const char* call; // null: nothing reaches the view
    } cases[] = {
        {"FileSaveAs", "savePage"},      {"FilePrint", "print"},         {"FileProperties", "pageInfo"},
        {"EditFind", "find"},            {"ViewPrev", "back"},           {"ViewRefresh", "reload 0"},
        {"ViewRefreshNoCache", "reload 1"}, {"AnsichtSchriftGroesser", "zoom 150"},
        {"AnsichtSchriftRiesig", nullptr}, {"AnsichtQuelltext", "viewSource"}, {"SelectAll", "action SelectAll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        g_calls.clear();
        act(model, browser->browserView(), c.action);
        // Compares the full list, so a command that makes one call too many fails as well. For
        // example ViewRefreshNoCache must give exactly "reload 1", and AnsichtSchriftRiesig an
        // empty list.
        EXPECT_EQ(g_calls, c.call ? QStringList{QString::fromLatin1(c.call)} : QStringList());
    }
    g_calls.clear();
    act(model, m_frame, "ViewRefresh");
    EXPECT_EQ(g_calls, QStringList()) << "outside the pane the command is no browser's";
}

TEST_P(BrowserPane, QtWindowsOfferThePageActionsOnceAndOneTextSizeIsChecked)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Menu* menu = model->aktFrameWindowMenu();
    ASSERT_NE(menu, nullptr);
    // The layout names this item for both looks, so its absence in the Qt look means it was taken
    // out of the menu.
    EXPECT_EQ(menu->findAction(s3Literal("FilePrintPreview")) != nullptr, GetParam() == Look::Native)
        << "the Qt look prints through its own preview";
    model->updateMenuActions();
    model->updateMenuActions();
    int offered = 0;
    for (const auto& entry : browserEventModel::pageActions())
        offered += menu->findAction(entry.first) != nullptr ? 1 : 0;
    EXPECT_EQ(offered, GetParam() == Look::Native ? 0 : 15);
    s3Browser* browser = pane("browserContainer");
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    act(model, browser->browserView(), "AnsichtSchriftGroesser");
    // Sent in lower case on purpose: the command must still count as a text size, take the mark
    // from AnsichtSchriftGroesser and be remembered in the spelling it came in.
    act(model, browser->browserView(), "ansichtschriftkleiner");
    EXPECT_FALSE(isChecked(menu, "AnsichtSchriftGroesser"));
    EXPECT_EQ(model->textSizeAction(), s3String("ansichtschriftkleiner"));
    act(model, browser->browserView(), "AnsichtSchriftKleiner");
    EXPECT_TRUE(isChecked(menu, "AnsichtSchriftKleiner"));
    EXPECT_FALSE(isChecked(menu, "AnsichtSchriftGroesser"));
}

TEST_P(BrowserPane, ALinkRunsItsCommandOnlyForThePageThatMayAskAndLocalProgramsOnlyForTheOwnServers)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3CommandManager::setInstance(new s3CommandManager);
    s3Browser* browser = pane("browserContainer");
    const struct
    {
        const char* name;
        const char* link;
        const char* page;
        bool mainFrame;
        // Text expected in the trace. In the first case "no test console" comes from the command
        // itself, which proves that it was run; the other texts are refusals. In the last link %25
        // is the URL form of a percent sign, so the command reads %xterm.
        const char* traced;
    } cases[] = {
        {"the server's page runs a command", "vyx:cmd=TestausgabeZeigen", "https://erp.example.com/start.html", true,
         "no test console"},
        {"a foreign page runs nothing", "vyx:cmd=TestausgabeZeigen", "https://example.org/", true,
         "refused: the page https://example.org:443 may not run client commands"},
        {"a sub-frame of the server's page runs nothing", "vyx:cmd=TestausgabeZeigen",
         "https://erp.example.com/start.html", false, "refused: the page (a sub-frame)"},
        {"the scheme's link of a foreign page runs nothing", "vozuurl:TestausgabeZeigen", "https://example.org/",
         true, "may not run client commands"},
        {"a file of the client directory starts no program", "vyx:cmd=%25xterm", "", true,
         "local program refused from an outside caller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_traced.clear();
        s3LinkSource source;
        // An empty page in the table stands for a local file in the client directory, which is
        // created below so that the address points to a real file.
        source.page = *c.page ? QUrl(QString::fromLatin1(c.page)) : QUrl::fromLocalFile(m_dir.filePath("help.html"));
        source.mainFrame = c.mainFrame;
        if (!*c.page) {
            QFile help(m_dir.filePath("help.html"));
            ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        }
        // True means the pane has dealt with the link, whether the command ran or was refused, so
        // the trace has to tell the two apart.
        EXPECT_TRUE(browser->handleUrl(s3String(c.link), s3String(), source)) << "a client link is never loaded";
        EXPECT_TRUE(g_traced.contains(QLatin1String(c.traced))) << qPrintable(g_traced);
        // An error box over the window may have come: it goes before the next case.
        QList<QPointer<QWidget>> windows;
        // Deleting one window can destroy others in the list, so guarded pointers are collected
        // first and checked again before each use. The browser window itself is spared for the
        // next case.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            if (auto* frame = w ? dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)) : nullptr; frame && frame != m_frame)
                delete frame;
    }
    EXPECT_FALSE(browser->handleUrl(s3Literal("https://example.org/next.html"), s3String(), s3LinkSource()))
        << "an ordinary link loads";
}

TEST_P(BrowserPane, WithoutABrowserEngineThePaneSaysSoAndTheWindowWorksOn)
{
    s3SetWebViewMaker(nullptr);
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Browser* browser = pane("browserContainer");
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    EXPECT_EQ(browser->view(), nullptr);
    // Without a maker the pane hosts a label in the place where the view would be.
    auto* note = browser->hosted() ? qobject_cast<QLabel*>(browser->hosted()) : nullptr;
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), browser->unavailableText());
    // The comparison above would also hold for a placeholder text, so this checks that the message
    // was really found.
    EXPECT_FALSE(note->text().startsWith(QLatin1String("***"))) << "the dictionary has the text";
    act(model, m_frame, "ViewRefresh");
    EXPECT_TRUE(m_frame->isVisible());
}
