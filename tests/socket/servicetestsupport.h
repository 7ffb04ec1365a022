#pragma once

// Helpers of the service tests: sample values for every field type, two endpoints
// joined in memory (with the open-call checks of both sides), and a recording host.

#include <shared/s3services.h>

#include <QList>
#include <QStringList>

// Distinct, non-default values for every type a service field or record field has.
struct Sampler
{
    int seed = 1;

    void fill(int& v) { v = (seed++) * 37 - 100; }
    void fill(bool& v) { v = (seed++ % 3) != 0; }
    void fill(s3String& v) { v = s3String(QStringLiteral("t%1 äö€\n").arg(seed++)); }
    void fill(QByteArray& v) { v = QByteArray("\x00\x01k", 3) + QByteArray::number(seed++); }
    template <class T>
    void fill(QVector<T>& v)
    {
        v.resize(2);
        for (T& e : v)
            fill(e);
    }
    void fill(s3SoVariantHash& map)
    {
        for (int i = 0; i < 2; ++i) {
            V value;
            fill(value);
            map.insert(s3String(QStringLiteral("key%1").arg(seed++)), value);
        }
    }

#define SAMPLE_RECORD_FIELD(codec, type, name, Name, secrecy) \
    {                                                         \
        type v_{};                                            \
        fill(v_);                                             \
        r.set##Name(v_);                                      \
    }
#define SAMPLE_RECORD(T) \
    void fill(T& r) { S3_FIELDS_##T(SAMPLE_RECORD_FIELD) }
    SAMPLE_RECORD(CP)
    SAMPLE_RECORD(DOD)
    SAMPLE_RECORD(DSR)
    SAMPLE_RECORD(ID)
    SAMPLE_RECORD(ID_2)
    SAMPLE_RECORD(II)
    SAMPLE_RECORD(IIT)
    SAMPLE_RECORD(IRI)
    SAMPLE_RECORD(IRIT)
    SAMPLE_RECORD(LBCI)
    SAMPLE_RECORD(LBII)
    SAMPLE_RECORD(MI)
    SAMPLE_RECORD(MII)
    SAMPLE_RECORD(SSC)
    SAMPLE_RECORD(SSF)
    SAMPLE_RECORD(SSI)
    SAMPLE_RECORD(SSM)
    SAMPLE_RECORD(SSP7)
    SAMPLE_RECORD(SSP9)
    SAMPLE_RECORD(V)
#undef SAMPLE_RECORD
#undef SAMPLE_RECORD_FIELD
};

#define SAMPLE_SERVICE_FIELD(codec, name, secrecy, dflt) sampler.fill(message.name);

inline QByteArray packetBytes(const s3ServiceEndpoint& ep)
{
    return QByteArray(ep.packet().constData(), ep.packet().size());
}

inline QByteArray bodyBytes(const s3ServiceEndpoint& ep)
{
    return packetBytes(ep).mid(SIZE_PAKET_HEADER);
}

// Hands the message packed in `from` to `to`, as the framing would: the bytes and
// the service name, through both sides' checks of open calls. False when a check
// failed (the failing endpoint then holds the protocol error).
inline bool deliver(s3ServiceEndpoint& from, s3ServiceEndpoint& to)
{
    const s3String name = from.serviceName();
    if (!from.noteSent(name))
        return false;
    to.packet().resize(0);
    to.packet().append(from.packet().constData(), from.packet().size());
    to.setServiceName(name);
    return to.noteReceived(name);
}

// Stand-ins for event models: the stubs only pass them on.
inline s3EventModel* fakeModel(int n)
{
    static char models[16];
    return reinterpret_cast<s3EventModel*>(&models[n]);
}

// Records what the stubs ask of the client above them.
class RecordingHost : public s3ServiceHost
{
public:
    RecordingHost() { s3SetServiceHost(this); }
    ~RecordingHost() override { s3SetServiceHost(nullptr); }

    s3ServiceEndpoint* connectionOf(s3EventModel* model) override
    {
        return model == controller ? connection : nullptr;
    }
    void beginServiceUX(s3ServiceEndpoint*, s3EventModel* model, int requestCode) override
    {
        calls << QStringLiteral("beginServiceUX %1").arg(requestCode);
        (void)model;
    }
    void beginConnect(s3ServiceEndpoint*, s3EventModel*, int requestCode) override
    {
        calls << QStringLiteral("beginConnect %1").arg(requestCode);
    }
    void beginClose(s3ServiceEndpoint*, s3EventModel*, int requestCode) override
    {
        calls << QStringLiteral("beginClose %1").arg(requestCode);
    }
    void traceServiceUX(s3EventModel*, const s3String& journalText) override
    {
        journal << journalText;
    }
    void endDialog(s3EventModel* model) override { ended << model; }

    s3EventModel* controller = fakeModel(0);
    s3ServiceEndpoint* connection = nullptr;
    QStringList calls;
    QStringList journal;
    QList<s3EventModel*> ended;
};
