#pragma once

// One native window of the system's own window layer: handle, cached style,
// geometry cache, title, colours and the handlers that see its messages.
#include "gdi/s3palette.h"
#include "system.h"
#include "widget/s3messagehandler.h"

#include <core/s3string.h>

#include <platform/winuser.h>

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class s3Font;
class s3IWidget;
class QWidget;

// A handler's identity: receiver and member function, compared for removal.
using zHandlerKey = s3MessageHandlerKey;

template <class R>
zHandlerKey zMakeHandlerKey(const R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
{
    return s3MakeHandlerKey(receiver, member);
}

class zWindow;

class zNotifyNode
{
public:
    using Handler = std::function<LRESULT(const s3NativeMessage&)>;
    zNotifyNode(UINT message, const zHandlerKey& key, Handler handler)
        : m_message(message), m_key(key), m_handler(std::move(handler))
    {
    }
    virtual ~zNotifyNode() = default;

    virtual bool matches(const s3NativeMessage& msg) const { return msg.message == m_message; }
    bool isHandler(const zHandlerKey& key) const { return m_key == key; }
    LRESULT call(const s3NativeMessage& msg) const { return m_handler(msg); }

    UINT m_message;
    zHandlerKey m_key;
    Handler m_handler;
    // A node a window puts on its parent answers the messages about that
    // window only (its WM_DRAWITEM, WM_NOTIFY, WM_CTLCOLOR*): those about its
    // siblings pass it by uncalled.
    const zWindow* m_about = nullptr;
    bool isAboutOther(const s3NativeMessage& msg) const;
};

class zCtrlNotifyNode : public zNotifyNode
{
public:
    zCtrlNotifyNode(HWND ctrl, WORD code, const zHandlerKey& key, Handler handler)
        : zNotifyNode(WM_COMMAND, key, std::move(handler)), m_ctrlHWnd(ctrl), m_code(code)
    {
    }
    bool matches(const s3NativeMessage& msg) const override
    {
        return zNotifyNode::matches(msg) && reinterpret_cast<HWND>(msg.lParam) == m_ctrlHWnd && HIWORD(msg.wParam) == m_code;
    }

    HWND m_ctrlHWnd;
    WORD m_code;
};

using zNotifyList = QList<std::shared_ptr<zNotifyNode>>;

class zWindow
{
public:
    zWindow();
    virtual ~zWindow();
    zWindow(const zWindow&) = delete;
    zWindow& operator=(const zWindow&) = delete;

    virtual bool close() { return false; }
    // A child window's place comes with its WM_WINDOWPOSCHANGED and holds
    // through the WM_MOVE and WM_SIZE that follow it; other windows ask again.
    virtual void onSize(const s3NativeMessage&) { forgetUnreportedGeometry(); }
    virtual void onMove(const s3NativeMessage&) { forgetUnreportedGeometry(); }
    virtual void focusChanged(bool) {}
    // The focus arrives or leaves (WM_SETFOCUS, WM_KILLFOCUS), told before
    // any handler sees the message.
    virtual void focusFlagChanged(bool) {}
    virtual LRESULT paintBackground(const s3NativeMessage& msg);
    virtual LRESULT defaultProc(const s3NativeMessage& msg);
    virtual bool hasFocus() const;
    virtual void setVisible(bool visible) { showWindow(visible ? SW_SHOW : SW_HIDE); }
    virtual void showNormal() { showWindow(SW_SHOWNORMAL); }
    virtual void showMinimized() { showWindow(SW_SHOWMINNOACTIVE); }
    virtual void showMaximized() { showWindow(SW_SHOWMAXIMIZED); }
    virtual s3IWidget* parentIWidget() const { return nullptr; }

    // Creation and destruction.
    void createWindow(const s3String& className, s3IWidget* fallbackParent, const s3String& title, DWORD exStyle);
    void destroyWindow();
    HWND winHWnd() const { return m_hWnd; }
    static DWORD styleFromWindowFlags(Qt::WindowFlags flags);
    void setWindowFlags(Qt::WindowFlags flags);
    // The parent window of a window that is no widget's native half (a pure
    // native tree): used when parentIWidget gives none.
    void setNativeParent(zWindow* parent) { m_nativeParent = parent; }
    zWindow* nativeParent() const { return m_nativeParent; }

    // Handlers.
    template <class R>
    void addHandler(R* receiver, LRESULT (R::*member)(const s3NativeMessage&), UINT message)
    {
        addNode(std::make_shared<zNotifyNode>(message, zMakeHandlerKey(receiver, member),
                                              [receiver, member](const s3NativeMessage& m) { return (receiver->*member)(m); }));
    }
    template <class R>
    void removeHandler(R* receiver, LRESULT (R::*member)(const s3NativeMessage&), UINT message)
    {
        removeNode(message, zMakeHandlerKey(receiver, member));
    }
    template <class R>
    void addMouseDownHandler(R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
    {
        addHandler(receiver, member, WM_LBUTTONDOWN);
        addHandler(receiver, member, WM_RBUTTONDOWN);
    }
    template <class R>
    void removeMouseDownHandler(R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
    {
        removeHandler(receiver, member, WM_LBUTTONDOWN);
        removeHandler(receiver, member, WM_RBUTTONDOWN);
    }
    template <class R>
    void addParentHandler(R* receiver, LRESULT (R::*member)(const s3NativeMessage&), UINT message)
    {
        zWindow* p = parentWindow();
        if (!p)
            return;
        auto node = std::make_shared<zNotifyNode>(message, zMakeHandlerKey(receiver, member),
                                                  [receiver, member](const s3NativeMessage& m) { return (receiver->*member)(m); });
        node->m_about = receiver;
        p->addNode(std::move(node));
    }
    template <class R>
    void removeParentHandler(R* receiver, LRESULT (R::*member)(const s3NativeMessage&), UINT message)
    {
        if (zWindow* p = parentWindow())
            p->removeHandler(receiver, member, message);
    }
    template <class R>
    void registerDrawItem(R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
    {
        addParentHandler(receiver, member, WM_DRAWITEM);
    }
    template <class R>
    void unregisterDrawItem(R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
    {
        removeParentHandler(receiver, member, WM_DRAWITEM);
    }
    void addNode(std::shared_ptr<zNotifyNode> node);
    void removeNode(UINT message, const zHandlerKey& key);
    const zNotifyList& handlerList() const { return m_msgHandlerList; }
    zNotifyList& ctrlNotifyList() { return m_ctrlNotifyList; }
    // How many notification nodes this control keeps in its parent's list:
    // a dying window without any spares the parent's list a search.
    int notifyNodesAtParent() const { return m_notifyNodesAtParent; }
    void countNotifyNodeAtParent(int delta) { m_notifyNodesAtParent = qMax(0, m_notifyNodesAtParent + delta); }
    // The routed-message set: messages that can reach handler nodes.
    static bool isRoutedMessage(UINT message);

    // State.
    void setEnabled(bool enabled);
    bool isHidden() const { return !(m_style & WS_VISIBLE); }
    bool isVisible() const;
    bool isMinimized() const;
    bool isMaximized() const;
    void setFocus();

    // Geometry.
    // The dispatch hands on the place a WM_WINDOWPOSCHANGED reports, before
    // any handler sees the message.
    void positionChanged(const WINDOWPOS& pos);
    // Whether the cached place is the one the last report gave, and the size
    // the window had before that report.
    bool geometryReported() const { return m_geometryReported && !m_geometryPending; }
    QSize sizeBeforeReport() const { return m_sizeBeforeReport; }
    QRect geometry() const;
    QRect frameGeometry() const;
    void setGeometry(const QRect& rect);
    void setGeometryNow(const QRect& rect);
    void resize(const QSize& size);
    void move(const QPoint& pos);
    QSize sizeHint() const { return QSize(0, 0); }
    QSize minimumSize() const { return m_minimumSize; }
    void setMinimumSize(const QSize& size) { m_minimumSize = size; }

    // Text and font.
    s3String windowTitle() const { return m_title; }
    void setWindowTitle(const s3String& title);
    void setText(const s3String& text) { setWindowTitle(text); }
    s3String text() const;
    void setFont(const s3Font& font);

    // Colours.
    QColor backgroundColor() const;
    QColor foregroundColor() const;
    void setBackgroundColor(const QColor& color);
    void setForegroundColor(const QColor& color);
    const s3Palette& palette() const { return m_palette; }

    // Redraw.
    void update();
    void update(const QRect& rect);
    void updateWindow();

    // Style.
    void applyStyle();
    DWORD style() const { return m_style; }
    void setStyle(DWORD style) { m_style = style; }
    DWORD windowStyle() const { return DWORD(windowLong(GWL_STYLE)); }
    void setWindowStyle(DWORD style) { setWindowLong(GWL_STYLE, LONG_PTR(style)); }
    void changeStyle(DWORD bits, bool on);
    DWORD windowExStyle() const { return DWORD(windowLong(GWL_EXSTYLE)); }
    void setWindowExStyle(DWORD style) { setWindowLong(GWL_EXSTYLE, LONG_PTR(style)); }
    void changeExStyle(DWORD bits, bool on);
    LONG_PTR windowLong(int index) const;
    LONG_PTR setWindowLong(int index, LONG_PTR value);
    void frameChanged();

    // Messages.
    LRESULT sendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT sendMessageEx(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return sendMessage(message, wParam, lParam); }

    // Casts.
    s3IWidget* asWidget();
    QWidget* asQWidget();
    static zWindow* fromWidget(s3IWidget* widget);

    // The dispatch tells the window that its handle died (WM_NCDESTROY).
    void handleDestroyed();
    // How many reports of its place the window has heard (WM_WINDOWPOSCHANGED).
    quint64 positionReports() const { return m_positionReports; }
    // The default procedure of a subclassed window or superclassed class.
    WNDPROC defWndProc() const { return m_defWndProc; }
    void setDefWndProc(WNDPROC proc)
    {
        m_defWndProc = proc;
        m_placementEndsHere = false;
    }
    // Whether the WM_MOVE and WM_SIZE of a report to the window's placement
    // procedure end with onMove and onSize: its class vouches that its
    // defaultProc passes them to its class procedure, which answers them with
    // nothing, and no other procedure was put under it since.
    bool placementEndsHere() const { return m_placementEndsHere; }

protected:
    void showWindow(int command);
    void forgetGeometry()
    {
        m_geometry = QRect();
        m_geometryPending = false;
        m_geometryReported = false;
        ++m_geometryForgets;
    }
    void forgetUnreportedGeometry()
    {
        if (!geometryReported())
            forgetGeometry();
    }
    // SetWindowPos on the window, after which the cached geometry holds only
    // when the window asked for it after its last move or size message of
    // this very call (onSize does): that is where the move left it.
    void placeWindow(int x, int y, int width, int height, UINT flags);
    zWindow* parentWindow() const;
    HWND parentHandle(s3IWidget* fallbackParent) const;

    zNotifyList m_msgHandlerList;
    zNotifyList m_ctrlNotifyList;
    int m_notifyNodesAtParent = 0;
    WNDPROC m_defWndProc = nullptr;
    HWND m_hWnd = nullptr;
    DWORD m_style = WS_CLIPCHILDREN;
    QRect m_geometry;
    QSize m_minimumSize{0, 0};
    s3String m_title;
    s3Palette m_palette;
    bool m_geometryPending = true;
    // Counts forgetGeometry; m_geometryReadAt is the count when m_geometry
    // was last read from the window.
    quint64 m_geometryForgets = 0;
    quint64 m_geometryReadAt = 0;
    // Counts the reports of WM_WINDOWPOSCHANGED; m_geometryReported holds
    // while m_geometry is the last report's rectangle.
    quint64 m_positionReports = 0;
    bool m_geometryReported = false;
    // Set by a class whose defaultProc nobody can override (placementEndsHere).
    bool m_placementEndsHere = false;
    QSize m_sizeBeforeReport;
    HFONT m_font = nullptr;
    zWindow* m_nativeParent = nullptr;
};

// While one lives, the places given to shown child windows are gathered and
// made together when it ends (BeginDeferWindowPos ... EndDeferWindowPos):
// each window hears its messages once, after all have moved. Scopes nest; a
// window placed inside one reports its new place when the batch ends.
class zDeferredPlacement
{
public:
    // addedFlags join every deferred placement's flags: a layout that decides
    // the places itself asks no window first (SWP_NOSENDCHANGING).
    explicit zDeferredPlacement(UINT addedFlags = 0);
    ~zDeferredPlacement();
    zDeferredPlacement(const zDeferredPlacement&) = delete;
    zDeferredPlacement& operator=(const zDeferredPlacement&) = delete;

    // The scope in force, or null.
    static zDeferredPlacement* current();
    // False when the placement could not be deferred: then it is made at once.
    bool defer(HWND hwnd, int x, int y, int width, int height, UINT flags);

private:
    HDWP m_batch = nullptr;
    UINT m_addedFlags;
    zDeferredPlacement* m_outer;
};

s3String s3GetWindowText(HWND hwnd);
