// Menu events of a document window: the tool button of the item is kept
// while its event is handled, the help keys name the tool bar under the
// mouse, and a context command reaches the model with the window menu's
// action or, for a name the menu lacks, with just that name.
#include "menu_support.h"

#include "widget/toolbar/s3toolbar.h"

#include <QCursor>

#include <gtest/gtest.h>

namespace {

TEST(MenuEvents, ToolButtonsAndTheToolBarUnderTheMouseGoWithTheMenuEvent)
{
    FormWidgets form; // the records outlive the window's handlers
    MenuWindow w;
    s3Action* save = w.item(w.file, "FileSave", "&Speichern", {"CTRL+S"});
    w.item(w.file, "InfoMaske", "Maskeninfo", {"F11"});
    s3ToolBar* bar = s3AddFrameToolBar(w.frame, 1, Qt::ToolButtonTextUnderIcon, false, false);
    s3String error;
    s3ToolButton* button = s3AddToolBarButton(bar, w.record("FileSave"), s3String("Speichern"), false, s3String(),
                                              s3String("toolbar:button"), s3String(), nullptr, error);
    ASSERT_TRUE(button);
    s3IWidget* field = form.field(Look::Qt, w.frame, "Name", QRect(20, 80, 150, 24));
    w.frame->requestFocus(field, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return field->hasFocus() && button->isVisible(); }));

    // The event of the item knows its button while the model handles it.
    s3ToolButton* seen = nullptr;
    w.model->onEvent = [&](s3Event&) { seen = w.frame->menuToolButton(); };
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return w.model->events.contains(QStringLiteral("Menu:FileSave")); }));
    EXPECT_EQ(seen, button);
    w.frame->triggerMenuAction(s3String("InfoMaske"), false);
    EXPECT_EQ(seen, nullptr) << "an item without button";

    // F11 while the mouse rests on the tool bar asks about the bar.
    s3IWidget* source = nullptr;
    w.model->onEvent = [&](s3Event& e) { source = e.widget(); };
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    QTest::keyClick(field->qWidget(), Qt::Key_F11);
    EXPECT_TRUE(waitFor([&] { return source == bar; })) << s3WidgetTraceName(source).toStdString();
    QCursor::setPos(field->qWidget()->mapToGlobal(QPoint(5, 5)));
    QTest::keyClick(field->qWidget(), Qt::Key_F11);
    EXPECT_TRUE(waitFor([&] { return source == field; })) << "elsewhere it names the focus";

    // Context commands: the menu's action, or a record of just the name.
    w.model->events.clear();
    s3ChildInfo action;
    w.model->onEvent = [&](s3Event& e) { action = e.actionChildInfo(); };
    s3ProcessMenuCommand(field, s3String("FileSave"));
    EXPECT_EQ(action.m_itemId, save->id());
    s3ProcessMenuCommand(field, s3String("Unbekannt"));
    EXPECT_EQ(action.name(), s3String("Unbekannt"));
    EXPECT_EQ(w.model->events, QStringList({"Context:FileSave", "Context:Unbekannt"}));
}

} // namespace
