#pragma once

// The test console as a person uses it: opened in test mode in each look, its
// menu commands chosen with the mouse, its input dialogs answered by typing,
// its text read as it shows; and the windows a test leaves open, closed after it.
#include "testaus/testauseventmodel.h"

#include "../support/dialog_support.h"
#include "frame/s3docwindow.h"
#include "look_fixture.h"
#include "menu/s3menu.h"
#include "../support/testsupport.h"
#include "widget_support.h"

#include <core/s3testflagset.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

inline QPlainTextEdit* editorOf(testausEventModel* console)
{
    return qobject_cast<QPlainTextEdit*>(console->editorWidget()->qWidget());
}

// Waits until the console shows text, and gives all of it. The bound is waitFor's:
// an instrumented build on a busy machine can take several seconds for one line.
inline QString shownText(testausEventModel* console, const QString& waitFor_, int timeoutMs = 30000)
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

// The console command as its menu action fires it.
inline void choose(testausEventModel* console, const char* name)
{
    s3Menu* menu = console->aktFrame()->windowMenu();
    s3Action* action = menu->findAction(s3String(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
}

// Choosing a console command as a person does: a click on the menu's title in
// the console's menu bar, then a click on the item in the menu that opens.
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
        // Two titles may share the letter ("&Datei", "&Debug"): from the menu
        // that opened, the right arrow walks on to the wanted one.
        for (int i = 0; i < bar->actions().size() && !popup->isVisible(); ++i) {
            QWidget* open = QApplication::activePopupWidget();
            if (open == nullptr)
                waitFor([&open] { return (open = QApplication::activePopupWidget()) != nullptr; }, 2000);
            if (open == nullptr || open == popup)
                break;
            QTest::keyClick(open, Qt::Key_Right);
            waitFor([&] { return QApplication::activePopupWidget() != open; }, 2000);
        }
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

// A plain Qt window as a person sees it, where WINVYX_SCREENSHOTS asks for it.
inline void screenshotOf(QWidget* window, const char* name)
{
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    window->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

// The top-level windows that appeared since the snapshot. Deleting them frees
// each once, also where deleting one takes others with it (a chart's menus go
// with its frame); hidden helpers such as tool tips are Qt's own and stay.
class OpenedWindows
{
public:
    void snapshot()
    {
        m_before.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            m_before.insert(w);
    }
    QList<QWidget*> since() const
    {
        QList<QWidget*> opened;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!m_before.contains(w))
                opened << w;
        return opened;
    }
    void deleteAll() const
    {
        QList<QPointer<QWidget>> opened;
        for (QWidget* w : since())
            opened << w;
        // The screens first: a native screen's window goes with its frame.
        for (const QPointer<QWidget>& w : opened)
            if (!w.isNull())
                if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
                    delete frame;
        for (const QPointer<QWidget>& w : opened)
            if (!w.isNull() && w->isVisible())
                delete w.data();
    }

private:
    QSet<QWidget*> m_before;
};

// The console opened in test mode (test flag 400) in the test's look, its
// model kept; after the test the windows it left open go, then the console.
class ConsoleFixture : public LookTest
{
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        if (HasFatalFailure())
            return;
        glob::testFlags()->insert(400);
        ASSERT_NE(s3ShowTestausWindow(true), nullptr);
        m_console = s3TestausConsolePtr().data();
        ASSERT_NE(m_console, nullptr);
        m_opened.snapshot();
    }
    void TearDown() override
    {
        m_opened.deleteAll();
        if (testausEventModel* console = s3TestausConsolePtr().data())
            delete console->aktFrame();
        glob::testFlags()->remove(400);
        LookTest::TearDown();
    }
    std::string picture(const char* stem) const { return std::string(stem) + "-" + lookName(GetParam()) + ".png"; }

    testausEventModel* m_console = nullptr;
    OpenedWindows m_opened;
};
