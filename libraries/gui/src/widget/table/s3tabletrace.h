#pragma once

// The table family's trace helpers: whether a test flag is set, and a line
// to the trace.
#include <core/s3string.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace s3TableTrace {

inline bool flagOn(int number)
{
    return glob::testFlags()->contains(number);
}

inline void trace(const s3String& text)
{
    s3TestausProxy::instance()->write(text);
}

} // namespace s3TableTrace
