// The web view library as winvyx loads it on the first web view: the module
// takes the client's own functions from the program and brings the browser
// engine along.
#include "s3webengineview.h"

#include "widget/s3webviewmaker.h"

extern "C" Q_DECL_EXPORT void winvyx_webview_register()
{
    s3RegisterWebView();
}
