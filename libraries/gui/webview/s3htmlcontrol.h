#pragma once

// The HTML control that browser panes host (s3BrowserContainer), registered
// under the web browser's class id and built on the web engine view. It makes
// the native windows a hosted page lives in ("Shell Embedding", "Shell
// DocObject View", "Internet Explorer_Server" with the view inside), so that
// the host can subclass the page's window; keys in the page reach that
// window's procedure first. Its automation surface: Navigate, GoBack,
// GoForward, Stop, Refresh2, ExecWB, QueryStatusWB, Exec, TranslateAccelerator,
// SetObjectRects, Quit and the properties LocationURL, LocationName; its
// events: BeforeNavigate2 (its result cancels; its flags say whether it may
// be a server's redirect; for a page's link of the client's own schemes the
// origin of the document that started it follows the headers), NewWindow2 (its result is the new window's control),
// NavigateComplete2, TitleChange, StatusTextChange and CommandStateChange.
#include <platform/s3com.h>
#include <platform/winuser.h>

#include <QByteArray>
#include <QPointer>

class s3WebEngineView;

class s3HtmlControl : public s3ComObject
{
public:
    explicit s3HtmlControl(QWidget* parent);

    QWidget* widget() const override;
    s3WebEngineView* view() const { return m_view.data(); }
    HWND serverWindow() const { return m_server; }
    HRESULT getProperty(const QString& name, QVariant* value) const override;
    HRESULT invoke(const QString& method, const QVariantList& args, QVariant* result) override;

    // Registers the control's class; again on every call, so that a class
    // another control took or gave up in between is the HTML control again.
    static void registerClass();

protected:
    ~s3HtmlControl() override;

private:
    bool beforeNavigate(const QUrl& url, bool mainFrame, bool redirected);
    void linkStarted(const QUrl& url, bool mainFrame, const QUrl& initiator, bool redirected);
    void navigate(const QString& url, const QByteArray& postData, const QString& headers);
    void loadFinished(bool ok);

    HWND m_embedding = nullptr;
    HWND m_docView = nullptr;
    HWND m_server = nullptr;
    QPointer<s3WebEngineView> m_view;
    // The form data of the navigation asked for, until its BeforeNavigate2.
    QByteArray m_postData;
    QString m_headers;
};
