#include "testaus/s3testsplitteropener.h"

#include "s3programmodule.h"

#include <core/s3testausproxy.h>

namespace {

s3TestSplitterOpener g_splitterOpener = nullptr;
s3PrintPreviewLoader g_printPreviewLoader = nullptr;
bool g_printPreviewLoaderTried = false;

} // namespace

void s3RegisterTestSplitter(s3TestSplitterOpener opener)
{
    g_splitterOpener = opener;
}

void s3SetPrintPreviewLoader(s3PrintPreviewLoader loader)
{
    g_printPreviewLoader = loader;
    g_printPreviewLoaderTried = false;
}

QWidget* s3OpenTestSplitter()
{
    if (g_splitterOpener == nullptr && g_printPreviewLoader != nullptr && !g_printPreviewLoaderTried) {
        g_printPreviewLoaderTried = true;
        s3String reason;
        if (!g_printPreviewLoader(reason))
            s3TestausProxy::instance()->write(s3Literal("s3OpenTestSplitter() no print previews: %1").arg(reason));
        else
            s3TestausProxy::instance()->write(s3Literal("s3OpenTestSplitter() the print preview library is loaded"));
    }
    if (g_splitterOpener == nullptr) {
        s3TestausProxy::instance()->write(s3Literal("s3OpenTestSplitter() the print preview library is not there"));
        return nullptr;
    }
    return g_splitterOpener();
}

bool s3LoadPrintPreviewModule(s3String& reason)
{
    return s3LoadProgramModule("winvyxprintpreview", reason);
}
