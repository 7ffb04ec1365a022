#pragma once

// Choosing a console command as a person does: a click on the menu's title in
// the console's menu bar, then a click on the item in the menu that opens.
#include "console_support.h"
#include "testaus/testauseventmodel.h"

#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "testsupport.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

inline void chooseFromMenu(testausEventModel* console, const char* name)
{
    s3DocWindow* frame = console->aktFrame();
    ASSERT_NE(frame, nullptr);
    s3Action* action = frame->windowMenu()->findAction(s3String(name));
    ASSERT_NE(action, nullptr) << name;
    QMenu* popup = nullptr;
    for (QWidget* w : action->associatedWidgets())
        if ((popup = qobject_cast<QMenu*>(w)) != nullptr)
            break;
    ASSERT_NE(popup, nullptr) << name;
    QMenuBar* bar = frame->menuBar();
    ASSERT_NE(bar, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(waitFor([&] { return bar->isVisible() && bar->actionGeometry(popup->menuAction()).width() > 0; }));
    const QRect title = bar->actionGeometry(popup->menuAction());
    if (bar->rect().contains(title)) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
    } else {
        // A title beyond the bar's width: Alt and its mnemonic open the menu.
        QWidget* window = bar->window();
        window->activateWindow();
        ASSERT_TRUE(waitFor([window] { return window->isActiveWindow(); }));
        const QString text = popup->title();
        const int amp = text.indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << name;
        QTest::keyClick(window, text.at(amp + 1).toLower().toLatin1(), Qt::AltModifier);
    }
    ASSERT_TRUE(waitFor([popup] { return popup->isVisible(); })) << name;
    const QRect item = popup->actionGeometry(action);
    if (popup->rect().contains(item)) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, item.center());
    } else {
        // An item below the screen's edge: the arrow keys scroll the menu to it.
        for (int i = 0; i < popup->actions().size() && popup->activeAction() != action; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        ASSERT_EQ(popup->activeAction(), action) << name;
        QTest::keyClick(popup, Qt::Key_Return);
    }
    waitFor([popup] { return !popup->isVisible(); });
}

// The same choice under the name the table, splitter and drag-and-drop tests use.
inline void clickMenuEntry(testausEventModel* console, const char* name) { chooseFromMenu(console, name); }
