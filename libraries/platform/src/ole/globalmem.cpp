// Global memory blocks: handles to byte arrays with a lock count. Handles are
// never issued twice, so a freed handle stays unknown for good.
#include <platform/errhandlingapi.h>
#include <platform/winbase.h>

#include <QHash>

#include <mutex>
#include <vector>

namespace {

constexpr SIZE_T kLimit = SIZE_T(256) << 20;

struct Block
{
    std::vector<char> bytes;
    int locks = 0;
};

struct Table
{
    std::mutex mutex;
    QHash<quintptr, Block> blocks;
    quintptr next = 0x10000000;
};

Table& table()
{
    static Table t;
    return t;
}

} // namespace

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    if (bytes > kLimit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const quintptr handle = t.next;
    t.next += 4;
    Block& block = t.blocks[handle];
    // Windows may round a block up; the stand-in keeps the size asked for and
    // always clears it, so no reader ever sees stale bytes.
    block.bytes.assign(bytes, '\0');
    return reinterpret_cast<HGLOBAL>(handle);
}

LPVOID GlobalLock(HGLOBAL handle)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<quintptr>(handle));
    if (it == t.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->locks;
    // A block of 0 bytes still has an address, as on Windows.
    return it->bytes.empty() ? static_cast<void*>(&it->locks) : it->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<quintptr>(handle));
    if (it == t.blocks.end() || it->locks == 0)
        return FALSE;
    --it->locks;
    return it->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.blocks.remove(reinterpret_cast<quintptr>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return handle;
    }
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.blocks.find(reinterpret_cast<quintptr>(handle));
    return it == t.blocks.end() ? 0 : it->bytes.size();
}
