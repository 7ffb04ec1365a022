#pragma once

// The native look's maker for PANE: a scroll pane with the scroll bars that
// HSCROLL and VSCROLL ask for; the Qt look's pane is in s3panemakers.h.
#include "layout/s3buildcontext.h"

class s3IWidget;

s3IWidget* s3MakeNativeScrollPane(const s3LayoutElement& element, s3BuildContext& ctx);
