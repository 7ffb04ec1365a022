#pragma once

// The browser pane of a layout: a pane that shows one web page. It keeps the
// address still to be shown and makes its view only when there is something
// to show (never for a pending "about:blank"); it loads at once or, for the
// pane of the server item "URL2", after the configured delay when it is shown.
// A pane shown before its view is made makes it once the pane has been
// painted: the first view starts the browser engine, and the window shows
// whole before that.
// Its controller's page commands go to the view, and links that the client's
// URL handlers recognise become commands, help requests or the end of a
// full-text search, under the rule of s3pageorigin.h. In the Qt look the view
// comes through the web view maker (s3webviewmaker.h); in the native look it
// is the HTML control in its host (s3BrowserContainer). Either way a program
// that shows no web pages never loads the browser engine; where there is no
// engine the pane says so.
#include "commands/s3commandmanager.h"
#include "layout/makers/s3hostpane.h"
#include "widget/browser/s3browserview.h"

#include <QUrl>

#include <functional>
#include <memory>

class s3BrowserContainer;
class s3BrowserContainerView;
class s3BuildContext;
class s3LayoutElement;
class s3Timer;
struct s3LinkSource;

class s3Browser : public s3HostPane
{
    Q_OBJECT
public:
    explicit s3Browser(s3IWidget* parent);
    ~s3Browser() override;

    // The address to show; loads it now (or keeps it until the pane is shown).
    void setUrl(const s3String& url);
    void setTitleTracking(bool on);
    bool titleTracking() const { return m_titleTracking; }
    // The item's single-line value is the address, an empty value "about:blank".
    void setWidgetData(const s3WidgetDataItem& data) override;
    // Makes the view when needed; whether the pane has one.
    bool ensureBrowserView();
    // The pane's view, null until made (and where no browser engine runs).
    s3BrowserView* view() const { return m_view; }
    s3IWidget* browserView() const { return m_view != nullptr ? m_view->viewWidget() : nullptr; }
    // The host of the HTML control in this pane, made on first use; null
    // where no such control can be made.
    s3BrowserContainer* ensureBrowserContainer();
    s3BrowserContainer* browserContainer() const { return m_container.get(); }
    // The address still to be loaded.
    const s3String& nextUrlToLoad() const { return m_nextUrlToLoad; }
    QUrl url() const { return m_view != nullptr ? m_view->currentUrl() : QUrl(); }
    // The text the pane shows when no view can be made.
    s3String unavailableText() const;

    // Sees every address the pane's page is about to load, before the URL
    // handlers; true takes it (nothing is loaded). Single sign-on catches the
    // redirect with its code here.
    using NavigationFilter = std::function<bool(const QUrl& url, bool mainFrame)>;
    void setNavigationFilter(NavigationFilter filter) { m_navigationFilter = std::move(filter); }
    // With a filter the page's addresses carry secrets in their queries
    // (state, nonce, code): traces show them without.
    bool hasNavigationFilter() const { return bool(m_navigationFilter); }
    s3String tracedUrl(const QString& url) const;
    bool filterNavigation(const QUrl& url, bool mainFrame) const
    {
        return m_navigationFilter && m_navigationFilter(url, mainFrame);
    }
    // Told when the page's own address is refused before it shows (its
    // certificate is not trusted), with the reason in plain words: single
    // sign-on ends its login with it rather than wait for a page that never comes.
    using LoadRefusal = std::function<void(const s3String& reason)>;
    void setLoadRefusal(LoadRefusal refusal) { m_loadRefusal = std::move(refusal); }
    void loadRefused(const s3String& reason) const
    {
        if (m_loadRefusal)
            m_loadRefusal(reason);
    }
    // Offers a link to the URL handlers; true when it was taken (run, or
    // refused for its page) and must not be loaded.
    bool handleUrl(const s3String& url, const s3String& parameters, const s3LinkSource& source);
    // Runs what a handler asked for: 1 a command, 2 help, 3 the end of a
    // full-text search.
    void executeAction(int actionType, const s3String& parameter, s3CommandOrigin origin);
    // Whether the focus of the pane's window lies in the view.
    bool hasFocus() const override;

    // The page commands of the controller; each does nothing without view.
    void saveAs();
    void pageSetup();
    void print();
    void printPreview();
    void showProperties();
    void find();
    void back();
    void forward();
    void stop();
    void reload(bool noCache);
    // A name of the text-size table; other names change nothing.
    void setFontSize(const s3String& actionName);
    void viewSource();
    void internetOptions();
    bool triggerPageAction(const s3String& name);

    void sizeChanged(int width, int height) override;

signals:
    void fulltextSearchFinished(s3String ref);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    s3MessageResult paintMessage(const s3NativeMessage& message);
    void loadContent(bool urlChanged);
    // Loads what waits now that the pane is shown, or once its window has
    // been painted when the view is still to be made.
    void loadContentShown(bool painted);
    void loadContentAfterPaint();
    void loadContentNow();
    void loadContentDelayed();
    int loadDelay() const;
    // Makes the HTML control's view; engineReady tells whether the engine runs at all.
    bool ensureContainerView(bool& engineReady);
    void showUnavailable();

    s3BrowserView* m_view = nullptr;
    std::unique_ptr<s3BrowserContainer> m_container;
    std::unique_ptr<s3BrowserContainerView> m_containerView;
    s3Timer* m_loadTimer = nullptr;
    bool m_titleTracking = false;
    bool m_loadAfterPaint = false;
    s3String m_nextUrlToLoad;
    NavigationFilter m_navigationFilter;
    LoadRefusal m_loadRefusal;
};

// "about:blank", the address of an empty page.
s3String s3AboutBlankUrl();
// The widget when it is a browser pane, else its nearest ancestor that is one.
s3Browser* s3BrowserOfWidget(s3IWidget* widget);
// The first browser pane below `root` (searched through all its descendants).
s3Browser* s3FindBrowser(QObject* root);
// The configured load delay of "URL2" panes in milliseconds (main ini file,
// group "general", key "windowLoadDelay", 1500 by default); read once.
int s3WindowLoadDelay();

// The generator's maker for BROWSER in both looks.
s3IWidget* s3MakeBrowserPane(const s3LayoutElement& element, s3BuildContext& ctx);
