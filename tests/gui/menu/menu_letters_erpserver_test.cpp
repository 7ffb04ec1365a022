// Every menu the client builds gives each of its entries a letter of its own,
// in German and in English: the menu bars of the command overview and of the
// windows of the client's and the demo's layouts, the standard context menus
// of their fields, tables and trees, and the chart's menus. A letter shared by
// two entries only selects, so the clerk's key would choose nothing.
#include "../overview_support.h"
#include "generator_support.h"

#include "event/s3inputhandlerbase.h"
#include "layout/s3layoutsource.h"
#include "menu/s3menu.h"
#include "menu/s3popupmenu.h"
#include "widget/table/s3table.h"

#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3systemqueries.h>

#include <QDirIterator>
#include <QMenu>
#include <QPointer>

#include <map>

namespace {

// The letter an entry is chosen with: its marked letter, else (in the popup
// menus, which mark the first letter of an entry without one) the first.
QChar letterOf(const QString& text, bool firstWhenUnmarked)
{
    const s3String entry(text.section(QLatin1Char('\t'), 0, 0));
    const QChar marked = s3GetMnemonic(entry);
    if (!marked.isNull())
        return marked.toCaseFolded();
    return firstWhenUnmarked && !entry.isEmpty() ? entry.at(0).toCaseFolded() : QChar();
}

// "menu: 'a' for X and Y" for each letter two entries share.
QStringList clashes(const QString& menu, const QStringList& entries, bool firstWhenUnmarked)
{
    std::map<QChar, QStringList> byLetter;
    for (const QString& e : entries)
        if (const QChar c = letterOf(e, firstWhenUnmarked); !c.isNull())
            byLetter[c].append(e);
    QStringList found;
    for (const auto& [letter, texts] : byLetter)
        if (texts.size() > 1)
            found << QStringLiteral("%1: '%2' for %3").arg(menu, QString(letter), texts.join(QStringLiteral(", ")));
    return found;
}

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

TEST(MenuLettersOfLayouts, AreUniqueInEveryWindowOfTheClientsAndTheDemosLayouts)
{
    s3String error;
    ASSERT_TRUE(loadBuiltDictionary(&error)) << qPrintable(error);
    const s3String languageBefore = s3CurrentLanguage();
    QStringList found;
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
            ASSERT_FALSE(source.fileError()) << qPrintable(path);
            maskParser parser(source.text(), false);
            s3LayoutElement document;
            if (!parser.readLayout(document)) {
                ADD_FAILURE() << qPrintable(path) << ": " << qPrintable(parser.errorText());
                continue;
            }
            // The window menu comes with a controller, which goes with the last of the
            // layout's windows; the generator deletes them all when it goes.
            s3LayoutGenerator generator(new RecordingModel, false);
            if (!generator.buildFrames(document)) {
                ADD_FAILURE() << qPrintable(path) << ": " << qPrintable(generator.errorText());
                continue;
            }
            const QString file = path.startsWith(QLatin1Char(':')) ? path : QDir(sourcePath("data")).relativeFilePath(path);
            for (s3DocWindow* frame : generator.frames()) {
                ++windows;
                const QString where = file + QStringLiteral(" (") + frame->name() + QLatin1Char(')');
                found += windowMenuClashes(frame, where) + contextMenuClashes(frame, where);
            }
        }
    }
    s3SetLanguage(languageBefore, s3String());
    s3UnloadMessageDictionary();
    EXPECT_GE(windows, 10) << "the layouts were found";
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
}
