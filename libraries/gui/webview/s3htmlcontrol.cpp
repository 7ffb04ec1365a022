/*
 * Hosts a web engine view inside three nested native windows and offers it to a browser pane as a
 * COM-like control. Calls from the host come in through invoke and getProperty and go to the view;
 * what the page does comes back through hooks and signals set up in the constructor and leaves as
 * events. A navigation asked for by the host leaves its form data and headers in m_postData and
 * m_headers, where beforeNavigate picks them up for the event that may cancel it. A control whose
 * windows could not be made has no view, so the methods test m_view first.
 */
#include "s3htmlcontrol.h"

#include "s3webenginepage.h"
#include "s3webengineview.h"
#include "widget/browser/s3browsercontainer.h"
#include "widget/browser/s3subclassiexplorer.h"

#include <platform/qtwindow.h>

#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>

namespace {

// The top bit is set, so a host that tests with FAILED sees an error. ExecWB and Exec answer it
// for a command outside their lists.
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = HRESULT(0x80040100u);

// Ordered from the outermost window to the innermost; the constructor passes the index, and each
// window is the parent of the next.
const wchar_t* const kWindowClasses[] = {L"Shell Embedding", L"Shell DocObject View", L"Internet Explorer_Server"};

HWND makeWindow(int index, HWND parent)
{
    // Stays all zero when the parent's size can't be read, so the window then starts with no
    // extent until SetObjectRects sizes it.
    RECT rect{};
    GetClientRect(parent, &rect);
    return CreateWindowExW(0, kWindowClasses[index], L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, rect.right,
                           rect.bottom, parent, nullptr, nullptr, nullptr);
}

// The page's keys reach the page's window as messages before the page: a key
// the page leaves unused, which the view hands up to that window's widget,
// has been seen there already and must not come round a second time.
class UnusedKeyCatcher : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // True ends the event at the filtered widget; events of other types pass on unchanged.
        return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    }
};

} // namespace

void s3HtmlControl::registerClass()
{
    s3ComRegisterClass(s3WebBrowserClassId(), [](QWidget* parent) -> s3ComObject* {
        auto* control = new s3HtmlControl(parent);
        // m_server is the last window made, so it stands for the whole chain. A control without it
        // is given back through Release, and the caller gets null instead of a control with no
        // view.
        if (control->m_server)
            return control;
        control->Release();
        return nullptr;
    });
}

s3HtmlControl::s3HtmlControl(QWidget* parent) : s3ComObject(s3WebBrowserAutomationId(), s3WebBrowserEventsId())
{
    // Has to come before makeWindow, which creates windows of these classes by name.
    s3RegisterIExplorerWindowClasses();
    const HWND host = WindowFromQWidget(parent);
    if (!host)
        return;
    m_embedding = makeWindow(0, host);
    m_docView = makeWindow(1, m_embedding);
    m_server = makeWindow(2, m_docView);
    // One test is enough for all three: a WS_CHILD window can't be made without a parent, so a
    // failure further out makes the inner ones fail too.
    if (!m_server)
        return;
    // The view belongs to no pane: what the page asks goes through the host.
    m_view = new s3WebEngineView(nullptr);
    QWidgetIntoWindow(m_server, m_view);
    // The view is the catcher's parent, so the filter goes when the view does.
    if (QWidget* pageWindow = QWidgetFromWindow(m_server))
        pageWindow->installEventFilter(new UnusedKeyCatcher(m_view));
    auto* page = qobject_cast<s3WebEnginePage*>(m_view->page());
    page->setNavigationHook(
        [this](const QUrl& url, QWebEnginePage::NavigationType, bool mainFrame, bool redirected) {
            return beforeNavigate(url, mainFrame, redirected);
        });
    page->setLinkHook([this](const QUrl& url, bool mainFrame, const QUrl& initiator, bool redirected) {
        linkStarted(url, mainFrame, initiator, redirected);
    });
    page->setNewWindowHook([this]() -> QWebEnginePage* {
        // The host hands back the new window's control with a reference for us.
        auto* other = reinterpret_cast<s3ComObject*>(
            quintptr(fireForValue(s3WebBrowserEvent::NewWindow2, {}).toULongLong()));
        // An answer of 0 gives a null pointer, and so does a control of another class; both end in
        // a null page, which opens no window. The page is read before Release, because that may
        // give up the last reference and take the control's view with it.
        auto* control = dynamic_cast<s3HtmlControl*>(other);
        QWebEnginePage* page = control && control->m_view ? control->m_view->page() : nullptr;
        if (other)
            other->Release();
        return page;
    });
    // The view is the context object of these connections, so they end with it and the captured
    // this is not called through them once the destructor has deleted the view.
    QObject::connect(m_view.data(), &QWebEngineView::loadFinished, m_view.data(),
                     [this](bool ok) { loadFinished(ok); });
    QObject::connect(m_view.data(), &QWebEngineView::titleChanged, m_view.data(),
                     [this](const QString& title) { fire(s3WebBrowserEvent::TitleChange, {title}); });
    QObject::connect(page, &QWebEnginePage::linkHovered, m_view.data(),
                     [this](const QString& url) { fire(s3WebBrowserEvent::StatusTextChange, {url}); });
}

s3HtmlControl::~s3HtmlControl()
{
    // The view goes first, while the window it sits in still exists. Destroying the outermost
    // window then takes the two inner ones along; IsWindow covers a host window that was destroyed
    // earlier together with its children.
    delete m_view.data();
    if (IsWindow(m_embedding))
        DestroyWindow(m_embedding);
}

QWidget* s3HtmlControl::widget() const
{
    return QWidgetFromWindow(m_embedding);
}

HRESULT s3HtmlControl::getProperty(const QString& name, QVariant* value) const
{
    if (!value)
        return E_POINTER;
    // Without a view both names fall through to the base class.
    if (name == QLatin1String("LocationURL") && m_view) {
        *value = m_view->url().toString();
        return S_OK;
    }
    if (name == QLatin1String("LocationName") && m_view) {
        *value = m_view->title();
        return S_OK;
    }
    return s3ComObject::getProperty(name, value);
}

namespace {
int navigateFlags(bool redirected)
{
    return redirected ? s3WebBrowserNavigateFlag::Redirected : 0;
}
} // namespace

bool s3HtmlControl::beforeNavigate(const QUrl& url, bool mainFrame, bool redirected)
{
    // Taken and emptied in one step, so the data goes with one event only: a redirect or a link
    // followed later reports empty form data and headers.
    const QByteArray posted = std::exchange(m_postData, QByteArray());
    const QString headers = std::exchange(m_headers, QString());
    const QVariantList args{QString::fromUtf8(url.toEncoded()), navigateFlags(redirected),
                            mainFrame ? QString() : QStringLiteral("_frame"), posted, headers};
    // A true result of the event means cancel, while the page's hook wants true for go on, hence
    // the negation.
    return !fire(s3WebBrowserEvent::BeforeNavigate2, args);
}

// Only reports the link: the event's result is not used here. The initiator is added as a sixth
// argument after the five that beforeNavigate sends.
void s3HtmlControl::linkStarted(const QUrl& url, bool mainFrame, const QUrl& initiator, bool redirected)
{
    // The page's own link: no form data or headers of the host's Navigate.
    fire(s3WebBrowserEvent::BeforeNavigate2, {QString::fromUtf8(url.toEncoded()), navigateFlags(redirected),
                                              mainFrame ? QString() : QStringLiteral("_frame"), QByteArray(),
                                              QString(), initiator.toString()});
}

void s3HtmlControl::navigate(const QString& url, const QByteArray& postData, const QString& headers)
{
    if (!m_view)
        return;
    // Stored before load, because the engine asks the navigation hook about this request and
    // beforeNavigate then reads both.
    m_postData = postData;
    m_headers = headers;
    QWebEngineHttpRequest request{QUrl(url)};
    if (!postData.isEmpty()) {
        request.setMethod(QWebEngineHttpRequest::Post);
        request.setPostData(postData);
    }
    for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // Split at the first colon only: "X-Info: a:b" gives the name "X-Info" and the value
        // "a:b". A line without a colon, or with nothing before it, is left out.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
    }
    m_view->load(request);
}

void s3HtmlControl::loadFinished(bool ok)
{
    if (!m_view)
        return;
    m_postData.clear();
    // A failed load reports no NavigateComplete2, but the back and forward states below are sent
    // either way.
    if (ok)
        fire(s3WebBrowserEvent::NavigateComplete2, {m_view->url().toString()});
    QWebEngineHistory* history = m_view->history();
    // Command 1 carries the forward state and 2 the back state: on the second of two pages visited
    // the host gets {1, false} and {2, true}.
    fire(s3WebBrowserEvent::CommandStateChange, {1, history->canGoForward()});
    fire(s3WebBrowserEvent::CommandStateChange, {2, history->canGoBack()});
}

HRESULT s3HtmlControl::invoke(const QString& method, const QVariantList& args, QVariant* result)
{
    if (!m_view)
        return E_UNEXPECTED;
    const QString m = method;
    if (m == QLatin1String("Navigate")) {
        navigate(args.value(0).toString(), args.value(3).toByteArray(), args.value(4).toString());
    } else if (m == QLatin1String("GoBack")) {
        m_view->back();
    } else if (m == QLatin1String("GoForward")) {
        m_view->forward();
    } else if (m == QLatin1String("Stop")) {
        m_view->stop();
    } else if (m == QLatin1String("Refresh2")) {
        // Only level 3 passes true; a missing argument reads as 0 and passes false.
        m_view->reload(args.value(0).toInt() == 3);
    } else if (m == QLatin1String("Quit")) {
        m_view->stop();
    } else if (m == QLatin1String("SetObjectRects")) {
        const int w = args.value(0).toInt(), h = args.value(1).toInt();
        // Each window fills its parent from 0,0, and nothing here resizes them on its own, so all
        // three and the view get the same size.
        for (HWND hwnd : {m_embedding, m_docView, m_server})
            MoveWindow(hwnd, 0, 0, w, h, TRUE);
        m_view->setGeometry(0, 0, w, h);
    } else if (m == QLatin1String("QueryStatusWB")) {
        // Supported (1) and enabled (2): every command the control knows.
        switch (args.value(0).toInt()) {
        case s3WebBrowserCommand::SaveAs:
        case s3WebBrowserCommand::Print:
        case s3WebBrowserCommand::PrintPreview:
        case s3WebBrowserCommand::PageSetup:
        case s3WebBrowserCommand::Properties:
        case s3WebBrowserCommand::OpticalZoom:
            *result = 3;
            break;
        default:
            *result = 0;
        }
    } else if (m == QLatin1String("ExecWB")) {
        switch (args.value(0).toInt()) {
        case s3WebBrowserCommand::SaveAs: m_view->savePage(); break;
        case s3WebBrowserCommand::Print: m_view->print(); break;
        case s3WebBrowserCommand::PrintPreview: m_view->printPreview(); break;
        case s3WebBrowserCommand::PageSetup: m_view->pageSetup(); break;
        case s3WebBrowserCommand::Properties: m_view->showPageInfo(); break;
        // The percentage is the third argument; the second is not read here. With 150 there, the
        // view is asked for 150 percent.
        case s3WebBrowserCommand::OpticalZoom: m_view->setZoomFactorPercent(args.value(2).toInt()); break;
        default: return OLECMDERR_E_NOTSUPPORTED;
        }
    } else if (m == QLatin1String("Exec")) {
        switch (args.value(0).toInt()) {
        case s3WebBrowserCommand::Find: m_view->find(); break;
        case s3WebBrowserCommand::ViewSource: m_view->viewSource(); break;
        case s3WebBrowserCommand::InternetOptions: m_view->showInternetOptions(); break;
        default: return OLECMDERR_E_NOTSUPPORTED;
        }
    } else if (m == QLatin1String("TranslateAccelerator")) {
        // The page keeps its keys; the engine has no accelerators of its own to offer.
        *result = false;
    } else {
        // Names not handled above go to the base class, and its result is returned in place of
        // S_OK.
        return s3ComObject::invoke(method, args, result);
    }
    return S_OK;
}
