// The editor windows' controller on a window built from layout text, in both
// looks: the right-margin command asks through its dialog, typed by keys, and
// takes only a positive number of at most four digits.
#include "frame_support.h"
#include "generator_support.h"

#include "event/s3event.h"
#include "model/editor/s3editoreventmodel.h"

#include "../../../support/testsupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the margin command from menu event to stored value: the fixture builds a window with one
// editor field, hands it to the model and shows it, and the test then sends the command, types
// into the dialog and reads the margin back. The dialog is a separate top-level window, found by
// its dialog name, so each step waits for it to appear or vanish.
const char kLayout[] = "DIALOG ID 0 NAME \"ftextTest\" TEXT \"Freitext\" GRID_LAYOUT 1;\n"
                       "EDITOR NAME \"TextControl\" DIM 40 6 FILL_BOTH;\n"
                       "END\n";

s3DocWindow* shownDialog(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
            if (frame->isVisible() && frame->dialogName() == QLatin1String(name))
                return frame;
    return nullptr;
}

class EditorModel : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        model = new s3EditorEventModel;
        QString error;
        frame = buildLayout(QString::fromLatin1(kLayout), GetParam(), &error, {}, model);
        ASSERT_NE(frame, nullptr) << qPrintable(error);
        ASSERT_TRUE(model->editorInit());
        frame->show();
    }
    // The QPointer is null if no window was built or it is already gone, and deleting null does
    // nothing.
    void TearDown() override { delete frame.data(); }
    // Hands the frame a menu event carrying the action's name, so no menu has to be opened on
    // screen.
    void menu(const char* action)
    {
        s3ChildInfo item;
        item.m_name = s3String(QString::fromLatin1(action));
        s3Event event(s3EventMenu, frame, item);
        frame->recvEvent(event);
    }

    ControlClasses classes;
    s3EditorEventModel* model = nullptr;
    QPointer<s3DocWindow> frame;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, EditorModel, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(EditorModel, TheMarginDialogTakesOnlyPositiveNumbersOfFourDigits)
{
    // A fifth digit is dropped, so 98765 gives 9876. Zero, a negative number and a word leave the
    // 60 set before.
    const struct
    {
        const char* typed;
        int margin;
    } cases[] = {{"72", 72}, {"1234", 1234}, {"98765", 9876}, {"0", 60}, {"-5", 60}, {"breit", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this reset the 9876 of the third case would still stand when "0" is tried.
        model->setMargin(60);
        ASSERT_TRUE(waitFor([&] { return frame->eventsOn(); }));
        menu("FormatRand");
        s3DocWindow* dialog = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dialog = shownDialog("ftext::formatRand")) != nullptr; }));
        QWidget* input = inputWidget(widgetNamed(dialog, QStringLiteral("Edit1")));
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(widgetNamed(dialog, QStringLiteral("Edit1"))->text(), s3String("60")) << "the margin it has";
        // From the end, six backspaces are more than the two digits of 60 need; the surplus ones
        // find nothing to delete.
        QTest::keyClick(input, Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, QString::fromLatin1(c.typed));
        ASSERT_TRUE(clickNamed(dialog, QStringLiteral("ID_OK")));
        // The margin is read only once the dialog has gone, when its answer has been dealt with.
        ASSERT_TRUE(waitFor([&] { return shownDialog("ftext::formatRand") == nullptr; }));
        EXPECT_EQ(model->margin(), c.margin);
    }
}
