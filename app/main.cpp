// The client program winvyx.
#include "s3main.h"

#include "widget/s3webviewmaker.h"

int main(int argc, char** argv)
{
#ifdef WINVYX_WITH_WEBVIEW
    // The browser engine comes with the first web view, not before the login window.
    s3SetWebViewLoader(&s3LoadWebViewModule);
#endif
    return s3Main(argc, argv);
}
