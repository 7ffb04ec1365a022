#include "comm/s3clientservicehost.h"

#include <core/s3testausproxy.h>

s3ClientServiceHost* s3ClientServiceHost::install()
{
    static s3ClientServiceHost* const host = new s3ClientServiceHost;
    s3SetServiceHost(host);
    return host;
}

void s3ClientServiceHost::SERVER_DO_testOut(s3ServiceEndpoint*, s3EventModel*,
                                            const s3Request_testOut& request, s3Answer_testOut&)
{
    // The server's own line in the client's trace, written at once.
    s3TestausProxy::instance()->write(request.str, true);
}
