#pragma once

#include <platform/windef.h>

#include <QPoint>

// An integer point that hands itself to the window layer as a POINT.
class s3Point : public QPoint
{
public:
    s3Point() = default;
    s3Point(int x, int y) : QPoint(x, y) {}
    s3Point(const QPoint& point) : QPoint(point) {}

    POINT toPOINT() const { return POINT{LONG(x()), LONG(y())}; }
};
