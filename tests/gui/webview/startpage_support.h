#pragma once

// A clerk logged in to the stand-in server, whose web pages come over HTTP
// on loopback, with the command overview and its browser pane in either look;
// and a person's view of a page: what it shows, where an element is, a click.
#include "overview_support.h"
#include "htmleditor_support.h"
#include "webpage_support.h"

#include "commands/commandovervieweventmodel.h"
#include "widget/browser/s3browser.h"

#include <QTest>
#include <QWebEngineView>

#include <functional>

class StartPage : public OverviewServerTest
{
protected:
    void SetUp() override
    {
        m_pages.begin();
        OverviewServerTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_pages.serve(m_shared.get(), m_shared->config.webFolder));
    }
    void TearDown() override
    {
        OverviewServerTest::TearDown();
        m_pages.end();
    }

    QWebEngineView* view(commandOverviewEventModel* overview) const
    {
        s3Browser* pane = overview != nullptr ? overview->findBrowser() : nullptr;
        return pane != nullptr && pane->browserView() != nullptr ? qobject_cast<QWebEngineView*>(pane->browserView()->qWidget())
                                                                 : nullptr;
    }

    bool shows(QWebEngineView* v, const QString& address) { return pageShows(v, address); }
    QPoint centreOf(QWebEngineView* v, const char* id) { return pageCentreOf(v, id); }
    bool clickAt(QWebEngineView* v, const QPoint& at) { return pageClickAt(v, at); }
    bool click(QWebEngineView* v, const char* id) { return pageClick(v, id); }
    bool painted(QWebEngineView* v) { return pagePainted(v); }

    QString address(const char* path) const { return m_pages.address(path); }

    TestWebPages m_pages;
};
