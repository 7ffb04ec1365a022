// The test options of the command line, read by the client's own option
// parser: the first one set opens its test screen or test window in place of
// the login window, in the session's look, and closing it ends the program.
#include "buildpaths.h"
#include "s3initapplication.h"

#include "console_support.h"
#include "generator_support.h"
#include "grid_library.h"
#include "model/output/zuboutputeventmodel.h"
#include "s3startvalues.h"
#include "widget/s3windowclasses.h"
#include "testaus/s3fontimageviewer.h"
#include "testaus/s3testdragdrop.h"
#include "s3testsplitter.h"
#include "widget/table/s3table.h"

#include <core/s3startoptions.h>
#include <core/s3testausproxy.h>
#include <core/s3user.h>
#include <core/s3vozuguicommandlineparser.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class StartupTests : public LookTest
{
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_grid.loaded());
        // The client's start registers the control classes (the editor's among them) before any screen.
        s3RegisterWindowClasses();
        // A start of its own: no automatic run and no command left from before.
        glob::testFlags()->remove(199);
        glob::startValues()->command.clear();
        s3User::instance()->reset();
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(sourcePath("data/client")));
        m_opened.snapshot();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
                if (s3EventModel* model = frame->eventModel())
                    model->setQuitOnDelete(false);
        m_opened.deleteAll();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        glob::testFlags()->remove(199);
        QDir::setCurrent(m_previous);
        LookTest::TearDown();
    }

    // The client's start with these words after the program's name: true when
    // a test option selected a test.
    static bool start(const QStringList& words, bool& failed)
    {
        s3StartOptions options;
        s3String error;
        s3VozuGuiCommandLineParser parser;
        EXPECT_EQ(parser.parse(QStringList{QStringLiteral("winvyx")} + words, options, error), s3CommandLineParser::Ok)
            << qPrintable(error);
        return s3OpenStartupTestScreen(options, failed) || s3OpenStartupTestWidget(options, failed);
    }

    // The shown windows the start opened.
    static QList<QWidget*> shownSince(const OpenedWindows& opened)
    {
        QList<QWidget*> shown;
        for (QWidget* w : opened.since())
            if (w->isVisible())
                shown << w;
        return shown;
    }
    // The shown screens the start opened.
    static QList<s3DocWindow*> framesSince(const OpenedWindows& opened)
    {
        QList<s3DocWindow*> frames;
        for (QWidget* w : opened.since())
            if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
                if (shownWidget(frame)->isVisible() && !frames.contains(frame))
                    frames << frame;
        return frames;
    }

    // The client's start with these words, which must open a test screen: the screens it showed.
    QList<s3DocWindow*> startedFrames(const QStringList& words)
    {
        m_opened.snapshot();
        bool failed = true;
        EXPECT_TRUE(start(words, failed));
        EXPECT_FALSE(failed);
        return framesSince(m_opened);
    }

    // Runs the application's own loop while the action closes the window as a
    // person does: true when that ended the program.
    static bool closingEndsTheProgram(const std::function<void()>& close)
    {
        QTimer::singleShot(0, qApp, close);
        QTimer fallback;
        fallback.setSingleShot(true);
        QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        fallback.start(10000);
        const int code = QCoreApplication::exec();
        // Qt keeps an application's quit until its own loop runs again; until
        // then every later modal loop would end at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        return code == 0;
    }

    GridLibrary m_grid; // the native table's grid control, as the client loads it
    OpenedWindows m_opened;
    QString m_previous;
};

} // namespace

TEST_P(StartupTests, EachTestOptionOpensItsScreenAndClosingItEndsTheProgram)
{
    const struct
    {
        QStringList words;
        const char* title; // the window's title or, for a dialog, its name
    } cases[] = {
        {{"-showicons"}, "vozu-Icons"},
        {{"-test_standardicons"}, "Standard-Icons"},
        {{"-test_toolbaricons"}, "Toolbar-Test"},
        {{"-test_layoutfile", "colortest.lay"}, "Farbtest"},
        {{"-test_informationbox"}, "test_informationBox"},
        {{"-test_listboxdialog", "5"}, "test_listBoxDialog"},
        {{"-test_bitmappane"}, "s3BitmapPane"},
        {{"-test_animatedimagepane"}, "s3AnimatedImagePane"},
        {{"-test_table"}, "Tabellen-Test"},
        {{"-test_tree"}, "s3Tree"},
        // The first option of the order wins, whatever the order of the words.
        {{"-test_tree", "-test_table", "-test_splitter"}, "Tabellen-Test"},
        {{"-test_table", "-test_standardicons"}, "Standard-Icons"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        const QList<s3DocWindow*> frames = startedFrames(c.words);
        ASSERT_EQ(frames.size(), 1);
        s3DocWindow* frame = frames.first();
        const QString title = QString::fromUtf8(c.title);
        EXPECT_TRUE(frame->windowTitle() == title || frame->dialogName() == title)
            << frame->windowTitle().toStdString() << " / " << frame->dialogName().toStdString();
        EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
        ASSERT_NE(frame->eventModel(), nullptr);
        EXPECT_TRUE(frame->eventModel()->quitOnDelete());
        if (c.words == QStringList{"-test_table"}) {
            s3Table* table = frame->eventModel()->table();
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->rowCount(), 10);
        }
        if (c.words.size() == 1 || c.words.first() == QLatin1String("-test_layoutfile"))
            screenshot(frame, (QStringLiteral("startup") + c.words.first() + "-" + lookName(GetParam()) + ".png")
                                  .toLatin1()
                                  .constData());
        // Closed from its title bar, it ends the program.
        QPointer<QWidget> window(shownWidget(frame)->window());
        EXPECT_TRUE(closingEndsTheProgram([window] { window->close(); }));
        EXPECT_TRUE(waitFor([&] { return window.isNull() || !window->isVisible(); }));
        m_opened.deleteAll();
    }
}

TEST_P(StartupTests, EachSampleWindowOptionOpensItsWindowOverItsSampleContent)
{
    // The files the options name, as a developer passes them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto writeFile = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString text = writeFile("notiz.txt", "Lieferung am Montag\n");
    const QString html = writeFile("notiz.html", "<p>Lieferung am Montag</p>");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString image = dir.filePath("bild.png");
    ASSERT_TRUE(picture.save(image));

    const struct
    {
        QStringList words;
        QString title;     // the window's title or, for a dialog, its name
        const char* field; // a field that shows the sample content, or null
        const char* content;
        // The editor's box that says why it cannot edit here (no web engine in
        // this program, or the native look); closing the box ends it.
        bool refused = false;
    } cases[] = {
        {{"-test_messagebox", "BU_YES_NO", "-test_messagebox", "Zeile eins\\nZeile zwei"}, "test_messageBox", nullptr, nullptr},
        {{"-test_zuboutputdialog"}, "Test-Xq-Ausgabefenster", "TextControl", "Test-Ausgabe ..."},
        {{"-test_readstringdialog", "3"}, "test_readStringDialog", nullptr, nullptr},
        {{"-test_optionsdialog", "1"}, "optionen", nullptr, nullptr},
        {{"-test_htmleditor", html}, "Test-HTML-Editor notiz.html", nullptr, nullptr, true},
        {{"-test_texteditor", text}, "Test-Texteditor notiz.txt", "TextControl", "Lieferung am Montag"},
        {{"-test_calendardialog", "20261224"}, "test_calendarDialog", nullptr, nullptr},
        {{"-test_imageviewer", image}, "Test-Imageviewer " + image, nullptr, nullptr},
        {{"-test_commandoverview"}, "", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(' ').toStdString());
        QList<s3DocWindow*> frames = startedFrames(c.words);
        QStringList titles;
        for (s3DocWindow* f : frames)
            titles << f->windowTitle() + "/" + f->dialogName();
        s3DocWindow* box = nullptr;
        for (s3DocWindow* f : frames)
            if (f->dialogName().startsWith(QLatin1String("s3HtmlEditorEventModel::error")))
                box = f;
        EXPECT_EQ(box != nullptr, c.refused) << titles.join(", ").toStdString();
        frames.removeAll(box);
        ASSERT_EQ(frames.size(), 1) << titles.join(", ").toStdString();
        s3DocWindow* frame = frames.first();
        if (!c.title.isEmpty()) {
            // The output window's title says when its output has ended.
            EXPECT_TRUE(frame->windowTitle().startsWith(c.title) || frame->dialogName() == c.title)
                << frame->windowTitle().toStdString() << " / " << frame->dialogName().toStdString();
        }
        EXPECT_EQ(frame->isNativeWindows(), GetParam() == Look::Native);
        ASSERT_NE(frame->eventModel(), nullptr);
        EXPECT_TRUE(frame->eventModel()->quitOnDelete());
        if (c.field != nullptr) {
            // The output window's text lies in its editor, a child of the named control in the native look.
            auto* output = qobject_cast<zubOutputEventModel*>(frame->eventModel());
            s3IWidget* field = output != nullptr ? output->editorWidget() : widgetNamed(frame, QLatin1String(c.field));
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(waitFor([&] { return field->text().contains(QLatin1String(c.content)); }))
                << field->text().toStdString();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shownWidget(frame)->window()));
        screenshot(frame, (QStringLiteral("startup") + c.words.first() + "-" + lookName(GetParam()) + ".png")
                              .toLatin1()
                              .constData());
        QPointer<QWidget> window(shownWidget(box != nullptr ? box : frame)->window());
        EXPECT_TRUE(closingEndsTheProgram([window] { window->close(); }));
        EXPECT_TRUE(waitFor([&] { return window.isNull() || !window->isVisible(); }));
        m_opened.deleteAll();
    }
}

TEST_P(StartupTests, EachTestWindowOptionOpensItsWindowAndTheLastOneClosedEndsTheProgram)
{
    const struct
    {
        const char* option;
        const char* className;
    } cases[] = {
        {"-test_splitter", "testSplitter"},
        {"-test_textview", "testTextView"},
        {"-test_dragdrop", "testDropWindow"},
        {"-test_fontimageviewer", "s3FontImageViewer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        m_opened.snapshot();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        bool failed = true;
        ASSERT_TRUE(start({QString::fromLatin1(c.option)}, failed));
        EXPECT_FALSE(failed);
        EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
        const QList<QWidget*> shown = shownSince(m_opened);
        ASSERT_EQ(shown.size(), 1);
        QWidget* window = shown.first();
        EXPECT_STREQ(window->metaObject()->className(), c.className);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        screenshotOf(window, (QStringLiteral("startup") + QLatin1String(c.option) + "-" + lookName(GetParam()) + ".png")
                                 .toLatin1()
                                 .constData());
        // Closed from its title bar as the last window shown, it ends the program; windows
        // that other tests left open stay out of the way meanwhile.
        QList<QPointer<QWidget>> others;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible())
                others << w;
        for (const QPointer<QWidget>& w : others)
            w->hide();
        EXPECT_TRUE(closingEndsTheProgram([window] { window->close(); }));
        for (const QPointer<QWidget>& w : others)
            if (!w.isNull())
                w->show();
        m_opened.deleteAll();
    }
}

TEST_P(StartupTests, ATestScreenThatCannotOpenFailsTheStartAndNoOptionLeavesItToTheLogin)
{
    // In autotest mode the unreadable layout is a trace line, not a box.
    glob::testFlags()->insert(199);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("w32lay-test"));
    QFile broken(dir.filePath("w32lay-test/kaputt.lay"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("DIALOG ID 0 NAME \"kaputt\" TEXT \"Kaputt\" GRID_LAYOUT 1;\n   EDIT NAME\n");
    broken.close();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const QStringList& words : {QStringList{"-test_layoutfile", "kaputt.lay"}, QStringList{"-test_table"}}) {
        SCOPED_TRACE(words.join(' ').toStdString());
        bool failed = false;
        EXPECT_TRUE(start(words, failed));
        EXPECT_TRUE(failed);
        EXPECT_TRUE(shownSince(m_opened).isEmpty());
    }

    bool failed = true;
    EXPECT_FALSE(start({"-flag", "203"}, failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(shownSince(m_opened).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Looks, StartupTests, ::testing::Values(Look::Native, Look::Qt), lookTestName);
