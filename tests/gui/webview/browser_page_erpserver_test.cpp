// What a page of the stand-in server asks of the clerk in the browser pane,
// in both looks: its script's questions (alert, confirm, prompt) come as the
// client's own boxes titled with the page's host and answered by keys; a
// protected page asks for the server's user and password, which no trace and
// no file of the browser's storage holds; full screen is taken and left with
// Escape; new windows open as browser windows; the page's source, its
// developer tools, its print to a PDF file and its print preview show. The
// native look shows every one of these pages through the HTML control.
#include "startpage_support.h"

#include "../../support/dialog_support.h"
#include "generator_support.h"
#include "widget_support.h"

#include "commands/s3browsermanager.h"
#include "commands/s3commandtree.h"
#include "frame/s3docwindow.h"
#include "dialog/s3windowopeners.h"
#include "menu/s3menu.h"
#include "menu/s3popupmenu.h"
#include "model/s3eventmodel.h"
#include "s3webenginedevelopertools.h"
#include "s3webenginepage.h"
#include "widget/tree/s3treeqt.h"
#include "widget/tree/s3treeview.h"
#include "widget/tree/s3treewin.h"

#include <platform/qtwindow.h>

#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>

#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWindow>

#include <functional>

namespace {

QString& g_traced = overviewTrace();

// Runs the action on the dialog of that name once it shows, as a person
// answering it; done once the person is through.
struct Answer
{
    bool done = false;
    QString title;
};

std::shared_ptr<Answer> answerWhenShown(const QString& dialogName, std::function<void(s3DocWindow*)> action)
{
    auto answer = std::make_shared<Answer>();
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, dialogName, action] {
        s3DocWindow* dialog = visibleDialog(dialogName);
        if (dialog == nullptr)
            return;
        timer->stop();
        // The person's keys go to the dialog in front.
        activeWindowOf(shownWidget(dialog));
        timer->deleteLater();
        answer->title = dialog->title();
        action(dialog);
        answer->done = true;
    });
    timer->start();
    return answer;
}

// The first top-level widget of the type that the display shows.
template <class T>
T* shownTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found != nullptr && found->isVisible() && found->windowHandle() != nullptr &&
                                               found->windowHandle()->isExposed())
            return found;
    return nullptr;
}

// The browser window, other than the overview's, whose view shows that address.
s3DocWindow* browserWindowShowing(const QString& address, QWebEngineView** shownView = nullptr)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<s3DocWindow*>(s3IWidgetOf(w)))
            if (frame->isVisible() && frame->eventModel() != commandOverviewEventModel::instance())
                if (s3Browser* pane = s3FindBrowser(frame->qObject()))
                    if (pane->browserView() != nullptr)
                        if (auto* v = qobject_cast<QWebEngineView*>(pane->browserView()->qWidget());
                            v != nullptr && v->url().toString() == address) {
                            if (shownView != nullptr)
                                *shownView = v;
                            return frame;
                        }
    return nullptr;
}

// A person types into the dialog's field of that name.
void typeInto(s3DocWindow* dialog, const char* field, const QString& text)
{
    s3IWidget* w = widgetNamed(dialog, QString::fromLatin1(field));
    if (w == nullptr)
        return;
    QWidget* input = inputWidget(w);
    QTest::mouseClick(input, Qt::LeftButton);
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input, text);
}

class BrowserPage : public StartPage
{
protected:
    // The overview's page after the clerk followed the start page's link to the extras.
    QWebEngineView* openExtras()
    {
        m_overview = logIn();
        // The client's own layouts (the browser window's) come from the demo's client folder.
        glob::session()->setClientDir(s3String(m_dir.filePath(QStringLiteral("demo/client"))));
        QWebEngineView* page = nullptr;
        if (m_overview == nullptr || !waitFor([&] { return (page = view(m_overview)) != nullptr; }, 30000) ||
            !shows(page, address("/start.html")) || !click(page, "extras") || !shows(page, address("/extras.html")))
            return nullptr;
        return page;
    }

    // The extras page in a browser window of its own, whose menus offer
    // print, preview and the page's source.
    QWebEngineView* extrasInABrowserWindow(s3DocWindow** shownIn)
    {
        m_overview = logIn();
        glob::session()->setClientDir(s3String(m_dir.filePath(QStringLiteral("demo/client"))));
        s3EventModel* model = nullptr;
        s3IWidget* pane = nullptr;
        s3String error;
        if (m_overview == nullptr || !s3OpenBrowserWindow(model, pane, error))
            return nullptr;
        const QString extras = address("/extras.html");
        dynamic_cast<s3Browser*>(pane)->setUrl(extras);
        QWebEngineView* page = nullptr;
        if (!waitFor([&] { return (*shownIn = browserWindowShowing(extras, &page)) != nullptr; }, 30000) ||
            !shows(page, extras) || !painted(page))
            return nullptr;
        return page;
    }

    // A person's right click on an empty spot of the page; of the menu that
    // shows, the entry whose text begins so is chosen (none when empty).
    // The entries shown; empty when no menu showed.
    QStringList chooseFromPageMenu(QWebEngineView* page, const QString& shownEntry)
    {
        const QString entry = QString(shownEntry).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0).trimmed();
        QStringList shown;
        bool done = false;
        s3PopupMenu::setShowHook([&](QMenu* menu) {
            const auto text = [](QAction* action) {
                return action->isSeparator() ? QStringLiteral("-")
                                             : action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0).trimmed();
            };
            for (QAction* action : menu->actions())
                shown << text(action);
            done = true;
            for (QAction* action : menu->actions())
                if (!entry.isEmpty() && text(action) == entry) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            menu->close();
        });
        activeWindowOf(page);
        const QPoint empty(page->width() / 2, page->height() * 3 / 4);
        QTest::mouseMove(page->focusProxy(), empty);
        QTest::mouseClick(page->focusProxy(), Qt::RightButton, {}, empty);
        waitFor([&] { return done; }, 30000);
        s3PopupMenu::setShowHook(nullptr);
        return shown;
    }

    void TearDown() override
    {
        StartPage::TearDown();
        // The way chosen for pages outside a screen goes with the session.
        s3BrowserManager::setActivation(nullptr);
    }

    commandOverviewEventModel* m_overview = nullptr;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Looks, BrowserPage, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Native" : "Qt"; });

TEST_P(BrowserPage, ScriptDialogsAreTheClientsBoxesUnderThePagesHostAnsweredByKeys)
{
    QWebEngineView* page = openExtras();
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    struct Case
    {
        const char* button;
        const char* dialog;
        QString typed; // into the prompt's field
        Qt::Key key;
        QVariant answer; // what the page's script got
    };
    const Case cases[] = {
        {"alert", "javaScriptAlert", {}, Qt::Key_Return, QStringLiteral("seen")},
        {"confirm", "javaScriptConfirm", {}, Qt::Key_Return, QStringLiteral("yes")},
        {"confirm", "javaScriptConfirm", {}, Qt::Key_Escape, QStringLiteral("no")},
        {"prompt", "javaScriptPrompt", QStringLiteral("12"), Qt::Key_Return, QStringLiteral("12")},
        {"prompt", "javaScriptPrompt", QStringLiteral("12"), Qt::Key_Escape, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.key == Qt::Key_Escape ? " escaped" : " answered"));
        evaluate(page->page(), QStringLiteral("window.answer = 'waiting'; 0"));
        auto answered = answerWhenShown(QString::fromLatin1(c.dialog), [&](s3DocWindow* dialog) {
            if (!c.typed.isEmpty())
                typeInto(dialog, "Edit1", c.typed);
            if (std::string(c.button) == "confirm" && c.key == Qt::Key_Return)
                screenshot(dialog, native() ? "script-confirm.native.png" : "script-confirm.qt.png");
            QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : inputWidget(dialog),
                            c.key);
        });
        ASSERT_TRUE(click(page, c.button));
        ASSERT_TRUE(waitFor([&] { return answered->done; }, 20000)) << qPrintable(g_traced);
        EXPECT_EQ(answered->title, QStringLiteral("127.0.0.1")) << "no page passes for the client's own boxes";
        EXPECT_TRUE(waitFor([&] { return evaluate(page->page(), QStringLiteral("window.answer")) == c.answer; }))
            << qPrintable(evaluate(page->page(), QStringLiteral("String(window.answer)")).toString());
    }
}

// The private report asks for a user of the server: Escape leaves the refusal
// shown, the right user and password the report; neither reaches the trace
// nor the browser's storage in the clear.
TEST_P(BrowserPage, AProtectedPageAsksForCredentialsThatAreNeitherTracedNorStored)
{
    glob::testFlags()->insert(121);
    QWebEngineView* page = openExtras();
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    const QString report = address("/private/bericht.html");
    struct Case
    {
        QString user;
        QString password;
        Qt::Key key;
        const char* shown; // a text of the page then shown
    };
    const Case cases[] = {
        {QStringLiteral("clerk"), kPassword, Qt::Key_Escape, "Anmeldung erforderlich"},
        {QStringLiteral("clerk"), kPassword, Qt::Key_Return, "Umsatz im November"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each round from a page of its own address, so that the click lands on the new document.
        const QString start = address("/extras.html?round=") + QString::number(++round);
        auto answered = answerWhenShown(QStringLiteral("Authentication Dialog"), [&](s3DocWindow* dialog) {
            typeInto(dialog, "user", c.user);
            typeInto(dialog, "password", c.password);
            if (c.key == Qt::Key_Return)
                screenshot(dialog, native() ? "credentials.native.png" : "credentials.qt.png");
            QTest::keyClick(QApplication::focusWidget(), c.key);
        });
        page->load(QUrl(start));
        ASSERT_TRUE(shows(page, start));
        ASSERT_TRUE(click(page, "private"));
        ASSERT_TRUE(waitFor([&] { return answered->done; }, 20000)) << qPrintable(g_traced);
        EXPECT_TRUE(waitFor([&] {
            return page->url().toString() == report &&
                   evaluate(page->page(), QStringLiteral("document.body ? document.body.innerText : ''"))
                       .toString()
                       .contains(QLatin1String(c.shown));
        },
                            20000))
            << qPrintable(evaluate(page->page(), QStringLiteral("document.body ? document.body.innerText : ''")).toString());
    }
    glob::testFlags()->remove(121);
    EXPECT_FALSE(g_traced.contains(kPassword)) << "the password was traced";
    EXPECT_TRUE(g_traced.contains(QLatin1String("slotAuthenticationRequired")));
    page->page()->profile()->clearHttpCache();
    QDirIterator files(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QByteArray secret = kPassword.toUtf8();
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.size() < 64 * 1024 * 1024 && file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.readAll().contains(secret)) << qPrintable(file.fileName());
        }
    }
}

// A page's button asks for full screen: the pane fills the screen; Escape
// brings it back into the overview's window.
TEST_P(BrowserPage, FullScreenIsTakenOnTheClickAndLeftWithEscape)
{
    QWebEngineView* page = openExtras();
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    s3Browser* pane = m_overview->findBrowser();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(shownThroughControl(pane), native());
    QWidget* frameWindow = shownWidget(m_overview->aktFrame());
    QWidget* shown = pane->hostWidget();
    const QRect place = shown->geometry();
    ASSERT_GT(place.width() * place.height(), 0);
    ASSERT_TRUE(click(page, "full"));
    ASSERT_TRUE(waitFor([&] { return page->window()->isFullScreen() && page->window() != frameWindow; }, 10000))
        << qPrintable(g_traced);
    EXPECT_TRUE(waitFor([&] { return page->isVisible() && page->width() >= page->window()->width() - 4; }));
    EXPECT_TRUE(waitFor([&] {
        return evaluate(page->page(), QStringLiteral("document.fullscreenElement != null")).toBool();
    }));
    page->window()->activateWindow();
    QTest::keyClick(page->focusProxy(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return page->window() == frameWindow && frameWindow->isVisible(); }, 10000));
    EXPECT_TRUE(waitFor([&] {
        return evaluate(page->page(), QStringLiteral("document.fullscreenElement == null")).toBool();
    }));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(shown->geometry(), place) << "the pane is back in its place, at its size";
    EXPECT_EQ(page->size(), place.size());
    screenshot(m_overview->aktFrame(), native() ? "fullscreen-left.native.png" : "fullscreen-left.qt.png");
}

// A link with a target and a script's window.open each open a browser window
// of their own with the page; the overview keeps its page.
TEST_P(BrowserPage, NewWindowsOpenAsBrowserWindows)
{
    QWebEngineView* page = openExtras();
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    const QString news = address("/news.html");
    for (const char* opener : {"blank", "open"}) {
        SCOPED_TRACE(opener);
        ASSERT_TRUE(click(page, opener));
        s3DocWindow* window = nullptr;
        QWebEngineView* opened = nullptr;
        ASSERT_TRUE(waitFor([&] { return (window = browserWindowShowing(news, &opened)) != nullptr; }, 20000))
            << qPrintable(g_traced);
        ASSERT_TRUE(shows(opened, news));
        EXPECT_EQ(shownThroughControl(s3FindBrowser(window->qObject())), native());
        EXPECT_EQ(opened->title(), QStringLiteral("Neuigkeiten"));
        EXPECT_TRUE(opened->isVisible());
        EXPECT_EQ(page->url().toString(), address("/extras.html"));
        if (std::string(opener) == "open")
            screenshot(window, native() ? "new-window.native.png" : "new-window.qt.png");
        QPointer<s3DocWindow> closing(window);
        delete window;
        ASSERT_TRUE(waitFor([&] { return closing.isNull() && browserWindowShowing(news) == nullptr; }));
    }
}

// The page's source, chosen from the page's context menu, opens in a
// browser window of its own, where neither the source nor the developer
// tools can be asked for again.
TEST_P(BrowserPage, ThePagesContextMenuShowsItsSource)
{
    s3DocWindow* window = nullptr;
    QWebEngineView* page = extrasInABrowserWindow(&window);
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    const s3Action* sourceAction = window->eventModel()->aktFrameWindowMenu()->findAction(s3Literal("AnsichtQuelltext"));
    ASSERT_NE(sourceAction, nullptr) << "the browser window's menu lists the source";
    const QString sourceEntry = QString(sourceAction->plainText()).remove(QLatin1Char('&'));
    const QStringList shown = chooseFromPageMenu(page, sourceEntry);
    ASSERT_TRUE(shown.contains(sourceEntry)) << qPrintable(shown.join(QLatin1Char('|')));

    const QString source = QStringLiteral("view-source:") + address("/extras.html");
    s3DocWindow* sourceWindow = nullptr;
    QWebEngineView* shownSource = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sourceWindow = browserWindowShowing(source, &shownSource)) != nullptr; }, 20000))
        << qPrintable(g_traced);
    EXPECT_TRUE(waitFor([&] {
        return evaluate(shownSource->page(), QStringLiteral("document.body ? document.body.innerText : ''"))
            .toString()
            .contains(QLatin1String("requestFullscreen"));
    },
                        20000));
    for (const char* name : {"AnsichtQuelltext", "InspectElement"}) {
        SCOPED_TRACE(name);
        const s3Menu* menu = sourceWindow->eventModel()->aktFrameWindowMenu();
        const s3Action* action = menu != nullptr ? menu->findAction(s3String(QString::fromLatin1(name))) : nullptr;
        if (action != nullptr) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    screenshot(sourceWindow, native() ? "view-source.native.png" : "view-source.qt.png");
    delete sourceWindow;
    delete window;
}

// The developer tools, chosen from the page's context menu in either look,
// show below the page in the pane; the HTML control's page fills the
// control's windows, so its tools open in a window of their own, which goes
// with the page.
TEST_P(BrowserPage, ThePagesContextMenuOpensTheDeveloperTools)
{
    s3DocWindow* window = nullptr;
    QWebEngineView* page = extrasInABrowserWindow(&window);
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    EXPECT_EQ(shownThroughControl(s3FindBrowser(window->qObject())), native());
    ASSERT_TRUE(s3WebEngineDeveloperTools::isEnabled()) << "the test program switches them on";
    const QString inspect = s3GetMessageText(7527);
    const QStringList shown = chooseFromPageMenu(page, inspect);
    ASSERT_TRUE(shown.contains(inspect)) << qPrintable(shown.join(QLatin1Char('|')));

    auto* inspected = qobject_cast<s3WebEnginePage*>(page->page());
    ASSERT_NE(inspected, nullptr);
    QPointer<s3WebEngineDeveloperTools> tools;
    ASSERT_TRUE(waitFor([&] { return (tools = inspected->developerTools()) != nullptr; })) << qPrintable(g_traced);
    EXPECT_TRUE(waitFor([&] { return tools->isVisible() && tools->url().scheme() == QLatin1String("devtools"); }, 20000))
        << qPrintable(tools->url().toString());
    EXPECT_EQ(page->page()->devToolsPage(), tools->page());
    if (native()) {
        EXPECT_TRUE(tools->isWindow());
        EXPECT_TRUE(tools->windowTitle().endsWith(QStringLiteral(" - Extras"))) << qPrintable(tools->windowTitle());
    } else {
        auto* splitter = qobject_cast<QSplitter*>(tools->parentWidget());
        ASSERT_NE(splitter, nullptr);
        EXPECT_EQ(splitter->indexOf(page), 0) << "the page above its tools";
    }
    EXPECT_TRUE(page->isVisible());
    EXPECT_GT(page->height(), 0);
    // The person sees the tools once their front end has painted.
    EXPECT_TRUE(waitFor([&] {
        return evaluate(tools->page(), QStringLiteral("document.readyState == 'complete' && document.body != null")).toBool();
    },
                        20000));
    EXPECT_TRUE(painted(tools));
    if (native()) {
        const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS");
        const QRect area = shownWidget(window)->frameGeometry().united(tools->frameGeometry());
        if (!dir.isEmpty())
            screenArea(area, {shownWidget(window), tools}).save(QDir(dir).filePath(QStringLiteral("developer-tools.native.png")));
    } else {
        screenshot(window, "developer-tools.qt.png");
    }
    delete window;
    EXPECT_TRUE(waitFor([&] { return tools.isNull(); })) << "the tools go with their page";
}

// Ctrl+P in the page goes through the print dialog to a PDF file that the
// person names; the preview, chosen from the page's context menu, shows the
// page's pages big enough to read.
TEST_P(BrowserPage, CtrlPPrintsToAPdfFileAndThePagesContextMenuPreviewsThePages)
{
    // The preview is offered with its test flag in either look.
    struct PreviewOffered
    {
        PreviewOffered() { glob::testFlags()->insert(504); }
        ~PreviewOffered() { glob::testFlags()->remove(504); }
    } previewOffered;
    s3DocWindow* window = nullptr;
    QWebEngineView* page = extrasInABrowserWindow(&window);
    ASSERT_NE(page, nullptr) << qPrintable(g_traced);
    const QString pdf = m_dir.filePath(QStringLiteral("extras.pdf"));

    // The person names the file to print into and presses Return, once the dialog shows.
    auto answered = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, answered, pdf] {
        auto* dialog = shownTopLevel<QPrintDialog>();
        if (dialog == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (name != nullptr && name->isEnabled()) {
            name->selectAll();
            QTest::keyClicks(name, pdf);
        } else {
            dialog->printer()->setOutputFileName(pdf);
        }
        QTest::keyClick(dialog, Qt::Key_Return);
        *answered = true;
    });
    poll->start();
    // The person clicks into the page and presses the menu's key, Ctrl+P.
    ASSERT_TRUE(activeWindowOf(page));
    QTest::mouseClick(page->focusProxy(), Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() * 3 / 4));
    ASSERT_TRUE(waitFor([&] { return page->focusProxy()->hasFocus(); }));
    QTest::keyClick(page->focusProxy(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return *answered; }, 30000)) << "the print dialog showed";
    ASSERT_TRUE(waitFor([&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) && file.size() > 1000 && file.readAll().trimmed().endsWith("%%EOF");
    },
                        30000));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");

    const s3Action* previewAction = window->eventModel()->aktFrameWindowMenu()->findAction(s3Literal("FilePrintPreview"));
    const QString previewEntry = previewAction != nullptr ? QString(previewAction->plainText()).remove(QLatin1Char('&')) : QString();
    const QStringList shown = chooseFromPageMenu(page, previewEntry);
    ASSERT_TRUE(!previewEntry.isEmpty() && shown.contains(previewEntry)) << qPrintable(shown.join(QLatin1Char('|')));
    QPrintPreviewDialog* preview = nullptr;
    ASSERT_TRUE(waitFor([&] { return (preview = shownTopLevel<QPrintPreviewDialog>()) != nullptr; }, 20000));
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(waitFor([&] { return pages->pageCount() >= 1; }, 20000));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Extras"));
    // Big enough to read the page: most of the screen's height.
    const QRect free = preview->screen()->availableGeometry();
    EXPECT_GE(preview->height(), free.height() / 2);
    EXPECT_GE(preview->width(), qMin(free.width(), preview->height() / 2));
    if (const QString dir = qEnvironmentVariable("WINVYX_SCREENSHOTS"); !dir.isEmpty())
        preview->grab().save(QDir(dir).filePath(QLatin1String(native() ? "print-preview.native.png" : "print-preview.qt.png")));
    QPointer<QPrintPreviewDialog> closing(preview);
    preview->activateWindow();
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return closing.isNull() || !closing->isVisible(); }));
    delete window;
}

// Help > Contents and F1 in the overview ask the server for help; the demo
// server answers with its help page, which opens in a browser window.
TEST_P(BrowserPage, HelpContentsAndF1OpenTheServersHelpPage)
{
    // As the program does at its start: pages outside a screen go to the
    // client's own browser window (the main ini file names no other browser).
    ASSERT_TRUE(s3BrowserManager::initFromMainIni());
    m_overview = logIn();
    ASSERT_NE(m_overview, nullptr) << qPrintable(g_traced);
    glob::session()->setClientDir(s3String(m_dir.filePath(QStringLiteral("demo/client"))));
    s3DocWindow* frame = m_overview->aktFrame();
    ASSERT_TRUE(waitFor([&] { return frame->isVisible(); }));
    const QString help = address("/help.html");
    // The help page shown in a browser window of its own, the window titled
    // with the page's title.
    const auto helpShown = [&](s3DocWindow** window) {
        QWebEngineView* page = nullptr;
        const QString title = QStringLiteral("Hilfe – Demo GmbH");
        return waitFor([&] { return (*window = browserWindowShowing(help, &page)) != nullptr; }, 30000) &&
               shows(page, help) && painted(page) && page->title() == title &&
               waitFor([&] { return shownWidget(*window)->window()->windowTitle() == title + QStringLiteral(" - ") + s3GetMessageText(4921); });
    };
    const auto closeHelp = [&] {
        QPointer<s3DocWindow> window = browserWindowShowing(help);
        if (window)
            window->close();
        return waitFor([&] { return window.isNull() || !window->isVisible(); }, 20000);
    };

    // Help > Contents, as the menu's item fires when picked.
    s3Action* contents = frame->windowMenu() != nullptr ? frame->windowMenu()->findAction(s3Literal("HelpContents")) : nullptr;
    ASSERT_NE(contents, nullptr) << "the Help menu offers Contents";
    contents->trigger();
    s3DocWindow* shown = nullptr;
    ASSERT_TRUE(helpShown(&shown)) << qPrintable(g_traced);
    ASSERT_TRUE(closeHelp());

    // F1 typed in the tree of commands.
    s3CommandTree* standard = m_overview->pageTree(s3Literal("pageStandardKommandos"));
    ASSERT_NE(standard, nullptr);
    QWidget* keys = nullptr;
    if (s3TreeWin* win = standard->tree()->toTreeWin())
        keys = QControlFromWindow(reinterpret_cast<HWND>(s3TreeWin::treeViewHwnd(win)));
    else
        keys = standard->tree()->toTreeQt()->view();
    ASSERT_NE(keys, nullptr);
    keys->window()->activateWindow();
    keys->setFocus();
    ASSERT_TRUE(waitFor([&] { return keys->hasFocus(); }));
    QTest::keyClick(keys, Qt::Key_F1);
    ASSERT_TRUE(helpShown(&shown)) << qPrintable(g_traced);
    screenshot(shown, native() ? "native-help.png" : "qt-help.png");
    ASSERT_TRUE(closeHelp());
}
