#include "s3webengineview.h"

#include "widget/s3webviewmaker.h"
#include "widget/s3widgetimpl.h"

template class s3Widget<s3WebViewKind>;

void s3RegisterWebView()
{
    s3SetWebViewMaker([](s3IWidget* parent) -> s3IWidget* { return new s3Widget<s3WebViewKind>(parent); });
}
