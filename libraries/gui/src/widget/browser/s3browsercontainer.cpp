/*
 * Hosts the HTML control in a window of its own inside the pane and answers the control's events.
 * createContainer makes the host window, creates the control for it and subscribes to its events;
 * only then can the pane use it. Requests go out through call, and events come back through
 * onEvent, where a navigation can be stopped or a new window be given another pane's control.
 * m_firstNavigation, shared by openUrl, beforeNavigate2 and newWindow2, marks a control that has
 * not yet let a page through. s3BrowserContainerView makes all this look like any other page view
 * by finding the one below the control's widget.
 */
#include "widget/browser/s3browsercontainer.h"

#include "commands/s3pageorigin.h"
#include "dialog/s3windowopeners.h"
#include "event/s3event.h"
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "zapp/system.h"
#include "widget/browser/s3browser.h"
#include "widget/browser/s3subclassiexplorer.h"
#include "zapp/s3nativeeventfilter.h"

#include <core/s3messagedictionary.h>
#include <core/s3qtsetup.h>
#include <core/s3systemqueries.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <platform/qtwindow.h>

#include <QCoreApplication>
#include <QWidget>
#include <QFileInfo>

namespace {

const wchar_t kHostClass[] = L"s3COMWindow";

void write(const char* where, const s3String& text)
{
    s3TestausProxy::instance()->write(s3String(QString::fromLatin1(where)) + text);
}

// Flag 181 alone turns these lines on. Failures go to write directly, so they are logged whatever
// the flags.
void trace(const char* where, const s3String& text)
{
    if (glob::testFlag(181))
        write(where, text);
}

s3String hr(HRESULT value)
{
    // The cast keeps a failure, which is a negative number, as its bit pattern: E_FAIL gives the
    // digits 80004005.
    return s3String::hex(unsigned(value), 8, true);
}

// The procedure the host window's class had, where the application registered the class first.
WNDPROC g_classProc = nullptr;

LRESULT hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null while the window is being created and again once the destructor has cleared it;
    // messages at those times go straight to the procedure below.
    auto* host = reinterpret_cast<s3BrowserContainer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_SIZE && host)
        host->resize(LOWORD(lParam), HIWORD(lParam));
    // The page's keys come here first: the window's shortcuts (Ctrl+P
    // prints) work in the page as in any other control. Escape stays the
    // page's while it holds the screen, which Escape leaves.
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && host && host->owner()) {
        s3Browser* pane = host->owner();
        const bool fullScreen = pane->hostWidget() && pane->hostWidget()->isFullScreen();
        if (!(wParam == VK_ESCAPE && fullScreen) && s3TranslateShortcut(pane, s3NativeMessage(hwnd, message, wParam, lParam)))
            return 0;
    }
    return g_classProc ? CallWindowProcW(g_classProc, hwnd, message, wParam, lParam)
                       : DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerHostClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProc;
    wc.lpszClassName = kHostClass;
    // Fails where the application has already registered a class of this name. That is no
    // obstacle: CreateWindowExW then uses that class, and createContainer sets hostProc on the
    // window itself. The flag stays false, so the next container tries again.
    registered = RegisterClassW(&wc) != 0;
}

const s3String kEmulationKey =
    s3Literal("SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION");

} // namespace

REFCLSID s3WebBrowserClassId()
{
    // The function returns a reference, so the value needs static storage to outlive the call.
    static const CLSID id = s3GuidFromString("8856F961-340A-11D0-A96B-00C04FD705A2");
    return id;
}

REFIID s3WebBrowserAutomationId()
{
    static const IID id = s3GuidFromString("D30C1661-CDAF-11D0-8A3E-00C04FC9E26E");
    return id;
}

REFIID s3WebBrowserEventsId()
{
    static const IID id = s3GuidFromString("34A715A0-6587-11D0-924A-0020AFC7AC4D");
    return id;
}

// Returns the document mode to write to the registry, or 0 to leave the setting alone. Installed
// version 11 with a current value of 9000 gives 11000; version 10 with 10000 matches no row and
// gives 0. A value that is in none of the lists, such as 9999, counts as the user's choice and is
// kept.
int s3BrowserEmulationValue(int installedMajor, int current)
{
    // major is the lowest installed version a row applies to, from lists the values it may
    // replace, and set is the value that takes their place.
    struct Row
    {
        int major;
        std::initializer_list<int> from;
        int set;
    };
    // The newest version comes first because the first match wins: 0 is in each list, so with
    // version 11 installed a leading row for 8 would give 8000.
    static const Row rows[] = {{11, {0, 8000, 9000, 10000, 10001}, 11000},
                               {10, {0, 8000, 9000}, 10000},
                               {9, {0, 8000}, 9000},
                               {8, {0}, 8000}};
    for (const Row& row : rows)
        if (installedMajor >= row.major && std::find(row.from.begin(), row.from.end(), current) != row.from.end())
            return row.set;
    return 0;
}

// Turns form data into the parameter text that the URL handlers get, and that the traces show:
// "a=1&b=x+y" becomes "a=1 b=xy". A plus sign is dropped, not turned into a space, and percent
// escapes stay as they are.
s3String s3ParsePostedData(const QByteArray& data)
{
    QString text = QString::fromLocal8Bit(data);
    text.replace(QLatin1Char('&'), QLatin1Char(' '));
    text.remove(QLatin1Char('+'));
    return s3String(text);
}

s3BrowserContainer::s3BrowserContainer()
{
    if (glob::testFlag(181) || glob::testFlag(121))
        write("s3BrowserContainer::s3BrowserContainer", s3Literal("(this=%1)").arg(s3String::hex(this)));
}

s3BrowserContainer::~s3BrowserContainer()
{
    trace("s3BrowserContainer::~s3BrowserContainer", s3Literal("(this=%1)").arg(s3String::hex(this)));
    closeControl();
    if (m_hwnd) {
        // Destroying the window sends it further messages; with the pointer cleared, hostProc no
        // longer reaches this object while it is being destroyed.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

bool s3BrowserContainer::createContainer(s3Browser* owner)
{
    m_owner = owner;
    // The control renders in the newest document mode it has, unless the user chose one.
    const s3String program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool isNumber = false;
    // The value is stored under the program's file name. A missing or unreadable entry counts as
    // 0, which s3BrowserEmulationValue treats as no choice made.
    int current = s3GetRegistryValue(s3Literal("HKEY_CURRENT_USER"), kEmulationKey, program).toInt(&isNumber);
    if (!isNumber)
        current = 0;
    if (const int value = s3BrowserEmulationValue(s3InternetExplorerVersion().majorPart(), current))
        s3SetRegistryValue(kEmulationKey, program, value);

    if (!owner)
        return false;
    registerHostClass();
    s3NativeEventFilter::install();
    void* object = nullptr;
    // The control's window exists before the control, which makes its own below it.
    const HRESULT created = [&] {
        // A native pane holds the host window as its child; a Qt pane holds
        // the window's widget.
        QWidget* place = owner->hostWidget();
        const HWND parent = WindowFromQWidget(place);
        // The handle must lead back to this very widget. If it does not, the host window is
        // created as a popup without a parent, and its widget is put below the pane's widget
        // afterwards.
        const bool child = parent && QWidgetFromWindow(parent) == place;
        m_hwnd = CreateWindowExW(0, kHostClass, L"", (child ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN, 0, 0,
                                 owner->width(), owner->height(), child ? parent : nullptr, nullptr, nullptr, nullptr);
        if (!m_hwnd)
            return E_FAIL;
        if (!child)
            QWidgetFromWindow(m_hwnd)->setParent(place);
        ShowWindow(m_hwnd, SW_SHOW);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The application may have registered the class with its own
        // procedure: the host's window answers sizes and keys all the same.
        const auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hostProc)));
        // Where the class was registered by registerHostClass, the previous procedure is hostProc
        // itself; storing it would make hostProc call itself without end.
        if (previous != &hostProc)
            g_classProc = previous;
        return s3ComCreateInstance(s3WebBrowserClassId(), QWidgetFromWindow(m_hwnd), s3WebBrowserAutomationId(),
                                   &object);
    }();
    // A success code without an object counts as a failure too. The host window stays in m_hwnd,
    // and the destructor destroys it when the caller drops the container.
    if (FAILED(created) || !object) {
        write("s3ComContainer::createControl",
              s3Literal("(this=%1, hr=%2) Fehler bei CoCreateInstance").arg(s3String::hex(this), hr(created)));
        return false;
    }
    // The untyped pointer is read as IUnknown first and then converted down, so that the position
    // of that base within s3ComObject is taken into account.
    m_webBrowser = static_cast<s3ComObject*>(static_cast<IUnknown*>(object));
    const HRESULT advised = m_webBrowser->advise(s3WebBrowserEventsId(), this, &m_cookie);
    if (FAILED(advised)) {
        // A cookie of 0 tells closeControl that there is no subscription to end; the control still
        // gets its Quit and Release.
        m_cookie = 0;
        write("s3BrowserContainer::createContainer", s3Literal("() [Fehler bei DispEventAdvise] hr=%1").arg(hr(advised)));
        return false;
    }
    resize(owner->width(), owner->height());
    if (glob::testFlag(181) || glob::testFlag(121))
        write("s3BrowserContainer::createContainer",
              s3Literal("(this=%1) m_spWebBrowser = %2").arg(s3String::hex(this), s3String::hex(m_webBrowser)));
    return true;
}

s3Browser* s3BrowserContainer::owner() const
{
    return m_owner.data();
}

void s3BrowserContainer::closeControl()
{
    trace("s3BrowserContainer::closeControl",
          s3Literal("(this=%1) m_spWebBrowser = %2").arg(s3String::hex(this), s3String::hex(m_webBrowser)));
    if (!m_webBrowser)
        return;
    // The subscription ends before Quit, so that events raised while the control shuts down no
    // longer reach onEvent.
    if (m_cookie != 0) {
        const HRESULT result = m_webBrowser->unadvise(m_cookie);
        m_cookie = 0;
        if (FAILED(result)) {
            write("s3BrowserContainer::closeControl", s3Literal("() [Fehler bei DispEventUnadvise] hr=%1").arg(hr(result)));
            return;
        }
    }
    call("Quit");
    m_webBrowser->Release();
    m_webBrowser = nullptr;
}

void s3BrowserContainer::resize(int width, int height)
{
    if (m_hwnd) {
        RECT rect{};
        GetClientRect(m_hwnd, &rect);
        // MoveWindow sends WM_SIZE, and hostProc calls resize again with the size the window now
        // has. The comparison ends that round.
        if (rect.right != width || rect.bottom != height)
            MoveWindow(m_hwnd, 0, 0, width, height, TRUE);
    }
    // Done even when the window already fits: after a WM_SIZE the window has its new size, but the
    // control does not yet.
    if (m_webBrowser)
        call("SetObjectRects", {width, height});
}

HRESULT s3BrowserContainer::call(const char* method, const QVariantList& args, QVariant* result)
{
    if (!m_webBrowser)
        return E_POINTER;
    QVariant ignored;
    return m_webBrowser->invoke(QString::fromLatin1(method), args, result ? result : &ignored);
}

bool s3BrowserContainer::openUrl(const s3String& url, const QVariant& flags, const QVariant& targetFrame,
                                 const QByteArray& postData, const QVariant& headers)
{
    // Without a control there is nothing to load, and that is not reported as a failure.
    if (!m_webBrowser)
        return true;
    s3String address = url;
    if (address.isEmpty()) {
        // An empty address means "about:blank" only once a page has been let through, or
        // newWindow2 has handed the control out. Before that there is no page to clear, and
        // nothing is sent.
        if (m_firstNavigation)
            return true;
        address = s3AboutBlankUrl();
    }
    const s3String headerText = headers.toString();
    if (glob::testFlag(181) || glob::testFlag(121))
        write("s3BrowserContainer::openUrl", s3Literal("() URL='%1' Flags=%2 TargetFrameName=%3 PostData=%4 Headers=%5")
                                                 .arg(m_owner ? m_owner->tracedUrl(address) : address)
                                                 .arg(flags.toInt())
                                                 .arg(targetFrame.toString(), s3ParsePostedData(postData), headerText));
    const HRESULT result = call("Navigate", {QString(address), flags, targetFrame, postData, QString(headerText)});
    if (FAILED(result)) {
        write("s3BrowserContainer::openUrl",
              s3Literal("() hr=%1 err=%2").arg(hr(result), s3String(QString::number(result))));
        return false;
    }
    return true;
}

void s3BrowserContainer::execWB(int command, int option, const QVariant& input)
{
    call("ExecWB", {command, option, input});
}

void s3BrowserContainer::exec(int command)
{
    call("Exec", {command});
}

// The first five commands go through ExecWB and let the control ask the user; the next three go
// through Exec with the command number alone. None of them looks at the result.
void s3BrowserContainer::saveAs() { execWB(s3WebBrowserCommand::SaveAs, s3WebBrowserCommand::PromptUser); }
void s3BrowserContainer::pageSetup() { execWB(s3WebBrowserCommand::PageSetup, s3WebBrowserCommand::PromptUser); }
void s3BrowserContainer::print() { execWB(s3WebBrowserCommand::Print, s3WebBrowserCommand::PromptUser); }
void s3BrowserContainer::printPreview() { execWB(s3WebBrowserCommand::PrintPreview, s3WebBrowserCommand::PromptUser); }
void s3BrowserContainer::showProperties() { execWB(s3WebBrowserCommand::Properties, s3WebBrowserCommand::PromptUser); }
void s3BrowserContainer::find() { exec(s3WebBrowserCommand::Find); }
void s3BrowserContainer::viewSource() { exec(s3WebBrowserCommand::ViewSource); }
void s3BrowserContainer::internetOptions() { exec(s3WebBrowserCommand::InternetOptions); }
void s3BrowserContainer::back() { call("GoBack"); }
void s3BrowserContainer::forward() { call("GoForward"); }

void s3BrowserContainer::stop()
{
    const HRESULT result = call("Stop");
    // call also fails when there is no control. That case is left out of the log, here and in
    // reload.
    if (m_webBrowser && FAILED(result))
        write("s3BrowserContainer::stop", s3Literal("() hr=%1").arg(hr(result)));
}

void s3BrowserContainer::reload(bool noCache)
{
    // noCache picks level 3 of Refresh2, a complete reload, in place of the normal level 0.
    const HRESULT result = call("Refresh2", {noCache ? 3 : 0});
    if (m_webBrowser && FAILED(result))
        write("s3BrowserContainer::reload",
              s3Literal("() noChache=%1 hr=%2").arg(s3String(noCache ? "true" : "false"), hr(result)));
}

void s3BrowserContainer::setZoom(int percent)
{
    execWB(s3WebBrowserCommand::OpticalZoom, s3WebBrowserCommand::DontPromptUser, percent);
}

void s3BrowserContainer::execCommandIfEnabled(int command)
{
    QVariant status;
    // The status is a set of bits, so Enabled is masked out, not compared; other bits may be set
    // beside it. A command that is not enabled is skipped silently.
    if (call("QueryStatusWB", {command}, &status) == S_OK && (status.toInt() & s3WebBrowserCommand::Enabled))
        execWB(command, s3WebBrowserCommand::DontPromptUser);
}

HRESULT s3BrowserContainer::translateAccelerator(const MSG* msg)
{
    QVariant answer;
    if (!m_webBrowser || !msg)
        return S_OK;
    // The message travels as plain numbers, with the window handle widened to 64 bits so that none
    // of it is lost. A failed call counts like a false answer: S_FALSE, the key was not taken.
    if (FAILED(call("TranslateAccelerator",
                    {qulonglong(quintptr(msg->hwnd)), uint(msg->message), qulonglong(msg->wParam), qlonglong(msg->lParam)},
                    &answer)))
        return S_FALSE;
    return answer.toBool() ? S_OK : S_FALSE;
}

void s3BrowserContainer::controlFocusChanged(bool in)
{
    if (in && m_owner)
        s3ProcessFocusIn(m_owner);
}

// Passes the control's events on by number. args is a reference because some events are answered
// by overwriting its last entry, which is why an empty list is turned away first. Entries beyond
// the end read as empty values, so a short list does no harm to the reads.
void s3BrowserContainer::onEvent(int dispId, QVariantList& args)
{
    if (args.isEmpty())
        return;
    switch (dispId) {
    case s3WebBrowserEvent::BeforeNavigate2:
        beforeNavigate2(args);
        break;
    case s3WebBrowserEvent::NewWindow2:
        newWindow2(args);
        break;
    case s3WebBrowserEvent::NavigateComplete2:
        navigateComplete2(args);
        break;
    case s3WebBrowserEvent::TitleChange:
        if (!m_titleTracking)
            break;
        trace("s3BrowserContainer::TitleChange",
              s3Literal("(this=%1) title=%2").arg(s3String::hex(this), args.value(0).toString()));
        if (s3DocWindow* window = m_owner ? s3DocWindowOfWidget(m_owner) : nullptr)
            window->setTitle(s3String(args.value(0).toString()) + s3Literal(" - ") + s3GetMessageText(4921));
        break;
    case s3WebBrowserEvent::StatusTextChange:
        // Status texts hang on the same switch as titles: without title tracking the page changes
        // neither.
        if (!m_titleTracking)
            break;
        trace("s3BrowserContainer::StatusTextChange", s3Literal("() newStatusText=%1").arg(args.value(0).toString()));
        if (s3EventModel* model = m_owner ? s3GetEventModelOfWidget(m_owner) : nullptr)
            model->setStatusMessage(s3String(args.value(0).toString()), false);
        break;
    case s3WebBrowserEvent::CommandStateChange:
        commandStateChange(args.value(0).toInt(), args.value(1).toBool());
        break;
    default:
        break;
    }
}

QString s3BrowserContainer::locationUrl() const
{
    QVariant value;
    // An empty result means that there is no control or that it would not tell its address;
    // callers cannot tell the two apart.
    return m_webBrowser && SUCCEEDED(m_webBrowser->getProperty(QStringLiteral("LocationURL"), &value))
               ? value.toString()
               : QString();
}

void s3BrowserContainer::beforeNavigate2(QVariantList& args)
{
    const s3String url(args.value(0).toString());
    const s3String posted = s3ParsePostedData(args.value(3).toByteArray());
    trace("s3BrowserContainer::BeforeNavigate2", s3Literal("() URL='%1' (flags=%2 frame=%3 Headers=%4)")
                                                     .arg(m_owner ? m_owner->tracedUrl(url) : url)
                                                     .arg(args.value(1).toInt())
                                                     .arg(args.value(2).toString(), args.value(4).toString()));
    const bool mainFrame = args.value(2).toString().isEmpty();
    const bool redirected = (args.value(1).toInt() & s3WebBrowserNavigateFlag::Redirected) != 0;
    s3LinkSource source;
    // With six arguments, places 0 to 4 hold address, flags, frame, posted data and headers, and
    // place 5 the cancel answer. With seven, place 5 names the starting document and the answer
    // moves to place 6, so it is written through last().
    if (args.size() > 6) {
        // The control named the document that started the page's link.
        source = s3StartedLinkSource(QUrl(args.value(5).toString()), QUrl(locationUrl()), mainFrame);
    } else {
        source.page = QUrl(m_webBrowser ? locationUrl() : QString());
        source.mainFrame = mainFrame;
        // In the short form nothing names the starter, so a load that comes while
        // m_firstNavigation is set counts as the client's own.
        source.clientLoad = m_firstNavigation;
    }
    source.redirected = redirected;
    // The filter comes first, and when it takes the address the URL handlers are not asked, so no
    // command runs for it. Without an owner nothing is checked and the load goes on.
    if (m_owner && (m_owner->filterNavigation(QUrl(url), source.mainFrame) || m_owner->handleUrl(url, posted, source))) {
        // The control has shown no page yet, and stopping its first load would leave it without
        // one; it gets an empty page instead.
        if (m_firstNavigation)
            openUrl(s3AboutBlankUrl());
        args.last() = true;
        return;
    }
    m_firstNavigation = false;
}

void s3BrowserContainer::newWindow2(QVariantList& args)
{
    trace("s3BrowserContainer::NewWindow2", s3Literal("(this=%1)").arg(s3String::hex(this)));
    // Zero goes in first, so that each early return below answers with no control.
    args.last() = qulonglong(0);
    s3EventModel* model = nullptr;
    s3IWidget* pane = nullptr;
    s3String error;
    if (!s3OpenBrowserWindow(model, pane, error))
        return;
    // The new window's pane makes its control now: the page opens in it.
    auto* browser = dynamic_cast<s3Browser*>(pane);
    // The other pane can also end up with a web view in place of a control. It then has no
    // container to offer, and the answer stays zero.
    s3BrowserContainer* other = browser && browser->ensureBrowserView() ? browser->browserContainer() : nullptr;
    if (!other || !other->webBrowser())
        return;
    // The page names the new window's first address: not the client's own load.
    other->m_firstNavigation = false;
    // The pointer leaves as a plain number, which counts no reference. The one added here belongs
    // to the receiver, so the control is not released under it.
    other->webBrowser()->AddRef();
    args.last() = qulonglong(quintptr(other->webBrowser()));
}

void s3BrowserContainer::navigateComplete2(const QVariantList& args)
{
    SubClassIExplorer(this);
    trace("s3BrowserContainer::NavigateComplete2",
          s3Literal("() URL='%1'").arg(m_owner ? m_owner->tracedUrl(args.value(0).toString()) : args.value(0).toString()));
}

void s3BrowserContainer::commandStateChange(int command, bool enable)
{
    trace("s3BrowserContainer::CommandStateChange", s3Literal("(this=%1)").arg(s3String::hex(this)));
    s3EventModel* model = m_owner ? s3GetEventModelOfWidget(m_owner) : nullptr;
    // Command 1 is the step forward and 2 the step back; other numbers concern no button here.
    // Command 2 with enable false makes "ViewPrev" read-only.
    if (!model || (command != 1 && command != 2))
        return;
    model->setChildReadOnlyByName(s3ChildNameKey{command == 1 ? s3Literal("ViewNext") : s3Literal("ViewPrev"), false},
                                  !enable, -1);
}

s3BrowserContainerView::s3BrowserContainerView(s3BrowserContainer* container) : m_container(container)
{
    if (s3BrowserView* view = pageView())
        view->setOwnerPane(container->owner());
}

s3BrowserContainerView::~s3BrowserContainerView()
{
    // The page's view belongs to the control, not to this wrapper, so it must not keep a pointer
    // to a pane that is going away.
    if (s3BrowserView* view = pageView())
        view->setOwnerPane(nullptr);
}

// Searched anew on each call and not stored, so a view that the control has replaced is not used
// again. The result is null while the control has no page view, and the callers check for that.
s3BrowserView* s3BrowserContainerView::pageView() const
{
    // The control keeps its page's view below its own window.
    QWidget* control = m_container->webBrowser() ? m_container->webBrowser()->widget() : nullptr;
    if (!control)
        return nullptr;
    for (QWidget* child : control->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<s3BrowserView*>(child))
            return view;
    return nullptr;
}

s3IWidget* s3BrowserContainerView::viewWidget()
{
    s3BrowserView* view = pageView();
    return view ? view->viewWidget() : nullptr;
}

bool s3BrowserContainerView::triggerWebAction(const s3String& name)
{
    s3BrowserView* view = pageView();
    return view && view->triggerWebAction(name);
}

bool s3BrowserContainerView::runScript(const QString& script, std::function<void(const QVariant&)> done)
{
    s3BrowserView* view = pageView();
    // Without a page view the answer is false and done is dropped without being called.
    return view && view->runScript(script, std::move(done));
}
