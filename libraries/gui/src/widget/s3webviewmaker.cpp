#include "widget/s3webviewmaker.h"

#include "s3programmodule.h"

#include <core/s3messagedictionary.h>

#include <QtGui/private/qopenglcontext_p.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

namespace {

s3ProgramModuleEntry<s3WebViewMaker>& webViewModule()
{
    static s3ProgramModuleEntry<s3WebViewMaker> module({"s3MakeWebView()", "no browser engine",
                                                        "this program has no web views",
                                                        "the web view library registered no maker", nullptr, 0});
    return module;
}

} // namespace

void s3SetWebViewMaker(s3WebViewMaker maker)
{
    webViewModule().setEntry(maker);
}

void s3SetWebViewLoader(s3WebViewLoader loader)
{
    webViewModule().setLoader(loader);
}

bool s3WebViewEngineReady(s3String& reason)
{
    return webViewModule().load(reason);
}

s3IWidget* s3MakeWebView(s3IWidget* parent)
{
    s3String reason;
    const s3WebViewMaker make = webViewModule().entry(reason);
    return make != nullptr ? make(parent) : nullptr;
}

s3String s3WebViewUnavailableReason()
{
    return webViewModule().reason();
}

bool s3LoadWebViewModule(s3String& reason)
{
    // As root the clerk reads what to do, whatever else may be missing.
    if (::geteuid() == 0 && qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 0) {
        reason = s3GetMessageText(10972);
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        reason = s3Literal("the platform \"%1\" has no OpenGL for the browser engine").arg(platform);
        return false;
    }
    // The OpenGL context every web view shares: made now, before the first
    // one, in the place s3PrepareWebViewSharing kept for it.
    QOpenGLContext* shared = qt_gl_global_share_context();
    if (shared == nullptr) {
        shared = new QOpenGLContext(qApp);
        qt_gl_set_global_share_context(shared);
    }
    if (!shared->isValid()) {
        if (shared->parent() == nullptr)
            shared->setParent(qApp);
        shared->setScreen(QGuiApplication::primaryScreen());
        shared->setFormat(QSurfaceFormat::defaultFormat());
        if (!shared->create()) {
            reason = s3Literal("no OpenGL context for the browser engine");
            return false;
        }
    }
    // A program that did not prepare the sharing asks for it late (Qt warns).
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return s3LoadProgramModule("winvyxwebview", reason, WINVYX_WEBVIEW_MODULE_ENTRY);
}

void s3PrepareWebViewSharing()
{
    if (QCoreApplication::instance() != nullptr || qt_gl_global_share_context() != nullptr)
        return;
    // Web views keep their OpenGL resources when they move between windows
    // only with this switch, which Qt takes before the application exists. With
    // it Qt would make the shared context as the application starts (a few
    // hundred milliseconds with a software renderer) unless one is set: this
    // one is set and made only for the first web view (s3LoadWebViewModule).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qt_gl_set_global_share_context(new QOpenGLContext);
}
