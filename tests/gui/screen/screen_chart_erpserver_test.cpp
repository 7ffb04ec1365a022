// The demo server's charts against the stand-in server with its SQLite
// records: the sales screen opens with the orders by month drawn from the
// chart data file the server sends, and a bar dragged to a new height reaches
// the server as the chart's change text; an order row's zoom window shows the
// chart of the row it shows, and the clerk's display choice outlives the
// switch to another row.
#include "record_screen_support.h"
#include "window_manager_support.h"

#include "widget/chart/s3chart.h"
#include "widget/chart/s3chartcontrol.h"

#include "comm/s3connectionlist.h"
#include "menu/s3menu.h"

#include <core/s3systemqueries.h>

#include <platform/qtmenu.h>
#include <platform/winmenu.h>

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChartView>
#include <QToolBar>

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
protected:
    // Opens the order and its first row's chart by a double click on the row,
    // as a person makes it: press, release, the double click, release. With
    // `inTheCorner` the order window goes to the screen's top left corner first.
    dbEventModel* openRowChart(Session** session, s3Chart** chart, bool inTheCorner = false)
    {
        dbEventModel* screen = open("AUFTRAG 50003", session);
        if (screen == nullptr)
            return nullptr;
        if (inTheCorner) {
            s3DocWindow* order = screen->aktFrame();
            const QRect corner(QGuiApplication::primaryScreen()->availableGeometry().topLeft(), order->frameSize());
            order->setFrameGeometry(corner);
            waitFor([&] { return order->screenFrameGeometry().topLeft() == corner.topLeft(); });
        }
        s3Table* table = s3IWidget::toTable(field(screen, "positionen"));
        if (table == nullptr || table->rowCount() < 1)
            return nullptr;
        table->makeCellVisible(s3TableCell(table, 0, 1));
        QWidget* area = cellArea(table);
        const QPoint at = area->mapFromGlobal(table->cellRect(s3TableCell(table, 0, 1)).center());
        QTest::mousePress(area, Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 1);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        if (!waitFor([&] { return screen->isAktFrameZoomWindow() && screen->isAktFrameEventsOn(); }))
            return nullptr;
        *chart = dynamic_cast<s3Chart*>(field(screen, "positionChart"));
        if (*chart == nullptr || !waitFor([&] { return !(*chart)->chartControl()->data().title.isEmpty(); }))
            return nullptr;
        return screen;
    }
    // A field of the order's own window, also while its zoom window shows.
    static s3IWidget* orderField(dbEventModel* screen, const char* name)
    {
        return widgetNamed(screen->findNormalFrame(), QString::fromLatin1(name));
    }
    // The zoom window shows no more and the order takes input again.
    static bool backAtTheOrder(dbEventModel* screen, s3DocWindow* zoom)
    {
        return waitFor([&] { return !zoom->isVisible() && screen->isAktFrameNormalWindow() && screen->isAktFrameEventsOn(); });
    }
};

INSTANTIATE_TEST_SUITE_P(BothLooks, RowChart, ::testing::Values(Look::Qt, Look::Native), recordLookName);

// Whether two rectangles touch along a side, with a common stretch of it.
bool touching(const QRect& a, const QRect& b, int slack)
{
    const bool across = qAbs(a.left() - (b.right() + 1)) <= slack || qAbs(b.left() - (a.right() + 1)) <= slack;
    const bool above = qAbs(a.top() - (b.bottom() + 1)) <= slack || qAbs(b.top() - (a.bottom() + 1)) <= slack;
    return (across && a.top() <= b.bottom() && b.top() <= a.bottom()) || (above && a.left() <= b.right() && b.left() <= a.right());
}

} // namespace

TEST_P(RowChart, EachRowShowsItsOwnChartAndTheClerksDisplayChoiceStays)
{
    erpRecord order;
    ASSERT_TRUE(records().read(erpKind::Order, 50003, &order));
    ASSERT_GE(order.rows.size(), 2);
    Session* session = nullptr;
    s3Chart* chart = nullptr;
    dbEventModel* screen = openRowChart(&session, &chart);
    ASSERT_NE(screen, nullptr);
    s3Table* table = s3IWidget::toTable(orderField(screen, "positionen"));
    ASSERT_EQ(table->rowCount(), order.rows.size());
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
    EXPECT_EQ(control->data().threeD, 0) << "the row's chart says 3D;NO";

    // The clerk switches the grid lines on in the chart's display menu.
    QAction* display = control->buttonAction(s3ChartCommand::Tools);
    ASSERT_NE(display, nullptr);
    QWidget* button = control->toolbar()->widgetForAction(display);
    ASSERT_TRUE(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = control->openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* grid = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == s3GetMessageText(4682))
            grid = action;
    ASSERT_NE(grid, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(grid).center());
    ASSERT_EQ(control->data().gridX, 1);

    // The next row, by the menu's key: its own chart, with the grid still.
    auto key = [&](Qt::Key k) { QTest::keyClick(inputWidget(chart), k); };
    key(Qt::Key_F8);
    ASSERT_TRUE(titled(2)) << control->data().title.toStdString();
    EXPECT_NEAR(control->value(0, 0), cents(1) / 100.0, 0.005);
    EXPECT_NEAR(control->value(0, 1), (total - cents(1)) / 100.0, 0.005);
    EXPECT_EQ(control->data().gridX, 1) << "the clerk's choice holds for the next bar chart";
    // And back: the first row's chart again, not the second's left standing.
    key(Qt::Key_F7);
    ASSERT_TRUE(titled(1)) << control->data().title.toStdString();
    EXPECT_NEAR(control->value(0, 0), cents(0) / 100.0, 0.005);
    EXPECT_EQ(control->data().gridX, 1);
}

// The row chart opens beside its order on the screen, flat as its file says,
// with the title the server sends and its labels in letters as high as the
// window's own, in either language: with the order where it opened (in the
// middle, where no side has quite the room, the chart a little smaller), and
// with the order moved into a corner. Under a window manager (the test below
// runs this one again there) the screen has room beside the order.
TEST_P(RowChart, OpensBesideItsOrderWithItsTitleAndReadableLabels)
{
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        Session* session = nullptr;
        s3Chart* chart = nullptr;
        const bool inTheCorner = *language == 'E';
        dbEventModel* screen = openRowChart(&session, &chart, inTheCorner);
        ASSERT_NE(screen, nullptr);
        s3DocWindow* order = screen->findNormalFrame();
        s3DocWindow* zoom = screen->aktFrame();
        ASSERT_TRUE(zoom->isZoomWindow());
        s3ChartControl* control = chart->chartControl();
        EXPECT_EQ(control->data().threeD, 0) << "the row's chart says 3D;NO";
        auto* view = control->widget()->findChild<QtCharts::QChartView*>();
        ASSERT_TRUE(view && view->isVisible()) << "the chart shows flat";
        EXPECT_EQ(view->chart()->title(), control->data().title);
        EXPECT_TRUE(control->data().title.startsWith(QLatin1String(*language == 'D' ? "Position 1:" : "Row 1:")))
            << qPrintable(control->data().title);
        const double letters = QFontMetricsF(shownWidget(zoom)->font()).capHeight();
        for (QtCharts::QAbstractAxis* axis : view->chart()->axes())
            EXPECT_GE(QFontMetricsF(axis->labelsFont()).capHeight(), 0.95 * letters) << "labels as high as the window's letters";

        // Beside the order: touching one of its sides, on the screen.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (underWindowManager()) {
            ASSERT_TRUE(waitFor([&] { return shownWidget(zoom)->frameGeometry().size() != shownWidget(zoom)->size(); }))
                << "the window manager frames the zoom window";
        }
        // The window manager may move it once more as it frames it: its place
        // once two looks in turn find it there.
        QRect beside = zoom->screenFrameGeometry();
        waitFor([&] {
            const QRect now = zoom->screenFrameGeometry();
            const bool still = now == beside;
            beside = now;
            return still;
        },
                1000);
        const QRect anchor = order->screenFrameGeometry();
        // Room for the chart, or three quarters of it, on a side of the order.
        const QSize layoutSize = beside.size();
        const bool room = 4 * (area.right() - anchor.right()) >= 3 * layoutSize.width() ||
                          4 * (anchor.left() - area.left()) >= 3 * layoutSize.width() ||
                          4 * (area.bottom() - anchor.bottom()) >= 3 * layoutSize.height() ||
                          4 * (anchor.top() - area.top()) >= 3 * layoutSize.height();
        EXPECT_TRUE(area.contains(beside)) << "on the screen";
        if (room) {
            EXPECT_TRUE(touching(beside, anchor, 2) && !beside.intersects(anchor))
                << "the chart at " << beside.x() << "," << beside.y() << " " << beside.width() << "x" << beside.height()
                << ", the order at " << anchor.x() << "," << anchor.y() << " " << anchor.width() << "x" << anchor.height();
        }
        // Both windows drawn, as a person sees them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(zoom)->window()));
        QCoreApplication::processEvents();
        const QRect both = beside.united(anchor).intersected(area);
        const QImage picture = screenArea(both, {shownWidget(order)->window(), shownWidget(zoom)->window()});
        if (!qEnvironmentVariableIsEmpty("WINVYX_SCREENSHOTS"))
            picture.save(QDir(qEnvironmentVariable("WINVYX_SCREENSHOTS"))
                             .filePath(QStringLiteral("order-row-chart.%1.%2.%3%4.png")
                                           .arg(QLatin1String(language), QString::fromStdString(lookName(GetParam())),
                                                inTheCorner ? QStringLiteral("corner") : QStringLiteral("middle"),
                                                underWindowManager() ? QStringLiteral(".openbox") : QString())));
        QWidget* zoomWindow = shownWidget(zoom)->window();
        ASSERT_TRUE(waitFor([&] { return zoomWindow->isActiveWindow(); })) << "the chart's window becomes the active one";
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : zoomWindow, Qt::Key_W, Qt::ControlModifier);
        ASSERT_TRUE(backAtTheOrder(screen, zoom));
        ASSERT_TRUE(click(screen, "FileAbort"));
        ASSERT_TRUE(commandDone(session));
    }
}

// The same under openbox on a display of the test's own, where the screen has
// room beside the order (pictures too, when WINVYX_SCREENSHOTS names a folder).
TEST(RowChartUnderAWindowManager, OpensBesideItsOrder)
{
    if (underWindowManager())
        GTEST_SKIP() << "the run under the window manager itself";
    runUnderWindowManager(QStringLiteral("BothLooks/RowChart.OpensBesideItsOrder*:BothLooks/RowChart.LetsGoOfItsOrder*"), 4);
}

// The row chart holds no window: Ctrl+W closes it as it closes the other
// windows, a click on the order closes it and gives the order the focus, and
// Ctrl+W then closes the order, whose command ends with no connection left
// waiting, so that File > Exit has nothing to ask about it.
TEST_P(RowChart, LetsGoOfItsOrder)
{
    Session* session = nullptr;
    s3Chart* chart = nullptr;
    dbEventModel* screen = openRowChart(&session, &chart);
    ASSERT_NE(screen, nullptr);
    s3DocWindow* order = screen->findNormalFrame();
    s3DocWindow* zoom = screen->aktFrame();
    QWidget* zoomWindow = shownWidget(zoom)->window();
    ASSERT_TRUE(waitFor([&] { return zoomWindow->isActiveWindow(); })) << "the chart's window becomes the active one";

    // Ctrl+W where the focus is in the chart's window.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : zoomWindow, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(backAtTheOrder(screen, zoom)) << "Ctrl+W closes the chart";

    // Opened again, a click on the order's note gives the order the focus.
    chart = nullptr;
    s3Table* table = s3IWidget::toTable(field(screen, "positionen"));
    table->makeCellVisible(s3TableCell(table, 0, 1));
    QWidget* area = cellArea(table);
    const QPoint at = area->mapFromGlobal(table->cellRect(s3TableCell(table, 0, 1)).center());
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return screen->isAktFrameZoomWindow() && screen->isAktFrameEventsOn(); }));
    ASSERT_TRUE(waitFor([&] { return zoomWindow->isActiveWindow(); }));
    QWidget* note = inputWidget(orderField(screen, "NOTIZ"));
    ASSERT_NE(note, nullptr);
    QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(4, note->height() / 2));
    ASSERT_TRUE(backAtTheOrder(screen, zoom)) << "a click on the order closes the chart";
    QWidget* orderWindow = shownWidget(order)->window();
    EXPECT_TRUE(waitFor([&] { return orderWindow->isActiveWindow(); })) << "the order is the active window";
    EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == orderWindow; }))
        << "the focus is in the order";

    // Ctrl+W there closes the order, and its command ends: File > Exit, which
    // asks while a connection besides the first is open, has nothing to ask.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : orderWindow, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(commandDone(session)) << "Ctrl+W closes the order";
    const auto others = [] {
        const int open = s3ConnectionList::openConnectionCount();
        return open > 0 && s3ConnectionList::mainConnection() != nullptr ? open - 1 : open;
    };
    EXPECT_TRUE(waitFor([&] { return others() == 0; })) << others() << " connections besides the first are open";
}

// The chart's tool bar is the chart window's own menu bar: each of its shown
// buttons has a letter of its own, which neither the window's menu bar nor its
// other controls have, in either language, and Alt with it runs the button
// (the display button opens its menu): in the sales window and in the row
// chart's zoom window.
TEST_P(RowChart, TheChartsToolBarHasALetterForEachButton)
{
    for (const char* language : {"D", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(language);
        for (const bool sales : {true, false}) {
            SCOPED_TRACE(sales ? "sales" : "row");
            Session* session = nullptr;
            s3Chart* chart = nullptr;
            dbEventModel* screen = sales ? open("UMSATZ", &session) : openRowChart(&session, &chart);
            ASSERT_NE(screen, nullptr);
            if (sales)
                chart = dynamic_cast<s3Chart*>(field(screen, "umsatzChart"));
            ASSERT_NE(chart, nullptr);
            s3ChartControl* control = chart->chartControl();
            ASSERT_TRUE(waitFor([&] { return control->toolbar()->isVisible(); }));
            s3DocWindow* frame = screen->aktFrame();
            // The letters the window has besides the tool bar's.
            QString taken = frame->windowMenu() ? QString(frame->windowMenu()->mnemonics()).toLower() : QString();
            for (QObject* object : frame->qObject()->findChildren<QObject*>())
                if (s3IWidget* widget = s3IWidgetOf(object); widget && widget != chart && !widget->mnemonic().isNull())
                    taken += widget->mnemonic().toLower();
            QChar display;
            QString letters;
            for (QAction* action : control->toolbar()->actions()) {
                auto* button = qobject_cast<QAbstractButton*>(control->toolbar()->widgetForAction(action));
                if (!button || !button->isVisible())
                    continue;
                const QChar letter = s3GetMnemonic(s3String(button->text())).toLower();
                EXPECT_FALSE(letter.isNull()) << qPrintable(button->text()) << " has a letter";
                if (letter.isNull())
                    continue;
                EXPECT_FALSE(taken.contains(letter)) << qPrintable(button->text()) << ": the window's own";
                EXPECT_FALSE(letters.contains(letter)) << qPrintable(button->text()) << ": another button's";
                letters += letter;
                if (action == control->buttonAction(s3ChartCommand::Tools))
                    display = letter;
            }
            screenshot(frame, QStringLiteral("chart-letters.%1.%2.%3.png")
                                  .arg(sales ? "sales" : "row", QLatin1String(language), QString::fromStdString(lookName(GetParam())))
                                  .toLatin1());
            ASSERT_FALSE(display.isNull());
            QWidget* window = shownWidget(frame)->window();
            ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            // The letter's Alt is no Alt alone: the menu bar does not take the keys after it.
            bool menuBarTookTheKeys = false;
            SetMenuLoopHook([&] {
                menuBarTookTheKeys = true;
                EndMenu();
            });
            // As a person often types it: Alt down, the letter down, Alt up, the letter up.
            const Qt::Key letter = Qt::Key(QChar(display).toUpper().unicode());
            QTest::keyPress(focus, letter, Qt::AltModifier);
            QTest::keyRelease(focus, Qt::Key_Alt);
            QTest::keyRelease(focus, letter);
            ASSERT_TRUE(waitFor([&] { return control->openMenu() != nullptr; })) << "Alt+" << qPrintable(QString(display));
            SetMenuLoopHook({});
            EXPECT_FALSE(menuBarTookTheKeys);
            EXPECT_EQ(control->openMenu()->objectName(), QStringLiteral("chartMenu%1").arg(s3ChartCommand::Tools, 0, 16));
            control->openMenu()->close();
            if (!sales) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_W, Qt::ControlModifier);
                ASSERT_TRUE(backAtTheOrder(screen, frame));
            }
            ASSERT_TRUE(click(screen, "FileAbort"));
            ASSERT_TRUE(commandDone(session));
        }
    }
}
