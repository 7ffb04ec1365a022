#pragma once

// The splitter family's makers for the layout generator: SPLIT_V (panes side
// by side) and SPLIT_H (one above the other), with TOPLINE, in both looks.
// Once the panes exist the generator completes the splitter with
// s3CompleteSplitter.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtSplitter(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeSplitter(const s3LayoutElement& element, s3IWidget* parent);
void s3CompleteSplitter(s3IWidget* splitter);
