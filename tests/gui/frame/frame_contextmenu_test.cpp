// The standard context menu of a widget, in both looks: the groups its
// handler asks for in their fixed order, entries that depend on the window
// menu and the screen, the customisers' block by permission, and a menu
// opened with the mouse whose chosen entry runs (edit actions in the window,
// everything else as a Context event).
#include "menu_support.h"

#include "comm/connection.h"
#include "event/s3contextmenurequest.h"
#include "menu/s3popupmenu.h"
#include "widget/button/s3checkboxwin.h"
#include "widget/button/s3pushbuttondocumentwin.h"
#include "widget/image/s3bitmappanewin.h"
#include "widget/label/s3statictextwin.h"

#include <core/s3messagedictionary.h>
#include <core/s3session.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace {

// An entry field's request: the edit group, the customisers' block with the
// field events, and the screen info.
class EditHandler : public FieldHandler
{
public:
    using FieldHandler::FieldHandler;
    // The opened menu goes through this override, as in the right-click test. The built() helper
    // of the fixture calls doInitContextMenu itself with a request of its own, so the four flags
    // set here have no part in the tests that compare whole entry lists.
    void initContextMenu(s3ContextMenu* menu) override
    {
        s3ContextMenuRequest request;
        request.m_edit = request.m_contextCommands = request.m_fieldEvents = request.m_screenInfo = true;
        doInitContextMenu(menu, request);
    }
    bool isEditReadOnly() const override { return readOnly; }
    // Set by the test before a menu is built and read back through isEditReadOnly(). It stays as
    // it is until the next change, so a test that loops over cases has to set it in every round.
    bool readOnly = false;
};

// The entries as "name" (a disabled one "!name", a checked one "name*"),
// submenus as "[title ... ]".
QString describe(const s3PopupMenu& menu)
{
    QStringList out;
    // A submenu is flat in the item list: "++" opens it and "+-" closes it, and the items between
    // the two belong to it. Separators have no branch of their own; their action name is already
    // "-", so they come out of the last branch like an entry.
    for (const s3PopupMenuItem& item : menu.items()) {
        if (item.actionName == QLatin1String("++"))
            out << QStringLiteral("[");
        else if (item.actionName == QLatin1String("+-"))
            out << QStringLiteral("]");
        else
            out << (item.disabled ? QStringLiteral("!") : QString()) + item.actionName + (item.checked ? QStringLiteral("*") : QString());
    }
    // One blank between the words makes the result comparable as a whole and lets a test split it
    // again into entries. A disabled entry keeps its "!" as part of the word, so "!EditCut" and
    // "EditCut" are two different words.
    return out.join(QLatin1Char(' '));
}

// Fixture for one look per run: a window with a menu, one entry field in it and that field's
// handler. Tests either build a menu without showing it, with built(), or open one with real input
// and watch it through the show hook. TearDown resets the window while form is still alive; left
// to the members' reverse order of destruction, form and the field records in it would go first.
class ContextMenu : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        s3String error;
        // A failed assertion here ends SetUp with window still null. GoogleTest then skips the
        // test body but still runs TearDown, which copes because resetting an empty unique_ptr
        // does nothing.
        ASSERT_TRUE(loadBuiltDictionary(&error)) << error.toStdString();
        window = std::make_unique<MenuWindow>(GetParam());
        // Three entries of the window menu for the context menu to pick from. InfoMaske and
        // HelpFieldExtern turn up in the expected lists, HelpContents in none of the fully
        // compared ones. HelpField is expected although no menu entry is made for it. The F11
        // given here is what the right-click test looks for in the text of the opened menu.
        window->item(window->file, "InfoMaske", "Maskeninfo", {"F11"}, "Was die Maske zeigt");
        window->item(window->file, "HelpContents", "Hilfe", {"F1"});
        window->item(window->file, "HelpFieldExtern", "Externe Hilfe");
        field = form.field<EditHandler>(GetParam(), window->frame, "Name", QRect(20, 40, 200, 24));
        // The cast is unchecked and relies on the field having been made with EditHandler as its
        // handler type just before. Another handler type in that call would make every use of the
        // pointer undefined.
        handler = static_cast<EditHandler*>(field->inputHandler());
    }
    void TearDown() override
    {
        // The hook is static and outlives the test that sets it, while the lambdas set there hold
        // references to the test's local variables. It is taken out first, before the window goes,
        // so that no later menu can call into variables that are gone.
        s3PopupMenu::setShowHook({});
        window.reset();
        s3UnloadMessageDictionary();
    }
    // Builds the menu for exactly the given request and describes it without opening it. The menu
    // is new in every call, so calls do not add up, but the state of the handler, the model and
    // the session carries over from one call to the next.
    QString built(const s3ContextMenuRequest& request)
    {
        s3ContextMenu menu(field, s3String());
        handler->doInitContextMenu(&menu, request);
        return describe(menu);
    }

    std::unique_ptr<MenuWindow> window;
    FormWidgets form;
    s3IWidget* field = nullptr;
    EditHandler* handler = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothLooks, ContextMenu, ::testing::Values(Look::Qt, Look::Native), lookParamName);

TEST_P(ContextMenu, TheRequestsGroupsComeInTheirFixedOrder)
{
    // The screen info stands in front of the field help without a separator, and it is the one
    // part of this string that a flag brings in: without m_screenInfo the remaining entries are
    // still expected.
    const QString help = QStringLiteral("InfoMaske HelpField - HelpFieldExtern");
    struct Case
    {
        const char* what;
        // Sets flags on a freshly constructed request. Whatever a case does not name stays at its
        // default, and the case that sets nothing shows that the default asks for no group.
        std::function<void(s3ContextMenuRequest&)> set;
        bool readOnly;
        // A QString because one case is composed with arg(): its %1 becomes "- " in the native
        // look and nothing in the Qt look. The native list therefore has two separators in a row
        // before TableColOrderResetAll, the Qt list a single one.
        QString expected;
    } cases[] = {
        {"the screen info and the window menu's help", [](s3ContextMenuRequest& r) { r.m_screenInfo = true; }, false, help},
        {"no request: only the help entries", [](s3ContextMenuRequest&) {}, false, QStringLiteral("HelpField - HelpFieldExtern")},
        {"a read-only field greys what would change it",
         [](s3ContextMenuRequest& r) { r.m_edit = r.m_openSelection = true; }, true,
         QStringLiteral("!EditUndo - !EditCut EditCopy !EditPaste !EditDelete - EditSelectAll - !AuswahlOeffnen - HelpField - HelpFieldExtern")},
        // The lock entries' place is kept only in the native look.
        {"a table cell has no select-all; the full edit group wins over the others",
         [](s3ContextMenuRequest& r) { r.m_edit = r.m_editWithoutUndo = r.m_copyOnly = r.m_tableCell = true; }, false,
         QStringLiteral("EditUndo - EditCut EditCopy EditPaste EditDelete - !TabelleSpalteSortieren !TabelleSpalteSortierenZusaetzlich - "
                        "[ TabelleSpalteMarkieren !TabelleMarkierteSpalteVerschieben - %1!TableColOrderResetAll ] - HelpField - HelpFieldExtern")
             .arg(GetParam() == Look::Native ? QStringLiteral("- ") : QString())},
        {"object commands follow the selection without a separator",
         [](s3ContextMenuRequest& r) { r.m_openSelection = r.m_objectCommands = true; }, false,
         QStringLiteral("AuswahlOeffnen ObjektNeu ObjektKopieren ObjektZeigen ObjektAendern ObjektInfoAufrufen "
                        "ObjektAktionAusfuehren - HelpField - HelpFieldExtern")},
        {"column widths in their submenu",
         [](s3ContextMenuRequest& r) { r.m_columnWidths = r.m_singleColumnWidths = true; }, false,
         QStringLiteral("[ TableColWidthAutoAdjustAll TableColWidthMinimize TableColWidthReset TableColWidthMinimizeAll "
                        "TableColWidthResetAll ] - HelpField - HelpFieldExtern")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3ContextMenuRequest request;
        c.set(request);
        // Handler and field are shared by all cases, so the flag is written in each round, also
        // when it is false. Otherwise the read-only case would grey the edit entries of the table
        // cell case that follows it.
        handler->readOnly = c.readOnly;
        EXPECT_EQ(built(request).toStdString(), c.expected.toStdString());
    }
}

TEST_P(ContextMenu, EachControlKindAsksForItsOwnGroups)
{
    const bool native = GetParam() == Look::Native;
    s3DocWindow* frame = window->frame;
    const QRect rect(20, 80, 120, 28);
    // The folder and the picture in it are removed when dir leaves its scope, which is after the
    // loop has made and deleted all panes. The picture is a real file written by Qt, so a pane is
    // given a name with a picture behind it; the icon case passes a plain resource name instead.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("lager.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    const auto imagePane = [&](const QString& name, bool viewable) -> s3IWidget* {
        s3BitmapPane* pane = native ? new s3BitmapPaneWin(frame, rect, false, viewable)
                                    : new s3BitmapPane(frame, rect, false, viewable);
        pane->setImage(s3String(name));
        return pane;
    };
    struct Case
    {
        const char* what;
        // Called inside the loop, not while the table is set up. The widgets share one rectangle
        // in the same frame, and since each is deleted at the end of its round, they never lie on
        // top of one another.
        std::function<s3IWidget*()> make;
        QStringList present;
        // Compared as whole words, without regard to order. The document button uses this to show
        // a locked entry: "!DocumentDelete" has to be there and "DocumentDelete" must not, so an
        // enabled entry would fail on both lists.
        QStringList absent;
    } cases[] = {
        {"a document button without document offers the deletion locked",
         [&]() -> s3IWidget* {
             if (native)
                 return new s3PushButtonDocumentWin(frame, rect, s3String("Dokument"), false, false, false);
             return new s3PushButtonDocument(frame, rect, s3String("Dokument"), false, false, false);
         },
         {"!DocumentDelete", "InfoMaske"},
         {"DocumentDelete", "DocumentExtras"}},
        {"an image pane of a picture file opens it; VIEWABLE also shows it",
         [&] { return imagePane(picture, true); },
         {"OeffnenAnzeigen", "OeffnenBearbeiten", "InfoMaske"},
         {}},
        {"without VIEWABLE it only opens it", [&] { return imagePane(picture, false); }, {"OeffnenBearbeiten"}, {"OeffnenAnzeigen"}},
        {"an icon is nothing to open", [&] { return imagePane(QStringLiteral("IDI_INFORMATION"), true); }, {"InfoMaske"}, {"OeffnenAnzeigen", "OeffnenBearbeiten"}},
        {"a caption that cannot be selected has only the help",
         [&]() -> s3IWidget* {
             if (native)
                 return new s3StaticTextWin(frame, rect, s3String("Kunde"), nullptr);
             return new s3StaticText(frame, rect, s3String("Kunde"), nullptr);
         },
         {"HelpField"},
         {"InfoMaske", "EditCopy"}},
        {"a check box has the screen info",
         [&]() -> s3IWidget* {
             if (native)
                 return new s3CheckBoxWin(frame, rect, s3String("Aktiv"), false, false);
             return new s3CheckBox(frame, rect, s3String("Aktiv"), false, false);
         },
         {"InfoMaske"},
         {"EditCopy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s3IWidget* w = c.make();
        ASSERT_NE(s3GetInputHandler(w), nullptr);
        s3ContextMenu menu(w, s3String());
        // Here the request comes from the widget's own handler, unlike in built(), where the test
        // supplies it. This checks which groups a kind of control asks for, not how a given
        // request is laid out.
        s3GetInputHandler(w)->initContextMenu(&menu);
        const QStringList entries = describe(menu).split(QLatin1Char(' '));
        for (const QString& name : c.present)
            EXPECT_TRUE(entries.contains(name)) << name.toStdString() << " in " << entries.join(' ').toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(entries.contains(name)) << name.toStdString() << " in " << entries.join(' ').toStdString();
        delete w->qWidget();
    }
}

TEST_P(ContextMenu, TheWindowMenusRunEntriesAndTheCustomisersBlockFollowThePermissions)
{
    // The entries after the last separator of "DateiAusfuehren" are offered,
    // as the child the model registered for that submenu.
    s3Menu* run = window->top->addSubMenu(s3String("&Ausführen"));
    // The submenu is found by this registered name and not by its caption. Alt stands before the
    // separator and is left out; Buchen and Drucken stand after it and form the submenu expected
    // below.
    run->setChildInfo(window->record("DateiAusfuehren"), window->top);
    window->item(run, "Alt", "Alt");
    run->addItemSeparator();
    window->item(run, "Buchen", "Buchen\tF9");
    window->item(run, "Drucken", "Drucken");
    form.infos.front().m_s3Item.m_s3Type = s3String("NAME"); // the field is a server item

    // All flags are off, and the run entries are offered nevertheless: they depend on the window
    // menu and the screen mode. Mode 5 drops them and leaves the help entries; going back to 0
    // brings them back for the checks that follow.
    s3ContextMenuRequest request;
    EXPECT_EQ(built(request).toStdString(), "[ Buchen Drucken ] - HelpField - HelpFieldExtern");
    window->model->setScreenMode(5);
    EXPECT_EQ(built(request).toStdString(), "HelpField - HelpFieldExtern") << "not in screen mode 5";
    window->model->setScreenMode(0);

    // The customisers' block: none without a context type or permissions.
    request.m_contextCommands = request.m_fieldEvents = true;
    // The session is shared by the whole program, so the two permissions granted here would still
    // be in force in later tests. They are withdrawn at the end, which is reached even after a
    // failed EXPECT, as that does not leave the test.
    s3Session* session = glob::session();
    session->setCommandZUBAllowed(true);
    session->setCommandViewTableOfVariablesAllowed(true);
    EXPECT_EQ(built(request).toStdString(), "[ Buchen Drucken ] - HelpField - HelpFieldExtern");
    // With both permissions granted, the name alone decides what the block holds. DBINFOSYS gives
    // the trace submenu and EditScreen, but no ShowVartab; DB gives the event submenus and
    // ShowVartab in front of EditScreen.
    handler->setContextMenuName(s3String("DBINFOSYS"));
    EXPECT_EQ(built(request).toStdString(),
              "[ Buchen Drucken ] [ ZUBEventTrace ZUBTrace ZUBDebug ZUBSelProtocol ZUBStartDirectMode ] EditScreen - "
              "HelpField - HelpFieldExtern");
    handler->setContextMenuName(s3String("DB"));
    // Only the beginning and the end of this long block are compared. The first two brackets are a
    // submenu inside a submenu, and a third level opens before the button events. The line feed
    // belongs to the entry's name.
    const QString db = built(request);
    EXPECT_TRUE(db.contains(QLatin1String("[ [ KonfigZUB_an_maskein KonfigZUB_an_maskpruef KonfigZUB_an_maskaus "
                                          "KonfigZUB_an_workflow KonfigZUB_an_maskabbr KonfigZUB_an_maskende "
                                          "KonfigZUB_an_feldfuell KonfigZUB_an_feldpruef KonfigZUB_an_feldaus [ KonfigZUB_an_buttonvor\n")))
        << db.toStdString();
    EXPECT_TRUE(db.endsWith(QLatin1String("ZUBAnAbschalten ZUBReload ZUBInfo ] ShowVartab EditScreen - HelpField - HelpFieldExtern")))
        << db.toStdString();
    handler->setContextMenuName(s3String("PROMPT"));
    EXPECT_EQ(built(request).toStdString(), "[ Buchen Drucken ] - HelpField - HelpFieldExtern")
        << "a block without entries still closes with a separator";
    session->setCommandZUBAllowed(false);
    session->setCommandViewTableOfVariablesAllowed(false);
}

TEST_P(ContextMenu, ARightClickOpensTheMenuAndTheChosenEntryRuns)
{
    window->frame->requestFocus(field, Qt::OtherFocusReason);
    // The focus arrives through the event loop, so the test waits for it. Without it the keyboard
    // part further down would have no focused field to start from.
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    QStringList shown;
    // Installs the hook and then clicks. The hook runs later, when the menu opens, so it takes
    // text by value, because the parameter is gone by then, and shown by reference, because the
    // test reads it afterwards.
    const auto choose = [&](const QString& text) {
        s3PopupMenu::setShowHook([&shown, text](QMenu* menu) {
            shown.clear();
            for (QAction* action : menu->actions())
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
            for (QAction* action : menu->actions())
                if (action->text().remove(QLatin1Char('&')).startsWith(text)) {
                    // The match is made on a copy of the text without "&", and only on its
                    // beginning, since a shortcut may follow. The click lands in the middle of the
                    // entry and so takes the same way as a user's choice; the return keeps the
                    // close below for a text that matches nothing.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            menu->close();
        });
        // Through the window, as the window system delivers a click: the Qt
        // look makes its context-menu event of it.
        QWidget* target = inputWidget(field);
        QWidget* top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, target->mapTo(top, QPoint(30, 10)));
    };

    // The edit group of the field's request opens the menu.
    choose(QStringLiteral("no such entry"));
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); })) << "the menu opened";
    // The list holds the texts as the menu has them, mnemonic included, so the "&" has to be put
    // in front of the message text. Only the search inside the hook strips it.
    EXPECT_TRUE(shown.contains(s3GetMessageText(3599).prepend(QLatin1Char('&')))) << shown.join(QLatin1Char('|')).toStdString();
    // Gives an event that was still queued the chance to arrive; otherwise the empty list would
    // prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->model->events.isEmpty()) << "closed without a choice: nothing";

    // The screen info reaches the model as a Context event of the menu's action.
    choose(s3GetMessageText(3619));
    EXPECT_TRUE(waitFor([&] { return window->model->events.contains(QStringLiteral("Context:InfoMaske")); }))
        << window->model->events.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(shown.filter(QStringLiteral("F11")).size(), 1) << "the entry shows the menu action's shortcut";

    // From the keyboard: Shift+F10 (and the menu key) open it too.
    shown.clear();
    s3PopupMenu::setShowHook([&shown](QMenu* menu) {
        shown << QStringLiteral("open");
        menu->close();
    });
    QWidget* target = inputWidget(field);
    QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); })) << "Shift+F10";
    // The window system turns the menu key into a keyboard menu request.
    shown.clear();
    QWindow* top = target->window()->windowHandle();
    const QPoint at = target->mapTo(target->window(), QPoint(5, 5));
    // The false says that the request was not triggered by the mouse. The position is needed
    // twice, relative to the window and on the screen, so the point is first mapped from the field
    // to its window and then to the screen.
    QWindowSystemInterface::handleContextMenuEvent(top, false, at, top->mapToGlobal(at), Qt::NoModifier);
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); })) << "the menu key";
}

} // namespace

namespace {

// What a clerk sees: the context menu open over a field, taken while the
// menu is open. With WINVYX_SCREENSHOTS set the picture is saved there.
TEST_P(ContextMenu, TheMenuOverAFieldAsAClerkSeesIt)
{
    // Without the variable the test still opens the menu and takes the picture; it just writes no
    // file. The file name built below then serves as the message of a failed check.
    const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    window->frame->setTitle(s3String("Kunde"));
    auto* label = new s3Widget<s3StaticTextKind>(window->frame);
    // The native label gets its window before text, geometry and visibility are set; the Qt look
    // needs no such step.
    if (GetParam() == Look::Native)
        label->create();
    label->setText(s3String("Name:"));
    label->setGeometry(QRect(20, 44, 60, 20));
    label->show();
    field->setGeometry(QRect(90, 40, 220, 24));
    field->setText(s3String("Müller GmbH"));
    window->frame->requestFocus(field, Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    QWidget* shown = shownWidget(window->frame)->window();
    const QString file = QDir(dir).filePath(QStringLiteral("contextmenu.%1.png").arg(lookName(GetParam())));
    bool saved = false;
    s3PopupMenu::setShowHook([&](QMenu* menu) {
        // The delay gives the menu time to be painted before the screen is read. With the menu as
        // context object the timer does not fire once the menu is gone, and menu is copied because
        // it is the hook's parameter and ends with the hook.
        QTimer::singleShot(200, menu, [&, menu] {
            // Covers the window with its frame and the menu, even where the menu reaches beyond
            // the window, plus 4 pixels on every side: an area of 400 x 300 becomes 408 x 308.
            const QRect area = shown->frameGeometry().united(menu->geometry()).adjusted(-4, -4, 4, 4);
            const QImage picture = screenArea(area, {shown, menu});
            // Becomes true for a picture that is not null and, when a folder is set, was also
            // written. The wait at the end looks at this flag, so a failed picture shows up as a
            // timeout.
            saved = !picture.isNull() && (dir.isEmpty() || picture.save(file));
            menu->close();
        });
    });
    QWidget* target = inputWidget(field);
    QTest::mouseClick(target->window()->windowHandle(), Qt::RightButton, {}, target->mapTo(target->window(), QPoint(60, 12)));
    EXPECT_TRUE(waitFor([&] { return saved; })) << file.toStdString();
}

} // namespace
