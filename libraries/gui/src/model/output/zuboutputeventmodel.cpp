/*
 * Drives the text window of a list generator: do_lg_makeWin opens it for a connection,
 * do_lg_lineOut and its relatives feed it, and do_lg_endWin finishes it. Text gathers in
 * m_pendingOutput and reaches the text control in bundles through flushOutput. User actions arrive
 * in recvEvent, where stop and abort merely set flags that the output side reads through
 * gestoppt() and abgebrochen(). A pause lasts from startPause, which keeps the connection in
 * m_conPause, to endPause. Once endWin has set m_ended, the abort actions close the window
 * instead.
 */
#include "model/output/zuboutputeventmodel.h"

#include "comm/connection.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "gdi/s3reffont.h"
#include "layout/s3dialogfactory.h"
#include "menu/s3menu.h"
#include "widget/s3iwidget.h"
#include "widget/s3widgetdataitem.h"
#include "zapp/s3windowscursor.h"

#include <core/s3assert.h>
#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3runnable.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QWidget>

namespace {
const char* const kTextControl = "TextControl";

s3String boolText(bool value) { return value ? s3Literal("true") : s3Literal("false"); }
} // namespace

zubOutputEventModel::zubOutputEventModel(connection* con, QObject* parent) : s3EditorEventModel(con, parent) {}

zubOutputEventModel::~zubOutputEventModel()
{
    // Stops the runnable from reaching a destroyed model; text still pending is dropped, not
    // written.
    if (m_flushTimer != nullptr)
        m_flushTimer->stopAndDelete();
}

// --- Output -----------------------------------------------------------------------------

void zubOutputEventModel::lineOut(const s3String& text)
{
    // The first non-empty text starts the timer and later ones do not restart it, so a steady
    // stream cannot hold back the display: texts at 0, 30 and 90 ms appear together at about 100
    // ms. Test flag 197 writes each text at once instead.
    if (!glob::testFlag(197) && (m_flushTimer == nullptr || !m_flushTimer->isActive()) && !text.isEmpty()) {
        if (m_flushTimer != nullptr)
            m_flushTimer->stopAndDelete();
        m_flushTimer = s3Timer::singleShot(100, new s3Runnable<zubOutputEventModel>(this, &zubOutputEventModel::flushOutput));
    }
    m_pendingOutput += text;
    if (glob::testFlag(197))
        flushOutput();
}

void zubOutputEventModel::flushOutput()
{
    s3ChildInfo* child = nullptr;
    s3IWidget* target = findChild(s3ChildNameKey{s3Literal(kTextControl), false}, child) ? child->m_win : nullptr;
    if (!m_pendingOutput.isEmpty() && target != nullptr)
        target->setWidgetData(s3WidgetDataItem(m_pendingOutput, s3String(), s3TransparentColor(),
                                               s3TransparentColor(), false, -1));
    // Cleared even when no text control was found, so such text is lost rather than kept for
    // later.
    m_pendingOutput.clear();
    // An early call from endWin or do_lg_cls also ends the running timer; the next lineOut starts
    // a new one.
    if (m_flushTimer != nullptr) {
        m_flushTimer->stopAndDelete();
        m_flushTimer = nullptr;
    }
}

// --- States -----------------------------------------------------------------------------

bool zubOutputEventModel::gestoppt() const
{
    // The log takes the low 32 bits of the address to fit eight hex digits, so on a 64-bit build
    // it serves to match log entries, not as a full pointer.
    if (glob::testFlag(140))
        s3TestausProxy::instance()->write(s3Literal("zubOutputEventModel::gestoppt(this=0x%1) ret=%2")
                                              .arg(s3String::hex(unsigned(reinterpret_cast<quintptr>(this)), 8, false),
                                                   boolText(m_stopped)));
    return m_stopped;
}

bool zubOutputEventModel::abgebrochen() const
{
    if (glob::testFlag(140))
        s3TestausProxy::instance()->write(s3Literal("zubOutputEventModel::abgebrochen(this=0x%1) ret=%2")
                                              .arg(s3String::hex(unsigned(reinterpret_cast<quintptr>(this)), 8, false),
                                                   boolText(m_aborted)));
    return m_aborted;
}

// A name may match in the menus of several frames and also as a child; each match found is
// switched, and a name without a match is ignored.
void zubOutputEventModel::setItemEnabled(const s3String& name, bool enabled)
{
    // Menu items and tool buttons by their action, buttons and fields by their name.
    for (s3DocWindow* frame : allFrames())
        if (s3Menu* menu = frame->windowMenu())
            if (s3Action* action = menu->findAction(name))
                menu->setItemDisabled(action->id(), !enabled);
    s3ChildInfo* child = nullptr;
    if (findChild(s3ChildNameKey{name, false}, child) && child->m_win != nullptr)
        child->m_win->setReadOnly(!enabled);
}

// While output runs, only stop is enabled; during a pause, only continue. After the end stop is
// off and continue keeps the state it had.
void zubOutputEventModel::updateOutputItems(bool paused)
{
    if (!m_ended)
        setItemEnabled(s3Literal("FileContinueOutput"), paused);
    setItemEnabled(s3Literal("FileStopOutput"), !m_ended && !paused);
}

void zubOutputEventModel::setStatusText(const s3String& text, bool resumed)
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    s3String shown = text;
    // The default text depends on both flags, so callers must set m_ended and m_abortAllowed
    // before they ask for it.
    if (shown.isEmpty() && m_abortAllowed)
        shown = s3GetMessageText(m_ended ? 3991 : 3644);
    // endPause passes resumed because m_conPause is still set at that moment; without it the pause
    // notice would be added again.
    if (!resumed && m_conPause != nullptr)
        shown += s3Literal("     ") + s3GetMessageText(3645);
    frame->setStatusInfo(shown);
}

void zubOutputEventModel::setAbortAllowed(bool allowed)
{
    m_abortAllowed = allowed;
    setStatusText(s3String(), false);
    setItemEnabled(s3Literal("FileAbort"), allowed);
}

void zubOutputEventModel::focusTextControl()
{
    s3ChildInfo* child = nullptr;
    if (findChild(s3ChildNameKey{s3Literal(kTextControl), false}, child) && child->m_win != nullptr)
        child->m_win->setFocus(Qt::OtherFocusReason);
}

// --- Pause ------------------------------------------------------------------------------

bool zubOutputEventModel::startPause(connection* con, const s3String& title, const s3String& text)
{
    // With test flag 199 no pause begins, and the caller learns this from the false result.
    if (glob::testFlag(199))
        return false;
    // A second pause while one is owed is the server's fault: refused, the first stays.
    ASSERT(1111, m_conPause == nullptr, s3Literal("m_conPause == nullptr\nzubOutputEventModel::startPause"));
    if (m_conPause != nullptr || con == nullptr)
        return false;
    // From here until the pause ends, this pointer marks the pause as owed; the status text below
    // reads it, so it is set first.
    m_conPause = con;
    updateOutputItems(true);
    setStatusText(text, false);
    if (s3DocWindow* frame = aktFrame()) {
        frame->setTitleDetail(title.isEmpty() ? s3Literal("  *") + s3GetMessageText(3643) + s3Literal("*") : title);
        s3SetForegroundWindow(frame);
    }
    focusTextControl();
    return true;
}

void zubOutputEventModel::endPause()
{
    if (m_conPause == nullptr)
        return;
    // A stop request is withdrawn only here, so it stays set until a pause has begun and is ended.
    m_stopped = false;
    setStatusText(s3String(), true);
    updateOutputItems(false);
    focusTextControl();
    s3EventModel::endPause();
    // The base method is named explicitly because this class's canClose would set m_aborted and
    // call endPause again. After endWin has allowed closing, the title keeps its end mark.
    if (s3DocWindow* frame = aktFrame())
        if (!s3EventModel::canClose(frame))
            frame->setTitleDetail(s3String());
}

bool zubOutputEventModel::canClose(s3DocWindow* frame)
{
    // The flag is set before the pause ends, so whoever resumes already finds the abort. Whether
    // the window may close is left to the base class.
    m_aborted = true;
    endPause();
    return s3EventModel::canClose(frame);
}

// --- The end ----------------------------------------------------------------------------

void zubOutputEventModel::endWin(bool close)
{
    // Writes the remaining text now, since with close set the model ends before the timer could do
    // so.
    flushOutput();
    // Must precede setAbortAllowed, whose status text differs once the output has ended.
    m_ended = true;
    // Enabled even if aborting was forbidden during the output, because the same action now closes
    // the window.
    setAbortAllowed(true);
    setCanClose(true);
    if (close) {
        endModel();
        return;
    }
    if (s3DocWindow* frame = aktFrame()) {
        if (s3Menu* menu = frame->windowMenu())
            menu->setItemStatusTip(s3Literal("FileAbort"), s3GetMessageText(3990));
        // The title tells an aborted list (message 764) from a completed one (765).
        frame->setTitleDetail(s3Literal("  *%1*").arg(s3GetMessageText(m_aborted ? 764 : 765)));
        s3SetForegroundWindow(frame);
    }
    updateOutputItems(true);
}

void zubOutputEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        s3TestausProxy::instance()->write(s3Literal("zubOutputEventModel::testEvent() type='%1' name='%2' actionName='%3'")
                                              .arg(s3EventTypeName(event.type()), event.fieldName(), event.actionName()));
    const s3String action = event.actionName();
    // Only asks for a stop; the window enters its pause when startPause is called.
    if (action == QLatin1String("FileStopOutput")) {
        if (!m_ended)
            m_stopped = true;
    } else if (action == QLatin1String("FileContinueOutput") || event.type() == s3EventReturn) {
        endPause();
    } else if (action == QLatin1String("FileAbort") || action == QLatin1String("FileCancelClose") ||
               event.type() == s3EventEscape) {
        // After the end these actions close the window. Before it they abort if that is allowed,
        // releasing a pause so the output side can go on and see the flag; otherwise they are
        // swallowed.
        if (m_ended) {
            endModel();
        } else if (m_abortAllowed) {
            m_aborted = true;
            endPause();
        }
    } else if (action == QLatin1String("AnsichtDefaultSize")) {
        // setSizeInChars ignores a maximized window, so it is restored first.
        if (s3DocWindow* frame = aktFrame())
            if (frame->isMaximized())
                frame->qWidget()->showNormal();
        // The saved geometry acts as a minimum size; clearing it lets the window shrink to the
        // last character size, even below its initial size.
        m_savedGeometry = QRect();
        setSizeInChars(m_sizeInChars, false);
    } else {
        if (glob::testFlag(128))
            s3TestausProxy::instance()->write(s3Literal("zubOutputEventModel: unbekannte Message '%1'").arg(action));
        s3EditorEventModel::recvEvent(event);
    }
}

// --- Size -------------------------------------------------------------------------------

void zubOutputEventModel::setSizeInChars(const QSize& chars, bool keepHeight)
{
    s3DocWindow* frame = aktFrame();
    s3IWidget* editorPane = editorWidget();
    s3RefFont* font = editorPane != nullptr ? editorPane->refFont(true) : nullptr;
    // Returns before m_sizeInChars is stored, so a size refused here is not remembered.
    if (frame == nullptr || frame->isMaximized() || font == nullptr || !chars.isValid())
        return;
    if (frame->isMinimized())
        frame->qWidget()->showNormal();
    // One spare column and row are added: 80 by 25 is measured as 81 by 26 characters, plus the
    // scroll bars.
    QSize size = font->charSizeToPixels(QSize(chars.width() + 1, chars.height() + 1));
    size += QSize(s3WidgetScrollBarExtent(this), s3WidgetHScrollBarExtent(editorPane));
    // Whatever the frame holds around the editor: menu, tool bar, status line, borders.
    const QSize around = frame->frameGeometry().size() - editorPane->geometry().size();
    size += around.expandedTo(QSize(0, 0));
    if (!m_savedGeometry.isNull())
        size = size.expandedTo(m_savedGeometry.size());
    // Comes last so the present height beats the computed one and the saved minimum; do_lg_resize
    // thus changes the width alone.
    if (keepHeight)
        size.setHeight(frame->frameGeometry().height());
    // The size so far includes the window frame, but resize expects it without: 700 outside with
    // 16 of frame becomes 684.
    const QSize frameMargins = frame->frameGeometry().size() - frame->geometry().size();
    frame->resize(size - frameMargins);
    m_sizeInChars = chars;
}

void zubOutputEventModel::initWidgets()
{
    s3EditorEventModel::initWidgets();
    // The editor must exist before the sizing below, which needs its font.
    if (!editorExists())
        editorInit();
    updateOutputItems(false);
    setSizeInChars(QSize(80, 25), false);
    if (s3DocWindow* frame = aktFrame()) {
        frame->storeDefaultSize();
        // Stored only after the first sizing, which therefore has no minimum; later calls do not
        // go below this size until AnsichtDefaultSize clears it.
        m_savedGeometry = frame->frameGeometry();
    }
    setStatusText(s3String(), false);
}

// --- The list-generator operations ------------------------------------------------------

bool do_lg_makeWin(connection* con, const s3String& title, const s3String& layoutFile, zubOutputEventModel*& model)
{
    model = nullptr;
    // The server copies the layout into the temporary folder first; only names
    // inside it are read, so a name from the server never reaches other files.
    const s3String path = s3ConfinedTempFilePath(layoutFile);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    auto* output = new zubOutputEventModel(con);
    s3DialogFactory factory(path, s3DialogFactory::EndModelOnFailure, nullptr);
    s3DocWindow* frame = factory.createDialog(output);
    // The model is not deleted here because the factory was told to end it on failure.
    if (frame == nullptr)
        return false;
    frame->setTitle(title);
    output->setCanClose(false);
    // Runs before show() so the window appears with its items and size already set.
    output->initWidgets();
    frame->show();
    model = output;
    return true;
}

void do_lg_endWin(zubOutputEventModel* model, bool close)
{
    if (model != nullptr)
        model->endWin(close);
}

// The result tells the caller to stop sending: true after an abort, and also for a null model.
bool do_lg_lineOut(zubOutputEventModel* model, const s3String& text)
{
    if (model == nullptr)
        return true;
    model->lineOut(text);
    return model->abgebrochen();
}

void do_lg_resize(zubOutputEventModel* model, bool wide)
{
    if (model != nullptr)
        model->setSizeInChars(QSize(wide ? 132 : 80, 25), true);
}

void do_lg_cls(zubOutputEventModel* model)
{
    if (model == nullptr)
        return;
    // Pending text is written first so that it is erased with the rest; left in the buffer, it
    // would appear in the emptied window.
    model->flushOutput();
    s3ChildInfo* child = nullptr;
    if (model->findChild(s3ChildNameKey{s3Literal(kTextControl), false}, child) && child->m_win != nullptr)
        child->m_win->setText(s3String());
}

void do_lg_abbrErlaubt(zubOutputEventModel* model, bool allowed)
{
    if (model != nullptr)
        model->setAbortAllowed(allowed);
}

void do_lg_seiteNeu(zubOutputEventModel* model)
{
    // A new page of the list starts on a line of its own.
    if (model != nullptr)
        model->lineOut(s3Literal("\n"));
}

void do_lg_dateiAusgeben(zubOutputEventModel* model, const s3String& fileName)
{
    if (model == nullptr)
        return;
    const s3String path = s3ConfinedTempFilePath(fileName);
    QFile file(path);
    // A name outside the folder or a file that cannot be opened gives no output and no message.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // Files the server writes for the client are UTF-16LE with a byte order mark.
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    // A file without a byte order mark is read as UTF-8, the fallback passed to codecForUtfText.
    QString text = codec->toUnicode(bytes);
    // Line ends become single feeds, as in do_lg_seiteNeu: "a\r\nb" turns into "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    model->lineOut(s3String(text));
}
