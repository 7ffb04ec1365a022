// The client program winvyx.
#include "s3main.h"

#ifdef WINVYX_WITH_WEBVIEW
#include "s3webengineview.h"

#include <QCoreApplication>
#endif

int main(int argc, char** argv)
{
#ifdef WINVYX_WITH_WEBVIEW
    // Web views share the program's OpenGL contexts, which must be said before
    // the application object exists; the views themselves come on first need.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    s3RegisterWebView();
#endif
    return s3Main(argc, argv);
}
