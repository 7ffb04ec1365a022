#pragma once

// The input handler of a widget: one object per widget, owned by the widget,
// the one place where the widget's raw input arrives. In the Qt look it is the
// widget's event filter, in the native look a handler node of the widget's
// window. It turns focus changes, keys, mouse buttons, context-menu and
// tool-tip requests and drops into calls on the widget's document window and
// event model, and keeps what the screen logic needs beside the widget: its
// child record, the layout's read-only rules, the item and column last hit,
// the changed mark and the input queued while the window waits for the server.
// The handlers of the widget kinds derive from it and replace single steps.
#include "widget/s3messagehandler.h"

#include <core/s3point.h>
#include <core/s3string.h>

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QRect>

#include <memory>

class QContextMenuEvent;
class QDragMoveEvent;
class QDropEvent;
class QFocusEvent;
class QHelpEvent;
class QKeyEvent;
struct s3ChildInfo;
class s3DragContent;
struct s3TableCell;
class s3DropTarget;
class s3EventModel;
class s3IWidget;
class s3KeyCombination;
class s3NativeMessage;
class s3Pane;
class s3ContextMenu;
struct s3ContextMenuRequest;
class s3RefFontDescriptor;
class s3DocWindow;

class s3InputHandlerBase : public QObject
{
    Q_OBJECT
public:
    // Hands itself to the widget (which owns it from then on), gives it the
    // font and hooks into its input the way the widget's look asks for now.
    // readOnly: the layout's READONLY; readOnlyChange: READONLY_AENDERN, read-only
    // except while the screen is filled as new or as a copy. The child record
    // belongs to the event model and must outlive the handler.
    s3InputHandlerBase(s3IWidget* widget, s3RefFontDescriptor* font = nullptr, bool readOnly = false,
                       bool readOnlyChange = false, s3ChildInfo* childInfo = nullptr);
    // Undoes the hook-up; deleted only by the widget.
    ~s3InputHandlerBase() override;

    s3IWidget* widget() const { return m_IWidget; }

    // --- The virtual operations, in the order the kinds replace them ---
    virtual s3ChildInfo* childInfo() const { return m_childInfo; }
    virtual s3ChildInfo* activeChildInfo() const { return m_childInfo; }
    virtual s3String childName() const;
    // The model of the child record, else that of the widget's window.
    virtual s3EventModel* eventModel() const;
    virtual void setReturnToWindow(bool on) { m_returnToWindow = on; }
    virtual void setRedirFocus(bool on) { m_redirFocus = on; }
    virtual void setPageKeysToWindow(bool on) { m_pageKeysToWindow = on; }
    virtual void setContextMenuName(const s3String& name) { m_contextMenuName = name; }
    // The value text of the widget now and as last accepted.
    virtual s3String text() const { return s3String(); }
    virtual s3String oldText() const { return s3String(); }
    virtual void setItemIndex(int index) { m_itemIndex = index; }
    virtual bool elementRect(QRect& out) const;
    virtual bool leftByTab() const { return m_leftByTab; }
    virtual void setLeftByTab(bool on) { m_leftByTab = on; }
    // Keeps a text while the window's input is queued.
    virtual void queueText(const s3String& text);
    // Opens the standard context menu at the point (widget coordinates) and
    // runs the chosen entry as a context command of the window.
    virtual void showContextMenu(const s3Point& pos);
    virtual void showContextMenuByKeyboard();
    // The kind's request for the standard context menu; the base offers the
    // screen info only.
    virtual void initContextMenu(s3ContextMenu* menu);
    virtual void focusHandler(QFocusEvent* event);
    virtual bool setCursorHandler(const s3NativeMessage& msg);
    virtual bool changed() const { return false; }
    virtual void setChanged() { m_changed = true; }
    // The focus moves on from a read-only widget; enabled exactly when editable.
    virtual void applyReadOnly();
    // With check, a read-only field of a screen that guards its read-only
    // fields may not change.
    virtual bool mayChange(bool check) const;
    // Asked by the drop target in every phase of a drag.
    virtual bool dropAllowed(s3DragContent& content);
    virtual void setRelayToToolTip(bool on) { m_relayToToolTip = on; }
    virtual bool isEditReadOnly() const { return isReadOnly(); }
    virtual bool hasChangedColumnOrder() const { return false; }
    virtual s3MessageResult preHandler(const s3NativeMessage& msg);
    virtual bool toolTipHandler(QHelpEvent* event);
    // Qt keys; true when the key is consumed.
    virtual bool keyPressHandler(QKeyEvent* event);
    virtual bool forwardScrollKey(QKeyEvent* event);
    // Every native message the widget's window routes to its handlers;
    // non-zero when the message is consumed.
    virtual s3MessageResult doHandler(const s3NativeMessage& msg);
    virtual s3MessageResult keyDownHandler(const s3NativeMessage& msg);
    virtual s3MessageResult forwardScrollKeyWin(const s3NativeMessage& msg);
    virtual s3MessageResult sysKeyDownHandler(const s3NativeMessage& msg);
    virtual s3MessageResult charHandler(const s3NativeMessage&) { return 0; }
    // The current value becomes the unchanged one.
    virtual void saveValue() {}
    // Events are on again: queued input is applied, or dropped with discard;
    // true when something was applied.
    virtual bool eventsRestarted(bool) { return false; }
    // After a failed server call.
    virtual void restoreValue() {}
    virtual void reselect() {}
    virtual s3MessageResult mouseButtonHandler(const s3NativeMessage& msg, bool redirected);
    virtual s3MessageResult leftButtonHandler(const s3NativeMessage&) { return 0; }
    virtual s3MessageResult rightButtonHandler(const s3NativeMessage&) { return 0; }
    virtual bool toolTipTextHandler(const s3NativeMessage& msg);
    virtual bool rightButtonUpHandler(const s3NativeMessage& msg);
    virtual bool contextMenuHandler(QContextMenuEvent* event);
    virtual bool contextMenuMessageHandler(const s3NativeMessage& msg);
    // The customisers' block of a database screen's field (scripting-facility
    // switches and viewers), by the context-menu name and the session's
    // permissions; false when it adds no block at all.
    virtual bool addContextCommands(s3ContextMenu* menu, const s3ContextMenuRequest& request);

    // --- The standard context menu ---
    // Adds the request's groups in their fixed order.
    void doInitContextMenu(s3ContextMenu* menu, const s3ContextMenuRequest& request);
    // A submenu with the window menu's "DateiAusfuehren" (or "DateiTabelle")
    // entries after its last separator; true when it added one.
    bool addFileMenuEntries(s3ContextMenu* menu, bool tableMenu, const s3String& title, const s3String& namePrefix);
    void addChildEntry(s3ContextMenu* menu, const s3String& text, const s3ChildInfo* child, const s3String& namePrefix);

    // What the simple controls report; the handlers of their kinds answer, the
    // base takes no click. A push button was clicked by the user, or a check
    // box through the widget interface (the program or its mnemonic).
    virtual void click() {}
    // A check box was clicked by the user (its state already toggled in the Qt look).
    virtual void clicked() {}
    // The user double-clicked the widget's content (an image pane's image);
    // the base hands it to the widget's document window.
    virtual void doubleClicked();

    // --- The drop target's questions (the drop target calls these) ---
    // Whether the drag content of this phase is accepted; by default the
    // window's gate, the read-only rules and the event model decide.
    virtual bool checkDrop(s3DragContent& content);
    // Performs an accepted drop; true when it was taken. The base offers it
    // to the event model.
    virtual bool doDrop(const s3DragContent& content);
    // The drag left the widget: the status hint and the page switching end.
    virtual void dragLeft();
    // The check of a drop for a child record (and a table's cell): false while
    // the window waits, for a read-only widget unless asked to ignore it, else
    // the model's.
    bool checkDrop(const s3ChildInfo* info, bool ignoreReadOnly, s3DragContent& content,
                   const s3TableCell* cell = nullptr);

    // --- Plain operations ---
    const s3String& uniqueId() const;
    s3IWidget* valueOwner() const;
    void setValueOwner(s3IWidget* owner) { m_valueOwner = owner; }
    int itemIndex() const { return m_itemIndex; }
    int columnIndex() const { return m_columnIndex; }
    void setColumnIndex(int index) { m_columnIndex = index; }
    const s3String& contextMenuName() const { return m_contextMenuName; }
    bool hasContextMenu() const { return m_contextMenuName != QLatin1String("NONE"); }
    bool returnToWindow() const { return m_returnToWindow; }
    bool pageKeysToWindow() const { return m_pageKeysToWindow; }
    bool redirFocus() const { return m_redirFocus; }
    bool isChangedMark() const { return m_changed; }
    void clearChangedMark() { m_changed = false; }

    // The run-time read-only flag; the widget is told after each call.
    void setReadOnly(bool readOnly);
    bool isLayoutReadOnly() const;
    bool isReadOnly() const;
    // False without widget, else its window's gate.
    bool eventsOn() const;
    bool isGuiCtlChild() const;
    bool isQueueingInput() const { return m_queueInput; }
    bool hasQueuedText() const { return m_queuedPending; }
    const s3String& queuedText() const { return m_queuedText; }
    void clearQueuedText()
    {
        m_queuedPending = false;
        m_queuedText.clear();
    }

    // Drops: the widget takes drops from now on (and so does its document
    // window); a native widget whose window is made late renews its target.
    void enableDrop();
    void enableDrops() { enableDrop(); }
    void createDropTarget();
    void recreateDropTarget();
    void renewDropTarget() { recreateDropTarget(); }
    s3DropTarget* dropTarget() const { return m_dropTarget.get(); }
    void setCursorShape(const QCursor& cursor) { m_cursor = cursor; }
    const QCursor& cursorShape() const { return m_cursor; }
    bool toolTipText(s3String& text, s3String& title) const;
    static bool windowHasZoomFrame(s3IWidget* widget);

    s3MessageResult mouseButtonDownHandler(const s3NativeMessage& msg);
    s3MessageResult sysCharHandler(const s3KeyCombination& key);
    // A Tab or Backtab for the widget, as if the user pressed it; false for a
    // widget without handler.
    static bool sendTabKey(s3IWidget* widget, bool forward);
    void prepareDrag(s3DragContent* content);
    // Runs a drag of the content from the widget; the drag result (0: not
    // started for a missing or empty content).
    int startDrag(s3DragContent* content);
    void endDragFeedback();

    // --- The gate's calls, made by the document window ---
    void acceptValue();
    void stopInput();
    bool restartInput(bool discard);
    void reselectAndEndQueue();
    void restoreAndEndQueue();
    void reselectOnly() { reselect(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void onCustomContextMenuRequested(const QPoint& pos);
    // Applies the widget's configured font (deferred for a hidden native window).
    void applyFont();
    // A Page key or Return that the widget keeps from its window (Qt look).
    bool keepsKey(const QKeyEvent* event) const;

    s3IWidget* m_IWidget;
    bool m_changed = false;
    bool m_queueInput = false;
    bool m_redirFocus = true;
    bool m_pageKeysToWindow = true;
    bool m_returnToWindow = true;
    std::unique_ptr<s3DropTarget> m_dropTarget;
    bool m_queuedPending = false;
    s3String m_queuedText;
    s3String m_contextMenuName;
    bool m_contextMenuBusy = false;
    bool m_relayToToolTip = true;
    s3ChildInfo* m_childInfo;
    mutable s3String m_uniqueId;
    bool m_readOnly;
    bool m_readOnlyChange;
    bool m_runTimeReadOnly = false;
    s3IWidget* m_valueOwner = nullptr;
    int m_itemIndex = -1;
    int m_columnIndex = -1;
    bool m_leftByTab = false;
    bool m_fontPending = false;
    QCursor m_cursor;

private:
    bool m_nativeHook = false;
};

// The input handler of panes: the pane's own child record is its record.
class s3InputHandlerPane : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerPane(s3Pane* pane, s3RefFontDescriptor* font, bool readOnly, bool readOnlyChange);
    explicit s3InputHandlerPane(s3Pane* pane);
    ~s3InputHandlerPane() override;
};

// The input handler of every document window: focus changes of the frame
// itself are not reported to the frame, and a drop on the frame asks no child.
class s3InputHandlerDocWindow : public s3InputHandlerBase
{
    Q_OBJECT
public:
    s3InputHandlerDocWindow(s3DocWindow* window, s3ChildInfo* childInfo);
    ~s3InputHandlerDocWindow() override;
    bool dropAllowed(s3DragContent& content) override;
};

// The widget's handler and what it knows; null or empty for a null widget or
// one without handler.
s3InputHandlerBase* s3GetInputHandler(const s3IWidget* widget);
s3EventModel* s3GetInputHandlerEventModel(const s3IWidget* widget);
s3ChildInfo* s3GetChildInfo(const s3IWidget* widget);
s3ChildInfo* s3GetActiveChildInfo(const s3IWidget* widget);
// The event model of the widget's document window.
s3EventModel* s3GetEventModelOfWidget(s3IWidget* widget);

// A standard edit action of the menus ("EditCut" ... "EditRedo") on the
// widget's edit target; false when the name is none of them, the target does
// not take the operation now, or there is no widget: the menu event then goes
// on to the controller.
bool s3PerformEditAction(s3IWidget* widget, const s3String& actionName);
