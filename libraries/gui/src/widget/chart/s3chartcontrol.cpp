#include "widget/chart/s3chartcontrol.h"

#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGuiApplication>
#include <QGraphicsSimpleTextItem>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStackedLayout>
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
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QSurface3DSeries>

#include <cmath>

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

bool isThreeD(const s3ChartData& d)
{
    using namespace s3ChartKind;
    return d.gallery == Surface || d.gallery == Contour || d.gallery == Cube || d.gallery == Pyramid ||
           (d.gallery == Bar && d.threeD == 1);
}

} // namespace

QColor s3ChartColor(std::uint32_t colorRef)
{
    static const QRgb palette[16] = {0x000000, 0x2f5f9f, 0xd05a2a, 0x3c9a47, 0xc8a415, 0x7b4ea3, 0x2a9fa8, 0xa33b5c,
                                     0x808080, 0x6a8fcf, 0xe8905f, 0x7fc486, 0xe6cf63, 0xb08fd0, 0x73c9cf, 0xffffff};
    if (colorRef & kPaletteFlag)
        return QColor(palette[(colorRef & 0xFF) % 16]);
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

const CLSID& s3ChartClassId()
{
    static const CLSID id = s3GuidFromString("608E8B11-3690-11D1-8FD4-00AA00BD091C");
    return id;
}

const IID& s3ChartAutomationId()
{
    static const IID id = s3GuidFromString("608E8B10-3690-11D1-8FD4-00AA00BD091C");
    return id;
}

const IID& s3ChartEventsId()
{
    static const IID id = s3GuidFromString("F3743560-454E-11D1-8FD4-00AA00BD091C");
    return id;
}

// The Qt Charts view of the control; its mouse input becomes the control's events.
class s3ChartView : public QChartView
{
public:
    s3ChartView(s3ChartControl* control, QWidget* parent) : QChartView(parent), m_control(control)
    {
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        setObjectName(QStringLiteral("chartView"));
    }
    void layoutGantt();

    QVector<QGraphicsRectItem*> bars;
    QVector<QPair<int, int>> barCells; // control series and point of each bar

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_control->mouseEvent(s3ChartEvent::LButtonDown, e->pos());
        else if (e->button() == Qt::RightButton)
            m_control->mouseEvent(s3ChartEvent::RButtonDown, e->pos());
    }
    void mouseMoveEvent(QMouseEvent* e) override { m_control->mouseEvent(s3ChartEvent::MouseMoving, e->pos()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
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
    s3ChartControl* m_control;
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

s3ChartControl::s3ChartControl(QWidget* parent) : s3ComObject(s3ChartAutomationId(), s3ChartEventsId())
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("chartControl"));
    auto* stack = new QStackedLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    m_view = new s3ChartView(this, box);
    stack->addWidget(m_view);
    rebuild();
}

s3ChartControl::~s3ChartControl()
{
    if (m_view)
        delete m_view->parentWidget();
}

void s3ChartControl::registerClass()
{
    static const bool once = [] {
        s3ComRegisterClass(s3ChartClassId(), [](QWidget* parent) { return new s3ChartControl(parent); });
        return true;
    }();
    Q_UNUSED(once);
}

QWidget* s3ChartControl::widget() const
{
    return m_view ? m_view->parentWidget() : nullptr;
}

QVariant s3ChartControl::property(const QString& name) const
{
    QVariant value;
    getProperty(name, &value);
    return value;
}

HRESULT s3ChartControl::putProperty(const QString& name, const QVariant& value)
{
    s3ComObject::putProperty(name, value);
    return S_OK;
}

void s3ChartControl::clear()
{
    load(s3ChartData());
}

void s3ChartControl::load(const s3ChartData& data)
{
    m_data = data;
    m_dragSeries = m_dragPoint = -1;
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

void s3ChartControl::setNativeLook(bool native)
{
    m_native = native;
    rebuild();
}

void s3ChartControl::setBackground(const QColor& color)
{
    m_background = color;
    rebuild();
}

void s3ChartControl::setValues(int series, int point, double start, double value)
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

void s3ChartControl::setVolume(int volume)
{
    m_volume = qBound(1, volume, 100);
    s3ComObject::putProperty(QStringLiteral("Volume"), m_volume);
    m_view->layoutGantt();
}

void s3ChartControl::rebuild()
{
    using namespace s3ChartKind;
    const s3ChartData& d = m_data;
    const bool polar = d.gallery == Radar;
    QChart* chart = polar ? new QPolarChart : new QChart;
    chart->setTheme(m_native ? QChart::ChartThemeLight : QChart::ChartThemeQt);
    chart->setAnimationOptions(QChart::NoAnimation);
    const QColor back = d.hasBackColor ? s3ChartColor(d.backColor) : m_background;
    chart->setBackgroundBrush(back);
    chart->setBackgroundRoundness(m_native ? 0 : 4);
    chart->setTitle(QString(d.title).replace(QLatin1String("\r\n"), QLatin1String("<br>")));
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSize(m_native ? 9 : 11);
    chart->setTitleFont(titleFont);
    if (!d.picture.isEmpty()) {
        chart->setPlotAreaBackgroundBrush(QBrush(QPixmap(d.picture)));
        chart->setPlotAreaBackgroundVisible(true);
    }
    chart->legend()->setVisible(d.seriesLegendOn || d.pointLegend);
    chart->legend()->setAlignment(Qt::AlignBottom);

    m_view->bars.clear();
    m_view->barCells.clear();

    const int S = d.tableSeries, P = d.tablePoints;
    auto seriesName = [&](int s) { return s < d.series.size() ? d.series.at(s).name : QString(); };
    auto seriesColor = [&](int s, int p) -> QColor {
        if (d.colorsPerPoint) {
            const int n = d.colors.size() / std::max(1, P);
            const int index = (d.gallery == Pie || d.gallery == Gantt) ? s * P + p : p * n + s;
            return s3ChartColor(d.colors.value(index));
        }
        if (s < d.colors.size() && d.seriesColorsGiven)
            return s3ChartColor(d.colors.at(s));
        return QColor();
    };
    // Point labels, for the kinds that name their points.
    QStringList categories;
    auto makeCategories = [&] {
        categories.clear();
        categories.reserve(P);
        for (int p = 0; p < P; ++p)
            categories << (p < d.axisX.labels.size() ? d.axisX.labels.at(p) : QString::number(p + 1));
    };
    // Long series without labels get a plain value axis.
    constexpr int kMostCategories = 500;
    if (d.gallery != Lines || !d.axisX.labels.isEmpty() || P <= kMostCategories)
        makeCategories();

    auto valueAxis = [&](const s3ChartAxis& a) {
        auto* axis = new QValueAxis;
        axis->setTitleText(QString(a.title).replace(QLatin1String("\r\n"), QLatin1String(" ")));
        axis->setLabelFormat(QStringLiteral("%.") + QString::number(a.decimals) + QStringLiteral("f"));
        axis->setLabelsAngle(-a.angle);
        axis->setMinorGridLineVisible(a.minorGrid);
        if (a.minorStep > 0 && a.step > 0)
            axis->setMinorTickCount(std::max(0, int(a.step / a.minorStep) - 1));
        return axis;
    };
    auto fixRange = [&](QValueAxis* axis, const s3ChartAxis& a) {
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
    };

    QWidget* threeD = nullptr;
    if (isThreeD(d) && openGlRenders()) {
        using namespace QtDataVisualization;
        if (d.gallery == Surface || d.gallery == Contour) {
            auto* graph = new Q3DSurface;
            auto* series = new QSurface3DSeries;
            auto* rows = new QSurfaceDataArray;
            for (int s = 0; s < S; ++s) {
                auto* row = new QSurfaceDataRow(P);
                for (int p = 0; p < P; ++p)
                    (*row)[p].setPosition(QVector3D(p, shown(d.value(s, p)) ? float(d.value(s, p)) : 0.f, s));
                rows->append(row);
            }
            series->dataProxy()->resetArray(rows);
            series->setDrawMode(d.gallery == Contour ? QSurface3DSeries::DrawWireframe
                                                     : QSurface3DSeries::DrawSurfaceAndWireframe);
            if (d.gallery == Contour)
                graph->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetDirectlyAbove);
            graph->addSeries(series);
            threeD = QWidget::createWindowContainer(graph);
        } else {
            auto* graph = new Q3DBars;
            auto* series = new QBar3DSeries;
            series->setMesh(d.gallery == Pyramid ? QAbstract3DSeries::MeshPyramid : QAbstract3DSeries::MeshBevelBar);
            auto* rows = new QBarDataArray;
            QStringList rowLabels;
            for (int s = 0; s < S; ++s) {
                auto* row = new QBarDataRow(P);
                for (int p = 0; p < P; ++p)
                    (*row)[p].setValue(shown(d.value(s, p)) ? float(d.value(s, p)) : 0.f);
                rows->append(row);
                rowLabels << seriesName(s);
            }
            series->dataProxy()->resetArray(rows, rowLabels, categories);
            graph->addSeries(series);
            threeD = QWidget::createWindowContainer(graph);
        }
        threeD->setObjectName(QStringLiteral("chart3D"));
    }
    auto* stack = static_cast<QStackedLayout*>(widget()->layout());
    if (m_surface)
        delete m_surface.data();
    m_surface = threeD;
    if (threeD) {
        stack->addWidget(threeD);
        stack->setCurrentWidget(threeD);
    } else {
        stack->setCurrentWidget(m_view);
    }

    // Price charts need their four price series; with fewer they draw as lines.
    const bool prices = (d.gallery == HighLowClose || d.gallery == OpenHighLowClose || d.gallery == Candlestick) && S >= 4;
    const int drawn = prices || (d.gallery != HighLowClose && d.gallery != OpenHighLowClose && d.gallery != Candlestick)
                          ? d.gallery
                          : int(Lines);
    switch (drawn) {
    case Pie:
    case Doughnut: {
        auto* pie = new QPieSeries;
        if (d.gallery == Doughnut)
            pie->setHoleSize(0.35);
        pie->setPieSize(0.7);
        for (int p = 0; p < P; ++p) {
            const double v = S > 0 ? d.value(0, p) : 0;
            if (!shown(v) || v <= 0)
                continue;
            QPieSlice* slice = pie->append(categories.at(p), v);
            slice->setLabelVisible(!d.pointLegend);
            slice->setLabel(categories.at(p));
            const QColor color = seriesColor(0, p);
            if (color.isValid())
                slice->setBrush(color);
        }
        chart->addSeries(pie);
        break;
    }
    case Bar:
    case Cube:
    case Pyramid:
    case Pareto: {
        if (S == 0)
            break;
        QAbstractBarSeries* bars = d.stacking == 1   ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                   : d.stacking == 2 ? static_cast<QAbstractBarSeries*>(new QPercentBarSeries)
                                                     : static_cast<QAbstractBarSeries*>(new QBarSeries);
        for (int s = 0; s < S; ++s) {
            auto* set = new QBarSet(seriesName(s));
            for (int p = 0; p < P; ++p)
                *set << (shown(d.value(s, p)) ? d.value(s, p) : 0);
            const QColor color = seriesColor(s, 0);
            if (color.isValid())
                set->setColor(color);
            bars->append(set);
        }
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis;
        x->append(categories);
        x->setTitleText(d.axisX.title);
        x->setLabelsAngle(-d.axisX.angle);
        auto* y = valueAxis(d.axisY);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        if (d.gallery == Pareto && S > 0) {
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
        }
        fixRange(y, d.axisY);
        break;
    }
    case HighLowClose:
    case OpenHighLowClose:
    case Candlestick: {
        // The four control series are low (0), open (1), close (2) and high (3).
        auto* candles = new QCandlestickSeries;
        candles->setIncreasingColor(QColor(0x3c9a47));
        candles->setDecreasingColor(QColor(0xd05a2a));
        for (int p = 0; p < P && S >= 4; ++p) {
            auto v = [&](int s) { return shown(d.value(s, p)) ? d.value(s, p) : 0; };
            candles->append(new QCandlestickSet(v(1), v(3), v(0), v(2), p));
        }
        chart->addSeries(candles);
        auto* x = new QBarCategoryAxis;
        x->append(categories);
        auto* y = valueAxis(d.axisY);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        candles->attachAxis(x);
        candles->attachAxis(y);
        fixRange(y, d.axisY);
        break;
    }
    case Gantt: {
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
        auto* y = new QCategoryAxis;
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (int s = 0; s < P; ++s)
            y->append(s < d.axisX.labels.size() && !d.axisX.labels.at(s).isEmpty() ? d.axisX.labels.at(s)
                                                                                    : QString::number(s + 1),
                      s + 1);
        y->setRange(0.5, rows + 0.5);
        y->setReverse(true);
        y->setGridLineVisible(false);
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
                m_view->bars << bar;
                m_view->barCells << qMakePair(p, s);
            }
        break;
    }
    default: {
        if (S == 0)
            break;
        const bool plainX = d.gallery == Bubble || d.gallery == Scatter || d.gallery == Area ||
                            d.gallery == CurveArea || categories.isEmpty();
        QValueAxis* xValues = plainX ? valueAxis(d.axisX) : nullptr;
        QAbstractAxis* xAxis = xValues;
        if (!plainX) {
            auto* x = new QBarCategoryAxis;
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
        const int shownSeries = d.gallery == Bubble ? 1 : S;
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
            line->replace(points);
            const QColor color = seriesColor(s, 0);
            if (color.isValid())
                line->setColor(color);
            if (s < d.series.size() && d.series.at(s).lineWidth > 0) {
                QPen pen = line->pen();
                pen.setWidth(d.series.at(s).lineWidth);
                line->setPen(pen);
            }
            line->setPointsVisible(d.marker != 0 || (s < d.series.size() && !d.series.at(s).marker.isEmpty()));
            if (kind == Area || kind == CurveArea) {
                auto* area = new QAreaSeries(static_cast<QLineSeries*>(line));
                area->setName(seriesName(s));
                if (color.isValid())
                    area->setColor(color);
                chart->addSeries(area);
                area->attachAxis(xAxis);
                area->attachAxis(y);
            } else {
                chart->addSeries(line);
                line->attachAxis(xAxis);
                line->attachAxis(y);
            }
        }
        if (xValues)
            fixRange(xValues, d.axisX);
        fixRange(y, d.axisY);
        break;
    }
    }

    // Axis labels in the size of a form's text, so month labels fit.
    for (QAbstractAxis* axis : chart->axes()) {
        QFont font = axis->labelsFont();
        font.setPointSize(8);
        axis->setLabelsFont(font);
        QFont titleFont = axis->titleFont();
        titleFont.setPointSize(8);
        axis->setTitleFont(titleFont);
    }
    chart->legend()->setFont([&] {
        QFont font = chart->legend()->font();
        font.setPointSize(8);
        return font;
    }());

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

    // Smoothing thousands of points shows nothing but costs the most of a paint.
    constexpr int kMostSmoothedPoints = 10000;
    m_view->setRenderHint(QPainter::Antialiasing, qint64(S) * P <= kMostSmoothedPoints);
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    // Hit tests and conversions may follow at once (a drag goes on over the new chart).
    if (chart->layout())
        chart->layout()->activate();
    QObject::connect(chart, &QChart::plotAreaChanged, m_view, [view = m_view.data()] { view->layoutGantt(); });
    m_view->layoutGantt();
}

int s3ChartControl::hitTest(const QPoint& pixel, int* series, int* point) const
{
    *series = *point = -1;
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
    for (int s = 0; s < d.tableSeries; ++s)
        for (int p = 0; p < d.tablePoints; ++p) {
            const double v = d.value(s, p);
            if (!shown(v))
                continue;
            if (bars) {
                const double slot = chart->mapToPosition(QPointF(1, 0), anchor).x() - chart->mapToPosition(QPointF(0, 0), anchor).x();
                const double group = slot * 0.5, width = group / std::max(1, d.tableSeries);
                const double left = chart->mapToPosition(QPointF(p, 0), anchor).x() - group / 2 + s * width;
                const double top = chart->mapToPosition(QPointF(p, v), anchor).y();
                const double base = chart->mapToPosition(QPointF(p, 0), anchor).y();
                if (pos.x() >= left && pos.x() < left + width && pos.y() >= std::min(top, base) - 2 &&
                    pos.y() <= std::max(top, base) + 2) {
                    *series = s;
                    *point = p;
                    return s3ChartEvent::HitPoint;
                }
                continue;
            }
            const double x = d.gallery == Bubble ? d.xValues.value(p) : p;
            const QPointF at = chart->mapToPosition(QPointF(x, v), anchor);
            const double distance = std::hypot(at.x() - pos.x(), at.y() - pos.y());
            if (distance < best) {
                best = distance;
                *series = s;
                *point = p;
            }
        }
    return *series >= 0 ? s3ChartEvent::HitPoint : 0;
}

bool s3ChartControl::pixelToValue(const QPoint& pixel, double* x, double* y) const
{
    QChart* chart = m_view->chart();
    if (chart->series().isEmpty())
        return false;
    const QPointF pos = chart->mapFromScene(m_view->mapToScene(pixel));
    const QPointF v = chart->mapToValue(pos, chart->series().first());
    if (m_data.gallery == s3ChartKind::Gantt) {
        // The control's X is the row (from 1), its Y the value along the bars.
        *x = v.y();
        *y = v.x();
    } else {
        *x = v.x();
        *y = v.y();
    }
    return std::isfinite(*x) && std::isfinite(*y);
}

bool s3ChartControl::valueToPixel(double x, double y, QPoint* pixel) const
{
    QChart* chart = m_view->chart();
    if (chart->series().isEmpty())
        return false;
    const QPointF v = m_data.gallery == s3ChartKind::Gantt ? QPointF(y, x) : QPointF(x, y);
    *pixel = m_view->mapFromScene(chart->mapToScene(chart->mapToPosition(v, chart->series().first())));
    return true;
}

void s3ChartControl::mouseEvent(int dispId, const QPoint& pixel)
{
    int series = -1, point = -1;
    const int hit = hitTest(pixel, &series, &point);
    const short x = short(pixel.x()), y = short(pixel.y());
    switch (dispId) {
    case s3ChartEvent::LButtonDblClk:
    case s3ChartEvent::RButtonDown:
        fire(dispId, {x, y, short(series), point});
        break;
    case s3ChartEvent::LButtonDown:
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
