// Server messages of every service: the first byte chooses the service (a server
// request to the client, or the answer of a client request), the rest is the
// message body. Whatever comes, the stubs must fail the connection, not the program.

#include <shared/s3services.h>

#include <cstddef>
#include <cstdint>

namespace {
using Reader = void (*)(s3ServiceEndpoint*);

template <class Svc>
void readAnswer(s3ServiceEndpoint* ep)
{
    typename Svc::Answer answer;
    s3ServiceCodec<Svc>::recvAnswer(ep, answer);
}

#define FUZZ_ANSWER(name) &readAnswer<s3Service_##name>,
const Reader answers[] = {S3_SERVICES_UX(FUZZ_ANSWER)};
#define FUZZ_NAME(name) s3Service_##name::serviceName,
#define FUZZ_NAME_MODAL(name, managed) s3Service_##name::serviceName,
const s3String& (*const requests[])() = {S3_SERVICES_PC_IMMEDIATE(FUZZ_NAME) S3_SERVICES_PC_MODAL(FUZZ_NAME_MODAL)};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    s3ServiceEndpoint ep;
    ep.setConnected(true);
    ep.packet().append(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const size_t pick = data[0];
    const size_t nAnswers = sizeof(answers) / sizeof(answers[0]);
    const size_t nRequests = sizeof(requests) / sizeof(requests[0]);
    if (pick < nAnswers) {
        ep.assertSendRecvOrder(s3String(), true);
        answers[pick](&ep);
    } else {
        ep.setServiceName(requests[(pick - nAnswers) % nRequests]());
        const s3ServerRequest r = s3BeginServerRequest(&ep, nullptr);
        if (r.modal)
            s3AnswerServerRequest(&ep, ep.serviceName(), r.model);
    }
    return 0;
}
