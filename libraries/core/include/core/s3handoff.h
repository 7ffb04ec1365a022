#pragma once

// Marks where one thread hands data to another through Qt's queued calls and
// posted events. Qt 5 orders those through a futex ThreadSanitizer cannot see,
// so without the marks every such hand-off would read as a race; in any other
// build they compile to nothing.

#if defined(__SANITIZE_THREAD__)
#define S3_HANDOFF_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define S3_HANDOFF_TSAN 1
#endif
#endif

#ifdef S3_HANDOFF_TSAN
extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
}
// The sending side, right before the post: everything written so far is handed over.
inline void s3HandOffRelease(const void* token) { __tsan_release(const_cast<void*>(token)); }
// The taking side, as the posted message arrives.
inline void s3HandOffAcquire(const void* token) { __tsan_acquire(const_cast<void*>(token)); }
#else
inline void s3HandOffRelease(const void*) {}
inline void s3HandOffAcquire(const void*) {}
#endif

#include <utility>

// A functor for a queued call (QMetaObject::invokeMethod) made on one thread
// and run on another. Qt builds the call's slot object around the functor's
// final copy; that copy releases its own address once it is complete, and the
// call acquires it before it reads anything captured, so the captures (and
// whatever was written before the post) are ordered even for the sanitizer.
// Use: QMetaObject::invokeMethod(receiver, s3HandOff([...] { ... }), Qt::QueuedConnection).
template <typename F>
class s3HandedOff
{
public:
    explicit s3HandedOff(F f) : m_f(std::move(f)) { s3HandOffRelease(this); }
    s3HandedOff(const s3HandedOff& other) : m_f(other.m_f) { s3HandOffRelease(this); }
    s3HandedOff(s3HandedOff&& other) : m_f(std::move(other.m_f)) { s3HandOffRelease(this); }
    s3HandedOff& operator=(const s3HandedOff&) = delete;
    s3HandedOff& operator=(s3HandedOff&&) = delete;
    // Either side may drop the last reference to Qt's slot object, so whoever
    // destroys it takes what the other did with it first.
    ~s3HandedOff() { s3HandOffAcquire(this); }

    void operator()()
    {
        s3HandOffAcquire(this);
        m_f();
        s3HandOffRelease(this);
    }

private:
    F m_f;
};

template <typename F>
s3HandedOff<F> s3HandOff(F f)
{
    return s3HandedOff<F>(std::move(f));
}
