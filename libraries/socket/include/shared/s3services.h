#pragma once

// Every named service between client and server, derived from the one description
// (s3servicedescription.h):
//   client-to-server: do_send_ and R_ (the controllers' calls), CLIENT_SEND_ and
//     CLIENT_RECV_ (the stubs), one set per service;
//   socket_connect and socket_close: the same, plus the socket thread's
//     SERVER_RECV_ and SERVER_SEND_;
//   server-to-client: SERVER_RECV_ and SERVER_SEND_, and handle_ (immediate) or D_
//     and answer_ (modal), which run the operation of the registered s3ServiceHost;
//   the name tables and the dispatch of a server request by name.
// A program that serves the calls (the stand-in server) uses s3ServiceCodec<> of
// the same descriptions on an endpoint of its own.

#include <shared/s3servicehost.h>

#include <QList>

#define S3_SF_PARAM(codec, name, secrecy, dflt) , s3FieldArg<S3_CT_##codec> name
#define S3_SF_OUT(codec, name, secrecy, dflt) , S3_CT_##codec& name

#define S3_DECLARE_CLIENT_STUBS(name)                                           \
    void CLIENT_SEND_##name(s3ServiceEndpoint* con S3_REQ_##name(S3_SF_PARAM)); \
    bool CLIENT_RECV_##name(s3ServiceEndpoint* con S3_ANS_##name(S3_SF_OUT));
#define S3_DECLARE_CALL_WRAPPERS(name)                                                    \
    void do_send_##name(s3EventModel* model, int requestCode S3_REQ_##name(S3_SF_PARAM)); \
    bool R_##name(s3EventModel* model S3_ANS_##name(S3_SF_OUT));
#define S3_DECLARE_SERVER_STUBS(name)                                         \
    bool SERVER_RECV_##name(s3ServiceEndpoint* con S3_REQ_##name(S3_SF_OUT)); \
    void SERVER_SEND_##name(s3ServiceEndpoint* con S3_ANS_##name(S3_SF_PARAM), bool maskHidden = false);
#define S3_DECLARE_IMMEDIATE(name) \
    S3_DECLARE_SERVER_STUBS(name)  \
    void handle_##name(s3ServiceEndpoint* con, s3EventModel* requestingModel);
#define S3_DECLARE_MODAL(name, managed)                                            \
    S3_DECLARE_SERVER_STUBS(name)                                                  \
    s3EventModel* D_##name(s3ServiceEndpoint* con, s3EventModel* requestingModel); \
    void answer_##name(s3ServiceEndpoint* con, s3EventModel* model);

S3_SERVICES_UX(S3_DECLARE_CLIENT_STUBS)
S3_SERVICES_UX_CALLED(S3_DECLARE_CALL_WRAPPERS)
S3_SERVICES_INPROCESS(S3_DECLARE_CLIENT_STUBS)
S3_SERVICES_INPROCESS(S3_DECLARE_CALL_WRAPPERS)
S3_SERVICES_INPROCESS(S3_DECLARE_SERVER_STUBS)
S3_SERVICES_PC_IMMEDIATE(S3_DECLARE_IMMEDIATE)
S3_SERVICES_PC_MODAL(S3_DECLARE_MODAL)

// The journal entry of a call: S_, R_ or D_ and the service name.
void s3TraceServiceUX(s3EventModel* model, const s3String& journalText);

// --- Name tables ---------------------------------------------------------------------

using s3ServiceHandler = void (*)(s3ServiceEndpoint* con, s3EventModel* requestingModel);
using s3ServiceStart = s3EventModel* (*)(s3ServiceEndpoint* con, s3EventModel* requestingModel);
using s3ServiceAnswer = void (*)(s3ServiceEndpoint* con, s3EventModel* model);

// The client-to-server names (43).
bool s3SoServiceIsUX(const s3String& serviceName);
// The modal names whose model the communication handler starts and ends (all but "pause").
bool s3SoServiceIsModalPC(const s3String& serviceName);
// Handlers of the immediate server-to-client services (45), start and answer
// functions of the modal ones (19); null for any other name.
s3ServiceHandler serviceFunc_immediate(const s3String& serviceName);
s3ServiceStart serviceFunc_recv(const s3String& serviceName);
s3ServiceAnswer serviceFunc_send(const s3String& serviceName);
// The newer server-to-client forms the client announces: a copy.
QList<s3String> s3SoUpgradedServiceNamesPC();
// A name that the server may call on the client.
bool s3SoServiceIsPC(const s3String& serviceName);

// --- Dispatch of a server request ------------------------------------------------------

struct s3ServerRequest
{
    // The name is a server-to-client service; false fails the connection.
    bool known = false;
    bool modal = false;
    // A modal service's event model; null when it was answered at once (or must be:
    // the caller then calls s3AnswerServerRequest at once).
    s3EventModel* model = nullptr;
};

// Runs the server request that the endpoint's packet buffer holds under its current
// service name, for the innermost waiting controller: an immediate one through its
// answer, a modal one up to its event model. An unknown name is a protocol error
// of the server: the endpoint fails and the connection ends; the program goes on.
s3ServerRequest s3BeginServerRequest(s3ServiceEndpoint* con, s3EventModel* requestingModel);
// Answers a modal server request when its event model has ended, or at once when it
// has none. False for a name that has no answer function.
bool s3AnswerServerRequest(s3ServiceEndpoint* con, const s3String& serviceName, s3EventModel* model);
