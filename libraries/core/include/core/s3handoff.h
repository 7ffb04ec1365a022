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
