#pragma once

// The document window of the native look: the same window, gate, focus and
// modality, on a native frame window of class "AppFrameCL". It handles the
// frame's own messages (menu commands, menu help in the status line, the
// system menu while the window waits, minimising, activation) and comes to
// the front the native way.
#include "frame/s3docwindow.h"

class s3ToolTipWin;

class s3DocWindowWin : public s3DocWindow
{
    Q_OBJECT
public:
    s3DocWindowWin(const QRect& geometry, const s3String& title, Qt::WindowFlags flags, const s3AutoValue& kind);
    // A frame bound to the model at once (the model may be null).
    explicit s3DocWindowWin(s3EventModel* model, Kind kind = NormalWindow, int subWindowNumber = 0);
    ~s3DocWindowWin() override;

    s3DocWindowWin* toDocWindowWin() override { return this; }

    // False when the native frame could not be made: the window shows nothing
    // and its screen must not wait for it.
    bool isCreated() const { return winId() != 0; }

    bool setForegroundWindow(bool force) override;
    bool executeStashAndUnstash() override;
    // The window on the screen shows the cursor (the model's wait cursor);
    // the arrow is no cursor of its own.
    void setCursor(const QCursor& cursor) override;
    // The frame's messages: whatever the frame's handlers left.
    LRESULT defaultProc(const s3NativeMessage& msg) override;
    // WM_ACTIVATE: popups of the Qt side close; then the window's activation.
    void activate(const s3NativeMessage& msg);
    // Runs the window menu's action of a native menu item id.
    bool triggerMenuCommand(int id);
    // WM_MENUSELECT: the highlighted item's help in status item 0.
    void showMenuHelp(const s3NativeMessage& msg);
    using s3DocWindow::activate;

    // The one tool-tip window of the window's native widgets, made on first
    // need; null until then.
    s3ToolTipWin* toolTipWindow() const { return m_toolTipWin; }
    // A native widget's mouse message for its tip: a move registers the widget
    // first, a move over the non-client area takes a hidden tip's tool away.
    void relayToolTipMessage(s3IWidget* widget, const s3NativeMessage& msg);
    // Registers the widget as its own tool; its text is asked for when shown.
    bool addToolTipTool(s3IWidget* widget);

private:
    void finishNative(const QRect& geometry);

    s3ToolTipWin* m_toolTipWin = nullptr;
};
