/*
 * Keeps the opener and the loader of the splitter window in one shared module entry, and calls the
 * opener when the window is asked for. Without an opener it writes a trace line and returns null.
 */
#include "testaus/s3testsplitteropener.h"

#include "s3programmodule.h"

#include <core/s3testausproxy.h>

namespace {

// The entry is built on first use, so a library that registers while it is being loaded finds it
// ready, whatever the order of static initialisation.
s3ProgramModuleEntry<s3TestSplitterOpener>& printPreviewModule()
{
    static s3ProgramModuleEntry<s3TestSplitterOpener> module(
        {"s3OpenTestSplitter()", "no print previews", "this program has no print previews",
         "the print preview library registered no window", "the print preview library is loaded", 0});
    return module;
}

} // namespace

void s3RegisterTestSplitter(s3TestSplitterOpener opener)
{
    printPreviewModule().setEntry(opener);
}

void s3SetPrintPreviewLoader(s3PrintPreviewLoader loader)
{
    printPreviewModule().setLoader(loader);
}

QWidget* s3OpenTestSplitter()
{
    s3String reason;
    const s3TestSplitterOpener open = printPreviewModule().entry(reason);
    if (open == nullptr) {
        s3TestausProxy::instance()->write(s3Literal("s3OpenTestSplitter() the print preview library is not there"));
        return nullptr;
    }
    return open();
}

bool s3LoadPrintPreviewModule(s3String& reason)
{
    return s3LoadProgramModule("winvyxprintpreview", reason);
}
