/*
 * Gives an event class its Qt type number at the first request and enters its name in the event
 * protocol. The caller's slot holds 0 until then.
 */
#include <core/s3customeventbase.h>
#include <core/s3qeventprotocol.h>
#include <core/s3testausproxy.h>
#include <core/s3typename.h>
#include <core/s3testflagset.h>

#include <mutex>

int s3RegisterCustomEventType(std::atomic<int>& slot, const std::type_info& typeInfo, bool hidden)
{
    static std::mutex registerMutex;
    const s3String typeName = s3Literal("class %1").arg(QString::fromUtf8(s3TypeNameOf(typeInfo)));
    int type = 0;
    {
        std::lock_guard<std::mutex> lock(registerMutex);
        // Tested under the lock, so of two threads arriving together the second takes the first
        // one's number.
        type = slot.load(std::memory_order_acquire);
        if (type != 0)
            return type;
        type = QEvent::registerEventType();
        s3QEventProtocol::addCustomQEventName(type, typeName);
        if (hidden)
            s3QEventProtocol::addIgnoredQEventType(type);
        // Stored last: whoever reads the number finds its name already entered.
        slot.store(type, std::memory_order_release);
    }
    // After the type is stored: the trace may post events of this very type.
    if (glob::testFlags()->contains(400))
        s3TestausProxy::instance()->write(
            s3Literal("s3CustomEventBase<%1>::type() = %2").arg(typeName, QString::number(type)));
    return type;
}
