#pragma once

// The web engine view a browser pane shows: a Qt WebEngine view that is a
// widget of the system (its page, event filter, input handler and overlaid
// scroll bars come with it), the one-time set-up of the default web profile
// and its request interceptor, and the page commands the pane forwards: load,
// web actions by name, edit operations, zoom, find, page set-up, print,
// preview, save, reload, view source and page information. A view that shows
// the empty page stays hidden until a real page has loaded.
#include "model/s3childinfo.h"
#include "widget/browser/s3browserview.h"
#include "widget/s3widget.h"

#include <QList>

#include <functional>
#include <mutex>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

class QPrinter;
class s3FindReplaceBar;

extern template class s3Widget<s3WebViewKind>;

// Gives requests to the business application server's dashboard and REST
// paths the session's bearer token (s3RequestGetsBearerToken); the value is
// never traced. It runs on the engine's network thread, so no request waits
// for the main thread: it reads the server's address from its own copy, which
// the main thread renews with every web view, and the token under the
// session's lock.
class s3WebEngineUrlRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    void setBusinessAppServerUrl(const s3String& url);

private:
    std::mutex m_mutex;
    s3String m_businessAppServerUrl;
};

class s3WebEngineView : public s3Widget<s3WebViewKind>, public s3BrowserView
{
    Q_OBJECT
public:
    // The view of a browser pane (its widget-interface parent).
    explicit s3WebEngineView(s3IWidget* browserPane);
    ~s3WebEngineView() override;

    // The default profile's storage, languages, user agent and interceptor,
    // once per process.
    static void initialize();

    s3IWidget* viewWidget() override { return this; }
    void setChildInfo(const s3ChildInfo& info) override;
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    void setTitleTracking(bool on) override;
    void setOwnerPane(s3Browser* pane) override;
    bool openUrl(const s3String& url) override;
    QUrl currentUrl() const override { return url(); }

    bool triggerWebAction(const s3String& name) override;
    bool isEditOperationEnabled(int op) override;
    void performEditOperation(int op) override;
    int zoomFactorPercent() const;
    void setZoomFactorPercent(int percent) override;
    void changeZoomFactorPercent(int delta);
    void showZoomFactorToolTip();
    void find() override;
    void pageSetup() override;
    void print() override;
    void printPreview() override;
    void savePage() override;
    void back() override;
    void forward() override;
    void stop() override;
    void reload(bool bypassCache) override;
    void viewSource() override;
    void showPageInfo() override;
    void showInternetOptions() override;
    bool runScript(const QString& script, std::function<void(const QVariant&)> done) override;

private:
    QString tracedUrl(const QString& text) const;
    void slotLoadFinished(bool ok);
    void slotFind(const QString& text, QTextDocument::FindFlags flags);

    s3FindReplaceBar* m_findReplaceBar = nullptr;
    s3ChildInfo m_childInfo;
    QPrinter* m_printer = nullptr;
    // A print of the page runs (the page prints one job at a time); what waits for its end.
    bool m_printing = false;
    QList<std::function<void()>> m_afterPrint;
};

// Makes web views available through s3MakeWebView, and the HTML free-text
// screen's editor page over them through s3MakeHtmlEditorBridge.
void s3RegisterWebView();
