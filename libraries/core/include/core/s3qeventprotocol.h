#pragma once

#include <core/s3string.h>

#include <mutex>

class QEvent;
class QMetaCallEvent;
class QObject;

// Turns events and queued calls into trace text: event type names, a line per
// receiving object, the arguments of the system's own events and a ring of the
// last 40 queued calls with sender and receiver.
class s3QEventProtocol
{
public:
    using Formatter = s3String (*)(QObject* receiver, QEvent* event);

    // Empties the queued-call ring.
    s3QEventProtocol();

    static void addCustomQEventName(int type, const s3String& name);
    static void addIgnoredQEventType(int type);
    static void setQEventFormatter(int type, Formatter formatter);

    // "{type=%1, typeName=%2}"; an unnamed type is "Unknown".
    static s3String qEventTypeText(int type);
    // "%1(this=%2, thread=%3, name=%4)"; empty for a null object.
    static s3String qObjectText(QObject* object);

    // The event text; empty for ignored types and types outside 0 to 65535.
    s3String qEventText(QObject* receiver, QEvent* event);
    // Records a queued call; text, when given, receives the entry's text.
    void recordMetaCall(QObject* receiver, QMetaCallEvent* event, s3String* text);
    // The newest entry of the ring; empty while the ring is empty.
    s3String lastMetaCallText();

    static constexpr int ringSize = 40;

private:
    std::mutex m_mutex;

    Q_DISABLE_COPY(s3QEventProtocol)
};
