// The two directions between Qt's MIME data and an OLE data object: what a Qt
// drag offers a native drop target, and what a native drag puts into Qt's drag.
#include "ole/oleinternal.h"

#include <QDir>
#include <QMimeData>
#include <QTextCodec>
#include <QUrl>
#include <QVector>

#include <utility>

namespace {

// Windows text ends its lines with CR LF; Qt's with LF.
QString toCrLf(QString text)
{
    // Existing CR LF pairs are folded to LF first, or the second replace would turn them into CR
    // CR LF. For example a CR LF b LF c becomes a LF b LF c, then a CR LF b CR LF c.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString fromCrLf(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

FORMATETC formatOf(CLIPFORMAT format)
{
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Enumerates its own copy of a format list. The count starts at 0, so whoever creates one must
// call AddRef before handing it out, as EnumFormatEtc and Clone do; the Release that brings it
// back to 0 deletes it.
class FormatList : public IEnumFORMATETC
{
public:
    FormatList(QVector<FORMATETC> formats, int position) : m_formats(std::move(formats)), m_position(position) {}
    virtual ~FormatList() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumFORMATETC)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT Next(ULONG count, FORMATETC* formats, ULONG* fetched) override
    {
        // By COM's rule the fetched pointer may be null only when one item is asked for, since
        // S_OK or S_FALSE then tells the count.
        if (!formats || (!fetched && count != 1))
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_formats.size())
            formats[n++] = m_formats.at(m_position++);
        if (fetched)
            *fetched = n;
        // S_FALSE means fewer were copied than asked for: with 3 formats, position 2 and count 2,
        // one is copied, fetched is 1 and the result is S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // The sum is taken in 64 bits so that a huge count cannot wrap. A skip past the end
        // changes nothing: position 1 of 3 accepts 2 but refuses 3.
        if (m_position + qint64(count) > m_formats.size())
            return S_FALSE;
        m_position += int(count);
        return S_OK;
    }
    HRESULT Reset() override
    {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumFORMATETC** clone) override
    {
        if (!clone)
            return E_POINTER;
        *clone = new FormatList(m_formats, m_position);
        (*clone)->AddRef();
        return S_OK;
    }

private:
    QVector<FORMATETC> m_formats;
    int m_position;
    ULONG m_refs = 0;
};

// Serves a snapshot of the MIME data, encoded once in the constructor, so the QMimeData may go
// away afterwards. The count starts at 1, which belongs to the creator, unlike FormatList's 0.
class MimeDataObject : public IDataObject
{
public:
    explicit MimeDataObject(const QMimeData* mime)
    {
        if (!mime)
            return;
        // Qt counts file addresses as text too; a file drag carries no text.
        if (mime->hasFormat(QStringLiteral("text/plain"))) {
            const QString text = toCrLf(mime->text());
            // utf16() gives UTF-16 units of two bytes each, and the size leaves out the
            // terminator, so two zero bytes follow: ab takes 4 + 2 = 6 bytes.
            QByteArray wide(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            wide.append(2, '\0');
            m_data.append({CF_UNICODETEXT, wide});
            QByteArray narrow = QTextCodec::codecForLocale()->fromUnicode(text);
            narrow.append('\0');
            m_data.append({CF_TEXT, narrow});
        }
        QStringList files;
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                files << QDir::toNativeSeparators(url.toLocalFile());
        // Without local files there is no block and CF_HDROP is not offered. The block only serves
        // to lay out the bytes; it is freed once they are copied.
        if (HGLOBAL block = w32::dropFilesBlock(files)) {
            m_data.append({CF_HDROP, w32::bytesOfBlock(block)});
            GlobalFree(block);
        }
        // A MIME name without a registered number yields 0 and is left out, so a format must be
        // registered before this object is built.
        for (const QString& name : mime->formats())
            if (const UINT format = w32::registeredClipboardFormat(name))
                m_data.append({CLIPFORMAT(format), mime->data(name)});
    }
    virtual ~MimeDataObject() = default;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!format || !medium || format->dwAspect != DVASPECT_CONTENT || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        for (const auto& entry : m_data) {
            if (entry.first != format->cfFormat)
                continue;
            // Each call makes a fresh block, because the receiver owns what it gets: a null
            // pUnkForRelease makes ReleaseStgMedium free the block itself.
            HGLOBAL block = w32::blockFromBytes(entry.second);
            if (!block)
                return E_OUTOFMEMORY;
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = block;
            medium->pUnkForRelease = nullptr;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format || format->dwAspect != DVASPECT_CONTENT)
            return DV_E_FORMATETC;
        for (const auto& entry : m_data)
            if (entry.first == format->cfFormat)
                return S_OK;
        return S_FALSE;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (!out)
            return E_INVALIDARG;
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override
    {
        if (!enumerator)
            return E_POINTER;
        *enumerator = nullptr;
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        QVector<FORMATETC> formats;
        for (const auto& entry : m_data)
            formats << formatOf(entry.first);
        *enumerator = new FormatList(formats, 0);
        (*enumerator)->AddRef();
        return S_OK;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

private:
    QVector<std::pair<CLIPFORMAT, QByteArray>> m_data;
    ULONG m_refs = 1;
};

// Reads one format into bytes, which stay untouched on failure. The medium is released even when
// it is not a memory block, and only after its bytes are copied.
bool fetch(IDataObject* data, CLIPFORMAT format, QByteArray& bytes)
{
    FORMATETC f = formatOf(format);
    STGMEDIUM medium{};
    if (data->GetData(&f, &medium) != S_OK)
        return false;
    const bool ok = medium.tymed == TYMED_HGLOBAL && medium.hGlobal;
    if (ok)
        bytes = w32::bytesOfBlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return ok;
}

} // namespace

namespace w32 {

IDataObject* dataObjectFromMime(const QMimeData* mime)
{
    return new MimeDataObject(mime);
}

// Collects the formats first, then converts each. The caller owns the result, which is empty for
// null data, and keeps its own reference to data, as none is released here.
QMimeData* mimeFromDataObject(IDataObject* data)
{
    auto* mime = new QMimeData;
    if (!data)
        return mime;
    QVector<CLIPFORMAT> formats;
    IEnumFORMATETC* list = nullptr;
    if (data->EnumFormatEtc(DATADIR_GET, &list) == S_OK && list) {
        FORMATETC f;
        ULONG fetched = 0;
        while (list->Next(1, &f, &fetched) == S_OK && fetched == 1)
            if (f.tymed & TYMED_HGLOBAL)
                formats << f.cfFormat;
        list->Release();
    } else {
        // An object that lists nothing is asked for every format known here.
        formats << CF_UNICODETEXT << CF_TEXT << CF_HDROP;
        for (UINT format : registeredClipboardFormats()) {
            FORMATETC f = formatOf(CLIPFORMAT(format));
            if (data->QueryGetData(&f) == S_OK)
                formats << CLIPFORMAT(format);
        }
    }
    QByteArray bytes;
    bool haveText = false;
    for (CLIPFORMAT format : formats) {
        if (format == CF_UNICODETEXT && fetch(data, format, bytes)) {
            QString text;
            // i + 1 keeps a stray odd byte out, memcpy avoids reading at an unaligned address, and
            // the text ends at the first zero unit because a block may be larger than its text.
            for (int i = 0; i + 1 < bytes.size(); i += 2) {
                char16_t c;
                std::memcpy(&c, bytes.constData() + i, 2);
                if (c == 0)
                    break;
                text.append(QChar(c));
            }
            mime->setText(fromCrLf(text));
            haveText = true;
        } else if (format == CF_HDROP && fetch(data, format, bytes)) {
            if (HGLOBAL block = blockFromBytes(bytes)) {
                QList<QUrl> urls;
                for (const QString& path : dropFilesPaths(block))
                    urls << QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
                GlobalFree(block);
                if (!urls.isEmpty())
                    mime->setUrls(urls);
            }
        } else if (format >= 0xC000) {
            // Windows numbers registered formats from 0xC000 up; one with no name known here
            // cannot become a MIME type and is passed over.
            const QString name = clipboardFormatName(format);
            if (!name.isEmpty() && fetch(data, format, bytes))
                mime->setData(name, bytes);
        }
    }
    // CF_TEXT is only a fallback, tried after the loop so that Unicode text wins whatever order
    // the formats came in. Without a terminator the whole block is text.
    if (!haveText && formats.contains(CF_TEXT) && fetch(data, CF_TEXT, bytes)) {
        const int end = bytes.indexOf('\0');
        mime->setText(fromCrLf(QTextCodec::codecForLocale()->toUnicode(end < 0 ? bytes : bytes.left(end))));
    }
    return mime;
}

} // namespace w32
