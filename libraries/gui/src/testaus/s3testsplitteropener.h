#pragma once

// The splitter demo window pages its texts in print previews (Qt Print
// Support), so it lives in the print preview library
// (libraries/gui/printpreview), which registers the window as it loads:
// programs link it, winvyx loads it as the module "libwinvyxprintpreview.so"
// beside itself when the window is first asked for.
#include <core/s3string.h>

class QWidget;

using s3TestSplitterOpener = QWidget* (*)();
void s3RegisterTestSplitter(s3TestSplitterOpener opener);

// How a program without the library brings it in (once, on the first ask).
using s3PrintPreviewLoader = bool (*)(s3String& reason);
void s3SetPrintPreviewLoader(s3PrintPreviewLoader loader);
// Shows the splitter demo window; null, with the reason traced, while the
// library is not there.
QWidget* s3OpenTestSplitter();
// winvyx's loader: "libwinvyxprintpreview.so" from the program's folder.
bool s3LoadPrintPreviewModule(s3String& reason);
