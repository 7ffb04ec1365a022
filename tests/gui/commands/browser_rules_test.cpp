// What the embedded browser decides without a browser engine: which page may
// run client commands, how an address is built for each outside browser, how
// the manager chooses and keeps a browser, and the rules of zoom, context
// menu, overlaid scroll bars, downloads, the crash page and the page
// information. Each as a table of cases.
#include "buildpaths.h"
#include "frame_support.h"

#include "commands/s3activatebrowser.h"
#include "commands/s3browsermanager.h"
#include "commands/s3pageorigin.h"
#include "layout/s3dialogfactory.h"
#include "dialog/simpleeventmodel.h"
#include "frame/s3docwindow.h"
#include "widget/browser/s3webpagerules.h"
#include "widget/list/s3listbox.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// Feeds plain values to the rule functions and compares what comes back, with the name of the
// table row in the failure message where a case has one. The BrowserManager fixture works on
// process-wide state, so it clears the current way and the trace callback around each test, and
// test flag 199 turns error boxes into trace lines that can be searched. Some tests go further
// than values: one starts a copied program and reads the arguments it recorded, one catches mail
// addresses through the desktop's URL handler, and the last builds a dialog from its layout.
QUrl url(const char* text)
{
    return QUrl(QString::fromUtf8(text));
}

// What the desktop's opener was handed.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices finds this slot by the string "open" given to setUrlHandler(), so a new
    // name breaks the hand-over without a compile error. It is also why the class needs Q_OBJECT
    // and the .moc include at the end.
    void open(const QUrl& u) { urls.append(u); }
};

} // namespace

// A page starts local programs only from an origin the servers name for
// their pages, whole (scheme, host and port) and over https or loopback http.
TEST(PageOrigin, OnlyTheSessionsOwnOriginsRunCommandsAndOnlyOverASafeWayStartPrograms)
{
    QTemporaryDir clientDir;
    QDir(clientDir.path()).mkpath(QStringLiteral("help"));
    QFile help(QDir(clientDir.path()).filePath(QStringLiteral("help/index.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    s3PageOriginRules rules;
    // The origin of each entry counts and not its path, so start.html lets news.html in as well.
    // Over https, or http on loopback, the origin gives AllPrograms; the intranet page over plain
    // http gives CommandsOnly.
    rules.serverPages = QStringList{QStringLiteral("https://erp.example.com/start.html"),
                                    QStringLiteral("https://bas.example.com:8443/app"),
                                    QStringLiteral("http://127.0.0.1:8080/demo/start.html"),
                                    QStringLiteral("http://[::1]:8081/"),
                                    QStringLiteral("http://intranet.example.com/start.html"),
                                    QStringLiteral("https://b\u00fccher.example/start.html")};
    // These give CommandsOnly even over https, one step less than a server page of the same
    // scheme.
    rules.namedOrigins = QStringList{QStringLiteral("https://portal.example.com"), QStringLiteral("http://intranet:8080")};
    rules.clientDir = clientDir.path();
    // Refused means that s3LinkCommandOrigin() returns false. The other three return true and set
    // the origin to SameUserCaller, OtherCaller and Server, in this order.
    enum Verdict { Refused,
                   AllPrograms,
                   CommandsOnly,
                   ServerOnly };
    const struct
    {
        const char* name;
        QUrl page;
        // When false, even the server's own start page is refused.
        bool mainFrame;
        // Marks an address that the client chose to load. The foreign example.org then passes as
        // ServerOnly, although no rule names it.
        bool clientLoad;
        Verdict verdict;
    } cases[] = {
        {"another page of the start page's origin", url("https://erp.example.com/news.html"), true, false, AllPrograms},
        {"the default port written out", url("https://erp.example.com:443/news.html"), true, false, AllPrograms},
        {"the host in other letters", url("https://ERP.Example.COM/start.html"), true, false, AllPrograms},
        {"a user name before the host", url("https://clerk:pw@erp.example.com/start.html"), true, false, AllPrograms},
        {"the server's host on another port", url("https://erp.example.com:8443/start.html"), true, false, Refused},
        {"the server's host over plain http", url("http://erp.example.com/start.html"), true, false, Refused},
        {"the server's host on port 443 over plain http", url("http://erp.example.com:443/start.html"), true, false, Refused},
        {"the server's host with a trailing dot", url("https://erp.example.com./start.html"), true, false, Refused},
        {"the server's host as a user name of another", url("https://erp.example.com@evil.org/"), true, false, Refused},
        {"the business application server's origin", url("https://bas.example.com:8443/dash"), true, false, AllPrograms},
        {"its host on the default port", url("https://bas.example.com/dash"), true, false, Refused},
        {"a host of the same name in Unicode", QUrl(QStringLiteral("https://B\u00dcCHER.example/a")), true, false, AllPrograms},
        {"the same host in punycode", url("https://xn--bcher-kva.example/a"), true, false, AllPrograms},
        {"a demo page over http on loopback", url("http://127.0.0.1:8080/demo/customer.html"), true, false, AllPrograms},
        {"another port of the loopback host", url("http://127.0.0.1:9090/demo/start.html"), true, false, Refused},
        {"the loopback host by another name", url("http://localhost:8080/demo/start.html"), true, false, Refused},
        {"the loopback origin over https", url("https://127.0.0.1:8080/demo/start.html"), true, false, Refused},
        {"an IPv6 loopback page over http", url("http://[::1]:8081/a"), true, false, AllPrograms},
        {"a named server page over plain http off loopback", url("http://intranet.example.com/a"), true, false, CommandsOnly},
        {"a named origin", url("https://portal.example.com/news"), true, false, CommandsOnly},
        {"a named origin with its port", url("http://intranet:8080/a"), true, false, CommandsOnly},
        {"a named origin's host on another port", url("http://intranet:9090/a"), true, false, Refused},
        {"a named origin's host by another scheme", url("http://portal.example.com/news"), true, false, Refused},
        {"a host that only ends like the server's", url("https://evil-erp.example.com/"), true, false, Refused},
        {"a host that holds the server's name", url("https://erp.example.com.evil.org/"), true, false, Refused},
        {"a foreign page", url("https://example.org/"), true, false, Refused},
        {"a sub-frame of the server's own page", url("https://erp.example.com/start.html"), false, false, Refused},
        {"a help file of the client directory", QUrl::fromLocalFile(help.fileName()), true, false, CommandsOnly},
        {"a file outside it", QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), true, false, Refused},
        {"a path that climbs out of it", QUrl::fromLocalFile(clientDir.path() + QStringLiteral("/help/../../x.html")),
         true, false, Refused},
        {"an address the client loads itself", url("https://example.org/"), true, true, ServerOnly},
        {"a page without address", QUrl(), true, false, Refused},
    };
    const auto judged = [&](const s3LinkSource& source, Verdict verdict) {
        // UserInput is a value that no verdict expects, so an origin that was left unset fails the
        // comparisons below.
        s3CommandOrigin origin = s3CommandOrigin::UserInput;
        const bool allowed = s3LinkCommandOrigin(rules, source, origin);
        EXPECT_EQ(allowed, verdict != Refused);
        if (verdict == AllPrograms) {
            EXPECT_EQ(origin, s3CommandOrigin::SameUserCaller);
        }
        if (verdict == CommandsOnly) {
            EXPECT_EQ(origin, s3CommandOrigin::OtherCaller);
        }
        if (verdict == ServerOnly) {
            EXPECT_EQ(origin, s3CommandOrigin::Server);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The page as the engine names the document that started the link.
        s3LinkSource source;
        source.page = c.page;
        // Says that the page is known to be the document that started the link. Without it the
        // same start page falls from AllPrograms to CommandsOnly, as the second table shows.
        source.pageStarted = true;
        source.mainFrame = c.mainFrame;
        source.clientLoad = c.clientLoad;
        judged(source, c.verdict);
    }

    // The engine's word on the document that started a link, and the shown
    // page where it gives none: a frame of another origin may have started it.
    const QUrl start = url("https://erp.example.com/start.html");
    const auto shownOnly = [](const QUrl& page) {
        s3LinkSource source;
        source.page = page;
        return source;
    };
    // Reached by a server's redirect answer: the server that answered chose it.
    const auto throughRedirect = [](s3LinkSource source) {
        source.redirected = true;
        return source;
    };
    // A client load passes in the first table even for a foreign page. Its redirected copy in the
    // last row must be refused all the same, so a redirect outweighs the other grounds.
    s3LinkSource clientLoad = shownOnly(start);
    clientLoad.clientLoad = true;
    const struct
    {
        const char* name;
        s3LinkSource source;
        Verdict verdict;
        // Only the beginning of the trace text, as the check uses startsWith(). Where an opaque
        // origin, a sub-frame or a redirect is the reason for refusal, the text names that in
        // place of an origin.
        const char* traced;
    } started[] = {
        {"the start page's origin as the engine names it", s3StartedLinkSource(url("https://erp.example.com"), start, true),
         AllPrograms, "https://erp.example.com:443"},
        {"with the slash the interceptor writes", s3StartedLinkSource(url("https://erp.example.com/"), start, true),
         AllPrograms, "https://erp.example.com:443"},
        {"a frame of another origin in the start page", s3StartedLinkSource(url("http://localhost:8080"), start, true),
         Refused, "http://localhost:8080"},
        {"a sandboxed frame in the start page (opaque)", s3StartedLinkSource(QUrl(), start, true), Refused,
         "(an opaque origin)"},
        {"an opaque origin as the scheme's handler writes it", s3StartedLinkSource(url("null"), start, true), Refused,
         "(an opaque origin)"},
        {"the start page's frame navigating itself", s3StartedLinkSource(url("https://erp.example.com"), start, false),
         Refused, "(a sub-frame)"},
        {"a help file of the client directory (the engine names no file)",
         s3StartedLinkSource(url("file:///"), QUrl::fromLocalFile(help.fileName()), true), CommandsOnly, "file://"},
        {"the start page where the engine names no document", shownOnly(start), CommandsOnly, "https://erp.example.com:443"},
        {"a loopback page where the engine names no document", shownOnly(url("http://127.0.0.1:8080/demo/start.html")),
         CommandsOnly, "http://127.0.0.1:8080"},
        {"a named origin where the engine names no document", shownOnly(url("https://portal.example.com/news")),
         CommandsOnly, "https://portal.example.com:443"},
        {"a foreign page where the engine names no document", shownOnly(url("https://example.org/")), Refused,
         "https://example.org:443"},
        {"a redirect of the start page's own navigation",
         throughRedirect(s3StartedLinkSource(url("https://erp.example.com"), start, true)), Refused, "(a server's redirect)"},
        {"a redirect where the engine names no document", throughRedirect(shownOnly(start)), Refused,
         "(a server's redirect)"},
        {"a redirect of an address the client loads itself", throughRedirect(clientLoad), Refused, "(a server's redirect)"},
    };
    for (const auto& c : started) {
        SCOPED_TRACE(c.name);
        judged(c.source, c.verdict);
        EXPECT_TRUE(s3LinkSourceText(c.source).startsWith(QLatin1String(c.traced))) << qPrintable(s3LinkSourceText(c.source));
    }
    // What the trace names: the origin with its port, the host in ASCII.
    EXPECT_EQ(s3OriginText(url("HTTPS://xn--bcher-kva.EXAMPLE/a?b#c")), QStringLiteral("https://xn--bcher-kva.example:443"));
    // The default port of http is written out, and the IPv6 host keeps its brackets, which set its
    // colons apart from the one before the port.
    EXPECT_EQ(s3OriginText(url("http://[::1]/a")), QStringLiteral("http://[::1]:80"));
}

TEST(ActivateBrowser, AddressesAreBuiltAndAdjustedForEachWay)
{
    QTemporaryDir clientDir;
    QDir(clientDir.path()).mkpath(QStringLiteral("help"));
    // Opening for writing creates the files, empty. They have to be there, because a relative name
    // is turned into a file address by its presence: preise.html becomes one, the missing
    // fehlt.html stays as given.
    for (const char* name : {"help/kapitel.html", "preise.html"}) {
        QFile file(QDir(clientDir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString dir = clientDir.path();
    s3ActivateBrowserControl control;
    s3ActivateBrowserCommandLine firefox(s3ActivateBrowserID::FIREFOX, s3Literal("firefox.exe"));
    s3ActivateBrowserCommandLine chrome(s3ActivateBrowserID::CHROME, s3Literal("chrome.exe"));
    s3ActivateBrowserDDE explorer(s3ActivateBrowserID::IEXPLORER, s3Literal("iexplore.exe"));
    // Quotes around an address are taken off and a blank inside it stays. A name below help/, in
    // either case of letters, becomes a file address even when the file is missing. The anchor of
    // a help file survives for the own window and is cut for DDE, while DDE keeps the anchor of a
    // web address.
    const struct
    {
        const char* name;
        const s3ActivateBrowser* way;
        QString directory;
        QString text;
        QString expected;
    } cases[] = {
        {"an address stays", &control, dir, "\"https://example.org/a b\"", "https://example.org/a b"},
        {"a file of the client directory", &control, dir, "preise.html", "file:" + dir + "/preise.html"},
        {"a help file keeps its anchor", &control, dir, "help/kapitel.html#teil2", "file:" + dir + "/help/kapitel.html#teil2"},
        {"a help file that is missing", &control, dir, "HELP/fehlt.html", "file:" + dir + "/HELP/fehlt.html"},
        {"another missing file stays as given", &control, dir, "fehlt.html", "fehlt.html"},
        {"no client directory", &control, QString(), "preise.html", "preise.html"},
        {"an absolute path", &control, dir, "/srv/a.html", "file:/srv/a.html"},
        {"backslashes for the own window", &control, QString(), "C:\\hilfe\\a.html", "C:/hilfe/a.html"},
        {"Firefox gets three more slashes", &firefox, dir, "preise.html", "file:///" + dir + "/preise.html"},
        {"Chrome two", &chrome, QString(), "file:/srv/a.html", "file:///srv/a.html"},
        {"DDE drops a help anchor", &explorer, dir, "help/kapitel.html#teil2", "file:" + dir + "/help/kapitel.html"},
        {"DDE keeps a web address's anchor", &explorer, dir, "https://example.org/a#b", "https://example.org/a#b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.way->bauURL(c.directory, c.text), c.expected);
    }
}

TEST(ActivateBrowser, FileAddressesGetTheSlashesTheirBrowserNeeds)
{
    const struct
    {
        const char* url;
        int n;
        const char* expected;
    } cases[] = {
        {"file:C:/a.html", 3, "file:///C:/a.html"},
        {"file:///C:/a.html", 3, "file:///C:/a.html"},
        {"file://server/a.html", 3, "file://///server/a.html"},
        {"file:////server/a.html", 3, "file:////server/a.html"},
        {"FILE:C:/a.html", 2, "FILE://C:/a.html"},
        {"https://example.org/", 3, "https://example.org/"},
        {"file:C:/a.html", 0, "file:C:/a.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        s3String text(c.url);
        // Changes the text in place, so each row needs a copy of its own.
        s3InsertFileUrlSlashes(text, c.n);
        EXPECT_EQ(text, s3String(c.expected));
    }
}

TEST(ActivateBrowser, AnAddressReachesTheBrowserAsOneArgumentWhateverItHolds)
{
    // The address stays one list entry with its quotes and blanks, so " -P evil" cannot turn into
    // an option. The switch for a new window is an entry of its own, in front of the address.
    EXPECT_EQ(s3ActivateBrowserCommandLine::arguments(s3Literal("https://x/?a=\"b\" -P evil"), true),
              (QStringList{"-new-window", "https://x/?a=\"b\" -P evil"}));
    EXPECT_EQ(s3ActivateBrowserCommandLine::arguments(s3Literal("https://x/"), false), QStringList{"https://x/"});
#ifdef WINVYX_TESTPROG
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("firefox.exe"));
    ASSERT_TRUE(QFile::copy(buildPath(WINVYX_TESTPROG), program));
    // The copy must be executable, or loadURL() has nothing to start.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    // A child process takes its environment over when it starts, so the variable has to be set
    // before loadURL(). It is removed again only after the program has written its record.
    qputenv("WINVYX_TESTPROG_OUT", out.toLocal8Bit());
    s3ActivateBrowserCommandLine way(s3ActivateBrowserID::FIREFOX, program);
    way.loadURL(s3String(), s3Literal("https://x/?a=\"b\" -P evil"), true);
    // The program runs on its own once loadURL() has returned. Waiting for a size above 0, and not
    // just for the file to exist, avoids opening a record that is still empty.
    ASSERT_TRUE(waitFor([&] { return QFile(out).size() > 0; }));
    qunsetenv("WINVYX_TESTPROG_OUT");
    QFile record(out);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'));
    // The record has one argument on each line. Had the address been split at its blanks, the
    // second line would end after the quoted b. value() gives an empty string for a missing line,
    // so a short record fails here and does not crash.
    EXPECT_EQ(lines.value(0), QStringLiteral("arg=-new-window"));
    EXPECT_EQ(lines.value(1), QStringLiteral("arg=https://x/?a=\"b\" -P evil"));
#endif
}

namespace {

// The manager's choice of the way, with the error boxes as trace lines.
class BrowserManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        glob::testFlags()->insert(199);
        // Captures nothing and writes to the static text, so the callback does not depend on the
        // fixture object.
        s3TestausProxy::instance()->setCallback([](const s3String& line, bool) { traced() += line + QLatin1Char('\n'); });
        traced().clear();
        // The manager keeps its way in static state. Without this, a way left over from earlier
        // would decide what initWWWBrowser() keeps or replaces.
        s3BrowserManager::setActivation(nullptr);
    }
    void TearDown() override
    {
        s3BrowserManager::setActivation(nullptr);
        s3TestausProxy::instance()->setCallback(nullptr);
        glob::testFlags()->remove(199);
    }
    static QString& traced()
    {
        static QString text;
        return text;
    }
};

} // namespace

TEST_F(BrowserManager, KnownBrowsersAreFoundByTheirProgramFile)
{
    // The file name alone decides: a folder in front, capital letters or a missing .exe make no
    // difference. MicrosoftEdge.exe is recognised as EDGE but has kind 0, the same as the unknown
    // opera.exe, and the next test shows that it cannot be chosen.
    const struct
    {
        const char* file;
        s3ActivateBrowserID id;
        int kind;
    } cases[] = {
        {"C:\\Programme\\Mozilla Firefox\\firefox.exe", s3ActivateBrowserID::FIREFOX, 2},
        {"FIREFOX", s3ActivateBrowserID::FIREFOX, 2},
        {"iexplore.exe", s3ActivateBrowserID::IEXPLORER, 1},
        {"LaunchWinApp.exe", s3ActivateBrowserID::EDGE, 2},
        {"MicrosoftEdge.exe", s3ActivateBrowserID::EDGE, 0},
        {"chrome", s3ActivateBrowserID::CHROME, 2},
        {"opera.exe", s3ActivateBrowserID::UNKNOWN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const s3KnownBrowser found = s3BrowserManager::findKnownBrowser(s3String(c.file));
        EXPECT_EQ(found.id, c.id);
        EXPECT_EQ(found.kind, c.kind);
    }
}

TEST_F(BrowserManager, AChoiceThatFailsKeepsTheWayThatWorks)
{
    const s3String ini = s3Literal("vozugui.ini");
    ASSERT_TRUE(s3BrowserManager::initWWWBrowser(false, s3String(), ini));
    // Without a program name the manager takes the browser control, the client's own window. The
    // pointer is kept so that the loop can tell the same object from a new one of the same kind.
    s3ActivateBrowser* control = s3BrowserManager::activation();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(s3BrowserManager::usesBrowserControl());
    // The first three choices fail and must leave the control in place. The last one asks for what
    // is already there, so it succeeds and still must not build a new object.
    const struct
    {
        const char* name;
        bool useDefault;
        const char* file;
        bool chosen;
        const char* box; // text the error box shows, or null
    } cases[] = {
        {"an unknown browser", false, "opera.exe", false, "opera.exe"},
        {"the Edge launcher without the default switch", false, "LaunchWinApp.exe", false, "(login)"},
        {"an unusable Edge", false, "MicrosoftEdge.exe", false, nullptr},
        {"no browser again: the own window stays", false, "", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        traced().clear();
        // The third argument says where the setting was found. It comes back in the error box for
        // the Edge launcher, and foundIn() returns it after a successful choice.
        EXPECT_EQ(s3BrowserManager::initWWWBrowser(c.useDefault, s3String(c.file), s3Literal("(login)")), c.chosen);
        EXPECT_EQ(s3BrowserManager::activation(), control) << "the working way stays, the same object";
        // A null box means that the trace is not checked in that row, not that no box may appear.
        if (c.box != nullptr) {
            EXPECT_TRUE(traced().contains(QLatin1String("browserError")) && traced().contains(QLatin1String(c.box)))
                << qPrintable(traced());
        }
    }
    // From here a choice succeeds and replaces the control. The manager owns its way, so the old
    // pointer is not used after this line.
    ASSERT_TRUE(s3BrowserManager::initWWWBrowser(false, s3Literal("firefox"), ini));
    EXPECT_EQ(s3BrowserManager::activation()->browserId(), s3ActivateBrowserID::FIREFOX);
    EXPECT_EQ(s3BrowserManager::activation()->foundIn(), ini);
    EXPECT_FALSE(s3BrowserManager::usesBrowserControl());
    s3ActivateBrowser* firefox = s3BrowserManager::activation();
    EXPECT_TRUE(s3BrowserManager::initWWWBrowser(false, s3Literal("firefox"), ini));
    EXPECT_EQ(s3BrowserManager::activation(), firefox) << "the same program keeps its way";
}

TEST_F(BrowserManager, MailGoesToTheMailProgramAndTheOverviewsAddressToTheWayWithoutOverviewPane)
{
    OpenedUrls opened;
    // Catches mailto addresses in this process, so the desktop's mail program is not started.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &opened, "open");
    struct Recording : s3ActivateBrowser
    {
        Recording() : s3ActivateBrowser(s3ActivateBrowserID::CONTROL, s3String()) {}
        void loadURL(const s3String& dir, const s3String& url, bool newWindow) override
        {
            // Both strings go in with a single arg() call, so a place marker inside the directory
            // is not filled with the address. The flag shows as 1 or 0.
            calls << QStringLiteral("%1|%2|%3").arg(dir, url).arg(newWindow);
        }
        s3String adjustUrl(const s3String& url) const override { return url; }
        QStringList calls;
    };
    auto way = std::make_unique<Recording>();
    // Taken before the ownership moves to the manager. It stays valid for as long as the manager
    // keeps this way, which is until TearDown().
    Recording* recording = way.get();
    s3BrowserManager::setActivation(std::move(way));
    // The scheme is recognised in capital letters too. This call reaches the URL handler and
    // leaves no entry in the recorded calls.
    s3BrowserManager::load(s3String(), s3Literal("MAILTO:kunde%40example.org"), CURRENT_BROWSER);
    s3BrowserManager::load(s3Literal("/c"), s3Literal("hilfe.html"), NEW_BROWSER);
    // No overview pane exists in this test, so the address goes to the current way, with the
    // new-window flag at 0.
    s3BrowserManager::load(s3String(), s3Literal("https://example.org/"), COMMANDOVERVIEW);
    // Done before the assertions, since a failed ASSERT leaves the function at once and the
    // handler would then point to a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first().toString(), QStringLiteral("mailto:kunde@example.org"));
    EXPECT_EQ(recording->calls, (QStringList{"/c|hilfe.html|1", "|https://example.org/|0"}));
}

TEST(WebPageRules, ZoomTextSizesAndWebActions)
{
    // Values outside 50 to 300 move to the nearer limit, so 20 becomes 50 and 1000 becomes 300.
    // The limits themselves stay.
    const struct
    {
        int given;
        int bounded;
    } zoom[] = {{20, 50}, {50, 50}, {120, 120}, {300, 300}, {1000, 300}};
    for (const auto& z : zoom)
        EXPECT_EQ(s3BoundedZoomPercent(z.given), z.bounded) << z.given;
    // The factor is rounded, not cut: 1.256 is 125.6 percent and gives 126, while 1.254 gives 125.
    EXPECT_EQ(s3ZoomPercentOf(1.256), 126);
    EXPECT_EQ(s3ZoomPercentOf(1.254), 125);
    EXPECT_EQ(s3FontSizePercent(s3Literal("AnsichtSchriftGroesser")), 150);
    EXPECT_EQ(s3FontSizePercent(s3Literal("ansichtschriftgroesser")), -1) << "the pane knows exact names only";
    EXPECT_EQ(s3FontSizePercent(s3Literal("AnsichtSchriftRiesig")), -1);
    // Names are compared with their case, and an unknown one gives -1. Zero is therefore not
    // usable as a sign of failure.
    EXPECT_EQ(s3WebActionByName(s3Literal("Reload")), 3);
    EXPECT_EQ(s3WebActionByName(s3Literal("reload")), -1);
    EXPECT_EQ(s3WebActionByName(s3Literal("SavePage")), 30);
    EXPECT_EQ(s3WebActionOfEditOperation(2), 5);
    EXPECT_EQ(s3WebActionOfEditOperation(4), -1) << "delete has no web action";
    // The delay holds for URL2 and is passed through unchanged; URL1 gets 0 with the same setting.
    EXPECT_EQ(s3BrowserLoadDelay(s3Literal("URL2"), 1500), 1500);
    EXPECT_EQ(s3BrowserLoadDelay(s3Literal("URL2"), 0), 0);
    EXPECT_EQ(s3BrowserLoadDelay(s3Literal("URL1"), 1500), 0);
}

TEST(WebPageRules, TheContextMenuOffersWhatIsUnderTheMouse)
{
    // The entries are joined with blanks for the comparison. Each "-" is an entry too, and the
    // list is checked as it comes, with its closing and doubled separators.
    const QString nav = QStringLiteral("ViewPrev ViewNext ViewStop ViewRefresh - FileSaveAs FilePrint FileProperties "
                                       "AnsichtQuelltext -");
    const struct
    {
        const char* name;
        // Filled by position: link, kind of media (1 in the image row, 2 in the video row),
        // editable field, selection, developer tools and print preview. A member inserted in the
        // middle of the structure would shift the meaning of the rows without an error.
        s3WebContextData data;
        QString expected;
    } cases[] = {
        {"plain text", {}, nav},
        {"plain text with print preview", {false, 0, false, false, false, true}, QStringLiteral("ViewPrev ViewNext ViewStop ViewRefresh - FileSaveAs FilePrint FilePrintPreview FileProperties "
                                                                                                "AnsichtQuelltext -")},
        {"a link", {true, 0, false, false, false, false}, QStringLiteral("OpenLinkInThisWindow OpenLinkInNewWindow DownloadLinkToDisk CopyLinkToClipboard - -")},
        {"an image that is a link", {true, 1, false, false, false, false}, QStringLiteral("OpenLinkInThisWindow OpenLinkInNewWindow DownloadLinkToDisk CopyLinkToClipboard - "
                                                                                          "CopyImageToClipboard CopyImageUrlToClipboard DownloadImageToDisk - -")},
        {"video", {false, 2, false, false, false, false}, QStringLiteral("CopyMediaUrlToClipboard -")},
        {"a selection in a page", {false, 0, false, true, false, false}, QStringLiteral("EditCopy EditSelectAll -")},
        {"a selection in a field", {false, 0, true, true, false, false}, QStringLiteral("EditCut EditCopy EditPaste EditSelectAll -")},
        {"with developer tools", {false, 0, false, true, true, false}, QStringLiteral("EditCopy EditSelectAll - InspectElement -")},
    };
    // A link, a medium or a selection takes the place of the page commands. An image that is a
    // link gets the entries of both, the link's first, and developer tools add their group at the
    // end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s3WebContextMenuEntries(c.data).join(QLatin1Char(' ')), c.expected);
    }
}

TEST(WebPageRules, OverlaidScrollBarsTakeOnlyTheRoomTheyNeed)
{
    const QSize view(400, 300);
    const int bar = 16;
    // One bar can make the other necessary. Contents of 380 by 900 need the vertical bar, and 380
    // still fits into the 400 - 16 = 384 that are left. At 395 they no longer fit, so the
    // horizontal bar comes too and takes 16 from the height: the maximum grows from 900 - 300 =
    // 600 to 900 - 284 = 616. The last row shows that the maximum is not raised to zero: 200 - 284
    // = -84.
    const struct
    {
        const char* name;
        QSize contents;
        bool horizontal, vertical;
        int verticalMaximum;
    } cases[] = {
        {"contents that fit", QSize(400, 300), false, false, 0},
        {"only higher", QSize(380, 900), false, true, 600},
        {"higher, and the bar makes it too wide", QSize(395, 900), true, true, 616},
        {"only wider", QSize(800, 200), true, false, -84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const s3ScrollBarLayout l = s3PlaceScrollBars(c.contents, view, QPoint(0, 40), bar, bar);
        EXPECT_EQ(l.horizontalShown, c.horizontal);
        EXPECT_EQ(l.verticalShown, c.vertical);
        EXPECT_EQ(l.cornerShown, c.horizontal && c.vertical);
        EXPECT_EQ(l.verticalMaximum, c.verticalMaximum);
        // The place of the vertical bar is compared only where it is shown. Its left edge is 400 -
        // 16 = 384, and its height is 300, or 284 when the horizontal bar lies below it.
        if (c.vertical) {
            EXPECT_EQ(l.vertical.left(), view.width() - bar);
            EXPECT_EQ(l.vertical.height(), view.height() - (c.horizontal ? bar : 0));
        }
    }
    const s3String script = s3ScrollBarStyleScript(16);
    EXPECT_TRUE(script.contains(QLatin1String("getElementById('vozugui-scrollbar-style')")))
        << "a second run finds the element of the first";
    // The size is given in device pixels and divided in the page: at a pixel ratio of 2, the 16
    // become 8 CSS pixels.
    EXPECT_TRUE(script.contains(QLatin1String("var size = 16 / window.devicePixelRatio")));
}

TEST(WebPageRules, DownloadsShowTheirProgressAndEndOnlyWhenDone)
{
    // 333333 of 1000000 gives 33. With a total of 0 or -1 no share can be worked out, so the
    // current value of 12 stays and the display does not jump back.
    const struct
    {
        qint64 received, total;
        int current, expected;
    } progress[] = {{333333, 1000000, 0, 33}, {0, 0, 12, 12}, {50, -1, 12, 12}, {1000, 1000, 99, 100}};
    for (const auto& p : progress)
        EXPECT_EQ(s3DownloadPercent(p.received, p.total, p.current), p.expected) << p.received << "/" << p.total;
    // Indexed by the state number: 0 and 1 are still under way, 2 to 4 have ended. A further state
    // needs an entry here and a higher limit in the loop.
    const bool ended[] = {false, false, true, true, true};
    for (int state = 0; state < 5; ++state)
        EXPECT_EQ(s3DownloadHasEnded(state), ended[state]) << "state " << state;
    // With true the file name is cut at its first dot and gets .html, so ".2024" is lost together
    // with ".mhtml". With false the path stays as it is.
    EXPECT_EQ(s3DownloadProposedPath(s3Literal("/tmp/d/bericht.2024.mhtml"), true), s3String("/tmp/d/bericht.html"));
    EXPECT_EQ(s3DownloadProposedPath(s3Literal("/tmp/d/preise.csv"), false), s3String("/tmp/d/preise.csv"));
}

TEST(WebPageRules, TheCrashPageShowsTheAddressAsTextAndIsKnownByItsMarker)
{
    // Each argument tries to break out of its place in the template. The address fills %TITLE% and
    // carries a script element, the font name holds a quote, a semicolon and a brace, the picture
    // is a javascript: address, and the first content text has a bare ampersand.
    const s3String html = s3CrashPageHtml(s3Literal("<title>%TITLE%</title><p>%CONTENT_1% %CONTENT_2%</p>"
                                                    "<img src=\"%IMAGE%\"><b>%TEXT_RELOAD%</b><i>%FONT%</i>"),
                                          s3Literal("https://x/<script>alert(1)</script>"), s3Literal("Deja\"Vu; }"),
                                          s3Literal("javascript:alert(1)"), s3Literal("A&B"), s3Literal("C"),
                                          s3Literal("Neu"));
    EXPECT_FALSE(html.contains(QLatin1String("<script>")));
    EXPECT_TRUE(html.contains(QLatin1String("https://x/&lt;script&gt;")));
    EXPECT_TRUE(html.contains(QLatin1String("<p>A&amp;B C</p>")));
    EXPECT_TRUE(html.contains(QLatin1String("<img src=\"\">"))) << "only the client's own picture";
    // The quote, the semicolon and the brace are dropped from the font name, as they could end a
    // style rule. The blank between them stays, hence the one after DejaVu.
    EXPECT_TRUE(html.contains(QLatin1String("<i>DejaVu </i>")));
    // The marker counts in a data: address, whose scheme may be in capitals. A web address with
    // the same word in its path is not taken for the crash page.
    EXPECT_TRUE(s3IsCrashPageUrl(s3Literal("DATA:text/html;charset=UTF-8,<meta content=\"vozu-browsercrash-html\">")));
    EXPECT_FALSE(s3IsCrashPageUrl(s3Literal("https://x/vozu-browsercrash-html")));
}

TEST(WebPageRules, TheBearerTokenGoesOnlyToTheBusinessApplicationServersOwnPaths)
{
    // Only the origin of this address matters, not its path: /dashboard/x gets the token although
    // it does not lie below /app.
    const s3String server = s3Literal("https://bas.example.com/app");
    // Scheme, host and port must all match, and a written-out :443 equals the default of https.
    // The path is compared with its case, so /Dashboard gets nothing, and neither does /other on
    // the right server.
    const struct
    {
        const char* url;
        bool gets;
    } cases[] = {
        {"https://bas.example.com/dashboard/x", true},
        {"https://bas.example.com:443/erprest/v1", true},
        {"https://bas.example.com/Dashboard", false},
        {"https://evil.example/dashboard", false},
        {"http://bas.example.com/dashboard", false},
        {"https://bas.example.com:8443/dashboard", false},
        {"https://bas.example.com/other", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s3RequestGetsBearerToken(QUrl(QString::fromLatin1(c.url)), server), c.gets) << c.url;
    // Without a configured server there is nothing to match, so even a dashboard path gets no
    // token.
    EXPECT_FALSE(s3RequestGetsBearerToken(QUrl(QStringLiteral("https://bas.example.com/dashboard")), s3String()));
}

// The page information's values come from the page: a quote or a layout
// statement in them stays text in the dialog built from its layout.
TEST(WebPageRules, PageValuesStayTextInThePageInformation)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    QVariantMap result;
    // Put into the layout unescaped, this value would close its text and add a button called evil.
    // The search for that name near the end shows whether it did.
    result.insert(QStringLiteral("url"), QStringLiteral("https://x/\"; BUTTON NAME \"evil"));
    result.insert(QStringLiteral("type"), QStringLiteral("text/html"));
    // The three entries cover a meta with a name, one with httpequiv and one whose name is null.
    // The first content also holds quotes and a ${1}, which must not disturb the layout.
    result.insert(QStringLiteral("meta"),
                  QVariantList{QVariantMap{{"name", "description"}, {"content", "A \"B\" ${1}"}},
                               QVariantMap{{"httpequiv", "refresh"}, {"content", "5"}},
                               QVariantMap{{"name", QVariant()}, {"content", "utf-8"}}});
    auto* model = new simpleEventModel;
    s3EventModel* built = model;
    s3DialogFactory factory(s3Literal(":/layouts/webinfo.lay"), s3DialogFactory::EndModelOnFailure, nullptr);
    const QStringList values{"Info", "Titel mit \"Anführung\"", "Typ", "text/html", "Kod", "UTF-8", "Datum",
                             "heute", "Meta", "Name", "Inhalt"};
    factory.addVariable(values);
    factory.addVariable(s3WebInfoRows(result));
    // Gives null when the dialog cannot be built, for instance when a value has broken the layout,
    // so the assertion comes before the first use of frame.
    s3DocWindow* frame = factory.createDialogOrEnd(built);
    ASSERT_NE(frame, nullptr) << qPrintable(factory.errorText());
    s3ListBox* list = nullptr;
    // Goes through all descendants, many of which may be no widgets of this kind, so the result of
    // s3IWidgetOf() is tested before use. The last list box found is the one that is kept.
    for (QObject* object : frame->qObject()->findChildren<QObject*>())
        if (s3IWidget* w = s3IWidgetOf(object); w && w->toListBox())
            list = w->toListBox();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 3) << "URL, description and refresh; a meta without name gives none";
    EXPECT_EQ(frame->qObject()->findChildren<QObject*>(QStringLiteral("evil")).size(), 0);
    // The window is deleted while the dictionary is still loaded; the unloading follows as the
    // last step.
    delete frame;
    s3UnloadMessageDictionary();
}

#include "browser_rules_test.moc"
