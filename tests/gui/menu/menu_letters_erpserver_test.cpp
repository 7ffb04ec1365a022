// Every menu the client builds gives each of its entries a letter of its own,
// in German and in English: the menu bars of the command overview and of the
// windows of the client's and the demo's layouts, the standard context menus
// of their fields, tables and trees, and the chart's menus. A letter shared by
// two entries only selects, so the clerk's key would choose nothing.
#include "../overview_support.h"
#include "../letters_support.h"
#include "generator_support.h"
#include "grid_library.h"

#include "event/s3inputhandlerbase.h"
#include "layout/s3layoutsource.h"
#include "dialog/s3calendardialog.h"
#include "dialog/s3listboxdialog.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "menu/s3menu.h"
#include "menu/s3popupmenu.h"
#include "model/dialog/screensearcheventmodel.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3pushbutton.h"
#include "widget/label/s3statictext.h"
#include "widget/notebook/s3notebook.h"
#include "widget/table/s3table.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3systemqueries.h>

#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>

namespace {

using letters::clashes;
using letters::windowLetterClashes;

// The clashes in the window menu of a frame: the menu bar and every menu below it.
QStringList windowMenuClashes(s3DocWindow* frame, const QString& where)
{
    QStringList found;
    s3Menu* top = frame ? frame->windowMenu() : nullptr;
    if (top == nullptr)
        return found;
    QList<s3Menu*> menus{top};
    menus += top->findChildren<s3Menu*>();
    for (s3Menu* menu : menus) {
        QStringList entries;
        for (int i = 0; i < menu->itemCount(); ++i)
            if (!menu->isSeparatorAt(i))
                entries << menu->itemText(i);
        const QString name = menu == top ? QStringLiteral("the menu bar") : menu->title();
        found += clashes(where + QStringLiteral(" > ") + name, entries, false);
    }
    return found;
}

// The clashes of a shown popup menu and its submenus; grey entries have no letter.
QStringList shownMenuClashes(QMenu* menu, const QString& where)
{
    QStringList entries;
    QStringList found;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || (!action->isEnabled() && !action->menu()))
            continue;
        entries << action->text();
        if (action->menu())
            found += shownMenuClashes(action->menu(), where + QStringLiteral(" > ") + action->text());
    }
    return clashes(where, entries, false) + found;
}

// The clashes of the standard context menu of every widget of the frame, as
// the menu shows; a table shows the menu of its first cell.
QStringList contextMenuClashes(s3DocWindow* frame, const QString& where)
{
    QStringList found;
    QSet<QString> seen;
    // Showing menus and filling tables makes and drops objects of their own.
    QList<QPointer<QObject>> objects;
    for (QObject* object : frame->qObject()->findChildren<QObject*>())
        objects.append(object);
    for (const QPointer<QObject>& object : objects) {
        s3IWidget* widget = object ? s3IWidgetOf(object) : nullptr;
        s3InputHandlerBase* handler = widget ? widget->inputHandler() : nullptr;
        if (handler == nullptr)
            continue;
        if (s3Table* table = widget->toTable(); table && table->columnCount() > 0) {
            if (table->rowCount() == 0)
                table->appendRows(1);
            table->setCurrentCell(0, table->firstFocusColumn());
        }
        s3ContextMenu menu(widget, s3String());
        handler->initContextMenu(&menu);
        if (menu.items().isEmpty())
            continue;
        QStringList shown;
        s3PopupMenu::setShowHook([&](QMenu* root) {
            shown = shownMenuClashes(root, where + QStringLiteral(" > context menu of ") + object->objectName());
            root->close();
        });
        s3String chosen;
        menu.exec(QPoint(0, 0), chosen);
        s3PopupMenu::setShowHook(nullptr);
        for (const QString& clash : shown)
            if (!seen.contains(clash)) {
                seen.insert(clash);
                found << clash;
            }
    }
    return found;
}

// The language of each layout folder: the German files in it, the English ones in its "E".
QString languageOf(const QString& path)
{
    return path.contains(QLatin1String("/E/")) ? QStringLiteral("E") : QStringLiteral("D");
}

class MenuLetters : public OverviewServerTest
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, MenuLetters, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "native" : "Qt"; });

} // namespace

// The overview of a session in the language, its menus' clashes.
QStringList overviewClashes(commandOverviewEventModel* overview, const char* language)
{
    s3DocWindow* frame = overview ? overview->aktFrame() : nullptr;
    if (frame == nullptr)
        return {QStringLiteral("no command overview")};
    const QString where = QStringLiteral("command overview (%1)").arg(QLatin1String(language));
    return windowMenuClashes(frame, where) + contextMenuClashes(frame, where);
}

TEST_P(MenuLetters, AreUniqueInTheCommandOverviewsMenusInGerman)
{
    const QStringList found = overviewClashes(logIn({QStringLiteral("D")}), "D");
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}

TEST_P(MenuLetters, AreUniqueInTheCommandOverviewsMenusInEnglish)
{
    ASSERT_TRUE(s3SetLanguage(s3String("E"), s3String()));
    const QStringList found = overviewClashes(logIn({QStringLiteral("E")}), "E");
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}

namespace {

// Every window of the client's and the demo's layout files, built in the look,
// each file in its folder's language; `check` gives each window's clashes.
// The number of windows built.
int layoutWindowClashes(bool native, const std::function<QStringList(s3DocWindow*, const QString&)>& check,
                        QStringList* found)
{
    int windows = 0;
    s3InitClientLayoutResources();
    for (const QString& folder : {QStringLiteral(":/layouts"), sourcePath("data/client/w32lay"), sourcePath("data/demo/client"),
                                  sourcePath("data/demo/w32lay")}) {
        QDirIterator files(folder, {QStringLiteral("*.lay")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The developers' test output window keeps the texts its description gives it.
            if (path == QLatin1String(":/layouts/testoutput.lay"))
                continue;
            s3SetLanguage(s3String(languageOf(path)), s3String());
            const s3LayoutSource source = s3LayoutSource::load(s3String(path));
            if (source.fileError()) {
                *found << path + QStringLiteral(": not read");
                continue;
            }
            maskParser parser(source.text(), false);
            s3LayoutElement document;
            if (!parser.readLayout(document)) {
                *found << path + QStringLiteral(": ") + parser.errorText();
                continue;
            }
            // The window menu comes with a controller, which goes with the last of the
            // layout's windows; the generator deletes them all when it goes.
            s3LayoutGenerator generator(new RecordingModel, native);
            if (!generator.buildFrames(document)) {
                *found << path + QStringLiteral(": ") + generator.errorText();
                continue;
            }
            const QString file = path.startsWith(QLatin1Char(':')) ? path : QDir(sourcePath("data")).relativeFilePath(path);
            for (s3DocWindow* frame : generator.frames()) {
                ++windows;
                *found += check(frame, file + QStringLiteral(" (") + frame->name() + QLatin1Char(')'));
            }
        }
    }
    return windows;
}

class WindowLetters : public ::testing::TestWithParam<Look>
{
};

INSTANTIATE_TEST_SUITE_P(BothLooks, WindowLetters, ::testing::Values(Look::Qt, Look::Native), lookParamName);

} // namespace

TEST(MenuLettersOfLayouts, AreUniqueInEveryWindowOfTheClientsAndTheDemosLayouts)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String languageBefore = s3CurrentLanguage();
    QStringList found;
    const int windows = layoutWindowClashes(
        false, [](s3DocWindow* frame, const QString& where) { return windowMenuClashes(frame, where) + contextMenuClashes(frame, where); },
        &found);
    s3SetLanguage(languageBefore, s3String());
    s3UnloadMessageDictionary();
    EXPECT_GE(windows, 10) << "the layouts were found";
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}

// The menu bar's letters and the controls' letters together: in every window
// of the layouts and in every built-in dialog, German and English.
TEST_P(WindowLetters, OpenOneThingEachInEveryWindowOfTheLayoutsAndEveryBuiltInDialog)
{
    const bool native = GetParam() == Look::Native;
    // The program's Qt look draws the captions' letters (its style words set 490 with 491).
    TestFlagsScope flags(native ? std::initializer_list<int>{} : std::initializer_list<int>{490, 491});
    ControlClasses classes;
    std::unique_ptr<GridLibrary> grid;
    if (native) {
        grid = std::make_unique<GridLibrary>();
        ASSERT_TRUE(grid->loaded());
    }
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String languageBefore = s3CurrentLanguage();
    QStringList found;
    const int windows = layoutWindowClashes(native, windowLetterClashes, &found);
    EXPECT_GE(windows, 10) << "the layouts were found";

    for (const char* language : {"D", "E"}) {
        s3SetLanguage(s3String(language), s3String());
        const QString in = QStringLiteral(" (%1)").arg(QLatin1String(language));
        QList<QPair<QString, QPointer<QObject>>> dialogs;
        const auto add = [&](const QString& name, s3DocWindow* frame) {
            if (frame == nullptr)
                found << name + in + QStringLiteral(": not built");
            else
                dialogs.append({name, QPointer<QObject>(frame->qObject())});
        };
        for (int set = 0; set <= 6; ++set)
            add(QStringLiteral("message box of button set %1").arg(set),
                s3MessageBox(nullptr, s3Literal("box"), s3Literal("Title"), s3Literal("Text"), set, s3IconForButtonSet(set), false));
        add(QStringLiteral("list dialog"),
            s3ListBoxDialog(nullptr, s3Literal("list"), s3Literal("Title"), {QStringLiteral("Heading")}, {QStringLiteral("-")},
                            {s3ListBoxDialogRow{{QStringLiteral("Row")}, false, false}}, true, false, -1, false, nullptr));
        add(QStringLiteral("read-string dialog"),
            s3ReadStringDialog(nullptr, s3Literal("read"), s3Literal("Title"), s3Literal("Prompt"), s3String(), 1, 0, 20, true,
                               false, false, false, false, nullptr));
        add(QStringLiteral("calendar"), s3CalendarDialog(nullptr, s3Literal("calendar"), s3Literal("Title"), s3String(), false, nullptr));
        for (const bool exchange : {false, true})
            add(QStringLiteral("screen search, exchange %1").arg(exchange), s3ShowScreenSearchDialog(nullptr, s3ScreenSearchSettings(), exchange, 0, false));
        QPointer<guiloginEventModel> login = new guiloginEventModel(QStringList{QString::fromLatin1(language)}, s3String(), s3String());
        login->setQuitOnDelete(false);
        add(QStringLiteral("login window"), login->loginWindow());
        for (const auto& [name, object] : dialogs) {
            if (s3DocWindow* frame = object ? s3IWidget::toDocWindow(s3IWidgetOf(object.data())) : nullptr) {
                found += windowLetterClashes(frame, name + in);
                delete frame;
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    s3SetLanguage(languageBefore, s3String());
    s3UnloadMessageDictionary();
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}
