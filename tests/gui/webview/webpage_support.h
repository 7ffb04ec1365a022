#pragma once

// What the web page tests share: the browser engine for the test's panes with
// the stand-in server's web folder over HTTP on loopback; a person's view of
// a web page (what it shows, where an element is, a click on it); and a count
// of the Tab keys that reach a page's native window.
#include "htmleditor_support.h"

#include "s3webengineview.h"
#include "widget/browser/s3browser.h"
#include "widget/browser/s3browsercontainer.h"
#include "widget/s3webviewmaker.h"

#include <erpserver.h>
#include <erpweb.h>

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <testsupport.h>

#include <gtest/gtest.h>

#include <QTest>
#include <QWebEngineView>

#include <functional>
#include <memory>

// The browser engine for a fixture's panes: begin() first in SetUp, end()
// last in TearDown; serve() puts a web folder on a free loopback port.
class TestWebPages
{
public:
    void begin() { s3RegisterWebView(); }
    ::testing::AssertionResult serve(erpShared* shared, const QString& folder)
    {
        QString error;
        m_web = std::make_unique<erpWebServer>(shared, folder);
        if (!m_web->listen(0, &error))
            return ::testing::AssertionFailure() << qPrintable(error);
        return ::testing::AssertionSuccess();
    }
    void end()
    {
        m_web.reset();
        s3SetWebViewMaker(nullptr);
    }
    // The served page of that path ("/start.html").
    QString address(const char* path) const { return m_web->baseUrl() + QLatin1String(path); }
    quint16 port() const { return m_web->serverPort(); }

private:
    std::unique_ptr<erpWebServer> m_web;
};

// Whether the pane shows its page through the HTML control: the view lies
// in the control's windows below the host's window (the native look's way).
inline bool shownThroughControl(s3Browser* pane)
{
    s3BrowserContainer* host = pane != nullptr ? pane->browserContainer() : nullptr;
    QWidget* hostWindow = host != nullptr ? QWidgetFromWindow(host->hostWindow()) : nullptr;
    s3IWidget* view = pane->browserView();
    return hostWindow != nullptr && view != nullptr && host->webBrowser() != nullptr &&
           hostWindow->isAncestorOf(view->qWidget());
}

// Counts the Tab key-downs that reach a page's native window, standing in
// front of its window procedure while it lives.
class PageTabCounter
{
public:
    explicit PageTabCounter(HWND window) : m_window(window)
    {
        s_tabs = 0;
        s_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&counting)));
    }
    ~PageTabCounter() { SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_proc)); }
    PageTabCounter(const PageTabCounter&) = delete;
    PageTabCounter& operator=(const PageTabCounter&) = delete;
    int tabs() const { return s_tabs; }

private:
    static LRESULT counting(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_KEYDOWN && wParam == VK_TAB)
            ++s_tabs;
        return CallWindowProcW(s_proc, hwnd, message, wParam, lParam);
    }

    HWND m_window;
    static inline int s_tabs = 0;
    static inline WNDPROC s_proc = nullptr;
};

// Waits until the condition has held once: a condition that asks the page
// runs the event loop, and may not hold when asked again (the page moved on).
inline bool heldOnce(const std::function<bool()>& condition, int ms)
{
    bool held = false;
    return waitFor([&] { return held = held || condition(); }, ms);
}

// Waits until the view shows the page of that address, laid out.
inline bool pageShows(QWebEngineView* v, const QString& address)
{
    // The address changes when the page is asked for; the document when it has come.
    return v != nullptr && heldOnce([&] {
               return v->url().toString() == address &&
                      evaluate(v->page(), QStringLiteral("document.readyState == 'complete' ? document.URL : ''")) ==
                          QVariant(address);
           },
                                    60000);
}

// Where the page shows the element with that id; (-1, -1) for nowhere.
inline QPoint pageCentreOf(QWebEngineView* v, const char* id)
{
    const QVariantList centre =
        evaluate(v->page(), QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                           "return [r.left+r.width/2, r.top+r.height/2];})()")
                                .arg(QLatin1String(id)))
            .toList();
    if (centre.size() != 2)
        return QPoint(-1, -1);
    return QPoint(qRound(centre.at(0).toDouble() * v->zoomFactor()), qRound(centre.at(1).toDouble() * v->zoomFactor()));
}
// Makes the widget's window the active one, as the display server sees it,
// and waits until it is: a click sent before lands in the page, but the
// focus then goes where the window's late activation puts it. The server
// drops a request for a window it cannot focus at that moment (one being
// shown or hidden), so the request is made again while the window is not
// active.
inline bool activeWindowOf(QWidget* w)
{
    QWidget* window = w->window();
    for (int attempt = 0; attempt < 10 && !window->isActiveWindow(); ++attempt) {
        window->activateWindow();
        waitFor([&] { return window->isActiveWindow(); }, 3000);
    }
    return window->isActiveWindow();
}
// A person's click there, into the active window.
inline bool pageClickAt(QWebEngineView* v, const QPoint& at)
{
    QWidget* target = v->focusProxy();
    if (at.x() < 0 || target == nullptr || !activeWindowOf(v))
        return false;
    QTest::mouseMove(target, at);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return true;
}
// Waits until the page has put a frame on the screen: input sent before
// that may find no page to land on.
inline bool pagePainted(QWebEngineView* v)
{
    evaluate(v->page(), QStringLiteral("window.s3Painted=false;requestAnimationFrame(function(){"
                                       "requestAnimationFrame(function(){window.s3Painted=true;});})"));
    return heldOnce([&] { return evaluate(v->page(), QStringLiteral("window.s3Painted===true")).toBool(); }, 60000);
}
// A person's click on the element with that id, once the page shows;
// done once the page heard it (the element counted it, or the page moved on).
inline bool pageClick(QWebEngineView* v, const char* id)
{
    if (!pagePainted(v))
        return false;
    evaluate(v->page(), QStringLiteral("(function(){window.s3Clicks=0;document.getElementById('%1')"
                                       ".addEventListener('click',function(){window.s3Clicks++;});})()")
                            .arg(QLatin1String(id)));
    const QUrl before = v->url();
    return pageClickAt(v, pageCentreOf(v, id)) &&
           heldOnce([&] { return v->url() != before || evaluate(v->page(), QStringLiteral("window.s3Clicks||0")).toInt() > 0; },
                    60000);
}
