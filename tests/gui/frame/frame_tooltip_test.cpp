// Tips of a native window's fields: the field's input handler relays its
// mouse messages to the window's one tool-tip window, which the first move
// makes and which asks the field for its text when it shows. With
// WINVYX_SCREENSHOTS set, the window and its tip are written there.
#include "frame_support.h"

#include "widget/s3windowclasses.h"
#include "widget/tooltip/s3tooltipwin.h"

#include "../../support/testsupport.h"

#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

TEST(NativeFieldTips, AFieldsTipIsAskedForWhenTheMouseRestsOnIt)
{
    ProgramStyle style;
    // The tool-tip class is one of the common controls the program registers.
    s3RegisterWindowClasses();
    // The window's end takes its model along.
    std::unique_ptr<s3DocWindow> frame(makeBoundFrame(Look::Native, new RecordingModel));
    auto* window = s3IWidget::toDocWindowWin(frame.get());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame.get())->window()));
    FormWidgets form;
    s3IWidget* customer = form.field(Look::Native, frame.get(), "Kunde", QRect(10, 10, 150, 24));
    s3IWidget* article = form.field(Look::Native, frame.get(), "Artikel", QRect(10, 50, 150, 24));
    customer->setTipText(s3String("Kundennummer (Debitor)"));
    article->setTipText(s3String("Artikelnummer"));
    EXPECT_EQ(window->toolTipWindow(), nullptr) << "made on first need";

    struct Case
    {
        s3IWidget* field;
        const char* text;
    } cases[] = {{customer, "Kundennummer (Debitor)"}, {article, "Artikelnummer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QWidget* target = inputWidget(c.field);
        QCursor::setPos(target->mapToGlobal(QPoint(20, 12)));
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 12), QPointF(target->mapToGlobal(QPoint(20, 12))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        ASSERT_NE(window->toolTipWindow(), nullptr);
        EXPECT_TRUE(window->toolTipWindow()->hasTool(c.field, c.field));
        ASSERT_TRUE(waitFor([&] { return window->toolTipWindow()->isVisible() && window->toolTipWindow()->currentTool() == c.field; }));
    }
    const QImage picture = shownWidget(window->toolTipWindow())->grab().toImage();
    EXPECT_GT(picture.width(), 40);
    // With WINVYX_SCREENSHOTS set, the window with its tip for a person to look at.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!dir.isEmpty()) {
        shownWidget(frame.get())->grab().save(dir + QStringLiteral("/native_field_tip_window.png"));
        picture.save(dir + QStringLiteral("/native_field_tip.png"));
    }

    // A click takes the tip away.
    QTest::mouseClick(inputWidget(article), Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    EXPECT_TRUE(waitFor([&] { return !window->toolTipWindow()->isVisible(); }));

    // So does a move or a new size of the window: the tip never stays behind
    // where its field was.
    const struct
    {
        const char* what;
        QPoint shift;
        QSize grow;
    } changes[] = {{"moved", QPoint(40, 30), QSize()}, {"resized", QPoint(), QSize(60, 40)}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        QWidget* target = inputWidget(article);
        QMouseEvent rest(QEvent::MouseMove, QPointF(22, 12), QPointF(target->mapToGlobal(QPoint(22, 12))), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCursor::setPos(target->mapToGlobal(QPoint(22, 12)));
        QApplication::sendEvent(target, &rest);
        ASSERT_TRUE(waitFor([&] { return window->toolTipWindow()->isVisible(); }));
        const QRect before = frame->screenFrameGeometry();
        frame->setFrameGeometry(QRect(before.topLeft() + change.shift, before.size() + change.grow));
        EXPECT_TRUE(waitFor([&] { return !window->toolTipWindow()->isVisible(); }));
    }
    frame.reset();
    s3UnregisterWindowClasses();
}

// In the Qt look a field's tip is Qt's: it goes when its window moves or
// changes its size, as the native tip does.
TEST(QtFieldTips, ATipGoesWhenItsWindowMovesOrChangesItsSize)
{
    for (bool move : {true, false}) {
        SCOPED_TRACE(move ? "moved" : "resized");
        std::unique_ptr<s3DocWindow> frame(makeBoundFrame(Look::Qt, new RecordingModel));
        QWidget* shown = shownWidget(frame.get())->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        QToolTip::showText(shown->mapToGlobal(QPoint(30, 30)), QStringLiteral("Kundennummer (Debitor)"), shown);
        ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
        const QRect before = frame->screenFrameGeometry();
        frame->setFrameGeometry(move ? before.translated(40, 30) : before.adjusted(0, 0, 60, 40));
        EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
    }
}
