// The HTML free-text editor the stand-in server opens on the client: the text
// and the window's layout arrive as files of the temporary folder, the page
// in the window's browser pane takes the text, the clerk types with real keys,
// saves on the server (which fetches the file), reloads, closes, and the
// server checks the answer. The native look refuses the screen.
#include "../../support/freetext_support.h"
#include "htmleditor_support.h"
#include "../../network/server_program_support.h"

#include "model/editor/s3htmleditoreventmodel.h"
#include "s3webengineview.h"
#include "widget/browser/s3browser.h"
#include "widget/s3webviewmaker.h"
#include "widget/statusline/s3statusline.h"

#include <core/s3tempdir.h>

#include <platform/qtwindow.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWebEngineView>

namespace {

// What the screen writes: UTF-16LE with its mark.
QString utf16Text(const QByteArray& bytes)
{
    // The length is given so that exactly the two mark bytes are compared. Text without the mark
    // yields a readable sentence instead of garbled characters, so a caller's contains() check
    // fails and its message prints the reason.
    if (!bytes.startsWith(QByteArray("\xff\xfe", 2)))
        return QStringLiteral("(not UTF-16LE with its mark)");
    // Skips the two mark bytes and counts in 16-bit units: 10 bytes give (10 - 2) / 2 = 4
    // characters. An odd last byte is dropped by the division.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

// Takes a picture only when the environment variable names a folder, so a plain test run writes no
// pictures and skips the 300 ms wait. A null window is accepted and ignored.
void shoot(QWidget* window, const QString& name)
{
    const QString shots = qEnvironmentVariable("WINVYX_SCREENSHOTS");
    if (shots.isEmpty() || window == nullptr)
        return;
    QDir().mkpath(shots);
    QTest::qWait(300);
    window->grab().save(QDir(shots).filePath(name));
}

// The fixture's parameter is the look: true for native windows, false for Qt. SetUp puts the text
// and layout files in place, openStep() gives the script that opens the screen, and openedEditor()
// must have succeeded before a test uses the helpers that reach into the page, because they use
// view() without a null check.
class HtmlFreeTextScreen : public ServerProgramTest
{
protected:
    void SetUp() override
    {
        ServerProgramTest::SetUp();
        s3RegisterWebView();
        ASSERT_FALSE(pageFolder().isEmpty()) << "the build's editor page is missing";
        glob::session()->setHtmlEditorUrl(
            QUrl::fromLocalFile(QDir(pageFolder()).filePath(QStringLiteral("editor.html"))).toString());
        glob::session()->setClientName(s3Literal("Mandant Nord"));
        glob::session()->setUserCode(s3Literal("KL"));
        // The look is part of both file names, so the Qt and the native runs never work on the
        // same temporary files.
        m_layout = QStringLiteral("ftext-html-%1.lay").arg(lookName());
        m_text = QStringLiteral("ftext-html-%1.html").arg(lookName());
        // The literal is split after \xfc because a hex escape takes every hex digit that follows:
        // written in one piece, the "fe" of "fen" would be read as part of the character. The
        // quotes and the backslash are there to show that such characters reach the page
        // unchanged.
        ASSERT_TRUE(placeFreeTextFiles("ftext-html.lay", m_layout, m_text, "<p>Lieferung pr\xfc"
                                                                           "fen: \"A\\B\"</p>"));
    }
    // Also runs when a test stopped early at an ASSERT, so it cannot rely on the screen having
    // been closed. The loop ends because a deleted model is no longer found by liveModel().
    void TearDown() override
    {
        // A failed test must not leave its screen for the next one to find.
        while (auto* left = liveModel<s3HtmlEditorEventModel>())
            delete left;
        ServerProgramTest::TearDown();
        // The makers, the editor address and the client name live outside the fixture object and
        // would otherwise still be set when the next test starts.
        s3SetWebViewMaker(nullptr);
        s3SetHtmlEditorBridgeMaker(nullptr);
        glob::session()->setHtmlEditorUrl(s3String());
        glob::session()->setClientName(s3String());
        // An exit answered with Yes leaves the text file in the temporary folder on purpose, so it
        // is removed here. Removing a file that is already gone merely returns false, which is
        // ignored.
        QFile::remove(s3TempFilePath(m_text));
        QFile::remove(s3TempFilePath(m_layout));
    }
    QString lookName() const { return GetParam() ? QStringLiteral("native") : QStringLiteral("qt"); }
    // Gives the one script line that opens the screen, ending in a line break so that each test
    // can append the answers it expects. The file names are filled in by a single arg() call,
    // which never searches the inserted text for further place markers.
    QString openStep(bool readOnly = false) const
    {
        return QStringLiteral("  send htmlEditorDialog fileName=/texte/auftrag.html tempFileName=%1 "
                              "tempLayoutFileName=%2 titel=Auftragstext readOnly=%3\n")
            .arg(m_text, m_layout, QLatin1String(readOnly ? "true" : "false"));
    }
    // Null as long as the window has no browser or the browser has no view yet; openedEditor()
    // polls through this until both exist.
    QWebEngineView* view(s3HtmlEditorEventModel* model) const
    {
        s3IWidget* v = model->browser() != nullptr ? model->browser()->browserView() : nullptr;
        return v != nullptr ? qobject_cast<QWebEngineView*>(v->qWidget()) : nullptr;
    }
    // Waits for the window with the file's text in its page.
    s3HtmlEditorEventModel* openedEditor()
    {
        // The lambda assigns the model on every poll, so after a successful wait the variable
        // holds the model that met all three conditions. Null tells the caller that the window,
        // its text or the page's editor did not come in time.
        s3HtmlEditorEventModel* model = nullptr;
        if (!waitFor([&] { return (model = liveModel<s3HtmlEditorEventModel>()) != nullptr &&
                                  model->contentLoaded() && view(model) != nullptr; },
                     60000))
            return nullptr;
        return ready(model) ? model : nullptr;
    }
    bool ready(s3HtmlEditorEventModel* model)
    {
        // Loaded content is not enough, since the scripted editor starts up by itself and the page
        // marks its body when that is done. Until then the attribute is missing or different, so
        // the comparison fails and the wait goes on.
        return waitFor([&] {
            return evaluate(view(model)->page(), QStringLiteral("document.body.getAttribute('data-editor-ready')")) ==
                   QVariant(QStringLiteral("true"));
        },
                       30000);
    }
    // The page's text as a reader sees it (the editor writes entities).
    QString content(s3HtmlEditorEventModel* model)
    {
        // Turning the HTML into plain text makes the comparison independent of how the editor
        // writes a character: "pr&uuml;fen" and a literal umlaut give the same result, and the
        // paragraph tags drop out.
        return plain(evaluate(view(model)->page(), QStringLiteral("CKEDITOR.instances['editor1'].getData()")).toString());
    }
    static QString plain(const QString& html) { return QTextDocumentFragment::fromHtml(html).toPlainText(); }
    // The web view draws and takes input in an inner widget, its focus proxy, so simulated keys
    // have to go there. It is looked up on each call rather than kept, and the view itself serves
    // when there is no proxy.
    QWidget* keys(s3HtmlEditorEventModel* model)
    {
        QWebEngineView* v = view(model);
        return v->focusProxy() != nullptr ? v->focusProxy() : v;
    }
    // The editor holds the focus when the page has it, the editor's frame is
    // the page's active element and the frame's document has the focus too:
    // only then do keys reach the text.
    bool editorHoldsFocus(s3HtmlEditorEventModel* model)
    {
        // The editable element lives in a frame of its own. The script walks from that element to
        // its document, to the document's window and to the frame element around it, and then
        // compares this frame with the outer page's active element.
        return evaluate(view(model)->page(), QStringLiteral(
                                                 "(function() { var body = CKEDITOR.instances['editor1'].editable().$;"
                                                 " var frame = body.ownerDocument.defaultView.frameElement;"
                                                 " return document.hasFocus() && document.activeElement === frame && body.ownerDocument.hasFocus(); })()"))
            .toBool();
    }
    // Where the focus is, on the page and in the widgets, for a failure's message.
    QString focusReport(s3HtmlEditorEventModel* model)
    {
        const QString page = evaluate(view(model)->page(), QStringLiteral(
                                                               "(function() { var a = document.activeElement;"
                                                               " var d = a && a.contentDocument ? a.contentDocument : null;"
                                                               " return 'page ' + (document.hasFocus() ? 'focused' : 'not focused')"
                                                               " + ', active element ' + (a ? a.tagName + ' \\'' + a.className + '\\'' : 'none')"
                                                               " + (d ? ', in its frame ' + d.activeElement.tagName + (d.hasFocus() ? ' focused' : ' not focused') : '')"
                                                               " + ', editor ' + (CKEDITOR.instances['editor1'].focusManager.hasFocus ? 'focused' : 'not focused'); })()"))
                                 .toString();
        QWidget* focus = QApplication::focusWidget();
        QWidget* active = QApplication::activeWindow();
        // All four values go into one arg() call, so a percent sign in a window title or in the
        // page's report is not mistaken for a place marker. The focus widget and the active window
        // may both be null, for instance when another program is in front.
        return QStringLiteral("%1; Qt focus widget %2, active window %3, keys go to %4")
            .arg(page, focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"),
                 active ? active->windowTitle() : QStringLiteral("none"),
                 QString::fromLatin1(keys(model)->metaObject()->className()));
    }
    // Types as a person does, once the editor holds the focus; a failure says
    // what the page holds and where the focus is.
    bool type(s3HtmlEditorEventModel* model, const QString& text)
    {
        // Focus is given from the outside in: first the window, then the view within it, then the
        // editor within the page. The page takes it with a delay, hence the wait before the first
        // key; keys sent earlier would be lost.
        view(model)->window()->activateWindow();
        view(model)->setFocus();
        evaluate(view(model)->page(), QStringLiteral("CKEDITOR.instances['editor1'].focus();"));
        if (!waitFor([&] { return editorHoldsFocus(model); }, 30000)) {
            ADD_FAILURE() << "the editor never held the focus: " << qPrintable(focusReport(model))
                          << "\nthe page holds: " << qPrintable(content(model));
            return false;
        }
        // Ctrl+End puts the caret behind the existing text, so the typed characters are appended
        // and do not split a word the tests look for later.
        QTest::keyClick(keys(model), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(keys(model), text);
        // Keys reach the page with a delay, so its content is polled. The text must not be in the
        // page beforehand, or this would succeed before a single key has arrived.
        if (waitFor([&] { return content(model).contains(text); }, 30000))
            return true;
        ADD_FAILURE() << "the typed \"" << qPrintable(text) << "\" did not show: " << qPrintable(focusReport(model))
                      << "\nthe page holds: " << qPrintable(content(model));
        return false;
    }
    QString got(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QString m_layout;
    QString m_text;
};

// This class and the next add nothing to the fixture. They are separate names so that each group
// of tests can be instantiated for just one look.
class HtmlFreeTextEditor : public HtmlFreeTextScreen
{
};
class HtmlFreeTextNative : public HtmlFreeTextScreen
{
};

} // namespace

INSTANTIATE_TEST_SUITE_P(QtLook, HtmlFreeTextEditor, ::testing::Values(false), serverProgramLookName);
INSTANTIATE_TEST_SUITE_P(NativeLook, HtmlFreeTextNative, ::testing::Values(true), serverProgramLookName);

TEST_P(HtmlFreeTextEditor, TheTypedTextIsSavedOnTheServerOutlivesAReloadAndTheCloseAnswersOkAndCancel)
{
    // The script expects exactly one save, during which the server copies the client's file to
    // saved.html. The last answer carries both ok and cancel: the text was saved earlier, but the
    // window is then closed without a further change.
    run(openStep() +
        QStringLiteral("    expect saveTextFile clientFileName=%1 serverFileName=/texte/auftrag.html "
                       "checkAndNormalizeServerFileName=false force=true translate=false\n"
                       "      transfer fileCopyToServer \"%2\" source=%1 expandClientFileNameWithLocalTmpDir=true\n"
                       "    send saveTextFile ok=true\n"
                       "  expect htmlEditorDialog ok=true cancel=true\n")
            .arg(m_text, got("saved.html")));
    s3HtmlEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    // Becomes null when the model is deleted, which lets the end of the test wait for the window's
    // end; the plain pointer would be left dangling.
    QPointer<s3HtmlEditorEventModel> guard(model);
    s3DocWindow* frame = model->aktFrame();
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Auftragstext"))) << qPrintable(frame->windowTitle());
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_layout))) << "the layout file goes once it is read";
    // The query tells the page to let the text be edited; the read-only test checks that it is
    // absent.
    EXPECT_EQ(view(model)->url().query(), QStringLiteral("urlparam=edit"));
    EXPECT_TRUE(content(model).contains(QStringLiteral("Lieferung pr\u00fcfen: \"A\\B\""))) << qPrintable(content(model));
    EXPECT_FALSE(model->modified());
    auto* line = dynamic_cast<s3StatusLine*>(frame->statusLine());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->findItem(3)->text(), QStringLiteral("Mandant Nord"));
    EXPECT_EQ(line->findItem(2)->text(), QStringLiteral("KL"));
    EXPECT_EQ(line->findItem(4)->text(), QStringLiteral("7"));

    ASSERT_TRUE(type(model, QStringLiteral("XYZ")));
    // The page reports a change with a delay, so the flag may still be false although the typed
    // text already shows.
    ASSERT_TRUE(waitFor([&] { return model->modified(); }, 30000)) << "the page reports the change";
    EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral(" * "))) << qPrintable(frame->windowTitle());
    shoot(frame->qWidget()->window(), QStringLiteral("htmltexteditor.qt.png"));

    // Ctrl+S: the page gives its text, the server fetches the file while it answers the save.
    QTest::keyClick(keys(model), Qt::Key_S, Qt::ControlModifier);
    // Waits for the whole round trip: the text is handed over, the change mark is gone and the
    // window takes events again. Only then is saved.html read and the next key sent.
    ASSERT_TRUE(waitFor([&] { return model->committed() && !model->modified() && frame->eventsOn(); }, 30000));
    const QString saved = plain(utf16Text(readAll(got("saved.html"))));
    EXPECT_TRUE(saved.contains(QStringLiteral("Lieferung pr\u00fcfen")) && saved.contains(QStringLiteral("XYZ")))
        << qPrintable(saved);
    EXPECT_FALSE(frame->windowTitle().contains(QStringLiteral(" * ")));
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text))) << "the server has the text";
    EXPECT_FALSE(evaluate(view(model)->page(), QStringLiteral("CKEDITOR.instances['editor1'].checkDirty()")).toBool())
        << "the page is told the text is clean";

    // F5 reloads the page; the server took the file, yet the saved text comes back.
    QTest::keyClick(keys(model), Qt::Key_F5);
    // The reload has to be seen starting before its end is awaited. Without this first wait the
    // next one would succeed at once on the old page's state.
    ASSERT_TRUE(waitFor([&] { return !model->contentLoaded(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return model->contentLoaded(); }, 60000));
    // The reloaded page builds a new editor, so its readiness must be awaited again before its
    // content is asked for.
    ASSERT_TRUE(ready(model));
    EXPECT_TRUE(content(model).contains(QStringLiteral("XYZ"))) << qPrintable(content(model));

    // Leaving without a further change writes the text again for the answer.
    QTest::keyClick(keys(model), Qt::Key_W, Qt::ControlModifier);
    expectServerSatisfied(60000);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text))) << "a cancelled answer leaves no text behind";
}

TEST_P(HtmlFreeTextEditor, TheExitQuestionKeepsTheWindowOnCancelAndHandsTheTextOverOnYes)
{
    // No save is expected here: after Yes the text travels only in the temporary file, and the
    // answer is ok without cancel.
    run(openStep() + QStringLiteral("  expect htmlEditorDialog ok=true cancel=false\n"));
    s3HtmlEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3HtmlEditorEventModel> guard(model);
    ASSERT_TRUE(type(model, QStringLiteral("eilt")));
    ASSERT_TRUE(waitFor([&] { return model->modified(); }, 30000));
    // The order matters. Cancel must leave the window open and the text changed, since the second
    // round presses Ctrl+W again and needs the question to come up once more; Yes then ends the
    // screen.
    for (const char* button : {"ID_CANCEL", "ID_YES"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(waitFor([&] { return model->aktFrame()->eventsOn(); }));
        QTest::keyClick(keys(model), Qt::Key_W, Qt::ControlModifier);
        s3DocWindow* box = nullptr;
        ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("s3HtmlEditorEventModel::exitQuery"))) != nullptr; }));
        if (QLatin1String(button) == QLatin1String("ID_CANCEL"))
            shoot(box->qWidget()->window(), QStringLiteral("htmltexteditor.exitquery.png"));
        ASSERT_TRUE(clickButton(box, button));
        // The first box must be gone before the next round, which would otherwise find it again
        // and click in a dialog that is closing.
        ASSERT_TRUE(waitFor([&] { return visibleDialog(QStringLiteral("s3HtmlEditorEventModel::exitQuery")) == nullptr; }));
    }
    expectServerSatisfied(60000);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    // Read after the model is gone, which shows that the file outlives the window. It must hold
    // both the typed word and the original text.
    const QString kept = plain(utf16Text(readAll(s3TempFilePath(m_text))));
    EXPECT_TRUE(kept.contains(QStringLiteral("eilt")) && kept.contains(QStringLiteral("Lieferung"))) << qPrintable(kept);
}

TEST_P(HtmlFreeTextEditor, AReadOnlyTextTakesNoKeysAndNoSaveAndTheCloseCancels)
{
    run(openStep(true) + QStringLiteral("  expect htmlEditorDialog ok=false cancel=true\n"));
    s3HtmlEditorEventModel* model = openedEditor();
    ASSERT_NE(model, nullptr);
    QPointer<s3HtmlEditorEventModel> guard(model);
    EXPECT_TRUE(view(model)->url().query().isEmpty()) << "the bare editor address";
    EXPECT_TRUE(evaluate(view(model)->page(), QStringLiteral("CKEDITOR.instances['editor1'].readOnly")).toBool());
    // The keys are sent directly and not through type(), which waits for the text to show and
    // reports a failure when it does not.
    QTest::keyClick(keys(model), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(keys(model), QStringLiteral("xyz"));
    QTest::keyClick(keys(model), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(content(model).contains(QStringLiteral("xyz")));
    EXPECT_FALSE(model->modified());
    EXPECT_TRUE(model->aktFrame()->eventsOn()) << "no save of a read-only text";
    shoot(model->aktFrame()->qWidget()->window(), QStringLiteral("htmltexteditor.readonly.png"));
    QTest::keyClick(keys(model), Qt::Key_W, Qt::ControlModifier);
    expectServerSatisfied(60000);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text)));
}

// The model exists here, but without a page, so none of the helpers that reach into the page may
// be used. The test works on the error box alone, and clicking OK in it is its only input.
TEST_P(HtmlFreeTextNative, TheNativeLookRefusesTheScreenAndAnswersCancelled)
{
    run(openStep() + QStringLiteral("  expect htmlEditorDialog ok=false cancel=true\n"));
    s3DocWindow* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = visibleDialog(QStringLiteral("s3HtmlEditorEventModel::errorNativeWindows"))) != nullptr; }));
    s3HtmlEditorEventModel* model = liveModel<s3HtmlEditorEventModel>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->page(), nullptr) << "no page is made for a native window";
    if (s3DocWindow* frame = model->aktFrame()) {
        // A native window has no Qt widget of its own to ask for, so one is looked up from its
        // window handle. The result may be null, and then the picture is skipped because window()
        // cannot be called on it.
        QWidget* shown = frame->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(frame->winId())) : frame->qWidget();
        if (shown != nullptr)
            shoot(shown->window(), QStringLiteral("htmltexteditor.native.png"));
    }
    QWidget* shownBox = box->isNativeWindows() ? QWidgetFromWindow(reinterpret_cast<HWND>(box->winId())) : box->qWidget();
    if (shownBox != nullptr)
        shoot(shownBox->window(), QStringLiteral("htmltexteditor.native-box.png"));
    ASSERT_TRUE(clickButton(box, "ID_OK"));
    expectServerSatisfied(60000);
    EXPECT_FALSE(QFile::exists(s3TempFilePath(m_text)));
}
