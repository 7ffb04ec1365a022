#pragma once

// The size a widget asks of its layout cell when it has no size of its own.
#include <QSize>

class s3IWidget;

// (width, height) when neither is -1; else the size the widget's layout
// record cached for another request; else the widget's current size; else
// the extent of its text's characters plus 10 pixels each way.
QSize s3LayoutPreferredSize(s3IWidget* widget, int width, int height);
