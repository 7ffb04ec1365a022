#pragma once

// Reads the answer of a model's pending call as the service's answer record,
// as the R_ wrappers do field by field: journal entry, then the fields in wire
// order. False when the model has no connection or the answer does not read
// (the connection then carries the protocol failure and ends).
#include <shared/s3services.h>

class s3EventModel;

template <class Svc>
bool s3RecvAnswer(s3EventModel* model, typename Svc::Answer& answer)
{
    s3TraceServiceUX(model, s3String(QStringLiteral("R_")) + Svc::serviceName());
    s3ServiceEndpoint* con = s3GetServiceHost()->connectionOf(model);
    return con != nullptr && s3ServiceCodec<Svc>::recvAnswer(con, answer);
}
