#pragma once

// COM objects and OLE drag and drop as the native look uses them: interface
// ids, IUnknown, IDataObject with its format enumerator, IDropTarget and
// IDropSource, storage media, registered clipboard formats and the drag loop.
// The stand-in maps OLE drags onto Qt's drag and drop: a registered drop
// target takes Qt drags that reach its window, and DoDragDrop runs a Qt drag,
// so native-look and Qt-look windows (and other programs) exchange data.
#include <platform/windef.h>
#include <platform/winbase.h>

#include <cstring>

struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using REFIID = const IID&;

inline bool IsEqualIID(REFIID a, REFIID b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

extern const IID IID_IUnknown;
extern const IID IID_IDataObject;
extern const IID IID_IEnumFORMATETC;
extern const IID IID_IDropSource;
extern const IID IID_IDropTarget;

constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064u);
constexpr HRESULT DV_E_TYMED = HRESULT(0x80040069u);
constexpr HRESULT DATA_S_SAMEFORMATETC = HRESULT(0x00040130u);
constexpr HRESULT DRAGDROP_S_DROP = HRESULT(0x00040100u);
constexpr HRESULT DRAGDROP_S_CANCEL = HRESULT(0x00040101u);
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = HRESULT(0x00040102u);
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = HRESULT(0x80040102u);

inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline bool FAILED(HRESULT hr) { return hr < 0; }

// Clipboard formats: the predefined numbers, and names registered per process
// in the range 0xC000 to 0xFFFF (shared with registered window messages).
using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_METAFILEPICT = 3;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_HDROP = 15;

UINT RegisterClipboardFormatW(LPCWSTR name);
// Copies the registered name (at most `maxCount` - 1 characters and a NUL);
// returns its length, 0 for a predefined or unknown format.
int GetClipboardFormatNameW(UINT format, LPWSTR buffer, int maxCount);

// Storage media.
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

WINVYX_DECLARE_HANDLE(HMETAFILE);
struct DVTARGETDEVICE;
struct IUnknown;

struct FORMATETC
{
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM
{
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HGLOBAL hMetaFilePict;
        HGLOBAL hGlobal;
        LPWSTR lpszFileName;
        void* pstm;
        void* pstg;
    };
    IUnknown* pUnkForRelease;
};

struct METAFILEPICT
{
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};

// No metafile is ever made by the stand-in; freeing one is accepted.
BOOL DeleteMetaFile(HMETAFILE metafile);

// The interfaces, slot order as in COM. Objects count their own references and
// delete themselves when Release brings the count to 0.
struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IAdviseSink;
struct IEnumSTATDATA;

struct IEnumFORMATETC : IUnknown
{
    virtual HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** clone) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

struct IDataObject : IUnknown
{
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) = 0;

protected:
    ~IDataObject() = default;
};

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;

struct IDropSource : IUnknown
{
    // keyState holds the MK_ flags of the buttons and keys held now.
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

struct IDropTarget : IUnknown
{
    // pt is in screen coordinates; effect comes in as what the source allows
    // and goes out as what the target would do.
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) = 0;

protected:
    ~IDropTarget() = default;
};

// OLE needs nothing set up in the stand-in; both are accepted.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

// A copy of a block (TYMED_HGLOBAL formats) or of a GDI object; null when the
// handle cannot be copied (metafiles).
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);
// Frees the medium by its kind, or releases its release object.
void ReleaseStgMedium(STGMEDIUM* medium);

// lock: AddRef; unlock: Release when lastUnlockReleases is set.
HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL lastUnlockReleases);

// The window takes drags from then on: Qt drags that reach it (or a child
// window without a target of its own) become calls of the target, with the
// data as an IDataObject offering text, dropped files and registered formats.
HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target);
HRESULT RevokeDragDrop(HWND hwnd);

// Runs a drag of the data modally and returns DRAGDROP_S_DROP with the effect
// the target took, or DRAGDROP_S_CANCEL (Escape, the right button, or no
// target). The source is asked on Escape and on every mouse-button change.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect);
