/*
 * Runs a pane that shows one web page and makes its view only when an address calls for one. A new
 * address goes into m_nextUrlToLoad. From setUrl and from show and paint events, loadContent
 * either leaves it waiting, starts a delay or goes on to loadContentNow, which hands it to the
 * view and empties the member. An empty m_nextUrlToLoad thus means that nothing waits. m_view
 * points to a web view or to the wrapper round m_container, and the page commands use it without
 * telling the two apart. Links of the page come back through handleUrl, which can turn them into
 * client actions.
 */
#include "widget/browser/s3browser.h"

#include "commands/s3browserurlhandler.h"
#include "commands/s3pageorigin.h"
#include "commands/s3vozuurlparser.h"
#include "dialog/s3messagebox.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "zapp/system.h"
#include "layout/s3buildcontext.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "widget/browser/s3webpagerules.h"
#include "widget/browser/s3browsercontainer.h"
#include "widget/s3webviewmaker.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3messagedictionary.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>

#include <platform/winuser.h>

#include <QLabel>

s3BrowserView::~s3BrowserView() = default;

s3String s3AboutBlankUrl()
{
    return s3Literal("about:blank");
}

int s3WindowLoadDelay()
{
    static const int delay = s3Settings(4, s3Literal("general")).readInt(s3Literal("windowLoadDelay"), 1500);
    return delay;
}

s3Browser::s3Browser(s3IWidget* parent) : s3HostPane(parent)
{
    new s3InputHandlerPane(this);
    // A native pane is shown and painted through its window's messages.
    if (isNativeWindows()) {
        addMessageHandler(this, &s3Browser::paintMessage, WM_PAINT);
        addMessageHandler(this, &s3Browser::paintMessage, WM_SHOWWINDOW);
    }
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Every new pane works with the patterns as they are configured now.
    s3BrowserPatternHandler::instance()->loadPatterns();
}

s3Browser::~s3Browser()
{
    // The control goes before the pane's window, which holds its windows.
    m_view = nullptr;
    // The wrapper's destructor still asks the container for its control, so it has to go first;
    // m_view only points to one of the views and owns nothing.
    m_containerView.reset();
    m_container.reset();
    if (isNativeWindows()) {
        removeMessageHandler(this, &s3Browser::paintMessage, WM_PAINT);
        removeMessageHandler(this, &s3Browser::paintMessage, WM_SHOWWINDOW);
    }
}

s3MessageResult s3Browser::paintMessage(const s3NativeMessage& message)
{
    // After the message: the window is shown, or its paint on the screen, by then.
    const bool painted = message.message == WM_PAINT;
    // The first paint without a view goes through loadContentAfterPaint, which queues one load
    // however many paints come. The other cases are queued here; a show message without a view
    // then ends in loadContentShown with no effect, and the paint starts the load.
    if (painted && m_view == nullptr)
        loadContentAfterPaint();
    else
        QMetaObject::invokeMethod(
            this, [this, painted] { loadContentShown(painted); }, Qt::QueuedConnection);
    return 0;
}

s3String s3Browser::unavailableText() const
{
    // Where the page would be the clerk reads why it is not, and what helps.
    const s3String reason = s3WebViewUnavailableReason();
    if (reason.isEmpty())
        return s3GetMessageText(10500);
    return s3GetMessageText(10500) + s3Literal("\n\n") + s3GetMessageText(10973).arg(reason);
}

void s3Browser::setUrl(const s3String& url)
{
    m_nextUrlToLoad = url;
    loadContent(true);
}

void s3Browser::setTitleTracking(bool on)
{
    // Kept as well as passed on: a view or container made later takes its setting from this
    // member.
    m_titleTracking = on;
    if (m_view != nullptr)
        m_view->setTitleTracking(on);
    if (m_container)
        m_container->setTitleTracking(on);
}

void s3Browser::setWidgetData(const s3WidgetDataItem& data)
{
    setTipText(data.tipText());
    const s3String value = data.singleLineValue();
    // An empty address would count as nothing to load and leave the former page standing.
    // "about:blank" clears an existing view, and makes none where there is none yet.
    setUrl(value.isEmpty() ? s3AboutBlankUrl() : value);
}

s3BrowserContainer* s3Browser::ensureBrowserContainer()
{
    if (!m_container) {
        auto container = std::make_unique<s3BrowserContainer>();
        // The container is stored only after this succeeds. A failed one is destroyed on return
        // together with its host window, m_container stays null, and the next call tries again.
        if (!container->createContainer(this))
            return nullptr;
        container->setTitleTracking(m_titleTracking);
        m_container = std::move(container);
    }
    return m_container.get();
}

bool s3Browser::ensureBrowserView()
{
    if (m_view != nullptr)
        return true;
    // The address stays in m_nextUrlToLoad after this return. An empty address does not stop here,
    // so a caller can have the view made before any address is known.
    if (m_nextUrlToLoad == s3AboutBlankUrl())
        return false;
    // A program whose engine brings no HTML control (a web view of its own
    // making) shows the page in that web view in either look.
    if (isNativeWindows()) {
        // This has three outcomes: the control's view is made; the engine does not run, the pane
        // already says so and the attempt ends; or the engine runs without a control, and the web
        // view below takes its place.
        bool engineReady = false;
        if (ensureContainerView(engineReady))
            return true;
        if (!engineReady)
            return false;
    }
    s3IWidget* made = s3MakeWebView(this);
    // The maker returns a widget, and the cast asks whether it is a page view as well. If it is
    // not, the widget is of no use here and is deleted.
    m_view = made != nullptr ? dynamic_cast<s3BrowserView*>(made) : nullptr;
    if (m_view == nullptr) {
        delete made;
        // Once a failure has put its note into the pane, further attempts write no trace. The test
        // must therefore come before showUnavailable.
        if (hosted() == nullptr)
            glob::traceLine(s3Literal("s3Browser::ensureBrowserView() no web view: %1").arg(s3WebViewUnavailableReason()));
        showUnavailable();
        return false;
    }
    host(made->qWidget());
    m_view->setChildInfo(*childInfo());
    m_view->setTitleTracking(m_titleTracking);
    made->setName(name() + s3Literal("_webEngineView"));
    if (s3DocWindow* frame = s3DocWindowOfWidget(this))
        frame->invalidateDialogControl();
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3Browser::ensureBrowserView()"));
    return true;
}

bool s3Browser::ensureContainerView(bool& engineReady)
{
    // The control comes with the web view library, which the first web view loads.
    s3String reason;
    engineReady = s3WebViewEngineReady(reason);
    s3BrowserContainer* container = engineReady ? ensureBrowserContainer() : nullptr;
    if (container == nullptr) {
        // The code written here is the fixed E_FAIL; createContainer traces the control's own
        // error code.
        glob::traceLine(s3Literal("s3Browser::ensureBrowserView() [Fehler bei CreateInstance] hr=%1 %2")
                            .arg(s3String::hex(unsigned(E_FAIL), 8, true), reason));
        if (!engineReady)
            showUnavailable();
        return false;
    }
    // The wrapper looks for the control's page view as it is constructed, to tell it its pane, so
    // the container must have its control by now.
    m_containerView = std::make_unique<s3BrowserContainerView>(container);
    m_view = m_containerView.get();
    container->resize(width(), height());
    if (!glob::testFlag(182))
        container->openUrl(s3AboutBlankUrl());
    if (s3DocWindow* frame = s3DocWindowOfWidget(this))
        frame->invalidateDialogControl();
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3Browser::ensureBrowserView()"));
    return true;
}

void s3Browser::showUnavailable()
{
    // A failed load leaves its address waiting, so later paints come here again; the note is made
    // only once.
    if (hosted() != nullptr)
        return;
    // No engine in this program, or it could not start: the pane says so,
    // and the rest of the window works on.
    auto* note = new QLabel(unavailableText());
    note->setObjectName(QStringLiteral("browserUnavailable"));
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    host(note);
}

int s3Browser::loadDelay() const
{
    return s3BrowserLoadDelay(childInfo()->m_name, s3WindowLoadDelay());
}

// Decides when the waiting address is loaded. With a delay of 1500, setUrl on a visible pane loads
// at once, while an address set on a hidden pane loads 1500 ms after a show or paint event finds
// the pane visible. With a delay of 0 both load without the timer.
void s3Browser::loadContent(bool urlChanged)
{
    if (m_nextUrlToLoad.isEmpty())
        return;
    if (!isVisible()) {
        // A delayed pane would show its old page during the delay when it appears again, so that
        // page is blanked now. The new address goes on waiting.
        if (loadDelay() > 0 && m_view != nullptr)
            m_view->openUrl(s3AboutBlankUrl());
        return;
    }
    if (!urlChanged && loadDelay() != 0)
        loadContentDelayed();
    else
        loadContentNow();
}

void s3Browser::loadContentNow()
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3Browser::loadContentNow() %1").arg(s3FormatKeyValue(s3Literal("m_nextUrlToLoad"), tracedUrl(m_nextUrlToLoad))));
    if (!ensureBrowserView())
        return;
    m_view->openUrl(m_nextUrlToLoad);
    // Emptied so that the next paint does not load the page again. When no view could be made, the
    // return above keeps the address for a later attempt.
    m_nextUrlToLoad.clear();
}

void s3Browser::loadContentDelayed()
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3Browser::loadContentDelayed() %1")
                            .arg(s3FormatKeyValue(s3Literal("m_nextUrlToLoad"), tracedUrl(m_nextUrlToLoad))));
    if (m_loadTimer == nullptr) {
        m_loadTimer = new s3Timer(this);
        // The delay is read when the timer is made; later starts use the same interval.
        m_loadTimer->setInterval(loadDelay());
        m_loadTimer->setSingleShot(true);
        connect(m_loadTimer, &QTimer::timeout, this, [this] {
            // The pane may have been hidden during the delay; the address then waits for the next
            // show or paint.
            if (isVisible())
                loadContentNow();
        });
    }
    m_loadTimer->start();
}

void s3Browser::loadContentShown(bool painted)
{
    // The first view starts the browser engine, which holds the program for a
    // second or more: the window is painted whole first, and the page follows.
    if (m_view == nullptr && !painted)
        return;
    loadContent(false);
}

void s3Browser::loadContentAfterPaint()
{
    // Paints can follow one another before the queued call runs; the flag lets only one call wait
    // at a time.
    if (m_loadAfterPaint || m_nextUrlToLoad.isEmpty())
        return;
    m_loadAfterPaint = true;
    // Queued behind the paint, which reaches the screen before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Taken back before the load, so that a paint arriving while the view is being made
            // can queue another attempt.
            m_loadAfterPaint = false;
            loadContentShown(true);
        },
        Qt::QueuedConnection);
}

void s3Browser::showEvent(QShowEvent* event)
{
    // The pane already counts as visible in its show event, so an existing view gets its waiting
    // address here. Without a view nothing happens until the first paint.
    loadContentShown(false);
    s3HostPane::showEvent(event);
}

void s3Browser::paintEvent(QPaintEvent* event)
{
    // Does for Qt's paint events what paintMessage does for native ones. With no address waiting,
    // both branches end without a load.
    if (m_view == nullptr)
        loadContentAfterPaint();
    else
        loadContent(false);
    s3HostPane::paintEvent(event);
}

void s3Browser::sizeChanged(int width, int height)
{
    s3HostPane::sizeChanged(width, height);
    if (QWidget* shown = hosted())
        shown->resize(width, height);
    // The control's window is not placed in the pane through host(), so hosted() does not cover it
    // and it needs its own resize.
    if (m_container)
        m_container->resize(width, height);
}

bool s3Browser::hasFocus() const
{
    const s3DocWindow* frame = s3DocWindowOfWidget(const_cast<s3Browser*>(this));
    return frame != nullptr && m_view != nullptr && frame->newFocus() == m_view->viewWidget();
}

bool s3Browser::handleUrl(const s3String& url, const s3String& parameters, const s3LinkSource& source)
{
    s3BrowserProtocolHandler protocolHandler;
    s3VozuUrlParser schemeHandler;
    // The handlers are asked in this order, and the first answer other than NotMine settles the
    // link. The pattern handler is one shared instance; the other two live only for this call.
    s3BrowserURLHandler* handlers[] = {&protocolHandler, s3BrowserPatternHandler::instance(), &schemeHandler};
    for (s3BrowserURLHandler* handler : handlers) {
        int actionType = s3BrowserURLHandler::NoAction;
        s3String parameter;
        s3String errorText;
        const int answer = handler->getAction(url, parameters, actionType, parameter, errorText);
        if (answer == s3BrowserURLHandler::NotMine)
            continue;
        if (answer == s3BrowserURLHandler::Run || answer == s3BrowserURLHandler::Refused) {
            s3CommandOrigin origin = s3CommandOrigin::OtherCaller;
            // The page's right to run commands is checked before Run and Refused are told apart. A
            // page without that right gets a trace line but no message box, even for a link the
            // handler refused.
            if (!s3LinkCommandOrigin(s3SessionPageOriginRules(), source, origin)) {
                // Written whatever the flags: a page that tries is worth knowing about.
                glob::traceLine(s3Literal("s3Browser::handleUrl() refused: the page %1 may not run client commands: %2")
                                    .arg(s3LinkSourceText(source), url.left(300)));
                return true;
            }
            if (answer == s3BrowserURLHandler::Refused) {
                glob::traceLine(s3Literal("s3Browser::handleUrl() refused: %1").arg(errorText));
                s3ErrorBox(s3GetEventModelOfWidget(this), s3Literal("s3BrowserURLHandler_refused"), errorText, false);
                return true;
            }
            // A link of the vozuurl scheme is outside input whichever page carries it.
            if (handler == &schemeHandler)
                origin = s3CommandOrigin::Link;
            executeAction(actionType, parameter, origin);
            return true;
        }
        if (answer == s3BrowserURLHandler::NothingAsked)
            return true;
        // The user gets a message, but the link does not count as taken: false leaves the caller
        // free to load it.
        if (answer == s3BrowserURLHandler::OtherClient)
            s3ErrorBox(s3GetEventModelOfWidget(this), s3Literal("s3BrowserURLHandler_wrong_clientname"), errorText,
                       false);
        return false;
    }
    return false;
}

void s3Browser::executeAction(int actionType, const s3String& parameter, s3CommandOrigin origin)
{
    s3CommandManager* manager = s3CommandManager::instance();
    switch (actionType) {
    case s3BrowserURLHandler::Command:
        if (manager != nullptr)
            manager->doKommandoNoResult(s3GetEventModelOfWidget(this), parameter, parameter, origin);
        break;
    case s3BrowserURLHandler::Help:
        if (manager != nullptr) {
            const s3String chapter = parameter.percentDecoded();
            if (glob::testFlag(121))
                glob::traceLine(s3Literal("s3Browser::executeAction() Hilfekapitel: %1").arg(chapter));
            manager->requestHelp(s3GetEventModelOfWidget(this), s3Literal("HELP_CONTEXT_EGAL"), chapter, s3String(),
                                 s3String(), s3String(), false);
        }
        break;
    case s3BrowserURLHandler::Selection:
        if (s3DocWindow* frame = s3DocWindowOfWidget(this)) {
            // Listeners get the reference before the window is asked to close. Only a modal window
            // is closed; another one stays open for further hits.
            emit fulltextSearchFinished(parameter);
            if (frame->modalObject() != nullptr)
                frame->tryClose();
        }
        break;
    default:
        break;
    }
}

void s3Browser::saveAs()
{
    if (m_view != nullptr)
        m_view->savePage();
}

void s3Browser::pageSetup()
{
    if (m_view != nullptr)
        m_view->pageSetup();
}

void s3Browser::print()
{
    if (m_view != nullptr)
        m_view->print();
}

void s3Browser::printPreview()
{
    if (m_view != nullptr)
        m_view->printPreview();
}

void s3Browser::showProperties()
{
    if (m_view != nullptr)
        m_view->showPageInfo();
}

void s3Browser::find()
{
    if (m_view != nullptr)
        m_view->find();
}

void s3Browser::back()
{
    if (m_view != nullptr)
        m_view->back();
}

void s3Browser::forward()
{
    if (m_view != nullptr)
        m_view->forward();
}

void s3Browser::stop()
{
    if (m_view != nullptr)
        m_view->stop();
}

void s3Browser::reload(bool noCache)
{
    if (m_view != nullptr)
        m_view->reload(noCache);
}

void s3Browser::setFontSize(const s3String& actionName)
{
    const int percent = s3FontSizePercent(actionName);
    if (percent > 0 && m_view != nullptr)
        m_view->setZoomFactorPercent(percent);
}

void s3Browser::viewSource()
{
    if (m_view != nullptr)
        m_view->viewSource();
}

void s3Browser::internetOptions()
{
    if (m_view != nullptr)
        m_view->showInternetOptions();
}

bool s3Browser::triggerPageAction(const s3String& name)
{
    return m_view != nullptr && m_view->triggerWebAction(name);
}

s3Browser* s3BrowserOfWidget(s3IWidget* widget)
{
    for (s3IWidget* w = widget; w != nullptr; w = w->parentIWidget())
        if (auto* pane = dynamic_cast<s3Browser*>(w))
            return pane;
    return nullptr;
}

s3Browser* s3FindBrowser(QObject* root)
{
    if (root == nullptr)
        return nullptr;
    // The search covers descendants only; a root that is itself a browser pane is not returned,
    // unlike in s3BrowserOfWidget.
    return root->findChild<s3Browser*>(QString(), Qt::FindChildrenRecursively);
}

s3IWidget* s3MakeBrowserPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto* pane = new s3Browser(ctx.parent());
    pane->setName(e.name());
    // Must come before setUrl, which can read the child's name to find the load delay.
    if (!e.name().isEmpty() || e.has(s3LayoutAttr::ID))
        pane->setChildInfo(ctx.childInfo(e));
    pane->setPreferredSize(QSize(320, 200));
    auto data = ctx.layoutRecord(e);
    // A negative hint counts as not given. With a width hint of 500 and no height hint the pane
    // starts at 500 by 200; a hint of 0 stays 0.
    if (data->widthHint < 0)
        data->widthHint = 320;
    if (data->heightHint < 0)
        data->heightHint = 200;
    // Reads the hints before the next line moves the record away.
    pane->resize(data->widthHint, data->heightHint);
    pane->setLayoutData(std::move(data));
    pane->setTitleTracking(e.has(s3LayoutAttr::TITLETRACKING));
    // Without a URL attribute nothing is set to load, not even "about:blank". A pane that is not
    // visible yet only stores the address.
    const s3String url = e.text(s3LayoutAttr::URL);
    if (!url.isEmpty())
        pane->setUrl(url);
    return pane;
}

s3String s3Browser::tracedUrl(const QString& url) const
{
    if (!hasNavigationFilter())
        return url;
    // Scheme, host and path remain: an address ending in "/login?code=5#top" is traced up to
    // "/login".
    return QUrl(url).toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}
