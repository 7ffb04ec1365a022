// The search dialog of a database screen in both looks, driven by the clerk's
// keys: OK only with a pattern, the scope, the flags and the start row come
// back only on OK, and Escape leaves the screen's settings as they were.
#include "frame_support.h"

#include "model/dialog/screensearcheventmodel.h"

#include "../../../support/testsupport.h"

#include <core/s3messagedictionary.h>

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A database screen as far as its search goes: it reads the dialog's result
// when the dialog ends, as its modal-end handler does.
class SearchingScreen : public RecordingModel
{
public:
    void modalEnd(s3DocWindow* frame) override
    {
        if (frame != nullptr && frame->dialogName() == QLatin1String("screenSearchDialog"))
            if (auto* search = qobject_cast<screenSearchEventModel*>(frame->eventModel())) {
                ended = true;
                accepted = search->result(settings, row);
            }
        RecordingModel::modalEnd(frame);
    }
    bool ended = false;
    bool accepted = false;
    s3ScreenSearchSettings settings;
    int row = -99;
};

class ScreenSearch : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        s3String error;
        ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
        m_look = GetParam() == Look::Native ? 492 : 491;
        glob::testFlags()->insert(m_look);
        screen = new SearchingScreen;
        screenFrame = makeBoundFrame(GetParam(), screen, QRect(100, 100, 640, 480));
    }
    void TearDown() override
    {
        delete dialog.data();
        delete screenFrame;
        glob::testFlags()->remove(m_look);
        s3UnloadMessageDictionary();
    }
    screenSearchEventModel* open(const s3ScreenSearchSettings& settings, bool exchange, int row, bool rowReadOnly)
    {
        dialog = s3ShowScreenSearchDialog(screen, settings, exchange, row, rowReadOnly);
        if (dialog.isNull())
            return nullptr;
        QTest::qWait(50);
        return qobject_cast<screenSearchEventModel*>(dialog->eventModel());
    }
    s3IWidget* child(const char* name)
    {
        for (QObject* o : dialog->qObject()->findChildren<QObject*>(QLatin1String(name)))
            if (s3IWidget* w = s3IWidgetOf(o))
                return w;
        return nullptr;
    }
    // A key to the widget the clerk's keyboard is on in the dialog.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, mods);
        QCoreApplication::processEvents();
    }
    void type(const QString& text)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClicks(target, text);
        QCoreApplication::processEvents();
    }

    int m_look = 0;
    SearchingScreen* screen = nullptr;
    s3DocWindow* screenFrame = nullptr;
    QPointer<s3DocWindow> dialog;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ScreenSearch, ::testing::Values(Look::Qt, Look::Native),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(lookName(info.param)); });

} // namespace

TEST_P(ScreenSearch, OkTakesThePatternTheFlagsAndTheRowTheClerkGave)
{
    s3ScreenSearchSettings settings;
    settings.where = 2;
    screenSearchEventModel* model = open(settings, false, 4, false);
    ASSERT_NE(model, nullptr);
    QPointer<screenSearchEventModel> guard(model);
    EXPECT_EQ(dialog->dialogName(), QStringLiteral("screenSearchDialog"));
    s3IWidget* ok = child("ID_OK");
    s3IWidget* pattern = child("findPattern");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(waitFor([&] { return pattern->hasFocus(); })) << "the clerk types the pattern first";
    EXPECT_FALSE(ok->isEnabled()) << "no pattern, no search";
    EXPECT_EQ(child("findRowNumber")->text(), QStringLiteral("5"));
    type(QStringLiteral("Meier"));
    EXPECT_TRUE(ok->isEnabled());
    // Tab past the buttons on to the scope; Down opens its list, the next
    // scope is chosen with Return; on to whole words, ticked; then Return.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return child("findWhat")->hasFocus(); }));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return child("findWhat")->hasFocus(); })) << "the closed list gives the keys back";
    key(Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return child("findWholeWord")->hasFocus(); }));
    key(Qt::Key_Space);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return child("findRowNumber")->hasFocus(); }));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("12"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return screen->ended; })) << "Return ends the dialog";
    EXPECT_TRUE(screen->accepted);
    EXPECT_EQ(screen->settings.pattern, s3Literal("Meier"));
    EXPECT_EQ(screen->settings.where, 3);
    EXPECT_TRUE(screen->settings.wholeWord);
    EXPECT_FALSE(screen->settings.matchCase);
    EXPECT_EQ(screen->row, 11);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << "the dialog's model goes with its window";
}

TEST_P(ScreenSearch, EscapeLeavesTheScreensSettingsAndTheScopesCanSwapTheirTexts)
{
    const ProgramStyle style; // the program's own drawing, group line included
    s3ScreenSearchSettings settings;
    settings.where = 3;
    settings.pattern = s3Literal("Kunde");
    screenSearchEventModel* model = open(settings, true, 0, true);
    ASSERT_NE(model, nullptr);
    QPointer<screenSearchEventModel> guard(model);
    // Swapped, scope 3 shows the other name's text and 4 the first name's.
    EXPECT_EQ(model->choices().value(3), s3GetMessageText(7498)) << "exchanged texts keep their keys";
    EXPECT_EQ(model->choices().value(4), s3GetMessageText(1791));
    EXPECT_EQ(child("findWhat")->text(), QString(s3GetMessageText(7498))) << "the screen's scope 3 is chosen";
    EXPECT_TRUE(child("ID_OK")->isEnabled()) << "the screen's own pattern is there";
    // A screen without table has no start row: the field shows the first row and takes no keys.
    s3IWidget* row = child("findRowNumber");
    EXPECT_TRUE(row->isReadOnly());
    EXPECT_EQ(row->text(), QStringLiteral("1"));
    row->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return row->hasFocus(); }));
    type(QStringLiteral("7"));
    EXPECT_EQ(row->text(), QStringLiteral("1"));
    s3IWidget* pattern = child("findPattern");
    pattern->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return pattern->hasFocus(); }));
    // With WINVYX_SCREENSHOTS set, the dialog as the clerk first sees it.
    const QString shots = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QWidget* shown = shownWidget(dialog.data());
        shown->grab().save(shots + QStringLiteral("/screenSearchDialog.%1.png").arg(QLatin1String(lookName(GetParam()))));
    }
    type(QStringLiteral("nstamm"));
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return screen->ended; })) << "Escape ends the dialog";
    EXPECT_FALSE(screen->accepted);
    EXPECT_EQ(screen->row, -99) << "nothing handed back";
    EXPECT_TRUE(screen->settings.pattern.isEmpty());
}
