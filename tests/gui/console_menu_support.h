#pragma once

// The console's menu as a person uses it: a click on the title in the menu
// bar, then a click on the entry in the popup that opens.
#include "console_support.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

inline void clickMenuEntry(testausEventModel* console, const char* name)
{
    s3Action* action = console->aktFrame()->windowMenu()->findAction(s3String(name));
    ASSERT_NE(action, nullptr) << name;
    auto* window = qobject_cast<QMainWindow*>(console->aktFrame()->qWidget());
    ASSERT_NE(window, nullptr);
    QMenuBar* bar = window->menuBar();
    QAction* title = nullptr;
    for (QAction* top : bar->actions())
        if (top->menu() != nullptr && top->menu()->actions().contains(action))
            title = top;
    ASSERT_NE(title, nullptr) << name;
    // A person widens a window whose menu titles do not all show.
    if (bar->actionGeometry(title).isEmpty() || bar->actionGeometry(title).right() > bar->width())
        window->resize(bar->sizeHint().width() + 40, window->height());
    window->activateWindow();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* popup = title->menu();
    ASSERT_TRUE(waitFor([&] { return popup->isVisible(); })) << name;
    const QRect entry = popup->actionGeometry(action);
    QTest::mouseMove(popup, entry.center());
    QTest::mouseClick(popup, Qt::LeftButton, {}, entry.center());
    ASSERT_TRUE(waitFor([&] { return !popup->isVisible(); })) << name;
}
