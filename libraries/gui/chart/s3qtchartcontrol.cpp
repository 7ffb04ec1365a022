#include "s3qtchartcontrol.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStackedLayout>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCandlestickSeries>
#include <QtCharts/QCandlestickSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QSplineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QCustom3DLabel>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <core/s3messagedictionary.h>

#include <cmath>
#include <functional>

using namespace QtCharts;

namespace {

constexpr std::uint32_t kPaletteFlag = 0x01000000;

bool shown(double value)
{
    return value != s3ChartNoValue && std::isfinite(value);
}

// Whether an OpenGL context can be made here; the 3D kinds need one.
bool openGlRenders()
{
    static const bool renders = [] {
        if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
            QGuiApplication::platformName() == QLatin1String("minimal"))
            return false;
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.create();
        return surface.isValid() && context.makeCurrent(&surface);
    }();
    return renders;
}

// A bubble's diameter in pixels: its area follows its size (control series 1)
// against the largest of the chart.
double bubbleDiameter(const s3ChartData& d, int point)
{
    double largest = 0;
    for (int p = 0; p < d.tablePoints; ++p)
        if (shown(d.value(1, p)))
            largest = std::max(largest, std::abs(d.value(1, p)));
    const double size = d.value(1, point);
    if (largest <= 0 || !shown(size))
        return 6;
    return 6 + 42 * std::sqrt(std::abs(size) / largest);
}

// Whether the chart's X axis runs down the side: Gantt rows, horizontal bars.
bool across(const s3ChartData& d)
{
    using namespace s3ChartKind;
    const bool bars = d.gallery == Bar || d.gallery == Cube || d.gallery == Pyramid || d.gallery == Pareto;
    return d.gallery == Gantt || (d.horizontal && bars);
}

// Whether the kind, with its options, has a 3D form. The 3D bars show the
// grid, the shadow, the colours and the legends but no values at the bars, no
// bands and no lying bars: with any of those on the bars take their 2D form,
// so that every option the clerk sets shows. Lines, pies and the rest are flat.
bool hasThreeDForm(const s3ChartData& d)
{
    using namespace s3ChartKind;
    const bool bars = d.gallery == Bar || d.gallery == Cube || d.gallery == Pyramid;
    return d.gallery == Surface || d.gallery == Contour || (bars && !d.pointLabels && !(d.gridX & 2) && !d.horizontal);
}

// Plain bars stand in 3D as the 3D switch says; cubes, pyramids and surfaces
// are 3D by their kind.
bool threeDSwitchable(const s3ChartData& d)
{
    return d.gallery == s3ChartKind::Bar && hasThreeDForm(d);
}

// Whether the chart is drawn in 3D (where OpenGL renders).
bool isThreeD(const s3ChartData& d)
{
    return hasThreeDForm(d) && (d.gallery != s3ChartKind::Bar || d.threeD == 1);
}

bool isBarKind(int gallery)
{
    using namespace s3ChartKind;
    return gallery == Bar || gallery == Cube || gallery == Pyramid || gallery == Pareto;
}

bool isPieKind(int gallery)
{
    return gallery == s3ChartKind::Pie || gallery == s3ChartKind::Doughnut;
}

// A colour as the control's tables keep it (COLORREF).
std::uint32_t colorRef(const QColor& color)
{
    return std::uint32_t(color.red()) | std::uint32_t(color.green()) << 8 | std::uint32_t(color.blue()) << 16;
}

// The entries of a legend, each with the colour it stands for (none: a name alone).
QString legendHtml(const QStringList& names, const QVector<QColor>& colors, bool across)
{
    QStringList entries;
    for (int i = 0; i < names.size(); ++i) {
        const QColor color = colors.value(i);
        QString entry = names.at(i).toHtmlEscaped();
        if (color.isValid())
            entry = QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;").arg(color.name()) + entry;
        entries << entry;
    }
    return entries.join(across ? QStringLiteral("&nbsp;&nbsp;&nbsp; ") : QStringLiteral("<br>"));
}

// Calls back when the watched widget changes its size.
class s3ResizeWatch : public QObject
{
public:
    s3ResizeWatch(QObject* watched, std::function<void()> resized) : QObject(watched), m_resized(std::move(resized))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            m_resized();
        return false;
    }

private:
    std::function<void()> m_resized;
};

} // namespace

namespace {
// A chart that goes hands its series and axes to deleteLater(), which no event
// loop may run again: they go with it here instead.
void deleteChartContents(QChart* chart)
{
    if (!chart)
        return;
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}
} // namespace

// The Qt Charts view of the control; its mouse input becomes the control's events.
namespace {

// A label broken at its blanks into lines of at most `room` pixels (the
// axes draw their labels as rich text).
QString wrappedLabel(const QString& text, const QFontMetrics& metrics, qreal room)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    lines << line;
    return lines.join(QLatin1String("<br>"));
}

// Category labels too wide for their place go onto lines of their own at
// their blanks, and stand upright where that is not enough, instead of ending
// in "..." (unless the chart file gives an angle of its own), and an axis title
// longer than its axis takes a smaller font, down to seven points.
void fitAxisTexts(QChart* chart, int givenAngle)
{
    const QRectF plot = chart->plotArea();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    for (QAbstractAxis* axis : chart->axes()) {
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        auto* categories = qobject_cast<QBarCategoryAxis*>(axis);
        if (categories != nullptr && horizontal && givenAngle == 0 && categories->count() > 0) {
            const QFontMetrics metrics(categories->labelsFont());
            // The axis gives each label a share of its length as if there
            // were a category more, less the label's padding, and measures it
            // as a text item, margins included: the room for its letters.
            const qreal room = plot.width() / (categories->count() + 1) - 12 - 10;
            QStringList plain = categories->categories();
            for (QString& label : plain)
                label.replace(QLatin1String("<br>"), QLatin1String(" "));
            const auto widestLine = [&metrics](const QStringList& labels) {
                int widest = 0;
                for (const QString& label : labels)
                    for (const QString& line : label.split(QLatin1String("<br>")))
                        widest = qMax(widest, metrics.horizontalAdvance(line));
                return widest;
            };
            QStringList shown = plain;
            int wanted = 0;
            if (widestLine(plain) > room) {
                QStringList wrapped;
                for (const QString& label : plain)
                    wrapped << wrappedLabel(label, metrics, room);
                // Upright, a label still keeps its lines: the axis has the
                // room of its longest line below the plot, not of its whole.
                shown = wrapped;
                if (widestLine(wrapped) > room)
                    wanted = -90;
            }
            if (categories->categories() != shown)
                categories->setCategories(shown);
            if (categories->labelsAngle() != wanted)
                categories->setLabelsAngle(wanted);
        }
        if (axis->titleText().isEmpty())
            continue;
        const qreal length = horizontal ? plot.width() : plot.height();
        QFont font = axis->titleFont();
        const QFont before = font;
        while (QFontMetrics(font).horizontalAdvance(axis->titleText()) > length && font.pointSizeF() > 7)
            font.setPointSizeF(qMax(7.0, font.pointSizeF() - 1));
        if (font != before)
            axis->setTitleFont(font);
    }
}

} // namespace

class s3ChartView : public QChartView
{
public:
    s3ChartView(s3QtChartControl* control, QWidget* parent) : QChartView(parent), m_control(control)
    {
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        setObjectName(QStringLiteral("chartView"));
    }
    ~s3ChartView() override { deleteChartContents(chart()); }
    void layoutGantt();

    QVector<QGraphicsRectItem*> bars;
    QVector<QPair<int, int>> barCells; // control series and point of each bar

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_control->m_zooming)
            return QChartView::mousePressEvent(e);
        if (e->button() == Qt::LeftButton)
            m_control->mouseEvent(s3ChartEvent::LButtonDown, e->pos());
        else if (e->button() == Qt::RightButton)
            m_control->mouseEvent(s3ChartEvent::RButtonDown, e->pos());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_control->m_zooming)
            return QChartView::mouseMoveEvent(e);
        m_control->mouseEvent(s3ChartEvent::MouseMoving, e->pos());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_control->m_zooming)
            return QChartView::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton)
            m_control->mouseEvent(s3ChartEvent::LButtonUp, e->pos());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_control->mouseEvent(s3ChartEvent::LButtonDblClk, e->pos());
    }
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            m_control->mouseEvent(s3ChartEvent::GetTip, help->pos());
            if (m_control->m_tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), m_control->m_tip, this);
            return true;
        }
        return QChartView::viewportEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QChartView::resizeEvent(e);
        layoutGantt();
    }

private:
    s3QtChartControl* m_control;
};

// The 3D view is a window of its own, whose mouse and keys never reach the
// chart's widgets, and its right button turns the graph. So a right click
// there, a press and release with no drag between, is the chart's right click:
// it opens the chart's menu where the button was pressed, as on the 2D chart.
// The graph takes no keys: while it has the focus they go on to the chart's
// widgets and so to the pane and its window (Shift+F10, Escape, Return).
class s3ThreeDInput : public QObject
{
public:
    s3ThreeDInput(s3QtChartControl* control, QWindow* graph, QWidget* container)
        : QObject(graph), m_control(control), m_graph(graph), m_container(container)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_graph)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            const auto* m = static_cast<QMouseEvent*>(e);
            m_clicking = m->button() == Qt::RightButton && m->buttons() == Qt::RightButton;
            m_press = m->pos();
            break;
        }
        case QEvent::MouseMove:
            if (m_clicking && (static_cast<QMouseEvent*>(e)->pos() - m_press).manhattanLength() >= QApplication::startDragDistance())
                m_clicking = false;
            break;
        case QEvent::MouseButtonRelease:
            // The graph still sees the release, which ends its turning. The
            // menu opens once the release is done with: opened inside the
            // graph's mouse handling, it could lose the pointer and the keys
            // to the graph's window, or close again at once.
            if (m_clicking && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && m_container) {
                m_clicking = false;
                const QPoint global = m_graph->mapToGlobal(m_press);
                s3QtChartControl* control = m_control;
                QMetaObject::invokeMethod(
                    m_container.data(),
                    [control, global] {
                        control->mouseEvent(s3ChartEvent::RButtonDown, control->m_view->viewport()->mapFromGlobal(global));
                    },
                    Qt::QueuedConnection);
            }
            break;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (m_container) {
                QCoreApplication::sendEvent(m_container, e);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    s3QtChartControl* m_control;
    QWindow* m_graph;
    QPointer<QWidget> m_container;
    QPoint m_press;
    bool m_clicking = false;
};

void s3ChartView::layoutGantt()
{
    QChart* c = chart();
    if (bars.isEmpty() || c->series().isEmpty())
        return;
    QAbstractSeries* anchor = c->series().first();
    const s3ChartData& d = m_control->m_data;
    const double rowHeight = std::abs(c->mapToPosition(QPointF(0, 1), anchor).y() - c->mapToPosition(QPointF(0, 2), anchor).y());
    const double thickness = std::max(2.0, rowHeight * m_control->m_volume / 100.0);
    for (int i = 0; i < bars.size(); ++i) {
        const int p = barCells[i].first, s = barCells[i].second;
        const double start = d.startValue(p, s), end = d.value(p, s);
        if (!shown(start) || !shown(end)) {
            bars[i]->hide();
            continue;
        }
        const QPointF a = c->mapToPosition(QPointF(std::min(start, end), s + 1), anchor);
        const QPointF b = c->mapToPosition(QPointF(std::max(start, end), s + 1), anchor);
        bars[i]->setRect(QRectF(a.x(), a.y() - thickness / 2, std::max(1.0, b.x() - a.x()), thickness));
        bars[i]->show();
    }
}

s3QtChartControl::s3QtChartControl(QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("chartControl"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new QToolBar(box);
    m_toolbar->setObjectName(QStringLiteral("chartToolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar->setIconSize(QSize(16, 16));
    // In the size of the chart's own texts: the tool bar serves the chart, not the window.
    QFont small = m_toolbar->font();
    small.setPointSize(8);
    m_toolbar->setFont(small);
    m_toolbar->hide();
    column->addWidget(m_toolbar);
    auto* shown = new QWidget(box);
    m_stack = new QStackedLayout(shown);
    m_stack->setContentsMargins(0, 0, 0, 0);
    column->addWidget(shown, 1);
    m_view = new s3ChartView(this, shown);
    m_stack->addWidget(m_view);
    buildToolbar();
    rebuild();
}

s3QtChartControl::~s3QtChartControl()
{
    delete m_menu.data();
    if (m_toolbar)
        delete m_toolbar->parentWidget();
}

void s3RegisterChartControl()
{
    s3ComRegisterClass(s3ChartClassId(), [](QWidget* parent) { return new s3QtChartControl(parent); });
}

namespace {
// The class is there as soon as the library is: in the programs that link it
// and in winvyx once it has loaded the module.
const bool g_chartControlRegistered = (s3RegisterChartControl(), true);
} // namespace

QWidget* s3QtChartControl::widget() const
{
    return m_toolbar ? m_toolbar->parentWidget() : nullptr;
}

HRESULT s3QtChartControl::putProperty(const QString& name, const QVariant& value)
{
    s3ComObject::putProperty(name, value);
    return S_OK;
}

void s3QtChartControl::clear()
{
    load(s3ChartData());
}

void s3QtChartControl::load(const s3ChartData& data)
{
    m_data = data;
    m_dragSeries = m_dragPoint = -1;
    m_selectedSeries = m_selectedPoint = 0;
    if (m_zooming)
        runCommand(s3ChartCommand::Zoom);
    // What the chart shows stays readable as the control's properties.
    s3ComObject::putProperty(QStringLiteral("Gallery"), data.gallery);
    s3ComObject::putProperty(QStringLiteral("Title"), data.title);
    s3ComObject::putProperty(QStringLiteral("AxisX.Title"), data.axisX.title);
    s3ComObject::putProperty(QStringLiteral("AxisY.Title"), data.axisY.title);
    s3ComObject::putProperty(QStringLiteral("AllowDrag"), data.valueDragging);
    s3ComObject::putProperty(QStringLiteral("Toolbar"), data.toolbar);
    s3ComObject::putProperty(QStringLiteral("Stacked"), data.stacking);
    s3ComObject::putProperty(QStringLiteral("Chart3D"), data.threeD == 1);
    s3ComObject::putProperty(QStringLiteral("NSeries"), data.tableSeries);
    s3ComObject::putProperty(QStringLiteral("NValues"), data.tablePoints);
    rebuild();
}

void s3QtChartControl::setNativeLook(bool native)
{
    m_native = native;
    rebuild();
}

void s3QtChartControl::setBackground(const QColor& color)
{
    m_background = color;
    rebuild();
}

void s3QtChartControl::setValues(int series, int point, double start, double value)
{
    const int index = series * m_data.tablePoints + point;
    if (series < 0 || point < 0 || point >= m_data.tablePoints || index >= m_data.values.size())
        return;
    m_data.values[index] = value;
    if (index < m_data.startValues.size())
        m_data.startValues[index] = start;
    if (m_data.gallery == s3ChartKind::Gantt)
        m_view->layoutGantt();
    else
        rebuild();
}

void s3QtChartControl::setVolume(int volume)
{
    m_volume = qBound(1, volume, 100);
    s3ComObject::putProperty(QStringLiteral("Volume"), m_volume);
    m_view->layoutGantt();
}

namespace {

// The texts of the tool bar's buttons and of its menus' entries.
enum Text : int {
    TextGallery = 4670,
    TextColor,
    TextThreeD,
    TextCluster,
    TextZoom,
    TextTools,
    TextData,
    TextOptions,
    TextCopy,
    TextSeriesLegend,
    TextPointLegend,
    TextPointLabels,
    TextGridX,
    TextBandsX,
    TextShadow,
    TextHorizontal,
    TextLines,
    TextBar,
    TextCurve,
    TextArea,
    TextStep,
    TextScatter,
    TextPie,
    TextDoughnut,
    TextRadar,
    TextPareto,
};

QString text(int number)
{
    return s3GetMessageText(number);
}

// The chart types the user may switch to in the tool bar: those that show
// any series of values.
struct GalleryChoice
{
    const char* type;
    int text;
};
const GalleryChoice kGalleryChoices[] = {
    {"LINES", TextLines},
    {"BAR", TextBar},
    {"CURVE", TextCurve},
    {"AREA", TextArea},
    {"STEP", TextStep},
    {"SCATTER", TextScatter},
    {"PIE", TextPie},
    {"DOUGHNUT", TextDoughnut},
    {"RADAR", TextRadar},
    {"PARETO", TextPareto},
};

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

void s3QtChartControl::buildToolbar()
{
    struct Button
    {
        int command;
        int text;
        bool checkable;
    };
    // In the order the buttons stand; the copy and print commands have none
    // until a host shows them.
    const Button buttons[] = {
        {s3ChartCommand::Gallery, TextGallery, false},
        {s3ChartCommand::Color, TextColor, false},
        {s3ChartCommand::ThreeDButton, TextThreeD, true},
        {s3ChartCommand::Cluster, TextCluster, true},
        {s3ChartCommand::Zoom, TextZoom, true},
        {s3ChartCommand::Tools, TextTools, false},
        {s3ChartCommand::DataEditor, TextData, true},
        {s3ChartCommand::Options, TextOptions, false},
        {s3ChartCommand::Copy, TextCopy, false},
    };
    for (const Button& b : buttons) {
        QAction* action = m_toolbar->addAction(text(b.text));
        action->setCheckable(b.checkable);
        action->setObjectName(QStringLiteral("chartCommand%1").arg(b.command, 0, 16));
        Command& c = m_commands[b.command];
        c.action = action;
        c.runs = b.command == s3ChartCommand::ThreeDButton ? s3ChartCommand::ThreeD : b.command;
        const int command = b.command;
        QObject::connect(action, &QAction::triggered, m_toolbar, [this, command] {
            const auto it = m_commands.find(command);
            if (it != m_commands.end())
                runCommand(it->second.runs);
        });
    }
}

void s3QtChartControl::setToolbarVisible(bool on)
{
    m_toolbarOn = on;
    s3ComObject::putProperty(QStringLiteral("Toolbar"), on);
    m_toolbar->setVisible(on);
}

void s3QtChartControl::setCommandEnabled(int command, bool on)
{
    Command& c = m_commands[command];
    c.enabled = on;
    s3ComObject::putProperty(QStringLiteral("Command.%1.Enabled").arg(command, 0, 16), on);
    updateButtons();
}

void s3QtChartControl::setButtonVisible(int command, bool on)
{
    Command& c = m_commands[command];
    c.visible = on;
    s3ComObject::putProperty(QStringLiteral("Command.%1.Visible").arg(command, 0, 16), on);
    if (c.action && c.action->isVisible() != on) {
        c.action->setVisible(on);
        // A hidden button leaves its letter to the next.
        setToolbarLetters(m_takenLetters);
    }
}

void s3QtChartControl::setButtonCommand(int button, int command)
{
    Command& c = m_commands[button];
    c.runs = command;
    s3ComObject::putProperty(QStringLiteral("Command.%1.Runs").arg(button, 0, 16), command);
    updateButtons();
}

bool s3QtChartControl::offers(int command) const
{
    using namespace s3ChartCommand;
    if (!commandEnabled(command))
        return false;
    // Whether the command changes what the chart shows now.
    const s3ChartData& d = m_data;
    switch (command) {
    case ThreeD: return threeDSwitchable(d);
    case Cluster: return threeDShown() && isBarKind(d.gallery) && d.tableSeries > 1;
    case Zoom: return !threeDShown();
    case Color: return d.typeBit != 0 && d.gallery != s3ChartKind::Gantt;
    default: return true;
    }
}

void s3QtChartControl::updateButtons()
{
    using namespace s3ChartCommand;
    const s3ChartData& d = m_data;
    for (auto& entry : m_commands) {
        QAction* action = entry.second.action;
        if (!action)
            continue;
        // A button runs the command it carries: its state follows that command.
        const int runs = entry.second.runs;
        action->setEnabled(offers(runs));
        if (runs == ThreeD)
            action->setChecked(isThreeD(d));
        else if (runs == Cluster)
            action->setChecked(d.clustered && offers(Cluster));
        else if (runs == Zoom)
            action->setChecked(m_zooming);
    }
}

void s3QtChartControl::setToolbarLetters(const QString& taken)
{
    m_takenLetters = taken.toLower();
    QString used = m_takenLetters;
    for (QAction* action : m_toolbar->actions()) {
        QString plain = action->text();
        plain.remove(QLatin1Char('&'));
        QString marked = plain;
        if (action->isVisible()) {
            for (int i = 0; i < plain.size(); ++i) {
                const QChar c = plain.at(i).toLower();
                if (c.isLetterOrNumber() && !used.contains(c)) {
                    used += c;
                    marked.insert(i, QLatin1Char('&'));
                    break;
                }
            }
        }
        // The button shows its icon text, which keeps the mark.
        action->setIconText(marked);
    }
}

bool s3QtChartControl::threeDShown() const
{
    return m_threeDPage != nullptr && m_stack->currentWidget() == m_threeDPage;
}

QColor s3QtChartControl::shownColor(int series, int point) const
{
    if (point >= 0 && point < m_pointColors.size() && m_pointColors.at(point).isValid())
        return m_pointColors.at(point);
    return m_seriesColors.value(series);
}

void s3QtChartControl::setCommandStyle(int command, int style)
{
    s3ComObject::putProperty(QStringLiteral("Command.%1.Style").arg(command, 0, 16), style);
}

bool s3QtChartControl::commandEnabled(int command) const
{
    const auto it = m_commands.find(command);
    return it == m_commands.end() || it->second.enabled;
}

QAction* s3QtChartControl::buttonAction(int command) const
{
    const auto it = m_commands.find(command);
    return it == m_commands.end() ? nullptr : it->second.action;
}

QMenu* s3QtChartControl::openMenu() const
{
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

bool s3QtChartControl::runCommand(int command)
{
    if (!commandEnabled(command))
        return false;
    s3ChartData& d = m_data;
    switch (command) {
    case s3ChartCommand::ThreeD:
        d.threeD = d.threeD == 1 ? 0 : 1;
        break;
    case s3ChartCommand::Cluster:
        d.clustered = !d.clustered;
        break;
    case s3ChartCommand::Zoom:
        m_zooming = !m_zooming;
        m_view->setRubberBand(m_zooming ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
        if (!m_zooming)
            m_view->chart()->zoomReset();
        if (QAction* a = buttonAction(s3ChartCommand::Zoom))
            a->setChecked(m_zooming);
        return true;
    case s3ChartCommand::DataEditor:
        if (!m_grid) {
            m_grid = new QTableWidget(widget());
            m_grid->setObjectName(QStringLiteral("chartData"));
            m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            static_cast<QVBoxLayout*>(widget()->layout())->addWidget(m_grid);
        }
        m_grid->setVisible(!m_grid->isVisible());
        fillDataGrid();
        if (QAction* a = buttonAction(s3ChartCommand::DataEditor))
            a->setChecked(m_grid->isVisible());
        return true;
    case s3ChartCommand::Copy:
        QGuiApplication::clipboard()->setImage(m_view->grab().toImage());
        return true;
    case s3ChartCommand::Gallery:
    case s3ChartCommand::Color:
    case s3ChartCommand::Tools:
    case s3ChartCommand::Options:
        showMenu(command);
        return true;
    default:
        return false;
    }
    rebuild();
    return true;
}

void s3QtChartControl::showMenu(int command)
{
    using namespace s3ChartKind;
    delete m_menu.data();
    m_menu = new QMenu(widget());
    m_menu->setObjectName(QStringLiteral("chartMenu%1").arg(command, 0, 16));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    s3ChartData& d = m_data;
    // An entry that would change nothing the chart shows is grey.
    auto toggle = [this](int label, bool on, bool applies, std::function<void(bool)> set) {
        QAction* a = m_menu->addAction(text(label));
        a->setCheckable(true);
        a->setChecked(on);
        a->setEnabled(applies);
        QObject::connect(a, &QAction::toggled, m_toolbar, [this, set](bool checked) {
            set(checked);
            rebuild();
        });
    };
    const bool axes = !isPieKind(d.gallery) && d.gallery != Radar;
    const bool prices = d.gallery == HighLowClose || d.gallery == OpenHighLowClose || d.gallery == Candlestick;
    switch (command) {
    case s3ChartCommand::Gallery:
        for (const GalleryChoice& choice : kGalleryChoices) {
            const s3ChartTypeInfo* type = s3FindChartType(QLatin1String(choice.type));
            QAction* a = m_menu->addAction(text(choice.text));
            a->setCheckable(true);
            a->setChecked(d.typeBit == type->bit);
            QObject::connect(a, &QAction::triggered, m_toolbar, [this, type] { setGallery(*type); });
        }
        break;
    case s3ChartCommand::Color:
        for (int i = 0; i < 16; ++i) {
            const std::uint32_t color = 0x01000000u | std::uint32_t(i);
            QAction* a = m_menu->addAction(swatch(s3ChartColor(color)), QString());
            QObject::connect(a, &QAction::triggered, m_toolbar, [this, color] { chooseColor(color); });
        }
        break;
    case s3ChartCommand::Tools:
        toggle(TextSeriesLegend, d.seriesLegendOn, true, [this](bool on) { m_data.seriesLegendOn = on; });
        toggle(TextPointLegend, d.pointLegend, true, [this](bool on) { m_data.pointLegend = on; });
        // The 3D view shows no values at its bars: while it shows, the entry
        // is grey, as the 3D switch is while values show.
        toggle(TextPointLabels, d.pointLabels, !prices && d.gallery != Gantt && !threeDShown(),
               [this](bool on) { m_data.pointLabels = on; });
        toggle(TextGridX, d.gridX & 1, axes, [this](bool on) { m_data.gridX = (m_data.gridX & 2) | (on ? 1 : 0); });
        toggle(TextBandsX, d.gridX & 2, axes, [this](bool on) { m_data.gridX = (m_data.gridX & 1) | (on ? 2 : 0); });
        toggle(TextShadow, d.shadow, true, [this](bool on) { m_data.shadow = on; });
        break;
    case s3ChartCommand::Options: {
        toggle(TextThreeD, isThreeD(d), offers(s3ChartCommand::ThreeD), [this](bool on) { m_data.threeD = on ? 1 : 0; });
        toggle(TextCluster, d.clustered, offers(s3ChartCommand::Cluster), [this](bool on) { m_data.clustered = on; });
        toggle(TextHorizontal, d.horizontal, isBarKind(d.gallery), [this](bool on) { m_data.horizontal = on; });
        break;
    }
    default:
        break;
    }
    QWidget* button = nullptr;
    if (QAction* a = buttonAction(command))
        button = m_toolbar->widgetForAction(a);
    const QPoint at = button && button->isVisible() ? button->mapToGlobal(QPoint(0, button->height()))
                                                    : m_stack->parentWidget()->mapToGlobal(QPoint(0, 0));
    m_menu->popup(at);
}

void s3QtChartControl::chooseColor(std::uint32_t color)
{
    using namespace s3ChartKind;
    s3ChartData& d = m_data;
    if (d.gallery == Gantt || d.tablePoints < 1)
        return;
    const int S = std::max(1, d.tableSeries), P = d.tablePoints;
    if (d.colorsPerPoint || isPieKind(d.gallery)) {
        // Points with colours of their own: the point clicked last takes it,
        // every other point keeps the colour it shows.
        const int n = d.gallery == Bubble ? 2 : S;
        const bool pies = isPieKind(d.gallery);
        const auto entry = [&](int s, int p) { return pies ? s * P + p : p * n + s; };
        if (!d.colorsPerPoint || d.colors.size() < n * P) {
            QVector<std::uint32_t> table(n * P, 0);
            for (int s = 0; s < n; ++s)
                for (int p = 0; p < P; ++p)
                    table[entry(s, p)] = colorRef(shownColor(s, p));
            d.colors = table;
            d.colorsPerPoint = true;
        }
        const int s = pies || d.gallery == Bubble ? 0 : qBound(0, m_selectedSeries, S - 1);
        d.colors[entry(s, qBound(0, m_selectedPoint, P - 1))] = color;
    } else {
        // The series clicked last takes it; the others keep theirs.
        if (!d.seriesColorsGiven || d.colors.size() < S) {
            QVector<std::uint32_t> table(S, 0);
            for (int s = 0; s < S; ++s)
                table[s] = d.seriesColorsGiven && s < d.colors.size() ? d.colors.at(s) : colorRef(shownColor(s, -1));
            d.colors = table;
            d.seriesColorsGiven = true;
        }
        d.colors[qBound(0, m_selectedSeries, S - 1)] = color;
    }
    rebuild();
}

void s3QtChartControl::showContextMenu(const QPoint& pixel)
{
    delete m_menu.data();
    m_menu = new QMenu(widget());
    m_menu->setObjectName(QStringLiteral("chartContextMenu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menus of the tool bar that the chart offers, the options among them once enabled.
    const struct
    {
        int command, text;
    } entries[] = {{s3ChartCommand::Gallery, TextGallery},
                   {s3ChartCommand::Color, TextColor},
                   {s3ChartCommand::Tools, TextTools},
                   {s3ChartCommand::Options, TextOptions}};
    for (const auto& e : entries) {
        const auto it = m_commands.find(e.command);
        const bool offered = it != m_commands.end() && offers(e.command) &&
                             (it->second.visible || e.command == s3ChartCommand::Options);
        if (!offered || !m_toolbarOn)
            continue;
        const int command = e.command;
        QObject::connect(m_menu->addAction(text(e.text)), &QAction::triggered, m_toolbar,
                         [this, command] { QMetaObject::invokeMethod(
                                               m_toolbar, [this, command] { showMenu(command); }, Qt::QueuedConnection); });
    }
    if (m_menu->isEmpty()) {
        delete m_menu.data();
        return;
    }
    m_menu->popup(m_view->viewport()->mapToGlobal(pixel));
}

void s3QtChartControl::setGallery(const s3ChartTypeInfo& type)
{
    if (m_data.typeBit == type.bit)
        return;
    m_data.gallery = type.gallery;
    m_data.typeBit = type.bit;
    m_data.typeName = QLatin1String(type.name);
    s3ComObject::putProperty(QStringLiteral("Gallery"), type.gallery);
    rebuild();
    fire(s3ChartEvent::ChangeType, {short(type.gallery)});
}

void s3QtChartControl::fillDataGrid()
{
    if (!m_grid || !m_grid->isVisible())
        return;
    const s3ChartData& d = m_data;
    m_grid->clear();
    m_grid->setRowCount(d.tableSeries);
    m_grid->setColumnCount(d.tablePoints);
    QStringList rows, columns;
    for (int s = 0; s < d.tableSeries; ++s)
        rows << (s < d.series.size() ? d.series.at(s).name : QString::number(s + 1));
    for (int p = 0; p < d.tablePoints; ++p)
        columns << (p < d.axisX.labels.size() ? d.axisX.labels.at(p) : QString::number(p + 1));
    m_grid->setVerticalHeaderLabels(rows);
    m_grid->setHorizontalHeaderLabels(columns);
    for (int s = 0; s < d.tableSeries; ++s)
        for (int p = 0; p < d.tablePoints; ++p) {
            const double v = d.value(s, p);
            m_grid->setItem(s, p, new QTableWidgetItem(shown(v) ? QString::number(v, 'g', 6) : QString()));
        }
}

namespace {

// One rebuild of the chart, in parts by what they build: the chart with its
// title and background, the 3D view, the series of each kind with their axes,
// the grid of the X axis, the axis fonts, constant lines and stripes. The
// parts share the control's data, the point labels and the points of the line
// kinds, which the chart gets only once it has its size.
struct ChartBuilder
{
    ChartBuilder(const s3ChartData& data, bool nativeLook, const QColor& background, const QFont& windowFont)
        : d(data), native(nativeLook), polar(data.gallery == s3ChartKind::Radar), S(data.tableSeries),
          P(data.tablePoints), font(windowFont), seriesColors(data.tableSeries), pointColors(data.tablePoints)
    {
        makeChart(background);
        makeCategories();
    }

    const s3ChartData& d;
    const bool native;
    const bool polar;
    const int S, P;
    // The texts of the chart in the size of the window's own.
    const QFont font;
    QChart* chart = nullptr;
    // Point labels, for the kinds that name their points.
    QStringList categories;
    // Points of the line kinds, given last.
    QVector<QPair<QXYSeries*, QVector<QPointF>>> pending;
    // The colours drawn, once the chart's theme gave them: per series, and
    // per point where the points have their own (slices, bubbles).
    QVector<QColor> seriesColors, pointColors;
    // The legend beside the plot that the chart's own cannot give.
    QGraphicsTextItem* sideLegend = nullptr;

    void makeChart(const QColor& background)
    {
        using namespace s3ChartKind;
        chart = polar ? new QPolarChart : new QChart;
        chart->setTheme(native ? QChart::ChartThemeLight : QChart::ChartThemeQt);
        chart->setAnimationOptions(QChart::NoAnimation);
        const QColor back = d.hasBackColor ? s3ChartColor(d.backColor) : background;
        chart->setBackgroundBrush(back);
        chart->setBackgroundRoundness(native ? 0 : 4);
        chart->setDropShadowEnabled(d.shadow);
        chart->setTitle(QString(d.title).replace(QLatin1String("\r\n"), QLatin1String("<br>")));
        chart->setTitleFont(titleFont(font));
        if (!d.picture.isEmpty()) {
            chart->setPlotAreaBackgroundBrush(QBrush(QPixmap(d.picture)));
            chart->setPlotAreaBackgroundVisible(true);
        }
        // The chart's own legend names what its kind draws in colours: a
        // pie's slices (the point legend), the series of every other kind.
        chart->legend()->setVisible(isPieKind(d.gallery) ? d.pointLegend : d.seriesLegendOn);
        chart->legend()->setAlignment(Qt::AlignBottom);
    }

    // The title a little larger than the window's text, in bold.
    static QFont titleFont(const QFont& font)
    {
        QFont title = font;
        title.setBold(true);
        title.setPointSizeF(font.pointSizeF() + 1);
        return title;
    }

    void makeCategories()
    {
        using namespace s3ChartKind;
        // Long series without labels get a plain value axis.
        constexpr int kMostCategories = 500;
        if (d.gallery == Lines && d.axisX.labels.isEmpty() && P > kMostCategories)
            return;
        categories.reserve(P);
        for (int p = 0; p < P; ++p)
            categories << (p < d.axisX.labels.size() ? d.axisX.labels.at(p) : QString::number(p + 1));
    }

    QString seriesName(int s) const { return s < d.series.size() ? d.series.at(s).name : QString(); }

    QColor seriesColor(int s, int p) const
    {
        using namespace s3ChartKind;
        if (d.colorsPerPoint) {
            const int n = d.colors.size() / std::max(1, P);
            const int index = (d.gallery == Pie || d.gallery == Gantt) ? s * P + p : p * n + s;
            return s3ChartColor(d.colors.value(index));
        }
        if (s < d.colors.size() && d.seriesColorsGiven)
            return s3ChartColor(d.colors.at(s));
        return QColor();
    }

    QValueAxis* valueAxis(const s3ChartAxis& a) const
    {
        auto* axis = new QValueAxis(chart);
        axis->setTitleText(QString(a.title).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        axis->setLabelFormat(QStringLiteral("%.") + QString::number(a.decimals) + QStringLiteral("f"));
        axis->setLabelsAngle(-a.angle);
        axis->setMinorGridLineVisible(a.minorGrid);
        if (a.minorStep > 0 && a.step > 0)
            axis->setMinorTickCount(std::max(0, int(a.step / a.minorStep) - 1));
        return axis;
    }

    static void fixRange(QValueAxis* axis, const s3ChartAxis& a)
    {
        if (a.minMaxSet)
            axis->setRange(a.min, a.max);
        else
            axis->applyNiceNumbers();
        if (a.scrollTo > a.scrollFrom)
            axis->setRange(a.scrollFrom, a.scrollTo);
        if (a.step > 0) {
            const int ticks = int((axis->max() - axis->min()) / a.step) + 1;
            if (ticks >= 2 && ticks <= 50)
                axis->setTickCount(ticks);
        }
    }

    // The series of the data's kind; the kind they are drawn as.
    int addSeries(QVector<QGraphicsRectItem*>& bars, QVector<QPair<int, int>>& barCells)
    {
        using namespace s3ChartKind;
        // Price charts need their four price series; with fewer they draw as lines.
        const bool prices = (d.gallery == HighLowClose || d.gallery == OpenHighLowClose || d.gallery == Candlestick) && S >= 4;
        const int drawn = prices || (d.gallery != HighLowClose && d.gallery != OpenHighLowClose && d.gallery != Candlestick)
                              ? d.gallery
                              : int(Lines);
        switch (drawn) {
        case Pie:
        case Doughnut: addPie(); break;
        case Bar:
        case Cube:
        case Pyramid:
        case Pareto: addBars(); break;
        case HighLowClose:
        case OpenHighLowClose:
        case Candlestick: addPrices(); break;
        case Gantt: addGantt(bars, barCells); break;
        default: addLines(); break;
        }
        return drawn;
    }

    void addPie()
    {
        using namespace s3ChartKind;
        auto* pie = new QPieSeries;
        if (d.gallery == Doughnut)
            pie->setHoleSize(0.35);
        pie->setPieSize(0.7);
        for (int p = 0; p < P; ++p) {
            const double v = S > 0 ? d.value(0, p) : 0;
            if (!shown(v) || v <= 0)
                continue;
            QPieSlice* slice = pie->append(categories.at(p), v);
            // The label names the slice, beside it and in the point legend.
            slice->setLabelVisible(d.pointLabels);
            slice->setLabel(categories.at(p));
            const QColor color = seriesColor(0, p);
            if (color.isValid())
                slice->setBrush(color);
        }
        chart->addSeries(pie);
        int p = 0;
        for (QPieSlice* slice : pie->slices()) {
            while (p < P && !(shown(d.value(0, p)) && d.value(0, p) > 0))
                ++p;
            if (p < P)
                pointColors[p++] = slice->brush().color();
        }
    }

    void addBars()
    {
        using namespace s3ChartKind;
        if (S == 0)
            return;
        QAbstractBarSeries* bars = nullptr;
        if (d.horizontal)
            bars = d.stacking == 1   ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                   : d.stacking == 2 ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries)
                                     : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
        else
            bars = d.stacking == 1   ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                   : d.stacking == 2 ? static_cast<QAbstractBarSeries*>(new QPercentBarSeries)
                                     : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (int s = 0; s < S; ++s) {
            auto* set = new QBarSet(seriesName(s));
            QList<qreal> values;
            values.reserve(P);
            for (int p = 0; p < P; ++p)
                values << (shown(d.value(s, p)) ? d.value(s, p) : 0);
            set->append(values);
            const QColor color = seriesColor(s, 0);
            if (color.isValid())
                set->setColor(color);
            bars->append(set);
        }
        chart->addSeries(bars);
        for (int s = 0; s < S && s < bars->count(); ++s)
            seriesColors[s] = bars->barSets().at(s)->color();
        bars->setLabelsVisible(d.pointLabels);
        auto* x = new QBarCategoryAxis(chart);
        x->append(categories);
        x->setTitleText(d.axisX.title);
        x->setLabelsAngle(-d.axisX.angle);
        auto* y = valueAxis(d.axisY);
        chart->addAxis(x, d.horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        chart->addAxis(y, d.horizontal ? Qt::AlignBottom : Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        if (d.gallery == Pareto && S > 0 && !d.horizontal) {
            auto* sum = new QLineSeries;
            sum->setName(seriesName(0));
            double total = 0;
            for (int p = 0; p < P; ++p) {
                total += shown(d.value(0, p)) ? d.value(0, p) : 0;
                sum->append(p, total);
            }
            chart->addSeries(sum);
            sum->attachAxis(x);
            sum->attachAxis(y);
            // The running total stays on the plot, and the legend names the bars' series once.
            if (!d.axisY.minMaxSet)
                y->setRange(std::min(y->min(), 0.0), std::max(y->max(), total));
            for (QLegendMarker* marker : chart->legend()->markers(sum))
                marker->setVisible(false);
        }
        fixRange(y, d.axisY);
    }

    void addPrices()
    {
        // The four control series are low (0), open (1), close (2) and high (3).
        auto* candles = new QCandlestickSeries;
        candles->setIncreasingColor(QColor(0x3c9a47));
        candles->setDecreasingColor(QColor(0xd05a2a));
        for (int p = 0; p < P && S >= 4; ++p) {
            auto v = [&](int s) { return shown(d.value(s, p)) ? d.value(s, p) : 0; };
            candles->append(new QCandlestickSet(v(1), v(3), v(0), v(2), p));
        }
        chart->addSeries(candles);
        auto* x = new QBarCategoryAxis(chart);
        x->append(categories);
        auto* y = valueAxis(d.axisY);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        candles->attachAxis(x);
        candles->attachAxis(y);
        fixRange(y, d.axisY);
    }

    void addGantt(QVector<QGraphicsRectItem*>& bars, QVector<QPair<int, int>>& barCells)
    {
        using namespace s3ChartKind;
        // Rows down the side (row 1 on top), values along the bottom; the bars
        // are items on the chart's own scene, placed by the axes.
        double lo = 0, hi = 1;
        bool any = false;
        for (int i = 0; i < d.values.size(); ++i)
            for (double v : {d.values.at(i), d.startValues.value(i, s3ChartNoValue)})
                if (shown(v)) {
                    lo = any ? std::min(lo, v) : v;
                    hi = any ? std::max(hi, v) : v;
                    any = true;
                }
        const int rows = std::max(1, P);
        auto* anchor = new QLineSeries;
        anchor->append(lo, 0.5);
        anchor->append(hi, rows + 0.5);
        anchor->setPen(Qt::NoPen);
        chart->addSeries(anchor);
        auto* x = valueAxis(d.axisY);
        // The rows are the control's X axis: its grid lines run between them.
        auto* y = new QCategoryAxis(chart);
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        y->setStartValue(0.5);
        for (int s = 0; s < P; ++s)
            y->append(s < d.axisX.labels.size() && !d.axisX.labels.at(s).isEmpty() ? d.axisX.labels.at(s)
                                                                                   : QString::number(s + 1),
                      s + 1.5);
        y->setRange(0.5, rows + 0.5);
        y->setReverse(true);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        anchor->attachAxis(x);
        anchor->attachAxis(y);
        x->setRange(lo, hi);
        fixRange(x, d.axisY);
        chart->legend()->setVisible(false);
        for (int p = 0; p < S; ++p)
            for (int s = 0; s < P; ++s) {
                auto* bar = new QGraphicsRectItem(chart);
                const bool preview = d.changeMode != 0 && p == 0;
                QColor color = seriesColor(s, p);
                if (!color.isValid())
                    color = s3ChartColor(d.colors.value(p, kPaletteFlag | 1));
                bar->setBrush(preview ? QBrush(Qt::NoBrush) : QBrush(color));
                bar->setPen(preview ? QPen(Qt::black, 1, Qt::DashLine) : QPen(color.darker(130)));
                bar->setZValue(preview ? 20 : 10);
                bars << bar;
                barCells << qMakePair(p, s);
            }
    }

    // The line, curve, area, scatter, bubble, step and radar kinds.
    void addLines()
    {
        using namespace s3ChartKind;
        if (S == 0)
            return;
        // Points stand at their categories' names as lines do; bubbles have
        // x values of their own.
        const bool plainX = d.gallery == Bubble || categories.isEmpty();
        QValueAxis* xValues = plainX ? valueAxis(d.axisX) : nullptr;
        QAbstractAxis* xAxis = xValues;
        if (!plainX && polar) {
            // The angle of a radar takes no bar categories: each name stands
            // over its point's share of the circle.
            auto* x = new QCategoryAxis(chart);
            x->setStartValue(-0.5);
            for (int p = 0; p < categories.size(); ++p)
                x->append(categories.at(p), p + 0.5);
            x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
            x->setRange(-0.5, categories.size() - 0.5);
            x->setTitleText(d.axisX.title);
            xAxis = x;
        } else if (!plainX) {
            auto* x = new QBarCategoryAxis(chart);
            x->append(categories);
            x->setTitleText(d.axisX.title);
            x->setLabelsAngle(-d.axisX.angle);
            xAxis = x;
        }
        auto* y = valueAxis(d.axisY);
        if (polar) {
            static_cast<QPolarChart*>(chart)->addAxis(xAxis, QPolarChart::PolarOrientationAngular);
            static_cast<QPolarChart*>(chart)->addAxis(y, QPolarChart::PolarOrientationRadial);
        } else {
            chart->addAxis(xAxis, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
        }
        if (d.gallery == Bubble) {
            // Each bubble a marker of its own, its area in proportion to its size.
            QColor first;
            for (int p = 0; p < P; ++p) {
                const double v = d.value(0, p);
                if (!shown(v))
                    continue;
                auto* bubble = new QScatterSeries;
                bubble->setName(seriesName(0));
                bubble->setMarkerSize(bubbleDiameter(d, p));
                bubble->append(d.xValues.value(p), v);
                chart->addSeries(bubble);
                bubble->attachAxis(xAxis);
                bubble->attachAxis(y);
                QColor color = d.colorsPerPoint ? seriesColor(0, p) : seriesColor(0, 0);
                if (!color.isValid())
                    color = first.isValid() ? first : bubble->color();
                if (!first.isValid())
                    first = color;
                pointColors[p] = color;
                color.setAlpha(200);
                bubble->setColor(color);
                bubble->setBorderColor(color.darker(130));
                if (d.pointLabels) {
                    bubble->setPointLabelsFormat(QStringLiteral("@yPoint"));
                    bubble->setPointLabelsVisible(true);
                }
            }
            seriesColors[0] = first;
            const auto markers = chart->legend()->markers();
            for (int i = 1; i < markers.size(); ++i)
                markers.at(i)->setVisible(false);
            // Axes shared by one-point series find no range of their own:
            // the bubbles' centres with room for the bubbles round them.
            double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
            bool any = false;
            for (int p = 0; p < P; ++p) {
                const double x = d.xValues.value(p), v = d.value(0, p);
                if (!shown(v) || !shown(x))
                    continue;
                x0 = any ? std::min(x0, x) : x;
                x1 = any ? std::max(x1, x) : x;
                y0 = any ? std::min(y0, v) : v;
                y1 = any ? std::max(y1, v) : v;
                any = true;
            }
            if (any) {
                const double padX = x1 > x0 ? (x1 - x0) * 0.2 : 1, padY = y1 > y0 ? (y1 - y0) * 0.2 : 1;
                xValues->setRange(x0 - padX, x1 + padX);
                y->setRange(y0 - padY, y1 + padY);
            }
        }
        const int shownSeries = d.gallery == Bubble ? 0 : S;
        QRectF bounds;
        bool anyBound = false;
        bool filled = false, marked = false;
        for (int s = 0; s < shownSeries; ++s) {
            const QString type = s < d.series.size() ? d.series.at(s).typeName : QString();
            const s3ChartTypeInfo* own = type.isEmpty() ? nullptr : s3FindChartType(type);
            const int kind = own ? own->gallery : d.gallery;
            QXYSeries* line = nullptr;
            if (kind == Scatter || kind == Bubble)
                line = new QScatterSeries;
            else if (kind == Curve || kind == CurveArea)
                line = new QSplineSeries;
            else
                line = new QLineSeries;
            line->setName(seriesName(s));
            QVector<QPointF> points;
            points.reserve(kind == Step ? 2 * P : P);
            for (int p = 0; p < P; ++p) {
                const double v = d.value(s, p);
                if (!shown(v))
                    continue;
                const double xv = d.gallery == Bubble ? d.xValues.value(p) : p;
                if (kind == Step && !points.isEmpty())
                    points.append(QPointF(xv, points.last().y()));
                points.append(QPointF(xv, v));
            }
            // The points come once the chart has its size and its axes their
            // ranges: each change before would lay out every point again.
            for (const QPointF& at : points) {
                if (!anyBound) {
                    bounds = QRectF(at, QSizeF(0, 0));
                    anyBound = true;
                }
                bounds.setLeft(std::min(bounds.left(), at.x()));
                bounds.setRight(std::max(bounds.right(), at.x()));
                bounds.setTop(std::min(bounds.top(), at.y()));
                bounds.setBottom(std::max(bounds.bottom(), at.y()));
            }
            pending.append(qMakePair(line, points));
            const QColor color = seriesColor(s, 0);
            if (color.isValid())
                line->setColor(color);
            line->setPointsVisible(d.marker != 0 || (s < d.series.size() && !d.series.at(s).marker.isEmpty()));
            marked = marked || kind == Scatter;
            if (kind == Area || kind == CurveArea) {
                filled = true;
                // An area series keeps its boundary lines but does not own them.
                auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
                line->setParent(area);
                area->setName(seriesName(s));
                if (color.isValid())
                    area->setColor(color);
                chart->addSeries(area);
                seriesColors[s] = area->color();
                // Areas drawn over each other let the ones below show through,
                // each outlined in its own colour.
                if (S > 1) {
                    QColor fill = area->color();
                    area->setBorderColor(fill.darker(115));
                    fill.setAlpha(150);
                    area->setColor(fill);
                }
                area->attachAxis(xAxis);
                area->attachAxis(y);
                if (d.pointLabels) {
                    area->setPointLabelsFormat(QStringLiteral("@yPoint"));
                    area->setPointLabelsVisible(true);
                }
            } else {
                if (d.pointLabels) {
                    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
                    line->setPointLabelsVisible(true);
                }
                chart->addSeries(line);
                seriesColors[s] = line->color();
                line->attachAxis(xAxis);
                line->attachAxis(y);
                // After the theme gave the series its colour: a pen set before keeps black.
                if (s < d.series.size() && d.series.at(s).lineWidth > 0) {
                    QPen pen = line->pen();
                    pen.setWidth(d.series.at(s).lineWidth);
                    line->setPen(pen);
                }
            }
        }
        if (anyBound) {
            // An area stands on the zero line, which the axis therefore shows.
            if (filled) {
                bounds.setTop(std::min(bounds.top(), 0.0));
                bounds.setBottom(std::max(bounds.bottom(), 0.0));
            }
            // Markers at the lowest and highest value are drawn whole.
            if (marked && bounds.bottom() > bounds.top()) {
                const double pad = (bounds.bottom() - bounds.top()) * 0.05;
                bounds.setTop(bounds.top() >= 0 ? std::max(0.0, bounds.top() - pad) : bounds.top() - pad);
                bounds.setBottom(bounds.bottom() + pad);
            }
            if (xValues)
                xValues->setRange(bounds.left(), bounds.right() > bounds.left() ? bounds.right() : bounds.left() + 1);
            y->setRange(bounds.top(), bounds.bottom() > bounds.top() ? bounds.bottom() : bounds.top() + 1);
        }
        if (xValues)
            fixRange(xValues, d.axisX);
        fixRange(y, d.axisY);
    }

    void showXGrid(int drawn)
    {
        using namespace s3ChartKind;
        // The grid of the control's X axis: lines at its categories (between the
        // rows of a Gantt chart), alternate bands, or both; its minor grid asks
        // for the lines too.
        const bool barKind = drawn == Bar || drawn == Cube || drawn == Pyramid || drawn == Pareto;
        const bool xDown = drawn == Gantt || (d.horizontal && barKind);
        if (QAbstractAxis* x = polar ? nullptr : chart->axes(xDown ? Qt::Vertical : Qt::Horizontal).value(0)) {
            x->setGridLineVisible((d.gridX & 1) || d.axisX.minorGrid);
            x->setShadesVisible(d.gridX & 2);
            if (d.gridX & 2) {
                x->setShadesPen(Qt::NoPen);
                x->setShadesBrush(native ? QColor(0xe8, 0xe8, 0xf0) : QColor(0xee, 0xf2, 0xf8));
            }
        }
    }

    void setAxisFonts()
    {
        // Labels, axis titles and legends in the window's own text, readable
        // as its fields are; the axis titles in bold.
        QFont bold = font;
        bold.setBold(true);
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setLabelsFont(font);
            axis->setTitleFont(bold);
        }
        chart->legend()->setFont(font);
        for (QAbstractSeries* series : chart->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                for (QBarSet* set : bars->barSets())
                    set->setLabelFont(font);
            } else if (auto* xy = qobject_cast<QXYSeries*>(series)) {
                xy->setPointLabelsFont(font);
            } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
                for (QPieSlice* slice : pie->slices())
                    slice->setLabelFont(font);
            }
    }

    // The legend the chart's own does not give, beside the plot: the points'
    // names (with their colours where they have their own), or beside a pie,
    // whose own legend names its slices, the series.
    void addSideLegend()
    {
        const bool pies = isPieKind(d.gallery);
        if (!(pies ? d.seriesLegendOn : d.pointLegend) || S == 0)
            return;
        QStringList names;
        QVector<QColor> colors;
        // As many names as the window can show, the rest in one line.
        constexpr int kMostNames = 40;
        const int count = pies ? S : P;
        for (int i = 0; i < count && i < kMostNames; ++i) {
            names << (pies ? (i < d.series.size() ? d.series.at(i).name : QString::number(i + 1)) : categories.value(i));
            colors << (pies ? seriesColors.value(i) : (d.colorsPerPoint || d.gallery == s3ChartKind::Bubble ? pointColors.value(i) : QColor()));
        }
        if (count > kMostNames)
            names << QStringLiteral("\u2026");
        sideLegend = new QGraphicsTextItem(chart);
        sideLegend->setObjectName(pies ? QStringLiteral("seriesLegend") : QStringLiteral("pointLegend"));
        sideLegend->setFont(font);
        sideLegend->setDefaultTextColor(chart->legend()->labelColor());
        sideLegend->setHtml(legendHtml(names, colors, false));
        sideLegend->setZValue(30);
        QMargins margins = chart->margins();
        margins.setRight(margins.right() + int(std::ceil(sideLegend->boundingRect().width())));
        chart->setMargins(margins);
    }

    // The side legend at the right edge, level with the plot.
    static void placeSideLegend(QChart* chart, QGraphicsTextItem* legend)
    {
        if (legend)
            legend->setPos(chart->size().width() - legend->boundingRect().width() - 6, chart->plotArea().top());
    }

    void addConstantsAndStripes()
    {
        using namespace s3ChartKind;
        // Constant lines and stripes over the value axes.
        const auto axes = chart->axes();
        QValueAxis* yAxis = nullptr;
        for (QAbstractAxis* axis : axes)
            if (axis->orientation() == Qt::Vertical)
                yAxis = qobject_cast<QValueAxis*>(axis);
        if (yAxis && d.gallery != Gantt && !chart->series().isEmpty()) {
            QAbstractAxis* xAxis = chart->axes(Qt::Horizontal).value(0);
            const double x0 = -0.5, x1 = std::max(0, P - 1) + 0.5;
            for (const s3ChartConstantLine& c : d.constants) {
                if (c.axis != 0)
                    continue;
                auto* line = new QLineSeries;
                line->setName(c.title);
                line->append(x0, c.value);
                line->append(x1, c.value);
                line->setPen(QPen(s3ChartColor(c.color), std::max(1, c.lineWidth), Qt::DashLine));
                chart->addSeries(line);
                line->attachAxis(xAxis);
                line->attachAxis(yAxis);
            }
            for (const s3ChartStripe& stripe : d.stripes) {
                if (stripe.axis != 0)
                    continue;
                auto* lower = new QLineSeries;
                auto* upper = new QLineSeries;
                lower->append(x0, stripe.from);
                lower->append(x1, stripe.from);
                upper->append(x0, stripe.to);
                upper->append(x1, stripe.to);
                auto* area = new QAreaSeries(upper, lower);
                upper->setParent(area);
                lower->setParent(area);
                QColor color = s3ChartColor(stripe.color);
                color.setAlpha(90);
                area->setColor(color);
                area->setBorderColor(color);
                chart->addSeries(area);
                area->attachAxis(xAxis);
                area->attachAxis(yAxis);
            }
            for (QLegendMarker* marker : chart->legend()->markers())
                if (marker->label().isEmpty())
                    marker->setVisible(false);
        }
    }
};

} // namespace

void s3QtChartControl::rebuild()
{
    const s3ChartData& d = m_data;
    ChartBuilder build(d, m_native, m_background, widget()->font());
    QChart* chart = build.chart;

    m_view->bars.clear();
    m_view->barCells.clear();
    const int drawn = build.addSeries(m_view->bars, m_view->barCells);
    build.showXGrid(drawn);
    build.setAxisFonts();
    build.addConstantsAndStripes();
    m_seriesColors = build.seriesColors;
    m_pointColors = build.pointColors;
    build.addSideLegend();

    // The 2D chart is made also while the 3D view shows: it keeps the axes
    // the conversions read and is there again once the options go flat.
    const bool threeD = isThreeD(d) && openGlRenders();
    if (threeD)
        showThreeD();
    m_stack->setCurrentWidget(threeD ? m_threeDPage : static_cast<QWidget*>(m_view.data()));
    updateButtons();

    // Smoothing thousands of points shows nothing but costs the most of a paint.
    constexpr int kMostSmoothedPoints = 10000;
    m_view->setRenderHint(QPainter::Antialiasing, qint64(build.S) * build.P <= kMostSmoothedPoints);
    // The view at its final size first: each new size lays out every point again.
    if (QLayout* column = widget()->layout())
        column->activate();
    m_stack->activate();
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    deleteChartContents(old);
    delete old;
    // Hit tests and conversions may follow at once (a drag goes on over the new chart).
    if (chart->layout())
        chart->layout()->activate();
    for (auto& series : build.pending)
        series.first->replace(series.second);
    QObject::connect(chart, &QChart::plotAreaChanged, m_view, [view = m_view.data()] { view->layoutGantt(); });
    // Whatever the window's size, the labels and titles of the axes show whole.
    QObject::connect(chart, &QChart::plotAreaChanged, m_view, [chart, angle = d.axisX.angle] { fitAxisTexts(chart, angle); });
    QObject::connect(chart, &QChart::plotAreaChanged, m_view,
                     [chart, legend = build.sideLegend] { ChartBuilder::placeSideLegend(chart, legend); });
    fitAxisTexts(chart, d.axisX.angle);
    ChartBuilder::placeSideLegend(chart, build.sideLegend);
    m_view->layoutGantt();
    fillDataGrid();
}

namespace {

// A name of the 3D bars' categories (columns) or rows, upright in front of
// the floor's edge where its bars stand, facing the camera as it turns.
class s3ThreeDName : public QtDataVisualization::QCustom3DLabel
{
public:
    enum Edge { Column,
                Row };
    explicit s3ThreeDName(Edge edge) : m_edge(edge)
    {
        setObjectName(edge == Column ? QStringLiteral("chart3DColumnName") : QStringLiteral("chart3DRowName"));
        setTextColor(QColor(0x30, 0x30, 0x30));
        setBackgroundEnabled(false);
        setBorderEnabled(false);
        setFacingCamera(true);
        setShadowCasting(false);
        setPositionAbsolute(true);
        // As large as the graph's own labels of the same font.
        setScaling(QVector3D(1, 1, 1));
    }
    Edge edge() const { return m_edge; }
    // The name of the index-th of count categories or rows.
    void place(const QString& text, int index, int count)
    {
        setText(text);
        m_index = index;
        m_count = count;
        if (font().pointSizeF() > 0)
            fit(font());
    }
    // In the graph's label font, placed for its size: the category names in
    // front of the floor, the row names beside its right edge.
    void fit(const QFont& font)
    {
        setFont(font);
        // A label stands 0.05 + size / 500 of the scene high; the graph draws
        // its text at 50 points, whose proportions it keeps.
        QFont drawn = font;
        drawn.setPointSize(50);
        const QFontMetricsF metrics(drawn);
        const float high = float(0.05 + font.pointSizeF() / 500);
        const float wide = high * float((metrics.horizontalAdvance(text()) + 10) / metrics.height());
        // Absolute positions run from -1 to 1 over the floor; the bars of a
        // category or row stand in its share of it.
        const float at = -1.f + (2.f * m_index + 1.f) / m_count;
        // Seen from the side, the floor's edge falls away under a long name:
        // the name stands lower by a share of its width, below the floor
        // and clear of its edge, where nothing of the graph hides it.
        const float below = -1.f - 0.6f * high - 0.3f * wide;
        if (m_edge == Column)
            setPosition(QVector3D(at, below, -1.15f - 0.6f * high));
        else
            setPosition(QVector3D(1.15f + 0.6f * high + wide / 2, below, at));
    }

private:
    Edge m_edge;
    int m_index = 0, m_count = 1;
};

} // namespace

void s3QtChartControl::makeThreeDPage()
{
    using namespace QtDataVisualization;
    if (m_threeDPage)
        return;
    m_threeDPage = new QWidget(m_stack->parentWidget());
    m_threeDPage->setObjectName(QStringLiteral("chart3D"));
    m_threeDPage->setAutoFillBackground(true);
    const auto makeLabel = [this](const char* name, Qt::Alignment alignment, bool wrap) {
        auto* label = new QLabel(m_threeDPage);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(alignment);
        label->setWordWrap(wrap);
        return label;
    };
    m_threeDTitle = makeLabel("chart3DTitle", Qt::AlignCenter, true);
    m_threeDSeriesLegend = makeLabel("chart3DSeriesLegend", Qt::AlignCenter, true);
    m_threeDPointLegend = makeLabel("chart3DPointLegend", Qt::AlignLeft | Qt::AlignVCenter, false);
    auto* graphs = new QWidget(m_threeDPage);
    m_graphs = new QStackedLayout(graphs);
    m_graphs->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout(m_threeDPage);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(4);
    grid->addWidget(m_threeDTitle, 0, 0, 1, 2);
    grid->addWidget(graphs, 1, 0);
    grid->addWidget(m_threeDPointLegend, 1, 1);
    grid->addWidget(m_threeDSeriesLegend, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);

    m_stack->addWidget(m_threeDPage);
}

void s3QtChartControl::showGraph(bool surface)
{
    using namespace QtDataVisualization;
    // Each graph is made when a chart of its kind first shows: every graph
    // holds an OpenGL context, whose driver memory outlives the pane when
    // the graph never drew.
    QWidget*& view = surface ? m_surfaceView : m_barsView;
    if (!view) {
        QAbstract3DGraph* graph = nullptr;
        if (surface) {
            graph = m_surfaceGraph = new Q3DSurface;
        } else {
            graph = m_bars = new Q3DBars;
            m_bars->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRight);
        }
        // Kept in a window of its own, whose labels follow its size.
        graph->setSelectionMode(QAbstract3DGraph::SelectionItem);
        view = QWidget::createWindowContainer(graph);
        view->setObjectName(QLatin1String(surface ? "chart3DSurface" : "chart3DBars"));
        graph->installEventFilter(new s3ThreeDInput(this, graph, view));
        new s3ResizeWatch(view, [this] { fitThreeDFont(); });
        m_graphs->addWidget(view);
    }
    m_graphs->setCurrentWidget(view);
}

void s3QtChartControl::showThreeD()
{
    using namespace QtDataVisualization;
    using namespace s3ChartKind;
    makeThreeDPage();
    const s3ChartData& d = m_data;
    const int S = d.tableSeries, P = d.tablePoints;
    QStringList names, categories;
    for (int s = 0; s < S; ++s)
        names << (s < d.series.size() ? d.series.at(s).name : QString::number(s + 1));
    for (int p = 0; p < P; ++p)
        categories << (p < d.axisX.labels.size() ? d.axisX.labels.at(p) : QString::number(p + 1));
    const auto value = [&](int s, int p) { return shown(d.value(s, p)) ? float(d.value(s, p)) : 0.f; };

    // The page as the 2D chart is: its title, legends and background.
    const QColor back = d.hasBackColor ? s3ChartColor(d.backColor) : m_background;
    QPalette palette = m_threeDPage->palette();
    palette.setColor(QPalette::Window, back);
    m_threeDPage->setPalette(palette);
    QString title = QString(d.title).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_threeDTitle->setFont(ChartBuilder::titleFont(widget()->font()));
    m_threeDTitle->setText(title);
    m_threeDTitle->setVisible(!title.isEmpty());
    QVector<QColor> colors;
    for (int s = 0; s < S; ++s)
        colors << m_seriesColors.value(s);
    m_threeDSeriesLegend->setText(legendHtml(names, colors, true));
    m_threeDSeriesLegend->setVisible(d.seriesLegendOn && S > 0);
    m_threeDPointLegend->setText(legendHtml(categories, {}, false));
    m_threeDPointLegend->setVisible(d.pointLegend && P > 0);

    QAbstract3DGraph* graph = nullptr;
    if (d.gallery == Surface || d.gallery == Contour) {
        showGraph(true);
        Q3DSurface* g = m_surfaceGraph;
        for (QSurface3DSeries* old : g->seriesList()) {
            g->removeSeries(old);
            delete old;
        }
        auto* series = new QSurface3DSeries;
        auto* rows = new QSurfaceDataArray;
        for (int s = 0; s < S; ++s) {
            auto* row = new QSurfaceDataRow(P);
            for (int p = 0; p < P; ++p)
                (*row)[p].setPosition(QVector3D(p, value(s, p), s));
            rows->append(row);
        }
        series->dataProxy()->resetArray(rows);
        series->setDrawMode(d.gallery == Contour ? QSurface3DSeries::DrawWireframe : QSurface3DSeries::DrawSurfaceAndWireframe);
        series->setBaseColor(m_seriesColors.value(0, QColor(0x2f5f9f)));
        g->scene()->activeCamera()->setCameraPreset(d.gallery == Contour ? Q3DCamera::CameraPresetDirectlyAbove
                                                                         : Q3DCamera::CameraPresetIsometricRight);
        g->addSeries(series);
        g->axisX()->setTitle(d.axisX.title);
        g->axisY()->setTitle(d.axisY.title);
        for (QAbstract3DAxis* axis : {static_cast<QAbstract3DAxis*>(g->axisX()), static_cast<QAbstract3DAxis*>(g->axisY())})
            axis->setTitleVisible(!axis->title().isEmpty());
        graph = g;
    } else {
        showGraph(false);
        Q3DBars* g = m_bars;
        for (QBar3DSeries* old : g->seriesList()) {
            g->removeSeries(old);
            delete old;
        }
        // Side by side in one row, or clustered: each series in a row of its own.
        const bool clustered = d.clustered && S > 1;
        for (int s = 0; s < S; ++s) {
            auto* series = new QBar3DSeries;
            series->setName(names.at(s));
            series->setMesh(d.gallery == Pyramid ? QAbstract3DSeries::MeshPyramid : QAbstract3DSeries::MeshBevelBar);
            series->setBaseColor(m_seriesColors.value(s, QColor(0x2f5f9f)));
            series->setItemLabelFormat(QStringLiteral("@seriesName: @valueLabel"));
            auto* rows = new QBarDataArray;
            for (int r = 0; r < (clustered ? s : 0); ++r)
                rows->append(new QBarDataRow);
            auto* row = new QBarDataRow(P);
            for (int p = 0; p < P; ++p)
                (*row)[p].setValue(value(s, p));
            rows->append(row);
            series->dataProxy()->resetArray(rows);
            // A bar the clerk clicks is the one the colour menu colours next.
            QObject::connect(series, &QBar3DSeries::selectedBarChanged, m_threeDPage, [this, s](const QPoint& at) {
                if (at.x() >= 0 && at.y() >= 0) {
                    m_selectedSeries = s;
                    m_selectedPoint = at.y();
                }
            });
            g->addSeries(series);
        }
        // The graph's own labels of the categories and rows lie flat on its
        // floor, so foreshortened that they cannot be read, and run off the
        // window when long. The names stand upright in front of the floor's
        // edges instead, facing the clerk, in the window's size of letters.
        const int R = clustered ? S : 1;
        g->rowAxis()->setLabels(QVector<QString>(R).toList());
        g->columnAxis()->setLabels(QVector<QString>(P).toList());
        // The names are kept and given their new texts: the graph keeps what it
        // drew of a removed label for a new one made at the same address.
        QList<s3ThreeDName*> kept[2];
        for (QCustom3DItem* item : g->customItems())
            if (auto* name = dynamic_cast<s3ThreeDName*>(item))
                kept[name->edge()] << name;
        const auto show = [g, &kept](s3ThreeDName::Edge edge, const QStringList& texts, int count) {
            for (int i = 0; i < std::max(count, int(kept[edge].size())); ++i) {
                if (i == kept[edge].size()) {
                    kept[edge] << new s3ThreeDName(edge);
                    g->addCustomItem(kept[edge].last());
                }
                kept[edge].at(i)->setVisible(i < count);
                if (i < count)
                    kept[edge].at(i)->place(texts.at(i), i, count);
            }
        };
        show(s3ThreeDName::Column, categories, P);
        show(s3ThreeDName::Row, names, clustered ? R : 0);
        g->columnAxis()->setTitle(d.axisX.title);
        g->valueAxis()->setTitle(d.axisY.title);
        g->valueAxis()->setLabelFormat(QStringLiteral("%.") + QString::number(d.axisY.decimals) + QStringLiteral("f"));
        if (d.axisY.minMaxSet && d.axisY.max > d.axisY.min)
            g->valueAxis()->setRange(float(d.axisY.min), float(d.axisY.max));
        else
            g->valueAxis()->setAutoAdjustRange(true);
        for (QAbstract3DAxis* axis : {static_cast<QAbstract3DAxis*>(g->columnAxis()), static_cast<QAbstract3DAxis*>(g->valueAxis())})
            axis->setTitleVisible(!axis->title().isEmpty());
        graph = g;
    }
    // The theme as the 2D chart's: its background, dark labels without boxes.
    Q3DTheme* theme = graph->activeTheme();
    theme->setBackgroundColor(back);
    theme->setWindowColor(back);
    theme->setLabelTextColor(QColor(0x30, 0x30, 0x30));
    theme->setLabelBackgroundEnabled(false);
    theme->setLabelBorderEnabled(false);
    theme->setGridEnabled(d.gridX & 1);
    graph->setShadowQuality(d.shadow ? QAbstract3DGraph::ShadowQualityMedium : QAbstract3DGraph::ShadowQualityNone);
    fitThreeDFont();
}

// The 3D labels grow and shrink with the graph, so the font follows the
// graph's height: the labels in front stand as high as the window's text.
void s3QtChartControl::fitThreeDFont()
{
    using namespace QtDataVisualization;
    QWidget* view = m_graphs ? m_graphs->currentWidget() : nullptr;
    if (!view || view->height() < 40)
        return;
    QAbstract3DGraph* graph = view == m_barsView ? static_cast<QAbstract3DGraph*>(m_bars) : m_surfaceGraph;
    if (!graph)
        return;
    const QFont window = widget()->font();
    // A label of the graph stands 0.05 + size / 500 of its scene high, and
    // the letters of the labels in front come to about a quarter of that
    // times the graph's height in pixels: as high as the window's letters,
    // a little higher, as the labels at the back stand smaller.
    const double wanted = 1.1 * QFontMetricsF(window).capHeight();
    const double size = qBound(20.0, 500.0 * (wanted / (0.26 * view->height()) - 0.05), 160.0);
    QFont font = window;
    font.setPointSizeF(size);
    if (std::abs(graph->activeTheme()->font().pointSizeF() - size) >= 1)
        graph->activeTheme()->setFont(font);
    for (QCustom3DItem* item : graph->customItems())
        if (auto* name = dynamic_cast<s3ThreeDName*>(item))
            name->fit(font);
}

int s3QtChartControl::hitTest(const QPoint& pixel, int* series, int* point) const
{
    *series = *point = -1;
    // The 3D view hides the 2D chart's points; it names none.
    if (threeDShown())
        return 0;
    using namespace s3ChartKind;
    QChart* chart = m_view->chart();
    const s3ChartData& d = m_data;
    const QPointF scenePos = m_view->mapToScene(pixel);
    const QPointF pos = chart->mapFromScene(scenePos);
    if (d.gallery == Gantt) {
        for (int i = m_view->bars.size() - 1; i >= 0; --i)
            if (m_view->bars[i]->isVisible() && m_view->bars[i]->sceneBoundingRect().adjusted(0, -1, 0, 1).contains(scenePos)) {
                *series = m_view->barCells[i].first;
                *point = m_view->barCells[i].second;
                return s3ChartEvent::HitPoint;
            }
        return 0;
    }
    if (chart->series().isEmpty() || !chart->plotArea().contains(pos))
        return 0;
    QAbstractSeries* anchor = chart->series().first();
    if (d.gallery == Pie || d.gallery == Doughnut) {
        const QRectF area = chart->plotArea();
        const QPointF c = area.center();
        const double radius = std::min(area.width(), area.height()) * 0.35;
        const QPointF v = pos - c;
        if (std::hypot(v.x(), v.y()) > radius)
            return 0;
        double angle = std::atan2(v.x(), -v.y()) * 180 / M_PI;
        if (angle < 0)
            angle += 360;
        auto* pie = static_cast<QPieSeries*>(anchor);
        int p = 0;
        for (QPieSlice* slice : pie->slices()) {
            while (p < d.tablePoints && !(shown(d.value(0, p)) && d.value(0, p) > 0))
                ++p;
            if (angle >= slice->startAngle() && angle < slice->startAngle() + slice->angleSpan()) {
                *series = 0;
                *point = p;
                return s3ChartEvent::HitPoint;
            }
            ++p;
        }
        return 0;
    }
    const bool bars = qobject_cast<QAbstractBarSeries*>(anchor) != nullptr;
    double best = 8;
    const int hitSeries = d.gallery == Bubble ? std::min(1, d.tableSeries) : d.tableSeries; // bubbles: 1 holds the sizes
    for (int s = 0; s < hitSeries; ++s)
        for (int p = 0; p < d.tablePoints; ++p) {
            const double v = d.value(s, p);
            if (!shown(v))
                continue;
            if (bars) {
                // Horizontal bars: the same sums with the two directions swapped.
                const bool across = d.horizontal;
                auto at = [&](double category, double value) {
                    const QPointF pixel = chart->mapToPosition(across ? QPointF(value, category) : QPointF(category, value), anchor);
                    return across ? QPointF(pixel.y(), pixel.x()) : pixel;
                };
                const QPointF here = across ? QPointF(pos.y(), pos.x()) : pos;
                const double slot = at(1, 0).x() - at(0, 0).x();
                const double group = std::abs(slot) * 0.5, width = group / std::max(1, d.tableSeries);
                // Across, the first series lies lowest in its group (the rows count upwards).
                const double left = across ? at(p, 0).x() + group / 2 - (s + 1) * width : at(p, 0).x() - group / 2 + s * width;
                const double top = at(p, v).y();
                const double base = at(p, 0).y();
                if (here.x() >= left && here.x() < left + width && here.y() >= std::min(top, base) - 2 &&
                    here.y() <= std::max(top, base) + 2) {
                    *series = s;
                    *point = p;
                    return s3ChartEvent::HitPoint;
                }
                continue;
            }
            const double x = d.gallery == Bubble ? d.xValues.value(p) : p;
            const QPointF at = chart->mapToPosition(QPointF(x, v), anchor);
            const double distance = std::hypot(at.x() - pos.x(), at.y() - pos.y());
            if (d.gallery == Bubble && distance < bubbleDiameter(d, p) / 2) {
                *series = s;
                *point = p;
                return s3ChartEvent::HitPoint;
            }
            if (distance < best) {
                best = distance;
                *series = s;
                *point = p;
            }
        }
    return *series >= 0 ? s3ChartEvent::HitPoint : 0;
}

bool s3QtChartControl::pixelToValue(const QPoint& pixel, double* x, double* y) const
{
    QChart* chart = m_view->chart();
    if (chart->series().isEmpty())
        return false;
    const QPointF pos = chart->mapFromScene(m_view->mapToScene(pixel));
    const QPointF v = chart->mapToValue(pos, chart->series().first());
    if (across(m_data)) {
        // The control's X is the row (from 1) or category, its Y the value along the bars.
        *x = v.y();
        *y = v.x();
    } else {
        *x = v.x();
        *y = v.y();
    }
    return std::isfinite(*x) && std::isfinite(*y);
}

bool s3QtChartControl::valueToPixel(double x, double y, QPoint* pixel) const
{
    QChart* chart = m_view->chart();
    if (chart->series().isEmpty())
        return false;
    const QPointF v = across(m_data) ? QPointF(y, x) : QPointF(x, y);
    *pixel = m_view->mapFromScene(chart->mapToScene(chart->mapToPosition(v, chart->series().first())));
    return true;
}

void s3QtChartControl::mouseEvent(int dispId, const QPoint& pixel)
{
    int series = -1, point = -1;
    const int hit = hitTest(pixel, &series, &point);
    const short x = short(pixel.x()), y = short(pixel.y());
    switch (dispId) {
    case s3ChartEvent::LButtonDblClk:
        fire(dispId, {x, y, short(series), point});
        break;
    case s3ChartEvent::RButtonDown:
        // The control's own context menu, unless the host took the click.
        if (fire(dispId, {x, y, short(series), point}) == 0)
            showContextMenu(pixel);
        break;
    case s3ChartEvent::LButtonDown:
        if (series >= 0) {
            m_selectedSeries = series;
            m_selectedPoint = point;
        }
        m_dragSeries = series;
        m_dragPoint = point;
        fire(dispId, {x, y});
        break;
    case s3ChartEvent::MouseMoving: {
        fire(dispId, {x, y});
        // The control's own dragging of values: the host holds the capture.
        double vx = 0, vy = 0;
        if (m_data.gallery != s3ChartKind::Gantt && m_data.valueDragging && dragCapture() && m_dragSeries >= 0 &&
            pixelToValue(pixel, &vx, &vy)) {
            if (fire(s3ChartEvent::ChangeValue, {vy, short(m_dragSeries), m_dragPoint}) == 0)
                setValues(m_dragSeries, m_dragPoint, startValue(m_dragSeries, m_dragPoint), vy);
        }
        break;
    }
    case s3ChartEvent::LButtonUp:
        fire(dispId, {x, y});
        m_dragSeries = m_dragPoint = -1;
        break;
    case s3ChartEvent::GetTip: {
        m_properties.erase(QStringLiteral("TipText"));
        fire(dispId, {short(hit), short(series), point});
        const auto given = m_properties.find(QStringLiteral("TipText"));
        if (given != m_properties.end())
            m_tip = given->second.toString();
        else if (hit == s3ChartEvent::HitPoint)
            m_tip = QStringLiteral("%1: %2").arg(series < m_data.series.size() ? m_data.series.at(series).name : QString(),
                                                 QString::number(value(series, point), 'g', 6));
        else
            m_tip.clear();
        break;
    }
    default:
        fire(dispId, {x, y});
        break;
    }
}
