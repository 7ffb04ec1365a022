// The browser pane and its controller in both looks, over a view that notes
// what it is asked (the web engine's own view is tested under a display): when
// the pane makes its view and loads, what the window's commands do with it,
// the page actions and the one checked text size of the window menu, which
// links run commands by the page that holds them, the pane of a program
// without a browser engine, and the host of the HTML control over a scripted
// control with the page's own native windows.
#include "../../../support/dialog_support.h"
#include "frame_support.h"

#include "commands/s3commandmanager.h"
#include "commands/s3pageorigin.h"
#include "commands/s3vozuurlparser.h"
#include "dialog/s3windowopeners.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "menu/s3menuwin.h"
#include "model/browsereventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/browser/s3browsercontainer.h"
#include "widget/browser/s3subclassiexplorer.h"
#include "widget/s3pane.h"
#include "widget/s3webviewmaker.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/qtwindow.h>
#include <platform/winmenu.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <QPointer>
#include <QTemporaryDir>

#include "../../../support/testsupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QStringList g_calls;
// Filled by the callback that SetUp installs, with a line end after each traced line. The link
// tests search it for a part of the text, so other trace lines in between do no harm.
QString g_traced;

// A view that notes every request in g_calls.
class RecordingView : public s3Pane, public s3BrowserView
{
public:
    explicit RecordingView(s3IWidget* parent) : s3Pane(parent) {}
    s3IWidget* viewWidget() override { return this; }
    void setChildInfo(const s3ChildInfo& info) override { s3Pane::setChildInfo(info); }
    void setTitleTracking(bool on) override { g_calls << QStringLiteral("titleTracking %1").arg(on); }
    // Keeps the address for currentUrl() as well as noting it, and answers true, so the pane takes
    // the load as accepted although nothing is fetched.
    bool openUrl(const s3String& url) override
    {
        g_calls << QStringLiteral("open ") + url;
        m_url = QUrl(url);
        return true;
    }
    QUrl currentUrl() const override { return m_url; }
    // Notes the name in each case but answers true for SelectAll alone; another name reads as an
    // action the view could not carry out.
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
    // The flag is written as a digit: ViewRefresh shows up as "reload 0" and ViewRefreshNoCache as
    // "reload 1", which is how the command table below tells them apart.
    void reload(bool bypassCache) override { g_calls << QStringLiteral("reload %1").arg(bypassCache); }
    void setZoomFactorPercent(int percent) override { g_calls << QStringLiteral("zoom %1").arg(percent); }
    void viewSource() override { g_calls << QStringLiteral("viewSource"); }
    void showInternetOptions() override { g_calls << QStringLiteral("internetOptions"); }

private:
    QUrl m_url;
};

// Runs each test once per look. The look flag, session values, view maker, dictionary and trace
// callback are shared by the whole process, so what SetUp puts in place has to be taken back in
// TearDown, or the next test starts with it.
class BrowserPane : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        // The chosen flag is kept in a member so that TearDown removes the very one that was
        // inserted here. It has to be set before a test opens its window.
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        // The old folder is read before it is replaced, since TearDown puts it back. From here on
        // the client directory is the test's own temporary folder, under which the layout file
        // below is written.
        m_oldClientDir = glob::session()->clientDir();
        glob::session()->setClientDir(m_dir.path());
        glob::session()->setServerHostName(s3Literal("erp.example.com"));
        glob::session()->setStartPageUrl(s3Literal("https://erp.example.com/start.html"));
        s3String error;
        // A failed ASSERT leaves SetUp at once; the test framework then skips the test body but
        // still runs TearDown. TearDown must therefore cope with a window that was never opened.
        ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        // The default maker for the tests. Some tests replace it or set it to null to see when or
        // whether a view is made; they need not restore it, because SetUp installs it anew for
        // each test.
        s3SetWebViewMaker([](s3IWidget* parent) -> s3IWidget* { return new RecordingView(parent); });
        g_calls.clear();
        g_traced.clear();
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool) {
            g_traced += line;
            g_traced += QLatin1Char('\n');
        });
        // The language folder is joined to the file name with nothing in between, so it has to
        // bring its own separator. The folders are made first because opening a QFile for writing
        // does not create missing directories.
        const QString path = m_dir.filePath(QStringLiteral("w32lay/") + s3CurrentLanguageDir() + "browser.lay");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The window the tests open: a menu whose item names isChecked() and findAction() look up,
        // and two panes whose names pane() is called with. Renaming one here breaks those lookups.
        // The file is closed when SetUp ends, so its text is on disk before open() runs.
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
    void TearDown() override
    {
        // The window goes first, while the maker, dictionary and session values it was built with
        // are still there. The pointer is a QPointer: if a test has already deleted the window it
        // is null, and deleting null does nothing.
        delete m_frame.data();
        // Objects that were handed to deleteLater() are destroyed now. Without this they would
        // live on into the steps below, which take away what they may still use.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        s3TestausProxy::instance()->setCallback(nullptr);
        // Some tests install a command manager of their own; this keeps it from serving the next
        // test.
        s3CommandManager::setInstance(nullptr);
        s3SetWebViewMaker(nullptr);
        s3UnloadMessageDictionary();
        s3TempDirRemove();
        glob::session()->setServerHostName(s3String());
        glob::session()->setStartPageUrl(s3String());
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
        // Stored before the cast below, so that TearDown deletes the window even when its
        // controller turns out to be of another class and the caller gets null.
        m_frame = model->aktFrame();
        return qobject_cast<browserEventModel*>(model);
    }
    // Searches the window's whole object tree, not just its direct children, and gives the first
    // pane of that name or null. It needs open() to have succeeded, since it goes through m_frame.
    s3Browser* pane(const char* name) const
    {
        for (s3Browser* b : m_frame->qObject()->findChildren<s3Browser*>())
            if (b->name() == QLatin1String(name))
                return b;
        return nullptr;
    }
    // Plays a menu choice without a menu: the command name travels in the event's action and the
    // widget is its sender. It goes straight to the controller, so a test can also send names the
    // layout's menu does not have, such as "ViewRefresh".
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
    QPointer<s3DocWindow> m_frame;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The count belongs to the caller and must outlive this object. Qt drops the event filter by
    // itself when the counter is destroyed.
    PaintCounter(QWidget* widget, int* count) : m_count(count) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_count;
        // False lets the event go on to the widget; true would swallow the paint that is being
        // counted.
        return false;
    }

private:
    int* m_count;
};

// The check mark of the window menu's item as the look shows it.
bool isChecked(s3Menu* menu, const char* name)
{
    // An item the menu does not have reads as not checked, so an EXPECT_FALSE on a misspelt name
    // would pass without testing anything.
    s3Action* action = menu->findAction(s3String(QString::fromLatin1(name)));
    if (action == nullptr)
        return false;
    // In a native menu the mark lives in the menu handle and is read from there by the item's
    // command id; otherwise the action itself holds it.
    if (s3MenuWin* native = s3CastToMenuWin(action->childInfo().m_parentMenu))
        return GetMenuState(native->handle(), UINT(action->id()), MF_BYCOMMAND) & MF_CHECKED;
    return action->isChecked();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, BrowserPane, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(BrowserPane, MakesItsViewForARealPageAndLoadsWhenShownTheDelayedPaneLater)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Browser* browser = pane("browserContainer");
    ASSERT_NE(browser, nullptr);
    // The pane has to be visible first: a hidden one merely keeps its address, as the second half
    // of this test shows, and the view expected below would not be made.
    ASSERT_TRUE(waitFor([&] { return browser->isVisible(); }));
    browser->setUrl(s3AboutBlankUrl());
    EXPECT_EQ(browser->view(), nullptr) << "an empty page makes no view";
    EXPECT_EQ(browser->nextUrlToLoad(), s3AboutBlankUrl());
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    ASSERT_NE(browser->view(), nullptr);
    // The log has not been cleared since SetUp, so this exact list also shows that the empty page
    // never reached a view. It fixes the order too: title tracking is set before the address is
    // opened.
    EXPECT_EQ(g_calls, (QStringList{"titleTracking 0", "open https://erp.example.com/a.html"}));
    // The waiting address is dropped once the view has it. The empty page above was still waiting
    // here because no view had taken it.
    EXPECT_TRUE(browser->nextUrlToLoad().isEmpty());
    EXPECT_EQ(browser->browserView()->name(), s3String("browserContainer_webEngineView"));

    // The pane of the server item "URL2" waits the configured delay after it is shown.
    s3Browser* delayed = pane("URL2");
    ASSERT_NE(delayed, nullptr);
    // Hidden before it gets its address, so that the address waits and show() is what starts the
    // delay.
    delayed->hide();
    g_calls.clear();
    delayed->setUrl(s3Literal("https://erp.example.com/b.html"));
    EXPECT_EQ(delayed->view(), nullptr) << "a hidden pane keeps its address";
    delayed->show();
    ASSERT_TRUE(waitFor([&] { return delayed->isVisible(); }));
    EXPECT_EQ(delayed->view(), nullptr) << "not before the delay";
    // The delay must end within these five seconds. The check just before it needs the delay to be
    // longer than the wait for visibility, so a very short one would fail there.
    ASSERT_TRUE(waitFor([&] { return delayed->view() != nullptr; }, 5000));
    EXPECT_TRUE(g_calls.contains(QStringLiteral("open https://erp.example.com/b.html")));
    g_calls.clear();
    // The delay applies to making the view. Now that the view exists, the call is expected in the
    // log directly after setUrl(), with no waiting.
    delayed->setUrl(s3Literal("https://erp.example.com/c.html"));
    EXPECT_EQ(g_calls, QStringList{"open https://erp.example.com/c.html"}) << "a new address on a shown pane goes at once";
}

// The first view starts the browser engine, which holds the program for a
// second or more: a pane shown with its address waiting is painted first, so
// that the window shows whole while its page comes.
TEST_P(BrowserPane, AShownPaneMakesItsFirstViewOnlyOnceItHasBeenPainted)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Browser* browser = pane("browserContainer");
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(waitFor([&] { return browser->isVisible(); }));
    // Hidden again so that the address is kept and no view is made yet; otherwise setUrl() would
    // make it at once and there would be no first showing to watch.
    browser->hide();
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    ASSERT_EQ(browser->view(), nullptr);

    // Static so that the maker's lambda can use them without capturing anything. Statics survive
    // from the run in one look to the run in the other, hence the plain assignments below.
    static int paints;
    static int paintsWhenMade;
    paints = 0;
    // Stands for "the maker has not run". The later check for more than 0 thus fails both when no
    // view was made (-1) and when it was made before the first paint (0).
    paintsWhenMade = -1;
    // Installed before show(), so the very first paint is counted, and on the pane's host widget.
    PaintCounter counter(browser->hostWidget(), &paints);
    s3SetWebViewMaker([](s3IWidget* parent) -> s3IWidget* {
        paintsWhenMade = paints;
        return new RecordingView(parent);
    });
    browser->show();
    // Checked straight after show(), before waitFor() lets further events run. A view made inside
    // show() itself would be caught here.
    EXPECT_EQ(browser->view(), nullptr) << "no view while the pane is shown";
    ASSERT_TRUE(waitFor([&] { return browser->view() != nullptr; }));
    EXPECT_GT(paintsWhenMade, 0) << "the pane was painted before its view was made";
    EXPECT_TRUE(g_calls.contains(QStringLiteral("open https://erp.example.com/a.html"))) << qPrintable(g_calls.join('\n'));
}

TEST_P(BrowserPane, TheWindowsCommandsReachTheViewUnderTheirWidget)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3Browser* browser = pane("browserContainer");
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    ASSERT_NE(browser->view(), nullptr);
    g_calls.clear();
    // Each command must lead to exactly the one call beside it. "AnsichtSchriftGroesser" gives
    // "zoom 150", for example, while "AnsichtSchriftRiesig" is no known text size and must leave
    // the log empty.
    const struct
    {
        const char* action;
        const char* call; // null: nothing reaches the view
    } cases[] = {
        {"FileSaveAs", "savePage"},
        {"FilePrint", "print"},
        {"FileProperties", "pageInfo"},
        {"EditFind", "find"},
        {"ViewPrev", "back"},
        {"ViewRefresh", "reload 0"},
        {"ViewRefreshNoCache", "reload 1"},
        {"AnsichtSchriftGroesser", "zoom 150"},
        {"AnsichtSchriftRiesig", nullptr},
        {"AnsichtQuelltext", "viewSource"},
        {"SelectAll", "action SelectAll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        g_calls.clear();
        // The sender is the view inside the pane, not the pane itself; the controller has to find
        // the browser from there. The last check of this test sends the same kind of command from
        // the frame, where no browser is found.
        act(model, browser->browserView(), c.action);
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
    EXPECT_EQ(menu->findAction(s3Literal("FilePrintPreview")) != nullptr, GetParam() == Look::Native)
        << "the Qt look prints through its own preview";
    // Run twice because the update is repeated during a window's life; the menu must give the same
    // answers afterwards.
    model->updateMenuActions();
    model->updateMenuActions();
    int offered = 0;
    // Looks each page action up by name, so an entry adds one at most. The Qt look must find 15 of
    // them in its menu and the native look none.
    for (const auto& entry : browserEventModel::pageActions())
        offered += menu->findAction(entry.first) != nullptr ? 1 : 0;
    EXPECT_EQ(offered, GetParam() == Look::Native ? 0 : 15);
    s3Browser* browser = pane("browserContainer");
    browser->setUrl(s3Literal("https://erp.example.com/a.html"));
    // The name in lower case is accepted as a text size too: it is remembered as it was written
    // and the mark leaves the larger size. The layout's own spelling, sent after that, must mark
    // its item while the other stays unmarked.
    act(model, browser->browserView(), "AnsichtSchriftGroesser");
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
    // The eight characters of the scheme and the five of "KUNDE" come on top of a full maximum
    // length, so the link is over the bound by 13, or by 5 if the scheme is not counted. The array
    // must outlive the table, which holds a bare pointer into it.
    const QByteArray tooLong = "vozuurl:KUNDE" + QByteArray(s3VozuUrlParser::maxAddressLength, 'a');
    // Each row gives a link, the page that holds it, whether that is the main frame, and a part of
    // the trace that names the reason. An empty page stands for a file in the client directory.
    // The reason matters: all rows are refused, so the return value alone would not tell them
    // apart.
    const struct
    {
        const char* name;
        const char* link;
        const char* page;
        bool mainFrame;
        const char* traced;
    } cases[] = {
        {"the server's page reaches the command manager, which keeps test commands for the user's own input",
         "vyx:cmd=TestausgabeZeigen", "https://erp.example.com/start.html", true, "refused (clientOnlyCommand)"},
        {"the scheme's link of the server's page starts no program", "vozuurl:%25/usr/bin/xterm",
         "https://erp.example.com/start.html", true, "refused (linkRefused)"},
        {"the scheme's link in capitals neither", "VOZUURL:%25/usr/bin/xterm", "https://erp.example.com/start.html",
         true, "refused (linkRefused)"},
        {"the scheme's link reaches no diagnostic command", "vozuurl:JetztDiagnosemeldungAusgeben",
         "https://erp.example.com/start.html", true, "refused (clientOnlyCommand)"},
        {"a link beyond the bound is refused with its reason", tooLong.constData(),
         "https://erp.example.com/start.html", true, "s3Browser::handleUrl() refused: "},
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
        // An empty text in the row is turned into the address of help.html in the client
        // directory; the file itself is created just below.
        source.page = *c.page ? QUrl(QString::fromLatin1(c.page)) : QUrl::fromLocalFile(m_dir.filePath("help.html"));
        source.mainFrame = c.mainFrame;
        if (!*c.page) {
            QFile help(m_dir.filePath("help.html"));
            ASSERT_TRUE(help.open(QIODevice::WriteOnly));
        }
        // True means that the link was dealt with, not that its command ran: a refused client link
        // must also give true, or the caller would go on to load it as a page.
        EXPECT_TRUE(browser->handleUrl(s3String(c.link), s3String(), source)) << "a client link is never loaded";
        EXPECT_TRUE(g_traced.contains(QLatin1String(c.traced))) << qPrintable(g_traced);
        // An error box over the window may have come: it goes before the next case.
        QList<QPointer<QWidget>> windows;
        // The list is copied into QPointers first because deleting one window may delete others
        // with it. Those entries then turn null and the loop below skips them; the browser window
        // itself is spared.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            if (auto* frame = w ? dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)) : nullptr; frame && frame != m_frame)
                delete frame;
    }
    EXPECT_FALSE(browser->handleUrl(s3Literal("https://example.org/next.html"), s3String(), s3LinkSource()))
        << "an ordinary link loads";
}

// A page's "vyx:" link was read with no look at control characters, while the
// link reader refuses them: a NUL or a line end lets two readers see two
// texts. The page's reader refuses them as the link reader does, in each of
// the page's own keys, however the page writes them; nothing runs. A clean
// link of the same page still reaches the command manager.
TEST_P(BrowserPane, APagesLinkWithAControlCharacterIsRefusedAndRunsNothing)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3CommandManager::setInstance(new s3CommandManager);
    s3Browser* browser = pane("browserContainer");
    // The file that the command in the links would create. Its absence at the end shows that
    // nothing ran, whatever the trace says.
    const QString made = m_dir.filePath(QStringLiteral("made-by-page"));
    // Written as a page would write it: "%25" is an encoded percent sign and "%20" a space, and
    // the path's slashes become "%2F". Decoded, the command reads "%/usr/bin/touch " followed by
    // the path.
    const QString touch = QStringLiteral("%25/usr/bin/touch%20") + QString::fromLatin1(QUrl::toPercentEncoding(made));
    // The control characters come percent-encoded and raw, inside quotes, after them and without
    // them, and under several keys. In the row with "%PARAM" the link itself has none; the line
    // end arrives through the replacement text.
    const struct
    {
        QString link;
        QString replacement;
    } links[] = {
        {QStringLiteral("vyx:cmd=") + touch + QStringLiteral("%00"), QString()},
        {QStringLiteral("vyx:cmd=") + touch + QStringLiteral("%0A"), QString()},
        {QStringLiteral("vyx:cmd=") + touch + QStringLiteral("%7F"), QString()},
        {QStringLiteral("vyx:cmd=") + touch + QStringLiteral("%0d%0a"), QString()},
        {QStringLiteral("vyx:cmd=%22") + touch + QStringLiteral("%22%00junk"), QString()},
        {QStringLiteral("vyx:cmd=%22") + touch + QStringLiteral("%00%22"), QString()},
        {QStringLiteral("vyx:cmd='") + touch + QStringLiteral("'%01"), QString()},
        {QStringLiteral("vyx:cmd=") + touch + QChar(1), QString()},
        {QStringLiteral("vyx:cmd=\"") + touch + QStringLiteral("\n\""), QString()},
        {QStringLiteral("vyx:") + touch + QStringLiteral("%0A"), QString()},
        {QStringLiteral("vyx:ddeserver=%0A&cmd=") + touch, QString()},
        {QStringLiteral("vyx:cmd=") + touch + QStringLiteral("&client=%09"), QString()},
        {QStringLiteral("vyx:selection=a%1Bb"), QString()},
        {QStringLiteral("vyx:cmd=") + touch + QStringLiteral("%PARAM"), QStringLiteral("-x\n")},
        {QStringLiteral("vyxhelp:chapter%00"), QString()},
    };
    // The server's page in its main frame, which may ask for client commands. A refusal can
    // therefore not come from the check of the page and has to come from the check of the
    // characters.
    s3LinkSource source;
    source.page = QUrl(QStringLiteral("https://erp.example.com/start.html"));
    source.mainFrame = true;
    // Built from the reader's own text, so a reworded message does not break the test, while a
    // refusal for another reason still does.
    const QString refusal = QStringLiteral("s3Browser::handleUrl() refused: ") + s3BrowserURLHandler::controlCharacterText();
    for (const auto& l : links) {
        SCOPED_TRACE(l.link.toStdString());
        g_traced.clear();
        EXPECT_TRUE(browser->handleUrl(s3String(l.link), s3String(l.replacement), source)) << "a client link is never loaded";
        EXPECT_TRUE(g_traced.contains(refusal)) << qPrintable(g_traced);
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            if (auto* frame = w ? dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)) : nullptr; frame && frame != m_frame)
                delete frame;
    }
    // Reads the folder anew on each call. The trailing star matters: had touch run with the
    // character left in its argument, the name would end in, say, a line feed, and a search for
    // the exact name would miss it.
    const auto madeFiles = [&] {
        return QDir(m_dir.path()).entryList({QStringLiteral("made-by-page*")}, QDir::Files | QDir::System | QDir::Hidden);
    };
    EXPECT_TRUE(madeFiles().isEmpty()) << madeFiles().join(QLatin1Char(' ')).toStdString();
    // The same link without the character reaches the command manager, which judges it as before.
    g_traced.clear();
    // The counterpart to the table: without the control character the link gets past the reader
    // and is refused further on, by the command manager and for its own reason. The trace shows
    // the decoded command.
    EXPECT_TRUE(browser->handleUrl(s3String(QStringLiteral("vyx:cmd=") + touch), s3String(), source));
    EXPECT_TRUE(g_traced.contains(QStringLiteral("s3CommandManager::doKommando() local program refused from an outside caller: '%/usr/bin/touch ") + made))
        << qPrintable(g_traced);
    EXPECT_FALSE(g_traced.contains(s3BrowserURLHandler::controlCharacterText())) << qPrintable(g_traced);
}

// The pane says where the page would be why there is none, and as root what
// the clerk can do about it; the window works on.
TEST_P(BrowserPane, WithoutABrowserEngineThePaneSaysSoWithTheReasonAndTheWindowWorksOn)
{
    // Taken out of the environment so that the result does not depend on how the tests were
    // started; it is put back at the end if it was set.
    const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Root is told the remedy before anything else; otherwise this platform has no OpenGL.
    const s3String engineReason = ::geteuid() == 0 ? s3GetMessageText(10972) : s3Literal("offscreen");
    // Both rows end without a view but for different reasons: with no loader there is nothing to
    // ask, while the real loader is asked and has to say why it cannot serve.
    const struct
    {
        const char* what;
        s3WebViewLoader loader;
        s3String reason;
    } cases[] = {{"no engine in the program", nullptr, s3Literal("no web views")},
                 {"the engine's own loader", &s3LoadWebViewModule, engineReason}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's maker has to go, or the pane would simply get a recording view. It is
        // cleared on each pass, so the second does not depend on what the first left behind.
        s3SetWebViewMaker(nullptr);
        s3SetWebViewLoader(c.loader);
        browserEventModel* model = open();
        ASSERT_NE(model, nullptr);
        s3Browser* browser = pane("browserContainer");
        browser->setUrl(s3Literal("https://erp.example.com/a.html"));
        EXPECT_EQ(browser->view(), nullptr);
        // The pane puts a label where the view would be. The cast gives null for any other widget,
        // so a view that came after all fails the next check.
        auto* note = browser->hosted() ? qobject_cast<QLabel*>(browser->hosted()) : nullptr;
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->text().startsWith(s3GetMessageText(10500))) << qPrintable(note->text());
        EXPECT_TRUE(note->text().contains(c.reason)) << qPrintable(note->text());
        EXPECT_FALSE(note->text().contains(QLatin1String("***"))) << "the dictionary has the texts";
        // With no view to act on, the command must pass without effect and the window must stay
        // open.
        act(model, m_frame, "ViewRefresh");
        EXPECT_TRUE(m_frame->isVisible());
        // Each pass opens a window of its own, so this one is removed before the next. The
        // QPointer turns null with it, which keeps TearDown from deleting it twice.
        delete m_frame.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // TearDown resets the maker but not the loader, so the test has to do that itself.
    s3SetWebViewLoader(nullptr);
    if (!sandbox.isNull())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
}

namespace {

// The HTML control as its host meets it: the page's native windows ("Shell
// Embedding" > "Shell DocObject View" > "Internet Explorer_Server", frames
// below the page's window), a line edit as the page, and a note of every call
// in g_calls. TranslateAccelerator answers g_translates.
int g_frames = 0;
bool g_translates = false;

// The classes are registered before each window is made, because creating a window of an unknown
// class fails and returns null.
HWND makeWindow(const wchar_t* className, HWND parent)
{
    s3RegisterIExplorerWindowClasses();
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, parent, nullptr, nullptr, nullptr);
}

// The innermost call runs first, so the windows are made from the outside in and the page's own
// window is returned. Two GetParent() steps from it lead back to the outermost of the three, which
// the code below relies on.
HWND makePage(HWND parent)
{
    return makeWindow(L"Internet Explorer_Server", makeWindow(L"Shell DocObject View", makeWindow(L"Shell Embedding", parent)));
}

// Tests reach the control through s_last, the newest one built, since the host creates it out of
// their sight. They then play the browser's part by firing its events at the host.
class ScriptedPageControl : public s3ComObject
{
public:
    explicit ScriptedPageControl(QWidget* parent) : s3ComObject(s3WebBrowserAutomationId(), s3WebBrowserEventsId())
    {
        m_server = makePage(WindowFromQWidget(parent));
        m_embedding = GetParent(GetParent(m_server));
        // Each frame is a full set of three windows below the page's window. The number is read
        // here once, so a test has to set it before the control is made.
        for (int i = 0; i < g_frames; ++i)
            makePage(m_server);
        m_page = new QLineEdit;
        QWidgetIntoWindow(m_server, m_page);
        s_last = this;
    }
    QWidget* widget() const override { return QWidgetFromWindow(m_embedding); }
    // Writes the method and its arguments joined by bars, so empty arguments stay visible:
    // "Navigate about:blank||||" is an address and four empty ones. Trimming drops the space after
    // a method without arguments, as in "GoBack". SetObjectRects is left out of the log, so
    // placing the control does not disturb the comparisons.
    HRESULT invoke(const QString& method, const QVariantList& args, QVariant* result) override
    {
        QStringList texts;
        for (const QVariant& arg : args)
            if (method != QLatin1String("SetObjectRects"))
                texts << arg.toString();
        if (method != QLatin1String("SetObjectRects"))
            g_calls << (method + QLatin1Char(' ') + texts.join(QLatin1Char('|'))).trimmed();
        // The one method that writes a result; the others leave it as the caller set it and still
        // report success.
        if (method == QLatin1String("TranslateAccelerator"))
            *result = g_translates;
        return S_OK;
    }
    HWND server() const { return m_server; }
    QLineEdit* page() const { return m_page; }
    static ScriptedPageControl* s_last;

protected:
    ~ScriptedPageControl() override
    {
        // Cleared only if it still points here: a newer control may have taken the place, and its
        // pointer must stay.
        if (s_last == this)
            s_last = nullptr;
        // The window may already be gone together with the window that held it. Destroying the
        // outermost one takes the page's window and its frames along.
        if (IsWindow(m_embedding))
            DestroyWindow(m_embedding);
    }

private:
    HWND m_embedding = nullptr;
    HWND m_server = nullptr;
    QLineEdit* m_page = nullptr;
};

ScriptedPageControl* ScriptedPageControl::s_last = nullptr;

// Every message a window receives, before its own procedure.
std::vector<std::pair<UINT, WPARAM>> g_hostMessages;
// What recordingProc passes messages on to. There is a single slot, so one window's procedure can
// be stood in for at a time, and it must be set before a message arrives.
WNDPROC g_hostProc = nullptr;
// Only key-downs and key-ups are kept; the rest passes through unnoted. Each message goes on to
// g_hostProc, so the window behaves as before.
LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        g_hostMessages.emplace_back(message, wParam);
    return CallWindowProcW(g_hostProc, hwnd, message, wParam, lParam);
}

class HtmlControlHost : public BrowserPane
{
protected:
    void SetUp() override
    {
        BrowserPane::SetUp();
        g_frames = 0;
        g_translates = false;
        // Puts the scripted control under the class id of the web browser control, so that the
        // host's own creation code builds it without knowing.
        s3ComRegisterClass(s3WebBrowserClassId(), [](QWidget* parent) { return new ScriptedPageControl(parent); });
    }
    void TearDown() override
    {
        // The base goes first here: it deletes the window, and the control with it, while the
        // factory is still registered. An empty factory then replaces it.
        BrowserPane::TearDown();
        s3ComRegisterClass(s3WebBrowserClassId(), s3ComFactory());
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, HtmlControlHost, ::testing::Values(Look::Qt, Look::Native), lookParamName);

// A result of 0 stands for no new value. Where there is one it is the installed version times
// 1000, given when the current value lies below it: 11 with 10001 gives 11000, but 10 with 10001
// gives 0. An installed version of 7 gives 0, and so does a current value of 7000.
TEST(HtmlControlRules, EmulationSettingAndPostedData)
{
    const struct
    {
        int installed, current, set;
    } cases[] = {
        {11, 10001, 11000},
        {10, 10001, 0},
        {11, 11001, 0},
        {7, 0, 0},
        {11, 0, 11000},
        {10, 9000, 10000},
        {9, 8000, 9000},
        {8, 0, 8000},
        {8, 8000, 0},
        {11, 7000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << " " << c.current);
        EXPECT_EQ(s3BrowserEmulationValue(c.installed, c.current), c.set);
    }
    // The "&" between fields becomes a space and a "+" is dropped, so "x+y" turns into "xy".
    EXPECT_EQ(s3ParsePostedData("a=1&b=x+y"), s3String("a=1 b=xy"));
    EXPECT_EQ(s3ParsePostedData("q=%41+b"), s3String("q=%41b")) << "nothing else is decoded";
    EXPECT_EQ(s3ParsePostedData(QByteArray()), s3String());
}

TEST_P(HtmlControlHost, NavigatesThroughTheUrlHandlersAndFollowsThePage)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3CommandManager::setInstance(new s3CommandManager);
    s3Browser* browser = pane("browserContainer");
    ASSERT_NE(browser, nullptr);
    browser->setTitleTracking(true);
    // Builds the control before it returns, which is why s_last can be read right after. Creating
    // it may log calls of its own; they are cleared before the first comparison.
    s3BrowserContainer* host = browser->ensureBrowserContainer();
    ASSERT_NE(host, nullptr);
    ScriptedPageControl* control = ScriptedPageControl::s_last;
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(IsWindowVisible(host->hostWindow()));
    EXPECT_TRUE(waitFor([&] { return control->page()->isVisible(); }));
    g_calls.clear();

    EXPECT_TRUE(host->openUrl(s3String()));
    EXPECT_TRUE(g_calls.isEmpty()) << "nothing to show before the first page";

    // A first navigation that a URL handler takes leaves an empty page; the
    // page's own link is cancelled.
    EXPECT_EQ(control->fire(s3WebBrowserEvent::BeforeNavigate2, {"vyx:cmd=TestausgabeZeigen", 0, "", QByteArray(), ""}), 1);
    // The handler took the link, so the host asks for the empty page in its place, and this does
    // not count as the first navigation. The checks after the next event depend on that.
    EXPECT_EQ(g_calls, QStringList{"Navigate about:blank||||"});
    EXPECT_TRUE(host->firstNavigation());
    // A link may not run a command of the client alone: the box says so, and the clerk answers it.
    s3DocWindow* refused = nullptr;
    // The condition also stores the box it finds, so the click below goes to the same window that
    // ended the wait.
    ASSERT_TRUE(waitFor([&] {
        return (refused = visibleDialog(QStringLiteral("s3CommandManager::clientOnlyCommand"))) != nullptr;
    }));
    ASSERT_TRUE(clickButton(refused, "ID_OK"));
    EXPECT_TRUE(waitFor([] { return visibleDialog(QStringLiteral("s3CommandManager::clientOnlyCommand")) == nullptr; }));
    g_calls.clear();
    // Answering 0 lets the navigation go on, where the client link above got 1 for cancelled. It
    // is also the first real page: from now on an empty address leads to the empty page, whereas
    // the same call before had no effect.
    EXPECT_EQ(control->fire(s3WebBrowserEvent::BeforeNavigate2, {"https://erp.example.com/a.html", 0, "", QByteArray("a=1&b=x+y"), ""}), 0);
    EXPECT_FALSE(host->firstNavigation());
    EXPECT_TRUE(host->openUrl(s3String()));
    EXPECT_EQ(g_calls, QStringList{"Navigate about:blank||||"}) << "an empty address after a page is the empty page";

    // Title, status text and history go to the window while tracked.
    control->fire(s3WebBrowserEvent::TitleChange, {"Umsatz"});
    EXPECT_EQ(s3DocWindowOfWidget(browser)->title(), s3String("Umsatz - ") + s3GetMessageText(4921));
    // The next title is still fired, but the window must keep "Umsatz".
    browser->setTitleTracking(false);
    control->fire(s3WebBrowserEvent::TitleChange, {"Anders"});
    EXPECT_EQ(s3DocWindowOfWidget(browser)->title(), s3String("Umsatz - ") + s3GetMessageText(4921));

    // The page commands reach the control as its commands.
    g_calls.clear();
    host->print();
    host->setZoom(150);
    host->reload(true);
    host->find();
    host->back();
    // One call to the control for each call to the host, in the same order. The bar at the end of
    // "ExecWB 6|1|" marks an empty third argument.
    EXPECT_EQ(g_calls, (QStringList{"ExecWB 6|1|", "ExecWB 63|2|150", "Refresh2 3", "Exec 1", "GoBack"}));

    // A completed navigation subclasses the page's window, once.
    EXPECT_FALSE(s3IExplorerSubClassMap()->contains(control->server()));
    control->fire(s3WebBrowserEvent::NavigateComplete2, {"https://erp.example.com/a.html"});
    EXPECT_TRUE(s3IExplorerSubClassMap()->contains(control->server()));
    const int held = s3IExplorerSubClassMap()->size();
    // Calling it again for a page already held reports 1 but must add nothing, hence the size
    // taken before.
    EXPECT_EQ(SubClassIExplorer(host), 1);
    EXPECT_EQ(s3IExplorerSubClassMap()->size(), held);

    // The pane's end takes the control and its windows along; the map lets go of them.
    const HWND server = control->server();
    // The control dies with the window and must not be touched after this, which is why its window
    // handle was copied first.
    delete m_frame.data();
    EXPECT_FALSE(IsWindow(server));
    EXPECT_FALSE(s3IExplorerSubClassMap()->contains(server));
}

TEST_P(HtmlControlHost, KeysInThePageReachTheHostButTabAndOpenAndAddressKeysStayOut)
{
    browserEventModel* model = open();
    ASSERT_NE(model, nullptr);
    s3BrowserContainer* host = pane("browserContainer")->ensureBrowserContainer();
    ASSERT_NE(host, nullptr);
    ScriptedPageControl* control = ScriptedPageControl::s_last;
    // The page's window is subclassed when a navigation completes. Without this event the keys
    // would go to the page alone and neither the host nor the control would be asked.
    control->fire(s3WebBrowserEvent::NavigateComplete2, {"https://erp.example.com/a.html"});
    // From here to the end of the test the host's window runs through recordingProc, with its own
    // procedure kept in g_hostProc to be called and put back.
    g_hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host->hostWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordingProc)));
    g_hostMessages.clear();
    QLineEdit* page = control->page();
    // Focus takes effect only in the active window; without this the line edit would not act as
    // the page that has the keyboard.
    QApplication::setActiveWindow(page->window());

    // The two flags are separate on purpose: Tab is offered to the control but not passed to the
    // host, whereas Ctrl+O and Ctrl+L get to neither and type nothing.
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool toHost;
        bool offered; // to the control's accelerator translation
        const char* typed;
    } cases[] = {
        {"a letter goes to the page and the host", Qt::Key_X, Qt::NoModifier, true, true, "x"},
        {"Tab stays in the page", Qt::Key_Tab, Qt::NoModifier, false, true, ""},
        {"Ctrl+O is used up", Qt::Key_O, Qt::ControlModifier, false, false, ""},
        {"Ctrl+L is used up", Qt::Key_L, Qt::ControlModifier, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->clear();
        page->setFocus();
        // Both logs are cleared after the focus is set, so that what comes with the focus change
        // is not taken for the key.
        g_hostMessages.clear();
        g_calls.clear();
        QTest::keyPress(page, c.key, c.modifiers);
        // For letters Qt's key value equals the virtual key code, 0x58 for X, so it can be
        // compared directly. Tab differs between the two and is translated by hand.
        const bool hostSawDown = std::count(g_hostMessages.begin(), g_hostMessages.end(),
                                            std::make_pair(UINT(WM_KEYDOWN), WPARAM(c.key == Qt::Key_Tab ? VK_TAB : c.key))) != 0;
        EXPECT_EQ(hostSawDown, c.toHost);
        // The key's own press, addressed to the page's window (Ctrl's own press is offered too).
        const QString offer = QStringLiteral("TranslateAccelerator %1|%2|%3|")
                                  .arg(quintptr(control->server()))
                                  .arg(WM_KEYDOWN)
                                  .arg(c.key == Qt::Key_Tab ? VK_TAB : int(c.key));
        // Compares the start of the call only, as the arguments after the key are of no interest.
        // The bar closing the prefix keeps key 9 from matching 90.
        const bool offered = std::any_of(g_calls.begin(), g_calls.end(), [&](const QString& call) { return call.startsWith(offer); });
        EXPECT_EQ(offered, c.offered) << qPrintable(g_calls.join('\n'));
        QTest::keyRelease(page, c.key, c.modifiers);
        EXPECT_EQ(page->text(), QString::fromLatin1(c.typed));
    }
    // A key the control translates is its own: the page's window never sees it.
    g_translates = true;
    page->clear();
    QTest::keyClick(page, Qt::Key_Y);
    EXPECT_EQ(page->text(), QString());
    // The host's window outlives this body and is destroyed in TearDown, so it gets its own
    // procedure back here.
    SetWindowLongPtrW(host->hostWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));
}

TEST(SubClassWndProcMap, FramesCountAndAWindowOutlivingItsMapGetsItsProcedureBack)
{
    QWidget top;
    s3RegisterIExplorerWindowClasses();
    // recordingProc passes messages on to this, and no host window has set it in this test. The
    // default procedure takes what reaches the subclassed windows while the map below lives.
    g_hostProc = DefWindowProcW;
    const HWND parent = CreateWindowExW(0, L"Shell Embedding", L"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                        nullptr, nullptr, nullptr);
    const HWND server = makePage(parent);
    const HWND frameA = makePage(server);
    const HWND frameB = makePage(server);
    const HWND embedding = GetParent(GetParent(server));
    // Read from the window class rather than the window, so it is the procedure the page's window
    // had before it was subclassed.
    const auto pageProc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(server, GCLP_WNDPROC));
    ASSERT_NE(pageProc, nullptr);
    {
        // Lives in a block of its own so that its destructor runs before the checks that follow.
        // The page's window is left in the map for that purpose.
        s3SubClassWndProcMap map(recordingProc, s3Literal("Test"), 260);
        map.subClassAndInsert(server, &top);
        // The second insert brings other data and must change nothing: the lookup below still
        // finds the first data and the class's own procedure, not recordingProc.
        map.subClassAndInsert(server, nullptr);
        WNDPROC old = nullptr;
        void* data = nullptr;
        ASSERT_TRUE(map.lookup(server, &old, &data));
        EXPECT_EQ(old, pageProc);
        EXPECT_EQ(data, &top) << "a window is subclassed once";
        // A failed lookup also clears both outputs. They still held the values of the lookup
        // before, so the null checks after this prove it.
        EXPECT_FALSE(map.lookup(frameA, &old, &data));
        EXPECT_EQ(old, nullptr);
        EXPECT_EQ(data, nullptr);
        map.subClassAndInsert(frameA, nullptr);
        EXPECT_TRUE(map.remove(frameA));
        // The second removal finds nothing and says so with false.
        EXPECT_FALSE(map.remove(frameA));
    }
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(server, GWLP_WNDPROC)), pageProc)
        << "the map gives the window back as it found it";
    // Given the outermost window, it finds the page's window two levels below, returns it and
    // enters it in the shared map, as the check after next shows. Without a window it returns
    // null.
    EXPECT_EQ(s3SubClassIEServerOf(nullptr, embedding), server);
    EXPECT_EQ(s3SubClassIEServerOf(nullptr, nullptr), nullptr);
    EXPECT_TRUE(s3IExplorerSubClassMap()->contains(server));
    EXPECT_NE(s3SubClassIEServerOf(nullptr, GetParent(GetParent(frameB))), nullptr);
    // Destroying the top window destroys its children too. Each must leave the shared map as it
    // goes, or the map would keep handles that no longer name a window.
    DestroyWindow(parent);
    for (HWND hwnd : {server, frameA, frameB})
        EXPECT_FALSE(s3IExplorerSubClassMap()->contains(hwnd)) << "a destroyed window leaves the map";
}
