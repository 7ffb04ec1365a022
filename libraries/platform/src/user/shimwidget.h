#pragma once

// The widget that shows one window: it paints through WM_ERASEBKGND and
// WM_PAINT, and turns Qt's input, focus, size and close events into the
// window's messages in the order Windows sends them.
#include "user/window.h"

#include <QPointer>
#include <QWidget>

namespace w32 {

class ShimWidget : public QWidget
{
    Q_OBJECT
public:
    ShimWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
    ~ShimWidget() override;

    HWND hwnd() const { return m_hwnd; }
    // The window is gone: the widget only waits for its deletion.
    void detach() { m_hwnd = nullptr; }
    // Set while the window manager itself moves or sizes the widget.
    bool applyingGeometry = false;
    // Asks for the widget's private data ahead of a placement that reads it.
    void prefetchPrivate() const
    {
        const char* d = reinterpret_cast<const char*>(d_ptr.data());
        for (int line = 0; line < 4; ++line)
            __builtin_prefetch(d + 64 * line);
    }

    // Input translation of an event that a control (or this widget) received;
    // true when the event must not reach the Qt widget.
    bool translate(QWidget* receiver, QEvent* event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool translateMouse(QWidget* receiver, QMouseEvent* event);
    bool translateKey(QWidget* receiver, QKeyEvent* event);
    bool insideControl(const QPoint& pos) const;
    void mouseOnWindow(QMouseEvent* event);
    void dragOverWaitingControl(QEvent* event);
    void reportGeometryChange(const QRect& before);

    HWND m_hwnd;
    // A control its window made on a press (it waits until it is needed):
    // the rest of that press still comes here and goes on to it.
    QPointer<QWidget> m_pressedControl;
};

// Focus bookkeeping shared by SetFocus and Qt's focus events.
void qtFocusIn(HWND hwnd);
void qtFocusOut(HWND hwnd);
// While one lives, Qt's own focus moves (a popup that opens) move no window's
// focus: Windows keeps it where it is.
class QtFocusIgnored
{
public:
    QtFocusIgnored();
    ~QtFocusIgnored();
    QtFocusIgnored(const QtFocusIgnored&) = delete;
    QtFocusIgnored& operator=(const QtFocusIgnored&) = delete;
};
void noteMessageTime(unsigned long timestamp, const QPoint& globalPos);
// The keys and buttons held as the input message being sent has them: while
// one lives, GetKeyState answers from it, as Windows answers from the state
// of the message in hand.
class InputState
{
public:
    InputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

private:
    Qt::KeyboardModifiers m_outerModifiers;
    Qt::MouseButtons m_outerButtons;
    bool m_outerSet;
};
void noteCursorWidget(QWidget* widget);

} // namespace w32
