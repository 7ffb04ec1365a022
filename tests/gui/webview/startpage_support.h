#pragma once

// A clerk logged in to the stand-in server, whose web pages come over HTTP
// on loopback, with the command overview and its browser pane in either look;
// and a person's view of a page: what it shows, where an element is, a click.
#include "overview_support.h"
#include "htmleditor_support.h"

#include "commands/commandovervieweventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/s3webviewmaker.h"
#include "s3webengineview.h"

#include <erpserver.h>
#include <erpweb.h>

#include <QTest>
#include <QWebEngineView>

#include <functional>
#include <memory>

// Waits until the condition has held once: a condition that asks the page
// runs the event loop, and may not hold when asked again (the page moved on).
inline bool heldOnce(const std::function<bool()>& condition, int ms)
{
    bool held = false;
    return waitFor([&] { return held = held || condition(); }, ms);
}

class StartPage : public OverviewServerTest
{
protected:
    void SetUp() override
    {
        s3RegisterWebView();
        OverviewServerTest::SetUp();
        if (HasFatalFailure())
            return;
        QString text;
        m_web = std::make_unique<erpWebServer>(m_shared.get(), m_shared->config.webFolder);
        ASSERT_TRUE(m_web->listen(0, &text)) << qPrintable(text);
    }
    void TearDown() override
    {
        OverviewServerTest::TearDown();
        s3SetWebViewMaker(nullptr);
    }

    QWebEngineView* view(commandOverviewEventModel* overview) const
    {
        s3Browser* pane = overview != nullptr ? overview->findBrowser() : nullptr;
        return pane != nullptr && pane->browserView() != nullptr ? qobject_cast<QWebEngineView*>(pane->browserView()->qWidget())
                                                                 : nullptr;
    }

    // Waits until the view shows the page of that address, laid out.
    bool shows(QWebEngineView* v, const QString& address)
    {
        // The address changes when the page is asked for; the document when it has come.
        return v != nullptr && heldOnce([&] {
                   return v->url().toString() == address &&
                          evaluate(v->page(), QStringLiteral("document.readyState == 'complete' ? document.URL : ''")) ==
                              QVariant(address);
               }, 60000);
    }

    // Where the page shows the element with that id; (-1, -1) for nowhere.
    QPoint centreOf(QWebEngineView* v, const char* id)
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
    // A person's click there.
    bool clickAt(QWebEngineView* v, const QPoint& at)
    {
        QWidget* target = v->focusProxy();
        if (at.x() < 0 || target == nullptr)
            return false;
        v->window()->activateWindow();
        QTest::mouseMove(target, at);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        return true;
    }
    // Waits until the page has put a frame on the screen: input sent before
    // that may find no page to land on.
    bool painted(QWebEngineView* v)
    {
        evaluate(v->page(), QStringLiteral("window.s3Painted=false;requestAnimationFrame(function(){"
                                           "requestAnimationFrame(function(){window.s3Painted=true;});})"));
        return heldOnce([&] { return evaluate(v->page(), QStringLiteral("window.s3Painted===true")).toBool(); }, 60000);
    }
    // A person's click on the element with that id, once the page shows;
    // done once the page heard it (the element counted it, or the page moved on).
    bool click(QWebEngineView* v, const char* id)
    {
        if (!painted(v))
            return false;
        evaluate(v->page(), QStringLiteral("(function(){window.s3Clicks=0;document.getElementById('%1')"
                                           ".addEventListener('click',function(){window.s3Clicks++;});})()")
                                .arg(QLatin1String(id)));
        const QUrl before = v->url();
        return clickAt(v, centreOf(v, id)) &&
               heldOnce([&] { return v->url() != before || evaluate(v->page(), QStringLiteral("window.s3Clicks||0")).toInt() > 0; },
                        60000);
    }

    QString address(const char* path) const { return m_web->baseUrl() + QLatin1String(path); }

    std::unique_ptr<erpWebServer> m_web;
};

