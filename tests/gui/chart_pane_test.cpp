// The chart pane in both looks with its control: every kind of the chart data
// file draws something a person can see, a point or a Gantt bar dragged with
// the mouse reaches the screen as ChartChanged with its change text, tips come
// from the chart data, and a pane whose control cannot be created answers
// every fill with its message.
#include "frame_support.h"

#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"

#include <QScreen>
#include <QTest>
#include <QtCharts/QChartView>

#include <gtest/gtest.h>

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

struct Kind {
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

class ChartPane : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        model = new RecordingModel;
        model->onEvent = [this](s3Event& event) { texts << event.fieldText(); };
        frame = makeBoundFrame(GetParam(), model, QRect(100, 100, 560, 400));
        chart = new s3Chart(frame, QRect(10, 10, 520, 340));
        chart->setChildInfo(*form.info(model, "Umsatz"));
        chart->show();
        frame->invalidateDialogControl();
        control = chart->chartControl();
    }
    void TearDown() override { delete frame; }

    void fill(const char* file)
    {
        QString error;
        ASSERT_TRUE(chart->fillChartFromFile(QString::fromUtf8(file), 0, error)) << error.toStdString();
        QCoreApplication::processEvents();
    }
    // What the chart shows; under a display from the screen, where the 3D
    // kinds draw with OpenGL beside the widget tree.
    QImage shownPicture() const
    {
        QWidget* shown = control->widget();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return shown->grab().toImage();
        QTest::qWait(400);
        const QRect area(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    QWidget* viewport() const { return control->widget()->findChild<QtCharts::QChartView*>()->viewport(); }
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
    struct Case {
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
    s3ComRegisterClass(s3ChartClassId(), [](QWidget* parent) { return new s3ChartControl(parent); });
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
    EXPECT_EQ(control->data().typeName, "NONE");
    // A failed fill leaves the chart reset.
    ASSERT_TRUE(chart->fillChartFromFile(kLines, 4, error));
    EXPECT_FALSE(chart->fillChartFromFile("CHARTTYPE;LINES\nVALUE;1;FARBE;2", 4, error));
    EXPECT_EQ(control->data().typeName, "NONE");
}
