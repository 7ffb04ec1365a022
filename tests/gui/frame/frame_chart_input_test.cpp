// The chart pane's input in both looks: its keys and clicks follow the pane
// rules (Tab steps on, Return and Escape reach the screen; while the window
// waits for the server they wait as well and are carried out once after the
// answer), and a dragged point reaches the screen as ChartChanged with the
// change text as the pane's value, also while the window waits.
#include "frame_support.h"

#include "widget/chart/s3chart.h"
#include "widget/chart/s3inputhandlerchart.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A field, the chart and a field below it; the screen keeps the value text
// each event carries.
class ChartInput : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        model = new RecordingModel;
        model->onEvent = [this](s3Event& event) { texts << event.fieldText(); };
        frame = makeBoundFrame(GetParam(), model, QRect(100, 100, 420, 320));
        before = form.field(GetParam(), frame, "Vorher", QRect(10, 10, 150, 24));
        chart = new s3Chart(frame, QRect(10, 40, 300, 160));
        chart->setChildInfo(*form.info(model, "Umsatz"));
        // The chart control takes the keys of a real chart; this pane has none
        // yet, so it takes them itself.
        chart->setFocusPolicy(Qt::StrongFocus);
        chart->show();
        after = form.field(GetParam(), frame, "Nachher", QRect(10, 210, 150, 24));
        frame->invalidateDialogControl();
    }
    void TearDown() override { delete frame; }

    bool focusOn(s3IWidget* w)
    {
        return waitFor([&] { return w->hasFocus() && frame->newFocus() == w; }, 3000);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(inputWidget(chart), key, modifiers);
    }
    QString log() const { return model->events.join(QLatin1Char(' ')); }

    RecordingModel* model = nullptr;
    QStringList texts;
    s3DocWindow* frame = nullptr;
    FormWidgets form;
    s3IWidget* before = nullptr;
    s3Chart* chart = nullptr;
    s3IWidget* after = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, ChartInput, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ChartInput, KeysAndClicksFollowThePaneRulesAndWaitForTheServer)
{
    ASSERT_NE(dynamic_cast<s3InputHandlerChart*>(s3GetInputHandler(chart)), nullptr) << "the pane made its handler";
    frame->requestFocus(chart, Qt::OtherFocusReason);
    ASSERT_TRUE(focusOn(chart));
    model->events.clear();

    press(Qt::Key_Return);
    press(Qt::Key_Escape);
    EXPECT_EQ(model->events, QStringList({"Return:Umsatz", "Escape:Umsatz"}));
    press(Qt::Key_Tab);
    EXPECT_TRUE(focusOn(after));
    QTest::keyClick(inputWidget(after), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(focusOn(chart));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(focusOn(before));
    frame->requestFocus(chart, Qt::OtherFocusReason);
    ASSERT_TRUE(focusOn(chart));

    // While the server answers: the keys and a click on the field below wait,
    // and come once, in order, after the answer.
    frame->stopEvents();
    model->events.clear();
    press(Qt::Key_Return);
    QTest::mouseClick(inputWidget(after), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    press(Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->events.isEmpty()) << log().toStdString();
    EXPECT_EQ(frame->newFocus(), chart);
    frame->startEvents(false);
    EXPECT_TRUE(waitFor([&] { return frame->heldInputCount() == 0 && frame->newFocus() == after; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->events, QStringList({"Return:Umsatz", "KillFocus:Umsatz", "Escape:Nachher"})) << log().toStdString();
}

TEST_P(ChartInput, ADraggedPointReachesTheScreenWithItsChangeTextAlsoWhileTheWindowWaits)
{
    s3InputHandlerBase* handler = s3GetInputHandler(chart);
    ASSERT_NE(handler, nullptr);
    constexpr double none = 1e308;
    struct Drop
    {
        const char* what;
        bool dragging;
        double from, to;
        bool stopped;
        const char* sent; // null: nothing
    } drops[] = {
        {"no drag in progress", false, 10.5, 12.25, false, nullptr},
        {"a moved point", true, 10.5, 12.25, false, ";;10.5;12.25"},
        {"dropped at the same value", true, 12.25, 12.25, false, nullptr},
        {"from a hidden value", true, none, 3, false, nullptr},
        {"onto a hidden value", true, 3, none, false, nullptr},
        {"while the server answers", true, 12.25, 1e-7, true, ";;12.25;1e-07"},
        {"large values in exponent form", true, 1234567, -0.5, false, ";;1.23457e+06;-0.5"},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.what);
        model->events.clear();
        texts.clear();
        if (d.stopped)
            frame->stopEvents();
        chart->setDragging(d.dragging);
        chart->doDrop(0, 2, 0, d.from, 0, 0, d.to);
        if (d.sent) {
            EXPECT_EQ(model->events, QStringList({"ChartChanged:Umsatz"}));
            EXPECT_EQ(texts, QStringList({QString::fromLatin1(d.sent)}));
            EXPECT_EQ(handler->text(), s3String(d.sent)) << "the pane's value is its change text";
        } else {
            EXPECT_TRUE(model->events.isEmpty()) << log().toStdString();
        }
        if (d.stopped)
            frame->startEvents(false);
    }
}
