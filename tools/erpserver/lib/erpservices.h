#pragma once

// Every service by name, for the server's side of a connection: reading what the
// client sends (a client-to-server request, or the answer to a server request)
// and writing what the server sends (the answer to a client request, or a server
// request), with field values given as text.

#include "erpfields.h"

struct erpServiceOps
{
    // A client-to-server service; otherwise one the server calls on the client.
    bool clientToServer = false;
    // Reads the client's message of this service from the endpoint's packet buffer.
    // False when it is malformed (the endpoint then holds the protocol error).
    bool (*readClient)(s3ServiceEndpoint* ep, erpFieldValues* fields) = nullptr;
    // Packs the server's message: the description's defaults, then the values in
    // order. False (nothing packed) when a value names no field or does not fit.
    bool (*writeServer)(s3ServiceEndpoint* ep, const erpFieldValues& values, QString* error) = nullptr;
    // Whether a field of the client's message is a secret.
    bool (*clientFieldSecret)(const QString& field) = nullptr;
    // Whether the values fit the server's message, without packing anything.
    bool (*checkServer)(const erpFieldValues& values, QString* error) = nullptr;
};

// The field a login's single sign-on access token is read into (a secret).
constexpr const char erpAccessTokenField[] = "access_token";

// Null for a name that is no service.
const erpServiceOps* erpServiceOpsFor(const QString& serviceName);

// Whether the server's message of the service (its answer or its request) has the field.
bool erpServerFieldKnown(const QString& serviceName, const QString& field);
// Whether the client's message of the service (its request or its answer) has the field.
bool erpClientFieldKnown(const QString& serviceName, const QString& field);

// Empty when every wanted value matches the client's message of the service;
// otherwise the first difference (secret values show only as set or empty).
QString erpFieldMismatch(const QString& service, const erpFieldValues& got, const erpFieldValues& wanted);
