#include "widget/s3webviewmaker.h"

namespace {

s3WebViewMaker g_maker = nullptr;

} // namespace

void s3SetWebViewMaker(s3WebViewMaker maker)
{
    g_maker = maker;
}

s3IWidget* s3MakeWebView(s3IWidget* parent)
{
    return g_maker ? g_maker(parent) : nullptr;
}
