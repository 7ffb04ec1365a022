#include <cstddef>
#include <cstring>

// Fills `size` bytes at `buffer` with zeros by the C library's memset; 0 when
// done. It looks at memset's answer after the call, so its own frame stays on
// the stack under the C library's: a fault there shows the C library, then
// this library, then the caller.
extern "C" __attribute__((visibility("default"), noinline)) int foreignModuleFill(void* buffer, int size)
{
    void* (*volatile fill)(void*, int, std::size_t) = std::memset;
    return fill(buffer, 0, std::size_t(size)) == buffer ? 0 : 1;
}
