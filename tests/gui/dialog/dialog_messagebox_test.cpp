/*
 * Checks the program's message boxes from the name of a button set up to the window on screen. Two
 * plain tests cover the mapping from names to sets and icons, and the mode in which a box is
 * traced as text and no window is made. The MessageBoxLook tests open real boxes once per look,
 * wait until they are exposed, and then measure frame, text and buttons through the helpers
 * boxButtons and inWindow. The session's language and the test flags are shared by the whole
 * process, so whatever a test changes there is put back.
 */
#include "dialog/s3messagebox.h"

#include "frame_support.h"
#include "generator_support.h"
#include "widget/s3windowfunctions.h"
#include "layout/s3layouttext.h"
#include "widget/label/s3messagetext.h"
#include "widget/label/s3statictext.h"
#include "look_fixture.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3recentevents.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QAbstractButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The lookup is exact: a name in lower case, an unlisted one and an empty one all give -1. That
// value is still a valid argument for s3IconForButtonSet, which answers with the information icon,
// as it does for the unused number 7.
TEST(s3MessageBoxTest, ButtonSetsAndTheirIcons)
{
    const struct
    {
        const char* name;
        int set;
        const char* icon;
    } cases[] = {
        {"BU_OK", BU_OK, "IDI_INFORMATION"},
        {"BU_YES_NO", BU_YES_NO, "IDI_QUESTION"},
        {"BU_NO_YES", BU_NO_YES, "IDI_QUESTION"},
        {"BU_YES_NO_CANCEL", BU_YES_NO_CANCEL, "IDI_QUESTION"},
        {"BU_NO_YES_CANCEL", BU_NO_YES_CANCEL, "IDI_QUESTION"},
        {"BU_OK_CANCEL", BU_OK_CANCEL, "IDI_WARNING"},
        {"BU_CANCEL_OK", BU_CANCEL_OK, "IDI_WARNING"},
        {"BU_RETRY_CANCEL", -1, "IDI_INFORMATION"},
        {"bu_ok", -1, "IDI_INFORMATION"},
        {"", -1, "IDI_INFORMATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s3ButtonSetFromName(s3String(c.name)), c.set);
        EXPECT_EQ(s3IconForButtonSet(c.set), s3String(c.icon));
    }
    EXPECT_EQ(s3IconForButtonSet(7), s3String("IDI_INFORMATION"));
}

TEST(s3MessageBoxTest, AutomaticTestModeTracesTheBoxByItsDialogName)
{
    // Static, so that the lambda below can append to it without a capture. It outlives the test
    // body, hence the clear before use when the tests are repeated in one process.
    static QString traced;
    traced.clear();
    // With flag 199 set, both calls below must return null and send their text to the callback.
    // The trace may arrive in several pieces, so they are joined and searched only afterwards.
    glob::testFlags()->insert(199);
    s3TestausProxy::instance()->setCallback([](const s3String& piece, bool) { traced += piece; });
    EXPECT_EQ(s3ErrorBox(nullptr, s3String("APP_KILLTHREAD"), s3String("Verbindung weg"), true), nullptr);
    EXPECT_EQ(s3InfoBox(nullptr, s3String("Hinweis"), s3String("fertig"), true), nullptr);
    // Callback and flag outlive this test. The tests further down need real boxes and would get
    // null pointers if the flag stayed set.
    s3TestausProxy::instance()->setCallback(nullptr);
    glob::testFlags()->remove(199);
    EXPECT_TRUE(traced.contains("s3MessageBox('APP_KILLTHREAD') IDI_WARNING: Verbindung weg")) << traced.toStdString();
    EXPECT_TRUE(traced.contains("s3MessageBox('Hinweis') IDI_INFORMATION: fertig")) << traced.toStdString();
    // The error report's journal names the box too.
    EXPECT_TRUE(s3RecentServicesText().contains("s3MessageBox"));
}

namespace {

// A message box as a clerk meets it, in each look: sized to its text, its
// buttons in the session's language, centred and evenly spaced, a dialog
// frame without minimise and maximise.
class MessageBoxLook : public LookTest
{
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        m_language = s3CurrentLanguage();
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ended the test early, so a language set halfway through the
        // loops does not reach the next test.
        s3SetLanguage(m_language, s3String());
        LookTest::TearDown();
    }
    s3String m_language;
    ProgramStyle m_style;
};

// The buttons of the box, left to right as shown.
std::vector<s3IWidget*> boxButtons(s3DocWindow* box)
{
    // The search goes by object name through all levels of the box. A button the set does not have
    // adds nothing, so one list of names serves every set.
    std::vector<s3IWidget*> buttons;
    for (const char* name : {"ID_OK", "ID_CANCEL", "ID_YES", "ID_NO"})
        for (QObject* object : box->qObject()->findChildren<QObject*>(QString::fromLatin1(name)))
            if (s3IWidget* w = s3IWidgetOf(object))
                buttons.push_back(w);
    // The search yields the buttons in the order of the names above, so they are sorted by
    // position. QWidget::x() counts from the parent, which makes the order comparable only among
    // buttons with the same parent.
    std::sort(buttons.begin(), buttons.end(),
              [](s3IWidget* a, s3IWidget* b) { return shownWidget(a)->x() < shownWidget(b)->x(); });
    return buttons;
}

// The button's rectangle in coordinates of its window, so that it can be set against the window's
// width whatever containers lie between.
QRect inWindow(s3IWidget* button)
{
    const QWidget* w = shownWidget(button);
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

TEST_P(MessageBoxLook, EachButtonSetFitsItsTextAndSpeaksTheSessionsLanguage)
{
    // The ids are those s3LayoutText::buttonText takes: 1 is OK, 2 Cancel, 3 Yes and 4 No. The set
    // noyescancel must therefore show 4, 3, 2 from left to right.
    const struct
    {
        const char* name;
        int set;
        std::vector<int> ids; // left to right
    } sets[] = {{"ok", BU_OK, {1}}, {"yesno", BU_YES_NO, {3, 4}}, {"noyes", BU_NO_YES, {4, 3}}, {"yesnocancel", BU_YES_NO_CANCEL, {3, 4, 2}}, {"noyescancel", BU_NO_YES_CANCEL, {4, 3, 2}}, {"okcancel", BU_OK_CANCEL, {1, 2}}, {"cancelok", BU_CANCEL_OK, {2, 1}}};
    // English comes last on purpose: the check after the loops reads a button text while that
    // language is still set.
    for (const char* language : {"D", "E"}) {
        ASSERT_TRUE(s3SetLanguage(s3String(language), s3String()));
        // Two lines of the commands question, as the command overview asks it.
        const s3String text = s3GetMessageText(3771) + s3Literal("\n\n") + s3GetMessageText(3554) + s3Literal("?");
        for (const auto& s : sets) {
            SCOPED_TRACE(std::string(language) + " " + s.name);
            s3DocWindow* box = s3MessageBox(nullptr, s3String("Frage"), s3String(), text, s.set,
                                            s3IconForButtonSet(s.set), false);
            ASSERT_NE(box, nullptr);
            QWidget* window = shownWidget(box)->window();
            // Sizes and positions are read only once the window is exposed; before that the layout
            // need not be final.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

            // A dialog's frame: title and close, no minimise or maximise.
            const Qt::WindowFlags flags = window->windowFlags();
            EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "the window manager adds nothing of its own";
            EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);

            // The whole text shows without a scroll bar.
            auto* message = dynamic_cast<s3MessageText*>(s3IWidgetOf(box->qObject()->findChild<QObject*>("messageText")));
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->scrollArea() == nullptr || !message->scrollArea()->isVisible())
                << "two lines never scroll";
            const QWidget* shownText = shownWidget(message->staticText());
            const QFontMetrics metrics(shownText->font());
            // The text is wrapped at the width the label really has, so a narrower box demands
            // more height. The 10000 is only room to grow and does not enter the result.
            EXPECT_GE(shownText->height(), metrics.boundingRect(QRect(0, 0, shownText->width(), 10000),
                                                                Qt::TextWordWrap, text)
                                               .height());

            // The buttons in the session's language, centred, evenly spaced.
            const std::vector<s3IWidget*> buttons = boxButtons(box);
            // Must stop the test on a mismatch, since the loop indexes s.ids by the button's
            // position and front() and back() need at least one button.
            ASSERT_EQ(buttons.size(), s.ids.size());
            for (size_t i = 0; i < buttons.size(); ++i) {
                auto* button = qobject_cast<QAbstractButton*>(clickTarget(buttons[i]));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), s3LayoutText::buttonText(s.ids[i]));
            }
            const int left = inWindow(buttons.front()).left();
            // QRect::right() is the last pixel inside, hence the 1. In a window 400 wide, a button
            // at 300 with width 80 ends at 379 and leaves 400 - 1 - 379 = 20 pixels free.
            const int right = window->width() - 1 - inWindow(buttons.back()).right();
            // Within the pixels that the free width's division leaves over.
            const int rounding = int(buttons.size()) + 1;
            EXPECT_NEAR(left, right, rounding) << "centred";
            // Compares the gap before a button with the gap after it, so it runs only for sets of
            // three; one or two buttons have no inner button. Writing i + 1 avoids subtracting
            // from an unsigned size.
            for (size_t i = 1; i + 1 < buttons.size(); ++i)
                EXPECT_NEAR(inWindow(buttons[i]).left() - inWindow(buttons[i - 1]).right(),
                            inWindow(buttons[i + 1]).left() - inWindow(buttons[i]).right(), rounding)
                    << "evenly spaced";
            if (std::string(language) == "E")
                screenshot(box, QStringLiteral("messagebox.%1.%2.png").arg(QLatin1String(s.name), lookName(GetParam())).toLatin1().constData());
            delete box;
        }
    }
    // The English texts are the English buttons.
    EXPECT_EQ(s3LayoutText::buttonText(3), QStringLiteral("&Yes"));
}

TEST_P(MessageBoxLook, ALongTextScrollsOnlyPastWhatTheScreenHolds)
{
    QStringList lines;
    // The lines are short and many, so it is height that runs out: at 15 pixels a line, 200 lines
    // need 3000 pixels.
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("Zeile %1 der Liste offener Posten").arg(i);
    s3DocWindow* box = s3MessageBox(nullptr, s3String("Lang"), s3String(), s3String(lines.join('\n')), BU_OK,
                                    s3Literal("IDI_INFORMATION"), false);
    ASSERT_NE(box, nullptr);
    QWidget* window = shownWidget(box)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame size counts the title bar too, and the available geometry leaves out panels and
    // task bars, so the box must fit with everything around it.
    EXPECT_LE(box->frameSize().height(), work.height());
    auto* message = dynamic_cast<s3MessageText*>(s3IWidgetOf(box->qObject()->findChild<QObject*>("messageText")));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->scrollArea(), nullptr);
    EXPECT_TRUE(message->scrollArea()->isVisible());
    delete box;
}

// A box belongs to the window it speaks for: the window manager keeps it over
// that window and gives it no buttons of a main window; it opens over the
// window, and a second box opens beside the first instead of hiding its text.
TEST_P(MessageBoxLook, ABoxBelongsToItsWindowAndASecondOneLeavesTheFirstReadable)
{
    // The box calls below receive this model and not the window, so a box can reach its owner only
    // through the model that buildLayout was given.
    auto* screen = new RecordingModel;
    QString error;
    s3DocWindow* window = buildLayout(QStringLiteral("DIALOG NAME \"kunde\" TEXT \"Customer\" GRID_LAYOUT 1;\n"
                                                     "EDIT NAME \"name\" DIM 40 1;\nEDIT NAME \"ort\" DIM 40 1;\n"
                                                     "END\n"),
                                      GetParam(), &error, {}, screen);
    ASSERT_NE(window, nullptr) << qPrintable(error);
    window->setFrameGeometry(QRect(60, 60, 640, 420));
    window->show();
    QWidget* owner = shownWidget(window)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));

    s3DocWindow* first = s3ErrorBox(screen, s3String("erste"), s3Literal("The record could not be saved."), false);
    ASSERT_NE(first, nullptr);
    QWidget* firstWindow = shownWidget(first)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(firstWindow));
    // A widget has no window handle until its native window exists, and the next line dereferences
    // it.
    ASSERT_NE(firstWindow->windowHandle(), nullptr);
    EXPECT_EQ(firstWindow->windowHandle()->transientParent(), owner->windowHandle()) << "owned by its window";
    EXPECT_EQ(firstWindow->windowType(), Qt::Dialog) << "a dialog, not a main window";
    EXPECT_FALSE(firstWindow->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        << "no minimise or maximise";
    // Only the centre of the box has to lie within the owner's frame; its edges may reach beyond.
    EXPECT_TRUE(owner->frameGeometry().contains(firstWindow->frameGeometry().center())) << "over its window";
    screenshot(window, GetParam() == Look::Qt ? "messagebox_over_window.qt.png" : "messagebox_over_window.native.png");

    s3DocWindow* second = s3ErrorBox(screen, s3String("zweite"), s3Literal("The window could not be opened."), false);
    ASSERT_NE(second, nullptr);
    QWidget* secondWindow = shownWidget(second)->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(secondWindow));
    // Set apart by about a caption height (a window manager may shift a frame by a few pixels).
    const int step = qMax(2, s3GetCaptionHeight()) / 2;
    const QPoint a = firstWindow->frameGeometry().topLeft();
    const QPoint b = secondWindow->frameGeometry().topLeft();
    EXPECT_TRUE(std::abs(a.x() - b.x()) >= step || std::abs(a.y() - b.y()) >= step)
        << "first at " << a.x() << "," << a.y() << ", second at " << b.x() << "," << b.y();
    // Both error boxes go before the question opens, so the checks on events and title below see
    // the effect of the question alone.
    delete second;
    delete first;

    // A modal box waits for the user, not for the server: no "please wait" in
    // the window's title meanwhile.
    const QString title = owner->windowTitle();
    // The call returns while the question is still open, which lets the test look at the owner in
    // the meantime.
    s3DocWindow* question = s3QuestionBox(screen, s3String("frage"), s3Literal("Save the changes?"), BU_YES_NO);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(waitFor([&] { return shownWidget(question)->window()->isVisible(); }));
    EXPECT_FALSE(window->eventsOn()) << "the window waits for the box";
    EXPECT_EQ(owner->windowTitle(), title);
    EXPECT_FALSE(owner->windowTitle().contains(s3GetMessageText(2542)));
    delete question;
    delete window;
}

// Runs every MessageBoxLook test once per look; lookTestName supplies the suffix that tells the
// two runs apart.
INSTANTIATE_TEST_SUITE_P(BothLooks, MessageBoxLook, ::testing::Values(Look::Qt, Look::Native), lookTestName);
