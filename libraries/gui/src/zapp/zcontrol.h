/*
 * Wraps native controls in thin classes whose constructors choose kind and style and whose methods
 * send messages to the window. The order of use is constructor, create, then notifications and
 * contents, because the notify functions need a handle. A receiver is registered with the parent
 * window under a key made of object and member function, and the same pair takes it out again. The
 * free functions at the end keep the two tables that creation draws on: the own classes by kind
 * and the routes by class name.
 */
#pragma once

// The native control kinds: static texts, buttons, check boxes, edit fields,
// list and combo boxes on the system's own copies of the system classes
// ("zStatic", "zEdit", "zButton", "zComboBox", "zListBox"), and controls of
// other classes, subclassed by the procedure their class route names.
#include "zapp/zwindow.h"

#include <core/s3range.h>
#include <core/s3string.h>

// Common base of the controls that have a kind. It keeps its own focus flag, so hasFocus answers
// without asking the system.
class zControl : public zWindow
{
public:
    zControl() { m_style |= WS_CHILD; }
    void focusChanged(bool on) override { m_hasFocus = on; }
    // The handlers of WM_SETFOCUS and WM_KILLFOCUS already see the new state.
    void focusFlagChanged(bool on) override { m_hasFocus = on; }
    bool hasFocus() const override { return m_hasFocus; }

    // Uses m_kind to choose the window class, so a derived class sets the kind in its constructor,
    // before this runs.
    virtual void create();

    // The handler keeps the plain receiver pointer and does not own it: a receiver that dies
    // before the control's parent must call removeNotify first.
    template <class R>
    void setupNotify(R* receiver, LRESULT (R::*member)(const s3NativeMessage&), WORD code)
    {
        setupNotifyNode(code, zMakeHandlerKey(receiver, member),
                        [receiver, member](const s3NativeMessage& m) { return (receiver->*member)(m); });
    }
    // Receiver, member and code must be the ones given to setupNotify, since the key is built from
    // the first two and the node is matched by the code.
    template <class R>
    void removeNotify(R* receiver, LRESULT (R::*member)(const s3NativeMessage&), WORD code)
    {
        removeNotifyNode(code, zMakeHandlerKey(receiver, member));
    }
    int kind() const { return m_kind; }

    // Whether controls get sunken 3D edges instead of flat borders (the user
    // option use3DLook).
    static bool use3DLook();
    static void setUse3DLook(bool on);

protected:
    void setupNotifyNode(WORD code, const zHandlerKey& key, zNotifyNode::Handler handler);
    void removeNotifyNode(WORD code, const zHandlerKey& key);

    // 1 to 5 select an own class; 0 and 6 have none, so a class with such a kind needs its own
    // create.
    int m_kind = 0;
    bool m_hasFocus = false;
};

// Derives from zWindow directly and so has no kind, focus flag or notify functions; its create
// names kind 1 itself. SS_NOTIFY makes the static control report clicks to its parent, which it
// does not do by default.
class zStaticText : public zWindow
{
public:
    zStaticText() { m_style |= WS_CHILD | SS_NOTIFY; }
    void create();
};

// Turns the native click into a click of the Qt button, through a notification that it sets up for
// itself in create and removes in its destructor.
class zButton : public zControl
{
public:
    zButton() { m_kind = 3; }
    ~zButton() override;
    void create() override;
    LRESULT onClicked(const s3NativeMessage& msg);
};

class zPushButton : public zButton
{
public:
    void setDefault(bool on);
};

class zCheckBox : public zButton
{
public:
    // The automatic style lets the control switch its own check mark at a click, without help from
    // the parent.
    zCheckBox() { m_style |= BS_AUTOCHECKBOX; }
};

class zEditBase : public zControl
{
public:
    zEditBase() { m_kind = 2; }
    template <class R>
    void addChangeNotify(R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
    {
        // EN_CHANGE comes after the control has redrawn, so a handler that reads the text gets the
        // new one.
        setupNotify(receiver, member, EN_CHANGE);
    }
    template <class R>
    void removeChangeNotify(R* receiver, LRESULT (R::*member)(const s3NativeMessage&))
    {
        removeNotify(receiver, member, EN_CHANGE);
    }
    void setText(const s3String& text);
    // Counts characters without the closing null; a line break in a multi-line field counts as
    // two, CR and LF.
    int textLength() const { return int(sendMessage(WM_GETTEXTLENGTH)); }
    s3Range selection() const;
    void setSelection(const s3Range& range);
    void selectAll() { setSelection(s3Range(0, -1)); }
    void deselect() { setSelection(s3Range(-1, -1)); }
    // Limits what the user can enter; text already there, or set by the program, may be longer.
    void setLimitText(int count) { sendMessage(EM_LIMITTEXT, WPARAM(count), 0); }
    void replaceSelection(const s3String& text);
    void copy() { sendMessage(WM_COPY); }
    void cut();
    void deleteSelection();
};

class zListBoxBase : public zControl
{
public:
    // LBS_NOTIFY makes the list box tell its parent about selection changes and double clicks;
    // without it such handlers would not be called.
    zListBoxBase()
    {
        m_kind = 5;
        m_style |= WS_VSCROLL | LBS_NOTIFY;
    }
    int addString(const s3String& text);
    int insertString(const s3String& text, int index);
    // Returns the number of items left, or LB_ERR for an invalid index.
    int deleteString(int index) { return int(sendMessage(LB_DELETESTRING, WPARAM(index), 0)); }
    void resetContent() { sendMessage(LB_RESETCONTENT); }
    // In a single-selection list, -1 removes the selection.
    void setCurrentIndex(int index) { sendMessage(LB_SETCURSEL, WPARAM(index), 0); }
    int currentIndex() const { return int(sendMessage(LB_GETCURSEL)); }
    bool itemText(s3String& text, int index) const;
    int count() const { return int(sendMessage(LB_GETCOUNT)); }
    int selectString(const s3String& text);
};

class zComboBoxBase : public zControl
{
public:
    // The border asked for here becomes a sunken edge in zControl::create when the 3D look is on.
    zComboBoxBase()
    {
        m_kind = 4;
        m_style |= WS_BORDER;
    }
    int addString(const s3String& text);
    bool deleteString(int index);
    int count() const { return int(sendMessage(CB_GETCOUNT)); }
    int currentIndex() const { return int(sendMessage(CB_GETCURSEL)); }
    s3String itemText(int index) const;
    int insertString(const s3String& text, int index);
    void resetContent() { sendMessage(CB_RESETCONTENT); }
    void setCurrentIndex(int index);
    void showPopup() { sendMessage(CB_SHOWDROPDOWN, 1, 0); }
    void hidePopup() { sendMessage(CB_SHOWDROPDOWN, 0, 0); }
    LRESULT itemData(int index) const;
    template <class R>
    void addSelChangeNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { setupNotify(r, m, CBN_SELCHANGE); }
    template <class R>
    void addDropDownNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { setupNotify(r, m, CBN_DROPDOWN); }
    template <class R>
    void addCloseUpNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { setupNotify(r, m, CBN_CLOSEUP); }
    template <class R>
    void addSelEndCancelNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { setupNotify(r, m, CBN_SELENDCANCEL); }
    template <class R>
    void removeSelChangeNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { removeNotify(r, m, CBN_SELCHANGE); }
    template <class R>
    void removeDropDownNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { removeNotify(r, m, CBN_DROPDOWN); }
    template <class R>
    void removeCloseUpNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { removeNotify(r, m, CBN_CLOSEUP); }
    template <class R>
    void removeSelEndCancelNotify(R* r, LRESULT (R::*m)(const s3NativeMessage&)) { removeNotify(r, m, CBN_SELENDCANCEL); }
};

// A control of any class that has a route. Its class name has to be set before create, which looks
// the route up by it.
class zGenericControl : public zControl
{
public:
    // Lies outside 1 to 5 on purpose of the lookup: s3ControlDefProc answers null for it, and the
    // default procedure comes from the window itself.
    zGenericControl() { m_kind = 6; }
    void setClassName(const s3String& name) { m_className = name; }
    s3String className() const { return m_className; }
    void create() override { create(nullptr); }
    void create(s3IWidget* fallbackParent);
    // Works on the window's present styles and follows the 3D option: a sunken edge if it is on, a
    // flat border if not.
    void setBorder();

private:
    s3String m_className;
};

// An entry of the route table: which procedure takes over the windows of a class. A module given
// here is released when the routes are cleared.
struct s3ControlClassRoute
{
    s3String className;
    WNDPROC proc = nullptr;
    HMODULE module = nullptr;
};

s3String s3RegisterControlClass(const s3String& name, WNDPROC proc, WNDPROC* saved);
s3String s3GetControlClassName(int kind, WNDPROC* defProc);
// The system procedure that the own class of a kind (1 to 5) copies; null
// until that class is registered.
WNDPROC s3ControlDefProc(int kind);
void s3AddControlClassRoute(const s3String& className, WNDPROC proc, HMODULE module);
// The table keeps ownership; the pointer is good until the route is replaced or the table cleared.
// Null means that there is no route.
s3ControlClassRoute* s3FindControlClassRoute(const s3String& className);
// The program routes the common controls' classes at start; a control made
// before that (or in a program without it) routes its class through the
// layer's generic procedure itself.
void s3EnsureControlClassRoute(const s3String& className);
void s3ClearControlClassRoutes();
