#pragma once

// The web view kind of the widget template: a Qt WebEngine view, always a Qt
// widget. The widget classes of embedded browsers build on it.
#include "widget/s3widget.h"

#include <QWebEngineView>

extern template class s3Widget<s3WebViewKind>;

// Makes web views available through s3MakeWebView, and the HTML free-text
// screen's editor page over them through s3MakeHtmlEditorBridge.
void s3RegisterWebView();
