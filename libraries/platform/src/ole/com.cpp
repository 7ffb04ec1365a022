// The COM basics of drag and drop: interface ids, storage media and the
// object lock. Nothing needs setting up, so OleInitialize only says yes.
#include "ole/oleinternal.h"

#include <platform/ole.h>
#include <platform/wingdi.h>

namespace {

// Supplies the interface ids, the storage helpers and the few OLE calls that the rest of the drag
// code leans on. Data moves between two forms here: global memory blocks, which Windows-style
// callers hold, and QByteArray, which the Qt side holds. Whoever receives a block from a function
// here owns it and frees it, directly or through ReleaseStgMedium. For the ids, only the first
// field varies: 0x0000010E gives 0000010E-0000-0000-C000-000000000046.
constexpr GUID oleGuid(DWORD first)
{
    return GUID{first, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

} // namespace

const IID IID_IUnknown = oleGuid(0x00000000);
const IID IID_IDataObject = oleGuid(0x0000010E);
const IID IID_IEnumFORMATETC = oleGuid(0x00000103);
const IID IID_IDropSource = oleGuid(0x00000121);
const IID IID_IDropTarget = oleGuid(0x00000122);

HRESULT OleInitialize(LPVOID)
{
    return S_OK;
}

void OleUninitialize() {}

BOOL DeleteMetaFile(HMETAFILE)
{
    return TRUE;
}

HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT)
{
    if (!source)
        return nullptr;
    switch (format) {
    case CF_BITMAP:
    case CF_METAFILEPICT:
        // No drag of the system carries pictures; the stand-in copies none.
        return nullptr;
    default: {
        // The size is taken from the block itself, so the copy is as long as the source, whatever
        // the format holds.
        const SIZE_T size = GlobalSize(source);
        const void* from = GlobalLock(source);
        if (!from)
            return nullptr;
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
        if (void* to = copy ? GlobalLock(copy) : nullptr) {
            std::memcpy(to, from, size);
            GlobalUnlock(copy);
        }
        GlobalUnlock(source);
        return copy;
    }
    }
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    // A medium with pUnkForRelease belongs to that object, so only the reference is given up;
    // freeing the handle as well would free it twice.
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else {
        switch (medium->tymed) {
        case TYMED_HGLOBAL:
            if (medium->hGlobal)
                GlobalFree(medium->hGlobal);
            break;
        case TYMED_GDI:
            if (medium->hBitmap)
                DeleteObject(medium->hBitmap);
            break;
        case TYMED_MFPICT:
            if (medium->hMetaFilePict) {
                // The picture's metafile handle lives inside the block, so it has to be read and
                // deleted before the block is freed.
                if (auto* pict = static_cast<METAFILEPICT*>(GlobalLock(medium->hMetaFilePict))) {
                    if (pict->hMF)
                        DeleteMetaFile(pict->hMF);
                    GlobalUnlock(medium->hMetaFilePict);
                }
                GlobalFree(medium->hMetaFilePict);
            }
            break;
        default: break;
        }
    }
    // With the fields cleared, a second call on the same medium finds nothing to release.
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL lastUnlockReleases)
{
    if (!object)
        return E_INVALIDARG;
    if (lock)
        object->AddRef();
    else if (lastUnlockReleases)
        object->Release();
    return S_OK;
}

namespace w32 {

HGLOBAL blockFromBytes(const QByteArray& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, SIZE_T(bytes.size()));
    if (!block)
        return nullptr;
    if (void* to = GlobalLock(block)) {
        std::memcpy(to, bytes.constData(), size_t(bytes.size()));
        GlobalUnlock(block);
        return block;
    }
    // A block that can't be locked never reaches the caller, so it is freed here.
    GlobalFree(block);
    return nullptr;
}

QByteArray bytesOfBlock(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const void* from = GlobalLock(block);
    if (!from)
        return QByteArray();
    // This constructor copies the bytes, so the result stays valid after the unlock and after the
    // block is freed.
    const QByteArray bytes(static_cast<const char*>(from), int(size));
    GlobalUnlock(block);
    return bytes;
}

} // namespace w32
