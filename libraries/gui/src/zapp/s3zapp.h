#pragma once

// The road of a native message: the window procedures of the system's own
// classes find the zWindow of a handle, record the message and dispatch it to
// the window's operations, its handler nodes and its default procedure.
#include "system.h"

#include <platform/qtwindow.h>

#include <QHash>
#include <QList>

class zWindow;

class s3WindowMap
{
public:
    // The window keeps its zWindow itself too (SetWindowObject): a message
    // finds it by the handle's own record, without hashing.
    void insert(HWND hwnd, zWindow* window)
    {
        if (hwnd) {
            m_map.insert(hwnd, window);
            SetWindowObject(hwnd, window);
            ++m_changes;
            m_lastHwnd = nullptr;
        }
    }
    void remove(HWND hwnd)
    {
        m_map.remove(hwnd);
        SetWindowObject(hwnd, nullptr);
        SetPlacementProc(hwnd, nullptr, nullptr);
        ++m_changes;
        m_lastHwnd = nullptr;
    }
    // Counts inserts and removals: an unchanged count is an unchanged map.
    quint64 changes() const { return m_changes; }
    // A message asks for its window several times on its way: the last
    // answer is kept until the map changes.
    zWindow* get(HWND hwnd) const
    {
        if (hwnd && hwnd == m_lastHwnd)
            return m_lastWindow;
        auto* window = static_cast<zWindow*>(WindowObject(hwnd));
        if (window) {
            m_lastHwnd = hwnd;
            m_lastWindow = window;
        }
        return window;
    }
    int size() const { return m_map.size(); }
    // Times the three lookup forms (test flag 400).
    void testPerformance(HWND hwnd) const;

private:
    QHash<HWND, zWindow*> m_map;
    quint64 m_changes = 0;
    mutable HWND m_lastHwnd = nullptr;
    mutable zWindow* m_lastWindow = nullptr;
};

extern s3WindowMap zWindowMap;

zWindow* zWindowMapGet(HWND hwnd);
bool zWindowMapContains(HWND hwnd, zWindow* window);
#define ZWINDOWMAPGET(h) zWindowMap.get(h)

LRESULT zAppWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT zGenericWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CtrlWndProcStatic(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CtrlWndProcEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CtrlWndProcButton(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CtrlWndProcComboBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CtrlWndProcListBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A stock edit field, label or button hears its placement without the
// questions and procedures that answer it with nothing (SetPlacementProc);
// any other procedure put in, or a handler of WM_NCCALCSIZE, ends it.
void zTakePlacementDirectly(HWND hwnd);

LRESULT zAppWndProcBase(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC defWndProc);
LRESULT CtrlWndProcBase(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC defCtrlProc);
LRESULT zAppDispatch(const s3NativeMessage& msg, zWindow* window);
LRESULT s3DoHandler(const s3NativeMessage& msg, zWindow* window);
LRESULT doCommandHandler(const s3NativeMessage& msg, zWindow* window);
LRESULT doCtlColorHandler(const s3NativeMessage& msg, zWindow* window);

// The recent messages of native windows, for error reports. Keyboard messages
// are kept without their key and character values, so typed text (passwords
// too) never reaches a report.
QList<s3NativeMessage> s3RecentWindowMessages();
