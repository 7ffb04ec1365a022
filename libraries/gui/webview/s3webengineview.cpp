#include "s3webengineview.h"

#include "s3htmleditorpage.h"

#include "widget/s3webviewmaker.h"
#include "widget/s3widgetimpl.h"

template class s3Widget<s3WebViewKind>;

void s3RegisterWebView()
{
    s3SetWebViewMaker([](s3IWidget* parent) -> s3IWidget* { return new s3Widget<s3WebViewKind>(parent); });
    s3SetHtmlEditorBridgeMaker([](s3IWidget* view, QObject* parent) -> s3HtmlEditorBridge* {
        auto* web = qobject_cast<QWebEngineView*>(view->qWidget());
        return web != nullptr ? new s3HtmlEditorPage(web, parent) : nullptr;
    });
}
