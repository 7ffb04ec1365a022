/*
 * Measures the time since the last start() and can sum up several measurements.
 */
#include <core/s3stopwatch.h>
#include <core/s3testflagset.h>

#include <QElapsedTimer>

s3StopWatch::s3StopWatch(bool microseconds)
    : m_timer(new QElapsedTimer), m_microseconds(microseconds || glob::testFlags()->contains(326))
{
    start(true);
}

s3StopWatch::~s3StopWatch()
{
    delete m_timer;
}

void s3StopWatch::start(bool resetTotal)
{
    m_timer->start();
    if (resetTotal)
        m_total = 0;
}

qint64 s3StopWatch::elapsed(bool addToTotal)
{
    const qint64 time = m_microseconds ? m_timer->nsecsElapsed() / 1000 : m_timer->elapsed();
    // Without a new start() in between, a second call adds the same span again.
    if (addToTotal)
        m_total += time;
    return time;
}
