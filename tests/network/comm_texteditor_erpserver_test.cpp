// The free-text editor the stand-in server opens on the client: the text and
// the window's layout arrive as files of the temporary folder, the clerk types
// with real keys in either look, saves on the server (which fetches the file),
// closes, and the server checks the answer. A text file that cannot be
// written keeps the typed text in the open window; names leading out of the
// temporary folder open nothing.

#include "buildpaths.h"
#include "server_program_support.h"

#include "comm/s3connectionlist.h"
#include "event/s3event.h"
#include "model/editor/s3texteditoreventmodel.h"

#include <core/s3tempdir.h>

#include <platform/qtwindow.h>

#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QTest>

namespace {

// Only a visible dialog counts, so a hidden QFileDialog object is passed over. The result is null
// until one is shown, which is what the polling caller waits on.
QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

s3TextEditorEventModel* liveEditor()
{
    return liveModel<s3TextEditorEventModel>();
}

// WriteOnly truncates, so an older file of that name is replaced in full. A failed open or a short
// write gives false, and the file is closed when the function returns.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the editors write: UTF-16LE with its mark, every line ended by CR LF.
QByteArray utf16File(const QString& text)
{
    // The mark is the byte pair FF FE, given with its length of 2.
    QByteArray bytes("\xff\xfe", 2);
    QString crlf = text;
    // The text must come with bare LF: a CR LF already in it would turn into CR CR LF.
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // size() counts UTF-16 units, hence the factor 2: "ab\n" becomes four units, 8 bytes, and 10
    // with the mark. utf16() delivers the host's byte order, so the result is little-endian only
    // on a little-endian machine.
    bytes.append(reinterpret_cast<const char*>(crlf.utf16()), crlf.size() * 2);
    return bytes;
}

// Each test plays a scenario with run(), gets the screen from openedEditor(), drives it with keys
// sent to keys(), and ends with expectServerSatisfied(). The parameter picks the look: false for
// Qt, true for native. Both files carry the look in their names, so the two runs of a test do not
// share them.
class FreeTextEditor : public ServerProgramTest
{
protected:
    void SetUp() override
    {
        ServerProgramTest::SetUp();
        // The server puts the window's layout and the text into the temporary folder first.
        m_layout = QStringLiteral("ftext-%1.lay").arg(lookName());
        m_text = QStringLiteral("ftext-%1.txt").arg(lookName());
        // QFile::copy() does not overwrite, so a layout left by an earlier run would make the copy
        // below fail.
        QFile::remove(s3TempFilePath(m_layout));
        ASSERT_TRUE(QFile::copy(sourcePath("data/demo/ftext.lay"), s3TempFilePath(m_layout)));
        // A run that broke off may have left a folder under the text's name, and the text could
        // not be written over it. Where no folder stands this does nothing.
        QDir(s3TempFilePath(m_text)).removeRecursively();
        // The text arrives in a single-byte encoding, \xfc being the u umlaut, while the editor
        // writes UTF-16, so the tests cover the conversion too. The literal is split because "fe"
        // would otherwise be read as further digits of the hex escape.
        ASSERT_TRUE(writeAll(s3TempFilePath(m_text), QByteArray("Lieferung pr\xfc"
                                                                "fen\r\n")));
    }
    // The text's name may belong to a folder or to a file, depending on where a test ended, so
    // both ways of removing it are tried.
    void TearDown() override
    {
        ServerProgramTest::TearDown();
        QDir(s3TempFilePath(m_text)).removeRecursively();
        QFile::remove(s3TempFilePath(m_text));
        QFile::remove(s3TempFilePath(m_layout));
    }
    QString lookName() const { return GetParam() ? QStringLiteral("native") : QStringLiteral("qt"); }
    // The scenario's opening step. The file names go out bare, without the temporary folder, and
    // randRechts=60 comes back as the model's margin(). What the server expects after it is
    // appended by the test.
    QString openStep(bool readOnly = false) const
    {
        return QStringLiteral("  send textEditorDialog fileName=/texte/auftrag.txt tempFileName=%1 "
                              "tempLayoutFileName=%2 titel=Auftragstext readOnly=%3 saveAsClientFileAllowed=false "
                              "randRechts=60 translate=true\n")
            .arg(m_text, m_layout, QLatin1String(readOnly ? "true" : "false"));
    }
    // Waits for the window with its text loaded and the focus in the editor.
    s3TextEditorEventModel* openedEditor()
    {
        s3TextEditorEventModel* model = nullptr;
        // The model is looked up afresh at each poll, and each condition guards the one after it.
        // An empty text counts as not loaded yet, so a test with an empty file would run into the
        // timeout and get null.
        if (!waitFor([&] { return (model = liveEditor()) != nullptr && model->aktFrame() != nullptr &&
                                  model->aktFrame()->isVisible() && model->editorWidget() != nullptr &&
                                  !model->editorWidget()->text().isEmpty(); }))
            return nullptr;
        return model;
    }
    // QTest needs a QWidget to send keys to. In the native look that is the Qt control belonging
    // to the editor's window handle, in the Qt look the editor's own widget.
    QWidget* keys(s3TextEditorEventModel* model) const
    {
        s3IWidget* editor = model->editorWidget();
        return editor->isNativeWindows() ? QControlFromWindow(reinterpret_cast<HWND>(editor->winId()))
                                         : editor->qWidget();
    }
    // Ctrl+End comes first because the text must be appended. The loaded text ends with a line
    // break, so what is typed starts a second line. toLatin1() gives 0 for a character outside
    // Latin-1, so only plain characters can be typed this way.
    void typeAtEnd(s3TextEditorEventModel* model, const QString& text)
    {
        QTest::keyClick(keys(model), Qt::Key_End, Qt::ControlModifier);
        for (QChar c : text)
            QTest::keyClick(keys(model), c.toLatin1());
    }
    static s3String editorText(s3TextEditorEventModel* model)
    {
        // CR LF has to go before the lone CR: "a\r\nb" becomes "a\nb", while the other order would
        // make two line breaks of it.
        return s3String(model->editorWidget()->text()).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    QString got(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Bare names within the temporary folder; s3TempFilePath() makes the full path.
    QString m_layout;
    QString m_text;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLooks, FreeTextEditor, ::testing::Values(false, true), serverProgramLookName);

TEST_P(FreeTextEditor, TheTypedTextIsSavedOnTheServerAndTheCloseAfterItAnswersOkAndCancel)
{
    // The save is nested in the open dialog's step: the server expects it while the editor's
    // answer is still due, and fetches the file before it answers the save. The final answer has
    // cancel=true because nothing was changed after that save.
    run(openStep() +
        QStringLiteral("    expect saveTextFile clientFileName=%1 serverFileName=/texte/auftrag.txt "
                       "checkAndNormalizeServerFileName=false force=true translate=true\n"
                       "      transfer fileCopyToServer \"%2\" source=%1 expandClientFileNameWithLocalTmpDir=true\n"
                       "    send saveTextFile ok=true\n"
                       "  expect textEditorDialog ok=true cancel=true\n")
            .arg(m_text, got("saved.txt")));
    s3TextEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    // The model goes away by itself when the screen ends. The QPointer turns null then, where the
    // plain pointer would dangle.
    QPointer<s3TextEditorEventModel> guard(model);
    s3DocWindow* frame = model->aktFrame();
    EXPECT_EQ(frame->isNativeWindows(), GetParam());
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Auftragstext"))) << qPrintable(frame->windowTitle());
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_layout))) << "the layout file goes once it is read";
    EXPECT_EQ(editorText(model), s3String(QStringLiteral("Lieferung pr\u00fcfen\n")));
    EXPECT_FALSE(model->modified());
    EXPECT_EQ(model->margin(), 60);

    typeAtEnd(model, QStringLiteral("und buchen"));
    ASSERT_TRUE(waitFor([&] { return model->modified(); }));
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral(" * "))) << qPrintable(frame->windowTitle());
    // What the clerk sees, kept when WINVYX_SCREENSHOTS is set.
    const QString shots = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QWidget* shown = frame->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId()))
                                                  : frame->qWidget();
        QWidget* window = shown->window();
        // Lets the event loop run for a moment, so that pending painting is done before the
        // picture is taken.
        QTest::qWait(50);
        window->grab().save(QDir(shots).filePath(QStringLiteral("ftexteditor.%1.png").arg(lookName())));
    }

    // Ctrl+S: the server fetches the file while it answers the save.
    QTest::keyClick(keys(model), Qt::Key_S, Qt::ControlModifier);
    // Both conditions are awaited so that the Ctrl+W further down meets a screen that has its save
    // behind it and takes input again.
    ASSERT_TRUE(waitFor([&] { return model->committed() && frame->eventsOn(); }));
    // The typed line had no line break of its own; the file ends with one all the same.
    EXPECT_EQ(readAll(got("saved.txt")), utf16File(QStringLiteral("Lieferung pr\u00fcfen\nund buchen\n")));
    EXPECT_FALSE(model->modified());
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral(" * ")));
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text))) << "the server has the text";

    // Leaving without a further change writes the text again for the answer.
    QTest::keyClick(keys(model), Qt::Key_W, Qt::ControlModifier);
    expectServerSatisfied();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text))) << "a cancelled answer leaves no text behind";
}

TEST_P(FreeTextEditor, AFileThatCannotBeWrittenKeepsTheTypedTextUntilItCanBe)
{
    run(openStep() + QStringLiteral("  expect textEditorDialog ok=true cancel=false\n"));
    s3TextEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3TextEditorEventModel> guard(model);
    typeAtEnd(model, QStringLiteral("Termin 12.5."));
    ASSERT_TRUE(waitFor([&] { return model->modified(); }));

    // The text file vanished and a folder stands in its place: nothing can be written there.
    ASSERT_TRUE(QFile::remove(s3TempFilePath(m_text)));
    // A folder under the file's name blocks the write whatever rights the user has, which taking
    // away write permission would not do for an administrator.
    ASSERT_TRUE(QDir().mkpath(s3TempFilePath(m_text)));
    QTest::keyClick(keys(model), Qt::Key_F12);
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("Freitext-schreiben"))) != nullptr; }));
    ASSERT_TRUE(clickButton(box, "ID_OK"));
    ASSERT_TRUE(waitFor([&] { return visibleDialog(QStringLiteral("Freitext-schreiben")) == nullptr; }));
    // Fatal on purpose, as the lines below use the model again.
    ASSERT_FALSE(guard.isNull()) << "the window stays open";
    EXPECT_EQ(editorText(model), s3String(QStringLiteral("Lieferung pr\u00fcfen\nTermin 12.5.")));
    EXPECT_TRUE(model->modified());

    // Once the place is free again the same key hands the text over.
    ASSERT_TRUE(QDir(s3TempFilePath(m_text)).removeRecursively());
    // The key is pressed only once the window takes events again after the box.
    ASSERT_TRUE(waitFor([&] { return model->aktFrame()->eventsOn(); }));
    QTest::keyClick(keys(model), Qt::Key_F12);
    expectServerSatisfied();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    // F12 answered ok without a save step in the scenario, so the text reaches the server only
    // through this file, closed by a line break the clerk did not type.
    EXPECT_EQ(readAll(s3TempFilePath(m_text)), utf16File(QStringLiteral("Lieferung pr\u00fcfen\nTermin 12.5.\n")))
        << "an ok answer leaves the text for the server";
}

TEST_P(FreeTextEditor, TheExitQuestionKeepsTheWindowOnCancelAndHandsTheTextOverOnYes)
{
    run(openStep() + QStringLiteral("  expect textEditorDialog ok=true cancel=false\n"));
    s3TextEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3TextEditorEventModel> guard(model);
    typeAtEnd(model, QStringLiteral("eilt"));
    ASSERT_TRUE(waitFor([&] { return model->modified(); }));
    // The order matters: Cancel leaves the screen open with its text still modified, so the second
    // Ctrl+W asks again, and Yes then ends the screen. The other way round the second pass would
    // use a model that is gone.
    for (const char* button : {"ID_CANCEL", "ID_YES"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(waitFor([&] { return model->aktFrame()->eventsOn(); }));
        QTest::keyClick(keys(model), Qt::Key_W, Qt::ControlModifier);
        s3DocWindow* box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("ftext::exitQuery"))) != nullptr; }));
        ASSERT_TRUE(clickButton(box, button));
        ASSERT_TRUE(waitFor([&] { return visibleDialog(QStringLiteral("ftext::exitQuery")) == nullptr; }));
    }
    expectServerSatisfied();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(readAll(s3TempFilePath(m_text)), utf16File(QStringLiteral("Lieferung pr\u00fcfen\neilt\n")));
}

TEST_P(FreeTextEditor, AReadOnlyTextTakesNoKeysAndEscapeCancels)
{
    // The scenario has no step for a save, so a request sent by the Ctrl+S below would not match
    // it.
    run(openStep(true) + QStringLiteral("  expect textEditorDialog ok=false cancel=true\n"));
    s3TextEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3TextEditorEventModel> guard(model);
    EXPECT_TRUE(model->isEditorReadOnly());
    typeAtEnd(model, QStringLiteral("xyz"));
    QTest::keyClick(keys(model), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(editorText(model), s3String(QStringLiteral("Lieferung pr\u00fcfen\n")));
    EXPECT_FALSE(model->modified());
    EXPECT_TRUE(model->aktFrame()->eventsOn()) << "no save of a read-only text";
    QTest::keyClick(keys(model), Qt::Key_Escape);
    expectServerSatisfied();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text)));
}

// A client file that cannot be read is said in a box and reported as not
// inserted; an answer the screen does not know gives it its events back.
TEST_P(FreeTextEditor, AnUnreadableFileIsSaidAndAnUnknownAnswerGivesTheEventsBack)
{
    run(openStep() + QStringLiteral("  expect textEditorDialog ok=false cancel=true\n"));
    s3TextEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3TextEditorEventModel> guard(model);
    // The call returns false at once; the box is shown without holding it up, so the test can wait
    // for it afterwards.
    EXPECT_FALSE(model->insertFile(s3String(m_dir.filePath(QStringLiteral("fehlt.txt"))), false));
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("fText:insertFile"))) != nullptr; }));
    ASSERT_TRUE(clickButton(box, "ID_OK"));
    ASSERT_TRUE(waitFor([&] { return model->aktFrame()->eventsOn(); }));
    EXPECT_EQ(editorText(model), s3String(QStringLiteral("Lieferung pr\u00fcfen\n"))) << "nothing inserted";

    // Events are switched off first, otherwise the check after the unknown answer would hold even
    // if the call did nothing.
    model->stopEvents();
    model->endServiceUX(4711);
    EXPECT_TRUE(model->aktFrame()->eventsOn());
    QTest::keyClick(keys(model), Qt::Key_Escape);
    expectServerSatisfied();
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
}

// The local file dialog runs a loop of its own: when the connection, and with
// it the screen, goes meanwhile, the screen is not touched after the dialog.
TEST_P(FreeTextEditor, TheScreenThatGoesWhileItsFileDialogIsOpenIsLeftAlone)
{
    // The scenario halts at "await dialog" until the test releases that name, so the line is
    // dropped only when the file dialog is really open.
    const OwnConnection own =
        runOnOwnConnection(QStringLiteral("expect anwendungFinish\n") + openStep() + QStringLiteral("  await dialog\n  fault drop\n"));
    // A fatal failure inside a helper only leaves the helper, so it has to be checked here.
    ASSERT_FALSE(HasFailure());
    s3TextEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3TextEditorEventModel> guard(model);

    // While the dialog is open the server drops the line; the clerk takes the
    // box that says so, then closes the dialog.
    bool through = false;
    // The menu command below does not return while the dialog is open, so these steps are queued
    // beforehand and run inside the dialog's own loop. The dialog is rejected last: closing it
    // earlier would let the command go on while the screen still exists.
    QTimer::singleShot(0, [&] {
        // Guarded as well, since the dialog may go together with the screen before it can be
        // rejected.
        QPointer<QFileDialog> chooser;
        if (!waitFor([&] { return (chooser = shownFileDialog()) != nullptr; }))
            return;
        m_shared->release(QStringLiteral("dialog"));
        s3DocWindow* box = nullptr;
        if (waitFor([&] { return (box = visibleDialog(QStringLiteral("APP_KILLTHREAD"))) != nullptr; }) &&
            !clickButton(box, "ID_OK"))
            box->qWidget()->close();
        through = waitFor([&] { return guard.isNull(); });
        if (chooser)
            chooser->reject();
    });
    // Blocks until the dialog is closed. By then the model should be gone, so the command comes
    // back to a screen that no longer exists.
    s3ProcessMenuCommand(model->editorWidget(), s3String("EditInsertFileLocal"));
    EXPECT_TRUE(through) << "the screen went with its connection while the dialog was open";
    EXPECT_TRUE(guard.isNull());
    delete own.frame.data();
    s3ConnectionList::closeAllConnections();
}

// Needs no server and no connection. Each case spoils one name, by a step upwards, an absolute
// path or an empty text name, and leaves the other one good.
TEST(FreeTextEditorNames, NamesLeadingOutOfTheTemporaryFolderOpenNothing)
{
    const struct
    {
        const char* text;
        const char* layout;
    } cases[] = {{"../escape.txt", "ok.lay"}, {"/tmp/escape.txt", "ok.lay"}, {"ok.txt", "../escape.lay"}, {"ok.txt", "/etc/escape.lay"}, {"", "ok.lay"}};
    const QString layout = s3TempFilePath(s3Literal("ok.lay"));
    const QString text = s3TempFilePath(s3Literal("ok.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.layout);
        // Both files are in place: only the names can refuse.
        QFile::remove(layout);
        ASSERT_TRUE(QFile::copy(sourcePath("data/demo/ftext.lay"), layout));
        ASSERT_TRUE(writeAll(text, QByteArray("abc")));
        EXPECT_EQ(s3OpenTextEditorDialog(nullptr, s3Literal("/texte/a.txt"), s3String(QString::fromLatin1(c.text)),
                                         s3String(QString::fromLatin1(c.layout)), s3Literal("T"), false, true, 0,
                                         false),
                  nullptr);
        // An opened editor removes its layout file after reading it, so a file still in place
        // shows that the refusal came before the reading.
        EXPECT_TRUE(QFile::exists(layout)) << "a refused screen reads no layout";
    }
    // A null result alone would not show that no model was left behind.
    EXPECT_EQ(liveEditor(), nullptr);
    QFile::remove(layout);
    QFile::remove(text);
}
