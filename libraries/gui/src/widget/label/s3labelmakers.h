#pragma once

// The label family's makers for the widget generator (static texts, message
// texts, group lines, progress bars), one per kind and look.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtStatic(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeStatic(const s3LayoutElement& element, s3IWidget* parent);
// Message texts and progress bars are one class for both looks.
s3IWidget* s3MakeMessageText(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeProgressBar(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeQtGroupLine(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeGroupLine(const s3LayoutElement& element, s3IWidget* parent);
