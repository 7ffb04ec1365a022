#pragma once

// The input handler of a widget: one object per widget, owned by the widget.
// It sees the widget's native messages (native look) or Qt events (Qt look)
// and decides what user input and drops mean. This base holds what every
// handler does for the widget layer: the hook-up in both looks, the
// read-only state, its unique id, and taking and starting drags. Handler
// classes of the widget kinds derive from it.
#include "widget/s3messagehandler.h"

#include <core/s3string.h>

#include <QObject>
#include <QPoint>

#include <memory>

class s3DragContent;
class s3DropTarget;
class s3IWidget;
class s3NativeMessage;
class s3RefFontDescriptor;

class s3InputHandlerBase : public QObject
{
    Q_OBJECT
public:
    // Hands itself to the widget (which owns it from then on) and hooks into
    // its input the way the widget's mode asks for now: one handler node for
    // every routed message of a native window, or an event filter on the Qt
    // widget (with its own context menu and no drops of Qt's own).
    // readOnly: the layout makes the field read-only; readOnlyAendern: only
    // outside the screen's edit modes 1 and 2.
    s3InputHandlerBase(s3IWidget* widget, s3RefFontDescriptor* font = nullptr, bool readOnly = false,
                       bool readOnlyAendern = false, int kind = 0);
    // Undoes the hook-up; deleted only by the widget.
    ~s3InputHandlerBase() override;

    s3IWidget* widget() const { return m_widget; }
    int kind() const { return m_kind; }

    // Every native message the widget's window routes to its handlers; non-zero
    // when the message is answered here.
    virtual s3MessageResult doHandler(const s3NativeMessage& msg);

    // What the simple controls report; the handlers of their kinds answer, the
    // base takes nothing. A push button was clicked by the user, or a check
    // box through the widget interface (the program or its mnemonic).
    virtual void click() {}
    // A check box was clicked by the user (its state already toggled in the Qt look).
    virtual void clicked() {}
    // The user double-clicked the widget's content (an image pane's image).
    virtual void doubleClicked() {}

    // The run-time read-only flag; the widget is told after each call.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // Made on first use; a drag from this widget carries it.
    const s3String& uniqueId() const;

    // Drops: the widget takes drops from now on (and so does its document
    // window); a native widget whose window is made late renews its target.
    void enableDrops();
    void renewDropTarget();
    s3DropTarget* dropTarget() const { return m_dropTarget.get(); }
    // Whether the drop target's content (phase 2 entered, 3 moved, 4 dropped,
    // with the position) is accepted. The base takes nothing.
    virtual bool checkDrop(s3DragContent& content);
    // Performs an accepted drop.
    virtual void doDrop(const s3DragContent& content);
    // The drag left the widget: hints and marks of checkDrop go.
    virtual void dragLeft();
    // Runs a drag of the content from the widget; the drag result (0: not
    // started for a missing or empty content).
    int startDrag(s3DragContent* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The Qt look's context-menu request at a widget position.
    virtual void contextMenu(const QPoint& pos);

private:
    s3IWidget* m_widget;
    int m_kind;
    bool m_layoutReadOnly;
    bool m_readOnlyAendern;
    bool m_readOnly = false;
    bool m_nativeHook = false;
    mutable s3String m_uniqueId;
    std::unique_ptr<s3DropTarget> m_dropTarget;
};

// The widget's input handler; null for a null widget or one without handler.
s3InputHandlerBase* s3GetInputHandler(const s3IWidget* widget);

// A standard edit action of the menus ("EditCut" ... "EditRedo") on the
// widget's edit target; false when the name is none of them, the target does
// not take the operation now, or there is no widget: the menu event then goes
// on to the controller.
bool s3PerformEditAction(s3IWidget* widget, const s3String& actionName);
