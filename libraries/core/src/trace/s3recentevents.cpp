/*
 * Keeps the last 40 services and events and the last 40 window messages in two rings in memory and
 * turns them into text for an error report. Recording a service first puts a marker with its slot
 * number into the message ring, so that s3RecentMessagesText can show services in their place
 * among the messages. Lines are put together when shown or traced. While a report is in progress
 * nothing is recorded, and a second switch stops messages while the rings themselves are being
 * formatted. The rings have no lock of their own.
 */
#include <core/s3recentevents.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3windowmessagename.h>

#include <QElapsedTimer>

#include <array>

namespace {

// Shared by both rings. A service normally takes a message slot as well, so its marker is pushed
// out before its service slot is used again.
constexpr int ringSize = 40;

// The parts of one services line as recorded; the line is put together only
// when it is shown or traced, so recording costs a few shared copies.
struct ServiceEntry
{
    // An event's prefix is the address of its controller, written when shown.
    const void* address = nullptr;
    // When true, address is shown and prefix stays empty.
    bool addressPrefix = false;
    s3String prefix;
    s3String objectText;
    s3String name;
    s3String detail;
    // Milliseconds from s3ElapsedSinceStart, or 0 while test flag 199 is set.
    qint64 time = 0;
    bool mark = false;
    bool used = false;
};

// An entry whose hWnd is 0 is a marker for a service: its message is then an index into the
// services ring and no message number.
struct MessageEntry
{
    zWindow* window = nullptr;
    quint32 hWnd = 0;
    quint32 message = 0;
    quint32 wParam = 0;
    quint32 lParam = 0;
    qint64 time = 0;
};

struct Rings
{
    std::array<ServiceEntry, ringSize> services;
    // The next slot to write, which is also the oldest entry once the ring is full.
    int serviceIndex = 0;
    std::array<MessageEntry, ringSize> messages;
    int messageIndex = 0;
    // Slot of the newest message that was kept, for spotting repeats; -1 while there is none.
    int lastCommitted = -1;
    // Set once the last slot has been filled; until then only the slots below messageIndex count.
    bool wrapped = false;
    // False while entries are being formatted, since that calls out to hooks which may bring new
    // messages.
    bool recording = true;
};

Rings& rings()
{
    static Rings* r = new Rings;
    return *r;
}

bool reportInProgress = false;
s3WindowInfoHook windowInfoHook = nullptr;
// While this is null, typed characters are hidden for all windows.
s3ShowsTypedCharsHook showsTypedCharsHook = nullptr;

// Set while the fatal path records its own line: a crash may have left the
// trace's locks held, so that line is never traced.
bool quiet = false;

bool traced(int number)
{
    return !quiet && glob::testFlag(number);
}

// Messages left out of the ring, where each one would take one of the 40 slots.
bool skipped(quint32 message)
{
    switch (message) {
    case 0x000F:
    case 0x0085:
    case 0x0014:
    case 0x0133:
    case 0x0134:
    case 0x0135:
    case 0x0137:
    case 0x0138:
    case 0x0005:
    case 0x0003:
    case 0x0200:
    case 0x0082:
    case 0x0121:
        return true;
    default:
        return false;
    }
}

// Keyboard messages carry the typed character or key in wParam.
bool carriesTypedChar(quint32 message)
{
    return (message >= 0x0100 && message <= 0x0109) || message == 0x0286 /* WM_IME_CHAR */;
}

// Gives exactly width characters: a longer text is cut, a shorter one is filled with blanks.
s3String fit(const s3String& text, int width)
{
    return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// Shows the low 32 bits in eight digits, so 0x7f0012345678 appears as "12345678" and small values
// get leading zeros.
s3String hex8(quint64 value)
{
    return QStringLiteral("%1").arg(value & 0xffffffffu, 8, 16, QLatin1Char('0'));
}

s3String serviceLine(const ServiceEntry& e)
{
    return (e.addressPrefix ? s3String::hex(e.address) : e.prefix) + fit(e.objectText, 25) + (e.mark ? QLatin1Char('+') : QLatin1Char(' ')) + fit(e.name, 25) + QLatin1Char(' ') + QString::number(e.time).rightJustified(10, QLatin1Char(' ')) + QLatin1Char(' ') + e.detail.left(90);
}

s3String formatEntry(const MessageEntry& e)
{
    // A service marker. Its text comes from the services ring and is empty when the slot number is
    // out of range or the slot was not filled yet.
    if (e.hWnd == 0) {
        const Rings& r = rings();
        return e.message < ringSize && r.services[e.message].used ? serviceLine(r.services[e.message]) : s3String();
    }
    s3String className;
    s3String title;
    // A hook that returns false means the window is gone. With no hook set, class and title stay
    // empty.
    if (windowInfoHook && !windowInfoHook(e.hWnd, &className, &title)) {
        className = QStringLiteral("(deleted)");
        title = className;
    }
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7:%8")
        .arg(s3GetWindowMessageName(e.message, className).leftJustified(22, QLatin1Char(' ')),
             hex8(reinterpret_cast<quintptr>(e.window)), hex8(e.hWnd), hex8(e.wParam),
             hex8(e.lParam), QString::number(e.time).rightJustified(10, QLatin1Char(' ')),
             className.left(79), title.left(79));
}

} // namespace

// The clock starts with the first call, whoever makes it, and that call returns about 0.
// s3SetProgramArguments calls it for this reason.
qint64 s3ElapsedSinceStart()
{
    static QElapsedTimer* timer = [] {
        auto* t = new QElapsedTimer;
        t->start();
        return t;
    }();
    return timer->elapsed();
}

bool s3ReportInProgress()
{
    return reportInProgress;
}

// While true, the record functions return without touching the rings, so the report shows what
// happened before it began.
void s3SetReportInProgress(bool inProgress)
{
    reportInProgress = inProgress;
}

void s3SetWindowInfoHook(s3WindowInfoHook hook)
{
    windowInfoHook = hook;
}

void s3SetShowsTypedCharsHook(s3ShowsTypedCharsHook hook)
{
    showsTypedCharsHook = hook;
}

namespace {
// Stores one service or event. The marker goes first, then the slot is filled and traced, and the
// index moves on last, so marker and slot share the same number.
void recordEntry(const void* address, bool addressPrefix, const s3String& prefix, const s3String& objectText,
                 const s3String& name, bool mark, const s3String& detail, bool isService)
{
    if (reportInProgress)
        return;
    Rings& r = rings();
    s3NativeMessageHead marker;
    marker.message = static_cast<quint32>(r.serviceIndex);
    s3RecordWindowMessage(marker, nullptr, true);
    ServiceEntry& e = r.services[r.serviceIndex];
    e.address = address;
    e.addressPrefix = addressPrefix;
    // The prefix would not be shown beside an address, so no copy of it is kept.
    e.prefix = addressPrefix ? s3String() : prefix;
    e.objectText = objectText;
    e.name = name;
    e.detail = detail;
    e.time = glob::testFlag(199) ? 0 : s3ElapsedSinceStart();
    e.mark = mark;
    e.used = true;
    if (traced(122)) {
        const s3String line = serviceLine(e);
        if (glob::testFlag(199))
            glob::traceLine(line);
        else
            glob::traceLine((isService ? QStringLiteral("Service: ") : QStringLiteral("Event:   ")) + line);
    }
    r.serviceIndex = (r.serviceIndex + 1) % ringSize;
}
} // namespace

void s3RecordServiceEntry(const s3String& prefix, const s3String& objectText, const s3String& name,
                          bool mark, const s3String& detail, bool isService)
{
    recordEntry(nullptr, false, prefix, objectText, name, mark, detail, isService);
}

// With test flag 199 two services are dropped altogether and the detail is cut to its first line
// without trailing carriage returns: "a\r\nb" is recorded as "a".
void s3RecordService(const s3String& prefix, const s3String& serviceName, const s3String& detail)
{
    s3String shown = detail;
    if (glob::testFlag(199)) {
        if (serviceName == QLatin1String("S_maskeUpdateZeilen") || serviceName == QLatin1String("R_maskeUpdateZeilen"))
            return;
        const int lineEnd = shown.indexOf(QLatin1Char('\n'));
        if (lineEnd >= 0)
            shown.truncate(lineEnd);
        while (shown.endsWith(QLatin1Char('\r')))
            shown.chop(1);
    }
    s3RecordServiceEntry(prefix, s3String(), serviceName, false, shown, true);
}

void s3RecordFatalEntry(const s3String& location)
{
    quiet = true;
    s3RecordServiceEntry(s3String(10, QLatin1Char(' ')), s3String(), s3String("ErrorAndExit"), false, location, true);
    quiet = false;
}

void s3RecordEvent(const s3String& prefix, const s3String& objectText, const s3String& name, bool mark,
                   const s3String& detail)
{
    s3RecordServiceEntry(prefix, objectText, name, mark, detail, false);
}

// Stores the controller's address as a plain number to print, so the controller need not exist any
// more when the entry is shown.
void s3RecordEventOf(const void* controller, const s3String& objectText, const s3String& name, bool mark,
                     const s3String& detail)
{
    recordEntry(controller, true, s3String(), objectText, name, mark, detail, false);
}

namespace {

// Fills the next slot (or refreshes the last one when the same message comes
// again) and traces it when asked to.
inline void commitMessage(Rings& r, zWindow* window, const s3NativeMessageHead& message, bool typedCharHidden,
                          qint64 time)
{
    MessageEntry& slot = r.messages[r.messageIndex];
    slot.window = window;
    slot.hWnd = message.hWnd;
    slot.message = message.message;
    // Cleared while the slot is filled, so neither the trace below nor the report gets to see the
    // character.
    slot.wParam = typedCharHidden ? 0 : message.wParam;
    slot.lParam = typedCharHidden ? 0 : message.lParam;
    slot.time = time;
    if (traced(149)) {
        // Formatting and tracing may cause further messages. Were they recorded here, they would
        // overwrite the slot in use.
        r.recording = false;
        glob::traceLine(QStringLiteral("Message(%1): %2")
                            .arg(QString::number(r.messageIndex).rightJustified(2, QLatin1Char(' ')),
                                 formatEntry(slot)));
        r.recording = true;
    }
    if (r.lastCommitted >= 0 && r.lastCommitted != r.messageIndex) {
        MessageEntry& last = r.messages[r.lastCommitted];
        if (last.message == slot.message && last.window == slot.window && last.hWnd == slot.hWnd && last.wParam == slot.wParam && last.lParam == slot.lParam) {
            // A repeat only renews the time of the kept entry. The index does not move, so the
            // next message is written over this slot; the trace above has shown the repeat all the
            // same.
            last.time = slot.time;
            return;
        }
    }
    r.lastCommitted = r.messageIndex;
    if (++r.messageIndex == ringSize) {
        r.messageIndex = 0;
        r.wrapped = true;
    }
}

} // namespace

void s3RecordWindowMessage(const s3NativeMessageHead& message, zWindow* window, bool stampTime)
{
    Rings& r = rings();
    if (reportInProgress || !r.recording)
        return;
    // Markers are exempt, because their message is a slot number: slots 3, 5, 15 and 20 would
    // otherwise be taken for 0x0003, 0x0005, 0x000F and 0x0014.
    if (message.hWnd != 0 && skipped(message.message))
        return;
    // A password field's keystrokes never reach the ring.
    const bool hidden = message.hWnd != 0 && carriesTypedChar(message.message) && !(showsTypedCharsHook && showsTypedCharsHook(message.hWnd));
    commitMessage(r, window, message, hidden, stampTime ? s3ElapsedSinceStart() : 0);
}

// Unlike s3RecordWindowMessage this neither filters nor hides anything, and stores no window and
// no time.
void s3RecordControlMessage(const s3NativeMessageHead& message)
{
    Rings& r = rings();
    if (reportInProgress || !r.recording)
        return;
    commitMessage(r, nullptr, message, false, 0);
}

s3String s3RecentServicesText()
{
    const Rings& r = rings();
    s3String text;
    // Starts at the next slot to write. After three entries that is slot 3: slots 3 to 39 are
    // unused and skipped, then 0, 1 and 2 follow, so the order is oldest first with a full ring
    // and a partly filled one.
    for (int i = 0; i < ringSize; ++i) {
        const ServiceEntry& e = r.services[(r.serviceIndex + i) % ringSize];
        if (e.used)
            text += serviceLine(e) + QLatin1Char('\n');
    }
    return text;
}

s3String s3RecentMessagesText()
{
    Rings& r = rings();
    // After 45 different messages the index is 5 and the ring has wrapped, so reading starts at
    // slot 5 and ends with slot 4.
    const int start = r.wrapped ? r.messageIndex : 0;
    const int count = r.wrapped ? ringSize : r.messageIndex;
    s3String text = QStringLiteral(
        "Message                zWindow  hWnd     wParam   lParam   Time (ms)  ClassName:WindowText\n");
    // The window hook called by formatEntry may cause messages, which must not shift the ring
    // while it is read.
    r.recording = false;
    for (int i = 0; i < count; ++i)
        text += formatEntry(r.messages[(start + i) % ringSize]) + QLatin1Char('\n');
    r.recording = true;
    return text;
}

void s3ClearRecentEvents()
{
    // Resets the indexes and flags along with the entries. The hooks and the report switch live
    // outside the rings and keep their values.
    rings() = Rings();
}
