#pragma once

// The layout's STATUSLINE in each look: the window's status line with every
// window's items and the theme's colours. The Qt window keeps it in its
// status bar; the native window gives it a full row of its grid, as high as
// one line of the dialog font. A status line outside a window is left out.
class s3BuildContext;
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtStatusLine(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeStatusLine(const s3LayoutElement& element, s3BuildContext& ctx);
