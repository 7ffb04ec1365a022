// The command overview's start page as a clerk meets it after logging in to
// the stand-in server, whose web pages come over HTTP on loopback, in both
// looks: the page shows, a click on its link sends the command to the server,
// the same link on a page of a foreign origin runs nothing, files download
// into the chosen place, a download is cancelled by its dialog's Cancel and
// goes on when its dialog is closed, and scrolling a long page adds nothing
// to the page.
#include "buildpaths.h"
#include "http_support.h"
#include "filedialog_support.h"
#include "generator_support.h"
#include "startpage_support.h"
#include "widget_support.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "commands/s3pageorigin.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "frame/s3docwindow.h"
#include "gdi/s3clientimages.h"
#include "model/login/guilogineventmodel.h"
#include "model/login/s3loginwindow.h"
#include "model/login/verbindereventmodel.h"
#include "s3downloaddialog.h"
#include "s3startvalues.h"
#include "s3webengineview.h"
#include "s3webengineviewscrollbar.h"
#include "menu/s3menu.h"
#include "menu/s3menuwin.h"
#include "widget/browser/s3browser.h"
#include "widget/s3webviewmaker.h"

#include <erpserver.h>
#include <erpweb.h>

#include <core/s3language.h>

#include <platform/qtmenu.h>
#include <platform/winmenu.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTest>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QString& g_traced = overviewTrace();

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The download dialog once the display shows it (answered before, it would
// go before the display server mapped it, and the activation asked for on
// the map would fail).
s3DocWindow* downloadDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)))
            if (frame->isVisible() && qobject_cast<s3DownloadDialogEventModel*>(frame->eventModel()) != nullptr &&
                w->windowHandle() != nullptr && w->windowHandle()->isExposed())
                return frame;
    return nullptr;
}

// Where the page shows an element of its frame "foreign", whose page posted
// the elements' places as window.framed (-1, -1 while it has not).
QPoint shownInFrame(QWebEngineView* page, const char* element)
{
    const QVariantList frame = evaluate(page->page(), QStringLiteral("(function() { var r = document.getElementById('foreign')"
                                                                     ".getBoundingClientRect(); return [r.left, r.top]; })()"))
                                   .toList();
    const QVariantList at = evaluate(page->page(), QStringLiteral("window.framed['%1']").arg(QLatin1String(element))).toList();
    if (frame.size() != 2 || at.size() != 2)
        return QPoint(-1, -1);
    return QPoint(qRound((frame.at(0).toDouble() + at.at(0).toDouble()) * page->zoomFactor()),
                  qRound((frame.at(1).toDouble() + at.at(1).toDouble()) * page->zoomFactor()));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Looks, StartPage, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Native" : "Qt"; });

TEST_P(StartPage, ShowsAfterLoginAndItsLinkRunsACommandWhichAForeignPageCannot)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(overview->showBrowser());
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000)) << qPrintable(g_traced);
    ASSERT_TRUE(shows(page, address("/start.html"))) << qPrintable(page->url().toString());
    EXPECT_EQ(page->title(), QStringLiteral("Demo GmbH \u2013 Start"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(shownThroughControl(overview->findBrowser()), native());
    screenshot(overview->aktFrame(), native() ? "commandoverview-startpage.native.png" : "commandoverview-startpage.qt.png");

    // The server's own page: its link sends the command on a connection of its own.
    QString text;
    auto scenario = std::make_unique<erpScenario>();
    ASSERT_TRUE(scenario->parse(QStringLiteral("connection 2\n"
                                               "expect anwendungInit_v4\nsend anwendungInit_v4\n"
                                               "expect komInterpret kommando=\"*KUNDE 10001 ZEIGEN\"\n"
                                               "send komInterpret ok=true\n"
                                               "expect anwendungFinish\nsend anwendungFinish\nexpect close\n"),
                                &text))
        << qPrintable(text);
    m_shared->setScenario(std::move(scenario));
    m_shared->setPendingScripts({2});
    ASSERT_TRUE(click(page, "customer"));
    EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }, 30000)) << qPrintable(g_traced);
    EXPECT_EQ(m_shared->failures(), QStringList());
    EXPECT_EQ(page->url().toString(), address("/start.html")) << "a command link is no page to go to";

    // The same link on a page of another origin (the same machine by another name).
    const QString foreign = QStringLiteral("http://localhost:%1/foreign.html").arg(m_pages.port());
    page->load(QUrl(foreign));
    ASSERT_TRUE(shows(page, foreign));
    g_traced.clear();
    ASSERT_TRUE(click(page, "customer"));
    ASSERT_TRUE(waitFor([&] { return g_traced.contains(QLatin1String("may not run client commands")); }, 10000));
    EXPECT_TRUE(g_traced.contains(QStringLiteral("http://localhost:%1").arg(m_pages.port()))) << qPrintable(g_traced);
    waitFor([] { return false; }, 500);
    EXPECT_EQ(m_shared->failures(), QStringList()) << "no connection was opened for it";
    EXPECT_EQ(s3ConnectionList::openConnectionCount(), 1) << qPrintable(g_traced);
}

// A link that starts a local program runs from the start page's own origin
// (the server names it; plain http, as it is on loopback), and from nowhere
// else on the same host: not from another port of it, whose page a click
// of the clerk's opens in the same pane.
TEST_P(StartPage, ALocalProgramStartsOnlyFromTheWholeOriginTheServerNamesForItsPages)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000)) << qPrintable(g_traced);
    ASSERT_TRUE(shows(page, address("/start.html")));
    const auto programLink = [](const QString& made) {
        return QStringLiteral("vyx:cmd=%25/usr/bin/touch%20") + QString::fromLatin1(QUrl::toPercentEncoding(made, "/"));
    };
    const auto addLink = [&](const QString& href) {
        evaluate(page->page(), QStringLiteral("(function(){var a=document.createElement('a');a.id='program';"
                                              "a.href='%1';a.textContent='Programm';a.style.fontSize='40px';"
                                              "document.body.insertBefore(a, document.body.firstChild);})()")
                                   .arg(href));
    };

    // The server's own page: the program runs.
    const QString fromServer = m_dir.filePath(QStringLiteral("from-server"));
    addLink(programLink(fromServer));
    ASSERT_TRUE(click(page, "program"));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(fromServer); }, 30000)) << qPrintable(g_traced);

    // A page of the same host on another port, with the same kind of link.
    const QString fromOtherPort = m_dir.filePath(QStringLiteral("from-other-port"));
    TestHttpServer other([&](const TestHttpRequest&) {
        return TestHttpAnswer{200, {{"Content-Type", "text/html; charset=utf-8"}}, "<!DOCTYPE html><html><body><p><a id=\"program\" style=\"font-size:40px\" href=\"" + programLink(fromOtherPort).toUtf8() + "\">Programm</a></p></body></html>", false};
    });
    const QString otherPage = QString::fromLatin1(other.base()) + QStringLiteral("/start.html");
    page->load(QUrl(otherPage));
    ASSERT_TRUE(shows(page, otherPage));
    g_traced.clear();
    ASSERT_TRUE(click(page, "program"));
    ASSERT_TRUE(waitFor([&] { return g_traced.contains(QLatin1String("may not run client commands")); }, 10000))
        << qPrintable(g_traced);
    EXPECT_TRUE(g_traced.contains(QStringLiteral("the page http://127.0.0.1:%1 ").arg(other.port()))) << qPrintable(g_traced);
    EXPECT_FALSE(QFile::exists(fromOtherPort));
}

// A page of another origin that the start page frames starts no program
// with the start page's rights: not by its link to the top, its script that
// sets the top's address, its form that posts to the top, nor through a
// sandboxed frame of its own (an opaque origin); each refusal is traced, for
// the frame's own origin. A command link of the configured patterns, which
// the engine hands over without the origin that started it, starts no
// program either. The same links in the start page itself still start theirs.
TEST_P(StartPage, AFramedPageOfAnotherOriginStartsNoProgramWithTheStartPagesRights)
{
    {
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[vozuCommandURLs]\ncommand=/erp/run?\n");
    }
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000)) << qPrintable(g_traced);
    ASSERT_TRUE(shows(page, address("/start.html")));
    EXPECT_EQ(shownThroughControl(overview->findBrowser()), native());
    const auto made = [&](const char* element) { return m_dir.filePath(QStringLiteral("made-by-") + QLatin1String(element)); };
    const auto command = [&](const char* element) {
        return QStringLiteral("cmd=%25/usr/bin/touch%20") + QString::fromLatin1(QUrl::toPercentEncoding(made(element), "/"));
    };
    const auto program = [&](const char* element) { return QStringLiteral("vyx:") + command(element); };

    // The frame's page, on a server of its own: each element asks the top to start a program.
    TestHttpServer frameServer([&](const TestHttpRequest&) {
        const QString html =
            QStringLiteral(
                "<!DOCTYPE html><html><body style=\"margin:0;font-size:24px\">"
                "<p><a id=\"link\" target=\"_top\" href=\"%1\">Verweis</a></p>"
                "<p><button id=\"script\" onclick=\"top.location='%2'\">Skript</button></p>"
                "<form method=\"post\" target=\"_top\" action=\"%3\"><input type=\"hidden\" name=\"x\" value=\"1\">"
                "<button id=\"form\">Formular</button></form>"
                "<p><a id=\"pattern\" target=\"_top\" href=\"%4\">Muster</a></p>"
                "<iframe id=\"sandboxed\" sandbox=\"allow-scripts allow-top-navigation\" style=\"width:200px;height:60px;border:0\" "
                "srcdoc=\"<body style='margin:0'><a target='_top' href='%5' style='display:block;height:60px'>Sandkasten</a></body>\"></iframe>"
                "<script>window.addEventListener('load', function() { var at = {};"
                "['link', 'script', 'form', 'pattern', 'sandboxed'].forEach(function(id) {"
                "var r = document.getElementById(id).getBoundingClientRect(); at[id] = [r.left + r.width / 2, r.top + r.height / 2]; });"
                "parent.postMessage(at, '*'); });</script></body></html>")
                .arg(program("link"), program("script"), program("form"),
                     address("/erp/run?") + command("pattern"), program("sandboxed"));
        return TestHttpAnswer{200, {{"Content-Type", "text/html; charset=utf-8"}}, html.toUtf8(), false};
    });
    const QString frameOrigin = QStringLiteral("http://localhost:%1").arg(frameServer.port());

    // The start page's own elements, then the frame below them.
    evaluate(page->page(), QStringLiteral("(function() {"
                                          "var own = document.createElement('div'); own.style.fontSize = '24px';"
                                          "own.innerHTML = '<p><a id=\"ownLink\" href=\"%1\">Eigener Verweis</a></p>'"
                                          " + '<p><button id=\"ownScript\" onclick=\"location=\\'%2\\'\">Eigenes Skript</button></p>'"
                                          " + '<form method=\"post\" action=\"%3\"><button id=\"ownForm\">Eigenes Formular</button></form>';"
                                          "document.body.insertBefore(own, document.body.firstChild);"
                                          "window.addEventListener('message', function(e) { if (e.origin === '%4') window.framed = e.data; });"
                                          "var frame = document.createElement('iframe'); frame.id = 'foreign';"
                                          "frame.style = 'display:block;width:500px;height:420px;border:0'; frame.src = '%4/frame.html';"
                                          "own.appendChild(frame); })()")
                               .arg(program("ownLink"), program("ownScript"), program("ownForm"), frameOrigin));
    ASSERT_TRUE(waitFor([&] { return evaluate(page->page(), QStringLiteral("window.framed !== undefined")).toBool(); }, 30000))
        << "the frame's page loaded";
    ASSERT_TRUE(painted(page));
    const auto inFrame = [&](const char* element) { return shownInFrame(page, element); };

    const struct
    {
        const char* name;
        const char* element;
        bool framed;
        // Empty: the program runs; else what the trace says of the refusal.
        QString refusal;
    } cases[] = {
        {"the start page's link", "ownLink", false, {}},
        {"the start page's script setting its own address", "ownScript", false, {}},
        {"the start page's form posting to itself", "ownForm", false, {}},
        {"the frame's link to the top", "link", true, QStringLiteral("the page %1 may not run client commands").arg(frameOrigin)},
        {"the frame's script setting the top's address", "script", true,
         QStringLiteral("the page %1 may not run client commands").arg(frameOrigin)},
        {"the frame's form posting to the top", "form", true, QStringLiteral("the page %1 may not run client commands").arg(frameOrigin)},
        {"a sandboxed frame's link to the top", "sandboxed", true,
         QStringLiteral("the page (an opaque origin) may not run client commands")},
        {"the frame's pattern link to the top", "pattern", true, QStringLiteral("local program refused from an outside caller")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_traced.clear();
        ASSERT_TRUE(shows(page, address("/start.html")));
        const QPoint at = c.framed ? inFrame(c.element) : centreOf(page, c.element);
        ASSERT_TRUE(clickAt(page, at)) << at.x() << "," << at.y();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return QFile::exists(made(c.element)); }, 30000)) << qPrintable(g_traced);
            continue;
        }
        EXPECT_TRUE(waitFor([&] { return g_traced.contains(c.refusal); }, 20000)) << qPrintable(g_traced);
        EXPECT_FALSE(QFile::exists(made(c.element))) << qPrintable(g_traced);
        // The box that says so goes before the next case.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.append(w);
        for (const QPointer<QWidget>& w : windows)
            if (auto* frame = w ? dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)) : nullptr; frame && frame != overview->aktFrame())
                delete frame;
    }
}

// A client link runs only as the allowed page's own navigation: its link,
// its script setting its address and its form start their program, in the
// same window or into a new one. A link that a server's redirect answer
// reaches runs nothing, whoever answered (another origin, after the page's
// link, script or form, or after a chain back to the page's own origin, or
// the page's own origin) and whatever it holds (a local program or a command
// for the server). A link into a new window from a frame of another origin,
// or from a sandboxed one, runs nothing either, nor does a link of the
// configured command patterns that such a frame opens into a new window; no
// new window stays behind. A page's own link runs once its page has come,
// while its pictures still load.
TEST_P(StartPage, AClientLinkRunsOnlyAsTheAllowedPagesOwnNavigationNeverThroughARedirect)
{
    const auto made = [&](const QString& row) { return m_dir.filePath(QStringLiteral("made-by-") + row); };
    const auto program = [&](const QString& row) {
        return QStringLiteral("vyx:cmd=%25/usr/bin/touch%20") + QString::fromLatin1(QUrl::toPercentEncoding(made(row), "/"));
    };
    const auto asked = [](const TestHttpRequest& request) {
        return QUrlQuery(QUrl(QString::fromLatin1(request.target))).queryItemValue(QStringLiteral("c"));
    };
    const auto redirect = [](int status, const QString& to) {
        return TestHttpAnswer{status, {{"Location", to.toUtf8()}}, QByteArray(), false};
    };
    const auto html = [](const QString& text) {
        return TestHttpAnswer{200, {{"Content-Type", "text/html; charset=utf-8"}}, text.toUtf8(), false};
    };
    // The start page's server (the origin the server names, A) and another origin (B) on the same machine.
    TestHttpServer own([](const TestHttpRequest&) { return TestHttpAnswer{404, {}, QByteArray(), false}; });
    TestHttpServer other([](const TestHttpRequest&) { return TestHttpAnswer{404, {}, QByteArray(), false}; });
    const QString a = QString::fromLatin1(own.base());
    const QString b = QStringLiteral("http://localhost:%1").arg(other.port());
    own.setHandler([&](const TestHttpRequest& request) {
        const QString path = QUrl(QString::fromLatin1(request.target)).path();
        if (path == QLatin1String("/r302"))
            return redirect(302, program(asked(request)));
        if (path == QLatin1String("/hang"))
            return TestHttpAnswer{200, {}, QByteArray(), true};
        if (path == QLatin1String("/slow.html"))
            return html(QStringLiteral("<!DOCTYPE html><html><body style=\"font-size:24px\"><p><a id=\"slowLink\" "
                                       "href=\"%1\">Verweis</a></p><img src=\"/hang\"></body></html>")
                            .arg(program(QStringLiteral("slowLink"))));
        if (path != QLatin1String("/start.html"))
            return TestHttpAnswer{404, {}, QByteArray(), false};
        return html(QStringLiteral(
                        "<!DOCTYPE html><html><head><title>Start</title></head><body style=\"margin:4px;font-size:16px\">"
                        "<p><a id=\"ownLink\" href=\"%1\">Verweis</a> <button id=\"ownScript\" onclick=\"location='%2'\">Skript</button> "
                        "<a id=\"ownBlank\" target=\"_blank\" href=\"%3\">Neues Fenster</a> "
                        "<button id=\"ownOpen\" onclick=\"window.open('%4')\">window.open</button></p>"
                        "<form method=\"post\" action=\"%5\"><button id=\"ownForm\">Formular</button></form>"
                        "<p><a id=\"link\" href=\"%6/r302?c=link\">B</a> <a id=\"erp\" href=\"%6/erp\">B-ERP</a> "
                        "<button id=\"script\" onclick=\"top.location='%6/r302?c=script'\">B-Skript</button> "
                        "<a id=\"chain\" href=\"%6/chain?c=chain\">B-A</a> <a id=\"ownRedirect\" href=\"/r302?c=ownRedirect\">A</a> "
                        "<a id=\"blankRedirect\" target=\"_blank\" href=\"%6/r302?c=blankRedirect\">B neu</a></p>"
                        "<form method=\"post\" action=\"%6/form?c=form\"><input type=\"hidden\" name=\"x\" value=\"1\">"
                        "<button id=\"form\">B-Formular</button></form>"
                        "<iframe id=\"foreign\" src=\"%6/frame.html\" style=\"display:block;width:420px;height:110px;border:0\"></iframe>"
                        "<script>window.addEventListener('message', function(e) { if (e.origin === '%6') window.framed = e.data; });"
                        "</script></body></html>")
                        .arg(program(QStringLiteral("ownLink")), program(QStringLiteral("ownScript")),
                             program(QStringLiteral("ownBlank")), program(QStringLiteral("ownOpen")),
                             program(QStringLiteral("ownForm")), b));
    });
    other.setHandler([&](const TestHttpRequest& request) {
        const QString path = QUrl(QString::fromLatin1(request.target)).path();
        if (path == QLatin1String("/r302"))
            return redirect(302, program(asked(request)));
        if (path == QLatin1String("/erp"))
            return redirect(302, QStringLiteral("vyx:cmd=KUNDE%2010001%20ZEIGEN"));
        if (path == QLatin1String("/chain"))
            return redirect(302, a + QStringLiteral("/r302?c=") + asked(request));
        if (path == QLatin1String("/form"))
            return redirect(303, program(asked(request)));
        if (path != QLatin1String("/frame.html"))
            return TestHttpAnswer{404, {}, QByteArray(), false};
        return html(QStringLiteral(
                        "<!DOCTYPE html><html><body style=\"margin:0;font-size:16px\">"
                        "<a id=\"blank\" target=\"_blank\" href=\"%1\">Neues Fenster</a> "
                        "<a id=\"pattern\" target=\"_blank\" href=\"%4\">Muster</a> "
                        "<button id=\"open\" onclick=\"window.open('%2')\">window.open</button> "
                        "<iframe id=\"sandboxed\" sandbox=\"allow-scripts allow-popups\" style=\"width:160px;height:40px;border:0\" "
                        "srcdoc=\"<body style='margin:0'><button onclick=&quot;window.open('%3')&quot; "
                        "style='width:160px;height:40px'>Sandkasten</button></body>\"></iframe>"
                        "<script>window.addEventListener('load', function() { var at = {};"
                        "['blank', 'pattern', 'open', 'sandboxed'].forEach(function(id) {"
                        "var r = document.getElementById(id).getBoundingClientRect(); at[id] = [r.left + r.width / 2, r.top + r.height / 2]; });"
                        "parent.postMessage(at, '*'); });</script></body></html>")
                        .arg(program(QStringLiteral("blank")), program(QStringLiteral("open")),
                             program(QStringLiteral("sandboxed")), a + QStringLiteral("/erp/run?cmd=KUNDE%2010001%20ZEIGEN")));
    });
    m_shared->setWebBase(a);
    {
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[vozuCommandURLs]\ncommand=/erp/run?\n");
    }
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    // The client's own layouts (the browser window's) come from the demo's client folder.
    glob::session()->setClientDir(s3String(m_dir.filePath(QStringLiteral("demo/client"))));
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000)) << qPrintable(g_traced);
    const QString start = a + QStringLiteral("/start.html");
    ASSERT_TRUE(shows(page, start));
    EXPECT_EQ(shownThroughControl(overview->findBrowser()), native());
    ASSERT_TRUE(waitFor([&] { return evaluate(page->page(), QStringLiteral("window.framed !== undefined")).toBool(); }, 30000))
        << "the frame's page loaded";
    ASSERT_TRUE(painted(page));
    const auto inFrame = [&](const char* element) { return shownInFrame(page, element); };
    // The windows beside the overview: an opened browser window, a box.
    const auto otherWindows = [&] {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* frame = dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)); frame && frame != overview->aktFrame() && w->isVisible())
                windows.append(w);
        return windows;
    };

    const QString redirected = QStringLiteral("the page (a server's redirect) may not run client commands");
    const struct
    {
        const char* row;
        bool framed;
        // Empty: the program runs; else what the trace says of the refusal.
        QString refusal;
    } cases[] = {
        {"ownLink", false, {}},
        {"link", false, redirected},
        {"erp", false, redirected},
        {"script", false, redirected},
        {"chain", false, redirected},
        {"form", false, redirected},
        {"ownRedirect", false, redirected},
        {"ownScript", false, {}},
        {"ownForm", false, {}},
        {"ownBlank", false, {}},
        {"ownOpen", false, {}},
        {"blank", true, QStringLiteral("the page %1 may not run client commands").arg(s3OriginText(QUrl(b)))},
        {"open", true, QStringLiteral("the page %1 may not run client commands").arg(s3OriginText(QUrl(b)))},
        {"pattern", true, QStringLiteral(" may not run client commands: %1/erp/run?").arg(a)},
        {"sandboxed", true, QStringLiteral("the page (an opaque origin) may not run client commands")},
        {"blankRedirect", false, redirected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        g_traced.clear();
        ASSERT_TRUE(shows(page, start));
        const QPoint at = c.framed ? inFrame(c.row) : centreOf(page, c.row);
        ASSERT_TRUE(clickAt(page, at)) << at.x() << "," << at.y();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return QFile::exists(made(QLatin1String(c.row))); }, 30000)) << qPrintable(g_traced);
        } else {
            EXPECT_TRUE(waitFor([&] { return g_traced.contains(c.refusal); }, 20000)) << qPrintable(g_traced);
            EXPECT_FALSE(QFile::exists(made(QLatin1String(c.row)))) << qPrintable(g_traced);
        }
        EXPECT_TRUE(waitFor([&] { return otherWindows().isEmpty(); }, 10000)) << "no window stays behind";
        for (const QPointer<QWidget>& w : otherWindows())
            if (w)
                delete dynamic_cast<s3DocWindow*>(s3IWidgetOf(w));
    }
    EXPECT_EQ(s3ConnectionList::openConnectionCount(), 1) << "the redirect's command reached no server";

    // A page that has come is the document shown while its pictures still load: its own link runs.
    const QString slow = a + QStringLiteral("/slow.html");
    page->load(QUrl(slow));
    ASSERT_TRUE(heldOnce([&] {
        return page->url().toString() == slow &&
               evaluate(page->page(), QStringLiteral("document.getElementById('slowLink') != null")).toBool();
    },
                         30000));
    ASSERT_TRUE(painted(page));
    g_traced.clear();
    ASSERT_TRUE(clickAt(page, centreOf(page, "slowLink")));
    EXPECT_TRUE(waitFor([&] { return QFile::exists(made(QStringLiteral("slowLink"))); }, 30000)) << qPrintable(g_traced);
}

TEST_P(StartPage, DownloadsAreSavedCancelledAndGoOnWhenTheirDialogCloses)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000));
    ASSERT_TRUE(shows(page, address("/start.html")));
    ASSERT_TRUE(painted(page));
    const QString folder = m_dir.filePath(QStringLiteral("downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));

    // A small file: saved where the clerk says; the dialog then offers to open it.
    const QString prices = QDir(folder).filePath(QStringLiteral("preise.csv"));
    const QPoint pricelist = centreOf(page, "pricelist");
    const QPoint catalogue = centreOf(page, "catalogue");
    auto seen = answerLaterFileDialog(prices);
    ASSERT_TRUE(clickAt(page, pricelist));
    ASSERT_TRUE(waitFor([&] { return seen->done; }, 30000));
    s3DocWindow* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = downloadDialog()) != nullptr; }, 30000));
    auto* model = qobject_cast<s3DownloadDialogEventModel*>(dialog->eventModel());
    ASSERT_TRUE(waitFor([&] { return model->screenContext().contains(QStringLiteral("ok")); }, 30000));
    ASSERT_NE(model->progressBar(), nullptr) << "the clerk sees the progress in either look";
    EXPECT_TRUE(model->progressBar()->isVisible());
    EXPECT_EQ(model->progressBar()->value(), 100);
    EXPECT_EQ(readAll(prices), readAll(sourcePath("data/demo/web/files/preisliste.csv")));
    EXPECT_TRUE(widgetNamed(dialog, QStringLiteral("openFile"))->isVisible());
    EXPECT_FALSE(widgetNamed(dialog, QStringLiteral("ID_CANCEL"))->isVisible());
    screenshot(dialog, native() ? "download-done.native.png" : "download-done.qt.png");
    delete dialog;

    // A slow one whose dialog is closed: the file still arrives whole.
    const QString whole = QDir(folder).filePath(QStringLiteral("katalog.bin"));
    seen = answerLaterFileDialog(whole);
    ASSERT_TRUE(clickAt(page, catalogue));
    ASSERT_TRUE(waitFor([&] { return seen->done && (dialog = downloadDialog()) != nullptr; }, 30000));
    QPointer<QWebEngineDownloadItem> item(qobject_cast<s3DownloadDialogEventModel*>(dialog->eventModel())->download());
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(item->state(), QWebEngineDownloadItem::DownloadInProgress);
    QPointer<s3DocWindow> closing(dialog);
    ASSERT_TRUE(activeWindowOf(shownWidget(dialog)));
    QTest::keyClick(inputWidget(dialog), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return closing.isNull() || !closing->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return !item.isNull() && item->state() == QWebEngineDownloadItem::DownloadCompleted; }, 60000));
    EXPECT_EQ(QFileInfo(whole).size(), 524288);

    // The same file again, at a crawl, cancelled in its dialog: while it runs
    // only Cancel is offered, and once cancelled nothing stays.
    const QString cancelled = QDir(folder).filePath(QStringLiteral("abgebrochen.bin"));
    evaluate(page->page(), QStringLiteral("document.getElementById('catalogue').href += '0'"));
    seen = answerLaterFileDialog(cancelled);
    ASSERT_TRUE(clickAt(page, catalogue));
    ASSERT_TRUE(waitFor([&] { return seen->done && (dialog = downloadDialog()) != nullptr; }, 30000));
    item = qobject_cast<s3DownloadDialogEventModel*>(dialog->eventModel())->download();
    ASSERT_EQ(item->state(), QWebEngineDownloadItem::DownloadInProgress);
    EXPECT_TRUE(widgetNamed(dialog, QStringLiteral("ID_CANCEL"))->isVisible());
    EXPECT_FALSE(widgetNamed(dialog, QStringLiteral("openFile"))->isVisible());
    EXPECT_LT(qobject_cast<s3DownloadDialogEventModel*>(dialog->eventModel())->progressBar()->value(), 100);
    screenshot(dialog, native() ? "download-running.native.png" : "download-running.qt.png");
    closing = dialog;
    ASSERT_TRUE(clickNamed(dialog, QStringLiteral("ID_CANCEL")));
    ASSERT_TRUE(waitFor([&] { return !item.isNull() && item->state() == QWebEngineDownloadItem::DownloadCancelled; }));
    EXPECT_TRUE(waitFor([&] { return closing.isNull() || !closing->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(cancelled); }));
}

TEST_P(StartPage, ScrollingALongPageAddsNoElementToIt)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000));
    ASSERT_TRUE(shows(page, address("/start.html")));
    ASSERT_TRUE(click(page, "long"));
    ASSERT_TRUE(shows(page, address("/long.html")));
    const QString count = QStringLiteral("document.getElementsByTagName('style').length");
    QScrollBar* bar = page->findChild<QScrollBar*>(QStringLiteral("webVerticalScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(waitFor([&] { return bar->isVisible() && evaluate(page->page(), count).toInt() == 1; }, 10000))
        << "the overlaid bar shows, and the page has the one style element of its bars";
    // A person pages down with the bar, and scrolls with the wheel over the page.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
    QWidget* content = page->focusProxy();
    for (int i = 0; i < 6; ++i) {
        QWheelEvent wheel(QPointF(50, 50), QPointF(content->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(content, &wheel);
    }
    ASSERT_TRUE(waitFor([&] { return page->page()->scrollPosition().y() > 500 && bar->value() > 500; }, 10000))
        << page->page()->scrollPosition().y();
    EXPECT_EQ(evaluate(page->page(), count).toInt(), 1);
    EXPECT_EQ(evaluate(page->page(), QStringLiteral("document.querySelectorAll('#vozugui-scrollbar-style').length")).toInt(), 1);
}

// A page that asks for a device hears "no" at once unless the permission
// questions are switched on (it would otherwise wait for ever), and Ctrl with
// the wheel over the page zooms it in steps of ten per cent.
TEST_P(StartPage, APermissionRequestIsAnsweredAndCtrlWheelZooms)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr);
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000));
    ASSERT_TRUE(shows(page, address("/start.html")));
    evaluate(page->page(), QStringLiteral("window.geo = 'waiting'; navigator.geolocation.getCurrentPosition("
                                          "function() { window.geo = 'granted'; },"
                                          "function(e) { window.geo = 'error ' + e.code; }); 0"));
    EXPECT_TRUE(waitFor([&] { return evaluate(page->page(), QStringLiteral("window.geo")) != QVariant(QStringLiteral("waiting")); },
                        10000));
    EXPECT_EQ(evaluate(page->page(), QStringLiteral("window.geo")).toString(), QStringLiteral("error 1"))
        << "permission denied";

    struct Case
    {
        int delta;
        double zoom;
    };
    const Case cases[] = {{120, 1.1}, {120, 1.2}, {-120, 1.1}, {-120, 1.0}};
    QWidget* content = page->focusProxy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        QWheelEvent wheel(QPointF(50, 50), QPointF(content->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, c.delta),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(content, &wheel);
        EXPECT_NEAR(page->zoomFactor(), c.zoom, 0.001);
    }
    EXPECT_EQ(page->page()->scrollPosition().y(), 0) << "a zooming wheel does not scroll";
}

// Alt and a menu's letter open that menu with the focus in the start page, as
// they do with the focus in the tree, in both looks: in the native look the
// page's keys reach the window's menu bar as a control's would.
TEST_P(StartPage, AltAndAMenusLetterOpenItsMenuFromThePage)
{
    ASSERT_TRUE(s3SetLanguage(s3String("E"), s3String()));
    commandOverviewEventModel* overview = logIn({QStringLiteral("E")});
    ASSERT_NE(overview, nullptr);
    QWebEngineView* page = nullptr;
    ASSERT_TRUE(waitFor([&] { return (page = view(overview)) != nullptr; }, 30000)) << qPrintable(g_traced);
    ASSERT_TRUE(shows(page, address("/E/start.html")));
    ASSERT_TRUE(painted(page));
    s3Menu* bar = overview->aktFrame()->windowMenu();
    ASSERT_NE(bar, nullptr);
    for (const char* menu : {"&File", "&Edit", "&View"}) {
        SCOPED_TRACE(menu);
        // The clerk clicks into the page, where the focus then is.
        ASSERT_TRUE(clickAt(page, QPoint(page->width() - 20, page->height() - 20)));
        ASSERT_TRUE(waitFor([&] { return page->focusProxy() && page->focusProxy()->hasFocus(); })) << "the page has the focus";
        const Qt::Key letter = Qt::Key(QChar(QLatin1Char(menu[1])).toUpper().unicode());
        QString opened;
        const QByteArray picture = QStringLiteral("startpage-alt-%1.%2.png")
                                       .arg(QString::fromLatin1(menu + 1).toLower(), native() ? QStringLiteral("native") : QStringLiteral("qt"))
                                       .toLatin1();
        if (native()) {
            int position = -1;
            for (int i = 0; i < bar->itemCount(); ++i)
                if (bar->itemText(i) == QLatin1String(menu))
                    position = i;
            ASSERT_GE(position, 0);
            const HMENU wanted = GetSubMenu(s3CastToMenuWin(bar)->handle(), position);
            SetMenuLoopHook([&] {
                opened = OpenPopupMenu() == wanted ? QString::fromLatin1(menu) : QStringLiteral("another menu");
                if (QWidget* shown = MenuWidget(OpenPopupMenu()); shown && QTest::qWaitForWindowExposed(shown))
                    screenshot(overview->aktFrame(), picture.constData());
                for (int i = 0; i < 2; ++i)
                    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                                    Qt::Key_Escape);
            });
            QTest::keyClick(page->focusProxy(), letter, Qt::AltModifier);
            waitFor([&] { return !opened.isEmpty(); }, 3000);
            SetMenuLoopHook(nullptr);
        } else {
            QTest::keyClick(page->focusProxy(), letter, Qt::AltModifier);
            QMenu* popup = nullptr;
            waitFor([&] { return (popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 3000);
            if (popup != nullptr && QTest::qWaitForWindowExposed(popup)) {
                screenshot(overview->aktFrame(), picture.constData());
                opened = popup->title();
                popup->close();
            }
        }
        EXPECT_EQ(opened, QString::fromLatin1(menu)) << "Alt+" << menu[1] << " opens the menu";
    }
}
