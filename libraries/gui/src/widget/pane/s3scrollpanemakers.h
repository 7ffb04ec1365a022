#pragma once

// The native look's maker for PANE: a scroll pane with the scroll bars that
// HSCROLL and VSCROLL ask for.
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeNativeScrollPane(const s3LayoutElement& element, s3IWidget* parent);
