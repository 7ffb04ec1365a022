#pragma once

#include <core/s3string.h>

// An object that can describe its contents in one line of trace text; the
// system's own events use it for their arguments.
class s3IFormattable
{
public:
    virtual ~s3IFormattable() = default;
    virtual s3String toString() const = 0;
};
