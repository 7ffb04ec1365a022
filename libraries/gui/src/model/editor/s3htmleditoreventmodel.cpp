/*
 * Runs an HTML text through an editor page and back into a temporary file. A finished page load
 * fills the page from the file; saving or closing asks the page for its text, and the answer,
 * tagged with the action that wanted it, is written to the file before the server call or the end
 * of the screen. These steps are asynchronous, so callbacks hold a guarded pointer and m_ended
 * stops late ones. A save keeps the window's events off from the request until the server's
 * answer, so a path that breaks off in between must switch them on again.
 */
#include "model/editor/s3htmleditoreventmodel.h"

#include "dialog/s3messagebox.h"
#include "dialog/simpleeventmodel.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "model/s3enddialog.h"
#include "model/editor/s3htmleditorbridge.h"
#include "model/s3sessionstatusline.h"
#include "model/editor/s3texteditoreventmodel.h"
#include "widget/browser/s3browser.h"
#include "widget/edit/s3editor.h"

#include <shared/s3services.h>

#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3session.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QFile>
#include <QHostAddress>

namespace {

const char kExitQuery[] = "s3HtmlEditorEventModel::exitQuery";
const char kErrorNativeWindows[] = "s3HtmlEditorEventModel::errorNativeWindows";
const char kErrorNoPage[] = "s3HtmlEditorEventModel::errorNoWebEnginePage";
const char kErrorRead[] = "s3HtmlEditorEventModel::errorReadContentFromFile";
const char kErrorWrite[] = "s3HtmlEditorEventModel::errorWriteContentToFile";

// The tags a taken text carries to what happens with it.
const char kSave[] = "FileSave";
const char kSaveClose[] = "FileSaveClose";
const char kCancelSaveAndClose[] = "FileCancelClose-SaveAndClose";
const char kCancelClose[] = "FileCancelClose-Close";

s3HtmlEditorBridgeMaker g_bridgeMaker = nullptr;

bool contentTrace()
{
    return glob::testFlag(203) || glob::testFlag(144);
}

s3String latin(const char* text)
{
    return s3String(QString::fromLatin1(text));
}

} // namespace

void s3SetHtmlEditorBridgeMaker(s3HtmlEditorBridgeMaker maker)
{
    g_bridgeMaker = maker;
}

s3HtmlEditorBridge* s3MakeHtmlEditorBridge(s3IWidget* view, QObject* parent)
{
    return g_bridgeMaker != nullptr && view != nullptr ? g_bridgeMaker(view, parent) : nullptr;
}

s3HtmlEditorEventModel::s3HtmlEditorEventModel(connection* con, QObject* parent) : s3EventModelHistory(con, parent) {}

s3HtmlEditorEventModel::~s3HtmlEditorEventModel()
{
    // The bridge goes first, so that no answer of the page reaches a half-gone screen.
    delete m_page.data();
    m_text.removeFileUnlessHandedOver();
}

QUrl s3HtmlEditorEventModel::editorAddress(const QString& base, bool readOnly, bool maintenance)
{
    QString address = base;
    // Maintenance is asked first, so it wins over read-only. The suffix brings its own question
    // mark and is simply appended to the base.
    if (maintenance)
        address += QStringLiteral("?urlparam=maintenance");
    else if (!readOnly)
        address += QStringLiteral("?urlparam=edit");
    return QUrl(address);
}

bool s3HtmlEditorEventModel::isAllowedEditorAddress(const QUrl& address)
{
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("file") || scheme == QLatin1String("qrc"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // The whole host name must match, or be a numeric loopback address. A longer name that merely
    // begins with localhost fails, because QHostAddress reads address literals and looks up no
    // names.
    const QString host = address.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

void s3HtmlEditorEventModel::finish()
{
    // Set before endModel(), so that page reports and answers arriving during or after the end are
    // dropped by the handlers that test it.
    m_ended = true;
    endModel();
}

void s3HtmlEditorEventModel::setModified(bool modified)
{
    m_text.modified = modified;
    // The save entry is read-only whenever the text is unmodified, so after a successful save it
    // closes until the page reports a new change.
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FileSave"), false}, !modified, -1);
    if (s3DocWindow* frame = aktFrame())
        frame->setTitleDetail(modified ? s3Literal(" * ") : s3String());
}

void s3HtmlEditorEventModel::editorContentChanged(bool isDirty)
{
    if (glob::testFlag(144))
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::editorContentChanged(%1)").arg(isDirty ? "true" : "false"));
    if (!m_ended)
        setModified(isDirty);
}

void s3HtmlEditorEventModel::initWidgets()
{
    s3EventModelHistory::initWidgets();
    s3ShowSessionInStatusLine(getConnection(), this);
    if (s3DocWindow* frame = aktFrame()) {
        frame->show();
        m_browser = s3FindBrowser(frame->qObject());
    }
    // Nothing to save until the page reports a change.
    setModified(false);
    // The box is answered in modalEnd(), which ends the screen as cancelled; no page is created on
    // this path.
    if (useNativeWindows()) {
        s3ErrorBox(this, latin(kErrorNativeWindows), s3Literal("Please use vozugui.exe for editing HTML free texts."),
                   true);
        return;
    }
    if (m_browser != nullptr) {
        if (s3IWidget* view = m_browser->ensureBrowserView() ? m_browser->browserView() : nullptr) {
            view->setFocus(Qt::OtherFocusReason);
            m_page = s3MakeHtmlEditorBridge(view, this);
            if (m_page != nullptr) {
                // Connected before load(), or an early loadFinished would be missed and the page
                // would stay empty.
                connect(m_page.data(), &s3HtmlEditorBridge::loadFinished, this,
                        &s3HtmlEditorEventModel::slotLoadFinished);
                connect(m_page.data(), &s3HtmlEditorBridge::dirtyChanged, this,
                        &s3HtmlEditorEventModel::editorContentChanged);
                const QUrl address = editorAddress(glob::session()->htmlEditorUrl(), m_text.readOnly,
                                                   glob::session()->isWartung());
                if (glob::testFlag(144))
                    glob::traceLine(s3Literal("s3HtmlEditorEventModel::initFrames() url '%1'").arg(address.toString()));
                if (isAllowedEditorAddress(address)) {
                    m_page->load(address);
                } else {
                    // The text and the save go through this page: no page from just anywhere.
                    glob::traceLine(s3Literal("s3HtmlEditorEventModel: editor address refused '%1'").arg(address.toString()));
                    // Deleting the bridge also clears the QPointer, so the null test below reports
                    // the refused address like a page that could not be made.
                    delete m_page.data();
                }
            }
        }
    }
    // A missing browser pane, a missing view, no bridge and a refused address all end here; the
    // native look has already returned.
    if (m_page == nullptr)
        s3ErrorBox(this, latin(kErrorNoPage), s3Literal("Error creating the HTML editor."), true);
}

void s3HtmlEditorEventModel::slotLoadFinished(bool ok)
{
    // A new load empties the page, so its text counts as missing until finishSetEditorContent()
    // runs, also when the load failed.
    m_contentLoaded = false;
    if (glob::testFlag(144))
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::slotLoadFinished(%1)").arg(ok ? "true" : "false"));
    if (ok && !m_ended)
        startSetEditorContent();
}

void s3HtmlEditorEventModel::startSetEditorContent()
{
    if (m_page == nullptr)
        return;
    const s3String path = tempFilePath();
    s3String error;
    QString text;
    // Tried before the file is read, because a successful save leaves no file. Save, then refresh:
    // the file is gone, m_haveSavedText is true, and the page gets m_savedText. If the file
    // exists, it is read even after a save.
    if (m_haveSavedText && !path.isEmpty() && !QFile::exists(path)) {
        // The server took the file with its save answer; the page gets what it saved.
        text = m_savedText;
    } else if (path.isEmpty()) {
        error = s3Literal("%1: not a file of the temporary folder").arg(m_text.tempFileName);
    } else {
        text = s3Editor::readContentFromFile(path, error);
    }
    // Free texts may hold personal data: the trace keeps sizes, never the text.
    if (contentTrace())
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::startSetEditorContent() '%1' error '%2' length %3")
                            .arg(path, error)
                            .arg(text.size()));
    // The page is left unfilled and contentLoaded() stays false; the screen itself remains open,
    // since modalEnd() does not end it for this box.
    if (!error.isEmpty()) {
        s3ErrorBox(this, latin(kErrorRead), error, true);
        return;
    }
    m_stopWatch.start();
    // The answer comes later, when the screen may be gone; the QPointer is then null and the
    // answer is dropped.
    QPointer<s3HtmlEditorEventModel> self(this);
    m_page->setContent(text, [self](const QVariant& result) {
        if (self)
            self->finishSetEditorContent(result);
    });
}

void s3HtmlEditorEventModel::finishSetEditorContent(const QVariant& result)
{
    m_contentLoaded = true;
    if (contentTrace())
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::finishSetEditorContent() '%1' t=%2 ms")
                            .arg(result.toString())
                            .arg(m_stopWatch.elapsed()));
}

void s3HtmlEditorEventModel::startGetEditorContent(const s3String& action)
{
    // Without a page no callback will follow, so a caller that has stopped the events must test
    // the page first, as fileSave() does.
    if (m_page == nullptr)
        return;
    if (contentTrace()) {
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::startGetEditorContent(%1)").arg(action));
        m_stopWatch.start();
    }
    QPointer<s3HtmlEditorEventModel> self(this);
    m_page->takeContent([self, action](bool ok, const QString& text) {
        if (self)
            self->finishGetEditorContent(action, ok, text);
    });
}

void s3HtmlEditorEventModel::finishGetEditorContent(const s3String& action, bool ok, const QString& result)
{
    // Another path may have ended the screen while the page was answering; a late text must then
    // neither touch the file nor end the screen twice.
    if (m_ended)
        return;
    if (contentTrace())
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::finishGetEditorContent(%1) t=%2 ms length %3")
                            .arg(action)
                            .arg(m_stopWatch.elapsed())
                            .arg(result.size()));
    s3String error;
    const s3String path = tempFilePath();
    if (!ok)
        error = s3Literal("The editor page gave no text.");
    else if (path.isEmpty())
        error = s3Literal("%1: not a file of the temporary folder").arg(m_text.tempFileName);
    // The write is tried only when no error stands yet: a page without text must not overwrite the
    // file with an empty one.
    if (!error.isEmpty() || !s3Editor::writeContentToFile(path, result, error)) {
        s3ErrorBox(this, latin(kErrorWrite), error, true);
        // Of the four actions just the plain save stopped the events beforehand, so here just it
        // gives them back. The closing actions leave the screen open for another try.
        if (action == QLatin1String(kSave))
            startEvents(false);
        return;
    }
    if (action == QLatin1String(kSaveClose) || action == QLatin1String(kCancelSaveAndClose)) {
        m_text.committed = true;
        finish();
    } else if (action == QLatin1String(kCancelClose)) {
        // This tag was requested for a text that is committed and unmodified, so the screen ends
        // with both ok and cancel true.
        m_text.cancelled = true;
        finish();
    } else if (action == QLatin1String(kSave)) {
        if (getConnection() == nullptr) {
            startEvents(false);
            return;
        }
        // Kept before the call, because the handling of the answer removes the file. The flags are
        // those the plain screen sends for a save under the text's own name without translation.
        m_savedText = result;
        do_send_saveTextFile(this, SaveCall, m_text.tempFileName, m_text.fileName, false, true, false);
    }
}

void s3HtmlEditorEventModel::resetDirty()
{
    if (m_page == nullptr)
        return;
    if (contentTrace())
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::resetDirty()"));
    QPointer<s3HtmlEditorEventModel> self(this);
    m_page->resetDirty([self](const QVariant& result) {
        if (self)
            self->finishResetDirty(result);
    });
}

void s3HtmlEditorEventModel::finishResetDirty(const QVariant& result)
{
    if (glob::testFlag(144))
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::finishResetDirty() '%1'").arg(result.toString()));
}

void s3HtmlEditorEventModel::fileSaveClose()
{
    // A committed text is taken again even without new changes: the save's answer removed the
    // file, and the server needs it when the screen ends.
    if (m_text.committed || m_text.modified) {
        startGetEditorContent(latin(kSaveClose));
        return;
    }
    // Nothing to hand over: the window closes as the plain free-text screen's does.
    finish();
}

void s3HtmlEditorEventModel::fileCancelClose()
{
    if (m_page == nullptr) {
        finish();
        return;
    }
    // Changes come first: a text saved once and edited again still gets the question. The answer
    // arrives in modalEnd().
    if (m_text.modified) {
        s3QuestionBox(this, latin(kExitQuery), s3GetMessageText(2378), BU_YES_NO_CANCEL);
        return;
    }
    if (m_text.committed) {
        startGetEditorContent(latin(kCancelClose));
        return;
    }
    m_text.cancelled = true;
    finish();
}

void s3HtmlEditorEventModel::fileSave()
{
    if (m_page == nullptr || m_text.readOnly || getConnection() == nullptr)
        return;
    // Off until the page has answered and the server too, so the clerk cannot start a second save
    // in between.
    stopEvents();
    startGetEditorContent(latin(kSave));
}

void s3HtmlEditorEventModel::recvEvent(s3Event& event)
{
    const s3String action = event.actionName();
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::recvEvent(%1)").arg(action));
    if (action == QLatin1String("FileSaveClose")) {
        fileSaveClose();
    } else if (action == QLatin1String("FileCancelClose")) {
        fileCancelClose();
    } else if (action == QLatin1String("FileSave")) {
        fileSave();
    } else if (action == QLatin1String("ViewRefresh") || action == QLatin1String("ViewRefreshNoCache")) {
        if (m_page != nullptr) {
            m_contentLoaded = false;
            m_page->reload(action == QLatin1String("ViewRefreshNoCache"));
        }
    } else if (s3IsHelpAction(action)) {
        showHelp(action, event.fieldName());
    } else {
        s3EventModelHistory::recvEvent(event);
    }
}

void s3HtmlEditorEventModel::modalEnd(s3DocWindow* frame)
{
    const s3String name = frame != nullptr ? frame->dialogName() : s3String();
    if (name == QLatin1String(kExitQuery)) {
        // Yes takes the text from the page first, and the screen ends when it is written. Any
        // other answer than Yes or No ends nothing, so the clerk goes on editing.
        const int answer = s3FreeTextExitAnswer(frame, m_text);
        if (answer == ID_NO) {
            finish();
        } else if (answer == ID_YES) {
            startGetEditorContent(latin(kCancelSaveAndClose));
        }
    } else if (name == QLatin1String(kErrorNativeWindows) || name == QLatin1String(kErrorNoPage)) {
        m_text.cancelled = true;
        finish();
    }
    s3EventModelHistory::modalEnd(frame);
}

void s3HtmlEditorEventModel::endServiceUX(int requestCode)
{
    if (glob::testFlag(125))
        glob::traceLine(s3Literal("s3HtmlEditorEventModel::endServiceUX(%1)").arg(requestCode));
    if (getConnection() == nullptr) {
        startEvents(false);
        return;
    }
    switch (requestCode) {
    case HelpCall:
        R_showContextHelp(this);
        startEvents(false);
        break;
    case SaveCall: {
        // The helper switches the events on in both outcomes, so no startEvents() is needed here.
        // On failure the flags stay as they were.
        if (s3FreeTextSaveAnswered(this, m_text)) {
            m_text.committed = true;
            m_haveSavedText = true;
            setModified(false);
            // The page keeps its own dirty state, which setModified() does not reach.
            resetDirty();
        }
        break;
    }
    default:
        if (glob::testFlag(128))
            glob::traceLine(s3Literal("s3HtmlEditorEventModel::endServiceUX() unknown request %1").arg(requestCode));
        // An answer the screen did not ask for must not leave it deaf to the clerk.
        startEvents(false);
        break;
    }
}

void s3HtmlEditorEventModel::showHelp(const s3String& actionName, const s3String& fieldName)
{
    if (getConnection() == nullptr)
        return;
    stopEvents();
    s3SendFreeTextHelp(this, HelpCall, actionName, fieldName, "browserContainer");
}

void s3HtmlEditorEventModel::helpContext(const s3String& text)
{
    if (getConnection() == nullptr)
        return;
    stopEvents();
    s3SendFreeTextHelpText(this, HelpCall, text);
}

void s3HtmlEditorEventModel::stopEvents()
{
    if (s3DocWindow* frame = aktFrame())
        if (!frame->eventsOn())
            return;
    s3EventModelHistory::stopEvents();
}

void s3HtmlEditorEventModel::autotestHook()
{
    finish();
}

s3HtmlEditorEventModel* s3OpenHtmlTextWindow(s3EventModel* parent, const s3String& fileName,
                                             const s3String& tempFileName, const s3String& tempLayoutFileName,
                                             const s3String& titel, bool readOnly)
{
    // The server writes both files into the temporary folder; a name leading
    // out of it opens nothing.
    const s3String layoutPath = s3ConfinedTempFilePath(tempLayoutFileName);
    // Both names are tested before the model exists, so a refusal leaves nothing to clean up.
    if (layoutPath.isEmpty() || s3ConfinedTempFilePath(tempFileName).isEmpty())
        return nullptr;
    auto* editor = new s3HtmlEditorEventModel(parent != nullptr ? parent->getConnection() : nullptr);
    // The names are known before the window's widgets start loading the page.
    editor->setFileName(fileName);
    editor->setTempFileName(tempFileName);
    editor->setReadOnly(readOnly);
    bool storesPositions = false;
    s3DocWindow* frame = s3BuildFreeTextWindow(editor, parent, layoutPath, "html", "ftext-html.lay", storesPositions);
    // A null frame means the model has already been ended, so it is not touched or deleted here.
    if (frame == nullptr)
        return nullptr;
    s3ShowFreeTextWindow(editor, frame, parent, titel, storesPositions);
    return editor;
}
