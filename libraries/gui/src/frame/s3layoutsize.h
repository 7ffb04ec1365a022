#pragma once

// Sizes between widgets, their layout cells and their windows: the size a
// widget asks of its cell, the sizes of containers after a child changed, a
// window that follows the size of one of its widgets, and the placing of a
// widget (with the widget linked to it) in its cell.
#include <QSize>

class s3IWidget;

// (width, height) when neither is -1; else the size the widget's layout
// record cached for another request; else the widget's current size; else
// the extent of its text's characters plus 10 pixels each way.
QSize s3LayoutPreferredSize(s3IWidget* widget, int width, int height);

// Lays out the widget's container and recomputes the sizes of the containers
// above it, up to the first without grid layout (scroll areas are passed).
bool s3UpdateParentLayouts(s3IWidget* widget, bool update);
// Recomputes one container's size from its grid layout into its layout record
// (a scroll area's record for a pane that has none); false without grid layout.
bool s3UpdateLayoutSize(s3IWidget* widget, bool layoutParent);
// Resizes the widget's document window by the change of the widget's size,
// bounded to the work area, and makes the result the window's default size.
void s3AdjustWindowToWidget(s3IWidget* widget, const QSize& newSize, bool growOnly);
void s3AdjustWindowToLayoutSize(s3IWidget* widget);
// The size the widget's layout record gives; false without record.
bool s3LayoutDataSize(s3IWidget* widget, QSize& out);
// Sets a widget's geometry in its cell, less the cell margins; a hidden linked
// widget of known size is placed at the right end (mode 1: the left end).
void s3PlaceInCell(s3IWidget* widget, int x, int y, int width, int height, int mode);
