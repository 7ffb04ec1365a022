#pragma once

// What the makers of the control families share: the child record a layout
// element gives its widget. The generator's makers take the element and the
// parent; the container places the widget afterwards.
#include "model/s3childinfo.h"

#include <QColor>
#include <Qt>

class s3IWidget;
class s3LayoutElement;

// The element's name, FUNCTION, server item (ID, TYPE, FLAGS) and the event
// model of the parent's document window, when it has one.
s3ChildInfo s3ChildInfoOfElement(const s3LayoutElement& element, s3IWidget* parent);
// Whether the element names a server item or has a name: then its control registers.
bool s3ElementNamesChild(const s3LayoutElement& element);
// The content alignment of LEFT, RIGHT, HCENTER, CENTER and VALIGN; 0 when none is given.
Qt::Alignment s3ElementAlignment(const s3LayoutElement& element);
// The background COLOR (red, green, blue); an invalid colour when none is given.
QColor s3ElementColor(const s3LayoutElement& element);
