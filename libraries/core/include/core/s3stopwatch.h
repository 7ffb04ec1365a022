#pragma once

#include <QtGlobal>

class QElapsedTimer;

// Times pieces of work for traces, in milliseconds or microseconds. Each
// instance belongs to one thread.
class s3StopWatch
{
public:
    // Test flag 326 forces microseconds.
    explicit s3StopWatch(bool microseconds = false);
    virtual ~s3StopWatch();

    void start(bool resetTotal = true);
    qint64 elapsed(bool addToTotal = false);
    qint64 total() const { return m_total; }
    bool inMicroseconds() const { return m_microseconds; }

private:
    Q_DISABLE_COPY(s3StopWatch)
    QElapsedTimer* m_timer;
    qint64 m_total = 0;
    bool m_microseconds;
};
