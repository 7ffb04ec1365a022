#pragma once

// The test console as a person uses it: its menu commands chosen, its input
// dialogs answered by typing, its text read as it shows.
#include "testaus/testauseventmodel.h"

#include "dialog_support.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "testsupport.h"
#include "widget_support.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

inline QPlainTextEdit* editorOf(testausEventModel* console)
{
    return qobject_cast<QPlainTextEdit*>(console->editorWidget()->qWidget());
}

// Waits until the console shows text, and gives all of it.
inline QString shownText(testausEventModel* console, const QString& waitFor_, int timeoutMs = 5000)
{
    QPlainTextEdit* editor = editorOf(console);
    waitFor([&] { return editor->toPlainText().contains(waitFor_); }, timeoutMs);
    return editor->toPlainText();
}

inline QStringList menuTitles(s3DocWindow* frame)
{
    QStringList titles;
    auto* window = qobject_cast<QMainWindow*>(frame->qWidget());
    for (QAction* action : window->menuBar()->actions())
        titles << action->text();
    return titles;
}

// Types into the input dialog the command opened, replacing its default, and confirms it.
inline void answer(const char* dialogName, const QString& typed)
{
    s3DocWindow* dialog = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (dialog = visibleDialog(QString::fromLatin1(dialogName))) != nullptr; }));
    QObject* field = dialog->qObject()->findChild<QObject*>(QStringLiteral("Edit1"));
    ASSERT_NE(field, nullptr);
    QWidget* input = clickTarget(s3IWidgetOf(field));
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClicks(input, typed);
    ASSERT_TRUE(clickButton(dialog, "ID_OK"));
}

// The console command as a person chooses it from its menu.
inline void choose(testausEventModel* console, const char* name)
{
    s3Menu* menu = console->aktFrame()->windowMenu();
    s3Action* action = menu->findAction(s3String(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}
