#pragma once

// What a browser pane asks of the view that shows its page. The web engine
// view of the web view library answers it, so the client library links no
// browser engine; a pane finds its view's answers through this interface.
#include <core/s3string.h>

#include <QUrl>
#include <QVariant>

#include <functional>

class s3Browser;
class s3IWidget;
struct s3ChildInfo;

class s3BrowserView
{
public:
    virtual ~s3BrowserView();

    // The view as a widget of its pane.
    virtual s3IWidget* viewWidget() = 0;
    // Registers the view with the pane's controller under a copy of the pane's record.
    virtual void setChildInfo(const s3ChildInfo& info) = 0;
    virtual void setTitleTracking(bool on) = 0;
    // The pane whose controller the page's dialogs and downloads belong to,
    // for a view that the pane does not hold itself (the HTML control's).
    virtual void setOwnerPane(s3Browser* pane) { Q_UNUSED(pane); }
    // Loads the address; false when it is no valid address.
    virtual bool openUrl(const s3String& url) = 0;
    virtual QUrl currentUrl() const = 0;
    // The page commands of the pane's controller.
    virtual bool triggerWebAction(const s3String& name) = 0;
    virtual void savePage() = 0;
    virtual void pageSetup() = 0;
    virtual void print() = 0;
    virtual void printPreview() = 0;
    virtual void showPageInfo() = 0;
    virtual void find() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual void reload(bool bypassCache) = 0;
    virtual void setZoomFactorPercent(int percent) = 0;
    virtual void viewSource() = 0;
    virtual void showInternetOptions() = 0;
    // Runs a script on the shown page; its result reaches done later in the
    // main thread. False where the view runs no scripts.
    virtual bool runScript(const QString& script, std::function<void(const QVariant&)> done)
    {
        Q_UNUSED(script);
        Q_UNUSED(done);
        return false;
    }
};
