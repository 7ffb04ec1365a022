/*
 * Joins function name and text without a separator; without the flag nothing is written.
 */
#include "gdi/imagetrace_p.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

void s3ImageTrace(const char* function, const s3String& text)
{
    if (glob::testFlags()->contains(172))
        s3TestausProxy::instance()->write(s3String(function) + text);
}
