#pragma once

#include <core/s3iformattable.h>

#include <QEvent>

#include <atomic>
#include <typeinfo>

// Registers a new Qt event type for an event class, names it after the class
// in the event protocol and hides it there when asked; returns the type.
int s3RegisterCustomEventType(std::atomic<int>& slot, const std::type_info& typeInfo, bool hidden);

// Base of the system's own event classes: each class T gets one registered
// event type, a name in the event protocol and may describe its arguments.
template <class T>
class s3CustomEventBase : public QEvent, public s3IFormattable
{
public:
    s3CustomEventBase() : QEvent(static_cast<QEvent::Type>(type())) {}

    // The event type of T, registered on first use from any thread.
    static int type()
    {
        const int registered = typeSlot().load(std::memory_order_acquire);
        if (registered != 0)
            return registered;
        return s3RegisterCustomEventType(typeSlot(), typeid(T), hiddenMark().load());
    }

    // Events of a hidden class produce no text in the event protocol. Takes
    // effect when set before the type is registered.
    static void setHidden(bool hidden = true) { hiddenMark().store(hidden); }
    static bool isHidden() { return hiddenMark().load(); }

    s3String toString() const override { return s3String(); }

private:
    static std::atomic<int>& typeSlot()
    {
        static std::atomic<int> slot{0};
        return slot;
    }
    static std::atomic<bool>& hiddenMark()
    {
        static std::atomic<bool> mark{false};
        return mark;
    }
};
