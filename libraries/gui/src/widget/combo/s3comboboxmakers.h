#pragma once

// The layout's COMBOBOX in each look: EDITABLE, ICONS, READONLY and
// READONLY_AENDERN as written, the object named after NAME. The container
// places the box.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtComboBox(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeComboBox(const s3LayoutElement& element, s3IWidget* parent);
