/*
 * Provides a main-thread timer that can run a QRunnable at its timeout and trace its own life.
 * timerEvent() marks that a timeout is being delivered, and stopAndDelete() reads that mark to
 * choose between deleting at once and later. A runnable with autoDelete() belongs to the timer: it
 * is deleted after a single-shot run or else by the destructor.
 */
#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3threadbase.h>
#include <core/s3timer.h>

#include <QRunnable>

namespace {
bool traceTimers()
{
    return glob::testFlags()->contains(240);
}

} // namespace

s3Timer::s3Timer(QObject* parent) : s3Timer(nullptr, parent) {}

s3Timer::s3Timer(QRunnable* runnable, QObject* parent) : QTimer(parent), m_runnable(runnable)
{
    s3ThreadBase::assertInMainThread();
    if (traceTimers())
        glob::traceLine(s3Literal("s3Timer::s3Timer(this=%1)").arg(s3String::hex(this)));
    // Connected here, so the runnable runs before slots that are connected to the timeout later.
    connect(this, &QTimer::timeout, this, &s3Timer::internalTimeout);
}

s3Timer::~s3Timer()
{
    // A timer must not be deleted from inside its own timeout; stopAndDelete() is the way.
    ASSERT(1111, !m_inTimerEvent);
    if (traceTimers())
        glob::traceLine(s3Literal("s3Timer::~s3Timer(this=%1)").arg(s3String::hex(this)));
    QTimer::stop();
    if (m_runnable && m_runnable->autoDelete())
        delete m_runnable;
}

void s3Timer::start()
{
    if (traceTimers())
        glob::traceLine(s3Literal("s3Timer::start(this=%1) interval=%2").arg(s3String::hex(this), QString::number(interval())));
    QTimer::start();
}

void s3Timer::start(int msec)
{
    // Set before start(), so that the trace shows the new interval.
    setInterval(msec);
    start();
}

void s3Timer::stop()
{
    if (!isActive())
        return;
    if (traceTimers())
        glob::traceLine(s3Literal("s3Timer::stop(this=%1)").arg(s3String::hex(this)));
    QTimer::stop();
}

void s3Timer::stopAndDelete()
{
    if (traceTimers())
        glob::traceLine(s3Literal("s3Timer::stopAndDelete(this=%1) m_inTimerEvent=%2")
                            .arg(s3String::hex(this), s3String::fromBool(m_inTimerEvent)));
    QTimer::stop();
    // Inside the timeout, timerEvent() still uses the object after the slot returns, so deletion
    // has to wait for the event loop. Otherwise the object is gone when this call returns. Either
    // way it must have been created with new.
    if (m_inTimerEvent)
        deleteLater();
    else
        delete this;
}

void s3Timer::timerEvent(QTimerEvent* event)
{
    struct InTimerEvent
    {
        bool& flag;
        explicit InTimerEvent(bool& f) : flag(f) { flag = true; }
        ~InTimerEvent() { flag = false; }
    } inTimerEvent(m_inTimerEvent);
    QTimer::timerEvent(event);
}

void s3Timer::internalTimeout()
{
    if (traceTimers())
        glob::traceLine(s3Literal("s3Timer::internalTimeout(this=%1)").arg(s3String::hex(this)));
    if (!m_runnable)
        return;
    m_runnable->run();
    if (isSingleShot() && m_runnable->autoDelete()) {
        delete m_runnable;
        // Null keeps the destructor from deleting it a second time.
        m_runnable = nullptr;
    }
}

s3Timer* s3Timer::singleShot(int msec, QRunnable* runnable)
{
    const Qt::TimerType type = glob::testFlags()->contains(241) ? Qt::PreciseTimer : Qt::CoarseTimer;
    if (!runnable)
        return nullptr;
    auto* timer = new s3Timer(runnable, nullptr);
    timer->setTimerType(type);
    timer->setSingleShot(true);
    // No delay means after the current event, the usual meaning of a deferred call.
    timer->start(qMax(msec, 0));
    return timer;
}
