// The demo server's sales chart against the stand-in server with its SQLite
// records: the screen opens with the orders by month drawn from the chart
// data file the server sends, and a bar dragged to a new height reaches the
// server as the chart's change text.
#include "record_screen_support.h"

#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"

#include <QMouseEvent>
#include <QTest>
#include <QtCharts/QChartView>

namespace {

class SalesChart : public RecordScreenTest
{
protected:
    std::shared_ptr<erpShared> shared() { return m_shared; }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, SalesChart, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(SalesChart, TheOrdersByMonthShowAndADraggedBarReachesTheServer)
{
    QVector<erpDatabase::Month> months;
    ASSERT_TRUE(records().ordersByMonth(&months));
    ASSERT_GE(months.size(), 12);
    months = months.mid(months.size() - 12); // the last twelve show
    Session* session = nullptr;
    dbEventModel* screen = open("UMSATZ", &session);
    ASSERT_NE(screen, nullptr);
    auto* chart = dynamic_cast<s3Chart*>(field(screen, "umsatzChart"));
    ASSERT_NE(chart, nullptr);
    s3ChartControl* control = chart->chartControl();
    ASSERT_TRUE(waitFor([&] { return control->data().typeName == QLatin1String("BAR"); }));
    ASSERT_EQ(control->pointCount(), months.size());
    for (int m = 0; m < months.size(); ++m)
        EXPECT_NEAR(control->value(0, m), months[m].cents / 100000.0, 0.051) << months[m].month.toStdString();
    EXPECT_EQ(control->data().axisX.labels.value(0), months[0].month.mid(5, 2) + "/" + months[0].month.mid(2, 2));
    screenshot(screen->aktFrame(), GetParam() == Look::Qt ? "chart-sales.qt.png" : "chart-sales.native.png");

    // The first month's bar, taken a little below its top and pulled up.
    QWidget* viewport = control->widget()->findChild<QtCharts::QChartView*>()->viewport();
    const double old = control->value(0, 0);
    QPoint top;
    ASSERT_TRUE(control->valueToPixel(0, old, &top));
    const QPoint from = top + QPoint(0, 4);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    for (const QPoint& at : {from - QPoint(0, 20), from - QPoint(0, 40)}) {
        // A move with the left button held (QTest's move carries no buttons).
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 40));
    ASSERT_TRUE(waitFor([&] { return !shared()->chartChanges().isEmpty(); }));
    const QStringList fields = shared()->chartChanges().first().split(';');
    ASSERT_EQ(fields.size(), 4) << shared()->chartChanges().first().toStdString();
    EXPECT_EQ(fields.mid(0, 3), QStringList({months[0].month, "umsatz", QString::number(old, 'g', 6)}));
    EXPECT_GT(fields[3].toDouble(), old);
    EXPECT_EQ(QString(chart->changeText()), shared()->chartChanges().first());

    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameEventsOn(); }));
    ASSERT_TRUE(click(screen, "FileAbort"));
    EXPECT_TRUE(commandDone(session)) << "closing the chart ends the command";
}
