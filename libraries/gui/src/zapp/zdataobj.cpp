/*
 * Carries clipboard formats across OLE. Data put in through zDataObject is packed into global
 * memory and handed to a zDataObjectImp, which keeps two parallel vectors, one of format
 * descriptions and one of the media they describe, joined by index. GetData and getData hand out
 * copies, and SetData duplicates what it is given before storing it, so the vectors stay the one
 * owner of their media. Accepted formats sit in a third vector and decide what canAccept and
 * copyFrom take from another object.
 */
#include "zapp/zdataobj.h"

#include <core/s3assert.h>

#include <cstring>

// Both duplicate and GetData go by this mapping, so a format that travels in neither memory nor
// one of these two handle kinds needs a case of its own here.
DWORD tymedFor(CLIPFORMAT format)
{
    switch (format) {
    case CF_BITMAP: return TYMED_GDI;
    case CF_METAFILEPICT: return TYMED_MFPICT;
    default: return TYMED_HGLOBAL;
    }
}

FORMATETC zFormatEtc(CLIPFORMAT format)
{
    // No target device, and -1 for the whole content rather than a single page of it.
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymedFor(format)};
}

namespace {

void freeMedium(STGMEDIUM& medium)
{
    // With no release object set, ReleaseStgMedium frees the handle itself instead of leaving that
    // to another owner.
    medium.pUnkForRelease = nullptr;
    ReleaseStgMedium(&medium);
}

// A duplicate of the source medium in the format's storage kind; false when
// the kinds differ or the kind cannot be copied.
bool duplicate(CLIPFORMAT format, STGMEDIUM& target, const STGMEDIUM& source)
{
    target.tymed = tymedFor(format);
    target.pUnkForRelease = nullptr;
    target.hGlobal = nullptr;
    // A format is only taken in its usual kind: CF_TEXT offered as a stream, for example, maps to
    // TYMED_HGLOBAL here and is refused.
    if (source.tymed != target.tymed)
        return false;
    switch (source.tymed) {
    case TYMED_HGLOBAL:
    case TYMED_GDI:
    case TYMED_MFPICT:
        // The handles share one union, so hGlobal also stands for a bitmap or metafile handle; the
        // format tells OleDuplicateData which copy to make.
        target.hGlobal = OleDuplicateData(source.hGlobal, format, 0);
        return true;
    default: return false;
    }
}

} // namespace

zEnumFormatEtc::zEnumFormatEtc(const QVector<FORMATETC>& formats, int position) : m_formats(formats), m_position(position) {}

HRESULT zEnumFormatEtc::QueryInterface(REFIID riid, void** object)
{
    return zQueryInterface(this, riid, IID_IEnumFORMATETC, object);
}

// The count starts at zero, so whoever creates an enumerator must call this before passing it on,
// as Clone and EnumFormatEtc do.
ULONG zEnumFormatEtc::AddRef()
{
    return ++m_refs;
}

ULONG zEnumFormatEtc::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

HRESULT zEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched)
{
    // The caller may leave out the fetched count only when asking for a single item, where the
    // return value alone tells whether it came.
    if (!formats || (!fetched && count != 1))
        return E_POINTER;
    ULONG n = 0;
    while (n < count && m_position < m_formats.size())
        formats[n++] = m_formats.at(m_position++);
    if (fetched)
        *fetched = n;
    // With three formats and the position at 2, a request for two copies one, reports 1 fetched
    // and returns S_FALSE.
    return n == count ? S_OK : S_FALSE;
}

HRESULT zEnumFormatEtc::Skip(ULONG count)
{
    // The sum is made in 64 bits because a large count would overflow an int. A skip past the end
    // leaves the position alone: from 2 of 3, Skip(2) gives 4 > 3 and stays at 2.
    if (m_position + qint64(count) > m_formats.size())
        return S_FALSE;
    m_position += int(count);
    return S_OK;
}

HRESULT zEnumFormatEtc::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT zEnumFormatEtc::Clone(IEnumFORMATETC** clone)
{
    if (!clone)
        return E_POINTER;
    // The copy goes on from the current position, not from the start. A failed allocation comes
    // back as an error code, since no exception may cross a COM call.
    auto* copy = new (std::nothrow) zEnumFormatEtc(m_formats, m_position);
    if (!copy) {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    copy->AddRef();
    *clone = copy;
    return S_OK;
}

zDataObjectImp::zDataObjectImp()
{
    // Unlike the enumerator, the object is born with one reference, which belongs to its creator;
    // zDataObject gives it back in its destructor.
    AddRef();
}

zDataObjectImp::~zDataObjectImp()
{
    clear();
}

HRESULT zDataObjectImp::QueryInterface(REFIID riid, void** object)
{
    return zQueryInterface(this, riid, IID_IDataObject, object);
}

ULONG zDataObjectImp::AddRef()
{
    return ++m_refs;
}

ULONG zDataObjectImp::Release()
{
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

// The index found is good for both fmtEtcVector_ and stgMediumVector_, as they are always changed
// together.
int zDataObjectImp::find(CLIPFORMAT format) const
{
    for (int i = 0; i < fmtEtcVector_.size(); ++i)
        if (fmtEtcVector_.at(i).cfFormat == format)
            return i;
    return -1;
}

const STGMEDIUM* zDataObjectImp::medium(CLIPFORMAT format) const
{
    const int i = find(format);
    // The pointer leads into the vector, so it holds only until the next add, remove or clear.
    return i < 0 ? nullptr : &stgMediumVector_.at(i);
}

void zDataObjectImp::add(CLIPFORMAT format, STGMEDIUM medium)
{
    // Freeing an earlier entry first keeps one entry per format, so that find cannot return an
    // outdated one.
    remove(format);
    medium.pUnkForRelease = nullptr;
    FORMATETC f = zFormatEtc(format);
    // The description names the kind actually stored, which enumerators then report.
    f.tymed = medium.tymed;
    stgMediumVector_.append(medium);
    fmtEtcVector_.append(f);
    if (fmtEtcVector_.size() != stgMediumVector_.size())
        s3AssertFailed(1111, "fmtEtcVector_.size() == stgMediumVector_.size()", s3String(), __FILE__, __LINE__, "zDataObjectImp::add");
}

void zDataObjectImp::remove(CLIPFORMAT format)
{
    const int i = find(format);
    if (i < 0)
        return;
    // The handle must be freed while its entry still exists; removing the entry alone would lose
    // the handle.
    freeMedium(stgMediumVector_[i]);
    stgMediumVector_.remove(i);
    fmtEtcVector_.remove(i);
    if (fmtEtcVector_.size() != stgMediumVector_.size())
        s3AssertFailed(1111, "fmtEtcVector_.size() == stgMediumVector_.size()", s3String(), __FILE__, __LINE__, "zDataObjectImp::remove");
}

void zDataObjectImp::clear()
{
    for (STGMEDIUM& medium : stgMediumVector_)
        freeMedium(medium);
    stgMediumVector_.clear();
    fmtEtcVector_.clear();
}

void zDataObjectImp::addAccepted(CLIPFORMAT format)
{
    setFmtEtcVector_.append(zFormatEtc(format));
}

HRESULT zDataObjectImp::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium || format->dwAspect != DVASPECT_CONTENT || format->tymed != tymedFor(format->cfFormat))
        return DV_E_FORMATETC;
    // The caller receives a duplicate that it must release itself; the held medium stays for
    // further requests.
    for (int i = 0; i < fmtEtcVector_.size(); ++i)
        if (fmtEtcVector_.at(i).cfFormat == format->cfFormat && duplicate(format->cfFormat, *medium, stgMediumVector_.at(i)))
            return S_OK;
    return DV_E_FORMATETC;
}

HRESULT zDataObjectImp::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT zDataObjectImp::QueryGetData(FORMATETC* format)
{
    if (!format || format->dwAspect != DVASPECT_CONTENT)
        return DV_E_FORMATETC;
    // A format not held answers S_FALSE, which is a success code, so callers have to compare with
    // S_OK.
    return find(format->cfFormat) >= 0 ? S_OK : S_FALSE;
}

HRESULT zDataObjectImp::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    if (!out)
        return E_INVALIDARG;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT zDataObjectImp::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release)
{
    if (!format || !medium || format->dwAspect != DVASPECT_CONTENT)
        return DV_E_FORMATETC;
    STGMEDIUM copy{};
    if (!duplicate(format->cfFormat, copy, *medium))
        return DV_E_FORMATETC;
    // From here the duplicate belongs to the vectors. The caller's medium is released only after
    // this point, so on a refusal it remains the caller's.
    add(format->cfFormat, copy);
    if (release)
        ReleaseStgMedium(medium);
    return S_OK;
}

HRESULT zDataObjectImp::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_FAIL;
    *enumerator = nullptr;
    if (direction != DATADIR_GET && direction != DATADIR_SET)
        return E_FAIL;
    // The enumerator keeps its own copy of the list, so later changes to this object do not
    // disturb a listing under way.
    auto* list = new (std::nothrow) zEnumFormatEtc(direction == DATADIR_GET ? fmtEtcVector_ : setFmtEtcVector_);
    if (!list)
        return E_FAIL;
    list->AddRef();
    *enumerator = list;
    return S_OK;
}

HRESULT zDataObjectImp::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return E_FAIL;
}

HRESULT zDataObjectImp::DUnadvise(DWORD)
{
    return E_FAIL;
}

HRESULT zDataObjectImp::EnumDAdvise(IEnumSTATDATA**)
{
    return E_FAIL;
}

zDataObject::zDataObject() : m_imp(new zDataObjectImp) {}

zDataObject::~zDataObject()
{
    // This gives up the handle's reference only; the data object lives on while OLE still holds
    // one.
    m_imp->Release();
}

void zDataObject::clear()
{
    m_imp->clear();
}

bool zDataObject::setData(const void* data, SIZE_T size, CLIPFORMAT format)
{
    if (!data || size == 0)
        return false;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
    if (!block)
        return false;
    void* to = GlobalLock(block);
    if (!to) {
        // Until add takes the block over, each failure after the allocation has to free it here.
        GlobalFree(block);
        return false;
    }
    std::memcpy(to, data, size);
    GlobalUnlock(block);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    m_imp->add(format, medium);
    return true;
}

bool zDataObject::setText(const QString& text)
{
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // The terminator must count in the size, since only counted bytes are copied: "ab" gives 4
    // bytes of text plus 2, so 6.
    bytes.append(2, '\0');
    return setData(bytes.constData(), SIZE_T(bytes.size()), CF_UNICODETEXT);
}

bool zDataObject::setLocal8Bit(const QByteArray& text)
{
    QByteArray bytes = text;
    bytes.append('\0');
    return setData(bytes.constData(), SIZE_T(bytes.size()), CF_TEXT);
}

QString zDataObject::text() const
{
    // A block from another program may lack its NUL: nothing is read past it.
    for (const FORMATETC& f : m_imp->held()) {
        // Held order decides: the first of the two text formats is the one returned, even if it
        // turns out empty.
        if (f.cfFormat != CF_UNICODETEXT && f.cfFormat != CF_TEXT)
            continue;
        const QByteArray bytes = getData(f.cfFormat);
        if (f.cfFormat == CF_UNICODETEXT) {
            if (bytes.size() / 2 <= 1)
                return QString();
            QString text;
            // Whole units only: in a block of 7 bytes the units at 0, 2 and 4 are read and the odd
            // last byte is left. The copy through memcpy needs no alignment.
            for (int i = 0; i + 1 < bytes.size(); i += 2) {
                char16_t c;
                std::memcpy(&c, bytes.constData() + i, 2);
                if (c == 0)
                    break;
                text.append(QChar(c));
            }
            return text;
        }
        if (bytes.size() <= 1)
            return QString();
        // Bytes after the NUL are cut off, as a block can be larger than its text.
        const int end = bytes.indexOf('\0');
        return QString::fromLocal8Bit(end < 0 ? bytes : bytes.left(end));
    }
    return QString();
}

QByteArray zDataObject::getData(CLIPFORMAT format) const
{
    const STGMEDIUM* medium = m_imp->medium(format);
    if (!medium || medium->tymed != TYMED_HGLOBAL || !medium->hGlobal)
        return QByteArray();
    // The system may round a block up, so the result can be longer than the size given to setData.
    const SIZE_T size = GlobalSize(medium->hGlobal);
    const void* from = GlobalLock(medium->hGlobal);
    if (!from)
        return QByteArray();
    const QByteArray bytes(static_cast<const char*>(from), int(size));
    GlobalUnlock(medium->hGlobal);
    return bytes;
}

bool zDataObject::hasText() const
{
    return hasFormat(CF_UNICODETEXT) || hasFormat(CF_TEXT);
}

bool zDataObject::hasFormat(CLIPFORMAT format) const
{
    return m_imp->find(format) >= 0;
}

bool zDataObject::addAcceptedFormat(CLIPFORMAT format)
{
    m_imp->addAccepted(format);
    return true;
}

bool zDataObject::canAccept(IDataObject* other) const
{
    if (!other)
        return false;
    // Each description is copied because QueryGetData takes a pointer to non-const.
    for (FORMATETC f : m_imp->accepted())
        if (other->QueryGetData(&f) == S_OK)
            return true;
    return false;
}

bool zDataObject::copyFrom(IDataObject* other)
{
    if (!other)
        return false;
    bool offered = false;
    for (FORMATETC f : m_imp->accepted()) {
        if (other->QueryGetData(&f) != S_OK)
            continue;
        offered = true;
        STGMEDIUM medium{};
        // TRUE makes SetData release the fetched medium once it has stored its own duplicate. A
        // format already held is replaced, others stay, so a caller wanting only the new data
        // clears first.
        if (other->GetData(&f, &medium) == S_OK)
            m_imp->SetData(&f, &medium, TRUE);
    }
    return offered;
}
