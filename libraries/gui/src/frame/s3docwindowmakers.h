#pragma once

// The layout's DIALOG and FRAME records in each look: the document window of
// the kind SUBMASK names (zoom window, numbered sub-window, else a normal
// window), with the title from TEXT (the program's name without one), the
// factory's window flags, its name and the COLOR background. A caller whose
// window is a class of its own gives the build context's frame maker.
#include "layout/s3buildcontext.h"

class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtFrame(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeFrame(const s3LayoutElement& element, s3BuildContext& ctx);
