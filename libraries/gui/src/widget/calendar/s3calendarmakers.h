#pragma once

// The calendar family's makers for the layout generator (CALENDAR).
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtCalendar(const s3LayoutElement& element, s3IWidget* parent);
s3IWidget* s3MakeNativeCalendar(const s3LayoutElement& element, s3IWidget* parent);
