#pragma once

// The calendar family's makers for the layout generator (CALENDAR).
#include "layout/s3buildcontext.h"

class s3IWidget;

s3IWidget* s3MakeQtCalendar(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeCalendar(const s3LayoutElement& element, s3BuildContext& ctx);
