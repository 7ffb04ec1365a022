// What reaches the stand-in server from outside: a daemon request off the wire
// (first byte even) or a scenario file (first byte odd), with its transfer
// steps and byte values. Both must be refused or read, never read outside
// their bytes.
#include "erpdaemonrequest.h"
#include "erpscenario.h"
#include "erpservices.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (data[0] % 2 == 0) {
        const QByteArray head = bytes.left(erpDaemonRequest::HeadSize);
        const QByteArray body = bytes.mid(erpDaemonRequest::HeadSize);
        erpDaemonRequest request;
        if (request.parse(head, body) && erpDaemonRequest::bodySize(head) != body.size())
            std::abort();
    } else {
        erpScenario scenario;
        QString error;
        if (!scenario.parse(QString::fromUtf8(bytes), &error)) {
            if (error.isEmpty())
                std::abort();
            return 0;
        }
        // A transfer that was read names the server's file and only request
        // fields of its service.
        for (const auto& steps : scenario.connections)
            for (const erpStep& step : steps)
                if (step.kind == erpStep::Transfer) {
                    if (step.path.isEmpty() || step.maxBlocks < -1 || !erpIsTransferService(step.service))
                        std::abort();
                    for (const auto& f : step.fields)
                        if (!erpServerFieldKnown(step.service, f.first))
                            std::abort();
                }
    }
    return 0;
}
