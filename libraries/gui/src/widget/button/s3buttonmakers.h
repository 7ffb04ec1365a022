#pragma once

// The button family's makers for the widget generator, one per kind and look:
// each makes its widget under the parent, applies the element's attributes
// and its child record, and returns it unplaced. A kind that a look does not
// have (the colour button of the Qt look) gives null.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeQtColorButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeColorButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeQtDocButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeDocButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeQtLinkButton(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeLinkButton(const s3LayoutElement& element, s3IWidget* parent);
// The selection button of a field (type: s3PushButton::ButtonType), beside it
// under its parent; its click opens the field's selection.
s3IWidget* s3MakeQtSelectionButton(s3IWidget* field, int type);
s3IWidget* s3MakeNativeSelectionButton(s3IWidget* field, int type);
s3IWidget* s3MakeQtCheckBox(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeCheckBox(const s3LayoutElement& element, s3IWidget* parent);
