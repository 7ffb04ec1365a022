#pragma once

// The notebook family's makers for the layout generator (NOTEBOOK with its
// PAGE records), in the Qt look and in the native look.
#include "layout/s3buildcontext.h"

class s3IWidget;

s3IWidget* s3MakeQtNoteBook(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeNoteBook(const s3LayoutElement& element, s3BuildContext& ctx);
