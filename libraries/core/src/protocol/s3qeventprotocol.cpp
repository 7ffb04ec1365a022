/*
 * Describes Qt events as text and remembers the latest queued calls. Names, ignored types and
 * formatters lie in tables shared by all instances; qEventText() looks up the event type there and
 * lets the formatter found write the text. recordMetaCall() copies sender and receiver into a
 * shared ring, from which lastMetaCallText() prints the newest entry. Where several locks are
 * held, m_mutex is taken first, then the lock of the ring or the tables.
 */
#include <core/s3assert.h>
#include <core/s3iformattable.h>
#include <core/s3qeventprotocol.h>
#include <core/s3typename.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMap>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QSet>
#include <QThread>

#include <private/qobject_p.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <shared_mutex>
#include <string>

namespace {

// Qt's own event types without a name in the protocol.
constexpr int kUnnamedQtTypes[] = {106, 150, 151, 216, 217, 218, 219};

struct Tables
{
    // The names, ignored types and formatters are read by notify() in every
    // thread and extended at the first use of an event class in any thread.
    std::shared_mutex lock;
    QHash<int, s3String> names;
    QSet<int> ignored;
    // Consulted for types below QEvent::User; custom types go to customEventText().
    QMap<int, s3QEventProtocol::Formatter> formatters;

    Tables()
    {
        // Entered in alphabetical order, so of two names of one value the later wins.
        const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
        std::map<std::string, int> sorted;
        for (int i = 0; i < types.keyCount(); ++i) {
            const int value = types.value(i);
            if (value >= 0 && value < QEvent::User)
                sorted[types.key(i)] = value;
        }
        for (const auto& entry : sorted) {
            if (std::find(std::begin(kUnnamedQtTypes), std::end(kUnnamedQtTypes), entry.second) != std::end(kUnnamedQtTypes))
                continue;
            names.insert(entry.second, QString::fromLatin1(entry.first.c_str()));
        }
    }
};

Tables& tables()
{
    // Not destroyed, so events that arrive while statics are being torn down still find their
    // names.
    static Tables* t = new Tables;
    return *t;
}

// Filled before main so that the names exist before the first event.
const bool kTablesReady = (tables(), true);

// One side of a call, copied as text while the object is alive. The entry may be printed after the
// object is gone, so object and thread are used just as addresses then.
struct CallHalf
{
    const QObject* object = nullptr;
    QByteArray className;
    QByteArray objectName;
    QByteArray signature;
    const QThread* thread = nullptr;
    bool threadIsMain = false;
    QByteArray threadName;
};

struct CallEntry
{
    CallHalf sender;
    CallHalf receiver;
};

struct Ring
{
    std::mutex mutex;
    CallEntry entries[s3QEventProtocol::ringSize];
    // The index of the newest entry; -1 means that nothing has been recorded yet.
    int position = -1;
};

Ring& ring()
{
    static Ring* r = new Ring;
    return *r;
}

const s3String& separator()
{
    static const s3String line(120, QLatin1Char('-'));
    return line;
}

// False as well when there is no application object, for example before main has created it.
bool isMainThread(const QThread* thread)
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && thread && app->thread() == thread;
}

// Reads the dynamic type, so the object must be alive. The field object is left to
// recordMetaCall(). Cutting at 39 and 79 characters leaves at least one blank in the columns of 40
// and 80 that methodText() pads to.
void fillHalf(CallHalf& half, const QObject* object, const QMetaMethod& method)
{
    half.className = QByteArray(s3TypeNameOf(typeid(*object))).left(39);
    half.objectName = object->objectName().toLatin1().left(39);
    half.signature = method.isValid() ? method.methodSignature().left(79) : QByteArray();
    half.thread = object->thread();
    half.threadIsMain = isMainThread(half.thread);
    half.threadName = half.thread ? half.thread->objectName().toLatin1() : QByteArray();
}

// signalIndex counts signals alone, while QMetaObject numbers all methods, so the others are
// skipped. With the methods signal, slot, signal, index 1 is the third method. An index beyond the
// last signal gives an invalid method, whose signature fillHalf() leaves empty.
QMetaMethod signalOf(const QObject* sender, int signalIndex)
{
    const QMetaObject* meta = sender->metaObject();
    int signalCount = 0;
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        if (signalCount == signalIndex)
            return method;
        ++signalCount;
    }
    return QMetaMethod();
}

// Names the thread as "main", else by its object name, else by its address.
s3String methodText(const CallHalf& half)
{
    s3String thread;
    if (half.threadIsMain)
        thread = s3Literal("main");
    else if (!half.threadName.isEmpty())
        thread = QString::fromLatin1(half.threadName);
    else
        thread = s3String::hex(half.thread);
    s3String name;
    if (!half.objectName.isEmpty())
        name = s3Literal(" \"%1\"").arg(QString::fromLatin1(half.objectName));
    return s3Literal("%1::%2(thread=%3, object=%4)%5")
        .arg(QString::fromLatin1(half.className).leftJustified(40),
             QString::fromLatin1(half.signature).leftJustified(80), thread.leftJustified(10),
             s3String::hex(half.object), name);
}

// A call with a sender prints as SIGNAL and SLOT, one without as METHOD. With neither, just the
// separator line remains.
s3String entryText(const CallEntry& entry)
{
    s3String text;
    if (entry.sender.object) {
        text += s3Literal("SIGNAL : ") + methodText(entry.sender) + QLatin1Char('\n');
        if (entry.receiver.object)
            text += s3Literal("SLOT   : ") + methodText(entry.receiver) + QLatin1Char('\n');
    } else if (entry.receiver.object) {
        text += s3Literal("METHOD : ") + methodText(entry.receiver) + QLatin1Char('\n');
    }
    text += separator();
    return text;
}

s3String qtEventText(QObject* receiver, QEvent* event)
{
    return s3Literal("QEVENT : ") + s3QEventProtocol::qEventTypeText(event->type()) + QLatin1Char('\n') + s3Literal("QOBJECT: ") + s3QEventProtocol::qObjectText(receiver) + QLatin1Char('\n') + separator();
}

s3String customEventText(QObject* receiver, QEvent* event)
{
    s3String text = s3Literal("QEVENT : ") + s3QEventProtocol::qEventTypeText(event->type()) + QLatin1Char('\n') + s3Literal("QOBJECT: ") + s3QEventProtocol::qObjectText(receiver) + QLatin1Char('\n');
    // An event class that also implements s3IFormattable supplies its own arguments; others, and
    // empty texts, get no ARGS line.
    if (const auto* formattable = dynamic_cast<const s3IFormattable*>(event)) {
        const s3String args = formattable->toString();
        if (!args.isEmpty())
            text += s3Literal("ARGS   : {") + args + s3Literal("}\n");
    }
    text += separator();
    return text;
}

} // namespace

s3QEventProtocol::s3QEventProtocol()
{
    Q_UNUSED(kTablesReady);
    std::lock_guard<std::mutex> lock(m_mutex);
    std::lock_guard<std::mutex> ringLock(ring().mutex);
    // The ring is shared, so creating another instance also forgets the calls recorded so far.
    ring().position = -1;
}

void s3QEventProtocol::addCustomQEventName(int type, const s3String& name)
{
    // Numbers below QEvent::User belong to Qt; a custom name there would replace a built-in one in
    // the table.
    ASSERT(1111, type >= QEvent::User && type <= QEvent::MaxUser);
    std::lock_guard<std::shared_mutex> lock(tables().lock);
    tables().names.insert(type, name);
}

void s3QEventProtocol::addIgnoredQEventType(int type)
{
    std::lock_guard<std::shared_mutex> lock(tables().lock);
    tables().ignored.insert(type);
}

void s3QEventProtocol::setQEventFormatter(int type, Formatter formatter)
{
    std::lock_guard<std::shared_mutex> lock(tables().lock);
    tables().formatters.insert(type, formatter);
}

// The lock covers the lookup alone, and a type without an entry is shown as "Unknown".
s3String s3QEventProtocol::qEventTypeText(int type)
{
    s3String name;
    {
        std::shared_lock<std::shared_mutex> lock(tables().lock);
        name = tables().names.value(type, s3String(s3Literal("Unknown")));
    }
    return s3Literal("{type=%1, typeName=%2}").arg(QString::number(type), name);
}

s3String s3QEventProtocol::qObjectText(QObject* object)
{
    if (!object)
        return s3String();
    const s3String thread = isMainThread(object->thread()) ? s3String(s3Literal("main"))
                                                           : s3String::hex(object->thread());
    return s3Literal("%1(this=%2, thread=%3, name=%4)")
        .arg(QString::fromLatin1(object->metaObject()->className()).leftJustified(35),
             s3String::hex(object), thread.leftJustified(10), object->objectName());
}

// An empty result means that there is nothing to write: no event, an ignored type or a type
// outside Qt's range. m_mutex stays held while the formatter runs, so a formatter must not call
// this method, recordMetaCall() or lastMetaCallText() on the same instance.
s3String s3QEventProtocol::qEventText(QObject* receiver, QEvent* event)
{
    if (!event)
        return s3String();
    std::lock_guard<std::mutex> lock(m_mutex);
    const int type = event->type();
    Formatter formatter = nullptr;
    {
        // Released before the formatter is called, because qtEventText() and customEventText()
        // reach qEventTypeText(), which takes this lock again.
        std::shared_lock<std::shared_mutex> tablesLock(tables().lock);
        if (tables().ignored.contains(type))
            return s3String();
        if (type >= 0 && type < QEvent::User)
            formatter = tables().formatters.value(type, &qtEventText);
        else if (type >= QEvent::User && type <= QEvent::MaxUser)
            formatter = &customEventText;
    }
    return formatter ? formatter(receiver, event) : s3String();
}

void s3QEventProtocol::recordMetaCall(QObject* receiver, QMetaCallEvent* event, s3String* text)
{
    if (!event)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Ring& r = ring();
    std::lock_guard<std::mutex> ringLock(r.mutex);
    // Starts at 0 from -1 and returns to 0 after ringSize - 1, so the oldest entry is overwritten.
    r.position = (r.position + 1) % ringSize;
    CallEntry& entry = r.entries[r.position];

    const QObject* sender = event->sender();
    if (sender)
        fillHalf(entry.sender, sender, signalOf(sender, event->signalId()));
    // Set even when null. The slot may still hold texts of an older call, and a null object makes
    // entryText() pass over them.
    entry.sender.object = sender;

    if (receiver) {
        const QMetaObject* meta = receiver->metaObject();
        const int id = event->id();
        // An id outside the receiver's methods gives an invalid QMetaMethod and so an empty
        // signature.
        fillHalf(entry.receiver, receiver,
                 id >= 0 && id < meta->methodCount() ? meta->method(id) : QMetaMethod());
    }
    entry.receiver.object = receiver;

    // Callers that just want the call recorded pass null and save the formatting.
    if (text)
        *text = entryText(entry);
}

s3String s3QEventProtocol::lastMetaCallText()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Ring& r = ring();
    std::lock_guard<std::mutex> ringLock(r.mutex);
    if (r.position < 0)
        return s3String();
    return entryText(r.entries[r.position]);
}
