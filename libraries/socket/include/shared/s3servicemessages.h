#pragma once

// The request and answer of every service as a plain struct, generated from the
// service description, with packing, unpacking (checked) and the field trace; and
// the codec that moves them through an endpoint's packet buffer on either side.

#include <shared/rpapplux_s_i.h>
#include <shared/s3servicedescription.h>
#include <shared/s3serviceendpoint.h>

#include <functional>
#include <initializer_list>

// C++ type of each codec.
#define S3_CT_int int
#define S3_CT_bool bool
#define S3_CT_string s3String
#define S3_CT_int_array QVector<int>
#define S3_CT_string_array QVector<s3String>
#define S3_CT_dbKey QByteArray
#define S3_CT_byte_array QByteArray
#define S3_CT_s3SoVariantHash s3SoVariantHash
#define S3_CT_CP CP
#define S3_CT_ID ID
#define S3_CT_ID_2 ID_2
#define S3_CT_MI MI
#define S3_CT_SSI SSI
#define S3_CT_SSC SSC
#define S3_CT_SSP7 SSP7
#define S3_CT_SSM SSM
#define S3_CT_SSF SSF
#define S3_CT_SSP9 SSP9
#define S3_CT_II_array QVector<II>
#define S3_CT_IRI_array QVector<IRI>
#define S3_CT_IIT_array QVector<IIT>
#define S3_CT_IRIT_array QVector<IRIT>
#define S3_CT_ID_array QVector<ID>
#define S3_CT_ID_2_array QVector<ID_2>
#define S3_CT_DSR_array QVector<DSR>
#define S3_CT_LBCI_array QVector<LBCI>
#define S3_CT_LBII_array QVector<LBII>

constexpr int s3ServiceMaxWidth(std::initializer_list<int> widths)
{
    int m = 0;
    for (int w : widths)
        m = w > m ? w : m;
    return m;
}

#define S3_SF_MEMBER(codec, name, secrecy, dflt) S3_CT_##codec name{dflt};
#define S3_SF_COUNT(codec, name, secrecy, dflt) +1
#define S3_SF_NAMELEN(codec, name, secrecy, dflt) , int(sizeof(#name)) - 1
#define S3_SF_EQUAL(codec, name, secrecy, dflt) &&name == other.name
#define S3_SF_VISIT(codec, name, secrecy, dflt) visit(#name, name);
#define S3_SF_PUT(codec, name, secrecy, dflt) vpk_put_##codec(b_, name, true);
#define S3_SF_GET(codec, name, secrecy, dflt) &&vpk_get_##codec(b_, &name, true)

#define S3_SF_SECRET_plain
#define S3_SF_SECRET_hideswitch
#define S3_SF_SECRET_secret || true
#define S3_SF_SECRET_token || true
#define S3_SF_SECRET_hidden || true
#define S3_SF_SECRET(codec, name, secrecy, dflt) S3_SF_SECRET_##secrecy

#define S3_SF_HIDES_plain(name)
#define S3_SF_HIDES_secret(name)
#define S3_SF_HIDES_token(name)
#define S3_SF_HIDES_hidden(name)
#define S3_SF_HIDES_hideswitch(name) || name
#define S3_SF_HIDES(codec, name, secrecy, dflt) S3_SF_HIDES_##secrecy(name)

#define S3_SF_TRACE_plain(codec, name) vpk_trace_##codec(name, s3String(#name), width_);
#define S3_SF_TRACE_hideswitch(codec, name) S3_SF_TRACE_plain(codec, name)
#define S3_SF_TRACE_token(codec, name) S3_SF_TRACE_plain(codec, name)
#define S3_SF_TRACE_secret(codec, name) vpk_trace_secret(name, s3String(#name), width_);
#define S3_SF_TRACE_hidden(codec, name)                  \
    if (masked_)                                         \
        vpk_trace_secret(name, s3String(#name), width_); \
    else                                                 \
        vpk_trace_##codec(name, s3String(#name), width_);
#define S3_SF_TRACE(codec, name, secrecy, dflt) S3_SF_TRACE_##secrecy(codec, name)

// One half of a service.
#define S3_SERVICE_MESSAGE(T, FIELDS)                                                  \
    struct T                                                                           \
    {                                                                                  \
        FIELDS(S3_SF_MEMBER)                                                           \
        static constexpr int fieldCount = 0 FIELDS(S3_SF_COUNT);                       \
        static constexpr int nameWidth = s3ServiceMaxWidth({0 FIELDS(S3_SF_NAMELEN)}); \
        static constexpr bool carriesSecrets = false FIELDS(S3_SF_SECRET);             \
        /* A request that asks for a password input: its hidden fields and those of */ \
        /* its answer show only whether they are set. */                               \
        bool hidesInput() const { return false FIELDS(S3_SF_HIDES); }                  \
        bool operator==(const T& other) const                                          \
        {                                                                              \
            (void)other;                                                               \
            return true FIELDS(S3_SF_EQUAL);                                           \
        }                                                                              \
        bool operator!=(const T& other) const { return !(*this == other); }            \
        /* visit(fieldName, value) for every field in wire order. */                   \
        template <class Visitor>                                                       \
        void forEachField(Visitor&& visit)                                             \
        {                                                                              \
            (void)visit;                                                               \
            FIELDS(S3_SF_VISIT)                                                        \
        }                                                                              \
        template <class Visitor>                                                       \
        void forEachField(Visitor&& visit) const                                       \
        {                                                                              \
            (void)visit;                                                               \
            FIELDS(S3_SF_VISIT)                                                        \
        }                                                                              \
        void pack(vpk_cursor* b_) const                                                \
        {                                                                              \
            (void)b_;                                                                  \
            FIELDS(S3_SF_PUT)                                                          \
        }                                                                              \
        bool unpack(vpk_cursor* b_) { return vpk_ok(b_) FIELDS(S3_SF_GET); }           \
        void traceFields(bool masked_) const                                           \
        {                                                                              \
            const int width_ = nameWidth;                                              \
            (void)masked_;                                                             \
            (void)width_;                                                              \
            FIELDS(S3_SF_TRACE)                                                        \
        }                                                                              \
    };

enum class s3ServiceKind { ClientToServer,
                           InProcess,
                           Immediate,
                           Modal };

#define S3_SERVICE_TYPES(name, KIND, MANAGED)                                                     \
    S3_SERVICE_MESSAGE(s3Request_##name, S3_REQ_##name)                                           \
    S3_SERVICE_MESSAGE(s3Answer_##name, S3_ANS_##name)                                            \
    struct s3Service_##name                                                                       \
    {                                                                                             \
        using Request = s3Request_##name;                                                         \
        using Answer = s3Answer_##name;                                                           \
        static constexpr s3ServiceKind kind = KIND;                                               \
        /* A modal service whose event model the communication handler starts and ends. */        \
        static constexpr bool managedModel = MANAGED;                                             \
        static constexpr bool carriesSecrets = Request::carriesSecrets || Answer::carriesSecrets; \
        static const s3String& serviceName();                                                     \
    };

#define S3_SERVICE_TYPES_UX(name) S3_SERVICE_TYPES(name, s3ServiceKind::ClientToServer, false)
#define S3_SERVICE_TYPES_INPROCESS(name) S3_SERVICE_TYPES(name, s3ServiceKind::InProcess, false)
#define S3_SERVICE_TYPES_IMMEDIATE(name) S3_SERVICE_TYPES(name, s3ServiceKind::Immediate, false)
#define S3_SERVICE_TYPES_MODAL(name, managed) S3_SERVICE_TYPES(name, s3ServiceKind::Modal, managed)

S3_SERVICES_UX(S3_SERVICE_TYPES_UX)
S3_SERVICES_INPROCESS(S3_SERVICE_TYPES_INPROCESS)
S3_SERVICES_PC_IMMEDIATE(S3_SERVICE_TYPES_IMMEDIATE)
S3_SERVICES_PC_MODAL(S3_SERVICE_TYPES_MODAL)

// visit(s3ServiceTag<s3Service_x>()) for every service: how a serving program builds
// its own table of what it does per service name.
template <class Svc>
struct s3ServiceTag
{
    using type = Svc;
};
template <class Visitor>
void s3ForEachService(Visitor&& visit)
{
#define S3_VISIT_SERVICE(name) visit(s3ServiceTag<s3Service_##name>());
#define S3_VISIT_SERVICE_MODAL(name, managed) S3_VISIT_SERVICE(name)
    S3_SERVICES_UX(S3_VISIT_SERVICE)
    S3_SERVICES_INPROCESS(S3_VISIT_SERVICE)
    S3_SERVICES_PC_IMMEDIATE(S3_VISIT_SERVICE)
    S3_SERVICES_PC_MODAL(S3_VISIT_SERVICE_MODAL)
#undef S3_VISIT_SERVICE
#undef S3_VISIT_SERVICE_MODAL
}

// Services whose messages carry a password, a one-time password or a token.
QVector<s3String> s3ServiceSecretNames();
// Tells the packet layer once which services' bytes it must never dump.
void s3ServiceRegisterSecrets();
// Whether service traces are on (flag 104).
bool s3ServiceTracing();
void s3ServiceTrace(const char* title, const s3String& serviceName, int fieldCount,
                    const std::function<void()>& fields);

// Moves one service's messages through an endpoint's packet buffer. The calling
// side sends the request and reads the answer (traced as CLIENT_SEND_ and
// CLIENT_RECV_), the serving side reads the request and sends the answer (traced as
// SERVER_RECV_ and SERVER_SEND_). Whatever a peer sent is read with checks: a
// mismatch fails the endpoint's connection and the read returns false.
template <class Svc>
struct s3ServiceCodec
{
    using Request = typename Svc::Request;
    using Answer = typename Svc::Answer;

    static void sendRequest(s3ServiceEndpoint* ep, const Request& request)
    {
        ep->assertSendRecvOrder(Svc::serviceName(), true);
        trace(" CLIENT_SEND_", request, request.hidesInput());
        pack(ep, request);
    }
    static bool recvAnswer(s3ServiceEndpoint* ep, Answer& answer, bool masked = false)
    {
        ep->assertSendRecvOrder(Svc::serviceName(), false);
        const bool ok = unpack(ep, answer);
        trace(" CLIENT_RECV_", answer, masked);
        return ok;
    }
    static bool recvRequest(s3ServiceEndpoint* ep, Request& request)
    {
        ep->assertSendRecvOrder(Svc::serviceName(), false);
        const bool ok = unpack(ep, request);
        trace(" SERVER_RECV_", request, request.hidesInput());
        return ok;
    }
    static void sendAnswer(s3ServiceEndpoint* ep, const Answer& answer, bool masked = false)
    {
        ep->assertSendRecvOrder(Svc::serviceName(), true);
        trace(" SERVER_SEND_", answer, masked);
        pack(ep, answer);
    }

    template <class Message>
    static void pack(s3ServiceEndpoint* ep, const Message& message)
    {
        if (Svc::carriesSecrets)
            s3ServiceRegisterSecrets();
        ep->setServiceName(Svc::serviceName());
        ep->resetPacket();
        vpk_cursor b;
        vpk_init(&b, &ep->packet());
        message.pack(&b);
    }
    template <class Message>
    static bool unpack(s3ServiceEndpoint* ep, Message& message)
    {
        s3ServiceEndpoint::Unpacked ahead = ep->takeUnpacked(Svc::serviceName(), typeid(Message));
        if (ahead.kind != nullptr) {
            if (ahead.ok) {
                message = std::move(*static_cast<Message*>(ahead.message.get()));
                return true;
            }
            ep->failProtocol(Svc::serviceName() + s3Literal(": ") + ahead.errorText,
                             ahead.overBudget ? s3LossTooManyValues : s3LossUnreadable);
            message = Message();
            return false;
        }
        if (ep->packet().size() < SIZE_PAKET_HEADER) {
            ep->failProtocol(Svc::serviceName() + s3Literal(": message shorter than its header"));
            return false;
        }
        vpk_cursor b;
        vpk_init(&b, &ep->packet());
        if (message.unpack(&b))
            return true;
        ep->failProtocol(Svc::serviceName() + s3Literal(": ") + b.errorText,
                         b.overBudget ? s3LossTooManyValues : s3LossUnreadable);
        // A refused message gives back at once what its values took so far.
        message = Message();
        vpk_releaseMemory();
        return false;
    }
    // Unpacks the packet's message on the receiving thread, for `unpack` to take
    // on the handling one: touches nothing but the packet and the endpoint's slot.
    // `into`, when given, is a message of this thread's own to read into again:
    // its arrays and texts keep their storage where it has room.
    template <class Message>
    static void unpackAhead(s3ServiceEndpoint* ep, std::shared_ptr<Message> into = nullptr)
    {
        ep->setUnpacked(unpackBytes<Message>(ep->packet(), std::move(into)));
    }
    template <class Message>
    static s3ServiceEndpoint::Unpacked unpackBytes(s3PacketBuffer& packet, std::shared_ptr<Message> into = nullptr)
    {
        s3ServiceEndpoint::Unpacked out;
        out.serviceName = Svc::serviceName();
        out.kind = &typeid(Message);
        if (packet.size() < SIZE_PAKET_HEADER) {
            out.errorText = s3Literal("message shorter than its header");
            return out;
        }
        std::shared_ptr<Message> message = into != nullptr ? std::move(into) : std::make_shared<Message>();
        vpk_cursor b;
        vpk_init(&b, &packet);
        if (message->unpack(&b)) {
            out.ok = true;
            out.message = std::move(message);
            return out;
        }
        out.errorText = b.errorText;
        out.overBudget = b.overBudget;
        // A refused message gives back at once what its values took so far.
        message.reset();
        vpk_releaseMemory();
        return out;
    }
    template <class Message>
    static void trace(const char* title, const Message& message, bool masked)
    {
        if (s3ServiceTracing())
            s3ServiceTrace(title, Svc::serviceName(), Message::fieldCount,
                           [&] { message.traceFields(masked); });
    }
};
