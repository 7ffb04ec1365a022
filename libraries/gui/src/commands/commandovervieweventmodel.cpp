/*
 * Drives the command overview window: it describes the window's layout, fills a notebook of
 * command trees from page files, and hands the chosen commands to s3CommandManager.
 * s3OpenCommandOverview creates the model, then the frame, then calls initWidgets, which wraps the
 * tree widgets in m_trees; page lookups find nothing before that. Events enter at recvEvent and go
 * on to dispatch. Dialogs answer later through modalEnd, matched by dialog name, so m_currentTree,
 * m_pendingItem and m_currentPage carry state from the question to the answer. Closing passes the
 * queries, then requestTerminateUserFiles and endModel, which under single sign-on waits for a
 * token revoke.
 */
#include "commands/commandovervieweventmodel.h"
#include "dde/s3cmdpipe.h"
#include "model/dialog/s3optionseventmodel.h"

#include "commands/s3commandmanager.h"
#include "commands/s3commandtree.h"
#include "comm/s3connectionlist.h"
#include "comm/s3oauth2.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "dialog/simpleeventmodel.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "layout/s3dialogfactory.h"
#include "layout/s3griddata.h"
#include "layout/s3layouttext.h"
#include "model/login/verbindereventmodel.h"
#include "s3startvalues.h"
#include "widget/notebook/s3notebook.h"
#include "widget/notebook/s3notebookbase.h"
#include "widget/s3iwidget.h"
#include "widget/tree/s3tree.h"
#include "widget/filedialog/s3filedialog.h"
#include "widget/tree/s3treeitem.h"
#include "widget/browser/s3browser.h"
#include "widget/splitter/s3splitterwin.h"
#include "frame/s3stash.h"
#include "testaus/testauseventmodel.h"

#include <core/s3commandtext.h>
#include <core/s3beeperror.h>
#include <core/s3commandhistory.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3runnable.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>
#include <core/s3user.h>

#include <platform/qtwindow.h>

#include <QFileInfo>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// Not owned. The constructor sets it and the destructor clears it, so it is null while no overview
// exists.
commandOverviewEventModel* g_overview = nullptr;
// Owned here, created on first use by hooks() and replaced through s3SetCommandOverviewHooks.
std::unique_ptr<s3CommandOverviewHooks> g_hooks;

// Creates the default hooks on demand, so callers get a valid pointer even after a null was
// installed. The pointer lasts until the next replacement and should not be kept.
s3CommandOverviewHooks* hooks()
{
    if (!g_hooks)
        g_hooks = std::make_unique<s3CommandOverviewHooks>();
    return g_hooks.get();
}

// This name ties several places together: the page list, the title, loading, saving and the query
// for modified pages. treeNameForPage turns it into "benutzerKommandos", the name the tree widget
// must have.
const s3String kUserPage = s3Literal("pageBenutzerKommandos");

// Gives the tab text for a page whose command file sets no title of its own. The fixed pages are
// recognised by their full names.
s3String defaultTitle(const s3String& pageName)
{
    if (pageName == QLatin1String("pageStandardKommandos"))
        return s3GetMessageText(10493);
    if (pageName == QLatin1String("pageProzesseKommandos"))
        return s3GetMessageText(10494);
    if (pageName == kUserPage)
        return s3GetMessageText(10495);
    const s3String number = pageName.mid(10).chopped(10);
    const s3String text = s3GetMessageText(10496);
    return text.contains(QLatin1String("%1")) ? text.arg(number) : text + s3Literal(" ") + number;
}

// One entry of a menu: its text from the message dictionary (0: a separator;
// -1: no text, a shortcut only), its action name and shortcut.
struct MenuItem
{
    int text;
    const char* name;
    // Null leaves the SHORTCUT attribute out of the layout text altogether.
    const char* shortcut;
};

// Writes one complete MENU block up to its END, with the entries in list order. An entry with a
// negative text still becomes an ITEM, so that its shortcut works: {-1, "EditFindPrev",
// "SHIFT+F3"} gives an ITEM with an empty TEXT, the shortcut SHIFT+F3 and the name EditFindPrev. A
// menu that holds a submenu can't be written with this, because the block is closed at once.
void addMenu(s3LayoutText& t, int text, const char* name, std::initializer_list<MenuItem> items)
{
    t.add(QStringLiteral("  MENU")).addQuoted(QStringLiteral("TEXT"), s3GetMessageText(text));
    t.addQuoted(QStringLiteral("NAME"), QString::fromLatin1(name)).endStatement();
    for (const MenuItem& item : items) {
        if (item.text == 0) {
            t.add(QStringLiteral("    HBREAK;\n"));
            continue;
        }
        const s3String itemText = item.text > 0 ? s3GetMessageText(item.text) : s3String();
        t.add(QStringLiteral("    ITEM")).addQuoted(QStringLiteral("TEXT"), itemText);
        if (item.shortcut != nullptr)
            t.addQuoted(QStringLiteral("SHORTCUT"), QString::fromLatin1(item.shortcut));
        t.addQuoted(QStringLiteral("NAME"), QString::fromLatin1(item.name)).endStatement();
    }
    t.add(QStringLiteral("  END\n"));
}

// A tool button's text: the menu entry's text without its mnemonic.
s3String buttonText(int message)
{
    s3String text = s3GetMessageText(message);
    text.remove(QLatin1Char('&'));
    return text;
}

// The German and the English name count whatever language the window runs in, and so does the
// dictionary's own text. The comparison is exact, including upper and lower case.
bool isAutostartFolder(const QString& text)
{
    return text == QLatin1String("Autostart") || text == QLatin1String("Startup") || text == s3GetMessageText(7419);
}

} // namespace

// Called at the very end of initWidgets, so the pages are loaded before the first command can
// arrive from outside.
void s3CommandOverviewHooks::openCommandPipe(commandOverviewEventModel* overview)
{
    s3CmdPipe* pipe = s3TheCmdPipe();
    pipe->open();
    // The queued connection runs slotDoCommand from the overview's event loop and not inside the
    // call that emits the signal. A command may open dialogs or close the window, which should not
    // happen while the pipe is still busy with its data.
    QObject::connect(pipe, &s3CmdPipe::dataReceived, overview, &commandOverviewEventModel::slotDoCommand,
                     Qt::QueuedConnection);
}

// Disconnects before closing, so nothing that arrives during the close reaches an overview that is
// being destroyed. The destructor calls this even when initWidgets never opened the pipe, for
// example after a failed createDialog, so replacement hooks must cope with a close without an
// open.
void s3CommandOverviewHooks::closeCommandPipe(commandOverviewEventModel* overview)
{
    s3CmdPipe* pipe = s3TheCmdPipe();
    QObject::disconnect(pipe, &s3CmdPipe::dataReceived, overview, &commandOverviewEventModel::slotDoCommand);
    pipe->close();
}

// Takes ownership and destroys the previous hooks. Passing null brings the defaults back at the
// next use. The overview asks hooks() afresh each time, so a change made while a window is open
// sends its closing call to the new object.
void s3SetCommandOverviewHooks(std::unique_ptr<s3CommandOverviewHooks> h) { g_hooks = std::move(h); }

// Works on its own copy of the settings, which loadUserCommandsPage later changes. No widget
// exists yet at this point: the constructor decides about browser part and pages, layoutText
// builds on that, and initWidgets does the rest once the frame has been created.
commandOverviewEventModel::commandOverviewEventModel(const s3CommandSettings& settings) : m_settings(settings)
{
    g_overview = this;
    // The expert command entry is offered as the user's right says.
    s3SetExpertModeAllowed(m_settings.darfExpertenModus);
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("commandOverviewEventModel::commandOverviewEventModel(this=%1)").arg(s3String::hex(this)));
    // The overview is the home of the window list.
    unregisterWindowMenu();
    registerWindowMenu(true);
    m_imageRules.load(s3String());
    // Needs the setting, an address and flag 298 not set. The value is fixed here; the choice of
    // layout file, the screen context, loadStartPage and the clearing away in initWidgets all
    // follow it.
    m_showBrowser = !glob::testFlag(298) && m_settings.showStartPage && !m_settings.startPageURL.isEmpty();
    if (m_showBrowser)
        setScreenContextUser(s3ScreenContext(s3Literal("showBrowser")));
    setLayoutFile(m_showBrowser ? s3Literal("kommando.lay-withBrowser") : s3Literal("kommando.lay"), true);
    // The test console's frame keeps the program alive under flag 400; without
    // a console the overview is the last window and ends the program.
    setQuitOnDelete(true);
    const s3String userFile = glob::startValues()->userCommandsFile;
    // The list is fixed from here on. layoutText makes one tab for each entry, and later code uses
    // the position in this list as the tab index.
    m_pages = pagesToShow();
}

// Stops what could still call in from outside, the renew timer and the pipe, before the trees go.
commandOverviewEventModel::~commandOverviewEventModel()
{
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("commandOverviewEventModel::~commandOverviewEventModel(this=%1)").arg(s3String::hex(this)));
    cancelRenewTimer();
    hooks()->closeCommandPipe(this);
    // The trees' onModified callbacks capture this model, so the trees are dropped while the model
    // is still whole.
    m_trees.clear();
    // A newer overview may have entered itself meanwhile; its pointer must survive the end of this
    // one.
    if (g_overview == this)
        g_overview = nullptr;
}

// Null while no overview is open, so callers have to check.
commandOverviewEventModel* commandOverviewEventModel::instance() { return g_overview; }

s3String commandOverviewEventModel::cmdPipeName() { return s3TheCmdPipe()->name(); }

bool commandOverviewEventModel::isCmdPipeReady() { return s3TheCmdPipe()->isReady(); }

// Derives the tree's widget name from the page's name: "pageStandardKommandos" becomes
// "standardKommandos". A name without the prefix, or just "page", gives an empty string; the size
// test also keeps tree[0] from touching an empty string.
s3String commandOverviewEventModel::treeNameForPage(const s3String& pageName)
{
    if (!pageName.startsWith(QLatin1String("page")) || pageName.size() == 4)
        return s3String();
    s3String tree = pageName.mid(4);
    tree[0] = tree.at(0).toLower();
    return tree;
}

// Group pages count from 1, so the first is "pageGruppe1Kommandos". runAutostart recognises group
// pages by the "pageGruppe" prefix, so a change of the pattern must be made there too.
s3String commandOverviewEventModel::groupPageName(int index)
{
    return s3Literal("pageGruppe%1Kommandos").arg(index);
}

// The order matters: showPageTitle, currentPageName and selectPage treat a position in this list
// as the index of the notebook page. Whatever layout is used has to show its pages in the same
// order.
QStringList commandOverviewEventModel::pagesToShow() const
{
    QStringList pages;
    if (m_settings.zeigeStandardKommandos)
        pages << QStringLiteral("pageStandardKommandos");
    if (m_settings.zeigeProzesseKommandos)
        pages << QStringLiteral("pageProzesseKommandos");
    // A user commands file among the start values brings the page up even when the settings do not
    // show it. loadUserCommandsPage then switches the setting on to match.
    if (m_settings.zeigeBenutzerKommandos || !glob::startValues()->userCommandsFile.isEmpty())
        pages << kUserPage;
    for (int i = 1; i <= m_settings.groupPageCount(); ++i)
        pages << groupPageName(i);
    return pages;
}

// Builds the layout that s3OpenCommandOverview uses when the server delivered none: menus,
// toolbar, a notebook with one tree for each entry of m_pages, the browser pane and the status
// line. The names given here are the ones that dispatch, initWidgets and hideBrowserPane look for.
// Blocks nest, so each one opened needs its END in the right place.
s3String commandOverviewEventModel::layoutText() const
{
    s3LayoutText t;
    t.add(QStringLiteral("FRAME NAME \"kommando\"")).addQuoted(QStringLiteral("TEXT"), s3GetMessageText(10470));
    t.add(QStringLiteral(" GRID_LAYOUT 1")).endStatement();
    t.add(QStringLiteral("MENU NAME \"TOP\";\n"));
    addMenu(t, 10471, "Datei",
            {{10472, "KommandosDateiEinlesen", nullptr},
             {10473, "KommandosSpeichern", "CTRL+S"},
             {10474, "KommandosSpeichernUnter", nullptr},
             {0, nullptr, nullptr},
             {10497, "KommandoExperte", nullptr},
             {0, nullptr, nullptr},
             {10514, "OptionsSettings", "ALT+F7"},
             {0, nullptr, nullptr},
             {10475, "FileCancelClose", "CTRL+W"}});
    addMenu(t, 10476, "Bearbeiten",
            {{10477, "NeuOrdner", nullptr},
             {10478, "NeuKommando", nullptr},
             {0, nullptr, nullptr},
             {10479, "EditCut", "CTRL+X"},
             {10480, "EditCopy", "CTRL+C"},
             {10481, "EditPaste", "CTRL+V"},
             {10482, "EditDelete", nullptr},
             {0, nullptr, nullptr},
             {10483, "Properties", "ALT+RETURN"},
             {10484, "SeitenUeberschrift", nullptr},
             {0, nullptr, nullptr},
             {10485, "EditFind", "CTRL+F"},
             {10486, "EditFindNext", "F3"},
             {-1, "EditFindPrev", "SHIFT+F3"}});
    addMenu(t, 10487, "Ordner", {{10488, "OrdnerAufklappen", nullptr}, {10489, "OrdnerZuklappen", nullptr}});
    // The start page's menu; the window without its browser part loses it.
    t.add(QStringLiteral("  MENU")).addQuoted(QStringLiteral("TEXT"), s3GetMessageText(10501));
    t.addQuoted(QStringLiteral("NAME"), QStringLiteral("Ansicht")).endStatement();
    // Written out by hand because the AnsichtSchrift menu below is nested in this one. addMenu
    // would have closed the block before the submenu could be added.
    for (const MenuItem& item : std::initializer_list<MenuItem>{{10502, "ViewStartPage", nullptr},
                                                                {0, nullptr, nullptr},
                                                                {10503, "ViewPrev", "ALT+LEFT"},
                                                                {10504, "ViewNext", "ALT+RIGHT"},
                                                                {10505, "ViewRefresh", "F5"},
                                                                {10506, "ViewStop", nullptr},
                                                                {0, nullptr, nullptr}}) {
        if (item.text == 0) {
            t.add(QStringLiteral("    HBREAK;\n"));
            continue;
        }
        t.add(QStringLiteral("    ITEM")).addQuoted(QStringLiteral("TEXT"), s3GetMessageText(item.text));
        if (item.shortcut != nullptr)
            t.addQuoted(QStringLiteral("SHORTCUT"), QString::fromLatin1(item.shortcut));
        t.addQuoted(QStringLiteral("NAME"), QString::fromLatin1(item.name)).endStatement();
    }
    addMenu(t, 10508, "AnsichtSchrift",
            {{10509, "AnsichtSchriftSehrGross", nullptr},
             {10510, "AnsichtSchriftGroesser", nullptr},
             {10511, "AnsichtSchriftMittel", nullptr},
             {10512, "AnsichtSchriftKleiner", nullptr},
             {10513, "AnsichtSchriftSehrKlein", nullptr}});
    t.add(QStringLiteral("  END\n"));
    addMenu(t, 10490, "Hilfe",
            {{10491, "HelpContents", nullptr}, {10492, "HelpField", "F1"}, {10507, "VisitVozuMarketPlace", nullptr}});
    t.add(QStringLiteral("END\n"));
    t.add(QStringLiteral("TOOLBAR FILL_HORIZONTAL HINDENT NONE;\n"));
    // A button carries the same action name as its menu entry, so both end in the same branch of
    // dispatch. Its text comes from the entry's message without the ampersand.
    const auto button = [&t](const char* resource, const char* name, int message) {
        t.add(QStringLiteral("  TOOLBUTTON")).addQuoted(QStringLiteral("RESOURCE"), QString::fromLatin1(resource));
        t.addQuoted(QStringLiteral("NAME"), QString::fromLatin1(name));
        t.addQuoted(QStringLiteral("TEXT"), buttonText(message)).endStatement();
    };
    button("toolbar:filesave", "KommandosSpeichern", 10473);
    t.add(QStringLiteral("  TOOLBUTTONSEP;\n"));
    button("toolbar:copy", "EditCopy", 10480);
    button("toolbar:search", "EditFindNext", 10486);
    t.add(QStringLiteral("  TOOLBUTTONSEP;\n"));
    button("toolbar:startpage", "ViewStartPage", 10502);
    button("toolbar:marketplace", "VisitVozuMarketPlace", 10507);
    t.add(QStringLiteral("END\n"));
    // The notebook's indent on the left and the window's margin on the right are one width.
    t.add(QStringLiteral("PANE NAME \"paneCentralWidget\" GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL NORIGHTMARGIN;\n"));
    // The pages beside the start page; without it the browser part is hidden.
    t.add(QStringLiteral("SPLIT_V NAME \"splitMain\" FILL_BOTH;\n"));
    t.add(QStringLiteral("  NOTEBOOK NAME \"noteBook\" FILL_BOTH HINDENT NORMAL;\n"));
    bool first = true;
    for (const QString& page : m_pages) {
        t.add(QStringLiteral("    PAGE")).addQuoted(QStringLiteral("NAME"), page);
        // The tree fills its page: no margin of the page's, no indent of its own.
        t.addQuoted(QStringLiteral("TEXT"), defaultTitle(page)).add(QStringLiteral(" GRID_LAYOUT 1 NOMARGINS"));
        if (first)
            t.add(QStringLiteral(" SELECTED"));
        t.endStatement();
        // The tree must bear the name that treeNameForPage gives, because initWidgets finds the
        // widget by it. A tree with another name gets no s3CommandTree and its page stays empty.
        t.add(QStringLiteral("      TREE")).addQuoted(QStringLiteral("NAME"), treeNameForPage(page));
        t.add(QStringLiteral(" DIM 70 26 FILL_BOTH HINDENT NONE LINESATROOT")).endStatement();
        t.add(QStringLiteral("      END\n    END\n"));
        first = false;
    }
    t.add(QStringLiteral("  END\n"));
    t.add(QStringLiteral("  PANE NAME \"paneBrowser\" GRID_LAYOUT 1 FILL_BOTH NOMARGINS;\n"));
    t.add(QStringLiteral("    BROWSER NAME \"browser\" DIM 60 26 FILL_BOTH;\n"));
    // Closes, from the inside out, the browser pane, the splitter and the central pane. The status
    // line then stands directly in the frame, which the last END closes.
    t.add(QStringLiteral("  END\nEND\nEND\nSTATUSLINE;\nEND\n"));
    return t;
}

// Runs once, after the frame exists and before it is shown. The order is needed: trees are wrapped
// before pages load into them, tabs exist before they are given titles, entries that don't apply
// are removed before the start page loads, and the pipe opens last.
void commandOverviewEventModel::initWidgets()
{
    s3SetExpertModeAllowed(m_settings.darfExpertenModus);
    browserEventModel::initWidgets();
    // The timer renews the tokens while the window stays open. Each answer starts it again, so
    // this one call is enough.
    if (glob::session()->useSso())
        startRenewOAuth2TokensTimer();
    s3DocWindow* frame = aktFrame();
    if (frame != nullptr) {
        for (QObject* object : frame->qObject()->findChildren<QObject*>()) {
            s3IWidget* widget = s3IWidgetOf(object);
            if (widget == nullptr)
                continue;
            for (const QString& page : m_pages) {
                const s3String name = treeNameForPage(page);
                s3Tree* tree = s3CommandTree::treeOf(widget);
                // The first widget with the right name is taken; a second one of the same name is
                // passed over, so an existing wrapper is not replaced. Widgets that are no trees
                // give a null here.
                if (tree == nullptr || widget->name() != name || m_trees.count(name) != 0)
                    continue;
                tree->qObject()->setObjectName(name);
                // Folders and commands show the overview's own pictures, and the
                // chosen entry stays marked while a dialog has the focus.
                tree->setTreeImages(s3Literal("icon:commandoverview/nodeopen"),
                                    s3Literal("icon:commandoverview/nodeclosed"),
                                    s3Literal("icon:commandoverview/otheraction"));
                tree->setShowSelectionAlways(true);
                // Double clicks and Return reach recvEvent through the tree's input handler.
                m_trees[name] = std::make_unique<s3CommandTree>(name, tree);
            }
        }
    }
    // The pages' trees scroll: a window smaller than the pages want takes the
    // room from them, never from the status line below. The window's first
    // size is its least, so that menu, tabs and status line never clip.
    for (const auto& entry : m_trees)
        if (s3GridData* data = s3LayoutDataOf(entry.second->tree()))
            data->shrinks = true;
    // The permission to shrink has to hold at every level from the notebook up to, but not
    // including, the frame. A single level without it would keep its wanted size and pass the
    // shortage on.
    for (s3IWidget* w = noteBook(); w != nullptr && w != frame; w = w->parentIWidget())
        if (s3GridData* data = s3LayoutDataOf(w))
            data->shrinks = true;
    s3IWidget* book = noteBook();
    // Lays the parents out again from the inside out, now that the shrink marks are set, and ends
    // after the frame itself.
    for (s3IWidget* w = book ? book->parentIWidget() : nullptr; w != nullptr; w = w->parentIWidget()) {
        s3DoLayoutOf(w, true);
        if (w == frame)
            break;
    }
    if (frame != nullptr) {
        QSize size;
        // Here size is just the place for the answer; what counts is whether a default size is
        // stored already. If not, the present size becomes the default, and it is then applied as
        // the minimum.
        if (!frame->defaultSize(size))
            frame->storeDefaultSize();
        frame->applyDefaultSizeAsMinimum();
    }
    // The file names below are joined on without a slash, as in s3OpenCommandOverview, so any
    // separator has to come from s3CurrentLanguageDir().
    const s3String dir = m_settings.layoutDir + s3Literal("/") + s3CurrentLanguageDir();
    // The standard page and the process page are read-only and come from the copies in the
    // temporary directory. With loadPageFiles off their trees are still there but stay unfilled.
    if (m_settings.zeigeStandardKommandos && m_settings.loadPageFiles)
        loadCommandPage(s3Literal("pageStandardKommandos"), dir + s3Literal("standard.acm"), true, true);
    if (m_settings.zeigeProzesseKommandos && m_settings.loadPageFiles)
        loadCommandPage(s3Literal("pageProzesseKommandos"), dir + s3Literal("processes.acm"), true, true);
    const s3String userFile = glob::startValues()->userCommandsFile;
    // With an empty file name this does nothing and leaves the page pending, so a later call can
    // still fill it once the file is known.
    loadUserCommandsPage(userFile, false);
    m_settings.addUserPage(userFile);
    // Group pages may be edited only with the matching right. They are read from the temporary
    // copy, while KommandosSpeichern writes to the path that s3ClientFilePath gives.
    for (int i = 1; i <= m_settings.groupPageCount(); ++i)
        loadCommandPage(groupPageName(i), m_settings.groupPageFile(i), !m_settings.darfEditArbeitsgruppenKommandos,
                        true);
    // The layout shows exactly these pages (and the browser part when asked).
    setScreenContextUser(s3ScreenContext(screenContextUser().toString() + s3Literal(" ") + m_pages.join(QLatin1Char(' '))));
    if (s3NoteBook* book = noteBook()) {
        // The pages follow the context from now on; a server's layout names them by SCOPE.
        if (frame != nullptr)
            frame->addToStash(book);
        // Applies the present context at once; the line above only sees to later changes.
        book->stash(screenContext().toString());
    }
    // Without pages the window has no use. The box bears the name for which modalEnd calls
    // endModel, so the program ends when it is closed; until then neither the start page nor the
    // pipe is opened.
    if (m_pages.isEmpty()) {
        s3ErrorBox(this, s3Literal("commandOverviewEventModel::exit"),
                   s3GetMessageText(3763) + s3Literal(" !\n\n") + s3GetMessageText(3764), false);
        return;
    }
    // Without an address the entry would have nothing to open. marketplaceUrl() is empty outside
    // native windows as well, so the entry goes there too.
    if (marketplaceUrl().isEmpty())
        for (bool tableItem : {false, true})
            deleteChildren(s3ChildNameKey{s3Literal("VisitVozuMarketPlace"), tableItem});
    // The start page entry is deleted separately from the Ansicht menu because the toolbar has a
    // button of the same name outside that menu.
    if (!m_showBrowser) {
        hideBrowserPane();
        for (bool tableItem : {false, true})
            deleteChildren(s3ChildNameKey{s3Literal("Ansicht"), tableItem});
        for (bool tableItem : {false, true})
            deleteChildren(s3ChildNameKey{s3Literal("ViewStartPage"), tableItem});
    }
    const s3Session* session = glob::session();
    // The start page is held back in one case: an application server is set, its login is not
    // done, and single sign-on is off. The page then has to be loaded later, for example by the
    // ViewStartPage action.
    if (session->useSso() || session->businessAppServerUrl().isEmpty() || session->businessAppServerLoginDone())
        loadStartPage();
    // Comes last, so that commands from outside find filled pages. The early return above for a
    // window without pages skips it.
    hooks()->openCommandPipe(this);
}

// Shows the configured start page in the browser part and does nothing when the window has none.
// Both initWidgets and the ViewStartPage action call it, so it also leads back from another page.
void commandOverviewEventModel::loadStartPage()
{
    // A window without its browser part makes no view for it.
    s3Browser* pane = m_showBrowser ? findBrowser() : nullptr;
    if (pane == nullptr)
        return;
    if (m_settings.startPageURL.isEmpty()) {
        if (useNativeWindows())
            pane->ensureBrowserView();
        return;
    }
    if (glob::testFlag(121))
        glob::traceLine(s3Literal("commandOverviewEventModel::loadStartPage() %1")
                            .arg(s3FormatKeyValue(s3Literal("startPageURL"), m_settings.startPageURL)));
    pane->setUrl(m_settings.startPageURL);
}

// Lets the splitter hide the pane, so that the notebook gets its room. A layout without a splitter
// named splitMain has the pane stashed instead, and one without paneBrowser needs nothing.
void commandOverviewEventModel::hideBrowserPane()
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    s3IWidget* pane = s3FrameWidgetNamed(frame, QStringLiteral("paneBrowser"));
    s3IWidget* split = s3FrameWidgetNamed(frame, QStringLiteral("splitMain"));
    if (pane == nullptr)
        return;
    if (split != nullptr && split->toSplitterWin() != nullptr)
        split->toSplitterWin()->setHiddenPane(pane);
    else
        s3SetStashed(pane, true);
}

// Sets up one page from rights to title and fills it from a command file. The result is true only
// when a file was read; with an empty path or a failed read the page is still set up, and the
// error goes to the trace and not to the user. A page without a tree gives false at once.
bool commandOverviewEventModel::loadCommandPage(const s3String& pageName, const s3String& path, bool readOnly,
                                                bool tempCopy)
{
    s3CommandTree* tree = pageTree(pageName);
    if (tree == nullptr)
        return false;
    tree->setReadOnly(readOnly);
    s3Tree* widget = tree->tree();
    widget->setOfferReadCommandsFile(!readOnly && m_settings.darfFileInsertKommandos);
    widget->setOfferSaveCommandsAs(!readOnly && m_settings.darfFileSaveKommandos);
    widget->setDefaultInfoText(s3GetMessageText(5259));
    bool ok = false;
    if (!path.isEmpty()) {
        // A path for the temporary copy is relative: "a/b.acm" is looked for as "var/a/b.acm"
        // under the temporary directory. The user's own file is taken from the given path as it
        // stands.
        const s3String file = tempCopy ? s3TempFilePath(s3Literal("var/") + path) : path;
        s3CommandPage page;
        s3String error;
        ok = s3ReadCommandPageFile(file, page, error);
        if (ok) {
            tree->fill(page);
        } else {
            glob::traceLine(s3Literal("commandOverviewEventModel::loadCommandPage() %1: %2").arg(pageName, error));
        }
    }
    tree->selectFirst();
    // Filling and selecting are no changes by the user. Without this reset closing the window
    // could ask about a page nobody has touched.
    tree->setModified(false);
    showPageTitle(pageName);
    // Installed after the reset, for editable pages only. The callback ignores its argument
    // because showPageTitle asks the tree itself, and it holds the page name by value since it
    // outlives this call.
    if (!readOnly)
        tree->onModified = [this, pageName](bool) { showPageTitle(pageName); };
    runAutostart(pageName);
    return ok;
}

// Writes the tab text anew from the tree's title or, if that is empty, from the default, and adds
// a star while the page has unsaved changes: "Office" becomes "Office *". It returns quietly when
// the page, its tab or its tree is missing.
void commandOverviewEventModel::showPageTitle(const s3String& pageName)
{
    const int index = m_pages.indexOf(pageName);
    s3CommandTree* tree = pageTree(pageName);
    s3NoteBook* book = noteBook();
    s3NoteBookBase* base = book ? book->noteBookBase() : nullptr;
    if (base == nullptr || index < 0 || index >= base->count() || tree == nullptr)
        return;
    const s3String title = tree->title().isEmpty() ? defaultTitle(pageName) : tree->title();
    base->setTabText(index, tree->isModified() ? title + s3Literal(" *") : title);
}

s3TreeImageInfo commandOverviewEventModel::treeImageInfo(s3TreeItem* item)
{
    // Folders show the tree's own pictures; a command the picture its rules give.
    if (item == nullptr || item->isNode())
        return s3TreeImageInfo();
    return s3TreeImageInfoFromName(commandImageInfo(item->dataText()));
}

// Runs the commands of the first Autostart folder at the top level of a page, in tree order and
// including subfolders. Further Autostart folders on the same page are ignored. It needs the
// command manager, which s3OpenCommandOverview sets up before initWidgets.
void commandOverviewEventModel::runAutostart(const s3String& pageName)
{
    s3CommandTree* tree = pageTree(pageName);
    s3CommandManager* manager = s3CommandManager::instance();
    if (tree == nullptr || manager == nullptr)
        return;
    // Work-group pages are shared files that others can write: their
    // Autostart folders start no local program.
    const s3CommandOrigin origin = pageName.startsWith(QLatin1String("pageGruppe")) ? s3CommandOrigin::OtherCaller
                                                                                    : s3CommandOrigin::UserInput;
    // A std::function, because the lambda calls itself for subfolders. A command's title names its
    // direct folder: for Mail inside Autostart, an entry Inbox in Mail runs as "Mail - Inbox", not
    // with the whole path.
    const std::function<void(const s3CommandItem&)> run = [&](const s3CommandItem& folder) {
        for (const s3CommandItem& item : folder.children) {
            if (item.isNode)
                run(item);
            else
                manager->doKommandoNoResult(
                    this, item.data,
                    folder.text.isEmpty() ? item.text : folder.text + s3Literal(" - ") + item.text, origin);
        }
    };
    // Only the top-level entries are looked at: the page itself is not copied.
    for (int row = 0; row < tree->itemCount(); ++row) {
        const s3TreeItem* item = tree->itemAt(row);
        // The rows also cover entries inside folders, so a folder named Autostart deeper in the
        // tree is ruled out here.
        if (item != nullptr && tree->isTopLevel(item) && item->isNode() &&
            isAutostartFolder(item->itemDataRef().text())) {
            // Works on a copy of the folder, so a command that changes the tree does not disturb
            // the walk through the entries.
            run(tree->dumpItem(item));
            return;
        }
    }
}

// Gives null for an unknown name and also when the wrapper is still there but its widget is no
// longer valid. The pointer belongs to m_trees and must not be deleted by the caller.
s3CommandTree* commandOverviewEventModel::findTree(const s3String& treeName) const
{
    const auto it = m_trees.find(treeName);
    return it == m_trees.end() || !it->second->isValid() ? nullptr : it->second.get();
}

// Looked up afresh on each call, so no stale pointer is kept. The result is null without a frame
// or when no widget named noteBook really is a notebook, and every caller has to expect that.
s3NoteBook* commandOverviewEventModel::noteBook() const
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return nullptr;
    for (QObject* object : frame->qObject()->findChildren<QObject*>(QStringLiteral("noteBook")))
        if (s3IWidget* widget = s3IWidgetOf(object))
            if (s3NoteBook* book = widget->toNoteBook())
                return book;
    return nullptr;
}

QTabBar* commandOverviewEventModel::tabBar() const
{
    // The tab row a person clicks: the Qt look's tab bar, or the one the
    // native tab control draws with.
    s3NoteBook* book = noteBook();
    s3NoteBookBase* base = book ? book->noteBookBase() : nullptr;
    if (base == nullptr)
        return nullptr;
    if (!base->isNativeWindows())
        return base->tabBar();
    // The native control is known by its window handle only. The widget behind it is looked for in
    // two ways, and the tab bar may be that widget itself or one of its children.
    const HWND hwnd = reinterpret_cast<HWND>(base->winId());
    QWidget* control = QControlFromWindow(hwnd);
    if (control == nullptr)
        control = QWidgetFromWindow(hwnd);
    if (control == nullptr)
        return nullptr;
    if (auto* bar = qobject_cast<QTabBar*>(control))
        return bar;
    return control->findChild<QTabBar*>();
}

// Translates the notebook's current index through m_pages. It gives an empty name without a
// notebook or when the index lies outside the list, for example -1 with no tab selected.
s3String commandOverviewEventModel::currentPageName() const
{
    s3NoteBook* book = noteBook();
    const int index = book && book->noteBookBase() ? book->noteBookBase()->currentIndex() : -1;
    return index >= 0 && index < m_pages.size() ? s3String(m_pages.at(index)) : s3String();
}

// Does nothing for a page that is not shown, so callers can pass a name without checking first.
void commandOverviewEventModel::selectPage(const s3String& pageName)
{
    s3NoteBook* book = noteBook();
    const int index = m_pages.indexOf(pageName);
    if (book != nullptr && index >= 0 && index < book->pageCount())
        book->selectPage(book->page(index), false, false);
}

// An event from a tree carries the tree's name; one from the menu or toolbar does not and gets the
// tree in front. The result may be null, which the branches in dispatch check for.
s3CommandTree* commandOverviewEventModel::eventTree(const s3Event& event) const
{
    if (s3CommandTree* tree = findTree(event.widgetName()))
        return tree;
    // Trees without an input handler of their own: the tree of the page in front.
    return pageTree(currentPageName());
}

// Runs the command of an entry with its label as title. Folders run nothing. The tree is
// remembered first, even if nothing runs, so a following search works on it.
void commandOverviewEventModel::runItem(s3CommandTree* tree, s3TreeItem* item)
{
    m_currentTree = tree;
    const s3CommandItem data = s3CommandTree::itemData(item);
    if (item == nullptr || data.isNode || s3CommandManager::instance() == nullptr)
        return;
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("commandOverviewEventModel::recvEvent() DblClick tree=%1 command='%2'").arg(tree->name(), data.data));
    s3CommandManager::instance()->doKommandoNoResult(this, data.data, s3CommandTree::label(item));
}

// Help comes first because it must also work without any tree. A double click runs the tree's
// current entry and ends there, so it does not reach dispatch; everything else is decided by its
// action name.
void commandOverviewEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("commandOverviewEventModel::testEvent() type='%1' actionName='%2'")
                            .arg(s3EventTypeName(event.type()), event.actionName()));
    if (s3IsHelpAction(event.actionName())) {
        requestOverviewHelp(event);
        return;
    }
    s3CommandTree* tree = eventTree(event);
    if (event.type() == s3EventDblClick) {
        if (tree != nullptr)
            runItem(tree, tree->currentItem());
        return;
    }
    dispatch(event.actionName(), tree, event);
}

// Carries out one action. The tree may be null, so each branch that uses it checks first and
// answers with a beep or does nothing. Branches that open a question end at once; the work goes on
// in modalEnd.
void commandOverviewEventModel::dispatch(const s3String& action, s3CommandTree* tree, const s3Event& event)
{
    const auto refuse = [] { s3BeepError(); };
    // Sets m_currentTree even when it refuses, and beeps on its own. Callers therefore must not
    // beep again, and a dialog opened afterwards finds the right tree in modalEnd.
    const auto editable = [&]() -> bool {
        m_currentTree = tree;
        if (tree == nullptr || tree->isReadOnly()) {
            refuse();
            return false;
        }
        return true;
    };
    if (action == QLatin1String("FileCancelClose")) {
        // The main connection does not count as a reason to ask. With three connections open, the
        // main one among them, n is 2 and the question appears; with the main one alone n is 0 and
        // the window goes on to close.
        int n = s3ConnectionList::openConnectionCount();
        if (n > 0 && s3ConnectionList::mainConnection() != nullptr)
            --n;
        if (n < 1) {
            // When a page is modified, the query has put up its own box and modalEnd continues
            // from the answer. Ending here as well would overtake the user.
            if (!modifiedPagesQuery(true))
                requestTerminateUserFiles();
            return;
        }
        // One connection has a sentence of its own. Several are given with their number, so texts
        // A and B with n = 2 read "A (B: 2)".
        s3String text = n == 1 ? s3GetMessageText(3580)
                               : s3Literal("%1 (%2: %3)").arg(s3GetMessageText(3578), s3GetMessageText(3579)).arg(n);
        if (glob::testFlag(516))
            text += s3Literal("\n") + s3ConnectionList::connectionLines();
        // The question mark follows its question without a blank, in German as in English.
        text += s3Literal("\n\n") + s3GetMessageText(3554) + s3Literal("?");
        s3WarningBox(this, s3Literal("Kommando::exitQuery"), text, BU_NO_YES);
    } else if (action == QLatin1String("OptionsSettings")) {
        s3OpenOptionsDialog(this);
    } else if (action == QLatin1String("VisitVozuMarketPlace")) {
        shellOpen(marketplaceUrl(), s3String());
    } else if (action == QLatin1String("Properties")) {
        editCommandProperties(tree);
    } else if (action == QLatin1String("SeitenUeberschrift")) {
        editPageTitle();
    } else if (action == QLatin1String("NeuOrdner") || action == QLatin1String("NeuKommando")) {
        if (!editable())
            return;
        s3CommandItem item;
        item.isNode = action == QLatin1String("NeuOrdner");
        item.text = s3GetMessageText(item.isNode ? 3574 : 3575);
        // editCommandProperties works on the tree's current entry, so this relies on insertItem
        // making the new entry the current one.
        if (tree->insertItem(item) == nullptr)
            refuse();
        else
            editCommandProperties(tree);
    } else if (action == QLatin1String("KommandosDateiEinlesen")) {
        m_currentTree = tree;
        // Reading in needs an editable page and the user's right to it, which loadCommandPage has
        // put into the tree's offer flag.
        if (tree == nullptr || tree->isReadOnly() || !tree->tree()->offerReadCommandsFile()) {
            refuse();
            return;
        }
        const s3String file = askCommandsFile(false, s3String());
        // An empty name means that no file was chosen.
        if (file.isEmpty())
            return;
        if (glob::testFlag(125))
            glob::traceLine(s3Literal("commandOverviewEventModel::recvEvent(this=%1, actionName=%2) getOpenFileName='%3'")
                                .arg(s3String::hex(this), action, file));
        readCommandsFile(tree, file);
    } else if (action == QLatin1String("KommandosSpeichernUnter")) {
        m_currentTree = tree;
        if (tree == nullptr || tree->isReadOnly()) {
            refuse();
            return;
        }
        const s3String file = askCommandsFile(true, m_settings.getUserPage());
        if (file.isEmpty())
            return;
        if (glob::testFlag(125))
            glob::traceLine(s3Literal("commandOverviewEventModel::recvEvent(this=%1, actionName=%2) getSaveFileName='%3'")
                                .arg(s3String::hex(this), action, file));
        // The path is remembered only after a successful write, so a file that could not be
        // written is not offered as the user's page next time.
        if (writePage(tree, file))
            m_settings.addUserPage(file);
    } else if (action == QLatin1String("KommandosSpeichern")) {
        // Set as soon as a modified group page is in front, before the write and whatever comes of
        // it; writePage reports its own errors. The user commands are then left alone. An
        // unmodified group page, or any other page, leads to saveUserCommands.
        bool saved = false;
        if (m_settings.darfEditArbeitsgruppenKommandos && tree != nullptr && !tree->isReadOnly()) {
            for (int i = 1; i <= m_settings.groupPageCount(); ++i) {
                if (treeNameForPage(groupPageName(i)) != tree->name())
                    continue;
                const s3String file = m_settings.groupPageFile(i);
                saved = tree->isModified();
                if (saved && !file.isEmpty())
                    writePage(tree, s3ClientFilePath(file));
            }
        }
        if (!saved)
            saveUserCommands(true);
    } else if (action == QLatin1String("EditDelete") || action == QLatin1String("EditCut")) {
        // Asks first. modalEnd then does the deleting on a Yes, using the tree that editable() has
        // remembered.
        if (editable())
            askDeleteOrCut(tree, action == QLatin1String("EditCut"));
    } else if (action == QLatin1String("EditDeleteForce") || action == QLatin1String("EditCutForce")) {
        // These action names do the same without the question.
        if (editable())
            deleteOrCut(tree, action == QLatin1String("EditCutForce"));
    } else if (action == QLatin1String("EditCopy")) {
        // Copying changes nothing, so it is allowed on read-only pages too.
        m_currentTree = tree;
        if (tree == nullptr || !tree->copyCurrent(m_clipboard))
            refuse();
    } else if (action == QLatin1String("EditPaste")) {
        // If the page is not editable the beep has been given already and the condition stops
        // there, so a refused paste beeps once.
        if (editable() && !tree->paste(m_clipboard))
            refuse();
    } else if (action == QLatin1String("OrdnerAufklappen") || action == QLatin1String("OrdnerZuklappen")) {
        m_currentTree = tree;
        if (tree == nullptr || !tree->expandCurrent(action == QLatin1String("OrdnerAufklappen")))
            refuse();
    } else if (action == QLatin1String("EditFind")) {
        m_currentTree = tree;
        // The base class takes an event it may change, while this one is const, so it gets a copy.
        s3Event copy = event;
        // Find in the start page when it has the focus.
        if (s3BrowserOfWidget(event.widget()) != nullptr)
            browserEventModel::recvEvent(copy);
        else if (tree != nullptr)
            openFindDialog();
    } else if (action == QLatin1String("EditFindNext") || action == QLatin1String("EditFindPrev")) {
        m_currentTree = tree;
        findNext(action == QLatin1String("EditFindPrev"));
    } else if (action == QLatin1String("ViewStartPage")) {
        loadStartPage();
    } else {
        if (glob::testFlag(128))
            glob::traceLine(s3Literal("commandOverviewEventModel: unbekannte Message actionName='%1'").arg(action));
        // What is not handled above, such as ViewPrev or KommandoExperte, belongs to the base
        // class.
        s3Event copy = event;
        browserEventModel::recvEvent(copy);
    }
}

// Builds the question from the entry's kind and label and puts it up. The name of the box decides
// what happens in modalEnd: KommandoAusschneiden cuts, KommandoLoeschen deletes. The tree must not
// be null, which editable() has made sure of.
void commandOverviewEventModel::askDeleteOrCut(s3CommandTree* tree, bool cut)
{
    s3TreeItem* item = tree->currentItem();
    if (item == nullptr) {
        s3BeepError();
        return;
    }
    const s3CommandItem data = s3CommandTree::itemData(item);
    const bool folder = data.isNode;
    const s3String label = folder ? data.text : s3CommandTree::label(item);
    const s3String verb = s3GetMessageText(cut ? 3585 : 3586);
    const s3String text = folder ? s3Literal("%1   '%2'   %3\n%4?").arg(s3GetMessageText(3582), label, s3GetMessageText(3584), verb)
                                 : s3Literal("%1   '%2'   %3?").arg(s3GetMessageText(3583), label, verb);
    s3QuestionBox(this, cut ? s3Literal("KommandoAusschneiden") : s3Literal("KommandoLoeschen"), text, BU_YES_NO);
}

// Opens the properties of the current entry, for reading only when the page is read-only.
// m_currentTree and m_pendingItem tell takeCommandProperties later what the answer belongs to. The
// entry can vanish while the dialog is open, so the pointer kept here may only be compared until
// it has been found again.
void commandOverviewEventModel::editCommandProperties(s3CommandTree* tree)
{
    m_currentTree = tree;
    m_pendingItem = tree != nullptr ? tree->currentItem() : nullptr;
    if (m_pendingItem == nullptr)
        return;
    const bool readOnly = tree->isReadOnly();
    const s3CommandItem data = s3CommandTree::itemData(m_pendingItem);
    const s3TreeItem* parent = m_pendingItem->parent();
    const s3String folder = parent != nullptr ? parent->itemDataRef().text() : s3String();
    // The field's name is what takeCommandProperties and the width adjustment below use to find it
    // again.
    const auto field = [](s3LayoutText& t, const char* attrs, const char* name, const s3String& value) {
        t.add(QStringLiteral("EDIT ") + QLatin1String(attrs)).addQuoted(QStringLiteral("NAME"), QLatin1String(name));
        t.addQuoted(QStringLiteral("TEXT"), value).endStatement(true);
    };
    // A label before its field ends with a colon, as in every dialog of the desktop.
    const auto caption = [](s3LayoutText& t, const char* attrs, int message) {
        t.add(QStringLiteral("STATIC") + QLatin1String(attrs))
            .addQuoted(QStringLiteral("TEXT"), s3GetMessageText(message) + QLatin1Char(':'));
        t.endStatement();
    };
    s3LayoutText t;
    // Three columns: a caption takes the first one, and a field with HSPAN 2 takes the other two,
    // so each pair fills one row.
    t.add(QStringLiteral("PANE GRID_LAYOUT 3 FILL_BOTH NOAUTOSCROLL;\nGRIDSPACE VINDENT 11")).endStatement(true);
    // The folder is shown for orientation and can't be edited. A command at the top level has
    // none, and the row is left out.
    if (!data.isNode && !folder.isEmpty()) {
        caption(t, "", 3572);
        field(t, "DIM 50 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL READONLY", "EditParentFolder", folder);
    }
    caption(t, "", data.isNode ? 3572 : 2177);
    field(t, "DIM 50 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL", "EditName", data.text);
    // A folder gets no EditCmd field. takeCommandProperties relies on that: it finds no such field
    // and keeps the folder's data as it is.
    if (!data.isNode) {
        caption(t, "", 1764);
        field(t, "DIM 50 1 ENLARGE HSPAN 2 FILL_HORIZONTAL MAXCHAR 2999", "EditCmd", data.data);
    }
    // Every field starts in the second column, under the one above it.
    caption(t, " VINDENT 10", 6342);
    field(t, "DIM 25 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL VINDENT 10", "EditHelp", data.help);
    caption(t, "", 6341);
    field(t, "DIM 25 1 ENLARGE MAXCHAR 80 HSPAN 2 FILL_HORIZONTAL", "EditHelpCust", data.helpCust);
    t.addNewLine();
    t.add(QStringLiteral("GRIDSPACE VINDENT 4;\nEND\n"));
    s3DocWindow* dialog = s3ReadMultiStringDialog(this, s3Literal("KommandoEigenschaften"), s3GetMessageText(3987), t,
                                                  true, false, readOnly, nullptr);
    // No wider than the overview it belongs to: its fields give up the width.
    if (s3DocWindow* frame = aktFrame(); dialog != nullptr && frame != nullptr &&
                                         dialog->frameSize().width() > frame->frameSize().width()) {
        // The fields scroll their text: they give up width, never the right edge.
        for (const char* name : {"EditParentFolder", "EditName", "EditCmd", "EditHelp", "EditHelpCust"})
            for (QObject* object : dialog->qObject()->findChildren<QObject*>(QLatin1String(name)))
                for (s3IWidget* w = s3IWidgetOf(object); w != nullptr && w != dialog; w = w->parentIWidget())
                    if (s3GridData* data = s3LayoutDataOf(w))
                        data->shrinks = true;
        // Only width and left edge change. An overview 800 wide at x = 100 and a dialog 950 wide
        // at x = 25 give a dialog 800 wide at x = 100, with its top and height as before.
        const QRect over = frame->screenFrameGeometry();
        QRect outer = dialog->screenFrameGeometry();
        outer.setWidth(over.width());
        outer.moveLeft(over.left());
        dialog->setFrameGeometry(outer);
    }
    // A dialog that can't be edited needs neither tracked fields nor the cursor in one of them.
    if (dialog == nullptr || readOnly)
        return;
    s3ReadStringDialogTrackField(dialog, s3Literal("EditName"));
    if (!data.isNode)
        s3ReadStringDialogTrackField(dialog, s3Literal("EditCmd"));
    // A command that already has a name of its own but no command text starts in the command
    // field. An entry just created still bears the default text 3575 and starts in the name field,
    // as folders do.
    const bool toCommand = !data.isNode && data.data.isEmpty() && data.text != s3GetMessageText(3575);
    for (QObject* object : dialog->qObject()->findChildren<QObject*>(toCommand ? QStringLiteral("EditCmd")
                                                                               : QStringLiteral("EditName")))
        if (s3IWidget* edit = s3IWidgetOf(object)) {
            edit->setFocus(Qt::OtherFocusReason);
            break;
        }
}

// Takes the dialog's fields over into the entry it was opened for. Fields the dialog does not have
// leave the old values in place. Nothing is changed if the entry has gone, the page is read-only
// or EditName gives no text.
void commandOverviewEventModel::takeCommandProperties(s3DocWindow* dialog)
{
    s3CommandTree* tree = m_currentTree;
    s3TreeItem* item = nullptr;
    // The entry may have gone while the dialog was open: only a live one is changed.
    for (int row = 0; tree != nullptr && row < tree->itemCount() && item == nullptr; ++row)
        if (tree->itemAt(row) == m_pendingItem)
            item = m_pendingItem;
    // Cleared before any return, so that no later dialog end meets an outdated pointer.
    m_pendingItem = nullptr;
    s3String text;
    if (item == nullptr || tree->isReadOnly() || !s3ReadStringDialogFieldText(dialog, s3Literal("EditName"), text))
        return;
    s3CommandItem data = s3CommandTree::itemData(item);
    data.text = text;
    if (s3ReadStringDialogFieldText(dialog, s3Literal("EditCmd"), text))
        data.data = text;
    if (s3ReadStringDialogFieldText(dialog, s3Literal("EditHelp"), text))
        data.help = text;
    if (s3ReadStringDialogFieldText(dialog, s3Literal("EditHelpCust"), text))
        data.helpCust = text;
    // The page counts as modified only when the tree reports that it took the data.
    if (tree->setItemData(item, data))
        tree->setModified(true);
}

// Asks for the title of the page in front. The page is remembered by name, and modalEnd looks its
// tree up again, so the answer reaches the right page even if another tab is in front by then. A
// read-only page is passed over without a message.
void commandOverviewEventModel::editPageTitle()
{
    s3DocWindow* frame = aktFrame();
    m_currentPage = currentPageName();
    s3CommandTree* tree = pageTree(m_currentPage);
    m_currentTree = tree;
    if (frame == nullptr || tree == nullptr || tree->isReadOnly())
        return;
    const s3String title = tree->title().isEmpty() ? defaultTitle(m_currentPage) : tree->title();
    // The frame's own title: a native window keeps its caption outside the widget.
    s3ReadStringDialog(this, s3Literal("PageTitle"), frame->title(),
                       s3GetMessageText(3770) + s3Literal(":  "), title, 1, 40, 80, false, true, false, false, false,
                       nullptr);
}

// Offers the last pattern and the last state of the checkbox again. The answer comes back to
// modalEnd under the name EditFind, which stores both and starts the search.
void commandOverviewEventModel::openFindDialog()
{
    s3LayoutText t;
    t.add(QStringLiteral("PANE GRID_LAYOUT 1 FILL_BOTH NOAUTOSCROLL;\nSTATIC VINDENT 7"));
    t.addQuoted(QStringLiteral("TEXT"), s3GetMessageText(6701)).endStatement(true);
    t.add(QStringLiteral("EDIT DIM 40 1 VINDENT 5 ENLARGE MAXCHAR 80 FILL_HORIZONTAL"));
    t.addQuoted(QStringLiteral("NAME"), QStringLiteral("EditPattern")).addQuoted(QStringLiteral("TEXT"), m_findPattern);
    t.endStatement(true);
    t.add(QStringLiteral("CHECKBOX VINDENT 5")).addQuoted(QStringLiteral("NAME"), QStringLiteral("CheckBoxCompareBoth"));
    if (m_findCompareBoth)
        t.add(QStringLiteral(" SELECTED"));
    t.addQuoted(QStringLiteral("TEXT"), s3GetMessageText(6703)).endStatement();
    t.add(QStringLiteral("END\n"));
    if (s3DocWindow* dialog = s3ReadMultiStringDialog(this, s3Literal("EditFind"), s3GetMessageText(6702), t, true,
                                                      false, false, nullptr))
        s3ReadStringDialogTrackField(dialog, s3Literal("EditPattern"));
}

// The order protects the entry: when cutting, it is copied first, and if that fails it is not
// deleted. A plain delete leaves the clipboard untouched. Either failure gives one beep.
void commandOverviewEventModel::deleteOrCut(s3CommandTree* tree, bool cut)
{
    if ((cut && !tree->copyCurrent(m_clipboard)) || !tree->deleteCurrent())
        s3BeepError();
}

// Searches the tree last used in m_currentTree. Without a pattern it opens the dialog, and a
// confirmed pattern leads back here through modalEnd. If nothing is found a box says so, and
// closing that box opens the find dialog again.
void commandOverviewEventModel::findNext(bool backwards)
{
    if (m_currentTree.isNull())
        return;
    if (m_findPattern.isEmpty()) {
        openFindDialog();
        return;
    }
    if (!m_currentTree->find(m_findPattern, m_findCompareBoth, backwards))
        s3ErrorBox(this, s3Literal("findCmdError"),
                   s3GetMessageText(9765) + s3Literal("\n\n") + s3GetMessageText(9739) + s3Literal("\n") + m_findPattern,
                   true);
}

// Continues the work once a dialog has closed. The branch is chosen by dialog name, so the names
// here must match those used when the dialogs were opened. Each path passes the frame to the base
// class exactly once; branches that open the next dialog do that first and then return, so the old
// dialog is finished before the new one appears.
void commandOverviewEventModel::modalEnd(s3DocWindow* frame)
{
    const s3String name = frame ? frame->dialogName() : s3String();
    // Without a frame the result is -1, which is no ID_YES, so none of the questions counts as
    // answered with Yes.
    const int result = frame ? s3SimpleDialogResult(frame->eventModel()) : -1;
    if (name == QLatin1String("commandOverviewEventModel::exit")) {
        endModel();
    } else if (name == QLatin1String("Kommando::exitQuery") && result == ID_YES) {
        browserEventModel::modalEnd(frame);
        // The question about open connections is settled; the one about modified pages still has
        // to follow before the end.
        if (!modifiedPagesQuery(true))
            requestTerminateUserFiles();
        return;
    } else if (name == QLatin1String("Kommando::saveUserCmdsQuery") && result == ID_YES) {
        // Passing false skips the question that has just been answered; with true the same box
        // would come up again.
        saveUserCommands(false);
    } else if (name == QLatin1String("Kommando::modifiedPagesQuery") && result == ID_YES) {
        requestTerminateUserFiles();
    } else if ((name == QLatin1String("KommandoLoeschen") || name == QLatin1String("KommandoAusschneiden")) &&
               result == ID_YES && !m_currentTree.isNull()) {
        // The tree may have gone while the question was open. The isNull test in the condition
        // notices that, and nothing is deleted.
        deleteOrCut(m_currentTree, name == QLatin1String("KommandoAusschneiden"));
    } else if (name == QLatin1String("KommandoEigenschaften") && !m_currentTree.isNull()) {
        takeCommandProperties(frame);
    } else if (name == QLatin1String("PageTitle")) {
        s3String title;
        s3CommandTree* tree = pageTree(m_currentPage);
        if (s3ReadStringDialogText(frame, title) && tree != nullptr && !tree->isReadOnly()) {
            tree->setTitle(title);
            tree->setModified(true);
            showPageTitle(m_currentPage);
        }
    } else if (name == QLatin1String("EditFind")) {
        s3String pattern;
        if (s3ReadStringDialogFieldText(frame, s3Literal("EditPattern"), pattern)) {
            // The pattern is kept in the model, so EditFindNext and EditFindPrev can go on with it
            // after the dialog has closed.
            m_findPattern = pattern;
            s3ReadStringDialogFieldChecked(frame, s3Literal("CheckBoxCompareBoth"), m_findCompareBoth);
            browserEventModel::modalEnd(frame);
            findNext(false);
            return;
        }
    } else if (name == QLatin1String("findCmdError")) {
        browserEventModel::modalEnd(frame);
        openFindDialog();
        return;
    } else if (name == QLatin1String("KommandoExperte")) {
        // Looks at the entered text before the base class does. For an automatic run the dialog
        // loses its name there, and the call at the end no longer treats the text as a command.
        startAutomaticRunByHand(frame);
    }
    browserEventModel::modalEnd(frame);
}

// Starts a batch run of a whole tree from the expert entry. "Autotest::benutzerKommandos" runs
// that tree and "Autotest::" alone runs standardKommandos. Text without the prefix is left
// untouched for the base class.
void commandOverviewEventModel::startAutomaticRunByHand(s3DocWindow* frame)
{
    const QLatin1String prefix("Autotest::");
    s3String text;
    if (!s3ReadStringDialogText(frame, text) || !text.startsWith(prefix))
        return;
    s3String tree = text.mid(prefix.size());
    if (tree.isEmpty())
        tree = s3Literal("standardKommandos");
    // Flag 199 is the one slotDoAutoCommand asks for: without it the queued call below would look
    // for a start command and not walk through the tree.
    for (int number : {199, 122, 195})
        glob::testFlags()->insert(number);
    s3TestausProxy::instance()->setFileName(s3Literal("autotest.log"));
    glob::traceLine(s3Literal("commandOverviewEventModel::modalEnd() the automatic run of '%1' starts").arg(tree));
    // Without its name the entry is not run as a command.
    frame->setDialogName(s3String());
    startAutoCommand(tree);
}

// Leaves nothing but a trace, with the request code in hexadecimal.
void commandOverviewEventModel::endServiceUX(int requestCode)
{
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("commandOverviewEventModel::endServiceUX(%1)").arg(s3String::number(requestCode, 16)));
}

// Fills the user page once. An empty path does not use up that one chance, but a path that can't
// be read does, since the pending mark is cleared before loading. The page is editable and read
// straight from the given path.
bool commandOverviewEventModel::loadUserCommandsPage(const s3String& path, bool select)
{
    if (!m_userPagePending || path.isEmpty())
        return false;
    m_userPagePending = false;
    m_settings.zeigeBenutzerKommandos = true;
    const bool ok = loadCommandPage(kUserPage, path, false, false);
    if (select && currentPageName() == kUserPage) {
        s3CommandTree* tree = pageTree(kUserPage);
        // An empty user page in front gives way to the next page, from the last one round to the
        // first. With a standard page at 0 and the user page at 1, (1 + 1) % 2 gives 0, the
        // standard page. If it is the only page it stays.
        if (m_pages.size() > 1 && tree != nullptr && tree->itemCount() == 0)
            selectPage(m_pages.value((m_pages.indexOf(kUserPage) + 1) % m_pages.size()));
        else
            selectPage(kUserPage);
    }
    return ok;
}

// Gives false for an empty path or an unknown page without telling the user; only a failed write
// brings up a box.
bool commandOverviewEventModel::savePageToFile(const s3String& pageName, const s3String& path)
{
    s3CommandTree* tree = pageTree(pageName);
    return !path.isEmpty() && tree != nullptr && writePage(tree, path);
}

// Writes the tree's present contents and clears the modified mark only after success, so a failed
// save still leads to a question on closing. Whether the page may be edited is not checked here;
// that is up to the callers.
bool commandOverviewEventModel::writePage(s3CommandTree* tree, const s3String& path)
{
    s3String error;
    if (!s3WriteCommandPageFile(path, tree->page(), error)) {
        s3ErrorBox(this, s3Literal("s3Tree::dumpAll"), error, false);
        return false;
    }
    tree->setModified(false);
    return true;
}

// Adds the entries of a file to a page. The file is read completely into a page of its own first,
// so an error leaves the tree as it was.
void commandOverviewEventModel::readCommandsFile(s3CommandTree* tree, const s3String& path)
{
    s3CommandPage page;
    s3String error;
    if (!s3ReadCommandPageFile(path, page, error)) {
        s3ErrorBox(this, s3Literal("KommandosDateiEinlesen"), error, false);
        return;
    }
    // What was read in is not saved anywhere yet: closing asks about it.
    tree->append(page);
    tree->setModified(true);
    showPageTitle(currentPageName());
}

// Lets the user choose a file for saving or opening. A preset brings its own place along. Without
// one the chooser starts in a folder named ucm, looked for first relative to the working directory
// and then at the client's path; if there is neither, the folder stays empty.
s3String commandOverviewEventModel::askCommandsFile(bool save, const s3String& preset)
{
    s3DocWindow* frame = aktFrame();
    s3String folder;
    if (preset.isEmpty()) {
        if (QFileInfo(QStringLiteral("ucm")).isDir())
            folder = s3Literal("ucm");
        else if (QFileInfo(s3ClientFilePath(s3Literal("ucm"))).isDir())
            folder = s3ClientFilePath(s3Literal("ucm"));
    }
    const s3FileFilterList filters{s3FileFilter(s3GetMessageText(3762), s3Literal("*.ucm"))};
    // The chooser is modal over the window, which takes no input meanwhile;
    // stopping the window's events would hold back the chooser's own input too.
    QWidget* parent = frame != nullptr ? frame->qWidget() : nullptr;
    return save ? s3FileDialog::getSaveFileName(parent, s3GetMessageText(3577), true, preset, folder, s3Literal("ucm"),
                                                filters)
                : s3FileDialog::getOpenFileName(parent, s3GetMessageText(3576), s3String(), folder, s3Literal("ucm"),
                                                filters);
}

// Picks the most specific help there is: for a field that is no tree the frame's field help, for a
// tree the texts of its current entry, and otherwise the texts of the frame. Nothing happens
// without a command manager.
void commandOverviewEventModel::requestOverviewHelp(const s3Event& event)
{
    s3CommandManager* manager = s3CommandManager::instance();
    if (manager == nullptr)
        return;
    bool external = false;
    // Also fills in external, which is passed on unchanged with each of the requests below.
    s3String context = s3HelpContextOfAction(event.actionName(), external);
    const s3String type = s3Literal("command_overview");
    s3DocWindow* frame = aktFrame();
    const s3String frameHelp = frame != nullptr ? frame->helpText() : s3String();
    const s3String frameHelpCust = frame != nullptr ? frame->helpTextCust() : s3String();
    const s3String widgetName = event.widgetName();
    // Field help needs to know which widget is meant. Without a name the request falls through to
    // the help of the whole window.
    if (context == QLatin1String("HELP_CONTEXT_FIELD") && !widgetName.isEmpty()) {
        s3CommandTree* tree = findTree(widgetName);
        if (tree == nullptr) {
            manager->requestHelp(this, context, type, widgetName, frame != nullptr ? frame->fieldHelp() : s3String(),
                                 frame != nullptr ? frame->fieldHelpCust() : s3String(), external);
            return;
        }
        // A tree's entry carries its own help texts.
        if (s3TreeItem* item = tree->currentItem()) {
            const s3CommandItem data = s3CommandTree::itemData(item);
            manager->requestHelp(this, s3Literal("HELP_CONTEXT_EGAL"), type, s3String(), data.help, data.helpCust,
                                 external);
            return;
        }
    }
    // Reached for a tree without a current entry and for requests that do not ask for a field.
    // FIELD and MASK become HELP_CONTEXT_EGAL, anything else HELP_CONTEXT_UNDEF; the frame's texts
    // go along in both cases.
    context = context == QLatin1String("HELP_CONTEXT_FIELD") || context == QLatin1String("HELP_CONTEXT_MASK")
                  ? s3Literal("HELP_CONTEXT_EGAL")
                  : s3Literal("HELP_CONTEXT_UNDEF");
    manager->requestHelp(this, context, type, s3String(), frameHelp, frameHelpCust, external);
}

// Locks the editing entries first and then opens those that fit the focus, so an entry left open
// for the previous focus does not stay open. The trees decide by the focus, the entries for new
// items and the title by the page in front.
void commandOverviewEventModel::updateMenuActions()
{
    s3Menu* menu = aktFrameWindowMenu();
    if (menu == nullptr)
        return;
    static const char* const edits[] = {"EditUndo", "EditCut", "EditPaste", "EditDelete", "EditSelectAll"};
    for (const char* name : edits)
        setMenuActionReadOnly(menu, s3String(QString::fromLatin1(name)), true);
    s3DocWindow* frame = aktFrame();
    s3IWidget* focus = frame != nullptr ? frame->newFocus() : nullptr;
    s3CommandTree* tree = nullptr;
    // Stays null when the focus is on none of the trees, and the editing entries then remain
    // locked.
    for (const auto& entry : m_trees)
        if (focus != nullptr && entry.second->tree() == focus)
            tree = entry.second.get();
    // Editing a page needs its tree in front and a page that may change; the
    // start page edits what it shows itself.
    if (s3BrowserOfWidget(focus) != nullptr) {
        for (const char* name : edits)
            setMenuActionReadOnly(menu, s3String(QString::fromLatin1(name)), false);
    } else if (tree != nullptr && !tree->isReadOnly()) {
        // A tree gets just these three; EditUndo and EditSelectAll stay locked for it.
        for (const char* name : {"EditCut", "EditPaste", "EditDelete"})
            setMenuActionReadOnly(menu, s3String(QString::fromLatin1(name)), false);
    }
    // New entries and the page title change the page in front: a read-only
    // page offers none of them. Its entries' properties show read-only.
    const s3CommandTree* front = pageTree(currentPageName());
    const bool editable = front != nullptr && !front->isReadOnly();
    for (const char* name : {"NeuOrdner", "NeuKommando", "SeitenUeberschrift"})
        setMenuActionReadOnly(menu, s3String(QString::fromLatin1(name)), !editable);
    browserEventModel::updateMenuActions();
}

bool commandOverviewEventModel::saveUserCommandsPage(const s3String& path)
{
    return savePageToFile(kUserPage, path);
}

// Hands the saving of the user commands to the command manager. If a local file is among the start
// values, a question comes first when ask is set, and a Yes in modalEnd calls this again with
// false. Without a local file it goes ahead unasked.
void commandOverviewEventModel::saveUserCommands(bool ask)
{
    const s3String localFile = glob::startValues()->userCommandsFile;
    if (ask && !localFile.isEmpty()) {
        const s3String text = s3GetMessageText(3765) + s3Literal("\n") + s3GetMessageText(3766) + s3Literal("\n\n") +
                              s3GetMessageText(471) + s3Literal(": ") + localFile + s3Literal("\n\n") +
                              s3GetMessageText(3767) + s3Literal(" ") + s3GetMessageText(3768) + s3Literal("\n\n") +
                              s3GetMessageText(3769) + s3Literal("?");
        s3WarningBox(this, s3Literal("Kommando::saveUserCmdsQuery"), text, BU_NO_YES);
        return;
    }
    if (s3CommandManager* manager = s3CommandManager::instance())
        manager->requestUserFileAction(this, s3Literal("userCmds::save"));
}

// Tells whether a page has unsaved changes and, with ask, also puts up the question. True together
// with ask means that modalEnd will continue, so the caller must not go on by itself. If group
// page 2 and the user page are both modified, group page 2 comes to the front and one box holds
// both texts.
bool commandOverviewEventModel::modifiedPagesQuery(bool ask)
{
    bool found = false;
    s3String text;
    // Without the right to edit them, group pages can't hold changes worth asking about.
    if (m_settings.darfEditArbeitsgruppenKommandos) {
        for (int i = 1; i <= m_settings.groupPageCount() && !found; ++i) {
            s3CommandTree* tree = pageTree(groupPageName(i));
            if (tree != nullptr && tree->isModified()) {
                if (ask)
                    selectPage(groupPageName(i));
                text = s3GetMessageText(7486);
                found = true;
            }
        }
    }
    s3CommandTree* user = pageTree(kUserPage);
    // Once a group page has been found, the answer is settled, and without ask the user page need
    // not be looked at. With ask it still is, because its text belongs in the box.
    if (m_settings.zeigeBenutzerKommandos && (!found || ask) && user != nullptr && user->isModified()) {
        if (ask && !found)
            selectPage(kUserPage);
        if (found)
            text += s3Literal("\n\n");
        text += s3GetMessageText(3771);
        found = true;
    }
    if (found && ask)
        s3WarningBox(this, s3Literal("Kommando::modifiedPagesQuery"),
                     text + s3Literal("\n\n") + s3GetMessageText(3554) + s3Literal("?"), BU_NO_YES);
    return found;
}

// Last step before the end: hides the window and lets the command manager deal with the user files
// if there is a history to keep or a test flag demands it. Flag 153 requests a different action in
// place of the usual one.
void commandOverviewEventModel::requestTerminateUserFiles()
{
    bool save = s3User::instance()->hasHistory();
    s3String action = s3Literal("winvyx::terminate");
    if (glob::testFlag(153)) {
        save = true;
        action = s3Literal("winvyx::edit");
    } else if (glob::testFlag(155) || glob::testFlag(156) || glob::testFlag(157) || glob::testFlag(199)) {
        save = true;
    }
    if (s3DocWindow* frame = aktFrame())
        frame->hide();
    // If the manager has accepted the request, the model is not ended here. Without a manager,
    // with nothing to save or with a refused request, it ends at once.
    if (save && s3CommandManager::instance() != nullptr && s3CommandManager::instance()->requestUserFileAction(this, action))
        return;
    endModel();
}

// Receives commands from the pipe. They are marked as coming from another caller of the same user,
// so the manager can tell them from entries clicked here. Passwords in links are masked before the
// command reaches the trace.
void commandOverviewEventModel::slotDoCommand(const s3String& command)
{
    if (glob::testFlag(238))
        glob::traceLine(s3Literal("commandOverviewEventModel::slotDoCommand(\"%1\")").arg(s3MaskLinkPasswords(command)));
    if (s3CommandManager* manager = s3CommandManager::instance())
        manager->doKommandoNoResult(this, command, s3String(), s3CommandOrigin::SameUserCaller);
}

// Queued, so the run begins only when the caller has returned to the event loop;
// s3OpenCommandOverview can finish opening the window first. The name is copied into the call, and
// the call is dropped if the overview is gone by then.
void commandOverviewEventModel::startAutoCommand(const s3String& treeName)
{
    QMetaObject::invokeMethod(
        this, [this, treeName] { slotDoAutoCommand(treeName, true, false); }, Qt::QueuedConnection);
}

// Asks for the next step of a run already started. The list of remaining commands is kept; repeat
// runs the last command again in place of the next one.
void commandOverviewEventModel::continueAutoCommand(bool repeat)
{
    QMetaObject::invokeMethod(
        this, [this, repeat] { slotDoAutoCommand(s3String(), false, repeat); }, Qt::QueuedConnection);
}

// Does one step of an automatic run per call. With flag 199 the first call gathers the commands,
// and each call takes one off the list and returns; the next step comes through
// continueAutoCommand. When the list is empty a GUITest may follow, and then the program ends.
// Without the flag, just the command among the start values is run.
void commandOverviewEventModel::slotDoAutoCommand(const s3String& treeName, bool first, bool repeat)
{
    s3CommandManager* manager = s3CommandManager::instance();
    if (manager == nullptr)
        return;
    if (!glob::testFlag(199)) {
        s3String& command = glob::startValues()->command;
        if (first && !command.isEmpty()) {
            // Copied and cleared before it runs, because command refers to the start value itself.
            // A further call then finds nothing and can't run it twice.
            const s3String run = command;
            command.clear();
            manager->doKommandoNoResult(this, run, run);
        }
        return;
    }
    s3String error;
    // The pause lies between the commands of a tree. Its length is read further down in the first
    // call, so it takes effect from the second call on; an empty or non-numeric setting gives 0
    // and no pause.
    if (m_autoSleepMs > 0)
        QThread::msleep(ulong(m_autoSleepMs));
    s3Settings* settings = glob::autotestSettings();
    // Without automatic test settings each key reads as empty, the same as a key that isn't set.
    const auto read = [settings](const char* key) {
        return settings ? settings->read(s3Literal("Commands/") + QLatin1String(key), s3String()) : s3String();
    };
    if (first) {
        m_autoRun.clear();
        m_autoCount = 0;
        // The given name goes before the one from the settings. If both are empty, the single
        // command under Cmd is tried.
        s3String name = treeName.isEmpty() ? read("Tree") : treeName;
        if (!name.isEmpty()) {
            s3CommandTree* tree = findTree(name);
            if (tree == nullptr) {
                error = s3Literal("Kommando-Baum nicht gefunden: ") + name;
            } else if (tree->itemCount() == 0) {
                error = s3Literal("Kommando-Baum ist leer: ") + name;
            } else {
                for (int row = 0; row < tree->itemCount(); ++row) {
                    const s3TreeItem* item = tree->itemAt(row);
                    // The tree is flattened: commands inside folders are taken in row order, the
                    // folders themselves are not.
                    if (item != nullptr && !item->isNode())
                        m_autoRun.append(qMakePair(s3CommandTree::label(item), item->dataText()));
                }
                m_autoSleepMs = read("Sleep").toInt();
            }
        } else {
            const s3String cmd = read("Cmd");
            // The list stays empty here, so a following step goes straight on to GUITest.
            if (!cmd.isEmpty()) {
                glob::traceLine(s3Literal("commandOverviewEventModel::slotDoAutoCommand() cmd='%1'").arg(cmd));
                manager->doKommandoNoResult(this, cmd, s3String());
                return;
            }
        }
    }
    if (repeat) {
        const s3CommandEntry last = s3CommandHistory::instance()->size();
        // Without a last command there is nothing to repeat, and the step goes on with the next
        // one from the list. The entry is copied into the timer's call, and the manager is asked
        // for again when the time is up.
        if (!last.first.isEmpty()) {
            // The repeat waits its 20 seconds on a timer, so the window keeps
            // painting and answering meanwhile.
            QTimer::singleShot(20000, this, [this, last] {
                if (s3CommandManager* later = s3CommandManager::instance())
                    later->doKommandoNoResult(this, last.first, last.second);
            });
            return;
        }
    }
    if (!m_autoRun.isEmpty()) {
        // Taken off the list before it runs, so the next step gets the following command whatever
        // becomes of this one. m_autoCount serves the status line: a third command Mail shows as
        // "3. Mail" with its command in brackets.
        const QPair<s3String, s3String> next = m_autoRun.takeFirst();
        ++m_autoCount;
        if (s3DocWindow* frame = aktFrame())
            frame->setStatusText(0, s3Literal("%1. %2   (%3)").arg(m_autoCount).arg(next.first, next.second));
        glob::traceLine(s3Literal("commandOverviewEventModel::slotDoAutoCommand() name='%1', cmd='%2'").arg(next.first, next.second));
        manager->doKommandoNoResult(this, next.second, next.first);
        return;
    }
    const s3String guiTest = read("GUITest");
    if (!guiTest.isEmpty()) {
        // A crash or exception test ends the run itself once it has run.
        if (s3TestIsNoWaitCommand(guiTest)) {
            s3TestDoAutotestCommand(guiTest);
            return;
        }
        if (s3TestDoAutotestCommand(guiTest)) {
            // The screen batch ends the console when it is through: the run ends with it.
            testausEventModel* console = s3TestausConsolePtr().data();
            if (console != nullptr && console->batchRunning())
                connect(console, &QObject::destroyed, this, [this] { requestTerminateUserFiles(); });
            // Any other test goes on in the console: the run stops here and the
            // overview stays, for the test may use the session.
            return;
        }
        error = s3Literal("GUITest unbekannt: ") + guiTest;
    }
    // An empty list is the normal end in later steps. In the first call it means that neither a
    // tree, a command nor a test was named.
    if (error.isEmpty() && first)
        error = s3Literal("Keine Aktion angegeben");
    if (!error.isEmpty())
        glob::traceLine(s3Literal("commandOverviewEventModel::slotDoAutoCommand() errorString='%1'").arg(error));
    // Errors end the run as well; they are written to the trace and not shown in a box that
    // someone would have to close.
    requestTerminateUserFiles();
}

// Empty outside native windows and when nothing is set. initWidgets takes that as the sign to
// remove the menu entry and the button.
s3String commandOverviewEventModel::marketplaceUrl() const
{
    if (!useNativeWindows())
        return s3String();
    return s3Settings(2, s3Literal("WWW")).read(s3Literal("marketplaceUrl"), s3String());
}

// Opens the window and hands the model back. The overview has to be created first, because
// layoutText needs its list of pages. On failure model is null, errorText says why and nothing is
// left of the overview; the command manager stays for the next attempt.
bool s3OpenCommandOverview(const s3CommandSettings& settings, s3EventModel*& model, s3String& errorText)
{
    auto* overview = new commandOverviewEventModel(settings);
    if (s3CommandManager::instance() == nullptr)
        s3CommandManager::setInstance(new s3CommandManager);
    // The server's layout of the window, delivered with the resources; a
    // server that delivers none gets the client's own.
    const s3String file = s3TempFilePath(s3Literal("var/") + settings.layoutDir + s3Literal("/") +
                                         s3CurrentLanguageDir() + settings.layoutFile);
    // Decided by whether the file is really there, so a configured layout that was not delivered
    // falls back to the built-in one.
    const bool fromServer = !settings.layoutFile.isEmpty() && QFileInfo(file).isFile();
    if (glob::testFlag(123))
        glob::traceLine(s3Literal("s3OpenCommandOverview() layout %1").arg(fromServer ? file : s3Literal("(built in)")));
    s3DialogFactory factory(fromServer ? file : overview->layoutText(), 0, nullptr);
    if (!fromServer)
        factory.setSourceName(s3Literal("kommando.lay"));
    s3DocWindow* frame = factory.createDialog(overview);
    if (frame == nullptr) {
        errorText = factory.errorText();
        // A deleted overview would otherwise end the program, and the caller could no longer
        // report the error.
        overview->setQuitOnDelete(false);
        delete overview;
        model = nullptr;
        return false;
    }
    s3CenterWindow(frame, nullptr);
    // Done before show, so the window appears with its pages filled. Commands in Autostart folders
    // therefore run before the window can be seen.
    overview->initWidgets();
    frame->show();
    model = overview;
    overview->startAutoCommand(s3String());
    return true;
}

void s3InstallCommandOverviewOpener() { s3SetCommandOverviewOpener(&s3OpenCommandOverview); }

// Renews at half the lifetime less 30 seconds, well before the token runs out: 1800 seconds give
// 870. Short lifetimes end at zero or below, such as 60 giving 0 and 40 giving -10, which the
// caller takes as no renewal.
int commandOverviewEventModel::renewIntervalSeconds(int refreshLifetimeSeconds)
{
    return refreshLifetimeSeconds / 2 - 30;
}

// Gives -1 when no timer is held.
int commandOverviewEventModel::renewTimerInterval() const
{
    return m_renewTimer != nullptr ? m_renewTimer->interval() : -1;
}

// Drops an earlier timer first, so at most one is held. The length follows from the refresh
// token's lifetime in the session at this moment, which a renewal may have changed.
void commandOverviewEventModel::startRenewOAuth2TokensTimer()
{
    cancelRenewTimer();
    const int seconds = renewIntervalSeconds(glob::session()->refreshTokenLifetime());
    if (glob::testFlag(314))
        glob::traceLine(s3Literal("commandOverviewEventModel::startRenewOAuth2TokensTimer() renewTokensIntervalInSeconds=%1")
                            .arg(seconds));
    // The lifetime is too short or unknown, and no renewal is planned. A timer of zero length
    // would send one request after another.
    if (seconds <= 0)
        return;
    m_renewTimer = s3Timer::singleShot(seconds * 1000, new s3Runnable<commandOverviewEventModel>(
                                                           this, &commandOverviewEventModel::renewOAuth2Tokens));
}

void commandOverviewEventModel::renewOAuth2Tokens()
{
    if (glob::testFlag(314))
        glob::traceLine(s3Literal("commandOverviewEventModel::renewOAuth2Tokens()"));
    // A request still open is given up; with its sender deleted, its answer can no longer arrive.
    // Only one request exists at a time.
    delete m_oauth2.data();
    m_oauth2 = new s3OAuth2;
    connect(m_oauth2, &s3OAuth2::finishedRequestRefreshAccessToken, this,
            &commandOverviewEventModel::slotFinishedRenewOAuth2Tokens);
    m_oauth2->requestRefreshAccessToken(glob::session()->refreshToken());
}

// Takes over the new tokens if the request brought an access token; otherwise the session keeps
// its old ones. The timer is started again in both cases, so a failed renewal is tried again
// later.
void commandOverviewEventModel::slotFinishedRenewOAuth2Tokens(int statusCode, s3String accessToken, int expiresIn,
                                                              s3String newRefreshToken, int newRefreshExpiresIn,
                                                              s3String errorString)
{
    if (glob::testFlag(314)) {
        // The tokens themselves never reach a trace.
        glob::traceLine(s3Literal("commandOverviewEventModel::slotFinishedRenewOAuth2Tokens()"));
        glob::traceLine(s3Literal("statusCode=%1").arg(statusCode));
        glob::traceLine(s3Literal("accessToken %1").arg(accessToken.isEmpty() ? s3String("empty") : s3String("present")));
        glob::traceLine(s3Literal("expiresIn=%1").arg(expiresIn));
        glob::traceLine(s3Literal("newRefreshToken %1").arg(newRefreshToken.isEmpty() ? s3String("empty") : s3String("present")));
        glob::traceLine(s3Literal("newRefreshExpiresIn=%1").arg(newRefreshExpiresIn));
        if (!errorString.isEmpty())
            glob::traceLine(s3Literal("errorString=%1").arg(errorString));
    }
    if (m_oauth2.isNull())
        return;
    // Not deleted at once, because this slot runs inside a signal of that very object. The cleared
    // pointer marks the request as done.
    m_oauth2->deleteLater();
    m_oauth2.clear();
    if (!accessToken.isEmpty()) {
        glob::session()->setAccessToken(accessToken, expiresIn);
        glob::session()->setRefreshToken(newRefreshToken, newRefreshExpiresIn);
    }
    startRenewOAuth2TokensTimer();
}

// May be called repeatedly and without a timer: the pointer is cleared, so a second call does
// nothing. The destructor, endModel and a new start all rely on that.
void commandOverviewEventModel::cancelRenewTimer()
{
    if (m_renewTimer == nullptr)
        return;
    m_renewTimer->stopAndDelete();
    m_renewTimer = nullptr;
}

// Without single sign-on this ends the window at once. Otherwise it only sends the revoke of the
// refresh token and returns true; the real end follows in slotFinishedRevokeRefreshToken.
bool commandOverviewEventModel::endModel()
{
    if (glob::testFlag(540))
        glob::traceLine(s3Literal("commandOverviewEventModel::exit()"));
    if (!glob::session()->useSso())
        return browserEventModel::endModel();
    // A second close while the answer is pending must not start another revoke, which would delete
    // the request under way.
    if (m_revoking)
        return true;
    // The window stays until the provider has answered the revoke.
    m_revoking = true;
    // A renewal firing now would delete the revoke request in m_oauth2 and replace it with its
    // own, and the window would then wait for an answer that can't come.
    cancelRenewTimer();
    delete m_oauth2.data();
    m_oauth2 = new s3OAuth2;
    connect(m_oauth2, &s3OAuth2::finishedRevokeRefreshToken, this,
            &commandOverviewEventModel::slotFinishedRevokeRefreshToken);
    m_oauth2->revokeRefreshToken(glob::session()->refreshToken());
    return true;
}

// Ends the window whether or not the revoke worked. The base class is called directly, since this
// class's own endModel would return at once while m_revoking is set.
void commandOverviewEventModel::slotFinishedRevokeRefreshToken(int statusCode, s3String errorString)
{
    if (!errorString.isEmpty())
        glob::traceLine(s3Literal("commandOverviewEventModel::slotFinishedRevokeRefreshToken() statusCode=%1 errorString=%2")
                            .arg(statusCode)
                            .arg(errorString));
    // Deleted later because the request itself is sending the signal being handled.
    if (!m_oauth2.isNull())
        m_oauth2->deleteLater();
    m_oauth2.clear();
    // A failed revoke does not keep the window open.
    browserEventModel::endModel();
}
