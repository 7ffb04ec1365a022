/*
 * Drives the console's commands for the file, colour and font dialogs, for one screen in several
 * languages and for the autotest hand-over, and checks the text and windows that result. The
 * fixture adds a temporary directory to the shared console fixture. For a common dialog the answer
 * is arranged before the command is chosen, and the console's editor is read afterwards. The
 * dialog runner, the test flags and the session's client directory are shared state that outlives
 * a test, so they are put back.
 */
#include "console_support.h"
#include "filedialog_support.h"
#include "gdi/s3fontmanager.h"

#include <core/s3language.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>
#include <platform/commdlg.h>
#include <platform/qtwindow.h>
#include <platform/winuser.h>

#include <QColorDialog>
#include <QDir>
#include <QFontDialog>
#include <QTemporaryDir>

namespace {

// The console's commands for the common dialogs, the screen in several
// languages and the autotest hand-over, each chosen as a person does.
class ConsoleCommands : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // directory that could not be made.
        ConsoleFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        // The runners that tests install capture locals by reference, so none may stay in place
        // once the test body is over.
        SetDialogRunner({});
        glob::testFlags()->remove(199);
        ConsoleFixture::TearDown();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_P(ConsoleCommands, FileDialogsWriteTheChosenName)
{
    ASSERT_NE(m_console, nullptr);
    const QString existing = m_dir.filePath("auftrag.ucm");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        const char* command;
        // Empty stands for a dialog that is cancelled.
        QString typed;
        const char* title;
        // Compared for the two save commands only; the open rows do not look at it.
        bool confirmsOverwrite;
    } cases[] = {
        {"ComDlgFileOpen", existing, "Datei öffnen", false},
        {"ComDlgFileSaveInDirectory", m_dir.filePath("neu.ucm"), "Datei speichern", true},
        {"ComDlgFileSaveWithFileSelection", m_dir.filePath("kopie.ucm"), "Datei speichern", false},
        {"ComDlgFileOpen", QString(), "Datei öffnen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The earlier rows write names ending in .ucm, which would fail the check of the cancelled
        // row if they stayed.
        editorOf(m_console)->clear();
        auto seen = answerLaterFileDialog(c.typed);
        chooseFromMenu(m_console, c.command);
        ASSERT_TRUE(waitFor([&] { return seen->done; }));
        EXPECT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, QString::fromUtf8(c.title));
        if (QByteArray(c.command).startsWith("ComDlgFileSave")) {
            EXPECT_EQ(seen->confirmsOverwrite, c.confirmsOverwrite);
        }
        // Nothing signals that a line was not written, so the cancelled case gives a late one 400
        // ms to turn up before it looks.
        if (c.typed.isEmpty()) {
            // A cancelled dialog writes nothing.
            QTest::qWait(400);
            EXPECT_FALSE(editorOf(m_console)->toPlainText().contains(".ucm"));
        } else {
            // Comparing whole lines demands the name alone on its line, which a search in the text
            // would not.
            const QStringList lines = shownText(m_console, QDir::cleanPath(c.typed)).split('\n');
            EXPECT_TRUE(lines.contains(QDir::cleanPath(c.typed)));
        }
    }
}

TEST_P(ConsoleCommands, ColourAndFontDialogsOpenFromTheMenu)
{
    ASSERT_NE(m_console, nullptr);
    SetDialogRunner([&](QDialog* dialog) {
        auto* colours = qobject_cast<QColorDialog*>(dialog);
        if (colours == nullptr)
            return int(QDialog::Rejected);
        colours->setCurrentColor(QColor(1, 2, 3));
        return int(QDialog::Accepted);
    });
    chooseFromMenu(m_console, "ComDlgColor");
    EXPECT_TRUE(shownText(m_console, "(1, 2, 3)").contains("(1, 2, 3)"));

    // The font of the screens is asked for; cancelled, nothing changes.
    s3InitFonts(false);
    bool fontAsked = false;
    SetDialogRunner([&](QDialog* dialog) {
        fontAsked = qobject_cast<QFontDialog*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    editorOf(m_console)->clear();
    chooseFromMenu(m_console, "ComDlgFont");
    // Read without a wait, so the font dialog must have run before chooseFromMenu returns.
    EXPECT_TRUE(fontAsked);
    EXPECT_TRUE(editorOf(m_console)->toPlainText().trimmed().isEmpty());
    s3ExitFonts();
}

TEST_P(ConsoleCommands, ScreenInSeveralLanguagesOpensOneWindowEach)
{
    ASSERT_NE(m_console, nullptr);
    s3String error;
    ASSERT_TRUE(s3TempDirCreate(&error)) << qPrintable(error);
    const s3String oldClientDir = glob::session()->clientDir();
    const QString demo = QStringLiteral(WINVYX_SOURCE_DIR "/data/demo/client/masken/");
    // D and E get the same layout and F gets none, so F is the language to be skipped.
    for (const char* letter : {"D", "E"}) {
        const QString folder = m_dir.filePath(QStringLiteral("masken/") + s3LanguageDir(s3String(letter)));
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(demo + "kunde.lay", folder + "/mask.2.d.lay"));
    }
    glob::session()->setClientDir(s3String(m_dir.path()));

    chooseFromMenu(m_console, "ScreenReadMultiLang");
    answer("ScreenReadMultiLang", QStringLiteral("mask.2.d.lay E D F"));
    std::vector<s3DocWindow*> windows;
    ASSERT_TRUE(waitFor([&] {
        // Each poll starts afresh; otherwise a window seen by two polls would count as two.
        windows.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (s3DocWindow* frame = s3IWidget::toDocWindow(s3IWidgetOf(w)))
                if (frame->dialogName() == QLatin1String("MASKMULTILANGUAGES_END") && frame->isVisible())
                    windows.push_back(frame);
        return windows.size() == 2;
    }));
    // The language without the file is skipped; each title names file, language and font.
    QStringList titles;
    for (s3DocWindow* frame : windows)
        titles << frame->windowTitle();
    // Top-level widgets come in no promised order, and the command named E before D, so sorting is
    // what puts D at 0 and E at 1.
    titles.sort();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_TRUE(titles.at(0).startsWith("mask.2.d.lay: ")) << titles.at(0).toStdString();
    EXPECT_TRUE(titles.at(0).contains(" - D")) << titles.at(0).toStdString();
    EXPECT_TRUE(titles.at(1).contains(" - E")) << titles.at(1).toStdString();
    // The windows stand apart, and Escape closes one.
    EXPECT_NE(windows.at(0)->geometry().topLeft(), windows.at(1)->geometry().topLeft());
    // Escape may hide the window or delete it; the QPointer turns null in the second case, where a
    // plain pointer would dangle.
    QPointer<s3DocWindow> first(windows.at(0));
    QTest::keyClick(shownWidget(first.data()), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return first.isNull() || !first->isVisible(); }));

    glob::session()->setClientDir(oldClientDir);
    s3TempDirRemove();
}

TEST_P(ConsoleCommands, AutotestHandOverRunsAnExceptionTestAtOnce)
{
    ASSERT_NE(m_console, nullptr);
    glob::testFlags()->insert(199);
    EXPECT_TRUE(s3TestDoAutotestCommand(s3String("DebugDynamicCast")));
    // In autotest mode its box is a line of the console.
    EXPECT_TRUE(shownText(m_console, "erfolgreich beendet")
                    .contains("s3dynamic_cast: Test eines fehlerhaften Cast erfolgreich beendet."));
    // Any other command goes to the console.
    EXPECT_TRUE(s3TestDoAutotestCommand(s3String("QtPoint")));
    EXPECT_TRUE(shownText(m_console, "QtTestPoint()").contains("QtTestPoint()"));
    // The hand-over accepted this same command, so the refusal here shows that it went the other
    // way, through the console.
    EXPECT_FALSE(s3TestRunNoWaitCommand(s3String("QtPoint")));
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsoleCommands, ::testing::Values(Look::Native, Look::Qt), lookTestName);
