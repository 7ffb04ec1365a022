#pragma once

// The layout's PANE in the Qt look and GRIDSPACE in both looks (the native
// PANE is s3scrollpanemakers.h). A Qt pane that scrolls (HSCROLL, VSCROLL, or
// a window's own pane without NOAUTOSCROLL) sits in an s3ScrollArea, which
// takes the pane's cell; a grid space is an empty pane that only takes a cell.
#include "layout/s3buildcontext.h"

class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtPane(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeQtGridSpace(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeGridSpace(const s3LayoutElement& element, s3BuildContext& ctx);
