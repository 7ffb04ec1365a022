// The calendar pane in both looks: the date as "yyyyMMdd" before and after
// the first show, texts that are no such date, a day the user clicks, the
// month change that keeps the day, and a double click that acts as Return.
#include "frame_support.h"

#include "widget/calendar/s3calendarwin.h"
#include "zapp/s3zapp.h"
#include "zapp/zcontrol.h"

#include "../../../support/testsupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Calendar : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        model = new RecordingModel;
        frame = makeBoundFrame(GetParam(), model, QRect(100, 100, 460, 360));
    }
    void TearDown() override { delete frame; }
    bool native() const { return GetParam() == Look::Native; }
    s3Calendar* makeCalendar()
    {
        s3Calendar* c = native() ? new s3CalendarWin(frame) : new s3Calendar(frame);
        c->setGeometry(QRect(10, 10, 400, 280));
        return c;
    }
    // The Qt calendar that takes a person's clicks in either look.
    QCalendarWidget* shownCalendar(s3Calendar* c)
    {
        if (!native())
            return c->calendar();
        return qobject_cast<QCalendarWidget*>(inputWidget(c->calendar()));
    }
    QPoint dayCell(QCalendarWidget* calendar, int day, QTableView** view)
    {
        *view = calendar->findChild<QTableView*>();
        const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
        int offset = (first.dayOfWeek() - int(calendar->firstDayOfWeek()) + 7) % 7;
        if (offset < 1)
            offset += 7; // the grid always starts with a day of the month before
        const int cell = offset + day - 1;
        const int column = cell % 7 + (calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1);
        const QModelIndex index = (*view)->model()->index(1 + cell / 7, column);
        return (*view)->visualRect(index).center();
    }

    RecordingModel* model = nullptr;
    s3DocWindow* frame = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, Calendar, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(Calendar, DatesAsTextBeforeAndAfterTheFirstShow)
{
    s3Calendar* c = makeCalendar();
    c->setDateText(s3String("20240131"));
    EXPECT_TRUE(c->dateText().isEmpty()) << "no calendar before the first show";
    EXPECT_EQ(c->sizeHint(), QSize(300, 200));
    c->show();
    EXPECT_EQ(c->dateText(), s3String("20240131"));
    EXPECT_GT(c->sizeHint().width(), 2 * c->margin().width());
    for (const char* bad : {"2024-01-3", "20240230", "2024013", "", "abcdefgh", "202401311", "+2401010", " 2401010"}) {
        SCOPED_TRACE(bad);
        c->setDateText(s3String(bad));
        EXPECT_EQ(c->dateText(), s3String("20240131"));
    }
    c->setDateText(s3String("20240229"));
    EXPECT_EQ(c->dateText(), s3String("20240229"));

    s3Calendar* early = makeCalendar();
    early->setDateText(s3String("20240229"));
    early->setDateText(s3String("2024-2-29"));
    EXPECT_FALSE(early->pendingDate().isValid()) << "a bad text clears the pending date";
    early->selectToday();
    early->show();
    EXPECT_EQ(early->dateText(), s3DateToText(QDate::currentDate()));
}

TEST_P(Calendar, TheUsersClickPicksTheDayAndADoubleClickActsAsReturn)
{
    FormWidgets form;
    s3IWidget* ok = form.button(GetParam(), frame, "ok", QRect(10, 300, 80, 26));
    frame->setDialogDefaultButton(ok);
    s3Calendar* c = makeCalendar();
    c->setDateText(s3String("20240315"));
    c->show();
    QCalendarWidget* calendar = shownCalendar(c);
    ASSERT_TRUE(calendar);
    QTableView* view = nullptr;
    const QPoint day20 = dayCell(calendar, 20, &view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, day20);
    EXPECT_EQ(c->dateText(), s3String("20240320"));
    // The image shows the month: the selected day's cell is drawn highlighted.
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_NE(image.pixelColor(day20 + QPoint(-6, -4)), image.pixelColor(dayCell(calendar, 5, &view) + QPoint(-6, -4)));
    if (native())
        return;
    c->setDateText(s3String("20240331"));
    QTest::mouseClick(calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")), Qt::LeftButton);
    EXPECT_EQ(c->dateText(), s3String("20240430")) << "the day follows into the shorter month";
    model->events.clear();
    const QPoint day2 = dayCell(calendar, 2, &view);
    // A person's double click: a click, then the second press as a double click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, day2);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, day2);
    EXPECT_EQ(c->dateText(), s3String("20240402"));
    EXPECT_TRUE(waitFor([&] { return !model->events.isEmpty(); }, 3000));
    EXPECT_TRUE(model->events.join(' ').contains("ok")) << model->events.join(' ').toStdString();
}

// The keys move the day as the system's calendar does in both looks: a day,
// a week, a month, the month's first and last day.
TEST_P(Calendar, KeysMoveTheDay)
{
    s3Calendar* c = makeCalendar();
    c->setDateText(s3String("20240315"));
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    c->setFocus(Qt::OtherFocusReason);
    QWidget* calendar = shownCalendar(c);
    ASSERT_TRUE(waitFor([&] { return calendar->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == calendar; }));
    const struct
    {
        Qt::Key key;
        const char* day;
    } steps[] = {{Qt::Key_Right, "20240316"}, {Qt::Key_Down, "20240323"}, {Qt::Key_Left, "20240322"}, {Qt::Key_Up, "20240315"}, {Qt::Key_PageDown, "20240415"}, {Qt::Key_PageUp, "20240315"}, {Qt::Key_End, "20240331"}, {Qt::Key_Home, "20240301"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.day);
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_TRUE(waitFor([&] { return c->dateText() == s3String(s.day); }, 2000)) << c->dateText().toStdString();
    }
    screenshot(frame, QStringLiteral("calendar.%1.png").arg(lookName(GetParam())).toLatin1().constData());
}
