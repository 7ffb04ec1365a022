#pragma once

// Drawing helpers of the program's styles, also used by the table styles:
// theme gradients, edge bands and the mandatory-field marker.
#include <core/s3colorgradient.h>

#include <QColor>
#include <QRect>

class QPainter;

// Fills the rectangle band by band between the gradient's positions; a
// one-colour gradient fills it all. True when anything was drawn.
bool s3FillGradient(QPainter* painter, const QRect& rect, const s3ColorGradient& gradient);
// From the first colour to the second (left to right when horizontal, else top
// to bottom); one colour when the second is invalid or equal. False for no
// painter or an invalid first colour.
bool s3FillGradientBand(QPainter* painter, const QRect& rect, const QColor& first, const QColor& second,
                        bool horizontal);
// A band of the width along one side, inside the rectangle.
void s3DrawEdge(QPainter* painter, const QRect& rect, Qt::Edge edge, const QColor& color, int width);
// The right edge, or the left one for right-to-left painting.
void s3DrawTrailingEdge(QPainter* painter, const QRect& rect, const QColor& color, int width);
// The small triangle of a mandatory field at the rectangle's top-left corner.
void s3DrawMandatoryMarker(const QRect& rect, QPainter* painter);
int s3MessageBoxIconSize();
