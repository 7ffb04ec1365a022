/*
 * Paints small pieces of widget decoration with a painter supplied by the caller: gradients, edge
 * lines and the marker of mandatory fields. A gradient is split into bands between neighbouring
 * stops, and each band is filled on its own. The drawing functions accept a null painter and then
 * do nothing; the gradient functions also report whether anything was painted.
 */
#include "gdi/s3styledrawing.h"

#include <core/s3themeconfig.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <qdrawutil.h>

bool s3FillGradient(QPainter* painter, const QRect& rect, const s3ColorGradient& gradient)
{
    const int n = gradient.count();
    bool drawn = false;
    // n stops make n - 1 bands; a single stop still gets one pass, and an empty gradient none.
    for (int i = 0; i < qMax(1, n - 1) && n > 0; ++i) {
        const int from = gradient.positionAt(i);
        const int to = gradient.positionAt(i + 1);
        QRect band;
        // Positions are percentages. QRect includes both corner points, so each band ends one
        // pixel before the next starts: at width 200, stops at 0, 50 and 100 cover pixels 0 to 99
        // and 100 to 199.
        if (gradient.isHorizontal())
            band = QRect(QPoint(rect.left() + from * rect.width() / 100, rect.top()),
                         QPoint(rect.left() + to * rect.width() / 100 - 1, rect.bottom()));
        else
            band = QRect(QPoint(rect.left(), rect.top() + from * rect.height() / 100),
                         QPoint(rect.right(), rect.top() + to * rect.height() / 100 - 1));
        // Stops so close that the band has no pixels are skipped.
        if (band.isValid() && s3FillGradientBand(painter, band, gradient.colorAt(i), gradient.colorAt(i + 1),
                                                 gradient.isHorizontal()))
            drawn = true;
    }
    return drawn;
}

bool s3FillGradientBand(QPainter* painter, const QRect& rect, const QColor& first, const QColor& second,
                        bool horizontal)
{
    if (!painter || !first.isValid())
        return false;
    // A missing or equal second colour means a plain fill.
    if (second.isValid() && second != first) {
        QLinearGradient linear(rect.topLeft(), horizontal ? rect.topRight() : rect.bottomLeft());
        linear.setColorAt(0.0, first);
        linear.setColorAt(1.0, second);
        painter->fillRect(rect, linear);
    } else {
        painter->fillRect(rect, first);
    }
    return true;
}

void s3DrawEdge(QPainter* painter, const QRect& rect, Qt::Edge edge, const QColor& color, int width)
{
    if (!painter || width < 1)
        return;
    QRect band;
    // right() and bottom() are the last pixels inside, hence the + 1: in a rectangle from 0 to 99,
    // a right edge of width 2 starts at 98 and covers 98 and 99.
    switch (edge) {
    case Qt::TopEdge: band = QRect(rect.left(), rect.top(), rect.width(), width); break;
    case Qt::LeftEdge: band = QRect(rect.left(), rect.top(), width, rect.height()); break;
    case Qt::RightEdge: band = QRect(rect.right() - width + 1, rect.top(), width, rect.height()); break;
    case Qt::BottomEdge: band = QRect(rect.left(), rect.bottom() - width + 1, rect.width(), width); break;
    }
    if (band.isEmpty())
        return;
    const QBrush fill(color);
    // With a line width of 0 only the brush paints, so the band is filled without a frame.
    qDrawPlainRect(painter, band, color, 0, &fill);
}

void s3DrawTrailingEdge(QPainter* painter, const QRect& rect, const QColor& color, int width)
{
    if (!painter)
        return;
    // The trailing side is where a line of text ends, so it follows the painter's layout
    // direction.
    s3DrawEdge(painter, rect, painter->layoutDirection() == Qt::RightToLeft ? Qt::LeftEdge : Qt::RightEdge, color,
               width);
}

void s3DrawMandatoryMarker(const QRect& rect, QPainter* painter)
{
    if (!painter)
        return;
    const int x = rect.left();
    const int y = rect.top();
    // Saving and restoring keeps the antialiasing, pen and brush set here from affecting what the
    // caller draws next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(s3ThemeColor(colorFieldMandatory));
    // A triangle with legs of 5 pixels, set 1 pixel in from the top left corner; the layout
    // direction does not move it.
    painter->drawPolygon(QPolygon({QPoint(x + 1, y + 1), QPoint(x + 6, y + 1), QPoint(x + 1, y + 6)}));
    painter->restore();
}

int s3MessageBoxIconSize()
{
    const QStyle* style = QApplication::style();
    return style ? style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, nullptr) : 32;
}
