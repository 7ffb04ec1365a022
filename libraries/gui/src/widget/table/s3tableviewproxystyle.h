#pragma once

// The style of the Qt-look table view: the theme's table colours, its own
// grid lines (one pixel under and after each cell, or none as the theme says)
// and a plain focus frame. Built on the program's common style over a fresh
// Fusion style; every view owns its own.
#include "gdi/s3commonstyle.h"

#include <QColor>

class QWidget;
class s3TableColourSet;

// A copy of the colour set of the table that holds the widget; an empty set
// outside any table.
s3TableColourSet s3TableColourSetOf(const QWidget* widget);

class s3TableViewProxyStyle : public s3CommonStyle
{
    Q_OBJECT
public:
    s3TableViewProxyStyle();

    void polish(QWidget* widget) override;
    using s3CommonStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    virtual int frameLineWidth() const { return 2; }

private:
    int m_gridLineWidthH;
    int m_gridLineWidthV;
    QColor m_focusFrameColor{Qt::black};
};
