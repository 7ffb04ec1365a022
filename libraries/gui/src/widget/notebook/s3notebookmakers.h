#pragma once

// The notebook family's makers for the layout generator: NOTEBOOK and PAGE in
// the Qt look and in the native look. A page maker takes its notebook as
// parent and adds the page (first when the record says SELECTED).
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtNoteBook(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeNoteBook(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeQtNoteBookPage(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeNoteBookPage(const s3LayoutElement& element, s3IWidget* parent);
