#pragma once

// Global memory blocks, as clipboard and drag-and-drop data travel in them.
// A block is a handle (a small number, never issued twice) to bytes of a fixed
// size; readers never go past GlobalSize.
#include <platform/windef.h>

using SIZE_T = std::size_t;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes (zeroed: the stand-in always clears); null with
// ERROR_NOT_ENOUGH_MEMORY for a size above the stand-in's limit (256 MiB).
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The bytes of a block, counted as one more lock; null for an unknown handle.
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block is still locked after this unlock.
BOOL GlobalUnlock(HGLOBAL block);
// Null on success, else the handle.
HGLOBAL GlobalFree(HGLOBAL block);
// 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL block);

constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
