/*
 * Provides the host through which the stubs reach the application, with a default whose methods do
 * nothing and which knows no connection.
 */
#include <shared/s3servicehost.h>

#include <atomic>

s3ServiceHost::~s3ServiceHost() = default;

s3ServiceEndpoint* s3ServiceHost::connectionOf(s3EventModel*)
{
    return nullptr;
}

void s3ServiceHost::beginServiceUX(s3ServiceEndpoint*, s3EventModel*, int) {}
void s3ServiceHost::beginConnect(s3ServiceEndpoint*, s3EventModel*, int) {}
void s3ServiceHost::beginClose(s3ServiceEndpoint*, s3EventModel*, int) {}
void s3ServiceHost::traceServiceUX(s3EventModel*, const s3String&) {}
void s3ServiceHost::endDialog(s3EventModel*) {}

namespace {
std::atomic<s3ServiceHost*> registeredHost{nullptr};
}

s3ServiceHost* s3GetServiceHost()
{
    static s3ServiceHost defaultHost;
    // Loaded once into a local, so a change by another thread cannot slip between test and return.
    // Registering null brings the default back.
    s3ServiceHost* host = registeredHost.load();
    return host ? host : &defaultHost;
}

void s3SetServiceHost(s3ServiceHost* host)
{
    registeredHost.store(host);
}
