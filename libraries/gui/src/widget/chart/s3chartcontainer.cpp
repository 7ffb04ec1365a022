/*
 * Creates the chart control for a pane and turns its events into calls on that pane.
 * createContainer makes the control and connects an event target; from then on events arrive in
 * onEvent, whose last argument carries the answer back. A drag lives in the target's fields:
 * LButtonDown fills them, MouseMoving shows a Gantt preview, and LButtonUp hands them to the
 * pane's doDrop before endDrag clears them. closeControl undoes the connection in the reverse
 * order, and the destructor calls it too.
 */
#include "widget/chart/s3chartcontainer.h"

#include "frame/s3docwindow.h"
#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"

#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kTraceFlag = 183;

// Writes only while test flag 183 is set; the callers build their text either way.
void trace(const QString& where, const QString& text)
{
    if (glob::testFlags()->contains(kTraceFlag))
        s3TestausProxy::instance()->write(s3String(where + text));
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// A value as an OLE date (days since 30 December 1899) in the user's locale.
QString dateText(double value)
{
    // Values that are not finite or lie beyond three million days are shown as plain numbers,
    // which keeps the conversion to milliseconds within 64 bits. Otherwise 1.5 is noon on 31
    // December 1899.
    if (!std::isfinite(value) || std::abs(value) > 3e6)
        return number(value);
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return QLocale().toString(base.addMSecs(qint64(std::llround(value * 86400000.0))), QLocale::ShortFormat);
}

} // namespace

// The event sink of the chart control; it counts no references and lives
// from createContainer to closeControl.
class s3ChartContainerEventTarget : public s3ComEventSink
{
public:
    s3ChartContainerEventTarget(s3ChartContainer* container, s3ChartControl* chart, s3Chart* pane)
        : m_chart(chart), m_container(container), m_pane(pane)
    {
    }
    void onEvent(int dispId, QVariantList& args) override;
    void endDrag();

private:
    bool gantt() const { return m_chart->data().gallery == s3ChartKind::Gantt; }
    bool pixelToDragTarget(const QPoint& pixel, int* point, double* start, double* value) const;
    void setStatus(const QString& text)
    {
        if (s3DocWindow* window = s3DocWindowOfWidget(m_pane))
            window->setStatusInfo(text);
    }

    s3ChartControl* m_chart;
    s3ChartContainer* m_container;
    s3Chart* m_pane;
    int m_dragSeries = -1;
    int m_dragPoint = -1;
    // The values the point had at the press. In a Gantt chart their difference is the length of
    // the bar, which a drag keeps.
    double m_startValue = s3ChartNoValue;
    double m_value = s3ChartNoValue;
    // Horizontal pixels from the start of the grabbed Gantt bar to the mouse, so that the bar does
    // not jump to the pointer.
    int m_grabOffset = 0;
    // The last value reported by ChangeValue during a drag; outside Gantt charts it is what the
    // drop delivers.
    double m_changedValue = s3ChartNoValue;
    QPoint m_mouse;
};

// Converts a mouse position to the place where the dragged item would land. In a Gantt chart x is
// the row counted from 1 and rounded to the nearest (x = 2.3 gives index 1), while y is the bar's
// new start. Other charts keep the dragged point and take only y. Off the plot it returns false
// and leaves the outputs untouched.
bool s3ChartContainerEventTarget::pixelToDragTarget(const QPoint& pixel, int* point, double* start, double* value) const
{
    double x = 0, y = 0;
    if (!m_chart->pixelToValue(QPoint(pixel.x() - m_grabOffset, pixel.y()), &x, &y))
        return false;
    if (gantt()) {
        *point = int(x + 0.5) - 1;
        *start = y;
        *value = y + (m_value - m_startValue);
    } else {
        *point = m_dragPoint;
        *start = s3ChartNoValue;
        *value = y;
    }
    return true;
}

// Forgets the drag without changing any data. Releasing the mouse capture is left to the callers,
// which do it first.
void s3ChartContainerEventTarget::endDrag()
{
    m_pane->hideDragPreview();
    m_pane->setDragging(false);
    m_dragSeries = m_dragPoint = -1;
    m_startValue = m_value = s3ChartNoValue;
    m_grabOffset = 0;
    setStatus(QString());
}

void s3ChartContainerEventTarget::onEvent(int dispId, QVariantList& args)
{
    const QString self = QStringLiteral("(this=%1) ").arg(s3String::hex(static_cast<const void*>(this)));
    // A reference into the caller's list, so assigning to it answers the event; the list must not
    // be empty.
    QVariant& result = args.last();
    const QPoint pixel(args.value(0).toInt(), args.value(1).toInt());
    switch (dispId) {
    case s3ChartEvent::LButtonDblClk:
        result = 1;
        trace(QStringLiteral("s3ChartContainerEventTarget::LButtonDblClk"),
              QStringLiteral("(this=%1): x=%2 y=%3 iSerie=%4 iPoint=%5")
                  .arg(s3String::hex(static_cast<const void*>(this)))
                  .arg(pixel.x())
                  .arg(pixel.y())
                  .arg(args.value(2).toInt())
                  .arg(args.value(3).toInt()));
        if (m_container)
            m_pane->pointDoubleClicked(args.value(2).toInt(), args.value(3).toInt());
        break;
    case s3ChartEvent::RButtonDown:
        result = 0;
        trace(QStringLiteral("s3ChartContainerEventTarget::RButtonDown"),
              self + QStringLiteral("x=%1 y=%2 iSerie=%3 iPoint=%4")
                         .arg(pixel.x())
                         .arg(pixel.y())
                         .arg(args.value(2).toInt())
                         .arg(args.value(3).toInt()));
        // An answer of 1 suppresses the context menu, also for a right click in the middle of a
        // drag.
        if (m_pane->isDragging() || !m_pane->contextMenuAllowed())
            result = 1;
        break;
    case s3ChartEvent::ChangeValue:
        result = 0;
        // This event passes the value first and then series and point, unlike the mouse events,
        // which start with the pixel.
        m_changedValue = args.value(0).toDouble();
        trace(QStringLiteral("s3ChartContainerEventTarget::ChangeValue"),
              self + QStringLiteral("iSerie=%1 iPoint=%2 newValue=%3")
                         .arg(args.value(1).toInt())
                         .arg(args.value(2).toInt())
                         .arg(number(m_changedValue)));
        setStatus(s3GetMessageText(4574) + QLatin1Char(' ') + number(m_changedValue));
        break;
    case s3ChartEvent::ChangeType:
        result = 0;
        m_pane->updateVolume();
        break;
    case s3ChartEvent::LButtonDown: {
        int series = -1, point = -1;
        const int hit = m_chart->hitTest(pixel, &series, &point);
        result = 0;
        trace(QStringLiteral("s3ChartContainerEventTarget::LButtonDown"),
              self + QStringLiteral("x=%1 y=%2 iSerie=%3 iPoint=%4 hitTest=%5")
                         .arg(pixel.x())
                         .arg(pixel.y())
                         .arg(series)
                         .arg(point)
                         .arg(hit));
        if (series < 0 || point < 0)
            return;
        // Gantt drags depend on the pane's change mode, other charts on the control's AllowDrag
        // property. Returning here leaves the answer 0 and starts no drag.
        if (gantt() ? m_pane->changeMode() == 0 : !m_chart->property(QStringLiteral("AllowDrag")).toBool())
            return;
        if (m_chart->property(QStringLiteral("ReadOnly")).toBool() || !m_pane->eventsOn()) {
            result = 1;
            return;
        }
        // dragCapture() reads this property back; LButtonUp and Escape switch it off again.
        m_chart->putProperty(QStringLiteral("MouseCapture"), true);
        m_pane->setDragging(true);
        m_dragSeries = series;
        m_dragPoint = point;
        // Cleared at each press, so that a release without any ChangeValue does not drop the value
        // of an earlier drag.
        m_changedValue = s3ChartNoValue;
        m_pane->pointValues(series, point, &m_startValue, &m_value);
        QPoint start;
        // Rows count from 1 on the axis, hence point + 1. A bar starting at pixel 100 and grabbed
        // at 130 gives 30; with the mouse at 180 it then starts at 150. If the conversion fails
        // the offset stays 0.
        if (gantt() && m_chart->valueToPixel(point + 1, m_startValue, &start))
            m_grabOffset = pixel.x() - start.x();
        break;
    }
    case s3ChartEvent::MouseMoving: {
        result = 0;
        m_mouse = pixel;
        if (!gantt() || !m_pane->isDragging())
            return;
        int point = -1;
        double start = 0, value = 0;
        if (!pixelToDragTarget(pixel, &point, &start, &value))
            return;
        // Mode 1 allows a move along the value axis only, so the bar stays in its row wherever the
        // mouse is; LButtonUp applies the same rule.
        if (m_pane->changeMode() == 1)
            point = m_dragPoint;
        trace(QStringLiteral("s3ChartContainerEventTarget::MouseMoving"),
              self + QStringLiteral("DRAGGING from iniValue=%1 value=%2 (Serie %3) to iniValue=%4 value=%5 (Serie %6)")
                         .arg(number(m_startValue), number(m_value))
                         .arg(m_dragPoint)
                         .arg(number(start), number(value))
                         .arg(point));
        m_pane->showDragPreview(point, start, value);
        setStatus(QStringLiteral("%1: %2 - %3").arg(s3GetMessageText(4575), dateText(start), dateText(value)));
        break;
    }
    case s3ChartEvent::LButtonUp: {
        result = 0;
        if (m_chart->dragCapture())
            m_chart->putProperty(QStringLiteral("MouseCapture"), false);
        if (!m_pane->isDragging())
            return;
        int point = m_dragPoint;
        // The value from ChangeValue serves non-Gantt charts; for Gantt bars the call below
        // replaces point, start and value.
        double start = s3ChartNoValue, value = m_changedValue;
        if (gantt() && !pixelToDragTarget(pixel, &point, &start, &value))
            return;
        if (m_pane->changeMode() == 1)
            point = m_dragPoint;
        // Must run before endDrag, which wipes the fields passed here.
        m_pane->doDrop(m_dragSeries, m_dragPoint, m_startValue, m_value, point, start, value);
        endDrag();
        break;
    }
    case s3ChartEvent::GetTip: {
        const int hit = args.value(0).toInt();
        QString text;
        if (hit == s3ChartEvent::HitPoint) {
            text = m_pane->pointTip(args.value(1).toInt(), args.value(2).toInt());
            // Returning before TipText and the answer are touched is what leaves the tip to the
            // control. A hit on anything but a point goes on with an empty text.
            if (text.isEmpty())
                return; // the control shows its own tip
        }
        m_chart->putProperty(QStringLiteral("TipText"), text);
        result = 0;
        break;
    }
    default:
        break;
    }
}

s3ChartContainer::s3ChartContainer() = default;

s3ChartContainer::~s3ChartContainer()
{
    closeControl();
}

// Keeps the reference that the creation returns until closeControl. When connecting the events
// fails, control and target stay in place and closeControl has to clear them.
bool s3ChartContainer::createContainer(s3Chart* owner)
{
    void* object = nullptr;
    m_lastResult = s3ComCreateInstance(s3ChartClassId(), owner->hostWidget(), s3ChartAutomationId(), &object);
    // A program that loads the chart library late brings it in with the first chart.
    s3String reason;
    // Only an unregistered class is worth a second try, because loading the library registers it;
    // other failures are kept in m_lastResult.
    if (m_lastResult == REGDB_E_CLASSNOTREG && s3LoadChartControl(reason))
        m_lastResult = s3ComCreateInstance(s3ChartClassId(), owner->hostWidget(), s3ChartAutomationId(), &object);
    if (FAILED(m_lastResult) || !object)
        return false;
    // The pane needs the C++ interface, so an object that registers under the class id but is no
    // s3ChartControl is released and refused.
    m_chart = dynamic_cast<s3ChartControl*>(static_cast<IUnknown*>(object));
    if (!m_chart) {
        static_cast<IUnknown*>(object)->Release();
        return false;
    }
    m_target = new s3ChartContainerEventTarget(this, m_chart, owner);
    m_lastResult = m_chart->advise(s3ChartEventsId(), m_target, &m_cookie);
    return SUCCEEDED(m_lastResult);
}

QWidget* s3ChartContainer::widget() const
{
    return m_chart ? m_chart->widget() : nullptr;
}

// Disconnects before deleting the target, since the control would otherwise raise events into
// freed memory. If disconnecting fails, target and control are both kept for that reason. A second
// call finds null pointers and does nothing.
void s3ChartContainer::closeControl()
{
    if (m_target && m_cookie != 0) {
        if (FAILED(m_chart->unadvise(m_cookie)))
            return;
        m_cookie = 0;
    }
    delete m_target;
    m_target = nullptr;
    if (m_chart)
        m_chart->Release();
    m_chart = nullptr;
}

// Cancels a drag: capture goes first, then endDrag runs without doDrop, so the chart data stays as
// it was. endDrag also runs when no drag is active.
bool s3ChartContainer::keyDown(int key)
{
    if (key == Qt::Key_Escape && m_chart) {
        if (m_chart->dragCapture())
            m_chart->putProperty(QStringLiteral("MouseCapture"), false);
        if (m_target)
            m_target->endDrag();
    }
    return false;
}
