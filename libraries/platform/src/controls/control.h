#pragma once

// What the system control procedures share: the state record that holds the
// Qt control, and the handling of messages every control answers alike.
#include "user/window.h"

#include <QPointer>
#include <QWidget>

namespace w32 {

struct Control : ControlState {
    QPointer<QWidget> qt;
    HFONT font = nullptr;
    int silent = 0; // changes made by messages, not by the user
    bool focusOnClick = true; // the left button takes the focus (not static texts and group boxes)
    UINT ctlColor = 0;        // the colour question asked at the last paint, 0 before the first
    bool askSelf = false;     // ... of the control itself (a combo box for its parts)
    bool asking = false;
    QWidget* widget() const override { return qt.data(); }
    void redrawRequested(HWND hwnd) override;
};

template <class T>
T* controlOf(HWND hwnd)
{
    WindowRecord* rec = find(hwnd);
    return rec && rec->control ? dynamic_cast<T*>(rec->control.get()) : nullptr;
}

// Installs a control state with its Qt widget in the window.
void installControl(HWND hwnd, std::unique_ptr<Control> state, QWidget* widget);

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
