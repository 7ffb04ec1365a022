#pragma once

#include <QThread>

#include <atomic>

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

    // Called inside run() of the thread.
    void runFinish();
    void setEventReceiver(QObject* receiver);
    QObject* eventReceiver() const { return m_eventReceiver; }

    // Posts to the receiver inside the thread; without event or receiver nothing
    // is posted (the event is then still the caller's).
    void postEvent(QEvent* event);

    static bool currentIsMainThread();
    static void assertInMainThread();
    static void assertNotInMainThread();

    // The longest quit(true) waits for the thread's end.
    static constexpr unsigned long quitWaitMs = 5000;

private:
    void slotFinished();

    bool m_deleteOnCleanUp;
    QObject* m_eventReceiver = nullptr;
    bool m_started = false;
    // Written by the thread itself, read by the main thread.
    std::atomic<bool> m_runFinished{false};

    Q_DISABLE_COPY(s3ThreadBase)
};
