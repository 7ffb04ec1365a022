// The client program winvyx.
#include "s3main.h"

#include "testaus/s3testsplitteropener.h"
#include "widget/chart/s3chartcontrol.h"
#include "widget/s3webviewmaker.h"

int main(int argc, char** argv)
{
#ifdef WINVYX_WITH_WEBVIEW
    // The browser engine comes with the first web view, not before the login window.
    s3PrepareWebViewSharing();
    s3SetWebViewLoader(&s3LoadWebViewModule);
#endif
    // Qt Charts and Qt Data Visualization come with the first chart.
    s3SetChartControlLoader(&s3LoadChartModule);
    // Qt Print Support comes with the test console's splitter demo window.
    s3SetPrintPreviewLoader(&s3LoadPrintPreviewModule);
    return s3Main(argc, argv);
}
