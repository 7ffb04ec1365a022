/*
 * Puts the s3IWidget interface on a Qt widget class T by inheriting from both. Many members pass
 * straight on to T or QWidget, some give a neutral answer, and a few have logic of their own: the
 * native setup at construction, the searches up and down the widget tree and the input handler's
 * ownership. Calls made through a cast to s3IWidget or QWidget reach a kind's own override, while
 * calls qualified with a class name do not. The native look has to be chosen before an input
 * handler is set.
 */
#pragma once

// The members of the widget template. Included only where the kinds are
// instantiated (s3widget.cpp, and the web view's own file).
#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "widget/s3widget.h"

#include <core/s3assert.h>
#include <core/s3systemqueries.h>

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

// Both bases get the same parent, so that the Qt tree and the interface tree agree.
template <class T>
s3Widget<T>::s3Widget(s3IWidget* parent) : T(s3QWidgetOf(parent)), s3IWidget(parent)
{
    // A child of a native widget is native too, when its kind can be, and
    // takes over the parent's background.
    if (parent && parent->isNativeWindows()) {
        // Virtual calls in a constructor stop at this class, so an override in a class derived
        // from s3Widget is not reached from here.
        setNativeWindows();
        setBackgroundColor(parent->backgroundColor());
    }
}

template <class T>
s3Widget<T>::~s3Widget()
{
    // The widget owns its handler. The field is emptied before the delete, so that code run by the
    // handler's destructor finds no handler at the widget instead of one half destroyed.
    s3InputHandlerBase* handler = m_inputHandler;
    m_inputHandler = nullptr;
    delete handler;
}

template <class T>
void s3Widget<T>::setNativeWindows()
{
    // The message says that setNativeWindows() may be called only as long as there is no input
    // handler.
    ASSERT(1111, m_inputHandler == nullptr, "setNativeWindows() darf nur aufgerufen werden,\nsolange es keinen InputHandler gibt");
    T::setNativeWindows();
}

template <class T>
bool s3Widget<T>::isNativeWindows() const
{
    return T::isNativeWindows();
}

template <class T>
s3String s3Widget<T>::name() const
{
    return QObject::objectName();
}

template <class T>
void s3Widget<T>::setName(const s3String& name)
{
    QObject::setObjectName(name);
}

template <class T>
s3IWidget* s3Widget<T>::topLevelIWidget()
{
    // Climbs to the first window or to a widget without parent, which can be this widget itself.
    // The bound ends the climb if the chain has a cycle; the widget reached by then is returned,
    // not null.
    s3IWidget* current = this;
    for (int depth = 0; depth < 1024; ++depth) {
        s3IWidget* parent = current->parentIWidget();
        if (current->isWindow() || !parent)
            return current;
        current = parent;
    }
    return current;
}

template <class T>
QVector<s3IWidget*> s3Widget<T>::children()
{
    // The cast across the kinds is costly and a form has hundreds of
    // children; where the s3IWidget lies in an object follows from its kind
    // alone, so each kind is cast once.
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    // A static in a template's member exists once for each T. All widgets of that T share the
    // table, and it grows as new child types turn up.
    static std::unordered_map<std::type_index, std::ptrdiff_t> offsets;
    const QObjectList& list = QObject::children();
    QVector<s3IWidget*> out;
    out.reserve(list.size());
    for (QObject* child : list) {
        auto known = offsets.find(std::type_index(typeid(*child)));
        if (known == offsets.end()) {
            s3IWidget* w = s3IWidgetOf(child);
            // If the s3IWidget lies 40 bytes into the object, 40 is stored, and later children of
            // that type are reached by adding 40 to their address. A type without s3IWidget is
            // stored too, as kNone, so that it is not cast again. 0 could not mark it, being a
            // possible distance.
            const std::ptrdiff_t offset = w ? reinterpret_cast<char*>(w) - reinterpret_cast<char*>(child) : kNone;
            known = offsets.emplace(std::type_index(typeid(*child)), offset).first;
        }
        // Children without an s3IWidget are left out, so the list can be shorter than Qt's, in the
        // same order.
        if (known->second != kNone)
            out.append(reinterpret_cast<s3IWidget*>(reinterpret_cast<char*>(child) + known->second));
    }
    return out;
}

template <class T>
void s3Widget<T>::setVisible(bool visible)
{
    // The qualified name calls T's version directly; an unqualified call would come back here
    // without end.
    T::setVisible(visible);
}

template <class T>
void s3Widget<T>::show()
{
    // Through Qt's virtual, so that a kind's own setVisible runs.
    static_cast<QWidget*>(this)->setVisible(true);
}

template <class T>
void s3Widget<T>::hide()
{
    static_cast<QWidget*>(this)->setVisible(false);
}

template <class T>
void s3Widget<T>::update()
{
    T::update();
}

template <class T>
bool s3Widget<T>::isAncestorOf(const s3IWidget* child) const
{
    if (!child)
        return false;
    // The climb starts at the parent, so a widget is not its own ancestor. Unlike
    // QWidget::isAncestorOf(), it does not stop at a window.
    s3IWidget* current = child->parentIWidget();
    for (int depth = 0; current && depth < 1024; ++depth) {
        // The comparison converts this to its s3IWidget part, which can have another address than
        // the whole object.
        if (current == this)
            return true;
        current = current->parentIWidget();
    }
    return false;
}

template <class T>
bool s3Widget<T>::isEnabled() const
{
    return QWidget::isEnabled();
}

template <class T>
bool s3Widget<T>::isHidden() const
{
    return T::isHidden();
}

template <class T>
bool s3Widget<T>::isMaximized() const
{
    return T::isMaximized();
}

template <class T>
bool s3Widget<T>::isMinimized() const
{
    return T::isMinimized();
}

template <class T>
bool s3Widget<T>::isVisible() const
{
    return T::isVisible();
}

template <class T>
bool s3Widget<T>::isWindow() const
{
    return QWidget::isWindow();
}

template <class T>
void s3Widget<T>::setEnabled(bool enabled)
{
    T::setEnabled(enabled);
}

template <class T>
void s3Widget<T>::move(const QPoint& pos)
{
    T::move(pos);
}

template <class T>
void s3Widget<T>::move(int x, int y)
{
    // The class name in front makes this a direct call: an override of the QPoint form in a
    // derived kind is not used. The number forms of resize() and setGeometry() work the same way.
    s3Widget::move(QPoint(x, y));
}

template <class T>
void s3Widget<T>::resize(const QSize& size)
{
    T::resize(size);
}

template <class T>
void s3Widget<T>::resize(int w, int h)
{
    s3Widget::resize(QSize(w, h));
}

template <class T>
void s3Widget<T>::setGeometry(const QRect& rect)
{
    T::setGeometry(rect);
}

template <class T>
void s3Widget<T>::setGeometry(int x, int y, int w, int h)
{
    s3Widget::setGeometry(QRect(x, y, w, h));
}

template <class T>
int s3Widget<T>::width() const
{
    // Width, height and size are taken from geometry() through the interface, so a kind that
    // overrides geometry() gets matching sizes without further overrides.
    return static_cast<const s3IWidget*>(this)->geometry().width();
}

template <class T>
int s3Widget<T>::height() const
{
    return static_cast<const s3IWidget*>(this)->geometry().height();
}

template <class T>
QSize s3Widget<T>::size() const
{
    return static_cast<const s3IWidget*>(this)->geometry().size();
}

template <class T>
QRect s3Widget<T>::rect() const
{
    // The position is left out: a widget of 200 by 50 at (30, 40) has the rectangle (0, 0) with
    // 200 by 50.
    return QRect(QPoint(0, 0), static_cast<const s3IWidget*>(this)->size());
}

template <class T>
QSize s3Widget<T>::sizeHint() const
{
    return T::sizeHint();
}

template <class T>
QRect s3Widget<T>::geometry() const
{
    return T::geometry();
}

template <class T>
QRect s3Widget<T>::screenFrameGeometry() const
{
    return T::globalFrameGeometry();
}

template <class T>
QRect s3Widget<T>::frameGeometry() const
{
    return T::frameGeometry();
}

template <class T>
QSize s3Widget<T>::frameSize() const
{
    return T::frameSize();
}

template <class T>
bool s3Widget<T>::hasFocus() const
{
    return T::hasFocus();
}

template <class T>
void s3Widget<T>::setFocus(Qt::FocusReason reason)
{
    T::setFocus(reason);
}

template <class T>
s3String s3Widget<T>::accessibleName() const
{
    return QWidget::accessibleName();
}

template <class T>
void s3Widget<T>::setAccessibleName(const s3String& name)
{
    QWidget::setAccessibleName(name);
}

template <class T>
s3String s3Widget<T>::accessibleDescription() const
{
    return QWidget::accessibleDescription();
}

template <class T>
void s3Widget<T>::setAccessibleDescription(const s3String& description)
{
    QWidget::setAccessibleDescription(description);
}

template <class T>
void s3Widget<T>::setFont(const s3Font& font)
{
    T::setFont(font);
}

template <class T>
QCursor s3Widget<T>::cursor() const
{
    return QWidget::cursor();
}

template <class T>
void s3Widget<T>::setCursor(const QCursor& cursor)
{
    QWidget::setCursor(cursor);
}

template <class T>
s3String s3Widget<T>::toolTip() const
{
    return QWidget::toolTip();
}

template <class T>
void s3Widget<T>::setToolTip(const s3String& tip)
{
    QWidget::setToolTip(tip);
}

template <class T>
bool s3Widget<T>::focusNextPrevChild(bool)
{
    // True tells Qt that the focus move is done, so Qt's own Tab chain moves nothing; the focus
    // stays until other code sets it.
    return true;
}

template <class T>
s3IWidget* s3Widget<T>::firstChild()
{
    // value() gives null for an empty list, where at(0) would not be allowed.
    return children().value(0, nullptr);
}

template <class T>
void s3Widget<T>::deleteChildren()
{
    // The loop runs over a vector filled before the first delete, so it is not disturbed when
    // children leave Qt's own list. QObjects without an s3IWidget are not in it and stay.
    for (s3IWidget* child : children())
        delete child;
    ASSERT(1111, children().isEmpty());
}

template <class T>
s3IWidget* s3Widget<T>::editTarget()
{
    return this;
}

template <class T>
bool s3Widget<T>::acceptsTabFocus() const
{
    // Qt::StrongFocus holds both the tab and the click bit, so it passes this test and the one in
    // acceptsClickFocus(). Qt::NoFocus passes neither.
    return (QWidget::focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

template <class T>
bool s3Widget<T>::acceptsClickFocus() const
{
    return (QWidget::focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
}

template <class T>
s3String s3Widget<T>::text() const
{
    return T::text();
}

template <class T>
void s3Widget<T>::setText(const s3String& text)
{
    T::setText(text);
}

template <class T>
s3String s3Widget<T>::sizeText() const
{
    return s3String();
}

template <class T>
s3String s3Widget<T>::valueTextForScreenSearch() const
{
    return s3String();
}

template <class T>
bool s3Widget<T>::canDelayNativeCreation() const
{
    return false;
}

template <class T>
bool s3Widget<T>::isEditOperationEnabled(int)
{
    return false;
}

template <class T>
void s3Widget<T>::performEditOperation(int)
{
}

template <class T>
bool s3Widget<T>::mnemonicEnabled() const
{
    return false;
}

template <class T>
QChar s3Widget<T>::mnemonic() const
{
    // Asked through the interface, so that a kind which overrides mnemonicEnabled() or text() gets
    // its mnemonic from here. While mnemonics are off, the text is not read and the result is a
    // null character.
    const s3IWidget* self = this;
    return self->mnemonicEnabled() ? s3GetMnemonic(self->text()) : QChar();
}

template <class T>
bool s3Widget<T>::click()
{
    return false;
}

template <class T>
void s3Widget<T>::setWidgetData(const s3WidgetDataItem&)
{
}

template <class T>
s3InputHandlerBase* s3Widget<T>::inputHandler() const
{
    return m_inputHandler;
}

template <class T>
void s3Widget<T>::setInputHandler(s3InputHandlerBase* handler)
{
    // The destructor deletes what is set here, so the handler must come from new and have no other
    // owner. A handler that is replaced is only let go, not deleted.
    m_inputHandler = handler;
}

template <class T>
bool s3Widget<T>::eventsOn() const
{
    const s3DocWindow* frame = s3DocWindowOfWidget(const_cast<s3Widget*>(this));
    // Without a document window events count as on, whereas the senders in s3widgetevents.cpp send
    // nothing in that case.
    return frame ? frame->eventsOn() : true;
}

template <class T>
void s3Widget<T>::setReadOnly(bool readOnly)
{
    // The read-only state lives in the handler alone. Without one the call has no effect, and
    // isReadOnly() goes on answering true.
    if (s3InputHandlerBase* handler = static_cast<const s3IWidget*>(this)->inputHandler())
        handler->setReadOnly(readOnly);
}

template <class T>
bool s3Widget<T>::isReadOnly() const
{
    // A widget without input handler takes no input: it counts as read-only.
    const s3InputHandlerBase* handler = static_cast<const s3IWidget*>(this)->inputHandler();
    return handler ? handler->isReadOnly() : true;
}

template <class T>
void s3Widget<T>::readOnlyChanged()
{
}

template <class T>
QPoint s3Widget<T>::scrollOffset() const
{
    return QPoint(0, 0);
}

template <class T>
s3String s3Widget<T>::sysId() const
{
    // Where WId has 64 bits, only the low 32 go into the text.
    return s3String::hex(unsigned(static_cast<const s3IWidget*>(this)->winId()));
}

template <class T>
WId s3Widget<T>::winId() const
{
    return T::winId();
}

template <class T>
void s3Widget<T>::addMessageHandlerNode(const s3MessageHandlerKey& key, s3MessageHandlerCall call, unsigned message)
{
    T::addHandlerNode(key, std::move(call), message);
}

template <class T>
void s3Widget<T>::removeMessageHandlerNode(const s3MessageHandlerKey& key, unsigned message)
{
    T::removeHandlerNode(key, message);
}

template <class T>
QColor s3Widget<T>::textColor() const
{
    return T::textColor();
}

template <class T>
void s3Widget<T>::setTextColor(const QColor& color)
{
    T::setTextColor(color);
}

template <class T>
QColor s3Widget<T>::backgroundColor() const
{
    return T::backgroundColor();
}

template <class T>
void s3Widget<T>::setBackgroundColor(const QColor& color)
{
    // The constructor can come here as well, so m_fillBackground needs its value before the
    // constructor's body runs.
    T::setBackgroundColor(color, m_fillBackground);
}
