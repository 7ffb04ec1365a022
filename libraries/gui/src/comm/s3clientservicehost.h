#pragma once

#include <shared/s3servicehost.h>

// The client's side of the services: the operations the server calls on the client
// and what the stubs ask of connections and controllers. The protocol library
// reaches them only through s3ServiceHost; every operation not overridden here
// answers the server with its "no result" values until it is built.
class s3ClientServiceHost : public s3ServiceHost
{
public:
    // The one host of the program, (re)registered with the protocol library.
    static s3ClientServiceHost* install();

    void SERVER_DO_testOut(s3ServiceEndpoint* con, s3EventModel* requestingModel,
                           const s3Request_testOut& request, s3Answer_testOut& answer) override;

private:
    s3ClientServiceHost() = default;
};
