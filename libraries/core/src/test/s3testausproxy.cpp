#include <core/s3assert.h>
#include <core/s3customeventbase.h>
#include <core/s3handoff.h>
#include <core/s3logfilestream.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3threadbase.h>

#include <platform/debugapi.h>

#include <QCoreApplication>
#include <QList>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

// Posted by other threads so that the main thread writes their queued pieces.
class s3TestausProxyPrivatFlushEvent : public s3CustomEventBase<s3TestausProxyPrivatFlushEvent>
{
};

namespace {
struct s3TracePiece
{
    s3String text;
    bool endOfLine;
};

constexpr int kUtf16LeMib = 1014;
const char* const kTraceLogName = "testaus";
} // namespace

class s3TestausProxyPrivate : public QObject
{
public:
    s3TestausProxyPrivate();
    ~s3TestausProxyPrivate() override = default;

    bool isActive() const;
    void write(const s3String& text, bool endOfLine);
    void releaseLine();
    void endLineOfExitingThread();
    // "[HH:mm:ss.zzz] " of the local time now; called by the line's holder.
    s3String timePrefix();

    QList<s3TracePiece> queue;
    s3String fileName{s3Literal("testaus.txt")};
    std::atomic<s3TestausProxy::Callback> callback{nullptr};
    // Held by the writing thread from the first piece of a line to its end.
    // Standard mutexes, which the thread sanitizer sees, as traces come from
    // every thread.
    std::recursive_mutex lineMutex;
    int lineDepth = 0;
    Qt::HANDLE lineOwner = nullptr;
    std::mutex depthMutex;
    std::mutex queueMutex;
    // Main thread only: set while the queue is written out.
    bool flushing = false;
    // The time prefix's "[HH:mm:ss." for the second it was made in (lineMutex).
    // Local time costs the time zone file's check (a stat) every time it is
    // asked, which was most of a traced line; asked once a second, a change of
    // the zone still shows within a second.
    time_t prefixSecond = -1;
    s3String prefixHead;

protected:
    void customEvent(QEvent* event) override;

private:
    void append(const s3String& piece, bool endOfLine);
    void appendFromOtherThread(const s3String& piece, bool endOfLine);
    void flush();
};

namespace {
// A thread that ends in the middle of a line (it threw, or forgot the last
// piece) would block every other writer for good; its line is ended when the
// thread exits.
struct s3TraceLineGuard
{
    s3TestausProxyPrivate* proxy = nullptr;
    ~s3TraceLineGuard()
    {
        if (proxy)
            proxy->endLineOfExitingThread();
    }
};
thread_local s3TraceLineGuard t_lineGuard;
// Whether this thread holds the line; a plain value, so the test costs nothing.
thread_local bool t_holdsLine = false;
} // namespace

s3TestausProxyPrivate::s3TestausProxyPrivate()
{
    // Tracing events must never trace the flushes of the trace itself.
    s3TestausProxyPrivatFlushEvent::setHidden();
}

void s3TestausProxyPrivate::write(const s3String& text, bool endOfLine)
{
    lineMutex.lock();
    t_lineGuard.proxy = this;
    t_holdsLine = true;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(depthMutex);
        first = ++lineDepth == 1;
        lineOwner = QThread::currentThreadId();
    }
    struct LineEnd
    {
        s3TestausProxyPrivate* d;
        bool endOfLine;
        ~LineEnd()
        {
            if (endOfLine)
                d->releaseLine();
        }
    } lineEnd{this, endOfLine};

    if (first && glob::testFlags()->contains(96))
        append(timePrefix() + text, endOfLine);
    else
        append(text, endOfLine);
}

s3String s3TestausProxyPrivate::timePrefix()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != prefixSecond) {
        tzset();
        tm local{};
        localtime_r(&now.tv_sec, &local);
        char head[16];
        std::snprintf(head, sizeof head, "[%02d:%02d:%02d.", local.tm_hour, local.tm_min, local.tm_sec);
        prefixHead = s3String(QString::fromLatin1(head));
        prefixSecond = now.tv_sec;
    }
    const int ms = int(now.tv_nsec / 1000000);
    const QChar tail[] = {QLatin1Char(char('0' + ms / 100)), QLatin1Char(char('0' + ms / 10 % 10)),
                          QLatin1Char(char('0' + ms % 10)), QLatin1Char(']'), QLatin1Char(' ')};
    s3String prefix = prefixHead;
    prefix.append(tail, 5);
    return prefix;
}

bool s3TestausProxyPrivate::isActive() const
{
    return callback.load(std::memory_order_relaxed) || glob::testFlags()->contains(55) || glob::testFlags()->contains(202);
}

// Called by the thread that holds the line.
void s3TestausProxyPrivate::releaseLine()
{
    std::lock_guard<std::mutex> lock(depthMutex);
    for (; lineDepth > 0; --lineDepth)
        lineMutex.unlock();
    lineOwner = nullptr;
    t_holdsLine = false;
}

void s3TestausProxyPrivate::endLineOfExitingThread()
{
    {
        std::lock_guard<std::mutex> lock(depthMutex);
        if (lineDepth == 0 || lineOwner != QThread::currentThreadId())
            return;
    }
    if (isActive())
        appendFromOtherThread(s3String(), true);
    releaseLine();
}

void s3TestausProxyPrivate::append(const s3String& piece, bool endOfLine)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        appendFromOtherThread(piece, endOfLine);
        return;
    }
    if (!queueMutex.try_lock()) {
        // A trace written from inside the flush (by the callback) is dropped;
        // another thread holds the queue only for one append.
        if (flushing)
            return;
        queueMutex.lock();
    }
    queue.append({piece, endOfLine});
    queueMutex.unlock();
    flush();
}

void s3TestausProxyPrivate::appendFromOtherThread(const s3String& piece, bool endOfLine)
{
    if (!QCoreApplication::instance())
        return;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.append({piece, endOfLine});
    }
    // The main thread takes the event and deletes it.
    auto* event = new s3TestausProxyPrivatFlushEvent;
    s3HandOffRelease(event);
    QCoreApplication::postEvent(this, event, Qt::NormalEventPriority);
}

void s3TestausProxyPrivate::customEvent(QEvent* event)
{
    s3HandOffAcquire(event);
    if (event->type() == s3TestausProxyPrivatFlushEvent::type())
        flush();
}

void s3TestausProxyPrivate::flush()
{
    if (!queueMutex.try_lock())
        return; // the holder's flush event writes the queue later
    struct Unlock
    {
        s3TestausProxyPrivate* d;
        ~Unlock()
        {
            d->flushing = false;
            d->queueMutex.unlock();
        }
    } unlock{this};
    if (queue.isEmpty())
        return;
    s3ThreadBase::assertInMainThread();
    flushing = true;

    const s3TestFlagSet* flags = glob::testFlags();
    const bool toDebugger = flags->contains(202);
    const bool toFile = flags->contains(55) && s3LogFileStream::open(s3String(kTraceLogName), fileName, kUtf16LeMib);
    const bool flushPerPiece = !flags->contains(96);
    QTextStream* file = toFile ? &s3LogFileStream::stream(s3String(kTraceLogName)) : nullptr;

    while (!queue.isEmpty()) {
        const s3TracePiece piece = queue.takeFirst();
        if (s3TestausProxy::Callback call = callback.load(std::memory_order_acquire))
            call(piece.text, piece.endOfLine);
        if (toDebugger) {
            const std::wstring text = (piece.endOfLine ? piece.text + QLatin1Char('\n') : piece.text).toStdWString();
            OutputDebugStringW(text.c_str());
        }
        if (file) {
            *file << piece.text;
            if (piece.endOfLine) {
                *file << QLatin1Char('\n');
                file->flush();
            } else if (flushPerPiece) {
                file->flush();
            }
        }
    }
}

s3TestausProxy::s3TestausProxy() : d(new s3TestausProxyPrivate) {}

s3TestausProxy::~s3TestausProxy()
{
    delete d;
}

s3TestausProxy* s3TestausProxy::instance()
{
    static s3TestausProxy* proxy = [] {
        auto* created = new s3TestausProxy;
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread())
            created->moveToMainThread();
        return created;
    }();
    return proxy;
}

void s3TestausProxy::moveToMainThread()
{
    QThread* mainThread = QCoreApplication::instance()->thread();
    ASSERT(1111, mainThread != nullptr);
    moveToThread(mainThread);
    d->moveToThread(mainThread);
}

void s3TestausProxy::write(const s3String& text, bool endOfLine)
{
    // A trace that is off costs a pointer test and two flag lookups. A line whose
    // outputs went off while it was being written is still ended, so the line
    // is free for the other threads.
    if (!d->isActive()) {
        if (endOfLine && t_holdsLine)
            d->releaseLine();
        return;
    }
    d->write(text, endOfLine);
}

bool s3TestausProxy::isActive() const
{
    return d->isActive();
}

void s3TestausProxy::setFileName(const s3String& name)
{
    if (name.isEmpty())
        return;
    d->fileName = name;
    glob::testFlags()->insert(55);
}

void s3TestausProxy::setCallback(Callback callback)
{
    d->callback.store(callback, std::memory_order_release);
}
