#pragma once

#include <QThread>

#include <atomic>
#include <mutex>

class QEvent;

// Base of every worker thread: run() must report its end with runFinish(), the
// main thread may post events to a receiver living in the thread, quit() waits
// a bounded time, and cleanUp() deletes the object when it was asked to.
class s3ThreadBase : public QThread
{
public:
    explicit s3ThreadBase(bool deleteOnCleanUp);
    ~s3ThreadBase() override;

    // True when the thread runs now or has already reported its end.
    bool start();
    bool isStarted() const { return m_started; }

    // Ends the thread's event loop; with waitEnd waits at most 5000 ms. Returns
    // whether the thread has ended, so a caller can tell a thread that hangs.
    virtual bool quit(bool waitEnd);
    // Deletes the object later when deleteOnCleanUp was given; a thread that still
    // runs is deleted once it has ended, never while it runs.
    virtual void cleanUp();

    // Called inside run() of the thread; also ends the posting to its receiver.
    void runFinish();
    // Inside the thread: the object that takes posted events, or null. Its
    // destruction and the thread's end clear it too, so a run() that forgets
    // leaves nothing behind.
    void setEventReceiver(QObject* receiver);
    QObject* eventReceiver() const;

    // Posts to the receiver inside the thread and takes the event; false when
    // there is no event or no receiver (the thread has not begun or has ended):
    // nothing is posted and the event stays the caller's. A post and the clearing
    // of the receiver exclude each other, so a post never reaches a receiver
    // that its thread has cleared and destroyed.
    bool postEvent(QEvent* event);

    static bool currentIsMainThread();
    static void assertInMainThread();
    static void assertNotInMainThread();

    // The longest quit(true) waits for the thread's end.
    static constexpr unsigned long quitWaitMs = 5000;

private:
    void slotFinished();

    bool m_deleteOnCleanUp;
    mutable std::mutex m_receiverLock;
    QObject* m_eventReceiver = nullptr; // under m_receiverLock
    QMetaObject::Connection m_receiverGone;
    bool m_started = false;
    // Written by the thread itself, read by the main thread.
    std::atomic<bool> m_runFinished{false};

    Q_DISABLE_COPY(s3ThreadBase)
};
