/*
 * Hosts a chart control, fills it from chart text and keeps side tables that lead from a drawn
 * point back to the file's ids, tips and command texts. fillChartFromFile drives a load: reset,
 * parse, merge the remembered options, set up the tool bar, load, then take a snapshot of the
 * options. Changes the user makes against that snapshot are gathered at the next reset, in masks
 * with one bit per chart type. A finished drag leaves a change text and notifies the document
 * window. Without a control, loading fails with a prepared message and queries give empty or
 * neutral results.
 */
#include "widget/chart/s3chart.h"

#include "commands/s3commandmanager.h"
#include "frame/s3docwindow.h"
#include "layout/s3buildcontext.h"
#include "layout/s3griddata.h"
#include "layout/s3layoutelement.h"
#include "menu/s3menu.h"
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
// Bits of the same kind as a chart's typeBit, used here for the starting option masks.
constexpr std::uint32_t kBar = 0x2, kPie = 0x10, kGantt = 0x80000;
constexpr int kThemeColorChart = 49;

// Numbers in the shortest of plain and exponent notation, six digits.
s3String number(double value)
{
    return s3String::number(value, 'g', 6);
}

} // namespace

// Each starting mask names the chart types for which an option begins switched on: kBar | kPie
// means those two, ~(kGantt | kPie) every type but those two, and 0 none.
s3Chart::s3Chart(s3IWidget* parent, const QRect& geometry)
    : s3HostPane(parent),
      m_typeOptions{kBar | kPie, kGantt, kGantt, kPie, kPie, ~(kGantt | kPie), 0, kGantt, 0}
{
    setGeometry(geometry);
    new s3InputHandlerChart(this);
    installEventFilter(this);
    // The host widget can be a separate widget, and a filter on the pane alone would miss the keys
    // that arrive there.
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
        // Both pointers must be null after a failure: m_container guards the key forwarding, and
        // m_chart is what the other methods test.
        delete m_container;
        m_container = nullptr;
        buildErrorText();
    }
}

s3Chart::~s3Chart()
{
    rememberTypeOptions();
    // The widget is taken out of the pane before its container is deleted, so the pane no longer
    // hosts it at that moment.
    takeHosted();
    delete m_container;
}

// The message is only stored here; fillChartFromFile hands it to its caller when a chart is to be
// loaded without a control.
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

// In a Gantt chart the bar thickness follows from the pixel distance of the rows, which a new size
// changes.
void s3Chart::resizeEvent(QResizeEvent* event)
{
    s3HostPane::resizeEvent(event);
    updateVolume();
}

// Escape is passed to the container in addition; the event itself is not consumed here and goes on
// to the base.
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

// Tells whether a reset took place. Asking for the row already loaded keeps the chart and gives
// false; -2 forces the reset, and is also what m_loadedRow holds while nothing is loaded.
bool s3Chart::resetChart(int row)
{
    if (!m_chart)
        return false;
    if (row == m_loadedRow && row != -2)
        return false;
    // Must come before the chart is cleared and m_typeBit is set to 0: it reads the options from
    // the chart and files them under that bit. With the bit at 0, a further call records nothing
    // from the empty chart.
    rememberTypeOptions();
    m_typeBit = 0;
    m_chart->clear();
    m_chart->setToolbarVisible(false);
    m_chart->putProperty(QStringLiteral("MouseCapture"), false);
    m_seriesStart.clear();
    m_pointCount = 0;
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

// The reset comes before the parsing, so a text that cannot be read leaves an empty chart, and
// m_loadedRow stays at -2. The row is stored only at the end, after a successful load.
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
    applyTypeOptions(data);
    for (const s3ChartSeriesInfo& s : data.series) {
        m_seriesStart << s.firstPoint;
        m_seriesIds << s.id;
    }
    m_pointCount = data.points.size();
    m_pointTips = data.pointTips;
    m_pointData = data.pointData;
    m_pointIds = data.pointIds;
    m_changeMode = data.changeMode;
    m_contextMenuAllowed = data.contextMenu;
    // The tool bar before the chart: showing it later would lay the chart out twice.
    setupToolbar(data);
    m_chart->load(data);
    m_typeBit = data.typeBit;
    // Read back from the control rather than taken from the masks, so that a later comparison
    // shows only what changed after loading.
    m_applied = shownOptions();
    updateVolume();
    m_loadedRow = row;
    return true;
}

// Fills the options for the chart's type from the masks: an option is on when its mask contains
// the type's bit. A negative threeD means that the file did not decide it.
void s3Chart::applyTypeOptions(s3ChartData& data) const
{
    const std::uint32_t bit = data.typeBit;
    auto on = [bit](std::uint32_t mask) { return (mask & bit) != 0; };
    const TypeOptions& o = m_typeOptions;
    // The file's 3D and CLUSTERED lines come after its type and win.
    if (data.threeD < 0)
        data.threeD = on(o.threeD) ? 1 : 0;
    data.clustered = data.clustered || on(o.clustered);
    data.horizontal = on(o.horizontal);
    data.pointLabels = on(o.pointLabels);
    // Packs two options into one number: 1 for lines, 2 for bands, 3 for both, 0 for none.
    // rememberTypeOptions takes them apart again.
    data.gridX = (on(o.gridBands) ? 2 : 0) + (on(o.gridLines) ? 1 : 0);
    data.shadow = on(o.shadow);
    // A series drawn as a type of its own rules out the 3D view.
    for (const s3ChartSeriesInfo& series : data.series)
        if (const s3ChartTypeInfo* own = series.typeName.isEmpty() ? nullptr : s3FindChartType(series.typeName))
            if (own->bit != data.typeBit)
                data.threeD = 0;
    // Points in colours of their own name themselves: no legend then.
    if (!data.pointColorsGiven) {
        // The file's legend setting can veto both legends, whatever the masks say; the one for
        // series also needs at least two entries.
        data.pointLegend = data.legend && on(o.pointLegend);
        data.seriesLegendOn = data.legend && data.seriesLegend.size() >= 2 && on(o.seriesLegend);
    }
}

// Reads the control's present data, which includes what the user has switched since loading.
// Without a control the result is a default set of options.
s3Chart::Options s3Chart::shownOptions() const
{
    Options o;
    if (!m_chart)
        return o;
    const s3ChartData& d = m_chart->data();
    o.threeD = d.threeD == 1;
    o.clustered = d.clustered;
    o.pointLabels = d.pointLabels;
    o.pointLegend = d.pointLegend;
    o.seriesLegend = d.seriesLegendOn;
    o.shadow = d.shadow;
    o.gridX = d.gridX;
    return o;
}

// Compares the present options with the snapshot and changes only this type's bit. If the user
// switches an option off in a bar chart (0x2), a mask of 0x12 becomes 0x10: bars lose it and pies
// keep it.
void s3Chart::rememberTypeOptions()
{
    if (!m_chart || m_typeBit == 0)
        return;
    // Only what the user changed: a file's LEGEND;NONE or 3D;NO holds for that file alone.
    const Options now = shownOptions();
    auto keep = [this](std::uint32_t& mask, bool was, bool is) {
        if (was != is)
            mask = is ? (mask | m_typeBit) : (mask & ~m_typeBit);
    };
    TypeOptions& o = m_typeOptions;
    keep(o.threeD, m_applied.threeD, now.threeD);
    keep(o.clustered, m_applied.clustered, now.clustered);
    keep(o.pointLabels, m_applied.pointLabels, now.pointLabels);
    keep(o.pointLegend, m_applied.pointLegend, now.pointLegend);
    keep(o.seriesLegend, m_applied.seriesLegend, now.seriesLegend);
    keep(o.shadow, m_applied.shadow, now.shadow);
    // The masked numbers turn into bool, so the 2 for bands counts as on just like the 1 for
    // lines.
    keep(o.gridLines, m_applied.gridX & 1, now.gridX & 1);
    keep(o.gridBands, m_applied.gridX & 2, now.gridX & 2);
    // Moving the snapshot forward makes a second call without further changes do nothing.
    m_applied = now;
}

void s3Chart::setupToolbar(const s3ChartData& data)
{
    using namespace s3ChartCommand;
    s3ChartControl* c = m_chart;
    // The options and the data editor stay off unless the file offers the options.
    c->setCommandEnabled(s3ChartCommand::Options, data.options);
    c->setCommandEnabled(DataEditor, false);
    c->setButtonCommand(ThreeDButton, ThreeD);
    for (int hidden : {int(Copy), int(s3ChartCommand::Options), int(Print)})
        c->setButtonVisible(hidden, false);
    // Each button is set either way, not just hidden, because the same control serves one file
    // after another and a button hidden for the last file may be wanted now.
    for (int shown : {int(Gallery), int(Color), int(DataEditor), int(Cluster), int(Zoom), int(Tools)})
        c->setButtonVisible(shown, !data.hiddenCommands.contains(shown));
    c->setCommandStyle(SeriesLegend, 3);
    // The tool bar shows with a chart, unless the file hides it.
    c->setToolbarVisible(data.toolbar && data.typeBit != 0);
    c->setToolbarLetters(takenLetters());
}

QString s3Chart::takenLetters() const
{
    // The letters of the window's menu bar and of its other controls: Alt
    // with one of them is theirs already.
    QString taken;
    s3DocWindow* window = s3DocWindowOfWidget(const_cast<s3Chart*>(this));
    if (window == nullptr)
        return taken;
    if (const s3Menu* menu = window->windowMenu())
        taken += menu->mnemonics();
    // The chart itself is skipped, so that its own letter does not count as taken. Without a
    // document window the method has already returned an empty text.
    for (QObject* object : window->qObject()->findChildren<QObject*>())
        if (s3IWidget* widget = s3IWidgetOf(object); widget && widget != this)
            if (const QChar c = widget->mnemonic(); !c.isNull())
                taken += c;
    return taken;
}

// Without a control both results are kNoValue, the same mark that doDrop treats as no value.
void s3Chart::pointValues(int series, int point, double* start, double* value) const
{
    *start = m_chart ? m_chart->startValue(series, point) : kNoValue;
    *value = m_chart ? m_chart->value(series, point) : kNoValue;
}

// Turns the control's series and point into an index of the point tables, which run through all
// series in file order. With series starting at 0 and 3 and five points in all, series 1 point 1
// gives 4, while point 2 gives -1 because the series ends at 5. In a Gantt chart the control's
// point is the file's series, so the two are swapped first.
int s3Chart::flatPoint(int series, int point) const
{
    if (isGantt())
        std::swap(series, point);
    if (series < 0 || series >= m_seriesStart.size() || point < 0)
        return -1;
    const int first = m_seriesStart.at(series);
    const int end = series + 1 < m_seriesStart.size() ? m_seriesStart.at(series + 1) : m_pointCount;
    return point < end - first ? first + point : -1;
}

// An index of -1 lies outside the list, so an unknown point gives an empty text; pointData and
// pointId work the same way.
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

// The point's data is run as a command text, so a point without data ignores the double click. A
// pane without child info runs it with no event model.
void s3Chart::pointDoubleClicked(int series, int point)
{
    const s3String data = pointData(series, point);
    if (data.isEmpty() || !s3CommandManager::instance())
        return;
    s3CommandManager::instance()->doKommandoNoResult(childInfo() ? childInfo()->m_eventModel : nullptr, data, s3String());
}

// With three series the result lies between 0 and 2. Without series the upper bound is held at 0
// instead of -1, so callers that need a real row check for an empty chart themselves.
int s3Chart::limitRow(int row) const
{
    return qBound(0, row, std::max(0, int(m_seriesStart.size()) - 1));
}

// Takes back the previous preview before writing the new values into series 0, so that a moving
// drag leaves no trail. The row is limited first, and m_previewRow keeps the limited one, which
// hideDragPreview needs to clear the same place.
void s3Chart::showDragPreview(int row, double startValue, double value)
{
    hideDragPreview();
    if (!m_chart || m_seriesStart.isEmpty())
        return;
    row = limitRow(row);
    m_chart->setValues(0, row, startValue, value);
    m_previewRow = row;
}

// Setting both values to kNoValue empties the preview; the row of -1 then makes repeated calls
// harmless.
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
    // A value that is missing on either side does not count as a change. Outside Gantt charts only
    // the value is compared; there a moved start is enough as well.
    auto differs = [](double a, double b) { return a != kNoValue && b != kNoValue && a != b; };
    if (!differs(oldValue, newValue) && !(gantt && differs(oldStart, newStart)))
        return;
    if (gantt) {
        if (toRow < 0 && m_seriesStart.isEmpty())
            return;
        // A bar dropped above the first or below the last row goes to the nearest one, so seriesId
        // gets a row in range.
        const int row = limitRow(toRow);
        // seriesId takes point here because in a Gantt chart the control's point is the file's
        // series; pointId gets both unswapped, since flatPoint does the swap. The text lists the
        // point, its old row, start and value, then the new row, start and value.
        m_changeText = s3String("%1;%2;%3;%4;%5;%6;%7")
                           .arg(pointId(series, point), seriesId(point), number(oldStart), number(oldValue),
                                seriesId(row), number(newStart), number(newValue));
    } else {
        m_changeText =
            s3String("%1;%2;%3;%4").arg(pointId(series, point), seriesId(series), number(oldValue), number(newValue));
    }
    // The window is given only the pane, so m_changeText has to be complete before this call.
    if (s3DocWindow* window = s3DocWindowOfWidget(this))
        window->processChartChanged(this);
}

// Gantt bars get thinner as the rows move apart: a distance of 40 pixels gives 999 / 40 + 1 = 25,
// one of 10 gives 100 and is cut to 75, one of 100 gives 10 and is raised to 20. Other charts use
// 75, and a Gantt chart whose rows cannot be measured uses 20.
void s3Chart::updateVolume()
{
    if (!m_chart)
        return;
    int volume = 75;
    if (isGantt()) {
        volume = 20;
        QPoint a, b;
        if (m_chart->pointCount() > 1 && m_chart->valueToPixel(1, 0, &a) && m_chart->valueToPixel(2, 0, &b)) {
            // Two rows on the same pixel would give a distance of 0 and a division by zero, hence
            // the minimum of 1.
            const int d = std::max(1, std::abs(b.y() - a.y()));
            volume = qBound(20, 999 / d + 1, 75);
        }
    }
    if (m_chart->volume() != volume)
        m_chart->setVolume(volume);
}

// A negative hint means that the layout gave no size, and 320 by 200 steps in. The hints are read
// for the pane's geometry before the record is moved into the pane, after which data is empty.
// Child info is attached only to an element with a name or an ID.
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
    pane->setLayoutData(std::move(data));
    return pane;
}
