#include <cstddef>
#include <cstring>

// Fills `size` bytes at `buffer` with zeros by the C library's memset. Its own
// frame stays on the stack under the C library's (the call is no tail call),
// so that a fault there shows the C library, then this library, then the caller.
extern "C" __attribute__((visibility("default"), noinline)) void foreignModuleFill(void* buffer, int size)
{
    void* (*volatile fill)(void*, int, std::size_t) = std::memset;
    fill(buffer, 0, std::size_t(size));
    asm volatile("" ::
                     : "memory");
}
