/*
 * Runs a top-level document window: its title, size, placement, modality, and the gate that stops
 * user input while the event model works. The process methods turn what widgets report into
 * s3Event objects, which recvEvent passes to the model. stopEvents closes the gate; a click, menu
 * action or focus request then waits in its own slot, and raw keys and mouse events queue in
 * m_heldInput. startEvents opens the gate and delivers them, while startEventsOnError can return
 * to the old field and drops the queue. An event may delete the window, so several methods hold a
 * QPointer across a send.
 */
#include "frame/s3docwindow.h"
#include "frame/s3doctitlechanges.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3inputgate.h"
#include "frame/s3layoutsize.h"
#include "frame/s3modalityhelper.h"
#include "frame/s3stash.h"
#include "widget/notebook/s3notebook.h"
#include "frame/s3statuslineinterface.h"
#include "layout/s3griddata.h"
#include "menu/s3menu.h"
#include "model/s3eventmodel.h"
#include "s3focusfunctions.h"
#include "event/s3shortcut.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3appidentity.h>
#include <core/s3assert.h>
#include <core/s3messagedictionary.h>
#include <core/s3recentevents.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3timer.h>
#include <core/s3user.h>
#include <core/s3windowmessagename.h>

#include <platform/winuser.h>
#include <platform/qtwindow.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

// One piece of input the window keeps while it waits, enough to give it again.
struct s3DocWindow::HeldInput
{
    QEvent::Type type = QEvent::None;
    // Guarded because the widget can be deleted while its input waits; deliverHeld then skips a
    // mouse event.
    QPointer<QWidget> receiver;
    // Kept beside the receiver so that a key still finds the window's focus widget after the
    // receiver has gone.
    QPointer<QWidget> window;
    // Keys.
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    ushort count = 1;
    quint32 scanCode = 0;
    quint32 virtualKey = 0;
    quint32 nativeModifiers = 0;
    // Mouse buttons and context menus.
    QPointF localPos;
    QPointF screenPos;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    // The QContextMenuEvent::Reason as a number, cast back when the event is rebuilt.
    int reason = 0;
};

namespace {

// At most this much input is kept for one wait; more is refused with a beep.
constexpr size_t kMaxHeldInput = 4096;

s3String hex(const void* p)
{
    return s3String::hex(p);
}

QRect workArea()
{
    // This is the primary screen even if the window stands on another one; without a screen a
    // fixed 1024 x 768 area keeps the placement arithmetic working.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The frame margins learnt per window-flag combination.
QHash<int, QMargins>& marginTable()
{
    // One table for all windows, filled by storeFrameMargins and read by frameMarginsForFlags.
    static QHash<int, QMargins> table;
    return table;
}

// The frame the window manager gave the last shown window of each flag
// combination, which the next such window likely gets too.
QHash<int, QMargins>& framedMarginTable()
{
    static QHash<int, QMargins> table;
    return table;
}

int marginKey(Qt::WindowFlags flags)
{
    // Only these three flags tell entries apart, so two windows that differ in the close button
    // alone share one set of margins.
    return int(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::MSWindowsFixedSizeDialogHint));
}

QAbstractButton* buttonOf(s3IWidget* widget)
{
    return widget ? qobject_cast<QAbstractButton*>(widget->qWidget()) : nullptr;
}

bool isPushButton(s3IWidget* widget)
{
    // Either test suffices: the widget's own push button type or a QPushButton behind it.
    return widget && (widget->toPushButton() || qobject_cast<QPushButton*>(widget->qWidget()));
}

// The default look of a push button, in the Qt half and in its native button.
void setDefaultLook(s3IWidget* button, bool on)
{
    // Null and widgets without a QPushButton are passed over, so callers can hand in an empty
    // reference.
    auto* push = button ? qobject_cast<QPushButton*>(button->qWidget()) : nullptr;
    if (!push)
        return;
    if (push->isDefault() != on)
        push->setDefault(on);
    // The native button keeps its own style, which Qt's default flag does not reach; TRUE makes it
    // redraw at once.
    if (button->isNativeWindows() && button->winId() != 0)
        SendMessageW(reinterpret_cast<HWND>(button->winId()), BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Whether the field hides what is typed into it.
bool masksInput(s3IWidget* widget)
{
    if (!widget)
        return false;
    // A native field tells by its window style, as it has no Qt echo mode to ask.
    if (widget->isNativeWindows() && widget->winId() != 0)
        return GetWindowLongPtrW(reinterpret_cast<HWND>(widget->winId()), GWL_STYLE) & ES_PASSWORD;
    const auto* edit = qobject_cast<const QLineEdit*>(widget->qWidget());
    // Any mode but Normal counts, so a field that shows nothing at all is masked as well.
    return edit && edit->echoMode() != QLineEdit::Normal;
}

} // namespace

s3String s3DefaultWindowTitle()
{
    const s3AppIdentity* identity = glob::appIdentity();
    if (identity && identity->isActive())
        return identity->windowTitle();
    // Without an active identity the general message text serves. setTitle compares a parent's
    // title with this result to see whether the parent has a title of its own.
    return s3GetMessageText(890);
}

Qt::WindowFlags s3DialogWindowFlags(Qt::WindowFlags requested)
{
    // CustomizeWindowHint switches off Qt's default decorations, so title bar, system menu and
    // close button have to be asked for one by one.
    const Qt::WindowFlags flags = requested | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint;
    // Taken out last, so that even a caller that requests these buttons does not get them.
    return flags & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

bool s3SetForegroundWindow(s3DocWindow* window)
{
    // Unforced: a window that is already active is left as it is and the result is false, as it is
    // for null.
    return window && window->setForegroundWindow(false);
}

s3IWidget* s3FrameWidgetNamed(s3DocWindow* frame, const QString& name)
{
    if (frame == nullptr)
        return nullptr;
    // findChildren goes through the whole object tree; objects of that name that are no s3IWidget
    // are skipped until one is.
    for (QObject* object : frame->qObject()->findChildren<QObject*>(name))
        if (s3IWidget* w = s3IWidgetOf(object))
            return w;
    return nullptr;
}

s3DocWindow::s3DocWindow(const QRect& geometry, const s3String& title, Qt::WindowFlags flags, const s3AutoValue& kind,
                         bool nativeWindows)
    : s3Widget<s3FrameKind>(nullptr), m_kind(kind), m_dialogControl(this)
{
    construct(geometry, title, flags, nativeWindows);
}

s3DocWindow::s3DocWindow(s3EventModel* model, Kind kind, int subWindowNumber, bool nativeWindows)
    : s3Widget<s3FrameKind>(nullptr),
      m_kind(kind == ZoomWindow, kind == SubWindow ? subWindowNumber : -1),
      m_dialogControl(this)
{
    // The model is bound after construct, so the window already has its title when setChildInfo
    // registers it and writes the trace line.
    construct(QRect(), s3String(), Qt::WindowFlags(), nativeWindows);
    if (model) {
        s3ChildInfo info;
        info.m_eventModel = model;
        setChildInfo(info);
    }
}

void s3DocWindow::construct(const QRect& geometry, const s3String& title, Qt::WindowFlags flags, bool nativeWindows)
{
    // Read before the native branch may set the layout direction to left to right;
    // resetToDefaultSize relies on the value found here.
    m_rightToLeft = QWidget::layoutDirection() == Qt::RightToLeft;
    setAttribute(Qt::WA_DeleteOnClose);
    if (nativeWindows) {
        // A native frame lays out left to right; the window keeps the direction
        // it found for its own placement.
        if (m_rightToLeft)
            QWidget::setLayoutDirection(Qt::LeftToRight);
        setNativeWindows();
        create();
    }
    // setWindowFlags replaces the type bits too, so the present window type is merged in to keep
    // the window what it is.
    if (flags != Qt::WindowFlags())
        setWindowFlags(s3DialogWindowFlags(flags | QWidget::windowType()));
    setTitle(title.isEmpty() ? s3DefaultWindowTitle() : title, nullptr);
    // An empty QRect is not valid, so a window made for a model keeps the geometry it has.
    if (geometry.isValid())
        setFrameGeometry(geometry);
    new s3InputHandlerDocWindow(this, &m_childInfo);
}

s3DocWindow::~s3DocWindow()
{
    // Set before anything else: focus, click and start methods test it, so what the teardown
    // triggers no longer reaches the model through them.
    m_closing = true;
    // Has to come before hide, because it passes the window's visibility on to the helper.
    releaseModalityHelper();
    m_heldInput.clear();
    watchInput(false);
    hide();
    // Held in a local because m_eventModel is cleared before the frame count is asked.
    s3EventModel* model = m_eventModel.data();
    if (model)
        model->frameClosing();
    // The children go while the model is still bound and this frame is still registered with it.
    deleteChildren();
    // The menu still is the window's while it empties its tree.
    delete m_menu;
    m_menu = nullptr;
    if (model) {
        model->unregisterFrame(this);
        m_childInfo.m_eventModel = nullptr;
        m_eventModel.clear();
        // The last frame to leave takes the model with it; while other frames remain, the model
        // lives on.
        if (model->frameCount() == 0)
            delete model;
    }
    // Deletion is already running, so a close during the base destructors must not ask for another
    // one.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

// --- Binding ---------------------------------------------------------------------------

void s3DocWindow::setChildInfo(const s3ChildInfo& info)
{
    // A window is bound to a model once; a second call would leave it registered with the first
    // model as well.
    ASSERT(1111, m_eventModel.isNull(), s3Literal("m_eventModel == nullptr"));
    m_childInfo = info;
    // The copy may come from a menu item or a table column, so the fields that say where it
    // belongs are set to this window and to no menu, item or column.
    m_childInfo.m_win = this;
    m_childInfo.m_parentMenu = nullptr;
    m_childInfo.m_menu = nullptr;
    m_childInfo.m_itemId = 0;
    m_childInfo.m_columnIndex = -1;
    // Registration runs before m_eventModel is set, so eventModel() still answers null during
    // registerFrame, while m_childInfo already names the model.
    if (info.m_eventModel)
        info.m_eventModel->registerFrame(this);
    setName(m_childInfo.name());
    m_eventModel = info.m_eventModel;
    if (glob::testFlag(195) && info.m_eventModel)
        glob::traceLine(s3String("WINDOW: %1").arg(windowTitle().trimmed()));
}

s3EventModel* s3DocWindow::eventModel() const
{
    return m_eventModel.data();
}

// --- Title -----------------------------------------------------------------------------

s3String s3DocWindow::busyMarker() const
{
    // A modal window over this one waits for the user, not for the server.
    return !m_eventsOn && m_modalChild.isNull() && !m_eventModel.isNull() ? m_eventModel->busyMarker() : s3String();
}

s3String s3DocWindow::sizeWarning() const
{
    // The warning needs the test flag both globally and accepted by this window's model.
    if (!glob::testFlag(279) || m_eventModel.isNull() || !m_eventModel->acceptsTestFlag(279))
        return s3String();
    // The largest screen the screens are made for: 1680 x 1050 less the task bar.
    const int maxWidth = 1680;
    // This gives 1010, so a default size of 1680 x 1010 passes and 1680 x 1011 gets the warning.
    const int maxHeight = 1050 - 40;
    if (m_defaultSize.width() <= maxWidth && m_defaultSize.height() <= maxHeight)
        return s3String();
    return s3String("    [%1, %2]  ACHTUNG: Maske ist zu gross!  Max: [%3, %4]  ")
        .arg(QString::number(m_defaultSize.width()), QString::number(m_defaultSize.height()), QString::number(maxWidth),
             QString::number(maxHeight));
}

namespace {
// Only ever counts up; a reader keeps the last value it saw and compares.
quint64 g_titleChanges = 0;
} // namespace

quint64 s3DocWindowTitleChanges() { return g_titleChanges; }

// switchOff and switchOn call showWindowTitle directly: the stored title parts stay the same
// there, so the busy marker does not count as a change.
void s3DocWindow::updateWindowTitle()
{
    // Every change of a title part ends here.
    ++g_titleChanges;
    showWindowTitle();
}

void s3DocWindow::showWindowTitle()
{
    // The object a screen names in brackets is said once: a title that names it
    // already leaves the brackets out.
    s3String suffix = m_title3;
    const s3String named = m_title1 + m_title2;
    // For the suffix "  [4711]", size 8, mid(3, 4) gives "4711", which is then looked for in the
    // title. The size test leaves an empty pair of brackets alone, as an empty text is contained
    // in every title.
    if (suffix.startsWith(QLatin1String("  [")) && suffix.endsWith(QLatin1Char(']')) && suffix.size() > 4 &&
        named.contains(QString(suffix).mid(3, suffix.size() - 4)))
        suffix.clear();
    // Rebuilt from its parts each time, so the busy marker and the size warning vanish again once
    // their condition no longer holds.
    s3String text = m_title1 + m_title2 + busyMarker() + sizeWarning() + s3User::instance()->titleSuffix() + suffix;
    if (text.isEmpty())
        text = s3String(" ");
    setWindowTitle(text);
}

void s3DocWindow::setTitle(const s3String& title, s3EventModel* parentModel)
{
    const s3AppIdentity* identity = glob::appIdentity();
    m_title1 = identity ? identity->replaceProductName(title) : title;
    // The parent's title follows in brackets: "Items" opened from "Order 12" becomes "Items [Order
    // 12]". A parent that has only the default title adds nothing.
    if (parentModel) {
        const s3DocWindow* parentFrame = parentModel->aktFrame();
        const s3String parentTitle = parentFrame ? parentFrame->title() : s3String();
        if (!parentTitle.isEmpty() && parentTitle != s3DefaultWindowTitle())
            m_title1 += s3String(" [%1]").arg(parentTitle);
    }
    updateWindowTitle();
}

void s3DocWindow::setTitleDetail(const s3String& detail)
{
    m_title2 = detail;
    updateWindowTitle();
}

void s3DocWindow::setTitleSuffix(const s3String& suffix)
{
    // Each header update names its object again: the same suffix changes nothing.
    if (suffix == m_title3)
        return;
    m_title3 = suffix;
    updateWindowTitle();
}

void s3DocWindow::copyTitleFrom(const s3DocWindow* other)
{
    if (!other || other == this)
        return;
    // The parts are copied rather than the finished text, so that the busy marker and the size
    // warning are worked out for this window.
    m_title1 = other->m_title1;
    m_title2 = other->m_title2;
    m_title3 = other->m_title3;
    updateWindowTitle();
}

void s3DocWindow::setWidgetData(const s3WidgetDataItem& data)
{
    setAccessibleName(data.tipText());
    setTitle(data.value(), nullptr);
}

// --- Window menu, notebooks -----------------------------------------------------------

bool s3DocWindow::translateShortcut(s3IWidget* widget, const s3KeyCombination& key)
{
    // The notebook around the widget (else the first) has the first word on
    // its page keys.
    if (s3NoteBook* noteBook = s3IWidget::toNoteBook(noteBookOf(widget, true)))
        if (noteBook->processKey(key))
            return true;
    // The first taker ends the search, so a key known to both the model and the window's menu goes
    // to the model.
    if (!m_eventModel.isNull() && m_eventModel->translateShortcut(key))
        return true;
    return m_menu && m_menu->translateShortcut(key);
}

void s3DocWindow::updateMenuActions()
{
    if (!m_eventModel.isNull())
        m_eventModel->updateMenuActions();
}

void s3DocWindow::addNoteBook(s3IWidget* noteBook)
{
    ASSERT(1111, noteBook != nullptr, s3Literal("noteBook != nullptr"));
    // Dropping is switched on once, with the first notebook.
    if (m_noteBooks.isEmpty())
        enableDrop();
    m_noteBooks.append(noteBook);
}

s3IWidget* s3DocWindow::findNoteBook(const s3String& name) const
{
    for (s3IWidget* noteBook : m_noteBooks)
        if (noteBook->name() == name)
            return noteBook;
    return nullptr;
}

s3IWidget* s3DocWindow::noteBookOf(s3IWidget* widget, bool firstAsFallback) const
{
    if (m_noteBooks.isEmpty())
        return nullptr;
    // Searched from the last one added: where notebooks are nested, the one added later wins over
    // the one around it. A null widget matches none.
    for (int i = m_noteBooks.size() - 1; i >= 0; --i)
        if (widget && m_noteBooks[i]->isAncestorOf(widget))
            return m_noteBooks[i];
    return firstAsFallback ? m_noteBooks.first() : nullptr;
}

// --- Status line ------------------------------------------------------------------------

void s3DocWindow::setStatusLine(s3StatusLineInterface* statusLine)
{
    m_statusLine = statusLine;
    // The interface pointer alone cannot tell that its object has died; the guarded object beside
    // it can, and statusLine() asks that one first.
    m_statusLineObject = statusLine ? statusLine->statusLineObject() : nullptr;
    // Only a real QStatusBar is installed in the frame; another kind of status line is merely
    // remembered.
    if (auto* bar = qobject_cast<QStatusBar*>(m_statusLineObject.data()))
        setStatusBar(bar);
}

s3StatusLineInterface* s3DocWindow::statusLine() const
{
    return m_statusLineObject.isNull() ? nullptr : m_statusLine;
}

void s3DocWindow::setStatusText(int item, const s3String& text)
{
    if (s3StatusLineInterface* line = statusLine())
        line->setStatusText(item, text);
}

void s3DocWindow::setStatusPixmap(int item, const s3Pixmap& pixmap)
{
    if (s3StatusLineInterface* line = statusLine())
        line->setStatusPixmap(item, pixmap);
}

void s3DocWindow::setStatusLineColors(const QColor& text, const QColor& background)
{
    if (s3StatusLineInterface* line = statusLine())
        line->setStatusLineColors(text, background);
}

void s3DocWindow::setStatusItemColors(int item, const QColor& text, const QColor& background)
{
    if (s3StatusLineInterface* line = statusLine())
        line->setStatusItemColors(item, text, background);
}

void s3DocWindow::setStatusInfo(const s3String& text)
{
    // Kept in the window too, so the text is not lost while there is no status line to show it.
    m_statusInfo = text;
    setStatusText(1, text);
}

void s3DocWindow::setStatusHint(const s3String& text)
{
    m_statusHint = text;
    setStatusDragText(text);
}

// --- Geometry ---------------------------------------------------------------------------

void s3DocWindow::storeDefaultSize()
{
    m_defaultSize = frameSize();
}

bool s3DocWindow::defaultSize(QSize& out) const
{
    // `out` is written only on success, so a caller's preset value survives when no default size
    // was stored.
    if (m_defaultSize.width() < 1)
        return false;
    out = m_defaultSize;
    return true;
}

void s3DocWindow::resetToDefaultSize()
{
    if (m_defaultSize.width() > 0) {
        // The maximized state has to end first, or the size would not apply to a normal frame.
        if (isMaximized())
            showNormal();
        QSize size = m_defaultSize;
        // Limits the stored size to the screen's work area unless the test flag lifts that limit.
        if (!glob::testFlag(391))
            size = size.boundedTo(workArea().size());
        if (m_rightToLeft) {
            QRect frame = globalFrameGeometry();
            // Keeps the right edge in place. A frame from 100 with width 400 ends at 499; for a
            // new width of 300 the left edge becomes 499 + 1 - 300 = 200. setSize then corrects
            // the width that setLeft has changed.
            frame.setLeft(frame.right() + 1 - size.width());
            frame.setSize(size);
            setFrameGeometry(frame);
        } else {
            setFrameSize(size);
        }
    }
    // Sent even when there is no default size, so listeners can reset what is theirs.
    emit defaultSizeReset();
}

void s3DocWindow::applyDefaultSizeAsMinimum()
{
    const QSize minimum = m_defaultSize.isValid() ? m_defaultSize : frameSize();
    if (!isMaximized()) {
        // Grows only the direction that is too small: 300 x 500 with a minimum of 400 x 300
        // becomes 400 x 500.
        const QSize current = frameSize();
        if (current.width() < minimum.width() || current.height() < minimum.height())
            setFrameSize(current.expandedTo(minimum));
    }
    setMinimumFrameSize(minimum);
}

void s3DocWindow::applySavedGeometry(const QRect& rect, bool maximized, bool outerSize)
{
    if (!maximized) {
        setFrameGeometry(rect);
        // Noted at once, so geometryToSave has a normal rectangle even if the window is maximized
        // before it is next asked.
        m_normalGeometry = rect;
        if (outerSize)
            keepOuterWhenFramed(rect);
    } else if (isHidden() || !isVisible()) {
        // showMaximized would bring the window up now; setVisible does it when the window is
        // really shown.
        m_showMaximizedOnShow = true;
    } else {
        showMaximized();
    }
}

void s3DocWindow::geometryToSave(QRect& out, bool& maximized)
{
    maximized = isMaximized();
    // While maximized or minimized, the last normal rectangle stands, so a later restore does not
    // get the full screen or an icon's place.
    if (!maximized && !isMinimized())
        m_normalGeometry = globalFrameGeometry();
    out = m_normalGeometry;
}

bool s3DocWindow::updateNormalGeometry(bool refresh)
{
    // The answer tells about the time before the refresh: the first call with refresh stores a
    // rectangle and still returns false.
    const bool had = m_normalGeometry.width() >= 1;
    if (refresh && !isMaximized() && !isMinimized())
        m_normalGeometry = globalFrameGeometry();
    return had;
}

QWidget* s3DocWindow::shownWindow()
{
    if (isNativeWindows()) {
        // A native window is shown by a widget that belongs to its handle; before the handle
        // exists there is none, and callers have to cope with null.
        QWidget* shown = winId() != 0 ? QWidgetFromWindow(reinterpret_cast<HWND>(winId())) : nullptr;
        return shown != nullptr ? shown->window() : nullptr;
    }
    return QWidget::window();
}

// A hidden window has no frame yet (a window manager adds it when the window
// maps): the rectangle it was given holds its client area alone, and the
// window would grow by the frame each time it opens at a stored rectangle.
void s3DocWindow::keepOuterWhenFramed(const QRect& rect)
{
    // Cleared before the early return, so an older rectangle cannot be applied later by mistake.
    m_outerToKeep = QRect();
    QWidget* shown = shownWindow();
    // With a frame already there, the rectangle just set counts it, and nothing has to be
    // corrected.
    if (shown == nullptr || !shownFrameMargins(shown).isNull())
        return;
    // The frame the windows of its kind had so far is the likeliest: the
    // client takes its size now, as a size asked for while the window manager
    // maps the window may be lost.
    const auto learnt = framedMarginTable().constFind(marginKey(windowFlags()));
    // With learnt margins of 8, 40, 8, 8 a rectangle of 800 x 600 leaves a client area of 784 x
    // 552. The lower bound keeps a tiny rectangle from giving a size of zero or less.
    if (learnt != framedMarginTable().constEnd())
        shown->resize(rect.size().shrunkBy(*learnt).expandedTo(QSize(1, 1)));
    m_outerToKeep = rect;
    // Remembered so that outerFramed can tell a size set by someone else in the meantime from this
    // one.
    m_outerClient = shown->size();
    // The filter moves along only when another widget is watched. The window needs none for
    // itself, as event() sees its own moves and sizes.
    if (m_framedWatch != shown) {
        if (m_framedWatch)
            m_framedWatch->removeEventFilter(this);
        m_framedWatch = shown;
        if (shown != this)
            shown->installEventFilter(this);
    }
}

// The frame the window system gives the shown window now (the widget's own
// copy is brought up to date only when the window next moves).
QMargins s3DocWindow::shownFrameMargins(QWidget* shown)
{
    // Null margins mean "not framed yet": there is no handle, the window is hidden, or the window
    // system has reported no frame.
    const QWindow* window = shown != nullptr ? shown->windowHandle() : nullptr;
    return window != nullptr && shown->isVisible() ? window->frameMargins() : QMargins();
}

// The window manager framed the window: the rectangle counts the frame now.
// A window sized again since (its panes grown, say) keeps that size.
void s3DocWindow::outerFramed()
{
    QWidget* shown = m_framedWatch.data();
    const QMargins margins = shownFrameMargins(shown);
    // Without margins the request stays armed and the next move, size or show event tries again.
    if (!m_outerToKeep.isValid() || shown == nullptr || margins.isNull())
        return;
    const QRect rect = m_outerToKeep;
    // Cleared before setGeometry, whose own move and size events come back here and must find
    // nothing left to do.
    m_outerToKeep = QRect();
    if (shown != this)
        shown->removeEventFilter(this);
    m_framedWatch.clear();
    // Learnt even if no correction follows, so the next window with these flags can start at the
    // right client size.
    framedMarginTable().insert(marginKey(windowFlags()), margins);
    const QSize client = rect.size().shrunkBy(margins);
    // Left alone if maximized or minimized, if its size was changed since, or if the learnt guess
    // was right already.
    if (isMaximized() || isMinimized() || shown->size() != m_outerClient || client == m_outerClient)
        return;
    // The frame where the rectangle says, the client inside it. The client's
    // place is taken from the rectangle, not from the widget, whose copy may
    // not have heard yet where the window manager put it.
    shown->setGeometry(QRect(rect.topLeft() + QPoint(margins.left(), margins.top()), client));
    m_normalGeometry = globalFrameGeometry();
}

QMargins s3DocWindow::frameMargins() const
{
    const QRect client = geometry();
    const QRect frame = globalFrameGeometry();
    // Each side is the distance between the client rectangle and the frame rectangle; both use
    // inclusive edges, so no side needs a correction by one.
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QMargins s3DocWindow::windowManagerFrame()
{
    return shownFrameMargins(shownWindow());
}

QMargins s3DocWindow::frameMarginsForFlags(Qt::WindowFlags flags)
{
    // Until a window with these flags has been measured, a rough frame of 8 at the sides and
    // bottom and 40 at the top stands in.
    return marginTable().value(marginKey(flags), QMargins(8, 40, 8, 8));
}

void s3DocWindow::storeFrameMargins()
{
    if (!isNormalWindow())
        return;
    const QMargins margins = frameMargins();
    // Null margins mean that no frame is known yet; storing them would replace the usable default.
    if (!margins.isNull())
        marginTable().insert(marginKey(windowFlags()), margins);
}

// --- Placement ---------------------------------------------------------------------------

void s3DocWindow::centerOver(s3IWidget* widget)
{
    const QRect work = workArea();
    // The window's own frame counts, not its client area, so the title bar is centred and kept on
    // the screen as well.
    const QRect own = screenFrameGeometry();
    int x = 0;
    int y = 0;
    if (widget) {
        const QRect t = widget->screenFrameGeometry();
        x = t.left() + (t.width() - own.width()) / 2;
        y = t.top() + (t.height() - own.height()) / 2;
    } else {
        x = work.left() + (work.width() - own.width()) / 2;
        y = work.top() + (work.height() - own.height()) / 2;
    }
    // The right and bottom edges of the work area, wherever it starts.
    x = std::min(x, work.left() + work.width() - own.width());
    y = std::min(y, work.top() + work.height() - own.height());
    // The lower limit comes last on purpose: a window 1200 wide in a work area 1000 wide is moved
    // to -200 by std::min and back to 0 here, so its left edge and title stay reachable.
    x = std::max(x, work.left());
    y = std::max(y, work.top());
    move(x, y);
}

void s3DocWindow::centerOverModel(s3EventModel* model)
{
    centerOver(model ? model->aktFrame() : nullptr);
}

bool s3DocWindow::placeBesideWidget(s3IWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QRect work = workArea();
    const QRect own = screenFrameGeometry();
    QRect t = widget->screenFrameGeometry();
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The target is treated as smaller than it is, so the new window may overlap its border. With
    // a caption of 20 the sides and bottom give way by 10 and the top by 30, plus the menu bar if
    // one is shown.
    const int half = caption / 2;
    int top = caption + half;
    // The menu family puts the menu bar into the document window.
    if (s3DocWindow* window = widget->toDocWindow(); window && window->menuWidget() && !window->menuWidget()->isHidden())
        top += GetSystemMetrics(SM_CYMENU);
    t.setLeft(t.left() + half);
    t.setTop(t.top() + top);
    t.setRight(t.right() - half);
    t.setBottom(t.bottom() - half);
    const int workRight = work.left() + work.width();
    const int workBottom = work.top() + work.height();
    const int tRight = t.left() + t.width();
    const int tBottom = t.top() + t.height();
    // Starts centred over the target; each of the first four branches below replaces one
    // coordinate, so the window stays centred along the other.
    int x = t.left() + (t.width() - own.width()) / 2;
    int y = t.top() + (t.height() - own.height()) / 2;
    // Tried in the order right, above, left, below; the first side with enough room wins.
    if (tRight + own.width() < workRight) {
        x = t.left() + t.width();
    } else if (own.height() < t.top()) {
        y = t.top() - own.height();
    } else if (own.width() < t.left()) {
        x = t.left() - own.width();
    } else if (tBottom + own.height() < workBottom) {
        y = t.top() + t.height();
    } else {
        // No side has room: the window goes to a corner of the work area, first the lower right
        // one, and each axis changes over when the target leaves more space on its other side.
        x = work.left() + work.width() - own.width();
        y = work.top() + work.height() - own.height();
        if (t.left() - work.left() > workRight - tRight)
            x = 0;
        if (t.top() - work.top() > workBottom - tBottom)
            y = 0;
    }
    // Needed for the side placements too, as the centred coordinate may reach beyond the screen.
    // It also lifts a 0 from the corner case to the left edge when the work area starts further
    // right.
    x = std::max(std::min(x, work.left() + work.width() - own.width()), work.left());
    y = std::max(std::min(y, work.top() + work.height() - own.height()), work.top());
    move(x, y);
    return true;
}

bool s3DocWindow::placeBesideModel(s3EventModel* model)
{
    return placeBesideWidget(model ? model->aktFrame() : nullptr);
}

// --- Stash -----------------------------------------------------------------------------------

void s3DocWindow::addToStash(s3IWidget* widget)
{
    // The window does not own the widget; forgetWidget and removeFromStash take it off the list
    // again.
    if (widget)
        m_stash.append(widget);
}

bool s3DocWindow::removeFromStash(s3IWidget* widget)
{
    if (!widget || m_stash.isEmpty())
        return false;
    // The end is tried first, where removal needs neither a search nor any moving of entries.
    if (m_stash.last() == widget) {
        m_stash.removeLast();
        return true;
    }
    const int i = m_stash.indexOf(widget);
    if (i < 0)
        return false;
    m_stash.removeAt(i);
    return true;
}

bool s3DocWindow::executeStashAndUnstash()
{
    ASSERT(1111, !m_eventModel.isNull(), s3Literal("m_eventModel != nullptr"));
    if (m_eventModel.isNull())
        return false;
    s3StopWatch watch(false);
    // One context text for all widgets, so they are judged by the same state of the screen.
    const s3String context = m_eventModel->screenContext().toString();
    bool changed = false;
    for (s3IWidget* widget : qAsConst(m_stash)) {
        // Parent layouts are updated only for widgets whose stash call reports a change. Tables
        // are left out and do not make the result true.
        if (widget->stash(context) && !widget->toTable()) {
            s3UpdateParentLayouts(widget, true);
            changed = true;
        }
    }
    if (glob::testFlag(378))
        glob::traceLine(s3String("s3DocWindow::executeStashAndUnstash") +
                        s3String("(windowTitle='%1') t = %2").arg(windowTitle(), QString::number(watch.elapsed(false))));
    return changed;
}

// --- Closing ----------------------------------------------------------------------------

bool s3DocWindow::tryClose()
{
    // The model may refuse, for example by answering false from canClose, and then nothing has
    // been touched yet.
    if (isNormalWindow() && !m_eventModel.isNull() && !m_eventModel->canClose(this))
        return false;
    // The modality helper has the next word; a helper that refuses to shut down keeps the window
    // open.
    if (m_modalObj && !m_modalObj->s3shutdown())
        return false;
    // A window of another kind is not hidden or deleted here, though its helper has been asked to
    // shut down by now.
    if (!isNormalWindow())
        return false;
    // Disappears at once but is deleted in a later turn of the event loop, since the caller is
    // often a handler of this very window.
    hide();
    QPointer<s3DocWindow> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (!self.isNull())
                self->deleteLater();
        },
        Qt::QueuedConnection);
    return true;
}

// The system menu's close item follows the gate; the stand-in of the
// window layer has no system menu, so only the state is kept.
void s3DocWindow::enableCloseMenuItem(bool on)
{
    m_closeItemEnabled = on;
}

bool s3DocWindow::doEditAction(s3IWidget* widget, const s3String& actionName)
{
    return s3PerformEditAction(widget, actionName);
}

void s3DocWindow::closeEvent(QCloseEvent* event)
{
    // Refused to Qt in every case: an accepted close would hide the window and, with
    // WA_DeleteOnClose, delete it without asking the model. tryClose takes over both steps.
    event->ignore();
    if (!m_eventsOn)
        return;
    // The screen's own cancel action goes first, so that it can ask or clean up; tryClose serves
    // windows where no such action was triggered.
    if (!triggerMenuAction(s3Literal("FileCancelClose"), false))
        tryClose();
}

// --- Modality ---------------------------------------------------------------------------

void s3DocWindow::setModalityHelper(s3ModalityHelper* helper)
{
    // The former helper lets go before it is destroyed by the reset, and the new one is owned by
    // this window from then on.
    if (m_modalObj)
        m_modalObj->release(false);
    m_modalObj.reset(helper);
    if (helper)
        helper->registerModalChild(this);
    if (isVisible())
        s3SetForegroundWindow(this);
}

void s3DocWindow::releaseModalityHelper()
{
    if (!m_modalObj)
        return;
    // The helper learns whether the window is still on the screen, so this has to run before the
    // window is hidden.
    m_modalObj->release(isVisible());
    m_modalObj.reset();
}

void s3DocWindow::setModalChild(s3DocWindow* child)
{
    if (m_modalChild.data() == child)
        return;
    m_modalChild = child;
    // The busy marker depends on whether a modal child exists, so the title is built anew.
    updateWindowTitle();
}

s3DocWindow* s3DocWindow::modalChild() const
{
    s3DocWindow* child = m_modalChild.data();
    // A child counts only while this window is stopped and the child is on the screen; otherwise a
    // click or activation here would be passed to a window that blocks nothing.
    if (m_eventsOn || !child || !child->isVisible() || child->isHidden())
        return nullptr;
    return child;
}

s3DocWindow* s3DocWindow::topModalChild() const
{
    s3DocWindow* top = nullptr;
    // Follows the chain to its end: if A is blocked by B and B by C, the answer for A is C.
    for (s3DocWindow* child = modalChild(); child; child = child->modalChild())
        top = child;
    return top;
}

s3DocWindow* s3DocWindow::modalParent() const
{
    s3DocWindow* parent = m_modalObj ? m_modalObj->parent() : nullptr;
    // A hidden parent counts as none, so onMinimize does not touch a window that is not shown.
    return parent && parent->isVisible() ? parent : nullptr;
}

void s3DocWindow::waitForFinished()
{
    ASSERT(1111, m_modalObj != nullptr, s3Literal("m_modalObj != nullptr"));
    if (m_eventModel.isNull())
        return;
    // A nested loop: the caller stands still here while the windows go on working.
    QEventLoop loop;
    QObject::connect(m_eventModel.data(), &s3EventModel::finished, &loop, &QEventLoop::quit);
    // A model deleted without its end, or the window itself going, ends the
    // wait as well: nothing else would.
    QObject::connect(m_eventModel.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The window may be deleted when this returns, so no member is used after it.
    loop.exec(QEventLoop::AllEvents);
}

void s3DocWindow::activate(bool activated)
{
    if (m_closing)
        return;
    // dragHover reads this to decide whether a dragged object should bring the window forward.
    m_activated = activated;
    // A window under a modal child must not keep the activation; it is handed on to the child.
    s3DocWindow* child = activated ? modalChild() : nullptr;
    if (glob::testFlag(222)) {
        s3String extra;
        if (child)
            extra = s3String("\n   modalChild=%1 modalChild->windowTitle='%2'").arg(hex(child), child->windowTitle());
        glob::traceLine(s3String("s3DocWindow::activate") + s3String("(activated=%1) this=%2 windowTitle='%3'%4")
                                                                .arg(s3String::fromBool(activated), hex(this), windowTitle(), extra));
    }
    if (!activated)
        return;
    if (child)
        activateModalChild(true, false);
    else
        initFocus(Qt::ActiveWindowFocusReason);
}

void s3DocWindow::activateModalChild(bool deferred, bool mouseActivated)
{
    if (deferred) {
        // Runs in a later turn, where the window may be gone and the modal child may have changed;
        // both are looked up afresh.
        QPointer<s3DocWindow> self(this);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mouseActivated] {
                if (!self.isNull())
                    self->activateModalChild(false, mouseActivated);
            },
            Qt::QueuedConnection);
        return;
    }
    s3DocWindow* child = modalChild();
    if (glob::testFlag(222)) {
        s3String extra;
        if (child)
            extra = s3String("\n   modalChild=%1 modalChild->windowTile='%2'").arg(hex(child), child->windowTitle());
        glob::traceLine(s3String("s3DocWindow::activateModalChild") +
                        s3String("(mouseActivated=%1) this=%2 minimized=%3 windowTitle='%4'%5")
                            .arg(s3String::fromBool(mouseActivated), hex(this), s3String::fromBool(isMinimized()), windowTitle(), extra));
    }
    // A minimized parent leaves its child alone, as the user has put the pair away.
    if (child && !isMinimized())
        child->setForegroundWindow(mouseActivated);
}

bool s3DocWindow::closeZoomChildForClick()
{
    s3DocWindow* child = modalChild();
    s3EventModel* model = m_eventModel.data();
    // Only a zoom window of this screen that waits for nothing: one waiting
    // for the server stays in front, as a dialog does.
    if (child == nullptr || !child->isZoomWindow() || model == nullptr || child->eventModel() != model ||
        model->aktFrame() != child || !child->eventsOn())
        return false;
    // A stray click never throws the clerk's input away: a zoom window with a
    // change stays in front of its screen, as a modal window does.
    if (child->holdsUserChange())
        return false;
    // Closing goes through the model, which may decide otherwise or start something new, so the
    // outcome is tested below rather than assumed.
    model->closeFrameIfCurrent(child);
    // True only if the gate is open again and nothing blocks the window; the caller then lets the
    // click through to the field under it.
    return m_eventsOn && modalChild() == nullptr;
}

bool s3DocWindow::holdsUserChange() const
{
    s3IWidget* focus = m_newFocus.get();
    // m_userChanged covers changes already reported as events, the focus test covers text typed
    // into a field that has not been left yet.
    return m_userChanged || (focus != nullptr && s3WidgetIsChanged(focus));
}

void s3DocWindow::onMinimize()
{
    s3DocWindow* parent = modalParent();
    if (glob::testFlag(222)) {
        s3String extra;
        if (parent)
            extra = s3String("\n   modalParent=%1 modalParent->isMinimized=%2 modalParent->windowTitle='%3'")
                        .arg(hex(parent), s3String::fromBool(parent->isMinimized()), parent->windowTitle());
        glob::traceLine(s3String("s3DocWindow::onMinimize") + s3String("() this=%1 windowTitle='%2'%3").arg(hex(this), windowTitle(), extra));
    }
    // The parent gets its own state change from this and minimizes its parent in turn, so a whole
    // chain of modal windows goes down together.
    if (parent && !parent->isMinimized())
        parent->showMinimized();
}

bool s3DocWindow::setForegroundWindow(bool force)
{
    if (m_closing || !isVisible())
        return false;
    // Read before showNormal, after which the window no longer counts as minimized.
    const bool restore = isMinimized();
    if (glob::testFlag(222))
        glob::traceLine(s3String("s3DocWindow::setForegroundWindow") + s3String("(force=%1) this=%2 restore=%3 windowTitle='%4'")
                                                                           .arg(s3String::fromBool(force), hex(this),
                                                                                s3String::fromBool(restore), windowTitle()));
    if (restore)
        showNormal();
    // A window under a modal child is raised even if it is active already.
    if (modalChild())
        force = true;
    // True means that the window was really brought forward, so an active window that needs
    // nothing answers false.
    if (!force && QWidget::isActiveWindow())
        return false;
    QWidget::raise();
    QWidget::activateWindow();
    return true;
}

bool s3DocWindow::nativeMessage(const MSG* msg, long* result)
{
    if (!msg || !result)
        return false;
    *result = 0;
    // Only a click that would activate a stopped window is of interest; everything else takes its
    // normal way.
    if (msg->message != WM_MOUSEACTIVATE || m_eventsOn)
        return false;
    if (modalChild()) {
        // With the zoom window closed and the gate open, the click is treated like any other on
        // this window.
        if (closeZoomChildForClick())
            return false;
        // The child comes forward in a later turn; this window is neither activated nor given the
        // click.
        activateModalChild(true, true);
        *result = MA_NOACTIVATEANDEAT;
        return true;
    }
    // A click on a busy window activates it but is not delivered, unless
    // the field in hand stays live while the server works.
    if (s3IsGuiCtlChild(m_newFocus))
        return false;
    *result = MA_ACTIVATEANDEAT;
    return true;
}

bool s3DocWindow::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    // `message` is read as a MSG only under this name, since other platforms pass a structure of
    // another kind.
    const bool windowsMessage = eventType == QByteArrayLiteral("windows_generic_MSG");
    if (glob::testFlag(131)) {
        const s3String name = windowsMessage && message
                                  ? s3GetWindowMessageName(static_cast<const MSG*>(message)->message, s3String())
                                  : s3String("(null)");
        glob::traceLine(s3String("s3DocWindow::nativeEvent") + s3String("(this=%1) eventType=%2 message=%3")
                                                                   .arg(hex(this), QString::fromUtf8(eventType), name));
    }
    // Only the window layer's own messages are messages of Windows here.
    if (!windowsMessage)
        return false;
    return nativeMessage(static_cast<const MSG*>(message), result);
}

// --- The input gate ------------------------------------------------------------------

bool s3DocWindow::eventsOn() const
{
    if (glob::testFlag(137))
        glob::traceLine(s3String("s3DocWindow::eventsOn") + s3String("() this=%1 eventsOn=%2 title='%3'")
                                                                .arg(hex(this), s3String::fromBool(m_eventsOn), windowTitle()));
    return m_eventsOn;
}

void s3DocWindow::switchOff()
{
    // The pair is noted as it stands at the stop, because startEvents and startEventsOnError must
    // work on these two fields and not on later ones.
    m_stopOldFocus = m_oldFocus.get();
    m_stopNewFocus = m_newFocus.get();
    m_eventsOn = false;
    enableCloseMenuItem(false);
    // Shows the busy marker without counting as a change of title.
    showWindowTitle();
    s3WidgetStopInput(m_newFocus);
    // From here on raw input passes through gateInput.
    watchInput(true);
}

void s3DocWindow::switchOn()
{
    // The watch on the input stays on: input held during the stop has to be replayed first, and
    // scheduleHeldInput ends the watch when the queue is empty.
    m_eventsOn = true;
    enableCloseMenuItem(true);
    showWindowTitle();
}

void s3DocWindow::stopEvents()
{
    if (glob::testFlag(137))
        glob::traceLine(s3String("s3DocWindow::stopEvents") + s3String("() this=%1 sysId=%2 eventsOn=%3 oldFocus='%4' newFocus='%5' title='%6'")
                                                                  .arg(hex(this), sysId(), s3String::fromBool(m_eventsOn),
                                                                       s3WidgetTraceName(m_oldFocus), s3WidgetTraceName(m_newFocus), windowTitle()));
    if (m_closing)
        return;
    if (!m_eventsOn && m_startOwed) {
        // The start a modal dialog held back and this stop cancel out.
        m_startOwed = false;
        return;
    }
    // Stops do not nest; one start opens the gate again, so a second stop in a row is reported.
    ASSERT(870, m_eventsOn == true, s3String("old='%1' new='%2'").arg(s3WidgetTraceName(m_oldFocus), s3WidgetTraceName(m_newFocus)));
    switchOff();
}

void s3DocWindow::startEvents(bool discardSavedEvents)
{
    if (glob::testFlag(137))
        glob::traceLine(s3String("s3DocWindow::startEvents") +
                        s3String("() this=%1 sysId=%2 eventsOn=%3 oldFocus='%4' newFocus='%5' discardSavedEvents=%6 title='%7'")
                            .arg(hex(this), sysId(), s3String::fromBool(m_eventsOn), s3WidgetTraceName(m_oldFocus),
                                 s3WidgetTraceName(m_newFocus), s3String::fromBool(discardSavedEvents), windowTitle()));
    // While the end of a modal child is being held, a start is dropped and not even noted as owed.
    if (m_closing || m_heldChildEnds > 0)
        return;
    if (m_holds > 0) {
        // A modal dialog still holds the events: they go on when it ends.
        m_startOwed = true;
        // Several starts during one hold count as one, and the last one decides about discarding.
        m_startOwedDiscard = discardSavedEvents;
        return;
    }
    ASSERT(870, m_eventsOn == false, s3String("old='%1' new='%2'").arg(s3WidgetTraceName(m_oldFocus), s3WidgetTraceName(m_newFocus)));
    switchOn();
    // Works on the two fields noted at the stop, since the focus members may have moved on
    // meanwhile.
    s3WidgetAcceptValue(m_stopOldFocus);
    s3WidgetEventsRestarted(m_stopNewFocus, discardSavedEvents);
    // Asked again because the calls above may have stopped the events anew.
    if (m_eventsOn && !discardSavedEvents) {
        // Only one of the three is delivered: a menu action before a click, and a click before a
        // focus request. clearSavedEvents drops the others.
        if (m_savedEvent.isSet()) {
            // Copied and cleared first, so that recvEvent runs with an empty slot.
            s3Event copy = m_savedEvent;
            // The event holds a plain pointer, the reference beside it empties when the widget
            // dies. An event that names a widget whose reference is empty is dropped, and one
            // without a widget still goes out.
            const bool sourceGone = copy.widget() && !m_savedEventSource.get();
            m_savedEvent.clear();
            if (!sourceGone)
                recvEvent(copy);
        } else if (s3IWidget* button = m_pendingClick.get()) {
            m_pendingClick = nullptr;
            s3Event click(s3EventClick, button);
            // Tells the receiver that the click was made earlier and has waited for the answer.
            click.setDelayed(true);
            recvEvent(click);
        } else if (s3IWidget* widget = m_pendingFocus.get()) {
            if (glob::testFlag(227))
                glob::traceLine(s3String("s3DocWindow::startEvents") + s3String("('setFocusEvent') name='%1'").arg(s3WidgetTraceName(widget)));
            // A real setFocus with the gate open, so processFocusIn sends the usual events for
            // leaving the old field.
            widget->setFocus(Qt::OtherFocusReason);
        }
    }
    clearSavedEvents();
    if (discardSavedEvents)
        dropHeldInput();
    else if (m_eventsOn)
        scheduleHeldInput();
}

void s3DocWindow::startEventsOnError(bool restoreOldFocus)
{
    if (glob::testFlag(137))
        glob::traceLine(s3String("s3DocWindow::startEventsOnError") +
                        s3String("(restoreOldFocus=%1): this=%2 sysId=%3 eventsOn=%4 oldFocus='%5' newFocus='%6' title='%7'")
                            .arg(s3String::fromBool(restoreOldFocus), hex(this), sysId(), s3String::fromBool(m_eventsOn),
                                 s3WidgetTraceName(m_oldFocus), s3WidgetTraceName(m_newFocus), windowTitle()));
    if (m_closing || m_heldChildEnds > 0)
        return;
    if (m_holds > 0) {
        m_startOwed = true;
        m_startOwedDiscard = false;
        return;
    }
    ASSERT(870, m_eventsOn == false, s3String("old='%1' new='%2'").arg(s3WidgetTraceName(m_oldFocus), s3WidgetTraceName(m_newFocus)));
    switchOn();
    // Either the user stays in the field just entered, or goes back to the one whose value was
    // refused.
    if (!restoreOldFocus) {
        s3WidgetReselect(m_stopNewFocus);
    } else {
        s3IWidget* left = m_stopOldFocus.get();
        // Both members point to the old field before the focus moves, so no later step takes the
        // refused move for a real one.
        m_newFocus = left;
        m_oldFocus = left;
        s3WidgetRestoreValue(m_stopNewFocus);
        if (left) {
            // The page has to be in front before its field can take the focus.
            S3WindowSelectNotebookPage(left, false);
            // Silent on purpose: with simpleSetFocus, processFocusIn sends no events for this
            // correction.
            simpleSetFocus(left, Qt::OtherFocusReason);
        }
        s3WidgetReselectOnly(left);
    }
    // After an error only the two action kinds of isCancelOrNextObject are still delivered, as
    // they leave the refused input behind; other saved actions are dropped.
    if (m_savedEvent.isSet() && isCancelOrNextObject(m_savedEvent)) {
        s3Event copy = m_savedEvent;
        const bool sourceGone = copy.widget() && !m_savedEventSource.get();
        m_savedEvent.clear();
        if (!sourceGone) {
            // Takes the input back first, so the action that follows does not meet the refused
            // text again.
            doEditAction(copy.widget(), s3Literal("EditUndo"));
            recvEvent(copy);
        }
    }
    clearSavedEvents();
    // What was typed after the refused value no longer fits the screen.
    dropHeldInput();
}

void s3DocWindow::holdEvents()
{
    // Holds nest. With two of them, a start that arrives is owed, the first release leaves it
    // waiting and the second carries it out.
    ++m_holds;
    watchInput(true);
}

void s3DocWindow::releaseHold()
{
    // A release without a hold changes nothing and keeps the counter from going below zero.
    if (m_holds == 0)
        return;
    if (--m_holds == 0 && m_startOwed) {
        // Cleared before the call, so the debt is paid once even if startEvents leads to further
        // holds.
        m_startOwed = false;
        startEvents(m_startOwedDiscard);
    }
}

void s3DocWindow::endHeldChildEnd()
{
    // Lowered before releaseHold, because startEvents returns at once while this count is above
    // zero.
    if (m_heldChildEnds > 0)
        --m_heldChildEnds;
    releaseHold();
}

bool s3DocWindow::prepareUserEvent()
{
    // A false answer means only that the window is closing; whether the gate is open is left for
    // each caller to test.
    if (m_closing)
        return false;
    if (m_eventsOn)
        m_lastSourceWidget = nullptr;
    m_menuToolButton = nullptr;
    return true;
}

bool s3DocWindow::hasSavedEvents() const
{
    return m_savedEvent.isSet() || m_pendingClick.get() || m_pendingFocus.get();
}

void s3DocWindow::clearSavedEvents()
{
    // All four go together, so hasSavedEvents answers false afterwards and recvMenuEvent can save
    // a new action.
    m_savedEvent.clear();
    m_savedEventSource = nullptr;
    m_pendingClick = nullptr;
    m_pendingFocus = nullptr;
}

bool s3DocWindow::isCancelOrNextObject(const s3Event& event)
{
    return event.actionKind() == 22 || event.actionKind() == 23;
}

// --- Held input ----------------------------------------------------------------------

void s3DocWindow::watchInput(bool on)
{
    // Compares first, so each watch at the gate is matched by one unwatch however often callers
    // ask.
    if (on == m_inputWatched)
        return;
    m_inputWatched = on;
    if (on)
        s3InputGate::instance()->watch(this);
    else
        s3InputGate::instance()->unwatch(this);
}

bool s3DocWindow::gateInput(QWidget* receiver, QEvent* event)
{
    // An open gate still catches input while older input is queued; otherwise a new key would
    // overtake those typed before it. True as a result means that the event ends here.
    if (m_closing || (m_eventsOn && m_heldInput.empty()))
        return false;
    const QEvent::Type type = event->type();
    // A field that stays live while the server works takes its input at once,
    // also what its Qt widget leaves unused and Qt hands up to the parents.
    if (s3IsGuiCtlChild(s3InputGate::widgetOf(s3InputGate::originOf(receiver, event))))
        return false;
    if (!m_eventsOn && !modalChild() && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        // A live menu item (Cancel while a login runs) answers its shortcut at
        // once, and Escape is that window's Cancel.
        if (s3Action* live = liveActionForKey(static_cast<QKeyEvent*>(event))) {
            // An accepted ShortcutOverride makes Qt send the key as a KeyPress instead of running
            // its own shortcut. The action is started at that second event only, so one key runs
            // it once.
            event->accept();
            if (type == QEvent::KeyPress) {
                // Both the action and the window can go before the queued call runs, and the
                // action may have been disabled by then, so all three are tested again.
                const QPointer<s3Action> action(live);
                QPointer<s3DocWindow> self(this);
                // After the key's own delivery: the action may end the window.
                QMetaObject::invokeMethod(
                    this, [self, action] {
                        if (!self.isNull() && !action.isNull() && action->isEnabled())
                            self->processMenuAction(action.data(), true);
                    },
                    Qt::QueuedConnection);
            }
            return true;
        }
    }
    if (!m_eventsOn && modalChild()) {
        // The parent of a modal window takes no input: a click brings the
        // modal window to the front instead, or closes a zoom window.
        if (type == QEvent::MouseButtonPress && closeZoomChildForClick())
            return false;
        // Deferred, as the click is still being delivered to this window.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            activateModalChild(true, true);
        // Keys and other mouse events are swallowed here and not queued, so they do not turn up
        // after the modal window has closed.
        event->accept();
        return true;
    }
    if (type == QEvent::ShortcutOverride) {
        // No shortcut runs ahead of the input kept before it.
        event->accept();
        return true;
    }
    holdInput(receiver, event);
    // A held click still brings its window forward, though the click itself takes effect later.
    if (type == QEvent::MouseButtonPress && !QWidget::isActiveWindow() && isVisible())
        setForegroundWindow(false);
    return true;
}

s3Action* s3DocWindow::liveActionForKey(const QKeyEvent* event) const
{
    if (m_menu == nullptr)
        return nullptr;
    // Live means that the action belongs to the kind that runs during a server call and is enabled
    // right now.
    const auto live = [](s3Action* action) {
        return action != nullptr && s3IsGuiCtlChildInfo(&action->childInfo()) && action->isEnabled() ? action : nullptr;
    };
    // The keypad bit is ignored, so it does not hide a plain Escape; with Ctrl, Shift, Alt or Meta
    // it is an ordinary shortcut.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        return live(m_menu->findAction(s3Literal("FileCancelClose")));
    const s3KeyCombination key = s3KeyCombination::fromKeyEvent(event);
    // Of several actions with the same shortcut, the first live one is taken and the ones that are
    // not live are passed over.
    for (s3Action* action : m_menu->actionsById())
        if (action->hasShortcut(key) && live(action))
            return action;
    return nullptr;
}

void s3DocWindow::holdInput(QWidget* receiver, QEvent* event)
{
    // Beyond the limit the newest input is the one that is lost, and what is already queued stays
    // in order.
    if (m_heldInput.size() >= kMaxHeldInput) {
        MessageBeep(0);
        return;
    }
    // The values are copied, as the Qt event itself does not outlive its delivery.
    auto held = std::make_unique<HeldInput>();
    held->type = event->type();
    held->receiver = receiver;
    held->window = receiver->window();
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* e = static_cast<const QKeyEvent*>(event);
        held->key = e->key();
        held->modifiers = e->modifiers();
        held->text = e->text();
        held->autoRepeat = e->isAutoRepeat();
        held->count = ushort(e->count());
        held->scanCode = e->nativeScanCode();
        held->virtualKey = e->nativeVirtualKey();
        held->nativeModifiers = e->nativeModifiers();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* e = static_cast<const QMouseEvent*>(event);
        held->localPos = e->localPos();
        held->screenPos = e->screenPos();
        held->button = e->button();
        held->buttons = e->buttons();
        held->modifiers = e->modifiers();
        break;
    }
    case QEvent::ContextMenu: {
        const auto* e = static_cast<const QContextMenuEvent*>(event);
        held->localPos = e->pos();
        held->screenPos = e->globalPos();
        held->reason = int(e->reason());
        held->modifiers = e->modifiers();
        break;
    }
    // Other event types are neither accepted nor queued, since deliverHeld could not rebuild them.
    default: return;
    }
    event->accept();
    m_heldInput.push_back(std::move(held));
}

void s3DocWindow::scheduleHeldInput()
{
    if (m_heldInput.empty()) {
        // Nothing is left to replay, so the watch can end; a hold still needs it and keeps it on.
        if (m_holds == 0)
            watchInput(false);
        return;
    }
    // One call under way is enough, as each replay schedules its successor.
    if (m_replayScheduled)
        return;
    m_replayScheduled = true;
    // One piece per turn of the event loop: what it posts (the Tab step, a
    // queued call) runs before the next piece, as it would for the user.
    QPointer<s3DocWindow> self(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (!self.isNull())
                self->replayHeldInput();
        },
        Qt::QueuedConnection);
}

void s3DocWindow::replayHeldInput()
{
    // Reset first, or scheduleHeldInput would believe that a call is still under way and the queue
    // would stand still.
    m_replayScheduled = false;
    if (m_closing || !m_eventsOn || m_heldInput.empty()) {
        // With the gate open this ends the watch if the queue has been emptied meanwhile. With the
        // gate closed the queue waits for the next startEvents.
        if (m_eventsOn)
            scheduleHeldInput();
        return;
    }
    // Taken out before delivery, because the event may stop the gate, clear the queue or delete
    // the window.
    std::unique_ptr<HeldInput> held = std::move(m_heldInput.front());
    m_heldInput.pop_front();
    QPointer<s3DocWindow> self(this);
    deliverHeld(*held);
    if (self.isNull())
        return;
    // If the delivered piece has started a server call, the rest stays queued until that call is
    // answered.
    if (m_eventsOn)
        scheduleHeldInput();
}

void s3DocWindow::deliverHeld(const HeldInput& held)
{
    // Marks the replay for as long as the scope lasts; with more input queued, gateInput would
    // otherwise put this piece back at the end.
    s3InputGate::Replaying replaying;
    switch (held.type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Keys go where the focus is now: the server may have moved it.
        QWidget* target = held.window ? held.window->focusWidget() : nullptr;
        // If no widget has the focus, the key goes to its first receiver, and if that has gone, to
        // the window.
        if (!target)
            target = held.receiver ? held.receiver.data() : held.window.data();
        if (!target)
            return;
        QKeyEvent key(held.type, held.key, held.modifiers, held.scanCode, held.virtualKey, held.nativeModifiers, held.text,
                      held.autoRepeat, held.count);
        QCoreApplication::sendEvent(target, &key);
        return;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        QWidget* target = held.receiver.data();
        // A click is tied to its place, so it is dropped rather than given to another widget when
        // its receiver has gone or is hidden.
        if (!target || !target->isVisible())
            return;
        if (held.type == QEvent::MouseButtonPress) {
            // A click gives the focus as the user's click would have.
            for (QWidget* w = target; w; w = w->parentWidget()) {
                // Climbs from the receiver to the first enabled widget that takes focus by click,
                // stopping at the window; a click on a label may so give the focus to the panel
                // around it.
                if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                    if (!w->hasFocus())
                        w->setFocus(Qt::MouseFocusReason);
                    break;
                }
                if (w->isWindow())
                    break;
            }
        }
        QMouseEvent mouse(held.type, held.localPos, held.localPos, held.screenPos, held.button, held.buttons, held.modifiers);
        QCoreApplication::sendEvent(target, &mouse);
        return;
    }
    case QEvent::ContextMenu: {
        QWidget* target = held.receiver.data();
        if (!target)
            return;
        QContextMenuEvent menu(QContextMenuEvent::Reason(held.reason), held.localPos.toPoint(), held.screenPos.toPoint(),
                               held.modifiers);
        QCoreApplication::sendEvent(target, &menu);
        return;
    }
    default: return;
    }
}

void s3DocWindow::dropHeldInput()
{
    m_heldInput.clear();
    // The watch goes on while the events are off or a hold is open, as new input still has to be
    // caught then.
    if (m_holds == 0 && m_eventsOn)
        watchInput(false);
}

// --- Focus ---------------------------------------------------------------------------

void s3DocWindow::initFocus(Qt::FocusReason reason)
{
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3DocWindow::initFocus") + s3String("()%1, m_newFocus='%2', m_firstFocus='%3'")
                                                                 .arg(s3FormatKeyValue(s3Literal("focusReason"), int(reason)),
                                                                      s3WidgetTraceName(m_newFocus), s3WidgetTraceName(m_firstFocus)));
    // A minimized window keeps its focus wishes, m_firstFocus included, until it is activated in
    // normal size.
    if (m_closing || isMinimized())
        return;
    if (s3IWidget* first = m_firstFocus.get()) {
        // Used once: from the next activation on, the field last worked in gets the focus.
        m_firstFocus = nullptr;
        requestFocus(first, Qt::TabFocusReason);
    } else if (s3IWidget* current = m_newFocus.get()) {
        simpleSetFocus(current, reason);
    } else {
        // The window is the first entry of the control list, so the step forward from it reaches
        // the first Tab stop.
        m_dialogControl.moveFocus(this, true, Qt::TabFocusReason);
    }
}

void s3DocWindow::simpleSetFocus(s3IWidget* widget, Qt::FocusReason reason)
{
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3DocWindow::simpleSetFocus") + s3String("(%1)%2, name='%3'")
                                                                      .arg(hex(widget), s3FormatKeyValue(s3Literal("focusReason"), int(reason)),
                                                                           s3WidgetTraceName(widget)));
    ASSERT(870, 0 <= m_ignoreSetFocus, s3FormatKeyValue(s3Literal("m_ignoreSetFocus"), m_ignoreSetFocus));
    if (!widget)
        return;
    // While the counter is above zero, processFocusIn returns early, so this move is not taken for
    // a step of the user. A counter and not a flag, because setting a focus can lead to another
    // such call.
    ++m_ignoreSetFocus;
    widget->setFocus(reason);
    --m_ignoreSetFocus;
}

void s3DocWindow::requestFocus(s3IWidget* widget, Qt::FocusReason reason)
{
    if (!widget)
        return;
    // With the gate closed only the latest request is kept; startEvents carries it out unless an
    // action or a click is waiting.
    if (m_eventsOn)
        widget->setFocus(reason);
    else
        m_pendingFocus = widget;
}

void s3DocWindow::forgetWidget(const s3IWidget* widget)
{
    // The widget may be half destroyed, so only addresses are compared and nothing is called on
    // it.
    for (s3WidgetRef* ref : {&m_oldFocus, &m_newFocus, &m_stopOldFocus, &m_stopNewFocus, &m_firstFocus, &m_pendingClick,
                             &m_pendingFocus, &m_lastSourceWidget, &m_dialogDefaultButton, &m_currentDefaultButton})
        if (ref->get() == widget)
            *ref = nullptr;
    // The saved event holds a plain pointer to its widget, which must not be delivered once the
    // widget has gone.
    if (m_savedEvent.widget() == widget)
        clearSavedEvents();
    m_stash.removeAll(const_cast<s3IWidget*>(widget));
    m_noteBooks.removeAll(const_cast<s3IWidget*>(widget));
    // The list is rebuilt at its next use, so several widgets that go together cost one rebuild.
    m_dialogControl.invalidate();
}

void s3DocWindow::processFocusIn(s3IWidget* feld)
{
    if (glob::testFlag(227))
        glob::traceLine(s3String("s3DocWindow::processFocusIn") +
                        s3String("(feld='%1') eventsOff=%2 eventsOn=%3 m_ignoreSetFocus=%4 oldFocus='%5' newFocus='%6'")
                            .arg(s3WidgetTraceName(feld), s3String::fromBool(m_closing), s3String::fromBool(m_eventsOn),
                                 QString::number(m_ignoreSetFocus), s3WidgetTraceName(m_oldFocus), s3WidgetTraceName(m_newFocus)));
    if (!prepareUserEvent())
        return;
    if (m_ignoreSetFocus > 0)
        return;
    ASSERT(870, m_ignoreSetFocus == 0, s3String());
    if (m_eventsOn) {
        s3IWidget* old = m_newFocus.get();
        // The pair is moved on before any event goes out, so handlers already see the new field as
        // the current one.
        m_oldFocus = old;
        m_newFocus = feld;
        // Coming back to the same field, after a menu or another window for instance, sends
        // nothing.
        if (old != feld) {
            // The field just entered starts from its present value, so that only later typing
            // counts as a change.
            s3WidgetAcceptValue(feld);
            if (old) {
                QPointer<s3DocWindow> self(this);
                sendEvent(s3EventKillFocus, old);
                if (self.isNull())
                    return;
                // Read from the member again, as the handler of the event above may have changed
                // it or deleted the widget.
                if (m_oldFocus.get() && s3WidgetIsChanged(m_oldFocus))
                    processChangedKillFocus(m_oldFocus, false);
                if (self.isNull())
                    return;
            }
        }
    } else if (s3IWidget* current = m_newFocus.get()) {
        // While the gate is closed the focus goes back to the field in hand, silently.
        simpleSetFocus(current, Qt::OtherFocusReason);
    } else if (!isNativeWindows() && !m_hadFocusIn && feld) {
        // The very first focus can arrive while the window is still stopped. The field is adopted
        // and also noted as the one held at the stop, so startEvents treats it like any other.
        m_newFocus = feld;
        s3WidgetAcceptValue(feld);
        m_stopNewFocus = feld;
    }
    m_hadFocusIn = true;
}

void s3DocWindow::focusButton(s3IWidget* button, bool setFocus)
{
    if (m_closing)
        return;
    if (setFocus) {
        m_currentDefaultButton = button;
        // Off before on: a button that is the dialog's default as well ends up with the look.
        setDefaultLook(m_dialogDefaultButton, false);
        setDefaultLook(button, true);
        return;
    }
    if (button && button != m_currentDefaultButton.get() && glob::testFlag(400)) {
        glob::traceLine(s3String("s3DocWindow::focusButton") + s3String("(setFocus=false) button='%1'").arg(button->text()));
        if (s3IWidget* current = m_currentDefaultButton.get())
            glob::traceLine(s3String("   m_currentDefaultButton='%1'").arg(current->text()));
    }
    // The look goes back to the dialog's own default button when the focus leaves the buttons.
    setDefaultLook(m_currentDefaultButton, false);
    setDefaultLook(m_dialogDefaultButton, true);
    m_currentDefaultButton = m_dialogDefaultButton.get();
}

void s3DocWindow::setDialogDefaultButton(s3IWidget* button)
{
    if (m_closing)
        return;
    setDefaultLook(m_dialogDefaultButton, false);
    // Changes which button Return clicks, as processReturnKeyPressed asks for it at the moment of
    // the key.
    m_dialogDefaultButton = button;
    setDefaultLook(button, true);
}

void s3DocWindow::setFirstFocusByName(const s3String& name)
{
    if (m_eventModel.isNull())
        return;
    s3ChildInfo* found = nullptr;
    s3ChildNameKey key;
    key.m_name = name;
    // An unknown name, or a child without a widget, leaves the former first focus in place.
    if (m_eventModel->findChild(key, found) && found && found->m_win)
        m_firstFocus = found->m_win;
}

void s3DocWindow::focusNextControl(s3IWidget* widget, bool forward)
{
    if (m_closing)
        return;
    m_dialogControl.moveFocus(widget, forward, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// --- Events to the model ----------------------------------------------------------------

void s3DocWindow::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        glob::traceLine(s3String("s3DocWindow::recvEvent") + s3String("(feld='%1' type='%2' bDelayed=%3)")
                                                                 .arg(event.fieldName(), s3EventTypeName(event.type()),
                                                                      s3String::fromBool(event.isDelayed())));
    if (m_eventModel.isNull() || !event.isSet())
        return;
    const s3EventType type = event.type();
    // These three say how a change came about. The plain change is sent before them, and as that
    // type is not in this list the call goes one level deep.
    if (type == s3EventChangedHasFocus || type == s3EventChangedKillFocusByTab || type == s3EventChangedKillFocusByOther) {
        s3Event changed(event, s3EventChanged);
        QPointer<s3DocWindow> self(this);
        recvEvent(changed);
        if (self.isNull() || m_eventModel.isNull())
            return;
    }
    // Remembered for holdsUserChange, so a zoom window with input is not closed by a click beside
    // it.
    if (type == s3EventChanged || type == s3EventSelection || type == s3EventChartChanged || type == s3EventChecked)
        m_userChanged = true;
    if (type == s3EventMenu)
        findMenuToolButton(event.actionChildInfo().m_itemId);
    // Menu and other action events leave the last source alone, so it still names the widget used
    // before them.
    if (!event.isActionType())
        m_lastSourceWidget = event.widget();
    // Recorded before the model runs, so the record exists even if the handling fails or ends the
    // window.
    recordEvent(event);
    m_eventModel->recvEvent(event);
}

void s3DocWindow::sendEvent(s3EventType type, s3IWidget* widget)
{
    s3Event event(type, widget);
    recvEvent(event);
}

void s3DocWindow::recordEvent(const s3Event& event) const
{
    s3String name = event.widgetName();
    if (event.itemIndex() >= 0) {
        // A cell shows its table, row, column and field: item 12, column 3, field "price" of
        // "orderlist" gives "orderli[12][3:price]", as the name is cut to seven characters.
        name = s3String("%1[%2]").arg(name.isEmpty() ? s3String("tab") : name.left(7), QString::number(event.itemIndex()));
        if (event.columnIndex() >= 0)
            name += s3String("[%1:%2]").arg(QString::number(event.columnIndex()), event.fieldName());
    }
    s3String type = s3EventTypeName(event.type());
    if (!event.actionName().isEmpty())
        type += s3String("-") + event.actionName();
    // At most 50 characters of the title, followed by at most 40 more for the field text, its
    // comma and blank included.
    s3String detail = windowTitle().left(50);
    // Nothing typed into a password field reaches the error report.
    if (!event.fieldText().isEmpty() && name != QLatin1String("passwort") && !masksInput(event.widget()))
        detail += (s3String(", ") + event.fieldText()).left(40);
    s3RecordEventOf(m_eventModel.data(), name, type, event.isDelayed(), detail);
}

namespace {

void sendDelayed(s3DocWindow* window, s3EventType type, s3IWidget* widget, bool delayed)
{
    s3Event event(type, widget);
    event.setDelayed(delayed);
    window->recvEvent(event);
}

} // namespace

void s3DocWindow::processChecked(s3IWidget* widget, bool delayed)
{
    if (!prepareUserEvent() || !m_eventsOn)
        return;
    sendDelayed(this, s3EventChecked, widget, delayed);
}

void s3DocWindow::processClick(s3IWidget* button, bool delayed)
{
    if (!prepareUserEvent())
        return;
    // A control that stays live during a server call may still be clicked; clicks on others are
    // dropped.
    if (!m_eventsOn && !s3IsGuiCtlChild(button))
        return;
    s3IWidget* focus = m_newFocus.get();
    s3IWidget* defaultButton = dialogDefaultButton();
    // The default button stands in only for a button's click (or a click of
    // no widget): a table's button cell reports its own clicks.
    if (!isPushButton(focus) && defaultButton && (!button || isPushButton(button))) {
        if (button && button != defaultButton)
            return;
        QPointer<s3DocWindow> self(this);
        // The text typed into the field goes out first, so that the click is handled with the new
        // value.
        if (focus && s3WidgetIsChanged(focus)) {
            sendDelayed(this, s3EventChangedHasFocus, focus, delayed);
            if (self.isNull())
                return;
        }
        // The change has started a server call: the click waits in its slot and startEvents sends
        // it after the answer.
        if (!m_eventsOn) {
            m_pendingClick = defaultButton;
            return;
        }
        // The value has just been reported, so it must not be sent once more when the focus moves.
        s3WidgetAcceptValue(focus);
        sendDelayed(this, s3EventClick, defaultButton, delayed);
        return;
    }
    // The clicked button is the source; a mouse click gave it the focus first.
    sendDelayed(this, s3EventClick, button ? button : focus, delayed);
}

void s3DocWindow::processDoubleClick(s3IWidget* widget)
{
    if (!prepareUserEvent() || !m_eventsOn)
        return;
    // The value counts as taken before the event goes out, so no separate change is reported for
    // it.
    s3WidgetAcceptValue(widget);
    sendEvent(s3EventDblClick, widget);
}

bool s3DocWindow::processReturnKeyPressed()
{
    if (glob::testFlag(125))
        glob::traceLine(s3String("s3DocWindow::processReturnKeyPressed") +
                        s3String("() eventsOff=%1 eventsOn=%2 newFocus='%3' dialogDefaultButton='%4'")
                            .arg(s3String::fromBool(m_closing), s3String::fromBool(m_eventsOn), s3WidgetTraceName(m_newFocus),
                                 s3WidgetTraceName(dialogDefaultButton())));
    if (!prepareUserEvent())
        return false;
    // Set for the whole handling of the key and reset on each path on which the window survives.
    m_inReturnKey = true;
    QPointer<s3DocWindow> self(this);
    // The change typed into the field in hand reaches the model before the
    // default button is chosen, as a button's click sends it: it may make
    // another button the default (a new search word makes Return search anew).
    if (s3IWidget* focus = m_newFocus.get();
        m_eventsOn && focus && !isPushButton(focus) && s3WidgetIsChanged(focus) && dialogDefaultButton()) {
        sendEvent(s3EventChangedHasFocus, focus);
        if (self.isNull())
            return true;
        if (!m_eventsOn) {
            // The change asked the server: the default button it leaves is
            // clicked when the answer is in.
            m_pendingClick = dialogDefaultButton();
            m_inReturnKey = false;
            return true;
        }
        s3WidgetAcceptValue(focus);
    }
    // A focused push button takes Return for itself, ahead of the dialog's default button.
    if (isPushButton(m_newFocus)) {
        if (QAbstractButton* button = buttonOf(m_newFocus))
            button->click();
    } else if (s3IWidget* defaultButton = dialogDefaultButton()) {
        // Clicked through Qt, so a disabled button does nothing and an enabled one behaves as
        // under the mouse.
        if (QAbstractButton* button = buttonOf(defaultButton))
            button->click();
    } else if (m_eventsOn) {
        // Without any button to press, the model gets the key as an event of its own.
        sendEvent(s3EventReturn, m_newFocus);
    }
    if (!self.isNull())
        m_inReturnKey = false;
    return true;
}

void s3DocWindow::processEscapeKeyPressed()
{
    if (glob::testFlag(125))
        glob::traceLine(s3String("s3DocWindow::processEscapeKeyPressed") + s3String("() eventsOff=%1 eventsOn=%2 exitOnEscape=%3 newFocus='%4'")
                                                                               .arg(s3String::fromBool(m_closing), s3String::fromBool(m_eventsOn),
                                                                                    s3String::fromBool(m_exitOnEscape),
                                                                                    s3WidgetTraceName(m_newFocus)));
    if (!prepareUserEvent() || !m_eventsOn)
        return;
    // A window that does not close on Escape leaves the key to its model.
    if (!m_exitOnEscape) {
        sendEvent(s3EventEscape, m_newFocus);
        return;
    }
    // Takes the same way as closeEvent: the cancel action first, tryClose if there was none to
    // trigger.
    if (!triggerMenuAction(s3Literal("FileCancelClose"), true))
        tryClose();
}

bool s3DocWindow::processTabKeyPressed(s3IWidget* widget, bool backward)
{
    if (glob::testFlag(135))
        glob::traceLine(s3String("s3DocWindow::processTabKeyPressed") + s3String("(%1, %2) eventsOff=%3 eventsOn=%4 newFocus='%5'")
                                                                            .arg(hex(widget), s3String::fromBool(backward),
                                                                                 s3String::fromBool(m_closing), s3String::fromBool(m_eventsOn),
                                                                                 s3WidgetTraceName(m_newFocus)));
    // The key event ends first; the step runs in a later turn of the loop.
    QPointer<s3DocWindow> self(this);
    // A reference and not a pointer, as the widget may go before the step runs; the step then
    // starts from the field that has the focus.
    s3WidgetRef from(widget);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, from, backward] {
            if (!self.isNull())
                self->focusNextControl(from.get() ? from.get() : self->newFocus(), !backward);
        },
        Qt::QueuedConnection);
    return true;
}

// Page keys switch the pages of the notebook around the widget; the notebook
// family answers for its pages.
bool s3DocWindow::processPageUpDownKeyPressed(s3IWidget* widget, bool pageUp)
{
    if (glob::testFlag(135))
        glob::traceLine(s3String("s3DocWindow::processPageUpDownKeyPressed") + s3String("(%1, %2) eventsOff=%3 eventsOn=%4 newFocus='%5'")
                                                                                   .arg(hex(widget), s3String::fromBool(pageUp),
                                                                                        s3String::fromBool(m_closing),
                                                                                        s3String::fromBool(m_eventsOn),
                                                                                        s3WidgetTraceName(m_newFocus)));
    // Not gated: while a server call runs, a live field may still turn the
    // page; the focus step into the page then waits for the answer.
    if (m_closing)
        return false;
    // With no notebook around the widget the window's first one turns its page; without any
    // notebook the key stays unused and the result is false.
    s3NoteBook* noteBook = s3IWidget::toNoteBook(noteBookOf(widget, true));
    return noteBook && noteBook->selectNeighbourPage(nullptr, pageUp, true, true);
}

void s3DocWindow::processTableCellActivated(s3IWidget* table)
{
    if (glob::testFlag(125))
        glob::traceLine(s3String("s3DocWindow::processTableCellActivated") +
                        s3String("() eventsOff=%1 feld='%2'").arg(s3String::fromBool(m_closing), s3WidgetTraceName(table)));
    if (m_closing || !table)
        return;
    // Reports the cell that was left as a lost focus, although the table itself keeps it.
    sendEvent(s3EventKillFocus, table);
}

void s3DocWindow::processTableCellChanged(s3IWidget* table)
{
    if (!prepareUserEvent() || !m_eventsOn)
        return;
    try {
        processChangedKillFocus(table, false);
    } catch (...) {
        s3CrashHandler::instance()->debugTryCatch(__FILE__, __LINE__, "s3DocWindow::processTableCellChanged");
    }
}

void s3DocWindow::processChangedKillFocus(s3IWidget* widget, bool delayed)
{
    // How the field was left decides the type; with either one recvEvent sends the plain change
    // before it.
    sendDelayed(this, s3WidgetLeftByTab(widget) ? s3EventChangedKillFocusByTab : s3EventChangedKillFocusByOther, widget,
                delayed);
}

void s3DocWindow::processChangedHasFocus(s3IWidget* widget, bool delayed)
{
    sendDelayed(this, s3EventChangedHasFocus, widget, delayed);
}

void s3DocWindow::processChartChanged(s3IWidget* widget)
{
    // Not tied to the gate: a closing window stops this event, a running server call does not.
    if (!prepareUserEvent())
        return;
    sendEvent(s3EventChartChanged, widget);
}

void s3DocWindow::processExpandingOrCollapsing(s3IWidget* widget)
{
    if (!prepareUserEvent() || !m_eventsOn)
        return;
    s3WidgetAcceptValue(widget);
    sendEvent(s3EventExpandingOrCollapsing, widget);
}

void s3DocWindow::processSelection(s3IWidget* widget)
{
    if (!prepareUserEvent())
        return;
    // Done even while the gate is closed: the selection is not a move between fields, so both
    // members name the field in hand.
    m_oldFocus = m_newFocus.get();
    if (m_eventsOn)
        sendEvent(s3EventSelection, widget);
}

void s3DocWindow::processReadOnlyEdited(s3IWidget* widget, bool delayed)
{
    if (!prepareUserEvent() || !m_eventsOn)
        return;
    sendDelayed(this, s3EventReadOnlyEdited, widget, delayed);
}

void s3DocWindow::processMenuCommand(s3IWidget* widget, const s3String& actionName)
{
    if (!widget || actionName.isEmpty())
        return;
    s3ChildInfo action;
    // A bare description for a name that the window's menu does not know; a menu action of that
    // name replaces it as a whole.
    action.m_function = 0;
    action.m_name = actionName;
    action.m_eventModel = m_eventModel.data();
    // The window menu's action of that name tells the model what the entry is.
    if (const s3Action* menuAction = m_menu ? m_menu->findAction(actionName) : nullptr)
        action = menuAction->childInfo();
    recvMenuEvent(s3EventContext, widget, action);
}

void s3DocWindow::recvMenuEvent(s3EventType type, s3IWidget* widget, s3ChildInfo& action)
{
    if (glob::testFlag(125))
        glob::traceLine(s3String("s3DocWindow::recvMenuEvent") +
                        s3String("() type=%1, actionName=%2, isShortcut=%3 eventsOff=%4 eventsOn=%5 newFocus='%6'")
                            .arg(s3EventTypeName(type), action.name(), s3String::fromBool(action.m_s3Item.m_flags & 4),
                                 s3String::fromBool(m_closing), s3String::fromBool(m_eventsOn), s3WidgetTraceName(m_newFocus)));
    if (!prepareUserEvent())
        return;
    // An action of the live kind goes straight to the model, past the gate and without sending the
    // field's change first.
    if (s3IsGuiCtlChildInfo(&action)) {
        s3Event event(type, widget, action);
        recvEvent(event);
        return;
    }
    // One action can wait at a time, so any further one is ignored until the first has been
    // delivered.
    if (!m_eventsOn || hasSavedEvents())
        return;
    // An editing command handled by the widget itself ends here and never reaches the model.
    if (doEditAction(widget, action.name()))
        return;
    QPointer<s3DocWindow> self(this);
    if (s3IWidget* focus = m_newFocus.get(); focus && s3WidgetIsChanged(focus)) {
        // The model must know the typed value before the action works with it.
        sendEvent(s3EventChangedHasFocus, focus);
        if (self.isNull())
            return;
    }
    s3Event event(type, widget, action);
    // Asked again, since the change just sent may have closed the gate.
    if (m_eventsOn) {
        s3WidgetAcceptValue(m_newFocus);
        recvEvent(event);
    } else {
        // The field event before it started a server call: the action follows the answer.
        event.setDelayed(true);
        // startEvents sends it after a good answer; after an error it goes out only if
        // isCancelOrNextObject accepts it. The reference beside it tells whether the widget is
        // still there.
        m_savedEvent = event;
        m_savedEventSource = widget;
    }
}

// --- Drag and drop ---------------------------------------------------------------------

s3InputHandlerBase* s3DocWindow::enableDrop()
{
    s3InputHandlerBase* handler = inputHandler();
    if (handler)
        handler->createDropTarget();
    return handler;
}

void s3DocWindow::dragHover(s3IWidget* target, const s3DragContent& content)
{
    // Hovering over a child widget is not handled here, nor is anything while the gate is closed.
    if (!m_eventsOn || target != static_cast<s3IWidget*>(this))
        return;
    switch (content.dropPhase()) {
    // Stops whatever an earlier hover had started, so the window does not come forward after the
    // drag has left it.
    case 0:
        m_dragHoverPage = nullptr;
        if (m_dragActivateTimer)
            m_dragActivateTimer->stop();
        if (m_dragPageTimer)
            m_dragPageTimer->stop();
        break;
    case 2:
        if (!m_activated) {
            if (!m_dragActivateTimer) {
                m_dragActivateTimer = new s3Timer(this);
                m_dragActivateTimer->setSingleShot(true);
                // Each further call in this phase starts the 500 ms anew, so the window comes
                // forward when no new call arrives for that long.
                m_dragActivateTimer->setInterval(500);
                QObject::connect(m_dragActivateTimer, &QTimer::timeout, this, [this] { setForegroundWindow(false); });
            }
            m_dragActivateTimer->start();
        }
        break;
    default: break;
    }
}

// --- Qt events ---------------------------------------------------------------------------

void s3DocWindow::setVisible(bool visible)
{
    // A window shown anew (a zoom window for another row) holds no change yet.
    if (visible && !isVisible())
        m_userChanged = false;
    if (visible) {
        if (QStatusBar* bar = qobject_cast<QStatusBar*>(m_statusLineObject.data()); bar && bar->isHidden())
            bar->show();
        // The notebooks are made visible before the window, so that they are there when it first
        // appears.
        for (s3IWidget* noteBook : qAsConst(m_noteBooks))
            noteBook->show();
        if (m_showMaximizedOnShow) {
            // Cleared first, because showMaximized comes back into setVisible and would repeat
            // itself without end.
            m_showMaximizedOnShow = false;
            showMaximized();
            return;
        }
    }
    s3Widget<s3FrameKind>::setVisible(visible);
    // Lets the style draw focus frames from the start and not only after the first key.
    if (visible)
        setAttribute(Qt::WA_KeyboardFocusChange);
}

bool s3DocWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A tip shown over the window would stay behind where the window was.
        if (QToolTip::isVisible() && !isMinimized())
            QToolTip::hideText();
        // Only when the window watches itself; for another shown widget eventFilter does the same.
        if (m_outerToKeep.isValid() && m_framedWatch == this)
            outerFramed();
        break;
    case QEvent::WindowActivate: activate(true); break;
    case QEvent::WindowDeactivate: activate(false); break;
    case QEvent::WindowStateChange: {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Only the step into the minimized state counts; other state changes of a window that is
        // minimized already are passed over.
        if ((QWidget::windowState() & Qt::WindowMinimized) && !(change->oldState() & Qt::WindowMinimized))
            onMinimize();
        break;
    }
    case QEvent::WinIdChange:
        // The frame margins are learnt at the first exposure of a normal window.
        if (isNormalWindow() && !isNativeWindows() && windowHandle() && m_marginWindow.isNull()) {
            m_marginWindow = windowHandle();
            // The first exposure is an event of the QWindow and not of the widget, hence the
            // filter on the handle.
            m_marginWindow->installEventFilter(this);
        }
        break;
    default: break;
    }
    return s3Widget<s3FrameKind>::event(event);
}

bool s3DocWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Excludes the window itself, whose moves and sizes are already dealt with in event().
    if (watched == m_framedWatch.data() && watched != this &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        outerFramed();
        return false;
    }
    // Qt also sends an expose event when a window is covered or hidden, so the state is tested; a
    // frame is certain only while the window is really exposed.
    if (watched == m_marginWindow.data() && event->type() == QEvent::Expose && m_marginWindow->isExposed()) {
        storeFrameMargins();
        if (const QMargins framed = shownFrameMargins(this); !framed.isNull())
            framedMarginTable().insert(marginKey(windowFlags()), framed);
        if (m_outerToKeep.isValid() && m_framedWatch == this)
            outerFramed();
        // One measurement per window handle is enough. The result false lets the event go on to
        // its window.
        m_marginWindow->removeEventFilter(this);
        return false;
    }
    return s3Widget<s3FrameKind>::eventFilter(watched, event);
}

void s3DocWindow::resizeEvent(QResizeEvent*)
{
    // With a central widget the frame's own layout places the content; a minimized size would
    // squeeze it for nothing.
    if (!isMinimized() && !centralWidget())
        doLayout(false);
}

s3String s3DocWindow::fieldHelp() const
{
    // Belongs to the field that has the focus; a field without layout data gives an empty text.
    const s3GridData* data = s3LayoutDataOf(newFocus());
    return data != nullptr ? data->help : s3String();
}

s3String s3DocWindow::fieldHelpCust() const
{
    const s3GridData* data = s3LayoutDataOf(newFocus());
    return data != nullptr ? data->helpCust : s3String();
}
