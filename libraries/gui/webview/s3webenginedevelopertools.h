#pragma once

// The web engine's own developer tools for a page of a browser pane, shown
// below the page in the pane. The engine serves them in-process to a page of
// their own (QWebEnginePage::setDevToolsPage): no debugging port is opened,
// so nobody else on the machine can attach to the client's pages. The person
// switches them on in the options ("ENABLEWEBENGINEDEVELOPERTOOLS"); the
// choice holds from the first web view on, until the client starts again.
#include <QPointer>
#include <QWebEngineView>

class s3WebEngineDeveloperTools : public QWebEngineView
{
    Q_OBJECT
public:
    // Takes the option's state once per process.
    static void init();
    static bool isEnabled();

    explicit s3WebEngineDeveloperTools(QWebEnginePage* inspectedPage);
    ~s3WebEngineDeveloperTools() override;

    // Shows the inspector of the page.
    void start();

private:
    void developerToolsUrlLoadFinished(bool ok);
    void slotRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    static const QString& closeButtonScript();

    QPointer<QWebEnginePage> m_inspectedPage;
};
