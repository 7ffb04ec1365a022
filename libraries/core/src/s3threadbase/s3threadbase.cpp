/*
 * Wraps QThread with a start, a bounded stop, a way to post events to one receiver, and checks of
 * which thread is calling. A derived run() has to call runFinish() before it returns;
 * slotFinished() then runs in the ending thread through a direct connection and asserts that it
 * did. The receiver pointer is shared between threads and guarded by m_receiverLock. quit() comes
 * before cleanUp(), which deletes the object if it was created for that.
 */
#include <core/s3assert.h>
#include <core/s3handoff.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3threadbase.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace {
bool traceThreads()
{
    return glob::testFlags()->contains(110);
}
} // namespace

s3ThreadBase::s3ThreadBase(bool deleteOnCleanUp) : QThread(nullptr), m_deleteOnCleanUp(deleteOnCleanUp)
{
    if (traceThreads())
        s3TestausProxy::instance()->write(s3Literal("s3ThreadBase::s3ThreadBase(this=%1)").arg(s3String::hex(this)));
    connect(this, &QThread::finished, this, &s3ThreadBase::slotFinished, Qt::DirectConnection);
}

s3ThreadBase::~s3ThreadBase()
{
    if (traceThreads())
        s3TestausProxy::instance()->write(s3Literal("s3ThreadBase::~s3ThreadBase(this=%1)").arg(s3String::hex(this)));
}

bool s3ThreadBase::start()
{
    if (isRunning())
        return true;
    // Reset before the thread starts, as a short run() may set it at once. Such a thread may no
    // longer be running when start() looks, yet it counts as started.
    m_runFinished = false;
    QThread::start(QThread::InheritPriority);
    m_started = isRunning() || m_runFinished;
    return m_started;
}

bool s3ThreadBase::quit(bool waitEnd)
{
    if (traceThreads())
        s3TestausProxy::instance()->write(s3Literal("s3ThreadBase::quit(this=%1, waitEnd=%2)")
                                              .arg(s3String::hex(this), s3String::fromBool(waitEnd)));
    // QThread::quit() only ends an event loop, so a run() without one must end by itself. The wait
    // is bounded by quitWaitMs; a false result means the thread still runs.
    if (isRunning()) {
        QThread::quit();
        if (waitEnd) {
            QElapsedTimer timer;
            timer.start();
            if (wait(quitWaitMs))
                s3HandOffAcquire(this);
            if (traceThreads())
                s3TestausProxy::instance()->write(s3Literal("   wait time = %1 ms").arg(timer.elapsed()));
        }
    }
    return !isRunning();
}

void s3ThreadBase::cleanUp()
{
    if (!m_deleteOnCleanUp)
        return;
    // Destroying a running thread ends the process; one that outlived quit() is
    // deleted when it has finished.
    if (isRunning()) {
        connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::QueuedConnection);
        // The thread may have ended between the first test and the connect, and its signal would
        // then be missed; in that case the call below deletes the object.
        if (isRunning())
            return;
    }
    deleteLater();
}

void s3ThreadBase::runFinish()
{
    assertNotInMainThread();
    setEventReceiver(nullptr);
    m_runFinished = true;
}

void s3ThreadBase::setEventReceiver(QObject* receiver)
{
    assertNotInMainThread();
    QObject::disconnect(m_receiverGone);
    {
        std::lock_guard<std::mutex> lock(m_receiverLock);
        m_eventReceiver = receiver;
    }
    if (receiver == nullptr)
        return;
    // Cleared as its destruction begins: a post that got in before is still
    // taken back by the destruction, and none gets in after.
    m_receiverGone = QObject::connect(
        receiver, &QObject::destroyed, receiver,
        [this](QObject* gone) {
            std::lock_guard<std::mutex> lock(m_receiverLock);
            // A receiver set in the meantime must not be cleared by the end of an older one.
            if (m_eventReceiver == gone)
                m_eventReceiver = nullptr;
        },
        Qt::DirectConnection);
}

QObject* s3ThreadBase::eventReceiver() const
{
    std::lock_guard<std::mutex> lock(m_receiverLock);
    return m_eventReceiver;
}

// The lock is held until the event is queued, so the receiver cannot be cleared between test and
// post. On false the event still belongs to the caller; on true Qt deletes it.
bool s3ThreadBase::postEvent(QEvent* event)
{
    std::lock_guard<std::mutex> lock(m_receiverLock);
    if (event == nullptr || m_eventReceiver == nullptr)
        return false;
    // An event still queued when its receiver dies is removed with it.
    s3HandOffRelease(event);
    QCoreApplication::postEvent(m_eventReceiver, event, Qt::NormalEventPriority);
    return true;
}

void s3ThreadBase::slotFinished()
{
    assertNotInMainThread();
    setEventReceiver(nullptr);
    ASSERT(1111, m_runFinished == true, "Kein runFinish() Aufruf in der abgeleiteten run() Funktion");
    // Last: whoever joins the thread sees all it did, this look at its end too.
    s3HandOffRelease(this);
}

bool s3ThreadBase::currentIsMainThread()
{
    ASSERT(1111, (static_cast<QApplication*>(QCoreApplication::instance())) != nullptr);
    // The main thread is the one the application object lives in, so that object must exist
    // already.
    QThread* mainThread = QCoreApplication::instance()->thread();
    QThread* currentThread = QThread::currentThread();
    ASSERT(1111, mainThread != nullptr && currentThread != nullptr);
    return mainThread == currentThread;
}

void s3ThreadBase::assertInMainThread()
{
    ASSERT(1111, currentIsMainThread());
}

void s3ThreadBase::assertNotInMainThread()
{
    ASSERT(1111, !currentIsMainThread());
}
