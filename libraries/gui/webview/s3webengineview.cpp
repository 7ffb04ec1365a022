/*
 * Embeds QWebEngineView as one of the client's widgets and ties it to the client's session,
 * settings, event model and printing. The views work on the engine's default profile, which
 * initialize() sets up once with storage folder, language, user agent and request interceptor; the
 * constructor calls it before it makes the view's own page. Loading runs from openUrl() through
 * the engine to slotLoadFinished(), which shows a view that was hidden for an empty page. Printing
 * and print preview share m_printing and m_afterPrint, so that a preview waits while another job
 * runs. s3RegisterWebView() has to run before the first engine object exists; it hands the rest of
 * the client the functions that make views, pass on cookies and build the HTML editor's bridge.
 */
#include "s3webengineview.h"

#include "s3htmlcontrol.h"

#include "s3clientlinkschemes.h"
#include "s3htmleditorpage.h"
#include "s3inputhandlerwebengineview.h"
#include "s3webenginedevelopertools.h"
#include "s3webengineeventfilter.h"
#include "s3webenginepage.h"
#include "s3webengineviewscrollbar.h"

#include "dialog/s3windowopeners.h"
#include "frame/s3docwindow.h"
#include "model/login/s3businessappserverconnector.h"
#include "model/s3eventmodel.h"
#include "s3startvalues.h"
#include "widget/browser/s3browser.h"
#include "widget/browser/s3webpagerules.h"
#include "widget/edit/s3findreplacebar.h"
#include "widget/s3webviewmaker.h"
#include "widget/s3widgetimpl.h"

#include <core/s3appidentity.h>
#include <core/s3language.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolTip>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

#include <functional>
#include <memory>
#include <utility>

// Explicit instantiation: the base template's members are compiled here for this kind of widget.
template class s3Widget<s3WebViewKind>;

namespace {

// Set by the first initialize(); keeps the profile from being set up a second time.
bool g_initialized = false;

// The printer that pageSetup() and print() both use, so that a paper size or margin set in the one
// holds for the other. It is made at first use and lives until the program ends.
QPrinter* sharedPrinter()
{
    static QPrinter* printer = new QPrinter(QPrinterInfo::defaultPrinter(), QPrinter::ScreenResolution);
    return printer;
}

} // namespace

void s3WebEngineUrlRequestInterceptor::setBusinessAppServerUrl(const s3String& url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_businessAppServerUrl = url;
}

void s3WebEngineUrlRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    s3String server;
    {
        // The lock covers just the copy of the address; the checks and the token lookup below work
        // on the copy without holding it.
        std::lock_guard<std::mutex> lock(m_mutex);
        server = m_businessAppServerUrl;
    }
    // A request to any address that does not qualify for the token leaves here unchanged, so the
    // session's token is not sent along with it.
    if (!s3RequestGetsBearerToken(info.requestUrl(), server))
        return;
    const s3String token = glob::session()->accessToken();
    // Without a token the request goes out with no header at all, rather than with a bare "Bearer
    // ".
    if (token.isEmpty())
        return;
    // The trace says that the header is set, but not its value: the token must not get into a
    // trace file.
    if (glob::testFlag(121) || glob::testFlag(314))
        glob::traceLine(s3Literal("s3WebEngineUrlRequestInterceptor::interceptRequest() authorizationHeader=(set)"));
    info.setHttpHeader(QByteArrayLiteral("Authorization"), s3Literal("Bearer %1").arg(token).toLatin1());
}

namespace {
// One interceptor for the whole program. It is never deleted, because the profile does not own it
// and calls it for as long as requests are made.
s3WebEngineUrlRequestInterceptor* interceptor()
{
    static auto* made = new s3WebEngineUrlRequestInterceptor;
    return made;
}
} // namespace

// Called by each view's constructor and before cookies are stored, so it must bear repeated calls:
// the first two steps run every time, the profile's setup once.
void s3WebEngineView::initialize()
{
    s3WebEngineDeveloperTools::init();
    // Stands before the g_initialized test so that a later call passes on the session's current
    // server address.
    interceptor()->setBusinessAppServerUrl(glob::session()->businessAppServerUrl());
    if (g_initialized)
        return;
    g_initialized = true;
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    if (profile == nullptr)
        return;
    s3Settings local(5, s3Literal("General"));
    if (local.isLoaded()) {
        // The engine's folder lies beside the local settings file: for settings in
        // /home/u/client/local.ini it is /home/u/client/browser_v3. Cookies and other stored data
        // share it with the cache.
        const QString folder = QFileInfo(local.fileName()).absolutePath() + QStringLiteral("/browser_v3");
        if (glob::testFlag(121))
            glob::traceLine(s3Literal("s3WebEngineView::initialize() defaultProfile -> persistentStoragePath()=%1 "
                                      "defaultProfile -> cachePath()=%2")
                                .arg(profile->persistentStoragePath(), profile->cachePath()));
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(folder);
        if (glob::testFlag(121))
            glob::traceLine(s3Literal("   --> persistentStoragePath=%1 cachePath=%2").arg(folder, folder));
    } else {
        glob::traceLine(s3Literal("Datei mit den lokalen Einstellungen nicht gefunden: %1").arg(local.errorString()));
        glob::traceLine(s3Literal("Fuer die Einstellungen von QWebEngine wird das Default-Verzeichnis verwendet: %1")
                            .arg(profile->persistentStoragePath()));
    }
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineView::initialize() defaultProfile -> httpAcceptLanguage()=%1   --> %2")
                            .arg(profile->httpAcceptLanguage(), s3CurrentLocaleName()));
    profile->setHttpAcceptLanguage(s3CurrentLocaleName());
    // Appends to the engine's own user agent, which is why it may run just once: a second pass
    // would append the client's name and version again.
    profile->setHttpUserAgent(profile->httpUserAgent() + s3Literal(" vozu-ERP-GUI/") + s3ClientVersion());
    profile->setUrlRequestInterceptor(interceptor());
    s3InstallClientLinkSchemeHandler(profile);
}

// The order matters at the start: initialize() gives the default profile its folders and
// interceptor before the page is made that works on it.
s3WebEngineView::s3WebEngineView(s3IWidget* browserPane) : s3Widget<s3WebViewKind>(browserPane)
{
    initialize();
    new s3WebEngineEventFilter(this);
    setPage(new s3WebEnginePage(this));
    setFocusPolicy(Qt::StrongFocus);
    // The handler gets the address of m_childInfo, not a copy. setChildInfo() assigns into the
    // same member, so that address stays good for the life of the view.
    new s3InputHandlerWebEngineView(this, &m_childInfo);
    if (!glob::testFlag(507))
        new s3WebEngineViewScrollBarManager(this);
    connect(this, &QWebEngineView::loadFinished, this, &s3WebEngineView::slotLoadFinished);
    show();
}

// The event model holds a registration for this view, which has to go before the view does. The
// preview's printer is no QObject and has no parent to delete it; it is null if no preview was
// ever opened.
s3WebEngineView::~s3WebEngineView()
{
    if (m_childInfo.m_eventModel != nullptr)
        m_childInfo.m_eventModel->unregisterWidget(this, m_childInfo);
    delete m_printer;
}

// Moves the view's registration from the old info to the new one. The old one is withdrawn before
// m_childInfo is overwritten, since afterwards the model and data it was made with are lost.
void s3WebEngineView::setChildInfo(const s3ChildInfo& info)
{
    if (m_childInfo.m_eventModel != nullptr)
        m_childInfo.m_eventModel->unregisterWidget(this, m_childInfo);
    m_childInfo = info;
    // The copied info may describe another widget, a menu or a column: these fields are reset so
    // that it stands for this view alone. It has to happen before the registration below.
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = -1;
    m_childInfo.m_columnIndex = -1;
    if (m_childInfo.m_eventModel != nullptr)
        m_childInfo.m_eventModel->registerWidget(this, m_childInfo);
    setObjectName(m_childInfo.m_name);
}

void s3WebEngineView::setOwnerPane(s3Browser* pane)
{
    if (auto* webPage = qobject_cast<s3WebEnginePage*>(page()))
        webPage->setBrowser(pane);
    // The HTML control's view acts in the pane's window: the commands of its
    // context menu and its focus reports go there.
    setParentIWidget(pane);
}

void s3WebEngineView::setTitleTracking(bool on)
{
    if (auto* webPage = qobject_cast<s3WebEnginePage*>(page()))
        webPage->setTitleTracking(on);
}

// The page decides what a trace may show of an address. With a page of another type the text comes
// back as it is.
QString s3WebEngineView::tracedUrl(const QString& text) const
{
    auto* webPage = qobject_cast<s3WebEnginePage*>(page());
    return webPage != nullptr ? webPage->tracedUrl(QUrl(text)) : text;
}

bool s3WebEngineView::openUrl(const s3String& text)
{
    const QUrl address = QUrl::fromUserInput(text);
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineView::openUrl() url=%1, isValid=%2")
                            .arg(tracedUrl(text), s3String::fromBool(QUrl(text, QUrl::TolerantMode).isValid())));
    if (!address.isValid())
        return false;
    // A pane that catches a redirect holds the single sign-on page.
    auto* webPage = qobject_cast<s3WebEnginePage*>(page());
    // Has to come before load(), or the first request, whose address may already carry secrets,
    // could still reach the disk cache.
    if (webPage != nullptr && webPage->browser() != nullptr && webPage->browser()->hasNavigationFilter())
        webPage->keepRequestsOffDisk();
    // An empty page is hidden instead of shown as a blank area; slotLoadFinished() brings the view
    // back once another address has loaded. The disabled feature named here keeps the view
    // visible.
    if (!isHidden() && address == QUrl(s3AboutBlankUrl()) &&
        !glob::disabledFeatures()->contains(s3Literal("s3WebEngineViewHideEmptyPage")))
        hide();
    load(address);
    return true;
}

void s3WebEngineView::slotLoadFinished(bool ok)
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineView::slotLoadFinished() %1 %2")
                            .arg(s3FormatKeyValue(s3Literal("url()"), tracedUrl(url().toString())), s3FormatKeyValue(s3Literal("ok"), ok)));
    // Does not look at ok: after a failed load the view must appear too, or the user would see
    // nothing of the failure.
    if (isHidden() && url() != QUrl(s3AboutBlankUrl()))
        show();
}

// True means that the name is known, not that the action had an effect; a negative number from the
// lookup stands for an unknown name.
bool s3WebEngineView::triggerWebAction(const s3String& name)
{
    const int action = s3WebActionByName(name);
    if (action < 0)
        return false;
    triggerPageAction(QWebEnginePage::WebAction(action));
    return true;
}

// Reports every operation as enabled; performEditOperation() then passes over those that have no
// web action.
bool s3WebEngineView::isEditOperationEnabled(int)
{
    return true;
}

void s3WebEngineView::performEditOperation(int op)
{
    const int action = s3WebActionOfEditOperation(op);
    if (action >= 0)
        triggerPageAction(QWebEnginePage::WebAction(action));
}

int s3WebEngineView::zoomFactorPercent() const
{
    return s3ZoomPercentOf(zoomFactor());
}

void s3WebEngineView::setZoomFactorPercent(int percent)
{
    const int bounded = s3BoundedZoomPercent(percent);
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineView::setZoomFactorPercent() zoomFactorPercent=%1").arg(bounded));
    // Divides by 100.0, not 100: 125 becomes 1.25, where whole-number division would give 1.
    setZoomFactor(bounded / 100.0);
}

// Starts from the current zoom in percent and leaves the limits to setZoomFactorPercent(): at 100,
// a delta of -10 gives 90 and so a factor of 0.9.
void s3WebEngineView::changeZoomFactorPercent(int delta)
{
    setZoomFactorPercent(zoomFactorPercent() + delta);
}

void s3WebEngineView::showZoomFactorToolTip()
{
    // The second percent sign has no digit after it and stays as text: 125 shows as "125%".
    const QString text = QStringLiteral("%1%").arg(zoomFactorPercent());
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineView::showZoomFactorToolTip() toolTipText=%1").arg(text));
    QToolTip::showText(mapToGlobal(QPoint(30, 50)), text, nullptr, QRect(), 2000);
}

void s3WebEngineView::find()
{
    // The bar is made and connected at the first search and reused afterwards; connecting on each
    // call would run every search several times. A view outside a document window has nowhere to
    // dock it, and the call does nothing.
    if (m_findReplaceBar == nullptr) {
        s3DocWindow* frame = s3DocWindowOfWidget(this);
        if (frame == nullptr)
            return;
        m_findReplaceBar = s3FindReplaceBar::create(frame, this, 1);
        if (m_findReplaceBar == nullptr)
            return;
        frame->addDockWidget(Qt::BottomDockWidgetArea, m_findReplaceBar);
        connect(m_findReplaceBar, &s3FindReplaceBar::find, this, &s3WebEngineView::slotFind);
        connect(m_findReplaceBar, &s3FindReplaceBar::searchTextChanged, this,
                [this](const QString& text, QTextDocument::FindFlags flags) {
                    // Searching for the empty text ends the previous search and removes its
                    // highlights before the changed text is looked for.
                    findText(QString());
                    slotFind(text, flags);
                });
        // Hiding the bar searches for the empty text, so that no highlights stay on the page.
        connect(m_findReplaceBar, &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (!visible)
                slotFind(QString(), QTextDocument::FindFlags());
        });
    }
    m_findReplaceBar->showFind(selectedText());
}

// Translates the text editor's search flags to the engine's. Just direction and case are carried
// over; a flag such as whole words is dropped.
void s3WebEngineView::slotFind(const QString& text, QTextDocument::FindFlags flags)
{
    QWebEnginePage::FindFlags pageFlags;
    if (flags & QTextDocument::FindBackward)
        pageFlags |= QWebEnginePage::FindBackward;
    if (flags & QTextDocument::FindCaseSensitively)
        pageFlags |= QWebEnginePage::FindCaseSensitively;
    findText(text, pageFlags);
}

// Returns while the dialog is still open. The dialog deletes itself on closing and writes its
// choices to the shared printer, where print() finds them.
void s3WebEngineView::pageSetup()
{
    auto* dialog = new QPageSetupDialog(sharedPrinter(), s3DocWindowOfWidget(this));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void s3WebEngineView::print()
{
    if (page() == nullptr)
        return;
    QPrintDialog dialog(sharedPrinter(), this);
    dialog.setWindowModality(Qt::WindowModal);
    // The page is tested again because exec() runs the event loop, in which the page may have
    // gone.
    if (dialog.exec() != QDialog::Accepted || page() == nullptr)
        return;
    // Set before the job starts: the answer may come at once, and setting the flag after it would
    // leave it on and hold back every later preview.
    m_printing = true;
    // The answer usually comes after this method has returned, when the view may already be
    // deleted.
    QPointer<s3WebEngineView> self(this);
    page()->print(sharedPrinter(), [self](bool) {
        if (self.isNull())
            return;
        self->m_printing = false;
        // The list is emptied before its entries run, so that one added meanwhile waits for the
        // next job instead of changing the list being walked.
        const QList<std::function<void()>> waiting = std::exchange(self->m_afterPrint, {});
        for (const auto& run : waiting)
            run();
    });
}

void s3WebEngineView::printPreview()
{
    if (page() == nullptr)
        return;
    // The preview has a printer of its own, kept from one preview to the next, so its settings do
    // not mix with those of the shared printer.
    if (m_printer == nullptr)
        m_printer = new QPrinter(QPrinter::ScreenResolution);
    auto* dialog = new QPrintPreviewDialog(m_printer, this);
    QPointer<QWebEnginePage> shown(page());
    // Shared by the handler's copies, since it must outlive this method. It marks that this
    // preview is being painted: the event loop below can deliver another paint request for it
    // before the first is through.
    auto painting = std::make_shared<bool>(false);
    QPointer<QPrintPreviewDialog> preview(dialog);
    // Paints the preview afresh from the event loop.
    const auto repaint = [preview] {
        if (!preview.isNull())
            if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
                QMetaObject::invokeMethod(pages, &QPrintPreviewWidget::updatePreview, Qt::QueuedConnection);
    };
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, [this, shown, painting, repaint](QPrinter* printer) {
        if (shown.isNull())
            return;
        // The page prints one job at a time: a request while a print or
        // another preview runs is painted afresh once that one is through.
        if (m_printing || *painting) {
            m_afterPrint.append(repaint);
            return;
        }
        // The preview paints at once: wait for the page's print to finish,
        // unless it answered already (a page that cannot print answers at once).
        *painting = true;
        m_printing = true;
        bool done = false;
        QEventLoop loop;
        shown->print(printer, [&loop, &done](bool) {
            done = true;
            loop.quit();
        });
        // quit() has no effect on a loop that is not running yet. Without this test an answer that
        // came during print() would leave exec() waiting for good.
        if (!done)
            loop.exec();
        *painting = false;
        m_printing = false;
        // Runs after both flags are cleared, so that the held-back repaints find the page free.
        const QList<std::function<void()>> waiting = std::exchange(m_afterPrint, {});
        for (const auto& run : waiting)
            run();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title());
    dialog->setWindowModality(Qt::WindowModal);
    // On its own the dialog opens as small as its tool bar: open it tall
    // enough to read a whole page, within the screen the view is on.
    const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shownOn != nullptr) {
        const QRect free = shownOn->availableGeometry();
        const int height = free.height() * 9 / 10;
        // Nine tenths of the height, and a width of four fifths of that or half the screen,
        // whichever is more, but at most nine tenths of the screen. With 1920 x 1040 free: height
        // 936, width max(748, 960) = 960. With 1080 x 1880: height 1692, and 1353 is cut to 972.
        const int width = qMin(free.width() * 9 / 10, qMax(height * 4 / 5, free.width() / 2));
        dialog->resize(width, height);
        dialog->move(free.center() - QPoint(width / 2, height / 2));
    }
    if (auto* pages = dialog->findChild<QPrintPreviewWidget*>())
        pages->fitInView();
    dialog->show();
}

void s3WebEngineView::savePage()
{
    triggerPageAction(QWebEnginePage::SavePage);
}

void s3WebEngineView::back()
{
    // The class name is needed: a plain back() would call this method again without end. The same
    // holds for forward() and stop().
    QWebEngineView::back();
}

void s3WebEngineView::forward()
{
    QWebEngineView::forward();
}

void s3WebEngineView::stop()
{
    QWebEngineView::stop();
}

void s3WebEngineView::reload(bool bypassCache)
{
    triggerPageAction(bypassCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
}

void s3WebEngineView::viewSource()
{
    const QString address = url().toString();
    // A window that already shows source text does not open another for the source of that source.
    if (address.startsWith(QLatin1String("view-source:")))
        return;
    s3EventModel* model = nullptr;
    s3IWidget* pane = nullptr;
    s3String error;
    if (!s3OpenBrowserWindow(model, pane, error)) {
        glob::traceLine(s3Literal("s3WebEngineView::viewSource() open_browserWindow() failed, %1")
                            .arg(s3FormatKeyValue(s3Literal("errorString"), error)));
        return;
    }
    // In the source window the commands for source view and element inspection are set read-only.
    model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("AnsichtQuelltext"), false}, true, -1);
    model->setChildReadOnlyByName(s3ChildNameKey{s3Literal("InspectElement"), false}, true, -1);
    if (auto* browser = dynamic_cast<s3Browser*>(pane))
        browser->setUrl(s3Literal("view-source:") + address);
}

void s3WebEngineView::showPageInfo()
{
    s3ShowWebPageInfo(this);
}

// True means that the script was handed to the page; its result comes later through done. False
// means that there is no page, and done is then never called.
bool s3WebEngineView::runScript(const QString& script, std::function<void(const QVariant&)> done)
{
    if (page() == nullptr)
        return false;
    page()->runJavaScript(script, [done](const QVariant& result) {
        // The caller may pass an empty function if the result does not matter; calling it would
        // throw.
        if (done)
            done(result);
    });
    return true;
}

void s3WebEngineView::showInternetOptions()
{
    // The system's Internet options are a Windows control panel; this system has none.
    glob::traceLine(s3Literal("s3WebEngineView::showInternetOptions() no Internet options on this system"));
}

// A function of its own outside any namespace, because Q_INIT_RESOURCE cannot be used inside one.
static void s3InitBrowserResources()
{
    Q_INIT_RESOURCE(browser);
}

void s3RegisterWebView()
{
    // Before the first engine object, which the engine's schemes are fixed with.
    if (!s3RegisterClientLinkSchemes())
        glob::traceLine(s3Literal("s3RegisterWebView() the client's link schemes came too late for the browser "
                                  "engine: their links start no local program"));
    s3InitBrowserResources();
    s3HtmlControl::registerClass();
    s3SetWebViewMaker([](s3IWidget* parent) -> s3IWidget* { return new s3WebEngineView(parent); });
    // The business application server's session cookies reach every web view.
    s3SetWebCookieSink([](const QList<QNetworkCookie>& cookies, const QUrl& origin) {
        // Cookies may arrive before the first view is made: the profile must have its storage
        // folder before they are put into its store.
        s3WebEngineView::initialize();
        for (const QNetworkCookie& cookie : cookies)
            QWebEngineProfile::defaultProfile()->cookieStore()->setCookie(cookie, origin);
    });
    s3SetHtmlEditorBridgeMaker([](s3IWidget* view, QObject* parent) -> s3HtmlEditorBridge* {
        // The bridge needs a real engine view. For any other widget the result is null; the view
        // itself must not be null.
        auto* web = qobject_cast<QWebEngineView*>(view->qWidget());
        return web != nullptr ? new s3HtmlEditorPage(web, parent) : nullptr;
    });
}
