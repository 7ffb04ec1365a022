#pragma once

// The system's own OLE data object: zDataObjectImp holds clipboard formats in
// global memory blocks, zEnumFormatEtc lists them, and zDataObject is the
// handle through which native drags are filled and native drops read. All are
// used in the main thread only; each object deletes itself when its last
// reference goes.
#include <platform/ole.h>

#include <QByteArray>
#include <QString>
#include <QVector>

class zEnumFormatEtc : public IEnumFORMATETC
{
public:
    explicit zEnumFormatEtc(const QVector<FORMATETC>& formats, int position = 0);
    virtual ~zEnumFormatEtc() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** clone) override;

private:
    QVector<FORMATETC> m_formats;
    int m_position;
    ULONG m_refs = 0;
};

class zDataObjectImp : public IDataObject
{
public:
    zDataObjectImp();
    virtual ~zDataObjectImp();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override;

    // The format with its medium (the object owns it from now on).
    void add(CLIPFORMAT format, STGMEDIUM medium);
    void remove(CLIPFORMAT format);
    void clear();
    int find(CLIPFORMAT format) const;
    const STGMEDIUM* medium(CLIPFORMAT format) const;
    void addAccepted(CLIPFORMAT format);
    const QVector<FORMATETC>& accepted() const { return setFmtEtcVector_; }
    const QVector<FORMATETC>& held() const { return fmtEtcVector_; }

private:
    ULONG m_refs = 0;
    QVector<FORMATETC> fmtEtcVector_;
    QVector<STGMEDIUM> stgMediumVector_;
    QVector<FORMATETC> setFmtEtcVector_;
};

class zDataObject
{
public:
    zDataObject();
    ~zDataObject();
    zDataObject(const zDataObject&) = delete;
    zDataObject& operator=(const zDataObject&) = delete;

    // Frees every held format; the accepted formats stay.
    void clear();
    // The text's UTF-16 code units and a NUL, as CF_UNICODETEXT.
    bool setText(const QString& text);
    // The bytes and a NUL, as CF_TEXT.
    bool setLocal8Bit(const QByteArray& bytes);
    bool setData(const void* data, SIZE_T size, CLIPFORMAT format);
    // The first text held, read within its block.
    QString text() const;
    // A copy of a format's bytes; empty (and size 0) when it is not held.
    QByteArray getData(CLIPFORMAT format) const;
    bool hasText() const;
    bool hasFormat(CLIPFORMAT format) const;
    bool addAcceptedFormat(CLIPFORMAT format);
    // Whether the other object offers any accepted format.
    bool canAccept(IDataObject* other) const;
    // Copies every accepted format the other object offers.
    bool copyFrom(IDataObject* other);

    zDataObjectImp* imp() const { return m_imp; }
    HRESULT QueryInterface(REFIID riid, void** object) { return m_imp->QueryInterface(riid, object); }
    ULONG AddRef() { return m_imp->AddRef(); }
    ULONG Release() { return m_imp->Release(); }
    HRESULT GetData(FORMATETC* f, STGMEDIUM* m) { return m_imp->GetData(f, m); }
    HRESULT QueryGetData(FORMATETC* f) { return m_imp->QueryGetData(f); }
    HRESULT SetData(FORMATETC* f, STGMEDIUM* m, BOOL release) { return m_imp->SetData(f, m, release); }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** e) { return m_imp->EnumFormatEtc(direction, e); }

private:
    zDataObjectImp* m_imp;
};

// QueryInterface of the system's own objects: the object itself, AddRef'd,
// for IID_IUnknown and its own interface.
template <class I>
HRESULT zQueryInterface(I* self, REFIID riid, REFIID own, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, own))
        return E_NOINTERFACE;
    *object = self;
    self->AddRef();
    return S_OK;
}

// The storage kind a clipboard format travels in.
DWORD tymedFor(CLIPFORMAT format);
FORMATETC zFormatEtc(CLIPFORMAT format);
