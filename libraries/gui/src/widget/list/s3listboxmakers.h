#pragma once

// The layout's LISTBOX in each look: MULTISELECT, READONLY and
// READONLY_AENDERN; its COLUMN children (TEXT heading, RIGHT aligned) and
// ITEM children (TEXT with the columns joined by line feeds, SELECTED) in
// order. The container places the list.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtListBox(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeListBox(const s3LayoutElement& element, s3IWidget* parent);
