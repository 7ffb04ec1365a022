/*
 * Runs the life of a window's controller: it keeps the model's frames, its place in the
 * connection's model list, the layout-based settings keys and the screen context. For a modal
 * child, startModal stops or holds the parent's events and connects finished to the parent.
 * emitFinished later sends that signal, slotModelFinished receives it through the event loop, and
 * modalEnd evaluates the child's frame, deletes it and normally lets the parent's events go on.
 * Event switching works on the current frame, so a model needs a registered frame before it can go
 * modal.
 */
#include "model/s3eventmodel.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3eventmodellist.h"
#include "dialog/s3listboxdialog.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "frame/s3modalityhelper.h"
#include "model/s3enddialog.h"
#include "frame/s3focusfunctions.h"
#include "widget/s3windowfunctions.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"
#include "widget/tree/s3treeitem.h"

#include <core/s3language.h>
#include <core/s3localconfig.h>
#include <core/s3messagedictionary.h>

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <atomic>

namespace {
// Either flag turns on the timing: stopEvents restarts the watch, and the two start methods write
// the elapsed time through traceElapsed.
bool measuring() { return glob::testFlags()->contains(170) || glob::testFlags()->contains(371); }
} // namespace

// Each live model is listed here from its constructor to its destructor; endAllModels empties the
// list from the front.
QList<s3EventModel*> s3EventModel::s_allModels;

s3EventModel::s3EventModel(connection* con, QObject* parent) : QObject(parent)
{
    setConnection(con);
    // finished travels through a queued connection, and Qt can only store its argument for later
    // delivery when the type is registered. Registering it again with each model does no harm.
    qRegisterMetaType<QPointer<s3EventModel>>("QPointer<s3EventModel>");
    m_roundTripWatch.start();
    s_allModels.append(this);
    initBusyMarker();
}

s3EventModel::~s3EventModel()
{
    s_allModels.removeAll(this);
    unregisterWindowMenu();
    if (m_modelList != nullptr) {
        m_modelList->unregisterModel(this);
        if (glob::testFlags()->contains(308))
            s3TestausProxy::instance()->write(s3Literal("s3EventModel::~s3EventModel(this=%1) wurde aufgerufen")
                                                  .arg(s3String::hex(static_cast<const void*>(this))));
    }
    if (m_connection != nullptr)
        setConnection(nullptr);
    // A dialog that ends without announcing it lets go of its parent's events.
    if (!m_heldParentFrame.isNull())
        m_heldParentFrame->releaseHold();
    // The frames outlive the model only while the whole model ends; they must
    // not reach back into it.
    m_allFrames.clear();
    m_aktFrame.clear();
    // The exit is queued on the application object, because Qt drops queued calls whose receiver
    // is destroyed, and this model is going right now.
    if (m_quitOnDelete)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void s3EventModel::initBusyMarker() { m_busyMarker = s3Literal("  *") + s3GetMessageText(2542) + s3Literal("*"); }

// Has to be called before the first frame is registered: useNativeWindows asks an existing frame
// first and would then never reach this setting.
void s3EventModel::setAlwaysQt()
{
    m_alwaysQt = true;
    ASSERT(1111, m_aktFrame.isEmpty(), s3Literal("m_aktFrame.isEmpty()"));
}

// The first rule that applies decides: the current frame's own kind, then setAlwaysQt, then flag
// 492 for native, then flag 491 for Qt, and native when nothing is set. With both flags set, 492
// wins.
bool s3EventModel::useNativeWindows() const
{
    if (s3DocWindow* frame = aktFrame())
        return frame->isNativeWindows();
    if (m_alwaysQt)
        return false;
    if (glob::testFlags()->contains(492))
        return true;
    if (glob::testFlags()->contains(491))
        return false;
    return true;
}

// Follows the same flag order as useNativeWindows, with the answer reversed: 492 beats 491, and no
// flag means native. A given widget decides alone, so a dialog matches the kind of its caller.
bool s3EventModel::s3UseQtDialog(s3IWidget* widget)
{
    if (widget != nullptr)
        return !widget->isNativeWindows();
    if (glob::testFlags()->contains(492))
        return false;
    return glob::testFlags()->contains(491);
}

bool s3EventModel::endModel()
{
    s3DocWindow* frame = aktFrame();
    return frame != nullptr && frame->tryClose();
}

// The first frame also becomes the current one; later frames only join the list. Null and repeated
// registrations are ignored, so a frame is never listed twice.
void s3EventModel::registerFrame(s3DocWindow* frame)
{
    if (frame == nullptr || m_allFrames.contains(frame))
        return;
    m_allFrames.append(frame);
    if (m_aktFrame.isEmpty())
        m_aktFrame.append(frame);
}

void s3EventModel::unregisterFrame(s3DocWindow* frame)
{
    // The position is saved only while the frame is still listed, so a repeated call does not save
    // it again.
    if (m_allFrames.contains(frame))
        saveFramePosition(frame);
    m_allFrames.removeAll(frame);
    m_aktFrame.removeAll(frame);
}

// An empty name keeps the layout file set before and only works out anew whether positions are
// stored, which is also the result. The directory is put in front without a separator, so it must
// bring its own slash: without a language directory, "a.msk" becomes "./a.msk".
bool s3EventModel::setLayoutFile(const s3String& fileName, bool withLanguageDir)
{
    if (!fileName.isEmpty()) {
        s3String directory = withLanguageDir ? s3CurrentLanguageDir() : s3String();
        if (directory.isEmpty())
            directory = s3Literal("./");
        m_layoutFile = directory + fileName;
    }
    m_storePositions = useMaskPos() && !m_layoutFile.isEmpty();
    return m_storePositions;
}

namespace {
// Shared by all models and read in setLayoutFile. Changing it does not touch the m_storePositions
// of a model whose layout is already set.
std::atomic<bool> g_useMaskPos{true};
} // namespace

bool s3EventModel::useMaskPos() { return g_useMaskPos; }
void s3EventModel::setUseMaskPos(bool on) { g_useMaskPos = on; }

// Builds the name under which a frame's settings are kept, so that zoom and sub-windows of one
// layout do not overwrite the main window's. For sub-window 2 of "./a.msk" the key is
// "./a.msk_sub2", and "a.msk_sub2" with stripDirectory. Only the part up to the first slash is
// cut: "./x/a.msk" becomes "x/a.msk".
s3String s3EventModel::frameSettingsKey(s3DocWindow* frame, bool stripDirectory) const
{
    s3String key = m_layoutFile;
    if (frame != nullptr && frame->isZoomWindow())
        key += s3Literal("_zoom");
    else if (frame != nullptr && frame->isSubWindow())
        key += s3Literal("_sub") + s3String::number(frame->subWindowNumber());
    if (stripDirectory) {
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            key.remove(0, slash + 1);
    }
    return key;
}

namespace {
s3LocalConfig* g_widgetSettingsStore = nullptr;
} // namespace

s3LocalConfig* s3EventModel::widgetSettingsStore()
{
    return g_widgetSettingsStore ? g_widgetSettingsStore : s3LocalConfig::instance();
}

// Null brings back the s3LocalConfig instance. The model code never deletes the given store, so
// its owner must keep it alive until another one is set.
void s3EventModel::setWidgetSettingsStore(s3LocalConfig* store)
{
    g_widgetSettingsStore = store;
}

void s3EventModel::writeWidgetSetting(s3IWidget* widget, const s3String& group, const s3String& key, const s3String& value)
{
    if (!m_storePositions || key.isEmpty())
        return;
    // The full key joins frame key and setting key with a dot, such as "a.msk_zoom.width".
    // readWidgetSetting builds it in the same way, and a change on one side alone would lose the
    // stored values.
    const s3String fullKey = frameSettingsKey(s3DocWindowOfWidget(widget), true) + QLatin1Char('.') + key;
    widgetSettingsStore()->writeScreenSetting(group, fullKey, value);
}

s3String s3EventModel::readWidgetSetting(s3IWidget* widget, const s3String& group, const s3String& key)
{
    s3String value;
    // The result is empty when the model stores no positions or the key is empty; the store is not
    // asked then.
    if (!m_storePositions || key.isEmpty())
        return value;
    const s3String fullKey = frameSettingsKey(s3DocWindowOfWidget(widget), true) + QLatin1Char('.') + key;
    widgetSettingsStore()->readScreenSetting(group, fullKey, value);
    return value;
}

bool s3EventModel::isAktFrameZoomWindow() const
{
    const s3DocWindow* frame = aktFrame();
    return frame && frame->isZoomWindow();
}

int s3EventModel::checkMnemonics()
{
    int findings = 0;
    // A frame may go while another's check runs its notebook pages.
    const QList<QPointer<s3DocWindow>> frames(m_allFrames.begin(), m_allFrames.end());
    for (const QPointer<s3DocWindow>& frame : frames) {
        if (frame.isNull())
            continue;
        // Only shown widgets count, so a hidden frame is shown for its check.
        const bool hidden = !frame->isVisible();
        if (hidden)
            frame->show();
        findings += frame->checkMnemonics();
        if (hidden && !frame.isNull())
            frame->hide();
    }
    return findings;
}

s3String s3EventModel::s3ScreenModeName(int mode)
{
    static const char* const names[] = {"Undefined", "New", "Copy", "View", "Edit", "Empty"};
    // The bounds match the six names above, and an added mode needs both changed. A mode outside 0
    // to 5 gives an empty string.
    if (mode < 0 || mode > 5)
        return s3String();
    return s3String(QString::fromLatin1(names[mode]));
}

void s3EventModel::endAllModels()
{
    // The list is tested afresh in each round, because ending one model can destroy others, which
    // then remove themselves. Taking the entry out first makes the loop advance whatever
    // s3EndDialog does.
    while (!s_allModels.isEmpty())
        s3EndDialog(s_allModels.takeFirst());
}

// The child must have its frame already, as s3Modal asserts it. Without a parent nothing happens
// at all: no events are stopped and no modality is set.
void s3EventModel::startModal(s3EventModel* parent, bool stopParentEvents)
{
    if (parent == nullptr)
        return;
    if (stopParentEvents) {
        // A dialog opened while the parent waits already (a server dialog during
        // a request, an error box while another dialog ends) nests: it keeps the
        // parent's events off until its end without a stop of its own.
        s3DocWindow* parentFrame = parent->aktFrame();
        if (parentFrame != nullptr && !parentFrame->eventsOn()) {
            parentFrame->holdEvents();
            // Remembered so that the hold is given back once, either by slotModelFinished or by
            // the destructor when the child goes without being announced.
            m_heldParentFrame = parentFrame;
        } else {
            parent->stopEvents();
        }
    }
    // Queued, so that the parent's modalEnd, which deletes the child's frame, runs after the
    // child's own calls have returned.
    connect(this, &s3EventModel::finished, parent, &s3EventModel::slotModelFinished, Qt::QueuedConnection);
    s3Modal(parent);
}

void s3EventModel::s3Modal(s3EventModel* parent)
{
    s3DocWindow* frame = aktFrame();
    ASSERT(1111, frame != nullptr, s3Literal("frame != nullptr"));
    s3DocWindow* parentFrame = parent != nullptr ? parent->modalParentFrame() : nullptr;
    frame->setModalityHelper(new s3ModalityHelper(this, parentFrame));
}

// Ends the model in one of two ways. A current frame that is not a normal window is only closed,
// without the finished signal; otherwise the signal goes out. False means that nobody is connected
// to it, and the caller has to end the model itself.
bool s3EventModel::emitFinished()
{
    s3DocWindow* frame = aktFrame();
    if (frame != nullptr && !frame->isNormalWindow()) {
        QPointer<s3EventModel> model(this);
        QPointer<s3DocWindow> weakFrame(frame);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, weakFrame] {
                // Both pointers are weak because the model or its window may be gone by the time
                // the event loop runs this call.
                if (!model.isNull() && !weakFrame.isNull())
                    model->closeFrameIfCurrent(weakFrame.data());
            },
            Qt::QueuedConnection);
        return true;
    }
    // The text in SIGNAL must match the signal's declared signature; with another spelling
    // receivers would return 0 and the end would go unreported.
    if (receivers(SIGNAL(finished(QPointer<s3EventModel>))) > 0) {
        emit finished(QPointer<s3EventModel>(this));
        return true;
    }
    return false;
}

void s3EventModel::closeFrameIfCurrent(s3IWidget* frame)
{
    s3DocWindow* current = aktFrame();
    // Another frame may have become current between the queueing and this call; the close then no
    // longer applies.
    if (current == nullptr || static_cast<s3IWidget*>(current) != frame)
        return;
    if (glob::testFlags()->contains(150))
        s3TestausProxy::instance()->write(s3Literal("s3EventModel::closeFrameIfCurrent(%1) name='%2'")
                                              .arg(s3String::hex(static_cast<const void*>(current)),
                                                   current->dialogName()));
    // A window that was the model's only one goes, and the model with it.
    if (closeAktFrame(true) && aktFrame() == nullptr)
        current->deleteLater();
}

// The child arrives as a weak pointer since it may be destroyed before the queued signal is
// delivered. modalEnd then gets null and only starts the events.
void s3EventModel::slotModelFinished(QPointer<s3EventModel> child)
{
    QPointer<s3DocWindow> held = child.isNull() ? nullptr : child->m_heldParentFrame;
    if (held.isNull()) {
        modalEnd(child.isNull() ? nullptr : child->aktFrame());
        return;
    }
    // The events of a held frame go on only when nothing else holds them.
    child->m_heldParentFrame.clear();
    held->beginHeldChildEnd();
    modalEnd(child.isNull() ? nullptr : child->aktFrame());
    // The held frame may itself have been deleted while modalEnd ran.
    if (!held.isNull())
        held->endHeldChildEnd();
}

// Takes over the child's frame and deletes it on each path, so the caller must not use it
// afterwards. The dialog name selects what is done with the result before that. Subclasses that
// need something from the dialog have to read it before calling this method.
void s3EventModel::modalEnd(s3DocWindow* frame)
{
    if (frame == nullptr) {
        startEvents(false);
        return;
    }
    const s3String name = frame->dialogName();
    if (glob::testFlags()->contains(150))
        s3TestausProxy::instance()->write(s3Literal("s3EventModel::modalEnd Modal End: DocWindow=%1, name='%2'")
                                              .arg(s3String::hex(static_cast<const void*>(frame)), name));
    if (name == s3Literal("MORE_MASK_WINDOWS")) {
        int first = -1;
        QList<int> rows;
        if (s3ListBoxDialogResult(frame, first, rows)) {
            delete frame;
            // Null makes the delete at the end of the method a harmless no-op. The list dialog is
            // gone before the chosen window is activated.
            frame = nullptr;
            activateListedWindow(first);
        }
    } else if (name == s3Literal("TabelleZeileGeheZu") && aktFrame() != nullptr && aktFrame()->isNormalWindow()) {
        // True means that gotoRowEnd has deleted the frame and started the events itself, so
        // neither may happen again below.
        if (gotoRowEnd(frame))
            return;
    } else if (name == s3Literal("progressWin")) {
        // The progress service does not stop user events, so none are started.
        frame->hide();
        delete frame;
        return;
    }
    delete frame;
    startEvents(false);
}

// Moves to the row typed into the dialog. False leaves starting the events to modalEnd, and also
// deleting the frame if the dialog gave no text. Once the text is read, the frame is deleted here
// and the caller's pointer set to null through the reference.
bool s3EventModel::gotoRowEnd(s3DocWindow*& frame)
{
    s3String text;
    if (!s3ReadStringDialogText(frame, text))
        return false;
    delete frame;
    frame = nullptr;
    // m_table2 goes before m_table, and the tree is used only when neither table exists.
    s3Table* table = m_table2.m_widget != nullptr ? m_table2.m_widget : m_table.m_widget;
    s3Tree* tree = m_tree.m_widget;
    if (table == nullptr && tree == nullptr)
        return false;
    bool isNumber = false;
    const int number = text.trimmed().toInt(&isNumber);
    // Users count from 1, rows from 0: "5" becomes row 4. Text that is no number becomes -1 and so
    // fails the range check like "0" does. With 10 rows, "10" is the last valid entry, and "11"
    // brings the message with the row count.
    const int row = isNumber ? number - 1 : -1;
    const int rowCount = table != nullptr ? table->rowCount() : tree->rowCount();
    if (row < 0 || row >= rowCount) {
        s3String message = s3GetMessageText(4573);
        message.replace(QLatin1String("%1"), QString::number(rowCount));
        s3ErrorBox(this, s3Literal("ErrorTabelleZeileGeheZu"), message, true);
        return false;
    }
    s3DocWindow* current = aktFrame();
    // When newFocus already names the table, setting its current row is enough, and the caller
    // starts the events.
    if (current != nullptr && table != nullptr && current->newFocus() == table) {
        table->setCurrentRow(row);
        return false;
    }
    startEvents(false);
    if (table != nullptr) {
        S3SetFocusTableCell(table, row, table->firstFocusColumn());
    } else {
        S3WindowSelectNotebookPage(tree, false);
        tree->setCurrentRow(row);
    }
    return true;
}

void s3EventModel::showInfoBox(const s3String& text) { s3InfoBox(this, s3String(), text, true); }

void s3EventModel::showErrorBox(const s3String& text) { s3ErrorBox(this, s3String(), text, true); }

void s3EventModel::slotErrorString(s3String text) { s3ErrorBox(this, s3Literal("slotErrorString"), text, true); }

void s3EventModel::initWidgets() { updateMenuActions(); }

s3String s3EventModel::actionForWidget(s3IWidget*) { return s3String(); }

bool s3EventModel::fieldRefOfChild(const s3ChildInfo&, s3MaskFieldRef&) { return false; }

void s3EventModel::setTableData(s3IWidget* table, const s3WidgetDataItem& data)
{
    if (table != nullptr)
        table->setWidgetData(data);
}

bool s3EventModel::columnWidthHint(int, int&, int&) { return false; }

void s3EventModel::notifySortReset(s3Table*) {}

void s3EventModel::notifyColumnShownChanged(s3Table*) {}

void s3EventModel::notifyColumnMoveDone(s3Table*) {}

void s3EventModel::notifyColumnMoved(s3Table*, int, int) {}

void s3EventModel::notifyHorizontalScroll(s3Table*) {}

void s3EventModel::notifyColumnWidthSet(s3Table*, int) {}

void s3EventModel::notifyLabelWidthChanged(s3Table*) {}

bool s3EventModel::isSortAllowed(s3Table*, s3String&) { return true; }

bool s3EventModel::handleMenuCommand(int) { return false; }

// The base model refuses the request: it ignores the values and puts message 1272 into errorText
// for the caller to show.
bool s3EventModel::sendMaskeWerteSetzen(s3CallbackEventModel*, const s3String&, s3String& errorText)
{
    errorText = s3GetMessageText(1272);
    return false;
}

// A child with a widget is judged by that widget alone. A column child is hidden when its table is
// or when the column itself is; the column index is looked up in m_table, not in m_table2. Without
// a table, or with neither widget nor column, the child counts as not hidden.
bool s3EventModel::isHiddenChild(const s3ChildInfo& child) const
{
    if (child.m_win != nullptr)
        return s3HasFlaggedAncestor(child.m_win);
    if (child.m_columnIndex != -1) {
        const s3Table* table = m_table.m_widget;
        return table != nullptr && (s3HasFlaggedAncestor(table) || table->isColumnHidden(child.m_columnIndex));
    }
    return false;
}

// The part is one of this model's three context members, passed by reference so that the setters
// share one path. An unchanged part stops here and spares the rebuilding of the union; the trace
// is written before that check.
void s3EventModel::setScreenContextPart(s3ScreenContext& part, const s3ScreenContext& context, const char* function)
{
    if (glob::testFlags()->contains(376))
        s3TestausProxy::instance()->write(s3String(QString::fromLatin1(function)) +
                                          s3Literal("('%1') this = %2")
                                              .arg(context.toString(), s3String::hex(static_cast<const void*>(this))));
    if (part == context)
        return;
    part = context;
    updateScreenContext();
}

void s3EventModel::setScreenContextConfig(const s3ScreenContext& context)
{
    setScreenContextPart(m_screenContextConfig, context, "s3EventModel::setScreenContextConfig");
}

void s3EventModel::setScreenContextUser(const s3ScreenContext& context)
{
    setScreenContextPart(m_screenContextUser, context, "s3EventModel::setScreenContextUser");
}

void s3EventModel::setScreenContextZUB(const s3ScreenContext& context)
{
    setScreenContextPart(m_screenContextZub, context, "s3EventModel::setScreenContextZUB");
}

namespace {
s3ScreenContext tracedCopy(const s3ScreenContext& context, const char* function, const void* model)
{
    if (glob::testFlags()->contains(376))
        s3TestausProxy::instance()->write(
            s3String(QString::fromLatin1(function)) +
            s3Literal("() = '%1', this = %2").arg(context.toString(), s3String::hex(model)));
    return context;
}
} // namespace

s3ScreenContext s3EventModel::screenContext() const
{
    return tracedCopy(m_screenContext, "s3EventModel::screenContext", this);
}

s3ScreenContext s3EventModel::screenContextUser() const
{
    return tracedCopy(m_screenContextUser, "s3EventModel::screenContextUser", this);
}

void s3EventModel::updateScreenContext()
{
    // Words hold no blanks, so the union is the text forms joined.
    const s3ScreenContext combined(s3String(m_screenContextConfig.toString() + QLatin1Char(' ') +
                                            m_screenContextUser.toString() + QLatin1Char(' ') +
                                            m_screenContextZub.toString()));
    // A part can change without changing the union, for example when the user part gains a word
    // the configured part already has. The frames are then left as they are.
    if (combined == m_screenContext)
        return;
    m_screenContext = combined;
    // The loop runs over a copy, so a frame registered meanwhile does not disturb it.
    const QList<s3DocWindow*> frames = m_allFrames;
    for (s3DocWindow* frame : frames)
        frame->executeStashAndUnstash();
}

// Leaves the old connection's model list before joining the new one, so the model is not listed
// under two connections. Null only detaches, as the destructor does.
void s3EventModel::setConnection(connection* con)
{
    if (m_modelList != nullptr)
        m_modelList->unregisterModel(this);
    m_connection = con;
    if (con != nullptr)
        con->eventModelList().registerModel(this);
}

void s3EventModel::endServiceUX(int requestCode)
{
    if (glob::testFlags()->contains(125))
        s3TestausProxy::instance()->write(s3Literal("s3EventModel::endServiceUX(%1)").arg(requestCode));
}

bool s3EventModel::connectionKilled()
{
    updateWaitCursor(3);
    return false;
}

// Frames switch their own events; a model without a frame has nothing to switch.
void s3EventModel::stopEvents()
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    frame->stopEvents();
    if (measuring())
        m_roundTripWatch.start();
}

// Only reads the watch and does not restart it, so two starts after one stop both report the time
// since that stop.
void s3EventModel::traceElapsed(const char* function)
{
    if (!measuring())
        return;
    const s3DocWindow* frame = aktFrame();
    s3TestausProxy::instance()->write(s3String(QString::fromLatin1(function)) +
                                      s3Literal("(this=%1) title='%2', elapsed=%3 ms")
                                          .arg(s3String::hex(static_cast<const void*>(this)),
                                               frame ? frame->mainTitle() : s3String(),
                                               QString::number(m_roundTripWatch.elapsed())));
}

void s3EventModel::startEvents(bool discardSavedEvents)
{
    if (s3DocWindow* frame = aktFrame()) {
        traceElapsed("s3EventModel::startEvents");
        frame->startEvents(discardSavedEvents);
    }
    // Stands outside the frame check, so the row count display is refreshed even when the model
    // has no frame.
    if (m_table.m_widget != nullptr)
        m_table.m_widget->updateRowCountDisplay();
}

void s3EventModel::startEventsOnError(bool restoreOldFocus)
{
    if (s3DocWindow* frame = aktFrame()) {
        traceElapsed("s3EventModel::startEventsOnError");
        frame->startEventsOnError(restoreOldFocus);
    }
    if (m_table.m_widget != nullptr)
        m_table.m_widget->updateRowCountDisplay();
}

bool s3EventModel::isAktFrameEventsOn() const
{
    s3DocWindow* frame = aktFrame();
    return frame != nullptr && frame->eventsOn();
}

bool s3EventModel::startPause(connection*, const s3String&, const s3String&) { return false; }

void s3EventModel::endPause()
{
    if (m_conPause == nullptr)
        return;
    connection* con = m_conPause;
    // Cleared before the answer goes out, so a second or nested call finds no connection and the
    // server gets just one answer for each pause.
    m_conPause = nullptr;
    s3CommHandlerMainThread::instance()->endServicePC(con, s3Literal("pause"));
}

void s3EventModel::queueAutotestHook()
{
    // Queued, so the hook runs from the event loop after the current work has returned. With the
    // model as context, Qt drops the call if the model is destroyed first.
    if (glob::testFlags()->contains(199))
        QMetaObject::invokeMethod(
            this, [this] { autotestHook(); }, Qt::QueuedConnection);
}
