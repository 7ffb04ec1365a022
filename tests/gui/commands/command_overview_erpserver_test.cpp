// The command overview as a clerk meets it after logging in to the stand-in
// server on loopback, in both looks: the demo pages, commands started by
// clicks and Return as the tree option says (each on a connection of its own,
// in the order the server's script expects, so a command sent twice shows),
// the user's own page edited, saved through the server and found there,
// closing with a modified page asks first, the dialogs of an entry's
// properties, the page title and the search, and the window in English.
#include "filedialog_support.h"
#include "generator_support.h"
#include "overview_support.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "commands/s3commandpage.h"
#include "commands/s3commandtree.h"
#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3connectionlist.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "gdi/s3clientimages.h"
#include "model/login/guilogineventmodel.h"
#include "model/login/s3loginwindow.h"
#include "model/login/verbindereventmodel.h"
#include "s3startvalues.h"
#include "widget/s3windowclasses.h"
#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"
#include "widget/tree/s3treeitemwin.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treeview.h"
#include "widget/tree/s3treewin.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"
#include "frame/s3statuslineinterface.h"
#include "widget/statusline/s3statusline.h"
#include "widget/statusline/s3statuslinewin.h"
#include "layout/s3griddata.h"

#include <erpserver.h>

#include <core/s3commandhistory.h>
#include <core/s3language.h>
#include <core/s3messagedictionary.h>
#include <shared/s3services.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3user.h>
#include <core/s3useroptions.h>

#include <platform/commctrl.h>
#include <platform/qtwindow.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "../../support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

QString& g_traced = overviewTrace();

// A server that takes each command on the connection of its number (the
// login is connection 1), each sent with the star of a command the user chose.
QString commandScript(const QStringList& commands)
{
    QString script;
    for (int i = 0; i < commands.size(); ++i)
        script += QStringLiteral("connection %1\n"
                                 "expect anwendungInit_v4\n"
                                 "send anwendungInit_v4\n"
                                 "expect komInterpret kommando=\"*%2\"\n"
                                 "send komInterpret ok=true\n"
                                 "expect anwendungFinish\n"
                                 "send anwendungFinish\n"
                                 "expect close\n")
                      .arg(i + 2)
                      .arg(commands.at(i));
    return script;
}

s3DocWindow* shownBox(const char* dialogName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)))
            if (frame->isVisible() && frame->dialogName() == QLatin1String(dialogName))
                return frame;
    return nullptr;
}

// A choice of the window menu, as the window hands it to its controller.
void choose(commandOverviewEventModel* overview, s3DocWindow* frame, const char* name)
{
    s3ChildInfo action;
    action.m_name = s3String(QString::fromLatin1(name));
    s3Event event(s3EventMenu, frame, action);
    overview->recvEvent(event);
}

// The entry of a page's tree with that text, searched in display order.
s3TreeItem* entry(s3CommandTree* tree, const QString& text)
{
    for (int row = 0; tree != nullptr && row < tree->itemCount(); ++row)
        if (s3TreeItem* item = tree->itemAt(row); item && item->itemDataRef().text() == text)
            return item;
    return nullptr;
}

// The widget of either look that takes the mouse over the entries, and the one that takes keys.
QWidget* mouseWidget(s3CommandTree* tree)
{
    if (s3TreeWin* win = tree->tree()->toTreeWin()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(
            QControlFromWindow(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(win))));
        return area ? area->viewport() : nullptr;
    }
    return tree->tree()->toTreeQt()->view()->viewport();
}

QWidget* keyWidget(s3CommandTree* tree)
{
    if (s3TreeWin* win = tree->tree()->toTreeWin())
        return QControlFromWindow(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(win)));
    return tree->tree()->toTreeQt()->view();
}

// The middle of the entry's row, scrolled into view first.
QPoint centre(s3CommandTree* tree, s3TreeItem* item)
{
    if (s3TreeWin* win = tree->tree()->toTreeWin()) {
        const HWND hwnd = reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(win));
        HTREEITEM handle = static_cast<s3TreeItemWin*>(item)->handle();
        SendMessageW(hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(handle));
        RECT r{};
        std::memcpy(&r, &handle, sizeof handle);
        SendMessageW(hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).center();
    }
    s3TreeQt* qt = tree->tree()->toTreeQt();
    const QModelIndex index = qt->model()->indexOfItem(item);
    qt->view()->scrollTo(index);
    return qt->view()->visualRect(index).center();
}

// A single click on an entry: later than a double click's interval after the
// click before, so that it never counts as the second half of one.
void clickEntry(s3CommandTree* tree, s3TreeItem* item)
{
    QTest::mouseClick(mouseWidget(tree), Qt::LeftButton, {}, centre(tree, item), QApplication::doubleClickInterval() + 1);
}

// A double click as a person makes it: press, release, the double click, release.
void doubleClickEntry(s3CommandTree* tree, s3TreeItem* item)
{
    QWidget* area = mouseWidget(tree);
    const QPoint at = centre(tree, item);
    QTest::mousePress(area, Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 1);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
    QTest::mouseDClick(area, Qt::LeftButton, {}, at);
    QTest::mouseRelease(area, Qt::LeftButton, {}, at);
}

// Goes to an entry by the arrow keys from the first one, as a clerk chooses
// an entry without starting it while one click opens it: a click into the
// tree below its entries first, so that the tree has the focus.
bool chooseByKeys(s3CommandTree* tree, s3TreeItem* item)
{
    QWidget* area = mouseWidget(tree);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() - 4),
                      QApplication::doubleClickInterval() + 1);
    QTest::keyClick(keyWidget(tree), Qt::Key_Home);
    for (int i = 0; i < 40 && tree->currentItem() != item; ++i)
        QTest::keyClick(keyWidget(tree), Qt::Key_Down);
    return tree->currentItem() == item;
}

class CommandOverview : public OverviewServerTest
{
protected:
    // The server expects exactly these commands, in this order, after the login.
    void expectCommands(const QStringList& commands)
    {
        QString text;
        auto scenario = std::make_unique<erpScenario>();
        ASSERT_TRUE(scenario->parse(commandScript(commands), &text)) << qPrintable(text);
        m_shared->setScenario(std::move(scenario));
        QSet<int> numbers;
        for (int i = 0; i < commands.size(); ++i)
            numbers.insert(i + 2);
        m_shared->setPendingScripts(numbers);
    }
};

} // namespace

TEST_P(CommandOverview, ShowsThePagesSavesTheUserPageAndAsksOnClose)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    EXPECT_EQ(frame->isNativeWindows(), native());
    auto* tabs = overview->tabBar();
    ASSERT_NE(tabs, nullptr);

    // The demo's pages, with the titles their files give; the user's page
    // has none of its own and shows the default title.
    struct Page
    {
        const char* page;
        const char* title;
        const char* entry;
        int count;
    };
    const Page pages[] = {{"pageStandardKommandos", "Standard", "Umsatz nach Monaten", 10},
                          {"pageProzesseKommandos", nullptr, nullptr, -1},
                          {"pageBenutzerKommandos", "Eigene Kommandos", "Umsatz nach Monaten", 4}};
    ASSERT_EQ(tabs->count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pages[i].page);
        s3CommandTree* tree = overview->pageTree(s3String(QString::fromLatin1(pages[i].page)));
        ASSERT_NE(tree, nullptr);
        EXPECT_GT(tree->itemCount(), 0);
        if (pages[i].title != nullptr) {
            EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(pages[i].title));
        }
        if (pages[i].entry != nullptr) {
            EXPECT_NE(entry(tree, QString::fromUtf8(pages[i].entry)), nullptr);
        }
        if (pages[i].count >= 0) {
            EXPECT_EQ(tree->itemCount(), pages[i].count);
        }
        EXPECT_EQ(tree->isReadOnly(), i != 2);
    }

    screenshot(frame, native() ? "command_overview.native.png" : "command_overview.qt.png");

    // Cut an entry of the user's page (with its question), save: the server
    // fetches the page, and what it keeps is the page as shown.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    ASSERT_EQ(tabs->currentIndex(), 2);
    s3CommandTree* own = overview->pageTree(s3Literal("pageBenutzerKommandos"));
    s3TreeItem* kunde = entry(own, QStringLiteral("Kunde 10001"));
    ASSERT_NE(kunde, nullptr);
    // One click would start the entry's command: the clerk goes there by keys.
    ASSERT_TRUE(chooseByKeys(own, kunde));
    choose(overview, frame, "EditCut");
    ASSERT_TRUE(waitFor([] { return shownBox("KommandoAusschneiden") != nullptr; })) << qPrintable(g_traced);
    ASSERT_TRUE(clickNamed(shownBox("KommandoAusschneiden"), QStringLiteral("ID_YES")));
    ASSERT_TRUE(waitFor([&] { return own->isModified(); }));
    EXPECT_EQ(entry(own, QStringLiteral("Kunde 10001")), nullptr);
    EXPECT_TRUE(tabs->tabText(2).endsWith(QLatin1String(" *"))) << qPrintable(tabs->tabText(2));

    const QString saved = m_dir.filePath(QStringLiteral("demo/userfiles/clerk/userfile2"));
    choose(overview, frame, "KommandosSpeichern");
    ASSERT_TRUE(waitFor([&] { return !own->isModified() && QFile::exists(saved); })) << qPrintable(g_traced);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Eigene Kommandos"));
    s3CommandPage kept;
    s3String error;
    // The server writes the file as its blocks arrive: wait for the whole page.
    EXPECT_TRUE(waitFor([&] { return s3ReadCommandPageFile(s3String(saved), kept, error) && kept == own->page(); }))
        << qPrintable(error);
    EXPECT_EQ(kept.items.size(), 2);

    // A modified page stops the close with a question; No keeps the window.
    s3TreeItem* folder = entry(own, QStringLiteral("Berichte"));
    ASSERT_NE(folder, nullptr);
    clickEntry(own, folder);
    ASSERT_EQ(own->currentItem(), folder);
    choose(overview, frame, "EditDelete");
    ASSERT_TRUE(waitFor([] { return shownBox("KommandoLoeschen") != nullptr; }));
    ASSERT_TRUE(clickNamed(shownBox("KommandoLoeschen"), QStringLiteral("ID_YES")));
    ASSERT_TRUE(waitFor([&] { return own->isModified(); }));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    choose(overview, frame, "FileCancelClose");
    ASSERT_TRUE(waitFor([] { return shownBox("Kommando::modifiedPagesQuery") != nullptr; })) << qPrintable(g_traced);
    EXPECT_EQ(tabs->currentIndex(), 2);
    ASSERT_TRUE(clickNamed(shownBox("Kommando::modifiedPagesQuery"), QStringLiteral("ID_NO")));
    ASSERT_TRUE(waitFor([] { return shownBox("Kommando::modifiedPagesQuery") == nullptr; }));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(commandOverviewEventModel::instance(), overview);

    // Yes ends the overview.
    QPointer<commandOverviewEventModel> alive = overview;
    choose(overview, frame, "FileCancelClose");
    ASSERT_TRUE(waitFor([] { return shownBox("Kommando::modifiedPagesQuery") != nullptr; }));
    ASSERT_TRUE(clickNamed(shownBox("Kommando::modifiedPagesQuery"), QStringLiteral("ID_YES")));
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); })) << qPrintable(g_traced);
}

namespace {

// Another session of the clerk's, as a second command window holds one.
class OtherSession : public RecordingModel
{
public:
    using RecordingModel::RecordingModel;
    void endServiceUX(int requestCode) override
    {
        if (requestCode == 11) {
            s3String text;
            R_socket_connect(this, connected, text);
            answered = true;
        }
    }
    bool answered = false;
    bool connected = false;
};

} // namespace

// Closing while other sessions of the clerk are open asks first and says how
// many; No keeps the window. The date the program was started with reaches
// the user's options at the login.
TEST_P(CommandOverview, ClosingWithOtherSessionsOpenAsksAndNamesHowMany)
{
    glob::startValues()->datum = s3Literal("31.12.2025");
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    EXPECT_EQ(glob::userOptions()->serverDate, QStringLiteral("31.12.2025"));
    glob::userOptions()->serverDate.clear();
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    // The question ends in its mark, without a blank before it.
    const QString question = QStringLiteral("\n\n") + s3GetMessageText(3554) + QStringLiteral("?");
    const QString several = QStringLiteral("%1 (%2: 2)").arg(s3GetMessageText(3578), s3GetMessageText(3579));
    std::vector<std::unique_ptr<OtherSession>> others;
    for (const QString& expected : QStringList{s3GetMessageText(3580), several}) {
        SCOPED_TRACE(qPrintable(expected));
        others.push_back(std::make_unique<OtherSession>(s3ConnectionList::createConnection()));
        OtherSession* other = others.back().get();
        do_send_socket_connect(other, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return other->answered; }));
        ASSERT_TRUE(other->connected);
        choose(overview, frame, "FileCancelClose");
        ASSERT_TRUE(waitFor([] { return shownBox("Kommando::exitQuery") != nullptr; })) << qPrintable(g_traced);
        s3DocWindow* box = shownBox("Kommando::exitQuery");
        QString shown;
        for (QObject* o : box->qObject()->findChildren<QObject*>())
            if (s3IWidget* w = s3IWidgetOf(o))
                shown += w->text() + QLatin1Char('\n');
        EXPECT_TRUE(shown.contains(expected + question) && !shown.contains(QStringLiteral(" ?"))) << qPrintable(shown);
        ASSERT_TRUE(clickNamed(box, QStringLiteral("ID_NO")));
        ASSERT_TRUE(waitFor([] { return shownBox("Kommando::exitQuery") == nullptr; }));
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(commandOverviewEventModel::instance(), overview);
    }
}

// With single sign-on the tokens are renewed at half the refresh token's
// lifetime less 30 seconds; a token of a minute or less is not renewed.
TEST_P(CommandOverview, TheRenewalTimerRunsAtHalfTheRefreshLifetimeLessThirtySeconds)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    const struct
    {
        int lifetime;
        int intervalMs; // -1: no timer
    } cases[] = {{62, 1000}, {3600, 1770000}, {61, -1}, {60, -1}, {-1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lifetime);
        glob::session()->setRefreshToken(s3Literal("erneuerbar"), c.lifetime);
        overview->startRenewOAuth2TokensTimer();
        EXPECT_EQ(overview->renewTimerInterval(), c.intervalMs);
        EXPECT_EQ(overview->renewTimerRunning(), c.intervalMs > 0);
    }
    glob::session()->setRefreshToken(s3String(), -1);
}

namespace {

// What a clerk does to an entry of the standard page.
struct Gesture
{
    enum Kind { Click,
                DoubleClick,
                Return } kind;
    const char* entry;
    const char* command; // what reaches the server; null: nothing
};

} // namespace

// Each command reaches the server once, on its own connection and in the
// order of the gestures; the command of the pipe comes last, so a gesture
// that sent its command twice, or one that should have sent none, shows as a
// connection the server did not expect.
class CommandOverviewClicks : public CommandOverview
{
protected:
    void run(bool singleClick, std::initializer_list<Gesture> gestures)
    {
        // The user is made first: making it sets every option to its default.
        s3User::instance();
        glob::userOptions()->useTreeOpenSingleClick = singleClick;
        QStringList commands;
        for (const Gesture& gesture : gestures)
            if (gesture.command != nullptr)
                commands << QString::fromLatin1(gesture.command);
        expectCommands(commands + QStringList{QStringLiteral("ENDE")});
        commandOverviewEventModel* overview = logIn();
        ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
        ASSERT_TRUE(waitFor([&] { return overview->aktFrame()->isVisible(); }));
        auto* tabs = overview->tabBar();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
        ASSERT_NE(standard, nullptr);
        for (const Gesture& gesture : gestures) {
            SCOPED_TRACE(gesture.entry);
            s3TreeItem* item = entry(standard, QString::fromUtf8(gesture.entry));
            ASSERT_NE(item, nullptr);
            switch (gesture.kind) {
            case Gesture::Click:
                clickEntry(standard, item);
                EXPECT_EQ(standard->currentItem(), item);
                break;
            case Gesture::DoubleClick:
                doubleClickEntry(standard, item);
                break;
            case Gesture::Return:
                ASSERT_TRUE(chooseByKeys(standard, item));
                QTest::keyClick(keyWidget(standard), Qt::Key_Return);
                break;
            }
            // The command has been served before the next gesture; one that
            // should send nothing gets the time to do it wrongly.
            if (gesture.command != nullptr) {
                const int number = commands.indexOf(QString::fromLatin1(gesture.command)) + 2;
                ASSERT_TRUE(waitFor([&] { return !m_shared->pendingScripts().contains(number); }))
                    << qPrintable(g_traced + m_shared->failures().join('\n'));
            } else {
                QTest::qWait(100);
            }
        }
        overview->slotDoCommand(s3Literal("ENDE"));
        ASSERT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }))
            << qPrintable(g_traced + m_shared->failures().join('\n'));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join('\n'));
    }
};

TEST_P(CommandOverviewClicks, UnderTheDefaultOptionOneClickStartsACommandAndADoubleClickStartsItOnce)
{
    // A click on a folder opens it and starts nothing; Return starts the chosen entry.
    run(true, {{Gesture::Click, "Kunden", "KUNDE"},
               {Gesture::DoubleClick, "Artikel", "ARTIKEL"},
               {Gesture::Click, "Verkauf", nullptr},
               {Gesture::Return, "Neuer Kunde", "KUNDE NEU"}});
}

TEST_P(CommandOverviewClicks, WithoutTheOneClickOptionAClickOnlyChoosesTheEntry)
{
    run(false, {{Gesture::Click, "Artikel", nullptr},
                {Gesture::DoubleClick, "Kunden", "KUNDE"},
                {Gesture::Click, "Neuer Kunde", nullptr},
                {Gesture::Return, "Artikel", "ARTIKEL"}});
}

namespace {

QWidget* field(s3DocWindow* dialog, const char* name)
{
    if (dialog == nullptr)
        return nullptr;
    for (QObject* object : dialog->qObject()->findChildren<QObject*>(QString::fromLatin1(name)))
        if (s3IWidget* w = s3IWidgetOf(object))
            return inputWidget(w);
    return nullptr;
}

// Replaces a field's text by keys, as a person does.
bool retype(s3DocWindow* dialog, const char* name, const QString& text)
{
    QWidget* input = field(dialog, name);
    if (input == nullptr)
        return false;
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(4, input->height() / 2));
    QTest::keyClick(input, Qt::Key_End);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClicks(input, text);
    return true;
}

} // namespace

namespace {

// Where a widget of the overview lies in its window, as a person sees it.
QRect shownRect(s3IWidget* w, QWidget* window)
{
    QWidget* shown = shownWidget(w);
    return QRect(shown->mapTo(window, QPoint(0, 0)), shown->size());
}

} // namespace

// The window as a clerk meets it: its title (also after a dialog over it),
// the tool bar as a strip under the menu, the tree inside its page with even
// margins, the status line at the bottom edge.
TEST_P(CommandOverview, TheWindowShowsItsTitleToolBarTreeAndStatusLineInPlace)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    QWidget* window = shownWidget(frame)->window();
    const QString title = s3GetMessageText(10470);
    EXPECT_EQ(window->windowTitle(), title);

    s3IWidget* bar = nullptr;
    s3ToolBarWin::forEachBarOf(frame, [&](s3ToolBarWin* b) { bar = b; });
    s3ToolBar::forEachBarOf(frame, [&](s3ToolBar* b) { bar = b; });
    ASSERT_NE(bar, nullptr);
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    ASSERT_NE(standard, nullptr);
    ASSERT_TRUE(waitFor([&] { return shownWidget(bar)->isVisible() && shownWidget(standard->tree())->isVisible(); }));
    QCoreApplication::processEvents();
    const QRect barRect = shownRect(bar, window);
    const QRect treeRect = shownRect(standard->tree(), window);
    EXPECT_GE(barRect.height(), 20) << "the bar shows its pictures";
    EXPECT_LE(barRect.left(), 0) << "from edge";
    EXPECT_GE(barRect.right(), window->width() - 1) << "to edge";
    EXPECT_LE(barRect.bottom(), treeRect.top());
    // The status line closes the window: nothing below it.
    ASSERT_NE(frame->statusLine(), nullptr);
    s3IWidget* status = s3IWidgetOf(frame->statusLine()->statusLineObject());
    ASSERT_NE(status, nullptr);
    EXPECT_NEAR(shownRect(status, window).bottom(), window->height() - 1, 1);
    // The tree fills its page: as far from the notebook's left edge as from its right.
    auto* tabs = overview->tabBar();
    ASSERT_NE(tabs, nullptr);
    QWidget* book = tabs->parentWidget();
    const QRect bookRect(book->mapTo(window, QPoint(0, 0)), book->size());
    EXPECT_NEAR(treeRect.left() - bookRect.left(), bookRect.right() - treeRect.right(), 2);
    EXPECT_LE(treeRect.left() - bookRect.left(), 4) << "no grey column beside the tree";
    // And the notebook keeps the window's margin on the left; on the right
    // stands the split with the start page's part.
    EXPECT_LE(bookRect.left(), 6);
    // The window is never made smaller than its first size: nothing clips.
    EXPECT_GE(frame->minimumFrameSize().width(), frame->frameSize().width() - 8);
    EXPECT_GE(frame->minimumFrameSize().height(), frame->frameSize().height() - 8);

    // A dialog over the window and its end leave the title as it was.
    choose(overview, frame, "Properties");
    ASSERT_TRUE(waitFor([] { return shownBox("KommandoEigenschaften") != nullptr; })) << qPrintable(g_traced);
    ASSERT_TRUE(clickNamed(shownBox("KommandoEigenschaften"), QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return shownBox("KommandoEigenschaften") == nullptr && frame->eventsOn(); }));
    EXPECT_EQ(window->windowTitle(), title);
}

namespace {

// The text of a status item as the window's status line holds it, in either look.
QString statusItemText(s3DocWindow* frame, int id)
{
    if (auto* qt = dynamic_cast<s3StatusLine*>(frame->statusLine()))
        return qt->findItem(id) != nullptr ? qt->findItem(id)->text() : QString();
    if (auto* native = dynamic_cast<s3StatusLineWin*>(frame->statusLine()))
        return native->findItem(id) != nullptr ? QString(native->findItem(id)->m_text) : QString();
    return QString();
}

} // namespace

// A command chosen in the overview shows that it runs: the wait cursor over
// the window and the command in the status line while the server has it, the
// arrow and the old status text once it has answered.
TEST_P(CommandOverview, ARunningCommandShowsTheWaitCursorAndItsTextUntilItsAnswer)
{
    QString text;
    auto scenario = std::make_unique<erpScenario>();
    ASSERT_TRUE(scenario->parse(QStringLiteral("connection 2\n"
                                               "expect anwendungInit_v4\n"
                                               "send anwendungInit_v4\n"
                                               "expect komInterpret kommando=\"*KUNDE\"\n"
                                               "delay 1500\n"
                                               "send komInterpret ok=true\n"
                                               "expect anwendungFinish\n"
                                               "send anwendungFinish\n"
                                               "expect close\n"),
                                &text))
        << qPrintable(text);
    m_shared->setScenario(std::move(scenario));
    m_shared->setPendingScripts({2});
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    QWidget* window = shownWidget(frame)->window();
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    ASSERT_NE(standard, nullptr);
    s3TreeItem* kunden = entry(standard, QStringLiteral("Kunden"));
    ASSERT_NE(kunden, nullptr);
    ASSERT_TRUE(chooseByKeys(standard, kunden));
    QTest::keyClick(keyWidget(standard), Qt::Key_Return);

    ASSERT_TRUE(waitFor([&] { return overview->waitCursor() != nullptr; })) << qPrintable(g_traced);
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor) << "the window stays usable while it waits";
    EXPECT_EQ(statusItemText(frame, 1), s3GetMessageText(10546).arg(QStringLiteral("KUNDE")));

    ASSERT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty() && overview->waitCursor() == nullptr; }))
        << qPrintable(g_traced + m_shared->failures().join('\n'));
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(statusItemText(frame, 1).isEmpty()) << qPrintable(statusItemText(frame, 1));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join('\n'));
}

TEST_P(CommandOverview, PropertiesAndPageTitleWorkThroughTheirDialogs)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    auto* tabs = overview->tabBar();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    s3CommandTree* own = overview->pageTree(s3Literal("pageBenutzerKommandos"));
    ASSERT_NE(own, nullptr);
    // A loaded page starts on its first entry.
    s3TreeItem* kunde = entry(own, QStringLiteral("Kunde 10001"));
    ASSERT_NE(kunde, nullptr);
    ASSERT_EQ(own->currentItem(), kunde);

    // The entry's properties: name and command typed anew.
    choose(overview, frame, "Properties");
    ASSERT_TRUE(waitFor([] { return shownBox("KommandoEigenschaften") != nullptr; })) << qPrintable(g_traced);
    s3DocWindow* dialog = shownBox("KommandoEigenschaften");
    ASSERT_NE(field(dialog, "EditHelp"), nullptr);
    // Every field starts under the one above it; the dialog is no wider than the overview.
    const auto left = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)).x(); };
    for (const char* name : {"EditCmd", "EditHelp", "EditHelpCust"})
        EXPECT_EQ(left(field(dialog, name)), left(field(dialog, "EditName"))) << name;
    EXPECT_LE(dialog->frameSize().width(), frame->frameSize().width());
    // ... and its fields give up the width: each ends inside the dialog.
    for (const char* name : {"EditName", "EditCmd", "EditHelp", "EditHelpCust"})
        EXPECT_LT(left(field(dialog, name)) + field(dialog, name)->width(), field(dialog, name)->window()->width())
            << name;
    // OK and Cancel stand at the dialog's right edge, Cancel last, ending
    // where the fields end.
    QWidget* ok = field(dialog, "ID_OK");
    QWidget* cancel = field(dialog, "ID_CANCEL");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    const auto right = [&](QWidget* w) { return left(w) + w->width(); };
    EXPECT_LT(right(ok), left(cancel));
    EXPECT_NEAR(right(cancel), right(field(dialog, "EditName")), 12);
    EXPECT_GT(left(ok), cancel->window()->width() / 2);
    // Each field's label ends with a colon.
    QSet<QString> texts;
    for (QObject* object : dialog->qObject()->findChildren<QObject*>())
        if (s3IWidget* w = s3IWidgetOf(object))
            texts.insert(w->text());
    for (const int message : {2177, 1764, 6342, 6341}) {
        EXPECT_TRUE(texts.contains(s3GetMessageText(message) + QLatin1Char(':'))) << message;
        EXPECT_FALSE(texts.contains(s3GetMessageText(message))) << message;
    }
    screenshot(dialog, native() ? "command_properties.native.png" : "command_properties.qt.png");
    ASSERT_TRUE(retype(dialog, "EditName", QStringLiteral("Kunde 4712")));
    ASSERT_TRUE(retype(dialog, "EditCmd", QStringLiteral("KUNDE 4712")));
    ASSERT_TRUE(clickNamed(dialog, QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([] { return shownBox("KommandoEigenschaften") == nullptr; }));
    s3TreeItem* changed = own->currentItem();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(s3CommandTree::itemData(changed).text, "Kunde 4712");
    EXPECT_EQ(s3CommandTree::itemData(changed).data, "KUNDE 4712");
    EXPECT_TRUE(own->isModified());

    // The page title.
    choose(overview, frame, "SeitenUeberschrift");
    ASSERT_TRUE(waitFor([] { return shownBox("PageTitle") != nullptr; }));
    ASSERT_TRUE(retype(shownBox("PageTitle"), "Edit1", QStringLiteral("Meine")));
    ASSERT_TRUE(clickNamed(shownBox("PageTitle"), QStringLiteral("ID_OK")));
    ASSERT_TRUE(waitFor([&] { return tabs->tabText(2) == QLatin1String("Meine *") && shownBox("PageTitle") == nullptr; }))
        << qPrintable(tabs->tabText(2));
    ASSERT_TRUE(waitFor([&] { return frame->eventsOn(); }));
    EXPECT_EQ(own->page().title, "Meine");
}

// The server delivers the options dialog's layout with its others; the File
// menu's Settings opens it over the overview.
TEST_P(CommandOverview, SettingsOpenTheOptionsDialogFromTheServersLayout)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    const QString delivered = s3TempFilePath(s3Literal("var/w32lay/") + s3CurrentLanguageDir() + s3Literal("optionen.lay"));
    ASSERT_TRUE(QFileInfo(delivered).isFile()) << qPrintable(delivered);
    choose(overview, overview->aktFrame(), "OptionsSettings");
    ASSERT_TRUE(waitFor([] { return shownBox("optionen") != nullptr; })) << qPrintable(g_traced);
    s3DocWindow* dialog = shownBox("optionen");
    EXPECT_EQ(dialog->isNativeWindows(), native());
    EXPECT_NE(field(dialog, "USEBEEPERROR"), nullptr);
    EXPECT_NE(field(dialog, "vozuLocalIni"), nullptr);
    ASSERT_TRUE(clickNamed(dialog, QStringLiteral("ID_CANCEL")));
    ASSERT_TRUE(waitFor([] { return shownBox("optionen") == nullptr; }));

    // The key the menu shows beside the entry, typed in the tree, opens it too.
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    ASSERT_NE(standard, nullptr);
    QWidget* keys = keyWidget(standard);
    ASSERT_TRUE(waitFor([&] { return keys->isVisible(); }));
    keys->setFocus();
    ASSERT_TRUE(waitFor([&] { return keys->hasFocus(); }));
    QTest::keyClick(keys, Qt::Key_F7, Qt::AltModifier);
    ASSERT_TRUE(waitFor([] { return shownBox("optionen") != nullptr; })) << "Alt+F7 opens the settings";
    ASSERT_TRUE(clickNamed(shownBox("optionen"), QStringLiteral("ID_CANCEL")));
    ASSERT_TRUE(waitFor([] { return shownBox("optionen") == nullptr; }));
}

// The server keeps the user's history and settings: the exit after a day's
// work saves them without a box, in the file the next login hands back.
TEST_P(CommandOverview, TheExitKeepsTheHistoryOnTheServerForTheNextSession)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    ASSERT_TRUE(s3User::instance()->isSaving()) << "the login read the user's file";
    s3CommandHistory::instance()->setMaxSize(glob::userOptions()->maxCmdHistory);
    s3CommandHistory::instance()->prepend(s3Literal("KUNDE 10001"), s3Literal("Kunde 10001 (heute)"), false);
    ASSERT_TRUE(s3User::instance()->hasHistory());
    QPointer<commandOverviewEventModel> alive = overview;
    choose(overview, overview->aktFrame(), "FileCancelClose");
    ASSERT_TRUE(waitFor([&] { return alive.isNull() || shownBox("winvyx::terminateError") != nullptr; }))
        << qPrintable(g_traced);
    EXPECT_EQ(shownBox("winvyx::terminateError"), nullptr) << "the exit shows no box";
    ASSERT_TRUE(waitFor([&] { return alive.isNull(); }));
    const QString kept = m_dir.filePath(QStringLiteral("demo/userfiles/clerk/userfile1"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(kept).size() > 0; })) << qPrintable(kept + g_traced);

    // What the server keeps is what the next login hands back to the client.
    s3CommandHistory::instance()->clear();
    s3CommandHistory::instance()->setMaxSize(glob::userOptions()->maxCmdHistory);
    s3User::instance()->startSaving();
    s3User::instance()->readHistory(s3String(kept));
    EXPECT_TRUE(s3CommandHistory::instance()->entries().contains(
        s3CommandEntry(s3Literal("KUNDE 10001"), s3Literal("Kunde 10001 (heute)"))))
        << [&] { QFile f(kept); return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string(); }();
    s3CommandHistory::instance()->clear();
    s3User::instance()->endSaving();
}

TEST_P(CommandOverview, TheFindDialogFindsEntriesByTextOrCommandAndReopensWhenNothingIsFound)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    auto* tabs = overview->tabBar();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    ASSERT_NE(standard, nullptr);
    // A single click would open a command: the entry is chosen by key.
    s3TreeItem* kunden = entry(standard, QStringLiteral("Kunden"));
    ASSERT_NE(kunden, nullptr);
    QTest::keyClick(keyWidget(standard), Qt::Key_Down);
    ASSERT_EQ(standard->currentItem(), kunden);

    // Ctrl+F in the tree opens the search; each search is typed into it.
    struct Search
    {
        const char* pattern;
        bool command;      // search the commands too
        const char* found; // null: nothing is found
    };
    const Search searches[] = {{"KUNDE NEU", false, nullptr},
                               {"KUNDE NEU", true, "Neuer Kunde"},
                               {"Auftr", true, "Aufträge"}};
    bool checked = false;
    for (const Search& search : searches) {
        SCOPED_TRACE(search.pattern);
        if (shownBox("EditFind") == nullptr)
            QTest::keyClick(keyWidget(standard), Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([] { return shownBox("EditFind") != nullptr; })) << qPrintable(g_traced);
        s3DocWindow* dialog = shownBox("EditFind");
        if (&search == &searches[0])
            screenshot(dialog, native() ? "command_find.native.png" : "command_find.qt.png");
        ASSERT_TRUE(retype(dialog, "EditPattern", QString::fromUtf8(search.pattern)));
        if (checked != search.command) {
            QWidget* box = field(dialog, "CheckBoxCompareBoth");
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            checked = search.command;
        }
        ASSERT_TRUE(clickNamed(dialog, QStringLiteral("ID_OK")));
        if (search.found != nullptr) {
            ASSERT_TRUE(waitFor([&] { return standard->currentItem() == entry(standard, QString::fromUtf8(search.found)); }))
                << qPrintable(s3CommandTree::itemData(standard->currentItem()).text);
            continue;
        }
        // Nothing found: the box names the pattern, and closing it brings the search back.
        ASSERT_TRUE(waitFor([] { return shownBox("findCmdError") != nullptr; })) << qPrintable(g_traced);
        ASSERT_TRUE(clickNamed(shownBox("findCmdError"), QStringLiteral("ID_OK")));
        ASSERT_TRUE(waitFor([] { return shownBox("EditFind") != nullptr; })) << qPrintable(g_traced);
        ASSERT_TRUE(clickNamed(shownBox("EditFind"), QStringLiteral("ID_CANCEL")));
        ASSERT_TRUE(waitFor([] { return shownBox("EditFind") == nullptr; }));
    }

    // F3 goes on from the entry found, with the pattern kept.
    ASSERT_TRUE(waitFor([&] { return frame->eventsOn(); }));
    QTest::keyClick(keyWidget(standard), Qt::Key_F3);
    EXPECT_TRUE(waitFor([&] { return standard->currentItem() == entry(standard, QStringLiteral("Auftrag erfassen")); }));
}

TEST_P(CommandOverview, OnlyAnEditablePageInFrontOffersCutPasteAndDelete)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    auto* tabs = overview->tabBar();
    s3Menu* menu = overview->aktFrameWindowMenu();
    ASSERT_NE(menu, nullptr);
    const struct
    {
        int tab;
        const char* page;
        const char* entry;
        bool editable;
    } pages[] = {{0, "pageStandardKommandos", "Kunden", false}, {2, "pageBenutzerKommandos", "Kunde 10001", true}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page.tab).center());
        s3CommandTree* tree = overview->pageTree(s3String(QString::fromLatin1(page.page)));
        s3TreeItem* item = entry(tree, QString::fromUtf8(page.entry));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(chooseByKeys(tree, item));
        // Ctrl+X: the window brings its menu up to date, then cuts only where it may.
        QTest::keyClick(keyWidget(tree), Qt::Key_X, Qt::ControlModifier);
        for (const char* name : {"EditCut", "EditPaste", "EditDelete"}) {
            SCOPED_TRACE(name);
            s3Action* action = menu->findAction(s3String(QString::fromLatin1(name)));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->isEnabled(), page.editable);
        }
        EXPECT_TRUE(menu->findAction(s3Literal("EditCopy"))->isEnabled());
        // What adds to the page or retitles it follows the page in front too.
        for (const char* name : {"NeuOrdner", "NeuKommando", "SeitenUeberschrift"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(menu->findAction(s3String(QString::fromLatin1(name)))->isEnabled(), page.editable);
        }
        EXPECT_TRUE(menu->findAction(s3Literal("Properties"))->isEnabled()) << "shown read-only where it cannot change";
        if (page.editable) {
            ASSERT_TRUE(waitFor([] { return shownBox("KommandoAusschneiden") != nullptr; })) << qPrintable(g_traced);
            ASSERT_TRUE(clickNamed(shownBox("KommandoAusschneiden"), QStringLiteral("ID_NO")));
            ASSERT_TRUE(waitFor([] { return shownBox("KommandoAusschneiden") == nullptr; }));
        } else {
            EXPECT_EQ(shownBox("KommandoAusschneiden"), nullptr);
        }
        EXPECT_EQ(tree->currentItem(), item);
        EXPECT_FALSE(tree->isModified());
    }
}

TEST_P(CommandOverview, PagesAreReadFromAndSavedToFilesTheClerkChooses)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    auto* tabs = overview->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    s3CommandTree* own = overview->pageTree(s3Literal("pageBenutzerKommandos"));
    ASSERT_NE(own, nullptr);
    const int before = own->itemCount();

    // A page file of the clerk's, and one that is no page file.
    const QString good = m_dir.filePath(QStringLiteral("lager.ucm"));
    s3CommandPage page;
    s3CommandItem item;
    item.text = s3Literal("Lagerliste");
    item.data = s3Literal("INFOSYSTEM LAGERBESTAND");
    page.items.append(item);
    s3String error;
    ASSERT_TRUE(s3WriteCommandPageFile(s3String(good), page, error)) << qPrintable(error);
    const QString bad = m_dir.filePath(QStringLiteral("kaputt.ucm"));
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("ITEM TEXT \"halb");
    broken.close();

    // The broken file is refused whole with a box; the page stays as it was.
    const auto seenBad = answerFileDialog(bad);
    choose(overview, frame, "KommandosDateiEinlesen");
    ASSERT_TRUE(waitFor([] { return shownBox("KommandosDateiEinlesen") != nullptr; })) << qPrintable(g_traced);
    EXPECT_EQ(seenBad->title, s3GetMessageText(3576));
    ASSERT_FALSE(seenBad->filters.isEmpty());
    EXPECT_TRUE(seenBad->filters.first().contains(QLatin1String("*.ucm"))) << qPrintable(seenBad->filters.first());
    ASSERT_TRUE(clickNamed(shownBox("KommandosDateiEinlesen"), QStringLiteral("ID_OK")));
    EXPECT_EQ(own->itemCount(), before);
    EXPECT_FALSE(own->isModified());

    // The good one is added behind the page's entries, and the page is to be saved.
    answerFileDialog(good);
    choose(overview, frame, "KommandosDateiEinlesen");
    ASSERT_TRUE(waitFor([&] { return entry(own, QStringLiteral("Lagerliste")) != nullptr; })) << qPrintable(g_traced);
    EXPECT_EQ(own->itemCount(), before + 1);
    EXPECT_TRUE(own->isModified());
    EXPECT_TRUE(tabs->tabText(2).endsWith(QLatin1String(" *")));

    // Saved under a new name: the file holds the page as shown, and that
    // name is offered the next time.
    const QString saved = m_dir.filePath(QStringLiteral("meine.ucm"));
    ASSERT_TRUE(waitFor([&] { return frame->eventsOn(); }));
    const auto seenSave = answerFileDialog(saved);
    choose(overview, frame, "KommandosSpeichernUnter");
    ASSERT_TRUE(waitFor([&] { return !own->isModified(); })) << qPrintable(g_traced);
    EXPECT_EQ(seenSave->title, s3GetMessageText(3577));
    EXPECT_TRUE(seenSave->confirmsOverwrite);
    s3CommandPage kept;
    ASSERT_TRUE(s3ReadCommandPageFile(s3String(saved), kept, error)) << qPrintable(error);
    EXPECT_EQ(kept, own->page());
    EXPECT_EQ(overview->settings().getUserPage(), saved);
    const auto seenAgain = answerFileDialog(QString());
    choose(overview, frame, "KommandosSpeichernUnter");
    ASSERT_TRUE(waitFor([&] { return !seenAgain->title.isEmpty(); }));
    EXPECT_EQ(seenAgain->folder, QDir(m_dir.path()).absolutePath());

    // The standard page is read-only: nothing is read into it.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(waitFor([&] { return frame->eventsOn(); }));
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    const int standardCount = standard->itemCount();
    const auto none = answerFileDialog(QString(), 1000);
    choose(overview, frame, "KommandosDateiEinlesen");
    ASSERT_TRUE(waitFor([&] { return none->done; }));
    EXPECT_FALSE(none->shown);
    EXPECT_EQ(standard->itemCount(), standardCount);
}

TEST_P(CommandOverview, F1OnAnEntryAsksTheServerForThatEntrysHelp)
{
    // The help request is connection 2: the entry's own help text, in the
    // overview's help type.
    QString text;
    auto scenario = std::make_unique<erpScenario>();
    ASSERT_TRUE(scenario->parse(QStringLiteral(R"(
connection 2
expect anwendungInit_v4
send anwendungInit_v4
expect showContextHelp anwKontext=command_overview type=HELP_CONTEXT_EGAL stdHelp="Kunden anlegen, suchen und bearbeiten"
send showContextHelp
expect anwendungFinish
send anwendungFinish
expect close
)"),
                                &text))
        << qPrintable(text);
    m_shared->setScenario(std::move(scenario));
    m_shared->setPendingScripts({2});
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    ASSERT_TRUE(waitFor([&] { return overview->aktFrame()->isVisible(); }));
    auto* tabs = overview->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    s3TreeItem* kunden = entry(standard, QStringLiteral("Kunden"));
    ASSERT_NE(kunden, nullptr);
    // The clerk clicks into the tree below its entries, then goes to "Kunden" by key.
    QWidget* area = mouseWidget(standard);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() / 2, area->height() - 4),
                      QApplication::doubleClickInterval() + 1);
    QTest::keyClick(keyWidget(standard), Qt::Key_Down);
    ASSERT_EQ(standard->currentItem(), kunden);
    QTest::keyClick(keyWidget(standard), Qt::Key_F1);
    ASSERT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); })) << qPrintable(g_traced);
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join('\n') + g_traced);
}

// Help asked in the overview otherwise than on a tree's entry: a field's help
// names the field (the request's object); a tree without a current entry, the
// window's help and its contents ask about the overview as a whole. Each
// request is a connection of its own, in the overview's help type.
TEST_P(CommandOverview, HelpOnAFieldOrTheWholeOverviewAsksTheServerInTheOverviewsHelpType)
{
    const struct
    {
        const char* action;
        const char* widget; // a field of the overview, or nullptr for the window
        const char* expected;
    } cases[] = {
        {"HelpField", "noteBook", "type=HELP_CONTEXT_FIELD obj=noteBook showExternHelp=false"},
        {"HelpFieldExtern", "noteBook", "type=HELP_CONTEXT_FIELD obj=noteBook showExternHelp=true"},
        {"HelpField", "benutzerKommandos", "type=HELP_CONTEXT_EGAL obj=\"\" showExternHelp=false"},
        {"HelpScreen", nullptr, "type=HELP_CONTEXT_EGAL obj=\"\" showExternHelp=false"},
        {"HelpContentsExtern", nullptr, "type=HELP_CONTEXT_UNDEF obj=\"\" showExternHelp=true"},
    };
    QString script;
    QSet<int> connections;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        script += QStringLiteral("connection %1\nexpect anwendungInit_v4\nsend anwendungInit_v4\n"
                                 "expect showContextHelp anwKontext=command_overview %2\nsend showContextHelp\n"
                                 "expect anwendungFinish\nsend anwendungFinish\nexpect close\n")
                      .arg(i + 2)
                      .arg(QLatin1String(cases[i].expected));
        connections.insert(i + 2);
    }
    QString text;
    auto scenario = std::make_unique<erpScenario>();
    ASSERT_TRUE(scenario->parse(script, &text)) << qPrintable(text);
    m_shared->setScenario(std::move(scenario));
    m_shared->setPendingScripts(connections);
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    // The user's own page emptied: its tree has no current entry.
    s3CommandTree* own = overview->pageTree(s3Literal("pageBenutzerKommandos"));
    ASSERT_NE(own, nullptr);
    while (own->itemCount() > 0) {
        own->selectFirst();
        ASSERT_TRUE(own->deleteCurrent());
    }
    own->setModified(false);
    ASSERT_EQ(own->currentItem(), nullptr);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.action << " on " << (c.widget ? c.widget : "the window"));
        s3IWidget* widget = c.widget ? widgetNamed(frame, QString::fromLatin1(c.widget)) : frame;
        ASSERT_NE(widget, nullptr);
        s3ChildInfo action;
        action.m_name = s3String(QString::fromLatin1(c.action));
        action.m_function = 1;
        s3Event event(s3EventMenu, widget, action);
        overview->recvEvent(event);
        ASSERT_TRUE(waitFor([&] { return m_shared->pendingScripts().size() == int(std::size(cases)) - 1 - i; }))
            << qPrintable(g_traced);
    }
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join('\n') + g_traced);
}

namespace {
// The three pages of an English session: their tab titles and one entry each.
// The user's page carries no title: its tab shows the default in English.
void expectEnglishPages(commandOverviewEventModel* overview)
{
    const struct
    {
        const char* page;
        const char* title;
        const char* entry;
    } pages[] = {{"pageStandardKommandos", "Standard", "Customers"},
                 {"pageProzesseKommandos", "Processes", "Enter order"},
                 {"pageBenutzerKommandos", "My commands", "Customer 10001"}};
    ASSERT_EQ(overview->tabBar()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(pages[i].page);
        s3CommandTree* tree = overview->pageTree(s3String(QString::fromLatin1(pages[i].page)));
        ASSERT_NE(tree, nullptr);
        EXPECT_NE(entry(tree, QString::fromLatin1(pages[i].entry)), nullptr);
        EXPECT_EQ(overview->tabBar()->tabText(i), QString::fromLatin1(pages[i].title));
    }
}
} // namespace

TEST_P(CommandOverview, AnEnglishSessionShowsThePagesOfTheEnglishFolderAndTheUsersEnglishPage)
{
    ASSERT_TRUE(s3SetLanguage(s3Literal("E"), s3String()));
    commandOverviewEventModel* overview = logIn({"D", "E"});
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    ASSERT_TRUE(waitFor([&] { return overview->aktFrame()->isVisible(); }));
    expectEnglishPages(overview);

    // The window's own texts are English too: its menus and their entries.
    s3DocWindow* frame = overview->aktFrame();
    s3Menu* menu = overview->aktFrameWindowMenu();
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    if (native()) {
        for (int i = 0; i < menu->itemCount(); ++i)
            titles << menu->itemText(i);
    } else {
        for (QAction* action : frame->menuBar()->actions())
            titles << action->text();
    }
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "F&older", "&Help"}));
    const struct
    {
        const char* action;
        const char* text;
    } items[] = {{"KommandosSpeichern", "&Save commands"},
                 {"NeuKommando", "New co&mmand"},
                 {"EditFindNext", "Find &next"},
                 {"OrdnerZuklappen", "&Collapse"}};
    for (const auto& item : items) {
        s3Action* action = menu->findAction(s3String(QString::fromLatin1(item.action)));
        ASSERT_NE(action, nullptr) << item.action;
        EXPECT_EQ(action->plainText(), QString::fromLatin1(item.text));
    }
    screenshot(frame, native() ? "command_overview_english.native.png" : "command_overview_english.qt.png");
}

// American English has no pages of its own: the server sends the English
// ones into its folder, and the user's page is the English one as well.
TEST_P(CommandOverview, AnAmericanSessionShowsTheEnglishPages)
{
    ASSERT_TRUE(s3SetLanguage(s3Literal("A"), s3String()));
    commandOverviewEventModel* overview = logIn({"D", "A"});
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    ASSERT_TRUE(waitFor([&] { return overview->aktFrame()->isVisible(); }));
    expectEnglishPages(overview);
}

// A command shows the picture of the first rule its command matches, asked
// once as it goes into the tree; a command no rule matches keeps the tree's own.
TEST_P(CommandOverview, CommandsShowThePictureTheirRuleGives)
{
    const QString rule = QStringLiteral("icon:commandoverview/attention");
    {
        QFile ini(m_dir.filePath(QStringLiteral("vozugui.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("\n[commandImages]\nP5 ^KUNDE=%1\n").arg(rule).toUtf8());
    }
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    ASSERT_EQ(overview->commandImageInfo(s3Literal("KUNDE 4711")), rule);
    s3CommandTree* standard = overview->pageTree(s3Literal("pageStandardKommandos"));
    ASSERT_NE(standard, nullptr);
    s3TreeItem* kunden = entry(standard, QStringLiteral("Kunden"));
    s3TreeItem* lieferanten = entry(standard, QStringLiteral("Artikel"));
    ASSERT_NE(kunden, nullptr);
    ASSERT_NE(lieferanten, nullptr);
    if (native()) {
        EXPECT_EQ(static_cast<s3TreeItemWin*>(kunden)->imageInfo().name(), s3TreeImageInfoFromName(s3String(rule)).name());
        EXPECT_TRUE(static_cast<s3TreeItemWin*>(lieferanten)->imageInfo().name().isEmpty());
    } else {
        EXPECT_FALSE(kunden->itemDataRef().pixmap().isNull());
        EXPECT_TRUE(lieferanten->itemDataRef().pixmap().isNull());
    }
}

// After the login the overview's status line shows who works where, as the
// login's success path gives it: the user code, the client and the
// connection id; and the command manager knows the server's password program.
TEST_P(CommandOverview, TheLoginShowsTheSessionInTheStatusLineAndHandsOnThePasswordProgram)
{
    m_shared->config.answers[QStringLiteral("anwendungInit_v4")].append(
        {QStringLiteral("extraParametersOut"), QStringLiteral("passwordProgram=pwchange;passwordProgramArguments=-u clerk")});
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    const auto item = [frame](int number) {
        if (auto* line = dynamic_cast<s3StatusLine*>(frame->statusLine()))
            return line->findItem(number) ? QString(line->findItem(number)->text()) : QString();
        if (auto* line = dynamic_cast<s3StatusLineWin*>(frame->statusLine()))
            return line->findItem(number) ? QString(line->findItem(number)->m_text) : QString();
        return QString();
    };
    ASSERT_NE(s3ConnectionList::mainConnection(), nullptr);
    EXPECT_FALSE(glob::session()->userCode().isEmpty());
    EXPECT_EQ(item(2), QString(glob::session()->userCode()));
    EXPECT_EQ(item(3), QStringLiteral("Demo GmbH"));
    EXPECT_EQ(item(4), QString::number(s3ConnectionList::mainConnection()->connectionId()));
    ASSERT_NE(s3CommandManager::instance(), nullptr);
    EXPECT_EQ(s3CommandManager::instance()->passwordProgram(), s3String("pwchange -u clerk"));
}

// The expert command entry starts the automatic run by hand: "Autotest::"
// and a tree name run that tree in automatic-test mode instead of sending
// the text to the server as a command.
TEST_P(CommandOverview, AutotestInTheExpertEntryStartsTheAutomaticRun)
{
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    s3DocWindow* frame = overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible() && frame->eventsOn(); }));
    const bool hadFileTrace = glob::testFlags()->contains(55);
    choose(overview, frame, "KommandoExperte");
    ASSERT_TRUE(waitFor([] { return shownBox("KommandoExperte") != nullptr; })) << qPrintable(g_traced);
    ASSERT_TRUE(retype(shownBox("KommandoExperte"), "Edit1", QStringLiteral("Autotest::noSuchTree")));
    ASSERT_TRUE(clickNamed(shownBox("KommandoExperte"), QStringLiteral("ID_OK")));
    EXPECT_TRUE(waitFor([] { return g_traced.contains("errorString='Kommando-Baum nicht gefunden: noSuchTree'"); }))
        << qPrintable(g_traced);
    EXPECT_TRUE(glob::testFlags()->contains(199));
    EXPECT_FALSE(g_traced.contains("cmd='Autotest::")) << "the text is no command";
    for (int number : {199, 122, 195})
        glob::testFlags()->remove(number);
    if (!hadFileTrace)
        glob::testFlags()->remove(55);
    QFile::remove(QStringLiteral("autotest.log"));
}

// A page's Autostart folder at its first level runs its commands as the page
// loads, in either look; a folder of that name inside another folder is an
// ordinary folder. The server expects the first level's command and then
// the clerk's own: one from the inner folder would come between them.
TEST_P(CommandOverview, ThePagesAutostartFolderRunsItsCommandsAsThePageLoads)
{
    QFile page(m_dir.filePath(QStringLiteral("demo/w32lay/standard.acm")));
    ASSERT_TRUE(page.open(QIODevice::Append));
    const QString folders = QStringLiteral("TREENODE TEXT \"Berichte\";\n"
                                           "   TREENODE TEXT \"Autostart\";\n"
                                           "      ITEM TEXT \"Umsatz\" DATA \"UMSATZ\";\n"
                                           "   END\n"
                                           "END\n"
                                           "TREENODE TEXT \"Autostart\";\n"
                                           "   ITEM TEXT \"Kunde\" DATA \"KUNDE 10001\";\n"
                                           "END\n");
    page.write(reinterpret_cast<const char*>(folders.utf16()), folders.size() * 2);
    page.close();
    expectCommands({QStringLiteral("KUNDE 10001"), QStringLiteral("ENDE")});
    commandOverviewEventModel* overview = logIn();
    ASSERT_NE(overview, nullptr) << qPrintable(g_traced);
    ASSERT_TRUE(waitFor([&] { return !m_shared->pendingScripts().contains(2); }))
        << qPrintable(g_traced + m_shared->failures().join('\n'));
    overview->slotDoCommand(s3Literal("ENDE"));
    ASSERT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }))
        << qPrintable(g_traced + m_shared->failures().join('\n'));
    EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Looks, CommandOverview, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Native" : "Qt"; });
INSTANTIATE_TEST_SUITE_P(Looks, CommandOverviewClicks, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Native" : "Qt"; });
