#pragma once

// The fuzz targets of the replay program, by name, ended by a null entry.
#include <cstddef>
#include <cstdint>

struct FuzzTarget
{
    const char* name;
    int (*entry)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
