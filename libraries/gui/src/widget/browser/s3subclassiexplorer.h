#pragma once

// The HTML control draws its page in native windows of its own ("Internet
// Explorer_Server" below "Shell DocObject View" below "Shell Embedding"),
// which the widget layer does not know. Their window procedure is replaced so
// that focus and keys inside the page reach the host window like those of any
// other control, and the control may translate its keyboard accelerators
// before a message is dispatched. A map that ends gives every window it still
// holds its old procedure back, so no window is left calling into it.
#include <core/s3string.h>

#include <platform/winuser.h>

#include <unordered_map>

class s3BrowserContainer;

class s3SubClassWndProcMap
{
public:
    s3SubClassWndProcMap(WNDPROC newProc, const s3String& name, int traceFlag);
    virtual ~s3SubClassWndProcMap();

    // Subclasses the window once; nothing for null or a window already held.
    void subClassAndInsert(HWND hwnd, void* userData);
    // Forgets the window (it is going); its procedure stays as it is.
    bool remove(HWND hwnd);
    bool contains(HWND hwnd) const { return m_windows.count(hwnd) != 0; }
    // The window's old procedure and user data; null for both when not held.
    bool lookup(HWND hwnd, WNDPROC* oldProc, void** userData) const;
    int size() const { return int(m_windows.size()); }

private:
    struct Record
    {
        WNDPROC oldProc = nullptr;
        void* userData = nullptr;
    };
    void trace(const s3String& where, const s3String& text) const;

    std::unordered_map<HWND, Record> m_windows;
    WNDPROC m_newProc;
    s3String m_name;
    int m_traceFlag;
};

// The program's one map of page windows (procedure CtrlWndProcIExplorer,
// name "IExplorer", trace flag 260); made on first use, ended with the
// application.
s3SubClassWndProcMap* s3IExplorerSubClassMap();

// Subclasses the page windows below the host (the top page and its frames);
// answers how many page windows it found.
int SubClassIExplorer(s3BrowserContainer* host);
// Subclasses the page window below a "Shell Embedding" window; null when none.
HWND s3SubClassIEServerOf(s3BrowserContainer* host, HWND embedding);
LRESULT CtrlWndProcIExplorer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Offers a message for a page window to its control before dispatch; true
// when it is used up.
bool TranslateBrowserAccelerator(const MSG* msg);

// Registers (once) the window classes an HTML control makes its page of; the
// page's own window hands keys, characters and the mouse on to the Qt widget
// that shows the page inside it.
void s3RegisterIExplorerWindowClasses();
