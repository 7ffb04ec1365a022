#pragma once

// The layout's EDITOR in each look: the Qt editor or the native rich-edit
// editor, READONLY (and READONLY_AENDERN) as given, registered with the
// window's model under its name so that its controller finds it.
#include "layout/s3buildcontext.h"

class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtEditor(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeEditor(const s3LayoutElement& element, s3BuildContext& ctx);
