/*
 * Hosts the inspector of one page in a web view of its own. The option is read into process-wide
 * state by init(), and start() does nothing unless that state is on. Once started, the inspected
 * page is bound to this view's page; when the tools have loaded, they get a close button and the
 * inspected page is asked to inspect its element. Closing the tools or losing their render process
 * deletes the view, and the destructor undoes the binding.
 */
#include "s3webenginedevelopertools.h"

#include "gdi/s3webfontreader.h"
#include "s3globaloptions.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QBuffer>

namespace {

// Both values belong to the whole process and change only in init(); until then isEnabled()
// answers false.
bool g_firstCall = true;
bool g_enabled = false;

} // namespace

void s3WebEngineDeveloperTools::init()
{
    // Later calls leave the first answer standing, so an option changed while the client runs does
    // not reach isEnabled().
    if (!g_firstCall)
        return;
    g_firstCall = false;
    g_enabled = glob::globalOptions()->enableWebEngineDeveloperTools;
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineDeveloperTools::init() enabled=%1").arg(s3String::fromBool(g_enabled)));
}

bool s3WebEngineDeveloperTools::isEnabled()
{
    return g_enabled;
}

s3WebEngineDeveloperTools::s3WebEngineDeveloperTools(QWebEnginePage* inspectedPage) : m_inspectedPage(inspectedPage)
{
    setObjectName(QStringLiteral("s3webenginedevelopertools"));
    setMinimumHeight(80);
    // The close button's script calls window.close(), which arrives here as a signal; deleteLater
    // lets that signal finish before the view goes.
    connect(page(), &QWebEnginePage::windowCloseRequested, this, &QObject::deleteLater);
    connect(page(), &QWebEnginePage::loadFinished, this, &s3WebEngineDeveloperTools::developerToolsUrlLoadFinished);
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            &s3WebEngineDeveloperTools::slotRenderProcessTerminated);
}

s3WebEngineDeveloperTools::~s3WebEngineDeveloperTools()
{
    // Unbinds only while the inspected page still points at this view's page, so a binding to
    // other tools is left alone.
    if (!m_inspectedPage.isNull() && m_inspectedPage->devToolsPage() == page())
        m_inspectedPage->setDevToolsPage(nullptr);
}

void s3WebEngineDeveloperTools::start()
{
    if (!isEnabled()) {
        if (glob::testFlag(121))
            glob::traceLine(s3Literal("s3WebEngineDeveloperTools::start() die Qt WebEngine Developer Tools sind nicht aktiviert"));
        return;
    }
    if (!m_inspectedPage.isNull())
        m_inspectedPage->setDevToolsPage(page());
}

const QString& s3WebEngineDeveloperTools::closeButtonScript()
{
    // Built on first use and kept, so the icon is drawn and encoded once. As a data address it
    // needs no file or request from the tools' page.
    static const QString script = [] {
        QString icon;
        const s3Pixmap picture = s3WebFontIconPixmap(s3WebFontReader::instance(), s3Literal("aborted"), QColor(),
                                                     QSize(16, 16));
        if (!picture.isNull()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            icon = QStringLiteral("'url(data:image/png;base64,%1) no-repeat'").arg(QString::fromLatin1(png.toBase64()));
        }
        return QStringLiteral("var toolbar = document.getElementsByClassName('inspector-view-toolbar')[1];"
                              "var button = document.createElement('button');"
                              "button.style.width =  '16px';"
                              "button.style.height = '16px';"
                              "button.style.border = 'none';"
                              "button.style.cursor = 'pointer';"
                              "button.style.background = %1;"
                              "button.style.backgroundPosition = 'center center';"
                              "button.addEventListener('click', function() {"
                              "    window.close();"
                              "});"
                              "toolbar.appendChild(button);")
            .arg(icon);
    }();
    return script;
}

void s3WebEngineDeveloperTools::developerToolsUrlLoadFinished(bool ok)
{
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("s3WebEngineDeveloperTools::developerToolsUrlLoadFinished() %1 %2")
                            .arg(s3FormatKeyValue(s3Literal("page() -> url()"), page()->url().toString()),
                                 s3FormatKeyValue(s3Literal("ok"), ok)));
    page()->runJavaScript(closeButtonScript());
    // For an s3WebEnginePage this is the second pass through triggerAction: the tools are open
    // now, so the action goes on to the engine.
    if (!m_inspectedPage.isNull())
        m_inspectedPage->triggerAction(QWebEnginePage::InspectElement, false);
}

void s3WebEngineDeveloperTools::slotRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                                            int exitCode)
{
    // A normal end with exit code 0 is not traced, yet the view is deleted in either case.
    if (status != QWebEnginePage::NormalTerminationStatus || exitCode != 0)
        glob::traceLine(s3Literal("s3WebEngineDeveloperTools::slotRenderProcessTerminated() der Render-Prozess der Qt WebEngine "
                                  "Developer Tools ist abgestuerzt terminationStatus=%1 exitCode=%2")
                            .arg(int(status))
                            .arg(exitCode));
    deleteLater();
}
