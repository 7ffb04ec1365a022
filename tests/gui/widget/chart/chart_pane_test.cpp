// The chart pane in both looks with its control: every kind of the chart data
// file draws something a person can see, a point or a Gantt bar dragged with
// the mouse reaches the screen as ChartChanged with its change text, tips come
// from the chart data, and a pane whose control cannot be created answers
// every fill with its message.
#include "frame_support.h"
#include "../../../support/enginelifetime.h"

#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QGraphicsTextItem>
#include <QLabel>
#include <QMenu>
#include <QOpenGLContext>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWindow>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QPieSeries>
#include <QtCharts/QXYSeries>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QCustom3DLabel>

#include <gtest/gtest.h>

#include <functional>

namespace {

std::string lookParam(const ::testing::TestParamInfo<Look>& info)
{
    return lookName(info.param);
}

const char* const kLines = "CHARTTYPE;LINES\nTITLECHART;Umsatz nach Monat\nTITLEY;Euro\nMARKERX;Jan;Feb;Mar;Apr;Mai;Jun\n"
                           "CHANGEVALUES;ONEDIMENSION\nMINMAXY;0;100\n"
                           "STARTVALUES;Nord;ID;N;LINEWIDTH;3\nVALUE;20;ID;n1;TIP;Januar\\nNord\nVALUE;45;ID;n2\nVALUE;30\n"
                           "VALUE;60\nVALUE;55\nVALUE;80\n"
                           "STARTVALUES;Süd;ID;S\nVALUE;10\nVALUE;25\nVALUE;35\nVALUE;30\nVALUE;50\nVALUE;65\n"
                           "CONSTANTY;70;TITLE;Ziel;COLOR;2\n";

const char* const kGantt = "CHARTTYPE;GANTT\nTITLECHART;Projektplan\nCHANGEVALUES;ALL\n"
                           "STARTVALUES;Planung;ID;P\nVALUE;2;6;ID;a\n"
                           "STARTVALUES;Bau;ID;B\nVALUE;5;12;ID;b\nVALUE;14;18;ID;c\n"
                           "STARTVALUES;Abnahme;ID;A\nVALUE;18;21;ID;d\n";

struct Kind
{
    const char* name;
    const char* file;
};

const Kind kKinds[] = {
    {"line", kLines},
    {"bar", "CHARTTYPE;BAR\nTITLECHART;Aufträge\nMARKERX;Q1;Q2;Q3;Q4\nSTARTVALUES;2025\nVALUE;12\nVALUE;18\nVALUE;9\n"
            "VALUE;22\nSTARTVALUES;2026\nVALUE;15\nVALUE;21\nVALUE;14\nVALUE;25\n3D;NO\n"},
    {"pie", "CHARTTYPE;PIE\nTITLECHART;Anteile\nMARKERX;Nord;Süd;West;Ost\nSTARTVALUES;A\nVALUE;40\nVALUE;25\nVALUE;20\n"
            "VALUE;15\n"},
    {"area", "CHARTTYPE;AREA\nSTARTVALUES;A;RGBCOLOR;47;95;159\nVALUE;3\nVALUE;7\nVALUE;4\nVALUE;9\n"},
    {"scatter", "CHARTTYPE;SCATTER\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nVALUE;4\nVALUE;9\n"},
    {"curve", "CHARTTYPE;CURVE\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nVALUE;4\nVALUE;9\n"},
    {"step", "CHARTTYPE;STEP\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nVALUE;4\nVALUE;9\n"},
    {"doughnut", "CHARTTYPE;DOUGHNUT\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nVALUE;4\n"},
    {"pareto", "CHARTTYPE;PARETO\nSTARTVALUES;A\nVALUE;9\nVALUE;5\nVALUE;2\n"},
    {"radar", "CHARTTYPE;RADAR\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nVALUE;4\nVALUE;9\nVALUE;6\n"},
    {"bubble", "CHARTTYPE;BUBBLE\nSTARTVALUES;A\nVALUE;1;3;2\nVALUE;2;7;4\nVALUE;3;4;1\n"},
    {"ohlc", "CHARTTYPE;OPENHIGHLOWCLOSE\nSTARTVALUES;A\nVALUE;10;14;8;12\nVALUE;12;15;11;11\nVALUE;11;16;10;15\n"},
    {"candlestick", "CHARTTYPE;CANDLESTICK\nSTARTVALUES;Tief\nVALUE;8\nVALUE;11\nSTARTVALUES;Eröffnung\nVALUE;10\nVALUE;12\n"
                    "STARTVALUES;Schluss\nVALUE;12\nVALUE;11\nSTARTVALUES;Hoch\nVALUE;14\nVALUE;15\n"},
    {"surface", "CHARTTYPE;SURFACE\nSTARTVALUES;A\nVALUE;1\nVALUE;3\nVALUE;2\nSTARTVALUES;B\nVALUE;2\nVALUE;4\nVALUE;3\n"
                "STARTVALUES;C\nVALUE;1\nVALUE;2\nVALUE;5\n"},
    {"cube", "CHARTTYPE;CUBE\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nVALUE;4\nSTARTVALUES;B\nVALUE;5\nVALUE;2\nVALUE;6\n"},
    {"gantt", kGantt},
};

// Pixels of a clear colour: what the chart's series draw, not its frame or text.
int colouredPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (QColor(image.pixel(x, y)).hsvSaturation() > 90)
                ++count;
    return count;
}

// Counts the frames a window is asked to draw.
struct FramesDrawn : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::UpdateRequest;
        return false;
    }
};

class ChartPane : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        model = new RecordingModel;
        model->onEvent = [this](s3Event& event) { texts << event.fieldText(); };
        frame = makeBoundFrame(GetParam(), model, QRect(100, 100, 560, 400));
        newChart();
    }
    // A chart pane of its own, which remembers no choice of the clerk's yet.
    void newChart()
    {
        delete chart;
        chart = new s3Chart(frame, QRect(10, 10, 520, 340));
        chart->setChildInfo(*form.info(model, "Umsatz"));
        chart->show();
        frame->invalidateDialogControl();
        control = chart->chartControl();
    }
    void TearDown() override
    {
        delete frame;
        s3UnloadMessageDictionary();
    }

    void fill(const char* file)
    {
        QString error;
        ASSERT_TRUE(chart->fillChartFromFile(QString::fromUtf8(file), 0, error)) << error.toStdString();
        QCoreApplication::processEvents();
    }
    // What the chart shows, painted as on the screen: the test programs have
    // no OpenGL, on a display neither, so no 3D view sits beside the widgets.
    QImage shownPicture() const { return control->widget()->grab().toImage(); }
    QWidget* viewport() const { return control->widget()->findChild<QtCharts::QChartView*>()->viewport(); }
    QtCharts::QChart* qchart() const { return control->widget()->findChild<QtCharts::QChartView*>()->chart(); }
    // The tool bar button of a command, as a person sees it.
    QWidget* button(int command) const
    {
        QAction* action = control->buttonAction(command);
        return action ? control->toolbar()->widgetForAction(action) : nullptr;
    }
    bool buttonShows(int command) const
    {
        QWidget* b = button(command);
        return control->toolbar()->isVisible() && b && b->isVisible();
    }
    void click(int command)
    {
        QWidget* b = button(command);
        ASSERT_TRUE(b && b->isVisible() && b->isEnabled()) << std::hex << command;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks the tool bar button of a menu and in the menu the entry of a
    // message's text, or below 100 the entry of that index.
    void choose(int command, int entry)
    {
        click(command);
        QMenu* menu = control->openMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        const QList<QAction*> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i)
            if (entry < 100 ? i == entry : actions[i]->text() == s3GetMessageText(entry)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(actions[i]).center());
                QCoreApplication::processEvents();
                return;
            }
        FAIL() << "no entry " << entry;
    }
    void pick(QMenu* menu, int text)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        for (QAction* action : menu->actions())
            if (action->text() == s3GetMessageText(text)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        FAIL() << "no entry " << text;
    }
    // The menu that opens after `first` (chosen from it) does: `first` is
    // gone by then and the new menu may lie where it lay, so an equal address
    // counts as the new menu once `first` is deleted.
    QMenu* menuAfter(QMenu* first) const
    {
        const QPointer<QMenu> before(first);
        QMenu* next = nullptr;
        waitFor([&] { return (next = control->openMenu()) != nullptr && (before.isNull() || next != before); });
        return next != nullptr && (before.isNull() || next != before) ? next : nullptr;
    }
    // A right click into the chart, and in its context menu the menu of a
    // text, and there the entry of another.
    void chooseInContextMenu(int menuText, int entryText)
    {
        QTest::mouseClick(viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
        QMenu* context = control->openMenu();
        ASSERT_NE(context, nullptr);
        pick(context, menuText);
        QMenu* menu = menuAfter(context);
        ASSERT_NE(menu, nullptr);
        pick(menu, entryText);
        QCoreApplication::processEvents();
    }
    QPoint pixelOf(double x, double y) const
    {
        QPoint pixel;
        EXPECT_TRUE(control->valueToPixel(x, y, &pixel));
        return pixel;
    }
    // A move with the left button held (QTest's move carries no buttons).
    void moveTo(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &move);
    }
    void drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        moveTo((from + to) / 2);
        moveTo(to);
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // The tests of the 3D view need OpenGL, which the test programs have not (not
    // on a display either): such a test runs itself again on a display with it,
    // xvfb-run's when there is none, and skips where the machine has none.
    // Whether this run has OpenGL; without it the test has run (or skipped) in
    // a run of its own, whose result is this test's.
    bool openGl()
    {
        if (qEnvironmentVariable("WINVYX_CHART_GL") != QLatin1String("1")) {
            runWithOpenGl();
            return false;
        }
        QOpenGLContext context;
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !context.create()) {
            skip("no OpenGL on this display");
            return false;
        }
        return true;
    }
    // The 3D view's graph, or null while the 2D chart shows.
    QWindow* graph(const char* kind = "QtDataVisualization::Q3DBars") const
    {
        auto* view = control->widget()->findChild<QWidget*>(QStringLiteral("chart3D"));
        if (!view || !view->isVisible())
            return nullptr;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->inherits(kind) && w->parent() == view->windowHandle())
                return w;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->inherits(kind) && w->isVisible())
                return w;
        return nullptr;
    }
    // A picture once the 3D view has drawn at its size on the display.
    void picture(const QString& name, const char* kind = "QtDataVisualization::Q3DBars")
    {
        if (!qEnvironmentVariableIsEmpty("WINVYX_SCREENSHOTS"))
            settle(kind);
        screenshot(frame, (name + QLatin1Char('-') + QString::fromStdString(lookName(GetParam())) + QStringLiteral(".png")).toLatin1());
    }
    // The names the 3D bars show upright, of their categories or rows.
    static QStringList threeDNames(QtDataVisualization::Q3DBars* bars, const char* kind)
    {
        QStringList names;
        for (QtDataVisualization::QCustom3DItem* item : bars->customItems())
            if (auto* label = qobject_cast<QtDataVisualization::QCustom3DLabel*>(item);
                label && label->isVisible() && label->objectName() == QLatin1String(kind))
                names << label->text();
        return names;
    }
    // What the chart draws, read back from its widgets: while the 3D view
    // shows, its graph's series with their colours and rows, its axes' labels,
    // grid and shadow, and the texts over and beside it; else the 2D chart's
    // series with their kinds, colours and values shown, its axes with their
    // place, labels, grid and bands, its legend, the texts on it and its shadow.
    QStringList drawn() const
    {
        using namespace QtCharts;
        QStringList out;
        auto* page = control->widget()->findChild<QWidget*>(QStringLiteral("chart3D"));
        if (page && page->isVisible()) {
            out << QStringLiteral("3D");
            if (auto* bars = qobject_cast<QtDataVisualization::Q3DBars*>(graph())) {
                for (QtDataVisualization::QBar3DSeries* series : bars->seriesList())
                    out << QStringLiteral("bars %1 %2 rows %3")
                               .arg(series->name(), series->baseColor().name())
                               .arg(series->dataProxy()->rowCount());
                out << QStringLiteral("rows ") + threeDNames(bars, "chart3DRowName").join(QLatin1Char(','))
                    << QStringLiteral("columns ") + threeDNames(bars, "chart3DColumnName").join(QLatin1Char(','))
                    << QStringLiteral("grid %1 shadow %2").arg(bars->activeTheme()->isGridEnabled()).arg(bars->shadowQuality());
            }
            for (QLabel* label : page->findChildren<QLabel*>())
                if (label->isVisible())
                    out << QStringLiteral("text ") + label->text();
            return out;
        }
        QChart* c = qchart();
        out << QStringLiteral("title %1 shadow %2").arg(c->title()).arg(c->isDropShadowEnabled());
        for (QAbstractSeries* series : c->series()) {
            QString line = QStringLiteral("series %1 %2").arg(series->type()).arg(series->name());
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
                for (QBarSet* set : bars->barSets())
                    line += QLatin1Char(' ') + set->color().name();
                line += QStringLiteral(" values %1").arg(bars->isLabelsVisible());
            } else if (auto* xy = qobject_cast<QXYSeries*>(series)) {
                line += QStringLiteral(" %1 values %2").arg(xy->color().name()).arg(xy->pointLabelsVisible());
            } else if (auto* area = qobject_cast<QAreaSeries*>(series)) {
                line += QStringLiteral(" %1 values %2").arg(area->color().name()).arg(area->pointLabelsVisible());
            } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
                for (QPieSlice* slice : pie->slices())
                    line += QStringLiteral(" %1 %2").arg(slice->brush().color().name()).arg(slice->isLabelVisible());
            }
            out << line;
        }
        for (QAbstractAxis* axis : c->axes()) {
            QString line = QStringLiteral("axis %1 %2 grid %3 bands %4")
                               .arg(axis->orientation())
                               .arg(int(axis->alignment()))
                               .arg(axis->isGridLineVisible())
                               .arg(axis->shadesVisible());
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
                line += QLatin1Char(' ') + categories->categories().join(QLatin1Char(','));
            out << line;
        }
        QStringList legend;
        for (QLegendMarker* marker : c->legend()->markers())
            if (marker->isVisible())
                legend << marker->label();
        out << QStringLiteral("legend %1 ").arg(c->legend()->isVisible()) + legend.join(QLatin1Char(','));
        for (QGraphicsItem* item : c->childItems())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
                out << QStringLiteral("text ") + text->toPlainText();
        return out;
    }
    // The title the clerk sees: the 2D chart's while it shows, else a text
    // over the 3D view.
    QString shownTitle() const
    {
        if (viewport()->isVisible())
            return qchart()->title();
        for (QLabel* label : control->widget()->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return QString();
    }
    // The graph drawn at its size on the display, twice over.
    void settle(const char* kind = "QtDataVisualization::Q3DBars")
    {
        QCoreApplication::processEvents();
        QWindow* g = graph(kind);
        if (!g)
            return;
        ASSERT_TRUE(waitFor([&] { return g->isExposed(); }));
        FramesDrawn frames;
        g->installEventFilter(&frames);
        g->requestUpdate();
        ASSERT_TRUE(waitFor([&] { return frames.count > 0; }));
        g->requestUpdate();
        ASSERT_TRUE(waitFor([&] { return frames.count > 1; }));
        g->removeEventFilter(&frames);
    }
    // The grey of the labels the 3D view draws, in pixels of the display:
    // letters are dark and without colour, the bars are coloured.
    int threeDLabelInk() const
    {
        QWindow* g = graph();
        if (!g)
            return 0;
        const QRect area(g->mapToGlobal(QPoint(0, 0)), g->size());
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));
                ink += c.value() < 140 && c.hsvSaturation() < 60;
            }
        return ink;
    }
    // The labels show, in letters as high as the window's own: every axis's
    // of the 2D chart; the 3D view's (its categories, and its font as the graph
    // draws it: a label stands 0.05 + size / 500 of the scene high, its letters
    // about a quarter of that times the graph's height in pixels).
    void expectLabelsShow(const QString& after)
    {
        SCOPED_TRACE(after.toStdString());
        const double windowLetters = QFontMetricsF(chart->font()).capHeight();
        auto* page = control->widget()->findChild<QWidget*>(QStringLiteral("chart3D"));
        if (page && page->isVisible()) {
            auto* bars = qobject_cast<QtDataVisualization::Q3DBars*>(graph());
            ASSERT_NE(bars, nullptr);
            EXPECT_EQ(threeDNames(bars, "chart3DColumnName"), control->data().axisX.labels);
            EXPECT_GT(bars->activeTheme()->labelTextColor().alpha(), 0);
            const double letters = (0.05 + bars->activeTheme()->font().pointSizeF() / 500) * 0.26 * bars->height();
            EXPECT_GE(letters, 0.9 * windowLetters) << "the 3D labels' letters, " << letters << " px high";
            return;
        }
        for (QtCharts::QAbstractAxis* axis : qchart()->axes()) {
            EXPECT_TRUE(axis->labelsVisible());
            EXPECT_GT(axis->labelsColor().alpha(), 0);
            EXPECT_GE(QFontMetricsF(axis->labelsFont()).capHeight(), 0.95 * windowLetters) << "the labels as high as the window's letters";
            if (auto* categories = qobject_cast<QtCharts::QBarCategoryAxis*>(axis)) {
                EXPECT_FALSE(categories->categories().isEmpty());
            }
        }
    }
    void skip(const std::string& reason) { GTEST_SKIP() << reason; }
    void runWithOpenGl()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (qEnvironmentVariableIsEmpty("DISPLAY") && xvfb.isEmpty())
            GTEST_SKIP() << "no display and no xvfb-run for OpenGL";
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QStringList args{QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())};
        QString program = QCoreApplication::applicationFilePath();
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            args.prepend(program);
            args.prepend(QStringLiteral("-a"));
            program = xvfb;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("WINVYX_CHART_GL"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("xcb_glx"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(absentSessionBus()));
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(program, args);
        ASSERT_TRUE(run.waitForFinished(240000)) << "the run with OpenGL did not end";
        const QString out = QString::fromLocal8Bit(run.readAll());
        if (!out.contains(QLatin1String("[ RUN      ]")))
            GTEST_SKIP() << "no display to run on: " << out.toStdString();
        ASSERT_EQ(run.exitCode(), 0) << out.toStdString();
        if (out.contains(QLatin1String("[  SKIPPED ]")))
            GTEST_SKIP() << out.section(QLatin1String("Skipped"), 1, 1).section(QLatin1Char('\n'), 0, 1).toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
    }

    RecordingModel* model = nullptr;
    QStringList texts;
    s3DocWindow* frame = nullptr;
    FormWidgets form;
    s3Chart* chart = nullptr;
    s3ChartControl* control = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ChartPane, ::testing::Values(Look::Qt, Look::Native), lookParam);

TEST_P(ChartPane, EveryKindDrawsItsData)
{
    ASSERT_NE(control, nullptr);
    // What an empty chart shows in colour (the look's frame and axes).
    const int empty = colouredPixels(shownPicture());
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        fill(kind.file);
        const QImage picture = shownPicture();
        EXPECT_GT(colouredPixels(picture), empty + 25) << "the data shows in colour";
        screenshot(frame, QStringLiteral("chart-%1-%2.png").arg(kind.name, lookName(GetParam())).toLatin1());
    }
    // An empty chart after a reset shows no data.
    EXPECT_TRUE(chart->resetChart(-2));
    QCoreApplication::processEvents();
    EXPECT_EQ(colouredPixels(shownPicture()), empty);
}

TEST_P(ChartPane, ADraggedPointReachesTheScreenAsItsChangeText)
{
    fill(kLines);
    model->events.clear();
    // Drag February of "Nord" (45) up to 70.
    drag(pixelOf(1, 45), pixelOf(1, 70));
    ASSERT_EQ(model->events, QStringList({"ChartChanged:Umsatz"}));
    ASSERT_EQ(texts.size(), 1);
    const QStringList fields = texts.first().split(';');
    ASSERT_EQ(fields.size(), 4) << texts.first().toStdString();
    EXPECT_EQ(fields.mid(0, 3), QStringList({"n2", "N", "45"}));
    EXPECT_NEAR(fields[3].toDouble(), 70, 2.0);
    EXPECT_FALSE(chart->isDragging());
    EXPECT_NEAR(control->value(0, 1), 70, 2.0) << "the point stays where it was dropped";

    // A click without a move, and a press off every point, send nothing.
    model->events.clear();
    const QPoint still = pixelOf(3, 60);
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, still);
    drag(pixelOf(2.5, 95), pixelOf(2.5, 10));
    EXPECT_TRUE(model->events.isEmpty()) << model->events.join(' ').toStdString();
}

TEST_P(ChartPane, AGanttBarKeepsItsLengthAndLandsInTheRowItIsDroppedOn)
{
    fill(kGantt);
    model->events.clear();
    // Bar "b" of row "Bau" (5 to 12), grabbed at its middle, to row "Abnahme" three units later.
    const QPoint grab = pixelOf(2, 8.5);
    drag(grab, grab + (pixelOf(3, 11.5) - pixelOf(2, 8.5)));
    ASSERT_EQ(texts.size(), 1) << model->events.join(' ').toStdString();
    const QStringList fields = texts.first().split(';');
    ASSERT_EQ(fields.size(), 7) << texts.first().toStdString();
    EXPECT_EQ(fields.mid(0, 5), QStringList({"b", "B", "5", "12", "A"}));
    EXPECT_NEAR(fields[5].toDouble(), 8, 0.3);
    EXPECT_NEAR(fields[6].toDouble() - fields[5].toDouble(), 7, 1e-3) << "the bar keeps its length (six digits)";

    // Escape during a drag ends it: nothing is sent and the preview is gone.
    model->events.clear();
    texts.clear();
    const QPoint a = pixelOf(1, 4);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, a);
    moveTo(a + QPoint(30, 0));
    EXPECT_TRUE(chart->isDragging());
    EXPECT_NE(control->value(0, 0), s3ChartNoValue) << "the preview shows";
    QTest::keyClick(inputWidget(chart), Qt::Key_Escape);
    EXPECT_FALSE(chart->isDragging());
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, a + QPoint(30, 0));
    EXPECT_TRUE(model->events.filter("ChartChanged").isEmpty()) << model->events.join(' ').toStdString();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(control->value(0, row), s3ChartNoValue);
}

TEST_P(ChartPane, TipsComeFromTheChartData)
{
    fill(kLines);
    struct Case
    {
        QPoint at;
        const char* tip;
    } cases[] = {
        {pixelOf(0, 20), "Januar\r\nNord"}, // the data's tip
        {pixelOf(2, 30), "Nord: 30"},       // a point without one: the control's own
        {pixelOf(2.5, 95), ""},             // off every point: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        QHelpEvent help(QEvent::ToolTip, c.at, viewport()->mapToGlobal(c.at));
        QCoreApplication::sendEvent(viewport(), &help);
        EXPECT_EQ(control->lastTip(), QString::fromUtf8(c.tip));
    }
}

TEST_P(ChartPane, WithoutItsControlEveryFillAnswersWithTheMissingControlMessage)
{
    s3ComRegisterClass(s3ChartClassId(), {});
    auto* bare = new s3Chart(frame, QRect(10, 10, 200, 100));
    s3RegisterChartControl();
    EXPECT_EQ(bare->chartControl(), nullptr);
    EXPECT_FALSE(bare->resetChart(-2));
    QString error;
    EXPECT_FALSE(bare->fillChartFromFile(kLines, 0, error));
    EXPECT_EQ(error, bare->errorText());
    EXPECT_TRUE(error.contains(s3GetMessageText(1288))) << error.toStdString();
    EXPECT_TRUE(error.endsWith("/setup/setup.exe")) << error.toStdString();
    delete bare;
}

TEST_P(ChartPane, AFillForTheShownRowKeepsTheChart)
{
    QString error;
    ASSERT_TRUE(chart->fillChartFromFile(kLines, 4, error));
    EXPECT_FALSE(chart->resetChart(4)) << "the row's data stays";
    EXPECT_EQ(control->data().typeName, "LINES");
    EXPECT_TRUE(chart->resetChart(5));
    // Another row: nothing of the chart stays, series, axes, options or tool bar.
    const s3ChartData& d = control->data();
    EXPECT_EQ(d.typeName, "NONE");
    EXPECT_TRUE(d.series.isEmpty());
    EXPECT_EQ(d.tablePoints, 0);
    EXPECT_TRUE(d.axisY.title.isEmpty());
    EXPECT_FALSE(d.axisY.minMaxSet);
    EXPECT_TRUE(d.axisX.labels.isEmpty());
    EXPECT_TRUE(d.constants.isEmpty());
    EXPECT_FALSE(d.valueDragging);
    EXPECT_FALSE(d.seriesLegendOn);
    EXPECT_FALSE(control->toolbar()->isVisible());
    EXPECT_TRUE(qchart()->series().isEmpty());
    EXPECT_TRUE(chart->pointId(0, 1).isEmpty());
    // A failed fill leaves the chart reset.
    ASSERT_TRUE(chart->fillChartFromFile(kLines, 4, error));
    EXPECT_FALSE(chart->fillChartFromFile("CHARTTYPE;LINES\nVALUE;1;FARBE;2", 4, error));
    EXPECT_EQ(control->data().typeName, "NONE");
}

namespace {

// What the chart shows of the options that the pane keeps per chart type.
struct Shown
{
    int threeD;
    bool horizontal, clustered, pointLabels, pointLegend, seriesLegend;
    int gridX;
    bool toolbar;
};

Shown shownOf(const s3ChartControl* c)
{
    const s3ChartData& d = c->data();
    return {d.threeD, d.horizontal, d.clustered, d.pointLabels, d.pointLegend, d.seriesLegendOn, d.gridX,
            c->property("Toolbar").toBool()};
}

void expectShown(const Shown& is, const Shown& want)
{
    EXPECT_EQ(is.threeD, want.threeD) << "3D";
    EXPECT_EQ(is.horizontal, want.horizontal) << "horizontal";
    EXPECT_EQ(is.clustered, want.clustered) << "clustered";
    EXPECT_EQ(is.pointLabels, want.pointLabels) << "point labels";
    EXPECT_EQ(is.pointLegend, want.pointLegend) << "point legend";
    EXPECT_EQ(is.seriesLegend, want.seriesLegend) << "series legend";
    EXPECT_EQ(is.gridX, want.gridX) << "X grid";
    EXPECT_EQ(is.toolbar, want.toolbar) << "tool bar";
}

const char* const kBars = "CHARTTYPE;BAR\nMARKERX;Q1;Q2;Q3;Q4\nSTARTVALUES;2025\nVALUE;12\nVALUE;18\nVALUE;9\nVALUE;22\n"
                          "STARTVALUES;2026\nVALUE;15\nVALUE;21\nVALUE;14\nVALUE;25\n";
const char* const kPie = "CHARTTYPE;PIE\nMARKERX;Nord;Süd;West;Ost\nSTARTVALUES;A\nVALUE;40\nVALUE;25\nVALUE;20\nVALUE;15\n";
const char* const kTwoLines = "CHARTTYPE;LINES\nSTARTVALUES;A\nVALUE;3\nVALUE;7\nSTARTVALUES;B\nVALUE;4\nVALUE;2\n";

} // namespace

TEST_P(ChartPane, EachChartTypeShowsItsOwnDisplayOptions)
{
    struct Case
    {
        const char* name;
        const char* file;
        Shown shown;
    } cases[] = {
        {"bars", kBars, {1, false, false, false, false, true, 0, true}},
        {"pie", kPie, {1, false, false, true, true, false, 0, true}},
        {"gantt", kGantt, {0, true, true, false, false, false, 1, true}},
        {"lines", kTwoLines, {0, false, false, false, false, true, 0, true}},
        {"the file's own", "CHARTTYPE;LINES\nLEGEND;NONE\n3D;YES\nCLUSTERED\nTOOLBAR;NONE\nSTARTVALUES;A\nVALUE;3\n"
                           "STARTVALUES;B\nVALUE;4\n",
         {1, false, true, false, false, false, 0, false}},
        {"a series of its own type", "CHARTTYPE;LINES\n3D;YES\nSTARTVALUES;A;CHARTTYPE;BAR\nVALUE;3\nSTARTVALUES;B\nVALUE;4\n", {0, false, false, false, false, true, 0, true}},
        {"pie in colours", "CHARTTYPE;PIE\nSTARTVALUES;A\nVALUE;40;COLOR;2\nVALUE;25;COLOR;3\n", {1, false, false, true, false, false, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.file);
        expectShown(shownOf(control), c.shown);
        EXPECT_EQ(control->widget()->findChild<QToolBar*>()->isVisible(), c.shown.toolbar);
    }
    // A reset chart has no type and no tool bar.
    EXPECT_TRUE(chart->resetChart(-2));
    EXPECT_FALSE(control->toolbar()->isVisible());
}

// Lines, curves, areas and points of categories stand at their categories'
// names, every point inside the value axis (a marker drawn whole, an area on
// its zero line), and of two areas the one drawn first still shows where the
// second covers it.
TEST_P(ChartPane, PointsStandAtTheirCategoriesAndAreasLetTheOnesBelowShow)
{
    using namespace QtCharts;
    ASSERT_NE(control, nullptr);
    const QByteArray data = QByteArray(kBars).mid(int(qstrlen("CHARTTYPE;BAR\n")));
    const struct
    {
        const char* type;
        bool marker, area;
    } kinds[] = {{"LINES", false, false}, {"CURVE", false, false}, {"SCATTER", true, false}, {"AREA", false, true}, {"CURVEAREA", false, true}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        fill((QByteArray("CHARTTYPE;") + k.type + "\n" + data).constData());
        QChart* c = qchart();
        auto* x = qobject_cast<QBarCategoryAxis*>(c->axes(Qt::Horizontal).value(0));
        ASSERT_NE(x, nullptr) << "the points stand at their categories";
        EXPECT_EQ(x->categories(), QStringList({"Q1", "Q2", "Q3", "Q4"}));
        auto* y = qobject_cast<QValueAxis*>(c->axes(Qt::Vertical).value(0));
        ASSERT_NE(y, nullptr);
        for (int s = 0; s < 2; ++s)
            for (int p = 0; p < 4; ++p) {
                const double v = control->value(s, p);
                if (k.marker)
                    EXPECT_TRUE(y->min() < v && v < y->max()) << v << " drawn whole in " << y->min() << ".." << y->max();
                else
                    EXPECT_TRUE(y->min() <= v && v <= y->max()) << v;
            }
        if (!k.area)
            continue;
        EXPECT_LE(y->min(), 0) << "an area stands on its zero line";
        // At Q2 the first year (18) lies under the second (21): below 18 both
        // areas, between them the second alone, each telling its own colour.
        QChartView* view = control->widget()->findChild<QChartView*>();
        QAbstractSeries* second = c->series().value(1);
        ASSERT_NE(second, nullptr);
        const QImage picture = shownPicture();
        const auto pixel = [&](double value) {
            const QPoint at = view->viewport()->mapTo(control->widget(), view->mapFromScene(c->mapToPosition(QPointF(1, value), second)));
            return picture.pixelColor(at * picture.devicePixelRatio());
        };
        EXPECT_NE(pixel(9), pixel(19.5)) << "the first area shows under the second";
    }
}

TEST_P(ChartPane, WhatTheUserChangesInTheToolBarHoldsForTheNextChartOfItsType)
{
    fill(kBars);
    click(s3ChartCommand::ThreeDButton); // 3D off
    choose(s3ChartCommand::Tools, 4682); // X grid lines on
    choose(s3ChartCommand::Tools, 4681); // values at the bars on
    EXPECT_EQ(control->data().threeD, 0);
    EXPECT_EQ(control->data().gridX, 1);
    EXPECT_TRUE(control->data().pointLabels);
    // A file's LEGEND;NONE holds for that file only.
    fill("CHARTTYPE;LINES\nLEGEND;NONE\nSTARTVALUES;A\nVALUE;3\nSTARTVALUES;B\nVALUE;4\n");
    EXPECT_FALSE(control->data().seriesLegendOn);
    fill(kTwoLines);
    EXPECT_TRUE(control->data().seriesLegendOn);
    // The pie keeps its own.
    fill(kPie);
    expectShown(shownOf(control), {1, false, false, true, true, false, 0, true});
    fill(kBars);
    expectShown(shownOf(control), {0, false, false, true, false, true, 1, true});
    // A file's 3D;YES wins over the remembered choice, and is not remembered itself.
    fill((QByteArray(kBars) + "3D;YES\n").constData());
    EXPECT_EQ(control->data().threeD, 1);
    fill(kBars);
    EXPECT_EQ(control->data().threeD, 0);
}

TEST_P(ChartPane, TheToolBarOffersWhatTheFileLeavesAndItsCommandsWork)
{
    using namespace s3ChartCommand;
    struct Case
    {
        const char* lines; // after the chart's own
        QVector<int> shown, hidden;
        bool options;
    } cases[] = {
        {"", {Gallery, Color, ThreeDButton, Cluster, Zoom, Tools, DataEditor}, {Options, Copy}, false},
        {"TOOLBAR;NOCHARTTYPE\nTOOLBAR;NOCOLOR\nTOOLBAR;NODATAEDITOR\n", {ThreeDButton, Cluster, Zoom, Tools}, {Gallery, Color, DataEditor}, false},
        {"TOOLBAR;NOCLUSTER\nTOOLBAR;NOZOOM\nTOOLBAR;NOTOOLS\nOPTIONS\n", {Gallery, Color, DataEditor}, {Cluster, Zoom, Tools}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        fill((QByteArray(kBars) + c.lines).constData());
        for (int command : c.shown)
            EXPECT_TRUE(buttonShows(command)) << std::hex << command;
        for (int command : c.hidden)
            EXPECT_FALSE(buttonShows(command)) << std::hex << command;
        EXPECT_EQ(control->commandEnabled(Options), c.options);
        EXPECT_FALSE(button(DataEditor)->isEnabled()) << "the data editor is not offered";
    }

    // The context menu offers the options only when the file does, and nothing under CONTEXTMENU;NONE.
    // Each right click is traced (flag 183) with its place, also where no menu opens.
    static QStringList traced;
    s3TestausProxy::instance()->setCallback([](const s3String& text, bool) {
        if (text.contains(QLatin1String("RButtonDown")) || text.contains(QLatin1String("iSerie=")))
            traced << QString(text);
    });
    glob::testFlags()->insert(183);
    for (const char* lines : {"", "OPTIONS\n", "CONTEXTMENU;NONE\n"}) {
        SCOPED_TRACE(lines);
        fill((QByteArray(kBars) + lines).constData());
        traced.clear();
        QTest::mouseClick(viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
        EXPECT_TRUE(traced.join(QLatin1Char(' ')).contains(QLatin1String(") x=40 y=40 iSerie=")))
            << qPrintable(traced.join(QLatin1Char('\n')));
        QMenu* menu = control->openMenu();
        if (QByteArray(lines).startsWith("CONTEXTMENU")) {
            EXPECT_EQ(menu, nullptr);
            continue;
        }
        ASSERT_NE(menu, nullptr);
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        EXPECT_EQ(texts.contains(s3GetMessageText(4677)), QByteArray(lines).startsWith("OPTIONS"));
        EXPECT_TRUE(texts.contains(s3GetMessageText(4670)));
        menu->close();
    }
    glob::testFlags()->remove(183);
    s3TestausProxy::instance()->setCallback(nullptr);

    fill(kBars);
    // The chart type: another type from the menu draws at once.
    choose(Gallery, 4686);
    EXPECT_EQ(control->data().gallery, s3ChartKind::Lines);
    EXPECT_EQ(qchart()->series().first()->type(), QtCharts::QAbstractSeries::SeriesTypeLine);
    // The colour goes to the series of the point clicked last.
    QPoint second;
    ASSERT_TRUE(control->valueToPixel(2, 14, &second));
    QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, second);
    choose(Color, 2);
    EXPECT_EQ(control->data().colors.value(1), 0x01000002u);
    auto* line = qobject_cast<QtCharts::QXYSeries*>(qchart()->series().value(1));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->color(), s3ChartColor(0x01000002));
    // The zoom: a rectangle dragged over the plot shows that part alone, until the zoom is switched off.
    auto* y = qobject_cast<QtCharts::QValueAxis*>(qchart()->axes(Qt::Vertical).first());
    const double wholeRange = y->max() - y->min();
    click(Zoom);
    EXPECT_TRUE(control->zooming());
    QPoint from, to;
    ASSERT_TRUE(control->valueToPixel(0.5, 20, &from));
    ASSERT_TRUE(control->valueToPixel(2.5, 10, &to));
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
    moveTo(to);
    QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_LT(y->max() - y->min(), wholeRange * 0.6);
    EXPECT_TRUE(model->events.filter("ChartChanged").isEmpty()) << "a zoom drags no point";
    click(Zoom);
    EXPECT_FALSE(control->zooming());
    EXPECT_NEAR(y->max() - y->min(), wholeRange, 1e-6);
}

TEST_P(ChartPane, TheDisplayOptionsAndBubbleSizesShowInThePicture)
{
    // Bubbles of sizes 1, 4 and 16 at one height: each covers more of the plot than the one before.
    fill("CHARTTYPE;BUBBLE\nMINMAXX;0;4\nMINMAXY;0;10\nSTARTVALUES;A\nVALUE;1;5;1\nVALUE;2;5;4\nVALUE;3;5;16\n");
    screenshot(frame, QStringLiteral("chart-bubbles-%1.png").arg(lookName(GetParam())).toLatin1());
    QImage picture = shownPicture();
    const QPoint offset = control->widget()->findChild<QtCharts::QChartView*>()->mapTo(control->widget(), QPoint(0, 0));
    int before = 0;
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        QPoint at;
        ASSERT_TRUE(control->valueToPixel(p, 5, &at));
        const int covered = colouredPixels(picture.copy(QRect(at + offset - QPoint(30, 30), QSize(60, 60))));
        EXPECT_GT(covered, before * 2) << "its area follows its size";
        before = covered;
    }
    int series = -1, point = -1;
    QPoint edge;
    ASSERT_TRUE(control->valueToPixel(3, 5, &edge));
    EXPECT_EQ(control->hitTest(edge + QPoint(18, 0), &series, &point), s3ChartEvent::HitPoint) << "the big bubble's rim";
    EXPECT_EQ(point, 2);

    // Each option of the bar chart, switched on by the user, changes what shows.
    fill((QByteArray(kBars) + "OPTIONS\n").constData());
    struct Step
    {
        const char* name;
        int menu, entry;
    } steps[] = {
        {"grid", s3ChartCommand::Tools, 4682}, {"bands", s3ChartCommand::Tools, 4683}, {"labels", s3ChartCommand::Tools, 4681}, {"shadow", s3ChartCommand::Tools, 4684}, {"horizontal", s3ChartCommand::Options, 4685}, // its button hidden: from the context menu
    };
    picture = shownPicture();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.menu == s3ChartCommand::Options)
            chooseInContextMenu(4677, step.entry);
        else
            choose(step.menu, step.entry);
        const QImage now = shownPicture();
        EXPECT_NE(now, picture);
        picture = now;
        screenshot(frame, QStringLiteral("chart-bar-%1-%2.png").arg(step.name, lookName(GetParam())).toLatin1());
    }
    // Horizontal bars still answer for their points: Q2 of 2026 (21).
    QPoint bar;
    ASSERT_TRUE(control->valueToPixel(1, 18, &bar));
    EXPECT_EQ(control->hitTest(bar + QPoint(0, -4), &series, &point), s3ChartEvent::HitPoint);
    EXPECT_EQ(series, 1);
    EXPECT_EQ(point, 1);
}

// Where OpenGL renders, bars in 3D show the grid and the shadow as the clerk
// sets them; bands and lying bars the 3D view cannot show, so with either the
// bars take their 2D form (values at the bars are not offered in 3D).
TEST_P(ChartPane, BarsIn3DShowTheOptionsTheClerkSets)
{
    if (!openGl())
        return;
    const auto gridOn = [](QWindow* g) {
        return g->property("activeTheme").value<QObject*>()->property("gridEnabled").toBool();
    };
    const auto shadowOn = [](QWindow* g) { return g->property("shadowQuality").toInt() != 0; };

    fill((QByteArray(kBars) + "OPTIONS\n").constData());
    ASSERT_EQ(control->data().threeD, 1);
    QWindow* g = graph();
    ASSERT_NE(g, nullptr) << "bars draw in 3D";
    EXPECT_FALSE(gridOn(g));
    EXPECT_FALSE(shadowOn(g)) << "no shadow unless asked for";
    picture(QStringLiteral("chart-bar3d-plain"));

    choose(s3ChartCommand::Tools, 4682); // X grid
    ASSERT_NE(g = graph(), nullptr);
    EXPECT_TRUE(gridOn(g));
    choose(s3ChartCommand::Tools, 4684); // shadow
    ASSERT_NE(g = graph(), nullptr);
    EXPECT_TRUE(gridOn(g));
    EXPECT_TRUE(shadowOn(g));
    picture(QStringLiteral("chart-bar3d-grid-shadow"));

    // Each option the 3D view cannot show brings the 2D bars, which show it;
    // switched off again, the bars are 3D again.
    const struct
    {
        const char* name;
        int entry;
    } twoD[] = {{"bands", 4683}};
    for (const auto& option : twoD) {
        SCOPED_TRACE(option.name);
        choose(s3ChartCommand::Tools, option.entry);
        EXPECT_EQ(graph(), nullptr);
        EXPECT_TRUE(viewport()->isVisible());
        picture(QStringLiteral("chart-bar3d-") + QLatin1String(option.name));
        choose(s3ChartCommand::Tools, option.entry);
        EXPECT_NE(graph(), nullptr);
    }
    // Lying bars (the options menu opens from the 2D chart's context menu).
    s3ChartData lying = control->data();
    lying.horizontal = true;
    control->load(lying);
    QCoreApplication::processEvents();
    EXPECT_EQ(graph(), nullptr);
    EXPECT_TRUE(viewport()->isVisible());
    // The OpenGL driver's blocks lose their names once it is unloaded at the
    // process's end: an instrumented run checks for leaks while it is loaded.
    checkLeaksWhileTheEngineLives();
}

namespace {

// The chart of an order's row as the server sends it, in either language.
struct RowChartFile
{
    const char* language;
    const char* file;
    QStringList categories;
};

const RowChartFile kRowCharts[] = {
    {"D",
     "CHARTTYPE;BAR\nTITLECHART;Position 1: Schreibtisch Eiche\nTITLEY;EUR\nDECIMALSY;2\n3D;NO\n"
     "MARKERX;Position 1;übrige Positionen\nSTARTVALUES;Betrag\nVALUE;120.00\nVALUE;830.50\n",
     {QStringLiteral("Position 1"), QStringLiteral("übrige Positionen")}},
    {"E",
     "CHARTTYPE;BAR\nTITLECHART;Row 1: Oak desk\nTITLEY;EUR\nDECIMALSY;2\n3D;NO\n"
     "MARKERX;Row 1;other rows\nSTARTVALUES;Amount\nVALUE;120.00\nVALUE;830.50\n",
     {QStringLiteral("Row 1"), QStringLiteral("other rows")}},
};

// The rectangle a text's ink covers, drawn in a font.
QRect inkOf(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, metrics.height() + 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, 10 + metrics.ascent(), text);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).value() < 160)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The rectangle where two pictures differ clearly.
QRect differenceOf(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            if (std::abs(p.value() - q.value()) > 60)
                changed |= QRect(x, y, 1, 1);
        }
    return changed;
}

} // namespace

// Every label of an order row's chart shows whole and in letters as high as
// the window's own, in both languages: flat as bars and as lines, and in 3D,
// each with the legends off and on (the clerk's choices in the chart's menus).
// Flat, every text the chart draws is whole (none ends in dots, none runs out
// of the chart) and the categories' names show among them; in 3D each name of
// a category stands whole inside the graph, upright and as high and wide as
// the window's font draws it.
TEST_P(ChartPane, EveryLabelOfTheRowChartShowsWholeInTheWindowsLetters)
{
    if (!openGl())
        return;
    using namespace QtDataVisualization;
    const QFont windowFont = chart->font();
    const double letters = QFontMetricsF(windowFont).capHeight();
    const s3String languageBefore = s3CurrentLanguage();
    // What the display shows of the 3D graph.
    const auto graphPicture = [&](QWindow* g) {
        const QRect area(g->mapToGlobal(QPoint(0, 0)), g->size());
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    };
    enum Form { Bars3D,
                Bars,
                Lines };
    for (const RowChartFile& row : kRowCharts) {
        ASSERT_TRUE(s3SetLanguage(s3String(row.language), s3String()));
        for (const Form form : {Bars3D, Bars, Lines}) {
            for (const bool legends : {false, true}) {
                const QString name = QStringLiteral("chart-row-%1-%2%3")
                                         .arg(QLatin1String(row.language), form == Bars3D ? "3d" : form == Bars ? "bars"
                                                                                                                : "lines",
                                              legends ? "-legends" : "");
                SCOPED_TRACE(name.toStdString());
                newChart();
                fill(row.file);
                if (form == Bars3D)
                    click(s3ChartCommand::ThreeDButton);
                else if (form == Lines)
                    choose(s3ChartCommand::Gallery, 4686);
                if (legends) {
                    choose(s3ChartCommand::Tools, 4679);
                    choose(s3ChartCommand::Tools, 4680);
                    ASSERT_TRUE(control->data().seriesLegendOn && control->data().pointLegend);
                }
                settle();
                picture(name);
                if (form != Bars3D) {
                    ASSERT_EQ(graph(), nullptr);
                    auto* view = control->widget()->findChild<QtCharts::QChartView*>();
                    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
                    QString all;
                    for (QGraphicsItem* item : view->scene()->items()) {
                        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                        if (!text || !text->isVisible() || text->toPlainText().trimmed().isEmpty())
                            continue;
                        const QString plain = text->toPlainText().simplified();
                        SCOPED_TRACE(plain.toStdString());
                        EXPECT_FALSE(plain.contains(QLatin1String("...")) || plain.contains(QChar(0x2026))) << "cut short";
                        EXPECT_TRUE(shown.contains(text->sceneBoundingRect())) << "runs out of the chart";
                        EXPECT_GE(QFontMetricsF(text->font()).capHeight(), 0.95 * letters) << "in the window's letters";
                        all += plain + QLatin1Char('|');
                    }
                    for (const QString& category : row.categories)
                        EXPECT_TRUE(all.contains(category)) << category.toStdString() << " whole among: " << all.toStdString();
                    continue;
                }
                auto* bars = qobject_cast<Q3DBars*>(graph());
                ASSERT_NE(bars, nullptr) << "the bars stand in 3D";
                QList<QCustom3DLabel*> names;
                for (QCustom3DItem* item : bars->customItems())
                    if (auto* label = qobject_cast<QCustom3DLabel*>(item); label && label->isVisible() && label->objectName() == QLatin1String("chart3DColumnName"))
                        names << label;
                QStringList texts;
                for (QCustom3DLabel* label : names)
                    texts << label->text();
                ASSERT_EQ(texts, row.categories) << "the categories' names";
                // Each name alone against the graph without them.
                for (QCustom3DLabel* label : names)
                    label->setVisible(false);
                settle();
                const QImage without = graphPicture(bars);
                for (QCustom3DLabel* label : names) {
                    SCOPED_TRACE(label->text().toStdString());
                    label->setVisible(true);
                    settle();
                    const QRect ink = differenceOf(without, graphPicture(bars));
                    label->setVisible(false);
                    const QRect flat = inkOf(label->text(), windowFont);
                    ASSERT_FALSE(ink.isEmpty()) << "the name shows";
                    EXPECT_TRUE(QRect(QPoint(0, 0), without.size()).adjusted(1, 1, -1, -1).contains(ink))
                        << "inside the graph: " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
                    EXPECT_GE(ink.height(), 0.9 * flat.height()) << "as high as the window's letters: " << ink.height() << " px, the window's " << flat.height();
                    EXPECT_LE(ink.height(), 2.5 * flat.height()) << ink.height() << " px, the window's " << flat.height();
                    const double shape = double(ink.width()) / ink.height(), wanted = double(flat.width()) / flat.height();
                    EXPECT_NEAR(shape, wanted, 0.12 * wanted) << "upright and whole: " << ink.width() << "x" << ink.height() << ", the window's "
                                                              << flat.width() << "x" << flat.height();
                }
                for (QCustom3DLabel* label : names)
                    label->setVisible(true);
            }
        }
    }
    s3SetLanguage(languageBefore, s3String());
    checkLeaksWhileTheEngineLives();
}

// The 3D view shows no values at its bars, so "Values at the points" is grey
// while the bars stand in 3D, in the display menu and in the one the 3D
// view's right click opens, and the bars stay in 3D. Flat, by the 3D button,
// the entry is there, and chosen shows the values, with 3D grey then.
TEST_P(ChartPane, ValuesAtThePointsAreGreyWhileTheBarsStandIn3D)
{
    if (!openGl())
        return;
    const auto valuesEntry = [](QMenu* menu) -> QAction* {
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == s3GetMessageText(4681))
                return a;
        return nullptr;
    };
    fill((QByteArray(kBars) + "OPTIONS\n3D;YES\n").constData());
    settle();
    QWindow* g = graph();
    ASSERT_NE(g, nullptr) << "the bars stand in 3D";

    click(s3ChartCommand::Tools);
    QMenu* menu = control->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* values = valuesEntry(menu);
    ASSERT_NE(values, nullptr);
    EXPECT_FALSE(values->isEnabled()) << "grey in the display menu";
    // A click on the grey entry changes nothing.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(values).center());
    QCoreApplication::processEvents();
    if (control->openMenu())
        control->openMenu()->close();
    EXPECT_FALSE(control->data().pointLabels);
    EXPECT_NE(graph(), nullptr) << "the bars still stand in 3D";

    // From the 3D view's right click.
    ASSERT_NE(g = graph(), nullptr);
    ASSERT_TRUE(waitFor([&] { return g->isExposed(); }));
    QTest::mouseClick(g, Qt::RightButton, Qt::NoModifier, QPoint(60, 50));
    QCoreApplication::sendPostedEvents();
    QMenu* context = control->openMenu();
    ASSERT_NE(context, nullptr);
    pick(context, 4675); // the display menu
    menu = menuAfter(context);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    ASSERT_NE(values = valuesEntry(menu), nullptr);
    EXPECT_FALSE(values->isEnabled()) << "grey in the menu of the 3D view";
    menu->close();

    // Flat by the 3D button, the values are offered and show.
    click(s3ChartCommand::ThreeDButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(graph(), nullptr);
    choose(s3ChartCommand::Tools, 4681);
    EXPECT_TRUE(control->data().pointLabels);
    EXPECT_TRUE(drawn().join(QLatin1Char('\n')).contains(QLatin1String("values 1"))) << drawn().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(button(s3ChartCommand::ThreeDButton)->isEnabled()) << "3D is grey while the values show";
    picture(QStringLiteral("chart-bar-values-flat"));
    checkLeaksWhileTheEngineLives();
}

// A pane makes the 3D graph of the kind it shows and no other: each graph
// holds an OpenGL context, and the software driver keeps the memory of one
// that never drew after its pane goes. Three panes of 3D bars, one after the
// other, each with its bars' graph alone, and none left once they are closed.
TEST_P(ChartPane, APaneOf3DBarsMakesNoOtherGraphAndLeavesNoneWhenItCloses)
{
    if (!openGl())
        return;
    // The 3D graphs there are, by their kind.
    const auto graphs = [] {
        QStringList kinds;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->inherits("QtDataVisualization::QAbstract3DGraph"))
                kinds << QString::fromLatin1(w->metaObject()->className());
        kinds.sort();
        return kinds;
    };
    for (int pane = 1; pane <= 3; ++pane) {
        SCOPED_TRACE(pane);
        newChart();
        fill((QByteArray(kBars) + "3D;YES\n").constData());
        settle();
        ASSERT_NE(graph(), nullptr) << "the bars stand in 3D";
        EXPECT_EQ(graphs(), QStringList{QStringLiteral("QtDataVisualization::Q3DBars")}) << "no surface graph beside the bars";
        delete chart;
        chart = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(graphs(), QStringList()) << "the graph goes with its pane";
    }
    newChart();
    checkLeaksWhileTheEngineLives();
}

// A right click on the 3D view opens the chart's menu where it was clicked,
// with the entries the 2D chart's right click offers, and they act on the
// chart: the options' 3D switch and lying bars bring the 2D chart. A drag with
// the right button still turns the graph and opens no menu, CONTEXTMENU NONE
// holds in 3D too, and the keys reach the pane from the 3D view as from the
// 2D chart.
TEST_P(ChartPane, ARightClickOnThe3DViewOpensTheChartsMenu)
{
    if (!openGl())
        return;
    const auto entries = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << a->text();
        return texts;
    };
    const QByteArray bars = QByteArray(kBars) + "OPTIONS\n";
    // What the 2D chart's right click offers for the same file.
    fill((bars + "3D;NO\n").constData());
    QTest::mouseClick(viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
    ASSERT_NE(control->openMenu(), nullptr);
    const QStringList offered = entries(control->openMenu());
    EXPECT_TRUE(offered.contains(s3GetMessageText(4677))) << "the options are offered";
    control->openMenu()->close();

    // Right-clicked at a point of the 3D view, the 3D view's window.
    const auto rightClick = [&](const char* kind, const QPoint& at) -> QMenu* {
        QWindow* g = graph(kind);
        EXPECT_NE(g, nullptr) << kind << " draw in 3D";
        if (!g || !waitFor([&] { return g->isExposed(); }))
            return nullptr;
        QTest::mouseClick(g, Qt::RightButton, Qt::NoModifier, at);
        // The menu opens once the graph is done with the release.
        QCoreApplication::sendPostedEvents();
        QMenu* menu = control->openMenu();
        if (menu) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            EXPECT_LE((menu->pos() - g->mapToGlobal(at)).manhattanLength(), 2) << "the menu opens at the click";
        }
        return menu;
    };
    const QPoint at(60, 50);
    const struct
    {
        const char* name;
        QByteArray file;
        const char* kind;
    } kinds[] = {
        {"bars", bars, "QtDataVisualization::Q3DBars"},
        {"surface", "CHARTTYPE;SURFACE\nOPTIONS\nSTARTVALUES;A\nVALUE;1\nVALUE;3\nVALUE;2\nSTARTVALUES;B\nVALUE;2\nVALUE;4\n"
                    "VALUE;3\nSTARTVALUES;C\nVALUE;1\nVALUE;2\nVALUE;5\n",
         "QtDataVisualization::Q3DSurface"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        fill(k.file.constData());
        QMenu* menu = rightClick(k.kind, at);
        ASSERT_NE(menu, nullptr) << "a right click on the 3D view opens the chart's menu";
        EXPECT_EQ(entries(menu), offered);
        picture(QStringLiteral("chart-3d-menu-%1").arg(QLatin1String(k.name)), k.kind);
        menu->close();

        fill((k.file + "CONTEXTMENU;NONE\n").constData());
        EXPECT_EQ(rightClick(k.kind, at), nullptr) << "CONTEXTMENU NONE: no menu";
    }

    // Shift+F10 opens what it opens on the 2D chart also with the focus in the
    // 3D view, which a click there gives it (the window system activates the
    // view's window).
    const auto openedByShiftF10 = [](const std::function<void()>& press) {
        QString opened;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup || !opened.isEmpty())
                return;
            opened = QString::fromLatin1(popup->metaObject()->className()) + QLatin1Char(':') + popup->objectName();
            for (QAction* a : popup->actions())
                opened += QLatin1Char('|') + a->text();
            popup->close();
        });
        look.start(10);
        press();
        waitFor([&] { return !opened.isEmpty(); });
        return opened;
    };
    fill((bars + "3D;NO\n").constData());
    QWidget* view = viewport()->parentWidget();
    view->setFocus();
    const QString in2D = openedByShiftF10([&] { QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier); });
    EXPECT_FALSE(in2D.isEmpty()) << "Shift+F10 opens a menu on the 2D chart";
    fill(bars.constData());
    QWindow* g = graph();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitFor([&] { return g->isExposed(); }));
    g->requestActivate();
    ASSERT_TRUE(waitFor([&] { return QGuiApplication::focusWindow() == g; }));
    EXPECT_EQ(openedByShiftF10([&] { QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier); }), in2D);

    // A drag with the right button turns the graph, as before, and opens nothing.
    fill(bars.constData());
    g = graph();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitFor([&] { return g->isExposed(); }));
    QObject* camera = g->property("scene").value<QObject*>()->property("activeCamera").value<QObject*>();
    ASSERT_NE(camera, nullptr);
    const float turned = camera->property("xRotation").toFloat();
    const QPoint from(g->width() / 2, g->height() / 2);
    QTest::mousePress(g, Qt::RightButton, Qt::NoModifier, from);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(g, from + QPoint(step * 20, 0));
    QTest::mouseRelease(g, Qt::RightButton, Qt::NoModifier, from + QPoint(100, 0));
    EXPECT_TRUE(waitFor([&] { return camera->property("xRotation").toFloat() != turned; })) << "the graph turns";
    EXPECT_EQ(control->openMenu(), nullptr) << "a drag opens no menu";

    // The options chosen from the 3D view's menu take effect.
    const struct
    {
        const char* name;
        int entry;
        std::function<bool(const s3ChartData&)> done;
    } options[] = {
        {"2D", 4672, [](const s3ChartData& d) { return d.threeD == 0; }},
        {"horizontal", 4685, [](const s3ChartData& d) { return d.horizontal; }},
    };
    // The pane keeps what the clerk chose for the chart type: each option
    // starts from the 3D bars again.
    const s3ChartData in3D = control->data();
    for (const auto& option : options) {
        SCOPED_TRACE(option.name);
        control->load(in3D);
        QCoreApplication::processEvents();
        QMenu* menu = rightClick("QtDataVisualization::Q3DBars", at);
        ASSERT_NE(menu, nullptr);
        pick(menu, 4677);
        QMenu* chosen = menuAfter(menu);
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(chosen));
        if (&option == &options[0])
            picture(QStringLiteral("chart-3d-menu-options"));
        pick(chosen, option.entry);
        QCoreApplication::processEvents();
        EXPECT_TRUE(option.done(control->data()));
        EXPECT_EQ(graph(), nullptr) << "the 2D chart shows";
        EXPECT_TRUE(viewport()->isVisible());
    }
    checkLeaksWhileTheEngineLives();
}

// The same with the clerk's real input on the display: the X server's right
// click on the 3D view opens the chart's menu, whose entries the keys and the
// mouse then choose (each opens the menu of its tool bar button).
TEST_P(ChartPane, TheMenuOfARealRightClickOnThe3DViewTakesKeysAndClicks)
{
    if (!openGl())
        return;
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "needs xdotool for real input (scripts/setup installs it)";
    const auto input = [&](const QStringList& args) {
        QProcess run;
        run.start(xdotool, args);
        return run.waitForFinished(10000) && run.exitCode() == 0;
    };
    fill((QByteArray(kBars) + "OPTIONS\n").constData());
    QWindow* g = graph();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(waitFor([&] { return g->isExposed(); }));
    const auto openedMenu = [&](int command) {
        QMenu* menu = nullptr;
        waitFor([&] {
            menu = control->openMenu();
            return menu && menu->objectName() == QStringLiteral("chartMenu%1").arg(command, 0, 16);
        });
        return menu && menu->objectName() == QStringLiteral("chartMenu%1").arg(command, 0, 16) ? menu : nullptr;
    };
    const QPoint at = g->mapToGlobal(QPoint(60, 50));
    const auto rightClick = [&]() -> QMenu* {
        if (!input({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("3")}))
            return nullptr;
        QMenu* menu = nullptr;
        waitFor([&] { return (menu = control->openMenu()) != nullptr && menu->objectName() == QLatin1String("chartContextMenu"); });
        return menu && QTest::qWaitForWindowExposed(menu) ? menu : nullptr;
    };

    // The keys: the first entry, the chart's types.
    QMenu* menu = rightClick();
    ASSERT_NE(menu, nullptr) << "a real right click on the 3D view opens the chart's menu";
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_LE((menu->pos() - at).manhattanLength(), 2) << "the menu opens at the click";
    ASSERT_TRUE(input({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QMenu* types = openedMenu(s3ChartCommand::Gallery);
    ASSERT_NE(types, nullptr) << "Down and Return chose the first entry";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(types));
    ASSERT_TRUE(input({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return control->openMenu() == nullptr; })) << "Escape closes the menu";

    // The mouse: the second entry, the colours.
    menu = rightClick();
    ASSERT_NE(menu, nullptr) << "and does so again";
    const QPoint entry = menu->mapToGlobal(menu->actionGeometry(menu->actions().at(1)).center());
    ASSERT_TRUE(input({QStringLiteral("mousemove"), QString::number(entry.x()), QString::number(entry.y()), QStringLiteral("click"),
                       QStringLiteral("1")}));
    QMenu* colours = openedMenu(s3ChartCommand::Color);
    ASSERT_NE(colours, nullptr) << "a click chose the second entry";
    picture(QStringLiteral("chart-3d-colour-menu"));
    colours->close();
    // As above: the OpenGL driver's blocks are checked while it is loaded.
    checkLeaksWhileTheEngineLives();
}

// Each choice the chart's tool bar and menus offer changes what the chart
// shows, the bars drawn flat and the bars in 3D, and its labels stay, in the
// window's size of letters: the types, a colour by keys and by a click, 3D,
// clusters, the display and the options. A choice that cannot change what the
// chart shows is not offered (grey), and the 3D button is pressed just while
// the chart shows in 3D: lines, say, are flat.
TEST_P(ChartPane, EachChoiceOfItsMenusChangesWhatTheChartShowsAndItsLabelsStay)
{
    if (!openGl())
        return;
    using namespace s3ChartCommand;
    enum How { Button,
               Menu,
               Context,
               Keys };
    const struct
    {
        const char* name;
        How how;
        int command, entry;
        bool inFlat, inDeep; // offered with the bars flat, in 3D
    } choices[] = {
        {"lines", Menu, Gallery, 4686, true, true},
        {"curve", Menu, Gallery, 4688, true, true},
        {"area", Menu, Gallery, 4689, true, true},
        {"steps", Menu, Gallery, 4690, true, true},
        {"scatter", Menu, Gallery, 4691, true, true},
        {"pie", Menu, Gallery, 4692, true, true},
        {"doughnut", Menu, Gallery, 4693, true, true},
        {"radar", Menu, Gallery, 4694, true, true},
        {"pareto", Menu, Gallery, 4695, true, true},
        {"colour-keys", Keys, Color, 3, true, true},
        {"colour-click", Menu, Color, 5, true, true},
        {"3d", Button, ThreeDButton, 0, true, true},
        {"clusters", Button, Cluster, 0, false, true},
        {"series-legend", Menu, Tools, 4679, true, true},
        {"point-legend", Menu, Tools, 4680, true, true},
        {"values", Menu, Tools, 4681, true, false},
        {"grid-lines", Menu, Tools, 4682, true, true},
        {"bands", Menu, Tools, 4683, true, true},
        {"shadow", Menu, Tools, 4684, true, true},
        {"options-3d", Context, Options, 4672, true, true},
        {"options-clusters", Context, Options, 4673, false, true},
        {"options-horizontal", Context, Options, 4685, true, true},
    };
    // The entry of an open menu: by its text, or below 100 by its place.
    const auto entryOf = [](QMenu* menu, int entry) -> QAction* {
        const QList<QAction*> actions = menu ? menu->actions() : QList<QAction*>();
        for (int i = 0; i < actions.size(); ++i)
            if (entry < 100 ? i == entry : actions[i]->text() == s3GetMessageText(entry))
                return actions[i];
        return nullptr;
    };
    const s3String languageBefore = s3CurrentLanguage();
    for (const char* language : {"E", "D"}) {
        ASSERT_TRUE(s3SetLanguage(s3String(language), s3String()));
        for (const bool deep : {false, true}) {
            const QByteArray file = QByteArray(kBars) + "TITLECHART;Aufträge\nTITLEY;Stück\nOPTIONS\n" + (deep ? "3D;YES\n" : "3D;NO\n");
            for (const auto& choice : choices) {
                const QString name = QStringLiteral("%1 %2 %3").arg(QLatin1String(language), deep ? "3D" : "flat", QLatin1String(choice.name));
                SCOPED_TRACE(name.toStdString());
                newChart();
                fill(file.constData());
                settle();
                ASSERT_EQ(graph() != nullptr, deep) << "the bars stand as the file says";
                EXPECT_EQ(shownTitle(), QStringLiteral("Aufträge")) << "the title shows, flat and in 3D";
                const QStringList before = drawn();
                const int ink = threeDLabelInk();
                bool offered = false;
                switch (choice.how) {
                case Button:
                    offered = button(choice.command)->isEnabled();
                    if (offered)
                        QTest::mouseClick(button(choice.command), Qt::LeftButton);
                    break;
                case Menu:
                case Keys: {
                    click(choice.command);
                    QMenu* menu = control->openMenu();
                    ASSERT_NE(menu, nullptr);
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                    QAction* action = entryOf(menu, choice.entry);
                    ASSERT_NE(action, nullptr);
                    offered = action->isEnabled();
                    if (!offered)
                        menu->close();
                    else if (choice.how == Menu)
                        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    else {
                        // The keys: down to the entry, then Return.
                        for (int i = 0; i <= choice.entry; ++i)
                            QTest::keyClick(menu, Qt::Key_Down);
                        ASSERT_EQ(menu->activeAction(), action);
                        QTest::keyClick(menu, Qt::Key_Return);
                    }
                    break;
                }
                case Context: {
                    // The 3D view's right click opens the menu the 2D chart's opens.
                    if (QWindow* g = graph()) {
                        QTest::mouseClick(g, Qt::RightButton, Qt::NoModifier, QPoint(60, 50));
                        QCoreApplication::sendPostedEvents();
                    } else {
                        QTest::mouseClick(viewport(), Qt::RightButton, Qt::NoModifier, QPoint(40, 40));
                    }
                    QMenu* context = control->openMenu();
                    ASSERT_NE(context, nullptr);
                    pick(context, choice.command == Options ? 4677 : 4670);
                    QMenu* menu = menuAfter(context);
                    ASSERT_NE(menu, nullptr);
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                    QAction* action = entryOf(menu, choice.entry);
                    ASSERT_NE(action, nullptr);
                    offered = action->isEnabled();
                    if (offered)
                        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    else
                        menu->close();
                    break;
                }
                }
                settle();
                EXPECT_EQ(offered, deep ? choice.inDeep : choice.inFlat) << "offered";
                if (offered) {
                    EXPECT_NE(drawn(), before) << "the choice changes what the chart shows";
                    screenshot(frame, QStringLiteral("chart-choice-%1-%2-%3-%4.png")
                                          .arg(deep ? "3d" : "flat", QLatin1String(choice.name), QString::fromStdString(lookName(GetParam())),
                                               QLatin1String(language))
                                          .toLatin1());
                }
                expectLabelsShow(QStringList(drawn()).join(QLatin1Char('\n')));
                if (deep && graph() != nullptr) {
                    EXPECT_GE(threeDLabelInk(), ink / 2) << "the 3D view's labels stay (" << ink << " pixels before)";
                }
                // The 3D button is pressed while the chart shows in 3D, not otherwise.
                EXPECT_EQ(control->buttonAction(ThreeDButton)->isChecked(), graph() != nullptr);
            }
        }
    }
    s3SetLanguage(languageBefore, s3String());
    checkLeaksWhileTheEngineLives();
}
