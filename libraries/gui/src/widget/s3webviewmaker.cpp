#include "widget/s3webviewmaker.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>

#include <QtGui/private/qopenglcontext_p.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

namespace {

s3WebViewMaker g_maker = nullptr;
s3WebViewLoader g_loader = nullptr;
bool g_loaderTried = false;
s3String g_reason;

} // namespace

void s3SetWebViewMaker(s3WebViewMaker maker)
{
    g_maker = maker;
}

void s3SetWebViewLoader(s3WebViewLoader loader)
{
    g_loader = loader;
    g_loaderTried = false;
    g_reason.clear();
}

bool s3WebViewEngineReady(s3String& reason)
{
    if (g_maker == nullptr && g_loader != nullptr && !g_loaderTried) {
        g_loaderTried = true;
        s3String reason;
        if (!g_loader(reason) || g_maker == nullptr) {
            g_reason = reason.isEmpty() ? s3Literal("the web view library registered no maker") : reason;
            s3TestausProxy::instance()->write(s3Literal("s3MakeWebView() no browser engine: %1").arg(g_reason));
        }
    }
    if (g_maker == nullptr && g_reason.isEmpty())
        g_reason = s3Literal("this program has no web views");
    reason = s3WebViewUnavailableReason();
    return g_maker != nullptr;
}

s3IWidget* s3MakeWebView(s3IWidget* parent)
{
    s3String reason;
    return s3WebViewEngineReady(reason) ? g_maker(parent) : nullptr;
}

s3String s3WebViewUnavailableReason()
{
    return g_maker != nullptr ? s3String() : g_reason;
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
    QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("winvyxwebview")));
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        reason = module.errorString();
        return false;
    }
    using Entry = void (*)();
    auto entry = reinterpret_cast<Entry>(module.resolve(WINVYX_WEBVIEW_MODULE_ENTRY));
    if (entry == nullptr) {
        reason = module.errorString();
        return false;
    }
    entry();
    return true;
}
