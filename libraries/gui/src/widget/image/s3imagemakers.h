#pragma once

// The image family's makers for the widget generator.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtImage(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeImage(const s3LayoutElement& element, s3IWidget* parent);
// The animated image pane is one class for both looks.
s3IWidget* s3MakeImageAnimated(const s3LayoutElement& element, s3IWidget* parent);
