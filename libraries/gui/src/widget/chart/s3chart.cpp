#include "widget/chart/s3chart.h"

#include "commands/s3commandmanager.h"
#include "frame/s3docwindow.h"
#include "layout/s3buildcontext.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "model/s3childinfo.h"
#include "widget/chart/s3chartcontainer.h"
#include "widget/chart/s3chartcontrol.h"
#include "widget/chart/s3chartdata.h"
#include "widget/chart/s3inputhandlerchart.h"

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QFileInfo>
#include <QHostInfo>
#include <QKeyEvent>
#include <QResizeEvent>

namespace {

constexpr double kNoValue = s3ChartNoValue;
constexpr int kThemeColorChart = 49;

// Numbers in the shortest of plain and exponent notation, six digits.
s3String number(double value)
{
    return s3String::number(value, 'g', 6);
}

} // namespace

s3Chart::s3Chart(s3IWidget* parent, const QRect& geometry) : s3HostPane(parent)
{
    setGeometry(geometry);
    new s3InputHandlerChart(this);
    installEventFilter(this);
    if (hostWidget() != this)
        hostWidget()->installEventFilter(this);
    m_container = new s3ChartContainer;
    if (m_container->createContainer(this)) {
        m_chart = m_container->chart();
        m_chart->setNativeLook(isNativeWindows());
        const QColor back = s3ThemeColor(kThemeColorChart);
        m_chart->setBackground(back.isValid() ? back : QColor(Qt::white));
        host(m_container->widget());
        m_container->widget()->setFocusPolicy(Qt::NoFocus);
        resetChart(-2);
    } else {
        delete m_container;
        m_container = nullptr;
        buildErrorText();
    }
}

s3Chart::~s3Chart()
{
    takeHosted();
    delete m_container;
}

void s3Chart::buildErrorText()
{
    if (glob::testFlags()->contains(183))
        s3TestausProxy::instance()->write(s3String("s3Chart::s3Chart") +
                                          s3String("(this=%1) Fehler bei CreateInstance: hr=%2 %3")
                                              .arg(s3String::hex(static_cast<const void*>(this)),
                                                   s3String::number(quint32(REGDB_E_CLASSNOTREG), 16), s3String()));
    // The control's files: where a Windows set-up keeps them; none on this system.
    QStringList missing;
    QString text = QStringLiteral("\n%1\n\n%2: %3\n%4\n")
                       .arg(s3GetMessageText(1288), s3GetMessageText(6271), QHostInfo::localHostName(),
                            s3GetMessageText(4378));
    for (const QString& file : missing)
        text += QStringLiteral("\n  ") + file;
    if (!missing.isEmpty())
        text += QLatin1Char('\n');
    text += QLatin1Char('\n');
    const QString clientDir = glob::session() ? QString(glob::session()->clientDir()) : QString();
    text += s3GetMessageText(4379) + QStringLiteral(": \n\n  ") + clientDir + QStringLiteral("/setup/setup.exe");
    m_errorText = text;
}

void s3Chart::resizeEvent(QResizeEvent* event)
{
    s3HostPane::resizeEvent(event);
    updateVolume();
}

bool s3Chart::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_container &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        m_container->keyDown(Qt::Key_Escape);
    return s3HostPane::eventFilter(watched, event);
}

bool s3Chart::isGantt() const
{
    return m_chart && m_chart->data().gallery == s3ChartKind::Gantt;
}

bool s3Chart::resetChart(int row)
{
    if (!m_chart)
        return false;
    if (row == m_loadedRow && row != -2)
        return false;
    m_chart->clear();
    m_chart->putProperty(QStringLiteral("MouseCapture"), false);
    m_seriesStart.clear();
    m_seriesIds.clear();
    m_pointTips.clear();
    m_pointData.clear();
    m_pointIds.clear();
    m_changeMode = 0;
    m_contextMenuAllowed = true;
    m_previewRow = -1;
    m_loadedRow = -2;
    return true;
}

bool s3Chart::fillChartFromFile(const QString& text, int row, QString& errorText)
{
    if (!m_chart) {
        errorText = m_errorText;
        return false;
    }
    if (!resetChart(-2)) {
        errorText = s3GetMessageText(4383);
        return false;
    }
    s3ChartData data;
    if (!s3ReadChartData(text, data, errorText))
        return false;
    // The 3D view as the user last left it for this type, unless the file says.
    if (data.threeD < 0)
        data.threeD = (m_threeDTypes & data.typeBit) ? 1 : 0;
    for (const s3ChartSeriesInfo& s : data.series) {
        m_seriesStart << s.firstPoint;
        m_seriesIds << s.id;
    }
    m_pointTips = data.pointTips;
    m_pointData = data.pointData;
    m_pointIds = data.pointIds;
    m_changeMode = data.changeMode;
    m_contextMenuAllowed = data.contextMenu;
    m_chart->load(data);
    updateVolume();
    m_loadedRow = row;
    return true;
}

void s3Chart::pointValues(int series, int point, double* start, double* value) const
{
    *start = m_chart ? m_chart->startValue(series, point) : kNoValue;
    *value = m_chart ? m_chart->value(series, point) : kNoValue;
}

int s3Chart::flatPoint(int series, int point) const
{
    if (isGantt())
        std::swap(series, point);
    if (series < 0 || series >= m_seriesStart.size() || point < 0)
        return -1;
    const int first = m_seriesStart.at(series);
    const int end = series + 1 < m_seriesStart.size() ? m_seriesStart.at(series + 1) : m_pointIds.size();
    return point < end - first ? first + point : -1;
}

s3String s3Chart::pointTip(int series, int point) const
{
    return m_pointTips.value(flatPoint(series, point));
}

s3String s3Chart::pointData(int series, int point) const
{
    return m_pointData.value(flatPoint(series, point));
}

s3String s3Chart::pointId(int series, int point) const
{
    return m_pointIds.value(flatPoint(series, point));
}

s3String s3Chart::seriesId(int series) const
{
    return m_seriesIds.value(series);
}

void s3Chart::pointDoubleClicked(int series, int point)
{
    const s3String data = pointData(series, point);
    if (data.isEmpty() || !s3CommandManager::instance())
        return;
    s3CommandManager::instance()->doKommandoNoResult(childInfo() ? childInfo()->m_eventModel : nullptr, data, s3String());
}

int s3Chart::limitRow(int row) const
{
    return qBound(0, row, std::max(0, int(m_seriesStart.size()) - 1));
}

void s3Chart::showDragPreview(int row, double startValue, double value)
{
    hideDragPreview();
    if (!m_chart || m_seriesStart.isEmpty())
        return;
    row = limitRow(row);
    m_chart->setValues(0, row, startValue, value);
    m_previewRow = row;
}

void s3Chart::hideDragPreview()
{
    if (m_chart && m_previewRow >= 0)
        m_chart->setValues(0, m_previewRow, kNoValue, kNoValue);
    m_previewRow = -1;
}

void s3Chart::doDrop(int series, int point, double oldStart, double oldValue, int toRow, double newStart, double newValue)
{
    if (!m_dragging)
        return;
    const bool gantt = isGantt();
    if (glob::testFlags()->contains(183))
        s3TestausProxy::instance()->write(
            s3String("s3Chart::doDrop") +
            (gantt ? s3String("(this=%1) FROM serie=%2 iniValue=%3 value=%4 TO serie=%5 iniValue=%6 value=%7")
                         .arg(s3String::hex(static_cast<const void*>(this)), s3String::number(point), number(oldStart),
                              number(oldValue), s3String::number(toRow), number(newStart), number(newValue))
                   : s3String("(this=%1) serie=%2 point=%3 FROM value=%4 TO value=%5")
                         .arg(s3String::hex(static_cast<const void*>(this)), s3String::number(series),
                              s3String::number(point), number(oldValue), number(newValue))));
    auto differs = [](double a, double b) { return a != kNoValue && b != kNoValue && a != b; };
    if (!differs(oldValue, newValue) && !(gantt && differs(oldStart, newStart)))
        return;
    if (gantt) {
        if (toRow < 0 && m_seriesStart.isEmpty())
            return;
        const int row = limitRow(toRow);
        m_changeText = s3String("%1;%2;%3;%4;%5;%6;%7")
                           .arg(pointId(series, point), seriesId(point), number(oldStart), number(oldValue),
                                seriesId(row), number(newStart), number(newValue));
    } else {
        m_changeText =
            s3String("%1;%2;%3;%4").arg(pointId(series, point), seriesId(series), number(oldValue), number(newValue));
    }
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        window->processChartChanged(this);
}

void s3Chart::updateVolume()
{
    if (!m_chart)
        return;
    int volume = 75;
    if (isGantt()) {
        volume = 20;
        QPoint a, b;
        if (m_chart->pointCount() > 1 && m_chart->valueToPixel(1, 0, &a) && m_chart->valueToPixel(2, 0, &b)) {
            const int d = std::max(1, std::abs(b.y() - a.y()));
            volume = qBound(20, 999 / d + 1, 75);
        }
    }
    if (m_chart->volume() != volume)
        m_chart->setVolume(volume);
}

s3IWidget* s3MakeChartPane(const s3LayoutElement& e, s3BuildContext& ctx)
{
    auto data = ctx.layoutRecord(e);
    if (data->widthHint < 0)
        data->widthHint = 320;
    if (data->heightHint < 0)
        data->heightHint = 200;
    auto* pane = new s3Chart(ctx.parent(), QRect(0, 0, data->widthHint, data->heightHint));
    pane->setName(e.name());
    if (!e.name().isEmpty() || e.has(s3LayoutAttr::ID))
        pane->setChildInfo(ctx.childInfo(e));
    pane->setPreferredSize(QSize(320, 200));
    pane->setLayoutData(data.release());
    return pane;
}
