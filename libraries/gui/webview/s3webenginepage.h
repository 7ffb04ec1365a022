#pragma once

// The page behind every web engine view: what happens when it wants to
// navigate (the link goes to the pane's URL handlers first; a link of the
// client's own schemes once its request names the document that started it,
// s3clientlinkschemes.h), open a window,
// authenticate, use a device, go full screen, download a file or show a
// script dialog, and how it follows load, title, address and crash reports.
// A script's dialog names the page's host, so that no page can pass for the
// client's own boxes; a device or location request is answered at once.
#include "model/s3childinfo.h"

#include <core/s3string.h>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <QWebEnginePage>
#include <QWebEngineSettings>

class QAuthenticator;
class QWebEngineUrlRequestInfo;
class s3PageRequests;
class QWebEngineDownloadItem;
class QWebEngineFullScreenRequest;
class s3Browser;
#include "s3webenginedevelopertools.h"

class s3WebEnginePage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit s3WebEnginePage(QWidget* view);
    ~s3WebEnginePage() override;

    // The pane the page shows in; the HTML control's host names it for its page.
    s3Browser* browser() const { return m_browser; }
    // A control that shows the page in a host of its own answers the page's
    // navigations (false: not loaded) and new windows (the new window's page,
    // null: none) itself, instead of a pane.
    // Redirected: the navigation may be a server's redirect (s3LinkSource).
    using NavigationHook = std::function<bool(const QUrl& url, NavigationType type, bool mainFrame, bool redirected)>;
    void setNavigationHook(NavigationHook hook) { m_navigationHook = std::move(hook); }
    using NewWindowHook = std::function<QWebEnginePage*()>;
    void setNewWindowHook(NewWindowHook hook) { m_newWindowHook = std::move(hook); }
    // Such a control also answers the links of the client's own schemes,
    // which reach it with the origin of the document that started them.
    using LinkHook = std::function<void(const QUrl& url, bool mainFrame, const QUrl& initiator, bool redirected)>;
    void setLinkHook(LinkHook hook) { m_linkHook = std::move(hook); }
    // An address as traces show it: without its query on a page whose
    // addresses carry secrets (the single sign-on page).
    QString tracedUrl(const QUrl& url) const;
    bool testAttribute(QWebEngineSettings::WebAttribute attribute) const;
    void setAttribute(QWebEngineSettings::WebAttribute attribute, bool on);
    void setTitleTracking(bool on);
    void setBrowser(s3Browser* pane) { m_browser = pane; }
    // Keeps every request of the page out of the engine's disk cache, for a
    // page whose addresses and redirects carry secrets (single sign-on's
    // state, nonce and code); its cookies stay the profile's.
    void keepRequestsOffDisk();
    // A request of the page, as its interceptor sees it: a link of the
    // client's own schemes that the page let go on is followed now, with the
    // origin of the document that started it.
    void requestStarted(const QWebEngineUrlRequestInfo& info);
    // Scrolls the page to the position, rounded to whole pixels.
    void scrollTo(const QPointF& position);
    void showCrashPage();
    bool isCrashPage() const;
    bool isErrorPage() const { return m_errorPage; }
    // Asks for the target of a download and starts or cancels it.
    void saveAs(QWebEngineDownloadItem* item);
    s3WebEngineDeveloperTools* developerTools() const { return m_developerTools.data(); }
    // Whether the page holds the screen since it asked for it (Escape leaves it).
    bool isFullScreen() const { return m_fullScreen; }

    void triggerAction(WebAction action, bool checked = false) override;

    // The page whose view had the focus last: it takes a download that no
    // page of its own claims.
    static s3WebEnginePage* lastActive();
    void setActive();

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // The web engine trusts only the system's authorities; the client's
    // "sslCaCertificates" setting adds a site's own, for a chain that
    // verifies against them and names the host. Every other certificate error
    // is refused, and when it is the page's own address its pane hears why.
    bool certificateError(const QWebEngineCertificateError& error) override;

private:
    void slotLinkHovered(const QString& url);
    void slotUrlChanged(const QUrl& url);
    void slotTitleChanged(const QString& title);
    void slotFeaturePermissionRequested(const QUrl& origin, Feature feature);
    void slotFullScreenRequested(QWebEngineFullScreenRequest request);
    void slotAuthenticationRequired(const QUrl& requestUrl, QAuthenticator* authenticator);
    void slotLoadFinished(bool ok);
    void slotRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void slotDownloadRequested(QWebEngineDownloadItem* item);
    void openDeveloperTools();
    // The title of a script's dialog: the page's host.
    s3String dialogTitle(const QUrl& securityOrigin) const;
    // Whether the navigation is a page's link of the client's own schemes,
    // which goes on to the page's request interceptor to be followed there.
    bool startsClientLink(const QUrl& url, NavigationType type) const;
    // Whether the main frame's navigation to a web address is under way and
    // its page has not come: a link it reaches now is a server's redirect, or
    // cannot be told from one (a page's own script navigates from the document
    // shown).
    bool mainFrameUnderWay() const;
    void followLink(const QUrl& url, const QUrl& initiator, bool mainFrame, bool redirected);
    // A window opened for a link of the client's own schemes alone would stay
    // empty: it goes once the link is followed or refused.
    void closeEmptyWindow();
    // The window createWindow opens: the control's host's, or a browser window.
    QWebEnginePage* openWindow();

    s3Browser* m_browser = nullptr;
    // Where the page itself is going (the last navigation of its main frame).
    QUrl m_mainFrameTarget;
    // The web address the main frame is loading, until it has loaded or
    // failed, and the address the page showed when that navigation began.
    QUrl m_mainFrameLoading;
    QUrl m_shownBeforeLoading;
    // That navigation moves in the page's history.
    bool m_historyMove = false;
    // Opened as a new window, and no document loaded in it yet.
    bool m_openedEmpty = false;
    // The page whose link or script opened this one's window.
    QPointer<s3WebEnginePage> m_opener;
    NavigationHook m_navigationHook;
    NewWindowHook m_newWindowHook;
    LinkHook m_linkHook;
    // The links of the client's schemes let go on, with what the page saw of
    // each, until the interceptor sees their requests.
    struct StartedLink
    {
        QUrl url;
        bool mainFrame;
        bool redirected;
    };
    QList<StartedLink> m_startedLinks;
    s3PageRequests* m_requests = nullptr;
    QPointer<s3WebEngineDeveloperTools> m_developerTools;
    bool m_errorPage = false;
    bool m_fullScreen = false;
    QMetaObject::Connection m_titleConnection;
};
