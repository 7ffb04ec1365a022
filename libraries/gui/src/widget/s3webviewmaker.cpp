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
    // Web views share one OpenGL context with the rest of the program. Qt makes
    // it at start when told before the application exists; made here, the
    // windows before the first web view (the login window) never pay for it.
    if (qt_gl_global_share_context() == nullptr) {
        auto* context = new QOpenGLContext(qApp);
        context->setFormat(QSurfaceFormat::defaultFormat());
        if (!context->create()) {
            delete context;
            reason = s3Literal("no OpenGL context for the browser engine");
            return false;
        }
        qt_gl_set_global_share_context(context);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return s3LoadProgramModule("winvyxwebview", reason, WINVYX_WEBVIEW_MODULE_ENTRY);
}
