// The demo server's news screen in both looks: its browser pane shows the
// page the server names (in the native look through the HTML control in its
// host window below the pane, in the Qt look in a web view of the pane), a
// person's click on a link opens the linked page, and each Tab in the page
// moves the focus by one link, also through the control's subclassed window.
#include "record_screen_support.h"
#include "webpage_support.h"

#include "widget/browser/s3browser.h"
#include "widget/browser/s3browsercontainer.h"
#include "widget/browser/s3subclassiexplorer.h"

#include <platform/qtwindow.h>

#include <QApplication>

#include <optional>

namespace {

QString className(HWND hwnd)
{
    wchar_t name[64] = {};
    return QString::fromWCharArray(name, GetClassNameW(hwnd, name, 64));
}

class NewsScreen : public RecordScreenTest
{
protected:
    void SetUp() override
    {
        m_pages.begin();
        RecordScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_pages.serve(m_shared.get(), m_shared->config.webFolder));
    }
    void TearDown() override
    {
        RecordScreenTest::TearDown();
        m_pages.end();
    }
    QString address(const char* path) const { return m_pages.address(path); }

    TestWebPages m_pages;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, NewsScreen, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(NewsScreen, ThePageShowsInTheLooksViewALinkClickOpensTheNextAndTabMovesByOneLink)
{
    const bool native = GetParam() == Look::Native;
    Session* session = nullptr;
    dbEventModel* screen = open("NEUIGKEITEN", &session);
    ASSERT_NE(screen, nullptr);
    auto* pane = dynamic_cast<s3Browser*>(field(screen, "seitenBrowser"));
    ASSERT_NE(pane, nullptr);
    QWebEngineView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return pane->browserView() != nullptr && (view = qobject_cast<QWebEngineView*>(pane->browserView()->qWidget()));
    }));
    ASSERT_TRUE(pageShows(view, address("/news.html"))) << qPrintable(view->url().toString());

    // The native pane's page lives in the control's windows below the host
    // window; the Qt pane holds its web view itself.
    s3BrowserContainer* host = pane->browserContainer();
    ASSERT_EQ(host != nullptr, native);
    if (native) {
        ASSERT_NE(host->webBrowser(), nullptr);
        const HWND server = WindowFromQWidget(view->parentWidget());
        EXPECT_EQ(className(server), QStringLiteral("Internet Explorer_Server"));
        EXPECT_TRUE(QWidgetFromWindow(host->hostWindow())->isAncestorOf(view));
        EXPECT_EQ(pane->url(), QUrl(address("/news.html")));
        EXPECT_TRUE(waitFor([&] { return s3IExplorerSubClassMap()->contains(server); }))
            << "the page's window is subclassed once the page has come";
    } else {
        EXPECT_EQ(view, pane->hosted());
    }
    EXPECT_EQ(view->size(), pane->size()) << "the page fills the pane";
    picture(screen, native ? "news-screen.native.png" : "news-screen.qt.png");

    // A person's click on the link opens the page it names, in the same pane.
    ASSERT_TRUE(pageClick(view, "back"));
    ASSERT_TRUE(pageShows(view, address("/start.html")));
    EXPECT_EQ(pane->url(), QUrl(address("/start.html")));

    // Each Tab moves the focus one link on, Shift+Tab one back: the page's
    // window sees each key once.
    // A click at the top of the page, before its first link, puts the page's focus there
    // (once the page has a frame: a click before it finds no page to land on).
    ASSERT_TRUE(pagePainted(view));
    ASSERT_TRUE(pageClickAt(view, QPoint(10, 10)));
    auto focused = [&] { return evaluate(view->page(), QStringLiteral("document.activeElement.id")).toString(); };
    const HWND server = WindowFromQWidget(view->parentWidget());
    std::optional<PageTabCounter> pageTabs;
    if (native)
        pageTabs.emplace(server);
    const struct
    {
        bool back;
        const char* lands;
    } steps[] = {{false, "customer"}, {false, "orders"}, {false, "news"}, {true, "orders"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.lands);
        QWidget* typed = QApplication::focusWidget();
        ASSERT_NE(typed, nullptr);
        QTest::keyClick(typed, step.back ? Qt::Key_Backtab : Qt::Key_Tab, step.back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_TRUE(waitFor([&] { return focused() == QLatin1String(step.lands); })) << focused().toStdString();
        // A second Tab, had one been sent, would have moved on by the time the page answers again.
        EXPECT_EQ(evaluate(view->page(), QStringLiteral("document.activeElement.id")).toString(),
                  QLatin1String(step.lands));
    }
    if (native) {
        EXPECT_EQ(pageTabs->tabs(), 4) << "one key-down per Tab";
    }
    pageTabs.reset();

    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameEventsOn(); }));
    ASSERT_TRUE(click(screen, "FileAbort"));
    EXPECT_TRUE(commandDone(session)) << "closing the screen ends the command";
}
