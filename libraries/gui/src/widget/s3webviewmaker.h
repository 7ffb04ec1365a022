#pragma once

// The web view kind links Qt WebEngine, so it lives in a library of its own
// (libraries/gui/webview); a program that shows web pages links it and
// registers its maker here at start.
class s3IWidget;

using s3WebViewMaker = s3IWidget* (*)(s3IWidget* parent);
void s3SetWebViewMaker(s3WebViewMaker maker);
// A web view under the parent; null while no web view library is registered.
s3IWidget* s3MakeWebView(s3IWidget* parent);
