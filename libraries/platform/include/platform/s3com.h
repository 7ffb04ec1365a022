#pragma once

// COM-shaped controls as the client hosts them: classes created by class id,
// objects that count their references, properties and methods reached by
// name (the automation interface), and event sinks connected to an event
// interface. A control is a QWidget-backed object of our own; hosts talk to
// it only through this surface, so a test can register a scripted control
// under the same class id.
#include <platform/ole.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>

class QWidget;

using CLSID = GUID;
using REFCLSID = const CLSID&;

constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CONNECT_E_NOCONNECTION = HRESULT(0x80040200u);
constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);

// A GUID from its text "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"; all zero when
// the text is no GUID.
GUID s3GuidFromString(const char* text);

// The receiver of a control's events. The last argument of each event is the
// by-reference result through which the sink tells the control it took over.
struct s3ComEventSink
{
    virtual ~s3ComEventSink() = default;
    virtual void onEvent(int dispId, QVariantList& args) = 0;
};

// A hosted control: IUnknown with its own count, the automation surface and
// one connection point per event interface.
class s3ComObject : public IUnknown
{
public:
    s3ComObject(REFIID automation, REFIID events) : m_automation(automation), m_events(events) {}

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;

    // The control's window, made on creation with the host's widget as parent.
    virtual QWidget* widget() const = 0;
    // Properties: every property set is kept and readable.
    virtual HRESULT getProperty(const QString& name, QVariant* value) const;
    virtual HRESULT putProperty(const QString& name, const QVariant& value);
    virtual HRESULT invoke(const QString& method, const QVariantList& args, QVariant* result);

    // Connection point of the event interface: a cookie per sink.
    HRESULT advise(REFIID events, s3ComEventSink* sink, DWORD* cookie);
    HRESULT unadvise(DWORD cookie);
    int sinkCount() const { return int(m_sinks.size()); }
    // Raises an event; answers the result the sinks left in the last argument.
    int fire(int dispId, QVariantList args) { return fireForValue(dispId, std::move(args)).toInt(); }
    // The same for a result that is no number (an object the sink hands back).
    QVariant fireForValue(int dispId, QVariantList args);

protected:
    virtual ~s3ComObject() = default;
    std::map<QString, QVariant> m_properties;

private:
    IID m_automation;
    IID m_events;
    ULONG m_refs = 1;
    std::map<DWORD, s3ComEventSink*> m_sinks;
    DWORD m_nextCookie = 1;
};

// Makes a control of the class with `parent` as its window's parent.
using s3ComFactory = std::function<s3ComObject*(QWidget* parent)>;

// Registers (or, with an empty factory, removes) the class of a class id.
void s3ComRegisterClass(REFCLSID clsid, s3ComFactory factory);
// Creates a control and queries it for `riid`; REGDB_E_CLASSNOTREG when the
// class is not registered, and *object null on every failure.
HRESULT s3ComCreateInstance(REFCLSID clsid, QWidget* parent, REFIID riid, void** object);
