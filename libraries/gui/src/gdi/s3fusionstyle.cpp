/*
 * Gives each calendar its own selection colour as it is polished, then hands every widget on to
 * the common style.
 */
#include "gdi/s3fusionstyle.h"

#include <QCalendarWidget>

s3FusionStyle::s3FusionStyle(QStyle* base) : s3CommonStyle(base)
{
}

s3FusionStyle::~s3FusionStyle() = default;

void s3FusionStyle::polish(QWidget* widget)
{
    if (auto* calendar = qobject_cast<QCalendarWidget*>(widget)) {
        QPalette palette = calendar->palette();
        palette.setColor(QPalette::Highlight, calendarSelectionColor());
        // Inactive calendars take the current selection text colour too.
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::HighlightedText));
        calendar->setPalette(palette);
    }
    s3CommonStyle::polish(widget);
}
