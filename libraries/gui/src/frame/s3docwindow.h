#pragma once

// The top-level window of one screen or dialog: its event model (bound once),
// the three parts of its title with the busy marker, its status line, its
// default size and saved geometry, the stash of context-bound widgets, its
// modality and activation, its focus account and the gate of user input.
// Every user event of the window's widgets goes through recvEvent, the one
// door to the event model. While the model waits for the server the window's
// user events are off: the input the user gives meanwhile is kept in order and
// carried out once the answer is there. The native look's frame is
// s3DocWindowWin.
#include "event/s3event.h"
#include "frame/s3dialogcontrol.h"
#include "frame/s3widgetref.h"
#include "model/s3childinfo.h"
#include "widget/s3widget.h"

#include <core/s3autovalue.h>
#include <core/s3string.h>

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWindow>

#include <deque>
#include <memory>

class QKeyEvent;
class s3DragContent;
class s3EventModel;
struct s3FindCriteria;
class s3InputGate;
class s3KeyCombination;
class s3Menu;
class s3Action;
class s3ModalityHelper;
class s3Pixmap;
class s3StatusLineInterface;
class s3ToolBar;
class s3ToolButton;
class s3Timer;

class s3DocWindow : public s3Widget<s3FrameKind>
{
    Q_OBJECT
public:
    enum Kind { NormalWindow,
                ZoomWindow,
                SubWindow };

    // A frame without Qt parent. kind: the zoom flag and the sub-window number.
    s3DocWindow(const QRect& geometry, const s3String& title, Qt::WindowFlags flags, const s3AutoValue& kind,
                bool nativeWindows = false);
    // A frame bound to the model at once (the model may be null).
    explicit s3DocWindow(s3EventModel* model, Kind kind = NormalWindow, int subWindowNumber = 0, bool nativeWindows = false);
    // Releases its modality, deletes its child widgets first, and its model
    // with the model's last frame.
    ~s3DocWindow() override;

    s3DocWindow* toDocWindow() override { return this; }

    // --- Binding and kind ---
    // Binds the window to the record's event model; only once.
    void setChildInfo(const s3ChildInfo& info);
    s3EventModel* eventModel() const;
    const s3ChildInfo& childInfo() const { return m_childInfo; }
    bool isNormalWindow() const { return !isZoomWindow() && !isSubWindow(); }
    bool isZoomWindow() const { return m_kind.isAuto(); }
    bool isSubWindow() const { return !m_kind.isAuto() && m_kind.value() != -1; }
    int subWindowNumber() const { return m_kind.value(); }
    s3String dialogName() const { return m_dialogName; }
    void setDialogName(const s3String& name) { m_dialogName = name; }
    s3String helpText() const { return m_helpText; }
    void setHelpText(const s3String& text) { m_helpText = text; }
    s3String helpTextCust() const { return m_helpTextCust; }
    void setHelpTextCust(const s3String& text) { m_helpTextCust = text; }
    // The help texts of the focused field (its layout's HELP and HELPCUST); empty without one.
    s3String fieldHelp() const;
    s3String fieldHelpCust() const;
    bool isStandardLayout() const { return m_standardLayout; }
    void setStandardLayout(bool on) { m_standardLayout = on; }
    bool exitOnEscape() const { return m_exitOnEscape; }
    void setExitOnEscape(bool on) { m_exitOnEscape = on; }
    bool isActivated() const { return m_activated; }
    s3DialogControl& dialogControl() { return m_dialogControl; }
    // The widget tree changed: the Tab order is collected again.
    s3DialogControl& invalidateDialogControl()
    {
        m_dialogControl.invalidate();
        return m_dialogControl;
    }

    // --- Title: main title, detail, busy marker, size warning, user suffix, suffix ---
    void setTitle(const s3String& title, s3EventModel* parentModel = nullptr);
    void setTitleDetail(const s3String& detail);
    void setTitleSuffix(const s3String& suffix);
    void copyTitleFrom(const s3DocWindow* other);
    s3String mainTitle() const { return m_title1; }
    s3String title() const { return m_title1 + m_title2 + m_title3; }
    // Whether the title reads as the text, without joining its parts.
    bool hasTitle(const QString& text) const
    {
        const QStringView all(text);
        const int a = m_title1.size();
        const int b = m_title2.size();
        return all.size() == a + b + m_title3.size() && all.left(a) == QStringView(static_cast<const QString&>(m_title1)) &&
               all.mid(a, b) == QStringView(static_cast<const QString&>(m_title2)) &&
               all.mid(a + b) == QStringView(static_cast<const QString&>(m_title3));
    }
    void updateWindowTitle();
    void setWidgetData(const s3WidgetDataItem& data) override;

    // --- Window menu: the menu family looks actions up by name ---
    // The window owns its menu; a different menu replaces and deletes it.
    void setWindowMenu(s3Menu* menu);
    s3Menu* windowMenu() const { return m_menu; }
    // A menu item or its shortcut was used: a Menu event for the model.
    void processMenuAction(s3Action* action, bool isShortcut);
    // Runs the window menu's action of that name; false without such an action.
    bool triggerMenuAction(const s3String& actionName, bool isShortcut);
    // The buttons of the menu item id in every tool bar of the window.
    void enableToolButton(int id, bool enabled);
    void checkToolButton(int id, bool checked);
    void removeToolButton(int id);
    // After a theme change: every tool bar of the window takes the theme's
    // colours, lines and paddings anew and is drawn again.
    void updateToolBarsWin();
    // The Qt tool button of the menu item of the Menu event being handled
    // (null when none); the server's popup menu opens at it.
    void findMenuToolButton(int menuItemId);
    s3ToolButton* menuToolButton() const;
    // The rectangle of the active element of the last field event's widget.
    bool lastSourceElementRect(QRect& out) const;
    // The tool bar whose button is under the mouse pointer; null otherwise.
    s3IWidget* toolBarUnderMouse() const;
    // A key for the window's notebooks, model and menu; true when used.
    bool translateShortcut(s3IWidget* widget, const s3KeyCombination& key);
    // Alt with a character: the control carrying that mnemonic after the
    // widget acts on it, or hands it to the field it labels; true when found.
    bool translateMnemonic(s3IWidget* widget, const s3KeyCombination& key);
    // Writes the mnemonics used twice (in the menu, on a page, or between
    // both) to the trace; the number of findings.
    int checkMnemonics();
    int checkNoteBookMnemonics(s3NoteBook* noteBook, const s3String& menuMnemonics, s3String& report);
    // The next control between the two widgets matching the criteria whose
    // child record (or that of the field after a caption) is usable and
    // enabled: copied into result, true.
    bool findSuchtext(s3IWidget* from, s3IWidget* to, const s3FindCriteria& criteria, s3ChildInfo& result);
    void updateMenuActions();

    // --- Notebooks (their widgets) ---
    void addNoteBook(s3IWidget* noteBook);
    s3IWidget* findNoteBook(const s3String& name) const;
    // The last registered notebook above the widget, else (asked) the first.
    s3IWidget* noteBookOf(s3IWidget* widget, bool firstAsFallback) const;

    // --- Status line: 0 passing message, 1 info, 8 drag text, 9 hover text ---
    void setStatusLine(s3StatusLineInterface* statusLine);
    s3StatusLineInterface* statusLine() const;
    virtual void setStatusText(int item, const s3String& text);
    virtual void setStatusPixmap(int item, const s3Pixmap& pixmap);
    virtual void setStatusLineColors(const QColor& text, const QColor& background);
    virtual void setStatusItemColors(int item, const QColor& text, const QColor& background);
    void showStatusMessage(const s3String& text) { setStatusText(0, text); }
    void setStatusInfo(const s3String& text);
    s3String statusInfo() const { return m_statusInfo; }
    void setStatusDragText(const s3String& text) { setStatusText(8, text); }
    void setStatusHoverText(const s3String& text) { setStatusText(9, text); }
    // The hint of a running drag (the drag text); empty clears it.
    virtual void setStatusHint(const s3String& text);
    s3String statusHint() const { return m_statusHint; }

    // --- Geometry: frame sizes and frame rectangles ---
    void storeDefaultSize();
    bool defaultSize(QSize& out) const;
    void resetToDefaultSize();
    virtual void applyDefaultSizeAsMinimum();
    // outerSize: the rectangle's size is an outer one that was stored (a
    // window not framed yet takes it as its outer size once it is framed).
    void applySavedGeometry(const QRect& rect, bool maximized, bool outerSize = false);
    void geometryToSave(QRect& out, bool& maximized);
    bool updateNormalGeometry(bool refresh);
    QMargins frameMargins() const;
    // The frame the window manager gives the shown window; none while hidden.
    QMargins windowManagerFrame();
    static QMargins frameMarginsForFlags(Qt::WindowFlags flags);
    void storeFrameMargins();

    // --- Placement, inside the work area ---
    void centerOver(s3IWidget* widget);
    void centerOverModel(s3EventModel* model);
    bool placeBesideWidget(s3IWidget* widget);
    bool placeBesideModel(s3EventModel* model);

    // --- Stash: widgets shown or hidden by the screen context ---
    void addToStash(s3IWidget* widget);
    bool removeFromStash(s3IWidget* widget);
    // True when a widget other than a table changed.
    virtual bool executeStashAndUnstash();

    // --- Closing and edit actions ---
    // A normal window whose model consents (and whose modality agrees) hides
    // and is deleted in a later turn of the event loop.
    bool tryClose();
    void enableCloseMenuItem(bool on);
    bool closeMenuItemEnabled() const { return m_closeItemEnabled; }
    static bool doEditAction(s3IWidget* widget, const s3String& actionName);

    // --- Modality and activation ---
    // Takes the helper; a helper held before is released and dropped.
    void setModalityHelper(s3ModalityHelper* helper);
    void releaseModalityHelper();
    s3ModalityHelper* modalityHelper() const { return m_modalObj.get(); }
    s3ModalityHelper* modalObject() const { return m_modalObj.get(); }
    // The title says "please wait" only while no modal window waits for the user.
    void setModalChild(s3DocWindow* child);
    // The window modal over this one, while this one's events are off.
    s3DocWindow* modalChild() const;
    s3DocWindow* topModalChild() const;
    s3DocWindow* modalParent() const;
    // Runs a local event loop until the model has finished (or is gone, or the
    // window is gone).
    void waitForFinished();
    void activate(bool activated);
    void onMinimize();
    void activateModalChild(bool deferred, bool mouseActivated);
    // A click on a screen's window closes its zoom window, which shows one of
    // its rows, unless the clerk changed something in it; true when it did and
    // the window takes the click.
    bool closeZoomChildForClick();
    // Whether the clerk changed something in this window since it was shown:
    // typed into its field in hand, or sent a change from it.
    bool holdsUserChange() const;
    virtual bool setForegroundWindow(bool force);
    // A native message of the frame; true when handled.
    virtual bool nativeMessage(const MSG* msg, long* result);

    // --- The input gate ---
    bool eventsOn() const override;
    virtual void stopEvents();
    virtual void startEvents(bool discardSavedEvents);
    virtual void startEventsOnError(bool restoreOldFocus);
    // A modal dialog opened while this window's events are already off keeps
    // them off until it ends, without a second stop of its own.
    void holdEvents();
    void releaseHold();
    // A dialog that held this window ends: the start its model's end brings
    // belongs to the hold and is not carried out.
    void beginHeldChildEnd() { ++m_heldChildEnds; }
    void endHeldChildEnd();
    int eventHolds() const { return m_holds; }
    bool prepareUserEvent();
    bool hasSavedEvents() const;
    void clearSavedEvents();
    static bool isCancelOrNextObject(const s3Event& event);
    // Input given while the events are off, in order, for later.
    int heldInputCount() const { return int(m_heldInput.size()); }

    // --- Focus ---
    void initFocus(Qt::FocusReason reason = Qt::OtherFocusReason);
    void simpleSetFocus(s3IWidget* widget, Qt::FocusReason reason = Qt::OtherFocusReason);
    void requestFocus(s3IWidget* widget, Qt::FocusReason reason);
    void requestOtherFocus(s3IWidget* widget) { requestFocus(widget, Qt::OtherFocusReason); }
    // True from the start of the window's destruction on.
    bool isClosing() const { return m_closing; }
    // The widget that has the focus in the window's account; null while closing.
    s3IWidget* newFocus() const { return m_closing ? nullptr : m_newFocus.get(); }
    s3IWidget* oldFocus() const { return m_oldFocus.get(); }
    void setNewFocus(s3IWidget* widget) { m_newFocus = widget; }
    // A widget being removed leaves the focus and gate bookkeeping.
    void forgetWidget(const s3IWidget* widget);
    void processFocusIn(s3IWidget* feld);
    void focusButton(s3IWidget* button, bool setFocus);
    void setDialogDefaultButton(s3IWidget* button);
    s3IWidget* dialogDefaultButton() const { return m_closing ? nullptr : m_dialogDefaultButton.get(); }
    void setFirstFocus(s3IWidget* widget) { m_firstFocus = widget; }
    void setFirstFocusByName(const s3String& name);
    void focusNextControl(s3IWidget* widget, bool forward);

    // --- Events to the model ---
    void recvEvent(s3Event& event);
    void sendEvent(s3EventType type, s3IWidget* widget);
    void recordEvent(const s3Event& event) const;
    void processChecked(s3IWidget* widget, bool delayed);
    void processClick(s3IWidget* button, bool delayed);
    void processDoubleClick(s3IWidget* widget);
    bool processReturnKeyPressed();
    bool isInReturnKey() const { return m_inReturnKey; }
    void processEscapeKeyPressed();
    bool processTabKeyPressed(s3IWidget* widget, bool backward);
    bool processPageUpDownKeyPressed(s3IWidget* widget, bool pageUp);
    void processTableCellActivated(s3IWidget* table);
    void processTableCellChanged(s3IWidget* table);
    void processChangedKillFocus(s3IWidget* widget, bool delayed);
    void processChangedHasFocus(s3IWidget* widget, bool delayed);
    void processChartChanged(s3IWidget* widget);
    void processExpandingOrCollapsing(s3IWidget* widget);
    void processSelection(s3IWidget* widget);
    void processReadOnlyEdited(s3IWidget* widget, bool delayed);
    // A command chosen from a widget's context menu: a Context event.
    void processMenuCommand(s3IWidget* widget, const s3String& actionName);
    void recvMenuEvent(s3EventType type, s3IWidget* widget, s3ChildInfo& action);

    // --- Drag and drop ---
    s3InputHandlerBase* enableDrop();
    void dragHover(s3IWidget* target, const s3DragContent& content);

    // --- The gate's look at raw input (s3InputGate) ---
    // True when the window takes the event: held for later, or refused while
    // a modal child is open.
    bool gateInput(QWidget* receiver, QEvent* event);
    // The live (FUNCTION "GUI_CTL") menu action a key runs while the window
    // waits: its shortcut, or Escape for a live "FileCancelClose"; else null.
    s3Action* liveActionForKey(const QKeyEvent* event) const;

signals:
    void defaultSizeReset();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

    bool m_closing = false;

private:
    struct HeldInput;
    void construct(const QRect& geometry, const s3String& title, Qt::WindowFlags flags, bool nativeWindows);
    s3String busyMarker() const;
    // Writes the title from its parts; the busy marker alone changes no part.
    void showWindowTitle();
    s3String sizeWarning() const;
    void switchOff();
    void switchOn();
    void holdInput(QWidget* receiver, QEvent* event);
    void scheduleHeldInput();
    void replayHeldInput();
    void deliverHeld(const HeldInput& held);
    void dropHeldInput();
    void watchInput(bool on);
    s3String windowMenuMnemonics() const;
    bool menuTakesMnemonic(const s3KeyCombination& key) const;
    // The top-level widget the window shows in: a native window's is its handle's.
    QWidget* shownWindow();
    void keepOuterWhenFramed(const QRect& rect);
    static QMargins shownFrameMargins(QWidget* shown);
    void outerFramed();

    bool m_showMaximizedOnShow = false;
    bool m_exitOnEscape = false;
    bool m_activated = false;
    s3Timer* m_dragActivateTimer = nullptr;
    s3Timer* m_dragPageTimer = nullptr;
    s3IWidget* m_dragHoverPage = nullptr;
    s3String m_title1;
    s3String m_title2;
    s3String m_title3;
    s3Menu* m_menu = nullptr;
    QVector<s3IWidget*> m_noteBooks;
    QPointer<QObject> m_statusLineObject;
    s3StatusLineInterface* m_statusLine = nullptr;
    s3String m_statusInfo;
    s3String m_statusHint;
    QSize m_defaultSize{-1, -1};
    QRect m_normalGeometry;
    // An outer rectangle given before the window manager framed the window:
    // until then the frame counts nothing, and it is given again once it does.
    QRect m_outerToKeep;
    QSize m_outerClient; // the client's size then: a window sized since keeps its size
    QPointer<QWidget> m_framedWatch;
    s3AutoValue m_kind;
    bool m_standardLayout = false;
    s3String m_dialogName;
    QPointer<s3EventModel> m_eventModel;
    s3ChildInfo m_childInfo;
    s3String m_helpText;
    s3String m_helpTextCust;
    s3WidgetRef m_dialogDefaultButton;
    s3WidgetRef m_currentDefaultButton;
    bool m_hadFocusIn = false;
    s3WidgetRef m_firstFocus;
    s3WidgetRef m_oldFocus;
    s3WidgetRef m_newFocus;
    s3WidgetRef m_stopOldFocus;
    s3WidgetRef m_stopNewFocus;
    int m_ignoreSetFocus = 0;
    bool m_eventsOn = true;
    s3Event m_savedEvent;
    // The saved event's source widget, which the server may delete meanwhile.
    s3WidgetRef m_savedEventSource;
    s3WidgetRef m_pendingClick;
    s3WidgetRef m_pendingFocus;
    s3WidgetRef m_lastSourceWidget;
    QPointer<QObject> m_menuToolButton;
    bool m_inReturnKey = false;
    bool m_userChanged = false;
    std::unique_ptr<s3ModalityHelper> m_modalObj;
    QPointer<s3DocWindow> m_modalChild;
    s3DialogControl m_dialogControl;
    QVector<s3IWidget*> m_stash;
    bool m_rightToLeft = false;
    bool m_closeItemEnabled = true;
    // Modal dialogs holding the events off beyond a stop they found.
    int m_holds = 0;
    int m_heldChildEnds = 0;
    bool m_startOwed = false;
    bool m_startOwedDiscard = false;
    std::deque<std::unique_ptr<HeldInput>> m_heldInput;
    bool m_replayScheduled = false;
    bool m_inputWatched = false;
    QPointer<QWindow> m_marginWindow;
};

// The title of a window made without one: the white-label title, else
// message 890.
s3String s3DefaultWindowTitle();
// The frame of a dialog from the flags its builder asks for: title and close
// button, never minimise or maximise, as dialogs are on Windows, whatever a
// window manager would add by itself.
Qt::WindowFlags s3DialogWindowFlags(Qt::WindowFlags requested);
// The window's setForegroundWindow without force; false for null.
bool s3SetForegroundWindow(s3DocWindow* window);
// The first widget of the window with this object name; null for a null window.
s3IWidget* s3FrameWidgetNamed(s3DocWindow* frame, const QString& name);
