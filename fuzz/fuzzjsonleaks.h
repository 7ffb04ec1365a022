#pragma once

// Qt 5.15's JSON parser loses containers: those it had begun when it meets an
// error inside a nested document, and the first array or object of a key given
// twice. No caller can avoid that leak within QtCore, so while a target reads
// JSON the leak checker looks away; what it does with the result is checked.

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_JSON_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_JSON_LSAN 1
#endif
#endif
#if defined(FUZZ_JSON_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

struct QtJsonErrorLeaksIgnored
{
#if defined(FUZZ_JSON_LSAN)
    QtJsonErrorLeaksIgnored()
    {
        __lsan_disable();
    }
    ~QtJsonErrorLeaksIgnored() { __lsan_enable(); }
#else
    QtJsonErrorLeaksIgnored()
    {}
    ~QtJsonErrorLeaksIgnored() {}
#endif
    QtJsonErrorLeaksIgnored(const QtJsonErrorLeaksIgnored&) = delete;
    QtJsonErrorLeaksIgnored& operator=(const QtJsonErrorLeaksIgnored&) = delete;
};
