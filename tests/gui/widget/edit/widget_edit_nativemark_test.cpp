// The mandatory mark of a native single-line field: it shows on the field's
// corner before the field has made its edit control, and stays above the
// control that the focus makes later.
#include "widget_support.h"

#include "../../../support/testsupport.h"

#include "frame/s3docwindow.h"
#include "widget/edit/s3lineeditwin.h"

#include <core/s3color.h>
#include <core/s3themeconfig.h>

#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(EditNativeMark, TheMarkShowsWithoutMakingTheEditControlAndStaysAboveItOnceMade)
{
    ProgramStyle style;
    s3DocWindow* frame = makeFrame(Look::Native, QRect(60, 60, 320, 110));
    s3EditFieldSpec text;
    // A first field that Qt may focus as the window comes up.
    auto* first = new s3LineEditWin(frame, QRect(10, 10, 200, 24), text);
    first->widget()->show();
    auto* marked = new s3LineEditWin(frame, QRect(10, 50, 200, 24), text);
    marked->widget()->setMandatoryIndicatorOnNoteBookPage(true);
    marked->widget()->show();
    QWidget* window = shownWidget(frame)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(0);
    const HWND hwnd = hwndOf(marked->widget());
    QWidget* field = QWidgetFromWindow(hwnd);
    ASSERT_NE(field, nullptr);
    const QColor mark = s3ThemeColor(colorFieldMandatory);
    const auto corner = [&] {
        return window->grab().toImage().pixelColor(field->mapTo(window, field->contentsRect().topLeft() + QPoint(2, 2)));
    };
    EXPECT_EQ(field->findChild<QLineEdit*>(), nullptr) << "the mark made no edit control";
    EXPECT_EQ(corner(), mark);

    SetFocus(hwnd);
    ASSERT_NE(field->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(corner(), mark) << "above the control made later";

    marked->widget()->setMandatoryIndicatorOnNoteBookPage(false);
    EXPECT_NE(corner(), mark);
    delete frame;
}
