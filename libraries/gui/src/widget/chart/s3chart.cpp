#include "widget/chart/s3chart.h"

#include "frame/s3docwindow.h"
#include "widget/chart/s3inputhandlerchart.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

// The value a chart point has when it shows nothing.
constexpr double kNoValue = 1e308;

// Numbers in the shortest of plain and exponent notation, six digits.
s3String number(double value)
{
    return s3String::number(value, 'g', 6);
}

} // namespace

s3Chart::s3Chart(s3IWidget* parent, const QRect& geometry) : s3Pane(parent)
{
    setGeometry(geometry);
    if (parent && parent->isNativeWindows())
        create();
    new s3InputHandlerChart(this);
}

s3Chart::~s3Chart() = default;

s3String s3Chart::pointId(int, int) const
{
    return s3String();
}

s3String s3Chart::seriesId(int) const
{
    return s3String();
}

void s3Chart::doDrop(int series, int point, double, double oldValue, int, double, double newValue)
{
    if (!m_dragging)
        return;
    if (glob::testFlags()->contains(183))
        s3TestausProxy::instance()->write(s3String("s3Chart::doDrop") +
                                          s3String("(this=%1) serie=%2 point=%3 FROM value=%4 TO value=%5")
                                              .arg(s3String::hex(static_cast<const void*>(this)), s3String::number(series),
                                                   s3String::number(point), number(oldValue), number(newValue)));
    if (oldValue == kNoValue || newValue == kNoValue || oldValue == newValue)
        return;
    m_changeText = s3String("%1;%2;%3;%4").arg(pointId(series, point), seriesId(series), number(oldValue), number(newValue));
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        window->processChartChanged(this);
}
