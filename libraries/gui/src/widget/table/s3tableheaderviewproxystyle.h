#pragma once

// The style of the Qt-look table's headers and corner button: headings and
// labels in the theme's table colours with their grid lines, and the sort
// keys as small arrows (one, two or three for the first, second and third
// key) at the right of a heading. Each header owns its own.
#include "gdi/s3commonstyle.h"

class QStyleOptionHeader;

class s3TableHeaderViewProxyStyle : public s3CommonStyle
{
    Q_OBJECT
public:
    s3TableHeaderViewProxyStyle();

    void polish(QWidget* widget) override;
    using s3CommonStyle::polish;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The icon of a heading: "sortupcolumn" or "sortdowncolumn" with the key's
    // number 0 to 2; empty for a column that is no sort key.
    static QString sortIndicatorIconName(const QWidget* header, int section);
    // The width a heading's section needs to show its whole text beside its
    // sort arrow, in the header's font.
    static int sortedSectionWidth(const QFont& font, const QString& text);
    // The side of the sort arrow and the room it takes at the heading's edge.
    static int sortIconSize(const QFontMetrics& metrics);
    static int sortIconArea(const QFontMetrics& metrics);

private:
    void drawHeaderArea(ControlElement element, const QStyleOption* option, QPainter* painter,
                        const QWidget* widget) const;
    void drawHorizontalHeader(const QStyleOptionHeader* option, QPainter* painter, const QWidget* header) const;
};
