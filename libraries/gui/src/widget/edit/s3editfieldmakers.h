#pragma once

// The layout's EDIT in each look: a single-line field, or a multi-line one
// when the element asks for MULTI or is more than one line high. PASSWORD,
// READONLY, READONLY_AENDERN and the alignment (a right-aligned server type
// by default) go into the field's description; then its child record, its
// limits (MAXCHAR, else 299 and 2999 characters; the height in lines) and
// TEXT. The container places the field.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtEdit(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeEdit(const s3LayoutElement& element, s3IWidget* parent);
// Whether the element makes a multi-line field.
bool s3EditElementIsMultiLine(const s3LayoutElement& element);
