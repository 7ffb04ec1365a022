#pragma once

// What the system control procedures share: the state record that holds the
// Qt control, and the handling of messages every control answers alike.
#include "user/window.h"

#include <QPointer>
#include <QWidget>

#include <type_traits>
#include <typeinfo>

namespace w32 {

struct Control : ControlState
{
    QPointer<QWidget> qt;
    HFONT font = nullptr;
    int silent = 0;           // changes made by messages, not by the user
    bool focusOnClick = true; // the left button takes the focus (not static texts and group boxes)
    UINT ctlColor = 0;        // the colour question asked at the last paint, 0 before the first
    bool askSelf = false;     // ... of the control itself (a combo box for its parts)
    bool asking = false;
    QWidget* widget() const override { return qt.data(); }
    Control* asControl() override { return this; }
    void redrawRequested(HWND hwnd) override;
};

// The placement messages of a move: the system controls leave them to the
// default procedure, so they go there before any state is looked up (a grid
// pass sends a few for every field it moves).
inline bool isPlacementMessage(UINT message)
{
    return message == WM_MOVE || message == WM_NCCALCSIZE || message == WM_WINDOWPOSCHANGING ||
           message == WM_WINDOWPOSCHANGED;
}

// Where a control leaves a placement message: WM_MOVE and WM_SIZE ask
// nothing of the default procedure, so they are answered here.
inline LRESULT placementDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_MOVE || message == WM_SIZE ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
}

// Every message a control procedure handles asks for its state: the state's
// own type is recognised first, which costs no walk through the class tree.
template <class T>
T* controlOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    ControlState* state = rec ? rec->control.get() : nullptr;
    if (!state)
        return nullptr;
    if constexpr (std::is_same_v<T, Control>)
        return state->asControl();
    if (typeid(*state) == typeid(T))
        return static_cast<T*>(state);
    return dynamic_cast<T*>(state);
}

// Installs a control state with its Qt widget in the window.
void installControl(HWND hwnd, std::unique_ptr<Control> state, QWidget* widget);
// Gives the window's control state its Qt widget, made at creation or once
// needed: the widget takes the state's font, its place over the window and
// the window's enabling.
void adoptQtControl(HWND hwnd, Control& state, QWidget* widget);

// The paint of a control that draws itself: BeginPaint on construction,
// EndPaint on every way out. `record()` is null when the window has no
// widget to paint on.
class ControlPaint
{
public:
    explicit ControlPaint(HWND hwnd) : m_hwnd(hwnd), m_dc(BeginPaint(hwnd, &m_ps)) {}
    ~ControlPaint() { EndPaint(m_hwnd, &m_ps); }
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    HDC dc() const { return m_dc; }
    WindowRecord* record() const
    {
        WindowRecord* rec = find(m_hwnd);
        return rec && rec->widget ? rec : nullptr;
    }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc;
};

// The colours a control's parent (with askSelf, the control itself) answers
// to the colour question (a WM_CTLCOLOR* message): the text colour it left
// on the context, and its brush's colour (invalid for none or a null brush).
struct CtlColors
{
    QColor text;
    QColor back;
};
CtlColors askCtlColor(HWND hwnd, UINT message, bool askSelf = false);
// Puts a colour answer into a palette's active and inactive groups, in the
// roles a control shows it with (a button's fewer than others').
void putCtlColors(QPalette& palette, const CtlColors& colors, bool button);

// Messages that every system control treats alike (fonts, enabling, input
// pass-through, painting with the parent's colours). True when handled.
bool commonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT ctlColor, LRESULT& result);

// The text of a control message's string argument.
inline QString stringArg(LPARAM lParam)
{
    return textOf(reinterpret_cast<LPCWSTR>(lParam));
}

// Windows' list search: from after `start`, wrapping, case-insensitive; a
// prefix match unless `exact`.
int findString(const QStringList& items, int start, const QString& text, bool exact);

} // namespace w32
