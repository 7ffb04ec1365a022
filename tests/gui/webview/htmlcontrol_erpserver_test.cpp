// The HTML control in a browser pane of both looks over real pages of the
// stand-in server's web folder: the host loads a page through the control,
// the page's window is subclassed when it has come, a link goes through the
// pane's navigation filter first (a taken link never loads), keys typed in
// the page reach the host window (Tab stays in the page), and the pane's end
// takes the control and the page's windows along.
#include "frame_support.h"
#include "webpage_support.h"
#include "widget_support.h"

#include "s3htmlcontrol.h"
#include "s3webengineview.h"
#include "widget/browser/s3browser.h"
#include "widget/browser/s3browsercontainer.h"
#include "widget/browser/s3subclassiexplorer.h"

#include <core/s3testflagset.h>

#include <platform/qtwindow.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<UINT, WPARAM>> g_hostKeys;
WNDPROC g_hostProc = nullptr;

LRESULT recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
        g_hostKeys.emplace_back(message, wParam);
    return CallWindowProcW(g_hostProc, hwnd, message, wParam, lParam);
}

class HtmlControl : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        m_pages.begin();
        m_lookFlag = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        write("page1.html", "<html><head><title>Umsatz je Monat</title></head><body style='font:16px sans-serif'>"
                            "<h2>Umsatz je Monat</h2><p><a id='next' href='page2.html'>Weiter</a> "
                            "<a id='taken' href='taken.html'>Genommen</a></p>"
                            "<input id='field' value=''></body></html>");
        write("page2.html", "<html><head><title>Zweite Seite</title></head><body>Zwei</body></html>");
        write("taken.html", "<html><body>never shown</body></html>");
        ASSERT_TRUE(m_pages.serve(&m_shared, m_dir.path()));
        m_frame = makeBoundFrame(GetParam(), new RecordingModel, QRect(100, 100, 640, 420));
        m_pane = new s3Browser(m_frame);
        m_pane->setGeometry(QRect(10, 10, 600, 360));
        m_pane->show();
        m_pane->setNavigationFilter([this](const QUrl& url, bool) {
            m_filtered << url.path();
            return url.path() == QLatin1String("/taken.html");
        });
    }
    void TearDown() override
    {
        delete m_frame.data();
        m_pages.end();
        glob::testFlags()->remove(m_lookFlag);
    }
    void write(const char* name, const char* text)
    {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString address(const char* name) const { return m_pages.address("/") + QLatin1String(name); }
    bool shows(s3WebEngineView* view, const QString& url)
    {
        return waitFor([&] {
            return view->url().toString() == url &&
                   evaluate(view->page(), QStringLiteral("document.readyState")) == QVariant(QStringLiteral("complete"));
        },
                       60000);
    }
    void click(s3WebEngineView* view, const char* id)
    {
        const QVariantList at = evaluate(view->page(), QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                                      ".getBoundingClientRect();return [r.left+4,r.top+4];})()")
                                                           .arg(QLatin1String(id)))
                                    .toList();
        ASSERT_EQ(at.size(), 2);
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(at[0].toInt(), at[1].toInt()));
    }

    int m_lookFlag = 0;
    QTemporaryDir m_dir;
    erpShared m_shared;
    TestWebPages m_pages;
    QPointer<s3DocWindow> m_frame;
    s3Browser* m_pane = nullptr;
    QStringList m_filtered;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, HtmlControl, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(HtmlControl, ShowsARealPageFollowsItsLinksAndHandsItsKeysToTheHost)
{
    s3BrowserContainer* host = m_pane->ensureBrowserContainer();
    ASSERT_NE(host, nullptr);
    auto* control = dynamic_cast<s3HtmlControl*>(host->webBrowser());
    ASSERT_NE(control, nullptr);
    s3WebEngineView* view = control->view();
    ASSERT_TRUE(host->openUrl(address("page1.html")));
    ASSERT_TRUE(shows(view, address("page1.html")));
    EXPECT_TRUE(waitFor([&] { return s3IExplorerSubClassMap()->contains(control->serverWindow()); }))
        << "the page's window is subclassed once the page has come";
    EXPECT_EQ(view->geometry(), QRect(0, 0, 600, 360)) << "the page fills the pane";
    screenshot(m_frame, GetParam() == Look::Native ? "htmlcontrol_page_native.png" : "htmlcontrol_page_qt.png");

    // A link the pane takes never loads; any other link does.
    click(view, "taken");
    ASSERT_TRUE(waitFor([&] { return m_filtered.contains(QStringLiteral("/taken.html")); }));
    click(view, "next");
    ASSERT_TRUE(shows(view, address("page2.html")));
    QVariant location;
    ASSERT_EQ(control->getProperty(QStringLiteral("LocationURL"), &location), S_OK);
    EXPECT_EQ(location.toString(), address("page2.html"));
    host->back();
    ASSERT_TRUE(shows(view, address("page1.html")));

    // Keys typed in the page reach the host window; Tab stays in the page.
    g_hostProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host->hostWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordingProc)));
    g_hostKeys.clear();
    evaluate(view->page(), QStringLiteral("document.getElementById('field').focus()"));
    QWidget* typed = view->focusProxy() ? view->focusProxy() : view;
    typed->setFocus();
    QTest::keyClick(typed, Qt::Key_K);
    QTest::keyClick(typed, Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] {
        return evaluate(view->page(), QStringLiteral("document.getElementById('field').value")) == QVariant("k");
    })) << "the page still gets its keys";
    EXPECT_EQ(g_hostKeys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'K'}}));
    SetWindowLongPtrW(host->hostWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_hostProc));

    const HWND server = control->serverWindow();
    delete m_frame.data();
    EXPECT_FALSE(IsWindow(server));
    EXPECT_FALSE(s3IExplorerSubClassMap()->contains(server));
}

TEST_P(HtmlControl, TabInThePageMovesOnByOneField)
{
    write("form.html", "<html><body><input id='a'><input id='b'><input id='c'><input id='d'></body></html>");
    s3BrowserContainer* host = m_pane->ensureBrowserContainer();
    ASSERT_NE(host, nullptr);
    auto* control = dynamic_cast<s3HtmlControl*>(host->webBrowser());
    ASSERT_NE(control, nullptr);
    s3WebEngineView* view = control->view();
    ASSERT_TRUE(host->openUrl(address("form.html")));
    ASSERT_TRUE(shows(view, address("form.html")));
    ASSERT_TRUE(waitFor([&] { return s3IExplorerSubClassMap()->contains(control->serverWindow()); }));
    click(view, "a");
    auto focused = [&] { return evaluate(view->page(), QStringLiteral("document.activeElement.id")).toString(); };
    ASSERT_TRUE(waitFor([&] { return focused() == QLatin1String("a"); }));
    QWidget* typed = view->focusProxy() ? view->focusProxy() : view;
    // The page's window sees each Tab once, whatever windows lie round it.
    PageTabCounter pageTabs(control->serverWindow());
    // Each Tab, and each Shift+Tab, is offered once: one field on or back.
    const struct
    {
        Qt::KeyboardModifiers modifiers;
        const char* lands;
    } steps[] = {{Qt::NoModifier, "b"}, {Qt::NoModifier, "c"}, {Qt::ShiftModifier, "b"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.lands);
        QTest::keyClick(typed, step.modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, step.modifiers);
        EXPECT_TRUE(waitFor([&] { return focused() == QLatin1String(step.lands); })) << focused().toStdString();
        QTest::qWait(150); // a second Tab, if one came, lands by now
        EXPECT_EQ(focused(), QLatin1String(step.lands));
    }
    EXPECT_EQ(pageTabs.tabs(), 3) << "one key-down per Tab";
}

TEST_P(HtmlControl, TheWebViewLibraryTakesBackTheBrowserClassAnotherControlGaveUp)
{
    // Another control held the class and gave it up (a stand-in of a test, a
    // plug-in): the next registration of the web view library makes the
    // panes' control the HTML control again.
    s3ComRegisterClass(s3WebBrowserClassId(), s3ComFactory());
    m_pages.begin();
    s3BrowserContainer* host = m_pane->ensureBrowserContainer();
    ASSERT_NE(host, nullptr);
    EXPECT_NE(dynamic_cast<s3HtmlControl*>(host->webBrowser()), nullptr);
}
