/*
 * Creates the native controls and turns their methods into window messages. Kinds 1 to 5 get a
 * class of their own, registered on first use as a copy of a system class with another procedure,
 * while the system's procedure is kept as the default one. A generic control looks up its class in
 * the route table instead and has its procedure exchanged after creation. Notifications take the
 * way over the parent: a control puts a node into the list of its parent zWindow, so it needs its
 * own handle first.
 */
#include "zapp/zcontrol.h"

#include "widget/s3iwidget.h"
#include "zapp/s3zapp.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>

#include <QAbstractButton>
#include <QHash>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// The saved procedure does two jobs: it is the system's original, and being non-null it marks the
// class as registered.
struct OwnClass
{
    const char* name;
    WNDPROC proc;
    WNDPROC saved;
};

// The order is fixed by the kind numbers: kind 1 is at index 0, kind 5 at index 4. An entry moved
// here would give the constructors' m_kind values another class.
OwnClass g_ownClasses[] = {
    {"zStatic", CtrlWndProcStatic, nullptr},
    {"zEdit", CtrlWndProcEdit, nullptr},
    {"zButton", CtrlWndProcButton, nullptr},
    {"zComboBox", CtrlWndProcComboBox, nullptr},
    {"zListBox", CtrlWndProcListBox, nullptr},
};

bool g_use3DLook = false;

// The map holds shared pointers, so the raw route pointers handed out stay valid when the hash
// grows and moves its entries.
QHash<s3String, std::shared_ptr<s3ControlClassRoute>>& routes()
{
    static QHash<s3String, std::shared_ptr<s3ControlClassRoute>> map;
    return map;
}

} // namespace

bool zControl::use3DLook()
{
    return g_use3DLook;
}

// Changes the flag alone: existing controls keep their edges, since it is read in create and in
// setBorder.
void zControl::setUse3DLook(bool on)
{
    g_use3DLook = on;
}

// With the 3D look the flat border is exchanged for a sunken edge, so that the control does not
// show both; m_style itself loses WS_BORDER. The class name is fetched before the window is made
// because that call registers the class if needed and supplies the default procedure.
void zControl::create()
{
    DWORD exStyle = WS_EX_NOPARENTNOTIFY;
    if ((m_style & WS_BORDER) && use3DLook()) {
        exStyle |= WS_EX_CLIENTEDGE;
        m_style &= ~WS_BORDER;
    }
    const s3String cls = s3GetControlClassName(m_kind, &m_defWndProc);
    createWindow(cls, nullptr, windowTitle(), exStyle);
}

// Without a handle the request is dropped silently, so handlers have to be set up after create.
// The node is put in front of the parent's list, and the count raised here is lowered again by
// removeNotifyNode.
void zControl::setupNotifyNode(WORD code, const zHandlerKey& key, zNotifyNode::Handler handler)
{
    if (!m_hWnd)
        return;
    zWindow* parent = zWindowMapGet(GetParent(m_hWnd));
    if (!parent) {
        s3TestausProxy::instance()->write(s3String("zControl::setupNotify") + s3String("(..., %1) gescheitert: Parent ist kein zWindow. hWnd = %2")
                                                                                  .arg(QString::number(code), s3String::hex(unsigned(reinterpret_cast<quintptr>(m_hWnd)))));
        return;
    }
    parent->ctrlNotifyList().prepend(std::make_shared<zCtrlNotifyNode>(m_hWnd, code, key, std::move(handler)));
    countNotifyNodeAtParent(1);
}

// Finds the node by a made-up WM_COMMAND of this control with the given code, then by the handler
// key. One call takes out one node, so a handler set up twice has to be removed twice.
void zControl::removeNotifyNode(WORD code, const zHandlerKey& key)
{
    if (!m_hWnd)
        return;
    zWindow* parent = zWindowMapGet(GetParent(m_hWnd));
    if (!parent)
        return;
    const s3NativeMessage probe(GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(m_hWnd));
    // Nodes are put in front, and controls go mostly in the order they came:
    // the node sought is near the back. Equal nodes call the same handler.
    zNotifyList& list = parent->ctrlNotifyList();
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i)->matches(probe) && list.at(i)->isHandler(key)) {
            list.removeAt(i);
            countNotifyNodeAtParent(-1);
            return;
        }
    }
}

void zStaticText::create()
{
    WNDPROC def = nullptr;
    const s3String cls = s3GetControlClassName(1, &def);
    m_defWndProc = def;
    createWindow(cls, nullptr, windowTitle(), WS_EX_NOPARENTNOTIFY);
}

// The node holds a plain pointer to this button, so it must leave the parent's list before the
// button is gone.
zButton::~zButton()
{
    removeNotify(this, &zButton::onClicked, BN_CLICKED);
}

// The base creates the window first: setupNotify needs the handle and its parent.
void zButton::create()
{
    zControl::create();
    setupNotify(this, &zButton::onClicked, BN_CLICKED);
}

// BN_CLICKED is 0, so a click has an empty high word: wParam 0x00000005 passes the test,
// 0x00010005 does not. The cast finds a Qt button when the final class derives from
// QAbstractButton too; otherwise nothing is clicked.
LRESULT zButton::onClicked(const s3NativeMessage& msg)
{
    // A native click becomes a click of the Qt button with all its signals.
    if (msg.isMenuCommand())
        if (auto* button = dynamic_cast<QAbstractButton*>(this))
            button->click();
    return 0;
}

// Before creation the flag just waits in m_style; an existing window has to be told through
// applyStyle.
void zPushButton::setDefault(bool on)
{
    if (on)
        m_style |= BS_DEFPUSHBUTTON;
    else
        m_style &= ~BS_DEFPUSHBUTTON;
    if (m_hWnd)
        applyStyle();
}

// A multi-line edit control breaks lines at CR LF and not at a lone LF, hence the conversion.
void zEditBase::setText(const s3String& text)
{
    setWindowTitle((m_style & ES_MULTILINE) ? text.withCrLf() : text);
}

s3Range zEditBase::selection() const
{
    const LRESULT r = sendMessage(EM_GETSEL);
    return s3Range(int(LOWORD(r)), int(HIWORD(r)));
}

// The edit control gives -1 a special meaning: 0 to -1 selects everything, a start of -1 removes
// the selection. The signed cast carries the -1 through to WPARAM.
void zEditBase::setSelection(const s3Range& range)
{
    sendMessage(EM_SETSEL, WPARAM(INT_PTR(range.first())), LPARAM(range.second()));
}

// The 0 in wParam tells the control that this replacement cannot be undone.
void zEditBase::replaceSelection(const s3String& text)
{
    const std::wstring w = text.toStdWString();
    sendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(w.c_str()));
}

void zEditBase::cut()
{
    // Through the control's own cut, so the cut can be undone.
    sendMessage(WM_CUT);
}

// Plays the Delete key to the control, down and up; unlike cut, this leaves the clipboard alone.
void zEditBase::deleteSelection()
{
    sendMessage(WM_KEYDOWN, VK_DELETE, 0);
    sendMessage(WM_KEYUP, VK_DELETE, 0);
}

int zListBoxBase::addString(const s3String& text)
{
    const std::wstring w = text.toStdWString();
    return int(sendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str())));
}

int zListBoxBase::insertString(const s3String& text, int index)
{
    const std::wstring w = text.toStdWString();
    return int(sendMessage(LB_INSERTSTRING, WPARAM(INT_PTR(index)), reinterpret_cast<LPARAM>(w.c_str())));
}

// Index -1 stands for the current item; with none selected currentIndex gives LB_ERR, and the
// result is false with text unchanged.
bool zListBoxBase::itemText(s3String& text, int index) const
{
    if (index == -1)
        index = currentIndex();
    if (index == LB_ERR || index < 0)
        return false;
    const LRESULT length = sendMessage(LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return false;
    // LB_GETTEXTLEN does not count the closing null: a text of 5 characters needs 6 places.
    std::vector<wchar_t> buffer(size_t(length) + 1, 0);
    sendMessage(LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data()));
    text = QString::fromWCharArray(buffer.data());
    return true;
}

// The -1 starts the search at the top of the list. The list box compares the beginnings of its
// items, without regard to case, and answers LB_ERR if none fits.
int zListBoxBase::selectString(const s3String& text)
{
    const std::wstring w = text.toStdWString();
    return int(sendMessage(LB_SELECTSTRING, WPARAM(INT_PTR(-1)), reinterpret_cast<LPARAM>(w.c_str())));
}

int zComboBoxBase::addString(const s3String& text)
{
    const std::wstring w = text.toStdWString();
    return int(sendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str())));
}

// On success the control answers with the number of items left, which is 0 after the last one; so
// the test is against CB_ERR and not for a positive value.
bool zComboBoxBase::deleteString(int index)
{
    if (index < 0)
        return false;
    return sendMessage(CB_DELETESTRING, WPARAM(index), 0) != CB_ERR;
}

// Here -1 yields an empty string, unlike the list box, where it means the current item.
s3String zComboBoxBase::itemText(int index) const
{
    if (index == -1)
        return s3String();
    const LRESULT length = sendMessage(CB_GETLBTEXTLEN, WPARAM(INT_PTR(index)), 0);
    if (length == CB_ERR || length < 0)
        return s3String();
    // At least 100 places: a length of 5 gives 100, a length of 120 gives 121 with the closing
    // null.
    std::vector<wchar_t> buffer(length < 100 ? 100 : size_t(length) + 1, 0);
    if (sendMessage(CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(buffer.data())) == CB_ERR)
        return s3String();
    return s3String(QString::fromWCharArray(buffer.data()));
}

int zComboBoxBase::insertString(const s3String& text, int index)
{
    const std::wstring w = text.toStdWString();
    return int(sendMessage(CB_INSERTSTRING, WPARAM(INT_PTR(index)), reinterpret_cast<LPARAM>(w.c_str())));
}

// An index outside the list becomes -1, which clears the selection: with 3 items, 2 is selected
// but 3 clears.
void zComboBoxBase::setCurrentIndex(int index)
{
    sendMessage(CB_SETCURSEL, WPARAM(INT_PTR(index >= 0 && index < count() ? index : -1)), 0);
}

// An error is reported as 0, so it cannot be told from an item whose data is 0.
LRESULT zComboBoxBase::itemData(int index) const
{
    const LRESULT r = sendMessage(CB_GETITEMDATA, WPARAM(INT_PTR(index)), 0);
    return r == CB_ERR ? 0 : r;
}

// Does nothing if no route is known for the class name. The window's present procedure is read
// before it is replaced; in the other order m_defWndProc would be the route's procedure itself.
void zGenericControl::create(s3IWidget* fallbackParent)
{
    s3ControlClassRoute* route = s3FindControlClassRoute(m_className);
    if (!route)
        return;
    createWindow(route->className, fallbackParent, windowTitle(), 0);
    if (m_hWnd) {
        m_defWndProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC));
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(route->proc));
    }
}

void zGenericControl::setBorder()
{
    if (use3DLook())
        changeExStyle(WS_EX_CLIENTEDGE, true);
    else
        changeStyle(WS_BORDER, true);
    frameChanged();
}

// Drops the first letter to find the system class: "zEdit" copies "Edit". The copy keeps the
// system's style and extra bytes, which its procedure depends on. A non-null saved procedure means
// that the class exists already, and it is filled after a successful registration.
s3String s3RegisterControlClass(const s3String& name, WNDPROC proc, WNDPROC* saved)
{
    if (saved && *saved)
        return name;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring systemName = name.mid(1).toStdWString();
    const std::wstring ownName = name.toStdWString();
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, systemName.c_str(), &wc) && wc.lpfnWndProc) {
        const WNDPROC system = wc.lpfnWndProc;
        wc.lpszClassName = ownName.c_str();
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        if (RegisterClassW(&wc)) {
            if (saved)
                *saved = system;
            return name;
        }
    }
    s3AssertFailed(1111, "false", s3String(), __FILE__, __LINE__, "s3RegisterControlClass");
    return name;
}

// Kind 3 gives index 2, "zButton". For a kind outside 1 to 5 the name is empty and defProc is not
// written.
s3String s3GetControlClassName(int kind, WNDPROC* defProc)
{
    if (kind < 1 || kind > 5) {
        s3AssertFailed(1111, "false", s3String(), __FILE__, __LINE__, "s3GetControlClassName");
        return s3String();
    }
    OwnClass& own = g_ownClasses[kind - 1];
    const s3String name = s3RegisterControlClass(s3String(own.name), own.proc, &own.saved);
    if (defProc)
        *defProc = own.saved;
    return name;
}

WNDPROC s3ControlDefProc(int kind)
{
    return kind >= 1 && kind <= 5 ? g_ownClasses[kind - 1].saved : nullptr;
}

// A second call with the same name replaces the route, and pointers to the earlier one become
// invalid.
void s3AddControlClassRoute(const s3String& className, WNDPROC proc, HMODULE module)
{
    auto route = std::make_shared<s3ControlClassRoute>();
    route->className = className;
    route->proc = proc;
    route->module = module;
    routes().insert(className, route);
}

s3ControlClassRoute* s3FindControlClassRoute(const s3String& className)
{
    auto it = routes().find(className);
    return it == routes().end() ? nullptr : it.value().get();
}

void s3EnsureControlClassRoute(const s3String& className)
{
    if (!s3FindControlClassRoute(className))
        s3AddControlClassRoute(className, zGenericWndProc, nullptr);
}

// Module values up to 32, null among them, are not freed. Windows still running a route's
// procedure should be gone by now, since its library may be unloaded here.
void s3ClearControlClassRoutes()
{
    for (const auto& route : routes())
        if (reinterpret_cast<quintptr>(route->module) > 32)
            FreeLibrary(route->module);
    routes().clear();
}
