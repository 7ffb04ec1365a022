#pragma once

#include <QTimer>

class QRunnable;

// The timer of the system: runs a deferred call (a runnable) on timeout, can
// be ended safely from inside its own timeout with stopAndDelete(), and traces
// its life with test flag 240. Timers belong to the main thread.
class s3Timer : public QTimer
{
    Q_OBJECT
public:
    explicit s3Timer(QObject* parent);
    // Takes the runnable when it is auto-delete.
    s3Timer(QRunnable* runnable, QObject* parent);
    ~s3Timer() override;

    virtual void start();
    virtual void start(int msec);
    virtual void stop();
    // Deletes the timer, later when called from inside its own timeout.
    void stopAndDelete();

    QRunnable* runnable() const { return m_runnable; }

    // Runs the runnable once after msec milliseconds, with 0 or less once the
    // current event is done; the caller ends the timer with stopAndDelete().
    // Returns null, and runs nothing, for a null runnable.
    static s3Timer* singleShot(int msec, QRunnable* runnable);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void internalTimeout();

    QRunnable* m_runnable = nullptr;
    bool m_inTimerEvent = false;

    Q_DISABLE_COPY(s3Timer)
};
