#pragma once

// The program's style on Fusion: the common style, and calendars with the
// brand colour for their selection.
#include "gdi/s3commonstyle.h"

class s3FusionStyle : public s3CommonStyle
{
    Q_OBJECT
public:
    explicit s3FusionStyle(QStyle* base);
    ~s3FusionStyle() override;

    using s3CommonStyle::polish;
    void polish(QWidget* widget) override;

    // Selection of calendars.
    static QColor calendarSelectionColor() { return QColor(27, 186, 164, 255); }
};
