/*
 * Runs one web page and decides where its navigations, new windows, downloads and questions go. A
 * navigation first meets acceptNavigationRequest; a client link is let through so that its request
 * reaches s3PageRequests with the document that started it, and followLink then hands it on from
 * the event loop. Other addresses go to the hook or the pane, and to the engine if neither takes
 * them. Navigation leaves state behind, such as m_mainFrameLoading, m_openedEmpty and the error
 * page setting, which slotLoadFinished settles. Dialogs, downloads and the inspector hang on the
 * engine's signals and overrides.
 */
#include "s3webenginepage.h"

#include "s3clientlinkschemes.h"
#include "s3downloaddialog.h"
#include "s3webenginedevelopertools.h"

#include "commands/s3pageorigin.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "dialog/s3windowopeners.h"
#include "dialog/simpleeventmodel.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "gdi/s3webfontreader.h"
#include "layout/s3layouttext.h"
#include "model/s3eventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/browser/s3webpagerules.h"
#include "widget/filedialog/s3filedialog.h"
#include "zapp/zframewinex.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <socket/socket.h>

#include <QAuthenticator>
#include <QSslCertificate>
#include <QSslError>
#include <QWebEngineCertificateError>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadItem>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QSplitter>

namespace {

void trace(const char* function, const s3String& values)
{
    if (glob::testFlag(121))
        s3TestausProxy::instance()->write(s3Literal("s3WebEnginePage::%1()%2").arg(QLatin1String(function), values),
                                          true);
}

s3String keys(std::initializer_list<std::pair<const char*, QVariant>> pairs)
{
    s3String text;
    for (const auto& pair : pairs)
        text += s3Literal(" ") + s3FormatKeyValue(s3String(QString::fromLatin1(pair.first)), pair.second);
    return text;
}

// Shared by the pages of the process. The guarded pointer turns null when its page is deleted, so
// lastActive() can answer null.
QPointer<s3WebEnginePage> g_lastActive;

const s3String& crashTemplate()
{
    static const s3String text = [] {
        QFile file(QStringLiteral(":/browser/browsercrash.html"));
        return file.open(QIODevice::ReadOnly) ? s3String(QString::fromUtf8(file.readAll())) : s3String();
    }();
    return text;
}

// Filled by showCrashPage and reused by later crash pages. While it is empty, the next crash tries
// to draw the picture again.
s3String& crashImage()
{
    static s3String image;
    return image;
}

} // namespace

namespace {
// "If-Range" without "Range" is ignored by every server (RFC 9110, 13.1.5),
// and the engine's HTTP cache neither reads nor writes a request that has it.
void keepOffDisk(QWebEngineUrlRequestInfo& info)
{
    info.setHttpHeader(QByteArrayLiteral("If-Range"), QByteArrayLiteral("\"winvyx-uncached\""));
}
} // namespace

// Sees every request of its page, on the main thread.
class s3PageRequests : public QWebEngineUrlRequestInterceptor
{
public:
    explicit s3PageRequests(s3WebEnginePage* page) : QWebEngineUrlRequestInterceptor(page), m_page(page) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (offDisk)
            keepOffDisk(info);
        m_page->requestStarted(info);
    }
    bool offDisk = false;

private:
    s3WebEnginePage* m_page;
};

s3WebEnginePage::s3WebEnginePage(QWidget* view) : QWebEnginePage(view)
{
    m_requests = new s3PageRequests(this);
    setUrlRequestInterceptor(m_requests);
    // The pane is looked up once, here: directly above the view, or through the widget interface
    // where the Qt parent is not the pane. Moving the view into the inspector's splitter later
    // does not lose it. If neither way finds a pane, m_browser stays null.
    if (view != nullptr)
        m_browser = dynamic_cast<s3Browser*>(view->parentWidget());
    if (m_browser == nullptr && view != nullptr)
        if (auto* widget = dynamic_cast<s3IWidget*>(view))
            m_browser = dynamic_cast<s3Browser*>(widget->parentIWidget());
    connect(this, &QWebEnginePage::linkHovered, this, &s3WebEnginePage::slotLinkHovered);
    connect(this, &QWebEnginePage::urlChanged, this, &s3WebEnginePage::slotUrlChanged);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &s3WebEnginePage::slotFeaturePermissionRequested);
    connect(this, &QWebEnginePage::fullScreenRequested, this, &s3WebEnginePage::slotFullScreenRequested);
    connect(this, &QWebEnginePage::authenticationRequired, this, &s3WebEnginePage::slotAuthenticationRequired);
    connect(this, &QWebEnginePage::loadFinished, this, &s3WebEnginePage::slotLoadFinished);
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &s3WebEnginePage::slotRenderProcessTerminated);
    // The signal belongs to the profile, so pages that share it hear the same download;
    // slotDownloadRequested picks the one that takes it.
    connect(profile(), &QWebEngineProfile::downloadRequested, this, &s3WebEnginePage::slotDownloadRequested);
    if (QWebEngineSettings* s = settings()) {
        // The client's pages need no plug-ins; the PDF viewer is a setting of its own.
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
        // The engine has full screen off by default; without this line slotFullScreenRequested
        // would have nothing to answer.
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        // A page may start another program's protocol only when the person clicks a link.
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    }
}

// Works from the next request on, so it has to be called before the first load if nothing of the
// page is to reach the cache.
void s3WebEnginePage::keepRequestsOffDisk()
{
    m_requests->offDisk = true;
}

s3WebEnginePage::~s3WebEnginePage()
{
    // Detached before the QObject base deletes m_requests as a child, so the engine is not left
    // with a pointer to it.
    setUrlRequestInterceptor(nullptr);
    // Tools in a window of their own go with their page; tools below the page go with the pane.
    if (!m_developerTools.isNull() && m_developerTools->isWindow())
        delete m_developerTools.data();
}

s3WebEnginePage* s3WebEnginePage::lastActive()
{
    return g_lastActive.data();
}

void s3WebEnginePage::setActive()
{
    g_lastActive = this;
}

bool s3WebEnginePage::testAttribute(QWebEngineSettings::WebAttribute attribute) const
{
    return settings() != nullptr && settings()->testAttribute(attribute);
}

void s3WebEnginePage::setAttribute(QWebEngineSettings::WebAttribute attribute, bool on)
{
    if (settings() != nullptr)
        settings()->setAttribute(attribute, on);
}

void s3WebEnginePage::setTitleTracking(bool on)
{
    // Dropping the old connection first keeps a repeated call with true from handling a title
    // twice; with false the drop is the whole work.
    disconnect(m_titleConnection);
    if (on)
        m_titleConnection = connect(this, &QWebEnginePage::titleChanged, this, &s3WebEnginePage::slotTitleChanged);
}

void s3WebEnginePage::scrollTo(const QPointF& position)
{
    // Rounded to whole pixels: (10.6, 200.2) becomes window.scrollTo(11, 200).
    const QPoint p = position.toPoint();
    runJavaScript(QStringLiteral("window.scrollTo(%1, %2)").arg(p.x()).arg(p.y()), 1);
}

// Tells whether a navigation is to be followed from its request instead of at once. Where a
// navigation hook is set, a link hook must be set as well; otherwise there must be a pane to
// handle the address. Without such a receiver the link is judged like any other address.
bool s3WebEnginePage::startsClientLink(const QUrl& url, NavigationType type) const
{
    // A typed address is the client's own load, judged at once as the server's.
    return type != NavigationTypeTyped && s3IsClientLinkScheme(url) && (m_navigationHook ? bool(m_linkHook) : browser() != nullptr);
}

namespace {

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// Tells a redirect from a new navigation. With A shown and B accepted, the current history entry
// is still A, so a main-frame navigation to C counts as a redirect; once the entry is B, a click
// on a link to C does not.
bool s3WebEnginePage::mainFrameUnderWay() const
{
    if (m_mainFrameLoading.isEmpty())
        return false;
    // The page of another address has come once the history holds it, though
    // its pictures may still load; at the address shown before, the history
    // cannot tell the new page from the old one.
    const QWebEngineHistory* pages = history();
    // Leans towards yes where the history cannot decide: no history at all, a move through it, or
    // a fresh load of the address already shown.
    return pages == nullptr || m_historyMove || m_mainFrameLoading == m_shownBeforeLoading ||
           pages->currentItem().url() != m_mainFrameLoading;
}

// Returns true for what the engine may load and for client links, which must get as far as their
// request; false where the hook or the pane refused or took the address. The redirect is worked
// out before m_mainFrameLoading is replaced, as it depends on the old value. m_mainFrameTarget is
// set even for an address that is then refused.
bool s3WebEnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // A new window's page takes over the contents the engine made for it,
    // which do not have the page's request interceptor yet.
    if (m_openedEmpty)
        setUrlRequestInterceptor(m_requests);
    if (isMainFrame)
        m_mainFrameTarget = url;
    // A typed address is the client's own new load, never a redirect.
    const bool redirected = isMainFrame && type != NavigationTypeTyped && mainFrameUnderWay();
    bool accepted = true;
    bool goesOn = false;
    if (m_navigationHook) {
        goesOn = startsClientLink(url, type);
        if (!goesOn)
            accepted = m_navigationHook(url, type, isMainFrame, redirected);
    } else if (browser() != nullptr) {
        // Neither the address nor the shown page tells which document started
        // the navigation: a frame of another origin may have.
        s3LinkSource source;
        // A new window shows no page yet: the address it goes to is none.
        source.page = m_openedEmpty ? QUrl() : this->url();
        source.mainFrame = isMainFrame;
        source.clientLoad = type == NavigationTypeTyped;
        source.redirected = redirected;
        // The filter comes first and applies to client links as well. startsClientLink is then
        // settled inside the condition, so handleUrl is called here only for addresses that
        // followLink will not bring to it later; otherwise one click could be handled twice.
        if (browser()->filterNavigation(url, isMainFrame))
            accepted = false;
        else if (!(goesOn = startsClientLink(url, type)) &&
                 browser()->handleUrl(QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded)), url.query(), source))
            accepted = false;
    }
    if (goesOn) {
        // Its request names the document that started it; then the scheme's
        // handler ends it, and the page stays as it is.
        m_startedLinks.append({url, isMainFrame, redirected});
        // A link whose request does not come would stay in the list; at the seventeenth entry the
        // oldest is dropped.
        while (m_startedLinks.size() > 16)
            m_startedLinks.removeFirst();
        // A request that its handler ends without a page counts as a failed load. With the error
        // page off the shown page stays, and slotLoadFinished turns the setting on again.
        if (isMainFrame)
            setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    } else if (accepted) {
        accepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        if (accepted && isMainFrame && isWebAddress(url)) {
            // In a redirect chain with A shown, the step to B stores A as the page shown before.
            // At the step to C the load is still under way, so A is kept and only
            // m_mainFrameLoading changes.
            if (!mainFrameUnderWay()) {
                m_shownBeforeLoading = this->url();
                m_historyMove = false;
            }
            // A move in the history makes its entry the current one before its page has come.
            m_historyMove = m_historyMove || type == NavigationTypeBackForward;
            m_mainFrameLoading = url;
        }
    } else {
        setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        // A new window whose only navigation a handler took stays empty.
        if (isMainFrame)
            closeEmptyWindow();
    }
    trace("acceptNavigationRequest", keys({{"url", tracedUrl(url)}, {"type", int(type)}, {"isMainFrame", isMainFrame}, {"accepted", accepted}, {"followedOnRequest", goesOn}, {"redirected", redirected}}));
    return accepted;
}

// Finds the started link that a request belongs to and passes it on with its initiator, which
// acceptNavigationRequest is not told. Requests other than those of a main frame or subframe leave
// at once, as does any request while no link is waiting.
void s3WebEnginePage::requestStarted(const QWebEngineUrlRequestInfo& info)
{
    const QWebEngineUrlRequestInfo::ResourceType kind = info.resourceType();
    if (m_startedLinks.isEmpty() || (kind != QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                                     kind != QWebEngineUrlRequestInfo::ResourceTypeSubFrame))
        return;
    const QUrl url = info.requestUrl();
    const bool mainFrame = kind == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // Paired by address and frame: where one of the links so paired came
    // through a redirect, the request may be that one.
    int found = -1;
    // The loop runs through all matches, though only the oldest is removed. With a plain entry and
    // a redirected one for the same address and frame, the first request already counts as
    // redirected, as the two cannot be told apart.
    bool redirected = false;
    for (int i = 0; i < m_startedLinks.size(); ++i) {
        const StartedLink& link = m_startedLinks.at(i);
        if (link.url != url || link.mainFrame != mainFrame)
            continue;
        if (found < 0)
            found = i;
        redirected = redirected || link.redirected;
    }
    if (found < 0)
        return;
    m_startedLinks.removeAt(found);
    // Copied out, since info belongs to the engine's call and may be gone when the queued one
    // runs.
    const QUrl initiator = info.initiator();
    // Later: the engine waits for its interceptor, and a command may open windows.
    QMetaObject::invokeMethod(
        this, [this, url, initiator, mainFrame, redirected] { followLink(url, initiator, mainFrame, redirected); },
        Qt::QueuedConnection);
}

void s3WebEnginePage::followLink(const QUrl& url, const QUrl& initiator, bool mainFrame, bool redirected)
{
    trace("followLink", keys({{"url", tracedUrl(url)}, {"initiator", initiator.toString()}, {"mainFrame", mainFrame}, {"redirected", redirected}}));
    // A link into a new window is followed as in the window it came from,
    // whose boxes and windows it may open; the new window would stay empty.
    s3WebEnginePage* page = mainFrame && m_openedEmpty && !m_opener.isNull() ? m_opener.data() : this;
    // Hook, pane and address are taken from the chosen page, so a link out of an empty new window
    // is judged against the page its opener shows.
    if (page->m_linkHook) {
        page->m_linkHook(url, mainFrame, initiator, redirected);
    } else if (page->browser() != nullptr) {
        s3LinkSource source = s3StartedLinkSource(initiator, page->url(), mainFrame);
        source.redirected = redirected;
        page->browser()->handleUrl(QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded)), url.query(), source);
    }
    // Acts on this page, not the chosen one: the window that stayed empty is closed, not its
    // opener.
    if (mainFrame)
        closeEmptyWindow();
}

void s3WebEnginePage::closeEmptyWindow()
{
    if (!m_openedEmpty)
        return;
    // Cleared at once, so a second call before the queued close finds nothing to do.
    m_openedEmpty = false;
    trace("closeEmptyWindow", s3String());
    // Later: the engine may be inside its own call.
    QPointer<s3Browser> pane(browser());
    // Two guards: the call is dropped if this page is deleted first, and the pane is tested again
    // when it runs, as it may have gone on its own.
    QMetaObject::invokeMethod(
        this,
        [pane] {
            if (s3DocWindow* frame = pane.isNull() ? nullptr : s3DocWindowOfWidget(pane.data()))
                frame->tryClose();
        },
        Qt::QueuedConnection);
}

// Answers whether the load may go on despite the error. Only an unknown authority can be accepted,
// and only if the engine lets the error be overridden and s3SocketAddedCaTrusts agrees for this
// chain and host; an expired certificate or a wrong host name is refused.
bool s3WebEnginePage::certificateError(const QWebEngineCertificateError& error)
{
    const QUrl url = error.url();
    const s3String host = url.host();
    s3String why;
    const bool trusted = error.error() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
                         error.isOverridable() && s3SocketAddedCaTrusts(error.certificateChain(), host, &why);
    // The reason is empty when the conditions above stopped before the authority check, or when
    // that check gave none.
    if (!trusted && why.isEmpty()) {
        // The engine's own reason, in the client's words where Qt sees it too.
        const QList<QSslError> errors = QSslCertificate::verify(error.certificateChain(), host);
        why = errors.isEmpty() ? s3GetMessageText(10458).arg(host, error.errorDescription()) : s3TlsErrorsText(host, errors);
    }
    // Written whatever the flags, as a refused link is.
    glob::traceLine(s3Literal("s3WebEnginePage::certificateError() %1 %2 (error %3): %4")
                        .arg(trusted ? QStringLiteral("accepted") : QStringLiteral("refused"), tracedUrl(url))
                        .arg(int(error.error()))
                        .arg(trusted ? s3String(s3Literal("an authority of sslCaCertificates")) : why));
    // A refusal at the origin the main frame was heading for is shown in the pane; one for content
    // from another origin is just logged, so the page around it stays.
    if (!trusted && s3OriginText(url) == s3OriginText(m_mainFrameTarget)) {
        // Later: the engine is still inside its own call.
        QPointer<s3Browser> pane(m_browser);
        QMetaObject::invokeMethod(
            this, [pane, why] {
                if (!pane.isNull())
                    pane->loadRefused(why);
            },
            Qt::QueuedConnection);
    }
    return trusted;
}

// Marks the opened page as empty and remembers its opener, so that acceptNavigationRequest and
// followLink can treat its first navigation as one that began here. A null page tells the engine
// that no window was opened.
QWebEnginePage* s3WebEnginePage::createWindow(WebWindowType)
{
    QWebEnginePage* page = openWindow();
    if (auto* opened = qobject_cast<s3WebEnginePage*>(page)) {
        opened->m_openedEmpty = true;
        opened->m_opener = this;
    }
    return page;
}

QWebEnginePage* s3WebEnginePage::openWindow()
{
    // The hook decides alone: whatever it returns, null included, no browser window is opened
    // here.
    if (m_newWindowHook)
        return m_newWindowHook();
    s3EventModel* model = nullptr;
    s3IWidget* pane = nullptr;
    s3String error;
    if (!s3OpenBrowserWindow(model, pane, error)) {
        s3TestausProxy::instance()->write(s3Literal("s3WebEnginePage::createNewWindow() open_browserWindow() failed, %1")
                                              .arg(s3FormatKeyValue(s3Literal("errorString"), error)));
        return nullptr;
    }
    auto* browser = dynamic_cast<s3Browser*>(pane);
    if (browser == nullptr || !browser->ensureBrowserView() || browser->browserView() == nullptr)
        return nullptr;
    // The view, not the pane's children: in the native look the view lives in the pane's window.
    auto* view = qobject_cast<QWebEngineView*>(browser->browserView()->qWidget());
    return view != nullptr ? view->page() : nullptr;
}

// Falls back to the shown page's host where the asking origin has none, and to an empty title
// where that page has none either, as with about:blank.
s3String s3WebEnginePage::dialogTitle(const QUrl& securityOrigin) const
{
    const QString host = securityOrigin.host().isEmpty() ? url().host() : securityOrigin.host();
    return host.isEmpty() ? s3String() : s3String(host);
}

void s3WebEnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    s3DocWindow* box = s3MessageBox(model, s3Literal("javaScriptAlert"), dialogTitle(securityOrigin), msg, BU_OK,
                                    s3IconForButtonSet(BU_OK), true);
    // Holds the page's script until the box is closed, as alert() has to.
    if (box != nullptr)
        box->waitForFinished();
}

bool s3WebEnginePage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    s3DocWindow* box = s3MessageBox(model, s3Literal("javaScriptConfirm"), dialogTitle(securityOrigin), msg,
                                    BU_OK_CANCEL, s3IconForButtonSet(BU_OK_CANCEL), true);
    if (box == nullptr)
        return false;
    // The model can be deleted while the box is waited for; without an answer the result counts as
    // Cancel.
    QPointer<s3EventModel> answer(box->eventModel());
    box->waitForFinished();
    return !answer.isNull() && s3SimpleDialogResult(answer) == ID_OK;
}

bool s3WebEnginePage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                       QString* result)
{
    if (result == nullptr)
        return false;
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    s3DocWindow* box = s3ReadStringDialog(model, s3Literal("javaScriptPrompt"), dialogTitle(securityOrigin), msg,
                                          defaultValue, 1, 0, 3000, true, true, false, true, false, nullptr);
    if (box == nullptr)
        return false;
    QPointer<s3EventModel> answer(box->eventModel());
    box->waitForFinished();
    s3String text;
    // The result is written only after OK and with a text that could be read. Otherwise it stays
    // untouched, and false makes the script's prompt() return null.
    if (answer.isNull() || s3SimpleDialogResult(answer) != ID_OK || !s3ReadStringDialogModelText(answer, text))
        return false;
    *result = text;
    return true;
}

void s3WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                               int lineNumber, const QString& sourceID)
{
    if (glob::testFlag(505))
        s3TestausProxy::instance()->write(
            s3Literal("s3WebEnginePage::javaScriptConsoleMessage()%1")
                .arg(keys({{"level", int(level)}, {"message", message}, {"lineNumber", lineNumber}, {"sourceID", sourceID}})),
            true);
}

void s3WebEnginePage::triggerAction(WebAction action, bool checked)
{
    // The first inspect request opens the tools and stops here. Once loaded, they send the same
    // action again, and it goes to the engine because m_developerTools is set by then.
    if (action == InspectElement && s3WebEngineDeveloperTools::isEnabled() && m_developerTools.isNull()) {
        openDeveloperTools();
        return;
    }
    QWebEnginePage::triggerAction(action, checked);
}

void s3WebEnginePage::openDeveloperTools()
{
    if (browser() == nullptr || !m_developerTools.isNull())
        return;
    m_developerTools = new s3WebEngineDeveloperTools(this);
    auto* view = qobject_cast<QWidget*>(parent());
    // A splitter left from earlier tools stays in the pane when they close and is used again.
    auto* splitter = qobject_cast<QSplitter*>(browser()->hosted());
    if (splitter == nullptr && view != nullptr && browser()->hosted() == view) {
        // The page above its inspector in the pane.
        browser()->takeHosted();
        // The view has been taken out of the pane before it moves into the splitter, which then
        // becomes the hosted widget in its place. The move to a new parent hides the view, so it
        // has to be shown again.
        splitter = new QSplitter(Qt::Vertical);
        splitter->setChildrenCollapsible(false);
        splitter->addWidget(view);
        browser()->host(splitter);
        view->show();
    }
    if (splitter != nullptr) {
        splitter->addWidget(m_developerTools);
    } else {
        // The HTML control's page fills the control's own windows, which hold
        // nothing beside it: its tools open in a window of their own.
        m_developerTools->setAttribute(Qt::WA_DeleteOnClose);
        m_developerTools->setWindowTitle(s3GetMessageText(7527).remove(QLatin1Char('&')) + s3Literal(" - ") + title());
        const QWidget* shownIn = view != nullptr ? view->window() : nullptr;
        const QRect near = shownIn != nullptr ? shownIn->frameGeometry() : QRect(100, 100, 800, 600);
        // Placed 40 pixels right of and below the window it belongs to, equally wide and two
        // thirds as high, but at least 640 by 400. The fallback of 800 by 600 at 100, 100 gives
        // 800 by 400 at 140, 140.
        m_developerTools->setGeometry(near.left() + 40, near.top() + 40, qMax(640, near.width()), qMax(400, near.height() * 2 / 3));
        m_developerTools->show();
    }
    m_developerTools->start();
}

void s3WebEnginePage::slotFeaturePermissionRequested(const QUrl& origin, Feature feature)
{
    if (glob::testFlag(121))
        s3TestausProxy::instance()->write(s3Literal("s3WebEnginePage::slotFeaturePermissionRequested()%1 feature=%2)")
                                              .arg(keys({{"origin", origin.toString()}}))
                                              .arg(int(feature)),
                                          true);
    // Without the switch the page hears "no" at once instead of waiting for ever.
    if (!glob::testFlag(503)) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
        return;
    }
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    s3DocWindow* box = s3MessageBox(
        model, s3String(), s3Literal("Permission - %1").arg(origin.toString()),
        s3Literal("Would you like to allow %1 for this webpage?").arg(s3PermissionFeatureName(int(feature))),
        BU_YES_NO, s3IconForButtonSet(BU_YES_NO), true);
    // The page waits for an answer, so a box that could not be shown counts as a refusal.
    if (box == nullptr || box->eventModel() == nullptr) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
        return;
    }
    QPointer<s3EventModel> answer(box->eventModel());
    // Unlike the JavaScript boxes this one is not waited for; the answer comes with the finished
    // signal. As this page is the receiver, the call is dropped if the page has been deleted
    // meanwhile.
    connect(answer.data(), &s3EventModel::finished, this, [this, origin, feature, answer] {
        const int result = answer.isNull() ? -1 : s3SimpleDialogResult(answer);
        // Yes grants and No denies; a box closed in another way, or a model already gone, leaves
        // the question undecided.
        const PermissionPolicy policy = result == ID_YES  ? PermissionGrantedByUser
                                        : result == ID_NO ? PermissionDeniedByUser
                                                          : PermissionUnknown;
        QCoreApplication::processEvents();
        setFeaturePermission(origin, feature, policy);
    });
}

void s3WebEnginePage::slotFullScreenRequested(QWebEngineFullScreenRequest request)
{
    trace("slotFullScreenRequested", s3Literal(" toggleOn=%1").arg(s3String::fromBool(request.toggleOn())));
    m_fullScreen = request.toggleOn();
    // The widget that shows the pane: in the native look its window's, not the pane's own Qt side.
    if (browser() != nullptr)
        s3SetFullScreen(browser()->hostWidget(), request.toggleOn());
    request.accept();
}

// Asks for user and password in a dialog built as layout text. The engine reads the authenticator
// when this slot returns, so the dialog has to be waited for here.
void s3WebEnginePage::slotAuthenticationRequired(const QUrl& requestUrl, QAuthenticator* authenticator)
{
    trace("slotAuthenticationRequired", keys({{"url", tracedUrl(requestUrl)}}));
    if (authenticator == nullptr)
        return;
    s3LayoutText t;
    t.add(QStringLiteral("PANE ID 0")).addQuoted(QStringLiteral("NAME"), QString());
    t.add(QStringLiteral(" GRID_LAYOUT 2 FILL_BOTH NOVERTSPACING NOAUTOSCROLL")).endStatement();
    t.add(QStringLiteral("STATIC HSPAN END VINDENT 10"))
        .addQuoted(QStringLiteral("TEXT"), s3GetMessageText(10879).arg(requestUrl.host(QUrl::FullyDecoded)) +
                                               s3Literal("\n") + s3GetMessageText(10882))
        .endStatement();
    t.add(QStringLiteral("STATIC VINDENT 15")).addQuoted(QStringLiteral("TEXT"), s3GetMessageText(10883)).endStatement();
    t.add(QStringLiteral("EDIT DIM 0 1 FILL_HORIZONTAL VINDENT 15")).addQuoted(QStringLiteral("NAME"), QStringLiteral("user"));
    t.endStatement(true);
    t.add(QStringLiteral("STATIC VINDENT 3")).addQuoted(QStringLiteral("TEXT"), s3GetMessageText(685)).endStatement();
    t.add(QStringLiteral("EDIT DIM 0 1 FILL_HORIZONTAL VINDENT 3")).addQuoted(QStringLiteral("NAME"), QStringLiteral("password"));
    t.add(QStringLiteral(" PASSWORD")).endStatement(true);
    t.addNewLine();
    t.add(QStringLiteral("GRIDSPACE VINDENT 10")).endStatement();
    t.add(QStringLiteral("END\n"));
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    s3DocWindow* dialog = s3ReadMultiStringDialog(model, s3Literal("Authentication Dialog"), s3GetMessageText(10884),
                                                  t, true, true, false, nullptr);
    s3String user, password;
    bool given = false;
    if (dialog != nullptr) {
        // The names must be those given to the two EDIT fields in the layout above.
        s3ReadStringDialogTrackField(dialog, s3Literal("user"));
        s3ReadStringDialogTrackField(dialog, s3Literal("password"));
        QPointer<s3DocWindow> window(dialog);
        dialog->waitForFinished();
        given = !window.isNull() && s3ReadStringDialogFieldText(window, s3Literal("user"), user) &&
                s3ReadStringDialogFieldText(window, s3Literal("password"), password);
    }
    // Both fields must have been read from a dialog that still exists. Otherwise an empty
    // authenticator is assigned, which tells the engine to give up the login.
    if (given) {
        authenticator->setUser(user);
        authenticator->setPassword(password);
    } else {
        *authenticator = QAuthenticator();
    }
}

void s3WebEnginePage::slotLoadFinished(bool ok)
{
    // The main frame's navigation has ended: it failed, or its page came (the
    // page shows that address or has moved on from the one shown before); a
    // late report of the page shown before says neither.
    if (!ok || url() == m_mainFrameLoading || url() != m_shownBeforeLoading)
        m_mainFrameLoading.clear();
    // The window shows a page from now on, so a later link that a handler takes no longer closes
    // it.
    if (ok)
        m_openedEmpty = false;
    trace("slotLoadFinished", keys({{"ok", ok}, {"requestedUrl()", tracedUrl(requestedUrl())}, {"url()", tracedUrl(url())}, {"errorPageEnabled", testAttribute(QWebEngineSettings::ErrorPageEnabled)}}));
    // The setting is off after a navigation that was taken or refused on purpose, so this failure
    // is not reported as a broken page. It goes back on for later failures, and the return leaves
    // menus and m_errorPage as they fit the page still shown.
    if (!ok && !testAttribute(QWebEngineSettings::ErrorPageEnabled)) {
        setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        return;
    }
    // The crash page itself loads without failure and is therefore recognised by its requested
    // address.
    const bool errorPage = !ok || isCrashPage();
    auto* view = qobject_cast<QWidget*>(parent());
    // Menus are touched only when the state changes: two failures in a row do the work once, and
    // the next good page undoes it.
    if (errorPage == m_errorPage || view == nullptr)
        return;
    view->setContextMenuPolicy(errorPage ? Qt::NoContextMenu : Qt::CustomContextMenu);
    if (s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr)
        for (const char* name : {"FileSaveAs", "FileProperties", "AnsichtQuelltext"})
            model->setChildReadOnlyByName(s3ChildNameKey{s3String(QString::fromLatin1(name)), false}, errorPage, -1);
    m_errorPage = errorPage;
}

void s3WebEnginePage::slotRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode)
{
    if (status == NormalTerminationStatus && exitCode == 0)
        return;
    trace("slotRenderProcessTerminated",
          keys({{"url", url().toString()}, {"terminationStatus", int(status)}, {"exitCode", exitCode}}));
    showCrashPage();
}

void s3WebEnginePage::showCrashPage()
{
    s3String& image = crashImage();
    if (image.isEmpty() && settings() != nullptr) {
        // The side is twice the default font size: with a size of 16 the icon is drawn at 32 by
        // 32.
        const int side = 2 * settings()->fontSize(QWebEngineSettings::DefaultFontSize);
        const s3Pixmap picture =
            s3WebFontIconPixmap(s3WebFontReader::instance(), s3Literal("aborted"), QColor(255, 0, 0), QSize(side, side));
        if (!picture.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            image = s3Literal("data:image/png;base64,%1").arg(QString::fromLatin1(png.toBase64()));
        }
    }
    const s3String html = s3CrashPageHtml(crashTemplate(), url().toString(), QFont().family(), image,
                                          s3GetMessageText(1463), s3GetMessageText(1470), s3GetMessageText(1490));
    // Not from inside the engine's report; and in no page's origin but its own.
    QMetaObject::invokeMethod(
        this, [this, html] { setHtml(html, QUrl(s3AboutBlankUrl())); }, Qt::QueuedConnection);
}

bool s3WebEnginePage::isCrashPage() const
{
    return s3IsCrashPageUrl(requestedUrl().toString());
}

void s3WebEnginePage::slotLinkHovered(const QString& link)
{
    trace("slotLinkHovered", keys({{"url", tracedUrl(QUrl(link))}}));
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    if (model == nullptr)
        return;
    // An empty link means the mouse has left one; the model's own message is then put back in
    // place of the address.
    if (link.isEmpty())
        model->setStatusMessage(model->statusMessage(), false);
    else
        model->setStatusMessage(link, false);
}

void s3WebEnginePage::slotTitleChanged(const QString& title)
{
    trace("slotTitleChanged", keys({{"title", title}}));
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    if (model != nullptr && model->aktFrame() != nullptr)
        model->aktFrame()->setTitle(title + s3Literal(" - ") + s3GetMessageText(4921));
}

void s3WebEnginePage::slotUrlChanged(const QUrl& address)
{
    trace("slotUrlChanged", keys({{"url", tracedUrl(address)}}));
    s3EventModel* model = browser() != nullptr ? s3GetEventModelOfWidget(browser()) : nullptr;
    if (history() == nullptr || model == nullptr)
        return;
    // The history moves with the address, so both actions are set anew at each change and are
    // read-only where there is no page to go to.
    model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("ViewPrev"), false}, !history()->canGoBack(), -1);
    model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("ViewNext"), false}, !history()->canGoForward(), -1);
}

void s3WebEnginePage::slotDownloadRequested(QWebEngineDownloadItem* item)
{
    if (item == nullptr || parent() == nullptr)
        return;
    // Every page hears every download of the profile: the page that asked
    // takes it; one without such a page goes to the page used last, and failing
    // that to the first that hears it, so that no download is left waiting.
    auto* owner = qobject_cast<s3WebEnginePage*>(item->page());
    s3WebEnginePage* taker = owner != nullptr ? owner : lastActive();
    // With a taker known, this page goes on only if it is the taker. With none, the s3Taken mark
    // decides: the first page to hear finds it unset and sets it below, the second finds it set
    // and leaves.
    if (taker != nullptr ? taker != this : item->property("s3Taken").toBool())
        return;
    item->setProperty("s3Taken", true);
    trace("slotDownloadRequested", keys({{"hasFocus", browser() != nullptr && browser()->hasFocus()}}) +
                                       s3Literal(" view()=%1").arg(s3String::hex(parent())));
    saveAs(item);
}

// Asks for a target, then accepts or cancels the item. Folder and file name have to be set before
// accept(), which starts the transfer.
void s3WebEnginePage::saveAs(QWebEngineDownloadItem* item)
{
    if (item == nullptr)
        return;
    const QString path = QDir(item->downloadDirectory()).filePath(item->downloadFileName());
    trace("saveAs", keys({{"downloadItem -> path()", path}}));
    const bool savesPage = item->savePageFormat() == QWebEngineDownloadItem::CompleteHtmlSaveFormat ||
                           item->savePageFormat() == QWebEngineDownloadItem::MimeHtmlSaveFormat;
    // A page is saved as one HTML file, without the folder of parts or the MHTML archive that the
    // other two formats make.
    if (savesPage)
        item->setSavePageFormat(QWebEngineDownloadItem::SingleHtmlSaveFormat);
    const s3String proposed = s3DownloadProposedPath(path, savesPage);
    trace("saveAs", s3Literal("  ") + keys({{"downloadPath", proposed}}));
    QWidget* parentWidget = browser() != nullptr ? browser()->qWidget() : nullptr;
    const s3String chosen = s3FileDialog::getSaveFileName(parentWidget, s3GetMessageText(3647), true, proposed,
                                                          s3String(), s3String(), s3FileFilterList());
    trace("saveAs", s3Literal("--> %1").arg(keys({{"fileName", chosen}})));
    if (chosen.isEmpty()) {
        item->cancel();
        return;
    }
    const QFileInfo target(chosen);
    item->setDownloadDirectory(target.absolutePath());
    item->setDownloadFileName(target.fileName());
    // Any other format means that a page is being saved; the download dialog is opened for
    // ordinary downloads alone, and before accept(), so that it has the item from the start.
    if (item->savePageFormat() == QWebEngineDownloadItem::UnknownSaveFormat)
        s3OpenDownloadDialog(item);
    item->accept();
}

// The pane decides how an address is written in a trace; without one it is written as it is.
QString s3WebEnginePage::tracedUrl(const QUrl& url) const
{
    return browser() != nullptr ? QString(browser()->tracedUrl(url.toString())) : url.toString();
}
