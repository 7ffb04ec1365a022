#pragma once

// The generator's dispatch: one row per element kind, in S3_LAYOUT_KINDS order,
// with the maker of the Qt look and the maker of the native look. Each widget
// family exports its two makers from its own folder, with this signature:
//
//     s3IWidget* s3MakeQtButton(const s3LayoutElement& element, s3BuildContext& ctx);
//     s3IWidget* s3MakeNativeButton(const s3LayoutElement& element, s3BuildContext& ctx);
//
// and its row in s3layoutmakers.cpp names them. A kind that makes no widget of
// its own (list columns and rows, notebook pages, menu items) has null makers
// and a comment naming who reads it. The look is chosen once per frame.
#include "layout/s3buildcontext.h"
#include "layout/s3layoutelement.h"

class s3IWidget;

using s3MakeWidget = s3IWidget* (*)(const s3LayoutElement& element, s3BuildContext& ctx);

struct s3KindMakers
{
    s3LayoutKind kind;
    s3MakeWidget qt;
    s3MakeWidget native;
};

#define S3_LAYOUT_KIND_COUNT_ENTRY(name) +1
constexpr int s3LayoutKindCount = 0 S3_LAYOUT_KINDS(S3_LAYOUT_KIND_COUNT_ENTRY);
#undef S3_LAYOUT_KIND_COUNT_ENTRY

// The table itself, for the generator and its test (row i holds kind i).
const s3KindMakers* s3LayoutMakerTable();

// The row in force for a kind: a registered row (below) before the table's.
s3KindMakers s3LayoutMakersFor(s3LayoutKind kind);

// The factory hook: a library that is linked only where it is needed (the web
// view) or a test replaces the makers of a kind at run time. Null makers bring
// the table's row back. Set in the main thread before windows are built.
void s3RegisterLayoutMakers(s3LayoutKind kind, s3MakeWidget qt, s3MakeWidget native);
