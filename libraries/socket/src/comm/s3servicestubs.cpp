// The stubs of every service, generated from the service description.

#include <shared/s3services.h>

#include <core/s3assert.h>

// The field lists S3_REQ_ and S3_ANS_ apply the macro they are given to each field of a service;
// these five say what a field turns into. The comma stands in front of the name so that a service
// without fields still gives a valid argument list: fields a and b make con, a, b and no fields
// make just con.
#define S3_SF_ARG(codec, name, secrecy, dflt) , name
// The underscore at the end of request_ and answer_ keeps the local variable apart from a field
// named request or answer, which would be a parameter of the same function.
#define S3_SF_TO_REQUEST(codec, name, secrecy, dflt) request_.name = name;
#define S3_SF_TO_ANSWER(codec, name, secrecy, dflt) answer_.name = name;
#define S3_SF_FROM_REQUEST(codec, name, secrecy, dflt) name = request_.name;
#define S3_SF_FROM_ANSWER(codec, name, secrecy, dflt) name = answer_.name;

// The literals are joined at compile time: the prefix S_ and the service socket_close give
// S_socket_close.
#define S3_JOURNAL(prefix, name) s3String(QString::fromLatin1(prefix #name))

void s3TraceServiceUX(s3EventModel* model, const s3String& journalText)
{
    // The host is looked up for each text, so a newly registered one gets the next; the default
    // host drops it.
    s3GetServiceHost()->traceServiceUX(model, journalText);
}

namespace {
// A controller without a connection cannot call: a fault of the calling code.
s3ServiceEndpoint* callerConnection(s3EventModel* model, int line, const char* wrapper)
{
    // The default host returns null for any model, so a call made before a host is registered ends
    // in the assertion below.
    s3ServiceEndpoint* con = s3GetServiceHost()->connectionOf(model);
    if (con == nullptr) {
        s3CrashHandler::instance();
        // Raised directly instead of through ASSERT, so that the report names the wrapper that was
        // called and not this helper. The wrappers generated from one service list share one line
        // number; only the wrapper name tells them apart.
        s3AssertFailed(1111, "con != nullptr", s3String(),
                       "libraries/socket/include/shared/rpapplux_s_i", line, wrapper);
    }
    return con;
}
} // namespace

// The client's half of a service. The sender packs its parameters into the request structure and
// the codec writes it; the receiver unpacks the answer into the out parameters. These are assigned
// even when recvAnswer fails, so after false the caller's earlier values are gone and the new ones
// must not be used.
#define S3_DEFINE_CLIENT_STUBS(name)                                                 \
    void CLIENT_SEND_##name(s3ServiceEndpoint* con S3_REQ_##name(S3_SF_PARAM))       \
    {                                                                                \
        s3Request_##name request_;                                                   \
        S3_REQ_##name(S3_SF_TO_REQUEST)                                              \
            s3ServiceCodec<s3Service_##name>::sendRequest(con, request_);            \
    }                                                                                \
    bool CLIENT_RECV_##name(s3ServiceEndpoint* con S3_ANS_##name(S3_SF_OUT))         \
    {                                                                                \
        s3Answer_##name answer_;                                                     \
        const bool ok_ = s3ServiceCodec<s3Service_##name>::recvAnswer(con, answer_); \
        S3_ANS_##name(S3_SF_FROM_ANSWER) return ok_;                                 \
    }

// What a controller calls: do_send_ starts the service and R_ fetches its answer later. BEGIN is
// the host method that takes note of the running call with its requestCode, and it runs after the
// request has been handed to the codec. A missing connection is a fault in do_send_, but in R_ it
// only gives false, with the out parameters untouched.
#define S3_DEFINE_CALL_WRAPPERS_WITH(name, BEGIN)                                        \
    void do_send_##name(s3EventModel* model, int requestCode S3_REQ_##name(S3_SF_PARAM)) \
    {                                                                                    \
        s3ServiceEndpoint* con = callerConnection(model, __LINE__, "do_send_" #name);    \
        CLIENT_SEND_##name(con S3_REQ_##name(S3_SF_ARG));                                \
        s3GetServiceHost()->BEGIN(con, model, requestCode);                              \
        s3TraceServiceUX(model, S3_JOURNAL("S_", name));                                 \
    }                                                                                    \
    bool R_##name(s3EventModel* model S3_ANS_##name(S3_SF_OUT))                          \
    {                                                                                    \
        s3TraceServiceUX(model, S3_JOURNAL("R_", name));                                 \
        s3ServiceEndpoint* con = s3GetServiceHost()->connectionOf(model);                \
        if (con == nullptr)                                                              \
            return false;                                                                \
        return CLIENT_RECV_##name(con S3_ANS_##name(S3_SF_ARG));                         \
    }
// A service list hands over the name alone, so the host method for ordinary calls is fixed here.
#define S3_DEFINE_CALL_WRAPPERS(name) S3_DEFINE_CALL_WRAPPERS_WITH(name, beginServiceUX)

// The server's half, the mirror image of the client stubs: request in, answer out. Here too the
// out parameters are assigned whatever recvRequest returned. maskHidden goes on to the codec with
// the answer, so the caller has to remember it from the request.
#define S3_DEFINE_SERVER_STUBS(name)                                                            \
    bool SERVER_RECV_##name(s3ServiceEndpoint* con S3_REQ_##name(S3_SF_OUT))                    \
    {                                                                                           \
        s3Request_##name request_;                                                              \
        const bool ok_ = s3ServiceCodec<s3Service_##name>::recvRequest(con, request_);          \
        S3_REQ_##name(S3_SF_FROM_REQUEST) return ok_;                                           \
    }                                                                                           \
    void SERVER_SEND_##name(s3ServiceEndpoint* con S3_ANS_##name(S3_SF_PARAM), bool maskHidden) \
    {                                                                                           \
        s3Answer_##name answer_;                                                                \
        S3_ANS_##name(S3_SF_TO_ANSWER)                                                          \
            s3ServiceCodec<s3Service_##name>::sendAnswer(con, answer_, maskHidden);             \
    }

// A service may wait with events running (DDE waits for its partner), and the
// connection can end meanwhile: after the service only a living one is used.
#define S3_DEFINE_IMMEDIATE(name)                                                      \
    S3_DEFINE_SERVER_STUBS(name)                                                       \
    void handle_##name(s3ServiceEndpoint* con, s3EventModel* requestingModel)          \
    {                                                                                  \
        using Codec = s3ServiceCodec<s3Service_##name>;                                \
        s3Request_##name request;                                                      \
        s3Answer_##name answer;                                                        \
        if (!con->isUsable() || !Codec::recvRequest(con, request) || !con->isUsable()) \
            return;                                                                    \
        const std::weak_ptr<const void> life = con->life();                            \
        s3GetServiceHost()->SERVER_DO_##name(con, requestingModel, request, answer);   \
        if (!life.expired() && con->isUsable())                                        \
            Codec::sendAnswer(con, answer, request.hidesInput());                      \
    }

// Unlike an immediate service, a modal one is answered later: D_ reads the request and lets the
// host create the model, answer_ collects the result and sends it. In between, the mask waits on
// the endpoint's stack. It is pushed even when the request could not be read, so that each answer_
// finds its own: with a masked dialog and an unmasked one above it, the upper answer pops false
// and the lower one true. The host may end the connection in SERVER_DO_, hence the life check
// before the push. endDialog follows SERVER_RETURN_, which still reads from the model.
#define S3_DEFINE_MODAL(name, managed)                                                   \
    S3_DEFINE_SERVER_STUBS(name)                                                         \
    s3EventModel* D_##name(s3ServiceEndpoint* con, s3EventModel* requestingModel)        \
    {                                                                                    \
        s3Request_##name request;                                                        \
        s3EventModel* model = nullptr;                                                   \
        const std::weak_ptr<const void> life = con->life();                              \
        if (s3ServiceCodec<s3Service_##name>::recvRequest(con, request))                 \
            model = s3GetServiceHost()->SERVER_DO_##name(con, requestingModel, request); \
        if (!life.expired())                                                             \
            con->pushAnswerMask(request.hidesInput());                                   \
        s3TraceServiceUX(model, S3_JOURNAL("D_", name));                                 \
        return model;                                                                    \
    }                                                                                    \
    void answer_##name(s3ServiceEndpoint* con, s3EventModel* model)                      \
    {                                                                                    \
        s3Answer_##name answer;                                                          \
        const bool masked = con->popAnswerMask();                                        \
        s3GetServiceHost()->SERVER_RETURN_##name(model, answer);                         \
        if (s3Service_##name::managedModel)                                              \
            s3GetServiceHost()->endDialog(model);                                        \
        if (con->isUsable())                                                             \
            s3ServiceCodec<s3Service_##name>::sendAnswer(con, answer, masked);           \
    }

// The lists decide which functions exist. UX services get the client's half, PC services the
// server's half with handle_ or D_ and answer_, and in-process services both halves.
// socket_connect and socket_close get their wrappers singly, because they begin through
// beginConnect and beginClose instead of beginServiceUX.
S3_SERVICES_UX(S3_DEFINE_CLIENT_STUBS)
S3_SERVICES_UX_CALLED(S3_DEFINE_CALL_WRAPPERS)
S3_SERVICES_INPROCESS(S3_DEFINE_CLIENT_STUBS)
S3_DEFINE_CALL_WRAPPERS_WITH(socket_connect, beginConnect)
S3_DEFINE_CALL_WRAPPERS_WITH(socket_close, beginClose)
S3_SERVICES_INPROCESS(S3_DEFINE_SERVER_STUBS)
S3_SERVICES_PC_IMMEDIATE(S3_DEFINE_IMMEDIATE)
S3_SERVICES_PC_MODAL(S3_DEFINE_MODAL)
