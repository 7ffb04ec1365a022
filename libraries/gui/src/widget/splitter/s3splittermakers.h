#pragma once

// The splitter family's makers for the layout generator: SPLIT_V (panes side
// by side) and SPLIT_H (one above the other), with TOPLINE, in both looks.
#include "layout/s3buildcontext.h"

class s3IWidget;

s3IWidget* s3MakeQtSplitter(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeSplitter(const s3LayoutElement& element, s3BuildContext& ctx);
