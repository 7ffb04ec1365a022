#pragma once

// The host of the HTML control in a browser pane: a native window of class
// "s3COMWindow" below the pane, with the control (created by its class id)
// inside. The host chooses the control's document mode through the browser
// emulation setting, sees the control's navigation events (links that the
// client's URL handlers take never reach the control), carries the page's
// title, status text and history state to the window, passes the pane's page
// commands on, and subclasses the page's windows after each navigation.
#include "widget/browser/s3browserview.h"

#include <core/s3string.h>

#include <platform/s3com.h>
#include <platform/winuser.h>

#include <QByteArray>
#include <QPointer>

class s3Browser;

// The control's class id and its automation and event interfaces.
REFCLSID s3WebBrowserClassId();
REFIID s3WebBrowserAutomationId();
REFIID s3WebBrowserEventsId();

// The control's event numbers and the commands it is asked for.
namespace s3WebBrowserEvent {
constexpr int StatusTextChange = 102;
constexpr int CommandStateChange = 105;
constexpr int TitleChange = 113;
constexpr int BeforeNavigate2 = 250;
constexpr int NewWindow2 = 251;
constexpr int NavigateComplete2 = 252;
} // namespace s3WebBrowserEvent

// BeforeNavigate2's flags: the navigation came while the page's own one was
// under way, so that it may be a server's redirect (s3LinkSource::redirected).
namespace s3WebBrowserNavigateFlag {
constexpr int Redirected = 0x1;
} // namespace s3WebBrowserNavigateFlag

namespace s3WebBrowserCommand {
constexpr int SaveAs = 4;
constexpr int Print = 6;
constexpr int PrintPreview = 7;
constexpr int PageSetup = 8;
constexpr int Properties = 10;
constexpr int ShowScriptError = 40;
constexpr int OpticalZoom = 63;
constexpr int PromptUser = 1;
constexpr int DontPromptUser = 2;
constexpr int Enabled = 2;
// The browser's own command group: find, view source, Internet options.
constexpr int Find = 1;
constexpr int ViewSource = 2;
constexpr int InternetOptions = 3;
} // namespace s3WebBrowserCommand

// The emulation value to write for the installed browser's major version and
// the value now set; 0 leaves the setting as it is (a user's own choice, or a
// browser too old to have it).
int s3BrowserEmulationValue(int installedMajor, int current);
// Posted form data as the traces and URL handlers see it: the bytes as local
// text, every "&" a blank and every "+" gone (nothing else is decoded).
s3String s3ParsePostedData(const QByteArray& data);

class s3BrowserContainer : public s3ComEventSink
{
public:
    s3BrowserContainer();
    ~s3BrowserContainer() override;

    // Makes the host window under the pane's window and the control in it;
    // false when the control cannot be created or its events not connected.
    bool createContainer(s3Browser* owner);
    s3ComObject* webBrowser() const { return m_webBrowser; }
    HWND hostWindow() const { return m_hwnd; }
    s3Browser* owner() const;
    // The address of the shown page, empty before the first.
    QUrl currentUrl() const { return QUrl(locationUrl()); }
    void setTitleTracking(bool on) { m_titleTracking = on; }
    // Lets go of the control; the host window stays until the host goes.
    void closeControl();
    void resize(int width, int height);

    // Loads the address; true also when there is nothing to do.
    bool openUrl(const s3String& url, const QVariant& flags = QVariant(), const QVariant& targetFrame = QVariant(),
                 const QByteArray& postData = QByteArray(), const QVariant& headers = QVariant());
    void saveAs();
    void pageSetup();
    void print();
    void printPreview();
    void showProperties();
    void find();
    void viewSource();
    void internetOptions();
    void back();
    void forward();
    void stop();
    void reload(bool noCache);
    void setZoom(int percent);
    // Runs the browser command without asking the user when it is enabled.
    void execCommandIfEnabled(int command);
    // The control's accelerator translation; S_OK when it used the key.
    HRESULT translateAccelerator(const MSG* msg);
    // Focus went into (or left) the page.
    void controlFocusChanged(bool in);
    // Whether a page has been navigated to (a first navigation that a URL
    // handler took does not count).
    bool firstNavigation() const { return m_firstNavigation; }

    void onEvent(int dispId, QVariantList& args) override;

private:
    QString locationUrl() const;
    void beforeNavigate2(QVariantList& args);
    void newWindow2(QVariantList& args);
    void navigateComplete2(const QVariantList& args);
    void commandStateChange(int command, bool enable);
    void execWB(int command, int option, const QVariant& input = QVariant());
    void exec(int command);
    HRESULT call(const char* method, const QVariantList& args = QVariantList(), QVariant* result = nullptr);

    QPointer<s3Browser> m_owner;
    HWND m_hwnd = nullptr;
    s3ComObject* m_webBrowser = nullptr;
    DWORD m_cookie = 0;
    bool m_firstNavigation = true;
    bool m_titleTracking = false;
};

// The native-look pane's view: the pane asks its page commands of the view
// interface, and the host answers them through the control. Scripts and the
// view's widget are the page's own view inside the control's windows.
class s3BrowserContainerView : public s3BrowserView
{
public:
    // Tells the control's page which pane it shows in.
    explicit s3BrowserContainerView(s3BrowserContainer* container);
    // The control may outlive the pane (a reference held elsewhere): its page forgets the pane.
    ~s3BrowserContainerView() override;

    s3IWidget* viewWidget() override;
    // The pane's window already holds the pane's record; the control's page
    // answers through the host.
    void setChildInfo(const s3ChildInfo&) override {}
    void setTitleTracking(bool on) override { m_container->setTitleTracking(on); }
    bool openUrl(const s3String& url) override { return m_container->openUrl(url); }
    QUrl currentUrl() const override { return m_container->currentUrl(); }
    // The engine's actions that the page's own context menu offers (copy a
    // link, inspect an element, ...) go to the page inside the control.
    bool triggerWebAction(const s3String& name) override;
    void savePage() override { m_container->saveAs(); }
    void pageSetup() override { m_container->pageSetup(); }
    void print() override { m_container->print(); }
    void printPreview() override { m_container->printPreview(); }
    void showPageInfo() override { m_container->showProperties(); }
    void find() override { m_container->find(); }
    void back() override { m_container->back(); }
    void forward() override { m_container->forward(); }
    void stop() override { m_container->stop(); }
    void reload(bool bypassCache) override { m_container->reload(bypassCache); }
    void setZoomFactorPercent(int percent) override { m_container->setZoom(percent); }
    void viewSource() override { m_container->viewSource(); }
    void showInternetOptions() override { m_container->internetOptions(); }
    bool runScript(const QString& script, std::function<void(const QVariant&)> done) override;

private:
    s3BrowserView* pageView() const;

    s3BrowserContainer* m_container;
};
