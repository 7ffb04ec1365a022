#pragma once

// The layout's TREE in each look: its COLUMN children name the kinds of the
// server's cells (level, status, text, ...), in order; a column whose name is
// no tree column keeps its place as a cell without meaning. LINESATROOT draws
// the lines of the top entries in the native look. The entries come later,
// from the server or from a command page. The container places the tree.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtTree(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeTree(const s3LayoutElement& element, s3IWidget* parent);

// The generator's makers: the tree in its cell, sized by its DIM (else about
// 30 characters by 10 lines), with the entries the layout text gives it.
class s3BuildContext;
s3IWidget* s3MakeQtTreeCell(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeTreeCell(const s3LayoutElement& element, s3BuildContext& ctx);
