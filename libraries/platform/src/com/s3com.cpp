/*
 * Keeps a registry of class factories by GUID and gives the objects they make their common
 * behaviour: reference counting, named properties and event sinks. s3ComCreateInstance looks up
 * the factory, lets it make the control and asks that for the wanted interface. A control reports
 * back by firing an event to its sinks, which can answer with a value. The registry is one map for
 * the whole process.
 */
#include <platform/s3com.h>

#include <QHash>

#include <cstdio>

namespace {

struct ClassKey
{
    GUID id;
    // The map needs some fixed order, not a meaningful one. A GUID has no padding, so comparing
    // its bytes is exact.
    bool operator<(const ClassKey& other) const { return std::memcmp(&id, &other.id, sizeof(GUID)) < 0; }
};

std::map<ClassKey, s3ComFactory>& classes()
{
    // Built on first use, so a class can be registered even while other static objects are being
    // set up.
    static std::map<ClassKey, s3ComFactory> registry;
    return registry;
}

} // namespace

// Expects the bare form without braces. Anything else, including text after the last digit, gives
// the all-zero GUID.
GUID s3GuidFromString(const char* text)
{
    GUID guid{};
    unsigned int d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    int used = 0;
    // %n isn't counted among the 11 fields and is written only when all of them matched, so
    // text[used] is looked at only then.
    if (std::sscanf(text, "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3], &b[4],
                    &b[5], &b[6], &b[7], &used) != 11 ||
        text[used] != '\0')
        return GUID{};
    guid.Data1 = d1;
    guid.Data2 = WORD(d2);
    guid.Data3 = WORD(d3);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = BYTE(b[i]);
    return guid;
}

HRESULT s3ComObject::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, m_automation))
        return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(this);
    // The reference belongs to the caller, who must release it.
    AddRef();
    return S_OK;
}

ULONG s3ComObject::Release()
{
    // The count is copied first, because the member is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT s3ComObject::getProperty(const QString& name, QVariant* value) const
{
    if (!value)
        return E_POINTER;
    const auto it = m_properties.find(name);
    *value = it == m_properties.end() ? QVariant() : it->second;
    return it == m_properties.end() ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT s3ComObject::putProperty(const QString& name, const QVariant& value)
{
    m_properties[name] = value;
    return S_OK;
}

HRESULT s3ComObject::invoke(const QString&, const QVariantList&, QVariant* result)
{
    if (result)
        *result = QVariant();
    return DISP_E_MEMBERNOTFOUND;
}

// The sink is kept as a plain pointer and not owned: it must be unadvised before it is destroyed.
// The cookie is the key for that, and is 0 when the event interface is refused.
HRESULT s3ComObject::advise(REFIID events, s3ComEventSink* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    if (!IsEqualIID(events, m_events))
        return CONNECT_E_NOCONNECTION;
    *cookie = m_nextCookie++;
    m_sinks[*cookie] = sink;
    return S_OK;
}

HRESULT s3ComObject::unadvise(DWORD cookie)
{
    return m_sinks.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

// The extra last argument is the place for a sink's answer; it starts as 0, which is also the
// result without sinks.
QVariant s3ComObject::fireForValue(int dispId, QVariantList args)
{
    args << 0;
    AddRef(); // a sink may close the host while it handles the event
    // The loop runs over a copy, as a sink may advise or unadvise meanwhile. One removed during
    // the event is skipped, one added waits for the next.
    const std::map<DWORD, s3ComEventSink*> sinks = m_sinks;
    for (const auto& entry : sinks)
        if (m_sinks.count(entry.first))
            entry.second->onEvent(dispId, args);
    const QVariant result = args.last();
    Release();
    return result;
}

// A second registration replaces the first, and an empty factory removes the class.
void s3ComRegisterClass(REFCLSID clsid, s3ComFactory factory)
{
    if (factory)
        classes()[ClassKey{clsid}] = std::move(factory);
    else
        classes().erase(ClassKey{clsid});
}

HRESULT s3ComCreateInstance(REFCLSID clsid, QWidget* parent, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const auto it = classes().find(ClassKey{clsid});
    if (it == classes().end())
        return REGDB_E_CLASSNOTREG;
    s3ComObject* control = it->second(parent);
    if (!control)
        return E_OUTOFMEMORY;
    const HRESULT hr = control->QueryInterface(riid, object);
    // Gives up the reference held since creation. After a successful query the caller's own keeps
    // the control alive.
    control->Release();
    return hr;
}
