// The command menu of a screen built from layout text: the commands run so
// far as numbered items 9890 on (at most 100, mnemonics 1 to 9 and 0, then
// none), replaced whole on every menu update, and the repeat item greyed
// while nothing was run.
#include "frame_support.h"
#include "generator_support.h"

#include "layout/s3dialogfactory.h"
#include "menu/s3menu.h"
#include "model/s3eventmodelhistory.h"

#include <core/s3commandhistory.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include <gtest/gtest.h>

namespace {

const char* const kCommandScreen = "FRAME NAME \"cmd\" TEXT \"Kommandos\" GRID_LAYOUT 1;\n"
                                   "MENU NAME \"TOP\";\n"
                                   "  MENU TEXT \"&Kommando\" NAME \"Kommando\";\n"
                                   "    ITEM TEXT \"&Wiederholen\" NAME \"KommandoWiederholen\";\n"
                                   "    HBREAK;\n"
                                   "  END\n"
                                   "END\n"
                                   "STATIC TEXT \"Kommandos\";\n"
                                   "END\n";

// The history items of the menu, as "id text", in id order.
QStringList historyItems(s3Menu* menu)
{
    QStringList out;
    for (s3Action* action : menu->actionsById())
        if (action->id() >= 9890 && action->id() <= 9989)
            out << QStringLiteral("%1 %2").arg(action->id()).arg(action->text());
    return out;
}

void runCommands(int count)
{
    // The history keeps commands only while the user's settings are kept and
    // the user option asks for it.
    s3User::instance()->startSaving();
    glob::userOptions()->useCmdHistory = true;
    s3CommandHistory::instance()->clear();
    // Emptying also drops the limit, which the user options set on loading.
    s3CommandHistory::instance()->setMaxSize(200);
    // Newest first: the last one run is item 1.
    for (int i = count; i >= 1; --i)
        s3CommandHistory::instance()->prepend(s3String("cmd%1").arg(i), s3String("Befehl %1").arg(i), false);
}

class HistoryMenu : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        glob::testFlags()->insert(GetParam() == Look::Native ? 492 : 491);
        model = new s3EventModelHistory;
        s3DialogFactory factory(QString::fromLatin1(kCommandScreen), 0, nullptr);
        frame = factory.createDialog(model);
        ASSERT_NE(frame, nullptr) << factory.errorText().toStdString();
        frame->show();
        ASSERT_EQ(model->aktFrame(), frame);
        ASSERT_NE(frame->windowMenu(), nullptr);
    }
    void TearDown() override
    {
        delete frame;
        s3CommandHistory::instance()->clear();
        s3User::instance()->endSaving();
        glob::userOptions()->useCmdHistory = false;
        glob::testFlags()->remove(491);
        glob::testFlags()->remove(492);
    }
    s3EventModelHistory* model = nullptr;
    s3DocWindow* frame = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, HistoryMenu, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(HistoryMenu, CommandsRunShowAsNumberedItemsReplacedOnEveryUpdate)
{
    s3Menu* menu = frame->windowMenu();
    s3Action* repeat = menu->findAction(s3String("KommandoWiederholen"));
    ASSERT_NE(repeat, nullptr);

    s3CommandHistory::instance()->clear();
    model->updateMenuActions();
    EXPECT_TRUE(historyItems(menu).isEmpty());
    EXPECT_FALSE(repeat->isEnabled()) << "nothing to repeat yet";

    runCommands(120);
    model->updateMenuActions();
    const QStringList items = historyItems(menu);
    ASSERT_EQ(items.size(), 100) << "at most a hundred";
    EXPECT_EQ(model->historyItemCount(), 100);
    struct Row
    {
        int index;
        const char* expected;
    } rows[] = {
        {0, "9890 &1  Befehl 1"},
        {8, "9898 &9  Befehl 9"},
        {9, "9899 &0  Befehl 10"},
        {10, "9900      Befehl 11"},
        {99, "9989      Befehl 100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(items.value(r.index), QString::fromLatin1(r.expected));
    }
    EXPECT_TRUE(repeat->isEnabled());

    // The history shrinks: exactly the new items stand, nothing of the old.
    runCommands(3);
    model->updateMenuActions();
    EXPECT_EQ(historyItems(menu), QStringList({"9890 &1  Befehl 1", "9891 &2  Befehl 2", "9892 &3  Befehl 3"}));
    model->updateMenuActions();
    EXPECT_EQ(historyItems(menu).size(), 3) << "an update without change adds nothing twice";

    // An id past the history is no history command.
    EXPECT_FALSE(model->windowMenuCommand(9895));
}
