#pragma once

#include <shared/s3servicemessages.h>

class s3EventModel;

// What the service stubs reach of the client above the protocol: the controllers'
// connections, the communication handler, the error report's journal, and the
// operations behind every server-to-client service. The client library registers
// its implementation; until then, and for every operation it does not override,
// the defaults below hold: no connection, nothing started, and every server
// request answered with its "no result" values from the service description.
class s3ServiceHost
{
public:
    virtual ~s3ServiceHost();

    // The connection a controller works over (null for none).
    virtual s3ServiceEndpoint* connectionOf(s3EventModel* model);
    // The controller waits for the answer of the request just packed.
    virtual void beginServiceUX(s3ServiceEndpoint* con, s3EventModel* model, int requestCode);
    // The connection's socket thread opens or closes the socket (socket_connect,
    // socket_close): their requests and answers never leave the process.
    virtual void beginConnect(s3ServiceEndpoint* con, s3EventModel* model, int requestCode);
    virtual void beginClose(s3ServiceEndpoint* con, s3EventModel* model, int requestCode);
    // A "Service: " entry in the recent-events journal of the error report.
    virtual void traceServiceUX(s3EventModel* model, const s3String& journalText);
    // Deletes a modal service's event model with its windows after its answer was collected.
    virtual void endDialog(s3EventModel* model);

#define S3_HOST_IMMEDIATE(name)                                                               \
    virtual void SERVER_DO_##name(s3ServiceEndpoint*, s3EventModel*, const s3Request_##name&, \
                                  s3Answer_##name&)                                           \
    {                                                                                         \
    }
#define S3_HOST_MODAL(name, managed)                                          \
    virtual s3EventModel* SERVER_DO_##name(s3ServiceEndpoint*, s3EventModel*, \
                                           const s3Request_##name&)           \
    {                                                                         \
        return nullptr;                                                       \
    }                                                                         \
    virtual void SERVER_RETURN_##name(s3EventModel*, s3Answer_##name&) {}
    S3_SERVICES_PC_IMMEDIATE(S3_HOST_IMMEDIATE)
    S3_SERVICES_PC_MODAL(S3_HOST_MODAL)
#undef S3_HOST_IMMEDIATE
#undef S3_HOST_MODAL
};

// The registered host, or the default one. The host is set once at start-up in
// the main thread (and by tests), before any connection exists.
s3ServiceHost* s3GetServiceHost();
// Null brings the default back. The caller keeps ownership.
void s3SetServiceHost(s3ServiceHost* host);
