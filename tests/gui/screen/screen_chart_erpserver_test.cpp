// The demo server's charts against the stand-in server with its SQLite
// records: the sales screen opens with the orders by month drawn from the
// chart data file the server sends, and a bar dragged to a new height reaches
// the server as the chart's change text; an order row's zoom window shows the
// chart of the row it shows, and the clerk's display choice outlives the
// switch to another row.
#include "record_screen_support.h"

#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"

#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QTest>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChartView>

using namespace erpIds;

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

// At the window's default size every month and each title shows whole, in
// either language: no text the chart draws is cut short.
TEST_P(SalesChart, EveryTitleAndMonthShowsWholeInEitherLanguage)
{
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        Session* session = nullptr;
        dbEventModel* screen = open("UMSATZ", &session);
        ASSERT_NE(screen, nullptr);
        auto* chart = dynamic_cast<s3Chart*>(field(screen, "umsatzChart"));
        ASSERT_NE(chart, nullptr);
        s3ChartControl* control = chart->chartControl();
        ASSERT_TRUE(waitFor([&] { return control->data().typeName == QLatin1String("BAR"); }));
        auto* view = control->widget()->findChild<QtCharts::QChartView*>();
        QtCharts::QChart* drawn = view->chart();
        ASSERT_TRUE(waitFor([&] { return drawn->plotArea().width() > 0; }));
        for (QtCharts::QAbstractAxis* axis : drawn->axes()) {
            const bool horizontal = axis->orientation() == Qt::Horizontal;
            const qreal length = horizontal ? drawn->plotArea().width() : drawn->plotArea().height();
            EXPECT_LE(QFontMetrics(axis->titleFont()).horizontalAdvance(axis->titleText()), length)
                << qPrintable(axis->titleText());
            if (auto* months = qobject_cast<QtCharts::QBarCategoryAxis*>(axis)) {
                int widest = 0;
                for (const QString& label : months->categories())
                    widest = qMax(widest, QFontMetrics(months->labelsFont()).horizontalAdvance(label));
                EXPECT_TRUE(months->labelsAngle() != 0 || widest < length / months->count())
                    << "labels " << widest << " px wide, room " << length / months->count();
            }
        }
        // What the chart drew: a text cut short ends in dots.
        for (QGraphicsItem* item : view->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                if (text->isVisible()) {
                    EXPECT_FALSE(text->toPlainText().endsWith(QLatin1String("...")) ||
                                 text->toPlainText().contains(QChar(0x2026)))
                        << qPrintable(text->toPlainText());
                }
        screenshot(screen->aktFrame(), (std::string("chart-sales.") + language + "." + lookName(GetParam()) + ".png").c_str());
        ASSERT_TRUE(click(screen, "FileAbort"));
        ASSERT_TRUE(commandDone(session));
    }
}

namespace {

// An order's zoom window with the chart of its row.
class RowChart : public TableScreenTest
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, RowChart, ::testing::Values(Look::Qt, Look::Native), recordLookName);

} // namespace

TEST_P(RowChart, EachRowShowsItsOwnChartAndTheClerksDisplayChoiceStays)
{
    erpRecord order;
    ASSERT_TRUE(records().read(erpKind::Order, 50003, &order));
    ASSERT_GE(order.rows.size(), 2);
    Session* session = nullptr;
    dbEventModel* screen = open("AUFTRAG 50003", &session);
    ASSERT_NE(screen, nullptr);
    s3Table* table = s3IWidget::toTable(field(screen, "positionen"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), order.rows.size());

    // A double-click on the first row opens its zoom window with its chart.
    table->makeCellVisible(s3TableCell(table, 0, 1));
    const QRect r = table->cellRect(s3TableCell(table, 0, 1));
    // As a person makes it: press, release, the double click, release.
    QWidget* area = cellArea(table);
    const QPoint at = area->mapFromGlobal(r.center());
    QTest::mousePress(area, Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 1);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameZoomWindow() && screen->isAktFrameEventsOn(); }));
    auto* chart = dynamic_cast<s3Chart*>(field(screen, "positionChart"));
    ASSERT_NE(chart, nullptr);
    s3ChartControl* control = chart->chartControl();
    auto titled = [&](int row) {
        return waitFor([&] {
            return control->data().title.startsWith(QStringLiteral("Position %1:").arg(row)) && screen->isAktFrameEventsOn();
        });
    };
    auto cents = [&](int row) {
        qint64 price = 0;
        erpDatabase::parseCents(order.rows[row].value(RowPrice), &price);
        return order.rows[row].value(RowQuantity).toLongLong() * price;
    };
    qint64 total = 0;
    for (int row = 0; row < order.rows.size(); ++row)
        total += cents(row);
    ASSERT_TRUE(titled(1)) << control->data().title.toStdString();
    ASSERT_GT(cents(0), 0);
    EXPECT_NEAR(control->value(0, 0), cents(0) / 100.0, 0.005);
    EXPECT_NEAR(control->value(0, 1), (total - cents(0)) / 100.0, 0.005);
    EXPECT_EQ(control->data().threeD, 1) << "bars start three-dimensional";
    picture(screen, GetParam() == Look::Qt ? "order-row-chart.qt.png" : "order-row-chart.native.png");

    // The clerk switches the third dimension off in the chart's tool bar.
    QAction* threeD = control->buttonAction(s3ChartCommand::ThreeDButton);
    ASSERT_NE(threeD, nullptr);
    QWidget* button = control->toolbar()->widgetForAction(threeD);
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(control->data().threeD, 0);

    // The next row, by the menu's key: its own chart, still flat.
    auto key = [&](Qt::Key k) { QTest::keyClick(inputWidget(chart), k); };
    key(Qt::Key_F8);
    ASSERT_TRUE(titled(2)) << control->data().title.toStdString();
    EXPECT_NEAR(control->value(0, 0), cents(1) / 100.0, 0.005);
    EXPECT_NEAR(control->value(0, 1), (total - cents(1)) / 100.0, 0.005);
    EXPECT_EQ(control->data().threeD, 0) << "the clerk's choice holds for the next bar chart";
    // And back: the first row's chart again, not the second's left standing.
    key(Qt::Key_F7);
    ASSERT_TRUE(titled(1)) << control->data().title.toStdString();
    EXPECT_NEAR(control->value(0, 0), cents(0) / 100.0, 0.005);
    EXPECT_EQ(control->data().threeD, 0);
}
