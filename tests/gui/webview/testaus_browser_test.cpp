// The console's browser test screen in each look: the address typed into its
// field loads with Return, and the script typed into its editor runs on the
// shown page when the clerk clicks "Execute", its result written to the
// debug stream.
#include "buildpaths.h"
#include "testaus/s3testwidgets.h"

#include "frame_support.h"
#include "generator_support.h"
#include "look_fixture.h"
#include "s3webengineview.h"
#include "../../support/testsupport.h"
#include "widget/browser/s3browser.h"
#include "widget/s3webviewmaker.h"
#include "widget_support.h"

#include "frame/s3docwindow.h"
#include "s3initapplication.h"
#include "widget/s3windowclasses.h"

#include <core/s3startoptions.h>
#include <core/s3vozuguicommandlineparser.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

QStringList& debugLines()
{
    static QStringList lines;
    return lines;
}

void keepDebugLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtDebugMsg)
        debugLines() << text;
}

class BrowserScreen : public LookTest
{
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        if (HasFatalFailure())
            return;
        s3RegisterWebView();
        // The client's start registers the control classes, the rich editor's among them.
        s3RegisterWindowClasses();
        ASSERT_TRUE(m_dir.isValid());
        debugLines().clear();
        m_handler = qInstallMessageHandler(keepDebugLine);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_handler);
        delete m_frame.data();
        s3SetWebViewMaker(nullptr);
        LookTest::TearDown();
    }

    // The page file, as a clerk would type its path.
    QString page(const char* title)
    {
        const QString path = m_dir.filePath(QStringLiteral("seite.html"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<html><head><title>") + title + "</title></head><body><p>Seite</p></body></html>");
        return path;
    }

    // Clicks into the field, replaces its text by typing, and ends with the key.
    static void typeInto(QWidget* input, const QString& text, Qt::Key end)
    {
        QWidget* window = input->window();
        window->activateWindow();
        EXPECT_TRUE(waitFor([window] { return window->isActiveWindow(); }));
        QTest::mouseClick(input, Qt::LeftButton);
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Delete);
        QTest::keyClicks(input, text);
        if (end != Qt::Key_unknown)
            QTest::keyClick(input, end);
    }

    QPointer<QObject> m_frame;
    QTemporaryDir m_dir;
    QtMessageHandler m_handler = nullptr;
};

} // namespace

TEST_P(BrowserScreen, ExecuteRunsTheTypedScriptOnTheLoadedPage)
{
    // The screen's layout is read below the current folder; the web engine's profile, made
    // with the first page, stays where the other pages' tests keep it.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(sourcePath("data/client")));
    auto* model = dynamic_cast<s3TestBrowserEventModel*>(test_browser());
    QDir::setCurrent(previous);
    ASSERT_NE(model, nullptr);
    s3DocWindow* frame = model->aktFrame();
    ASSERT_NE(frame, nullptr);
    m_frame = frame->qObject();
    EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
    s3Browser* pane = model->browserPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    // Before any page the click finds nothing to run a script on.
    ASSERT_TRUE(clickButton(frame, "executeJavascriptButton"));

    // The typed path and Return load the page; the pane's view comes with it.
    const QString path = page("Vorher");
    typeInto(inputWidget(widgetNamed(frame, "urlEdit")), path, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return pane->browserView() != nullptr; }, 30000));
    auto* view = qobject_cast<QWebEngineView*>(pane->browserView()->qWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitFor([&] { return view->url() == QUrl::fromLocalFile(path) && view->title() == "Vorher"; },
                        30000))
        << view->url().toString().toStdString() << " " << view->title().toStdString();

    // The script typed into the editor runs on the page.
    s3IWidget* editor = widgetNamed(frame, "javascriptEditor");
    ASSERT_NE(editor, nullptr);
    // The Qt editor says what to do; the native one that it runs no script.
    // The hint comes with the screen's first events, not always before it shows.
    const char* hint = GetParam() == Look::Qt ? "den Button 'Execute' anklicken"
                                              : "Ausführen von Javascript geht nur mit QWebEngine.";
    EXPECT_TRUE(waitFor([&] { return editor->text().contains(QString::fromUtf8(hint)); }))
        << editor->text().toStdString();
    screenshot(frame, GetParam() == Look::Qt ? "testbrowser-hint-qt.png" : "testbrowser-hint-native.png");
    typeInto(inputWidget(editor), QStringLiteral("document.title = 'Nachher'; 6 * 7"), Qt::Key_unknown);
    ASSERT_TRUE(clickButton(frame, "executeJavascriptButton"));
    if (GetParam() == Look::Qt) {
        EXPECT_TRUE(waitFor([&] { return view->title() == "Nachher"; }, 30000)) << view->title().toStdString();
        EXPECT_TRUE(waitFor([&] { return debugLines().join('\n').contains("42"); }, 30000))
            << debugLines().join('\n').toStdString();
    } else {
        // The native look's editor runs no script: the page stays as it was.
        QTest::qWait(500);
        EXPECT_EQ(view->title(), "Vorher");
    }
    screenshot(frame, GetParam() == Look::Qt ? "testbrowser-execute-qt.png" : "testbrowser-execute-native.png");
    // The screen stays usable: Escape closes it, its model with it.
    QPointer<s3EventModel> alive(model);
    QTest::keyClick(inputWidget(widgetNamed(frame, "urlEdit")), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }));
}

TEST_P(BrowserScreen, TheBrowserWindowOptionOpensTheWindowOnItsAddress)
{
    const QString path = page("Adresse");
    s3StartOptions options;
    s3String error;
    s3VozuGuiCommandLineParser parser;
    ASSERT_EQ(parser.parse({"winvyx", "-test_browserwindow", QUrl::fromLocalFile(path).toString()}, options, error),
              s3CommandLineParser::Ok)
        << qPrintable(error);
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(sourcePath("data/client")));
    bool failed = true;
    const bool opened = s3OpenStartupTestScreen(options, failed);
    QDir::setCurrent(previous);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(failed);
    // The window the option opened: it ends the program when it closes.
    s3DocWindow* frame = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (s3DocWindow* f = s3IWidget::toDocWindow(s3IWidgetOf(w)))
            if (f->eventModel() != nullptr && f->eventModel()->quitOnDelete())
                frame = f;
    ASSERT_NE(frame, nullptr);
    m_frame = frame->qObject();
    frame->eventModel()->setQuitOnDelete(false);
    EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
    s3Browser* pane = nullptr;
    for (QObject* object : frame->qObject()->findChildren<QObject*>())
        if (auto* found = dynamic_cast<s3Browser*>(s3IWidgetOf(object)))
            pane = found;
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(waitFor([&] { return pane->browserView() != nullptr; }, 30000));
    auto* view = qobject_cast<QWebEngineView*>(pane->browserView()->qWidget());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(waitFor([&] { return view->url() == QUrl::fromLocalFile(path) && view->title() == "Adresse"; }, 30000))
        << view->url().toString().toStdString() << " " << view->title().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
    screenshot(frame, GetParam() == Look::Qt ? "startup-browserwindow-qt.png" : "startup-browserwindow-native.png");
}

INSTANTIATE_TEST_SUITE_P(Looks, BrowserScreen, ::testing::Values(Look::Native, Look::Qt), lookTestName);
