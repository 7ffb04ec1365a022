#pragma once

// The stand-in server as the tests that talk to it set it up: the user
// "clerk" with the password "Kennwort-1", and a server playing a scenario on
// a free loopback port.
#include <erpserver.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The server's shared state with the clerk in a users file in `dir`; null,
// with the reason in `error`, when the file cannot be written or read.
inline std::shared_ptr<erpShared> clerkServerState(const QTemporaryDir& dir, QString* error)
{
    const QString users = dir.filePath(QStringLiteral("users"));
    if (!erpUsersFile::addUser(users, QStringLiteral("clerk"), QStringLiteral("Kennwort-1"), error))
        return nullptr;
    auto shared = std::make_shared<erpShared>();
    if (!shared->users.load(users, error))
        return nullptr;
    return shared;
}

// A server listening on a free loopback port that plays `scenario`; null,
// with the reason in `error`, when the scenario does not parse or no port is free.
inline std::unique_ptr<erpServer> startScenarioServer(const std::shared_ptr<erpShared>& shared, const QString& scenario,
                                                      QString* error)
{
    auto parsed = std::make_shared<erpScenario>();
    if (!parsed->parse(scenario, error))
        return nullptr;
    shared->setScenario(std::move(parsed));
    auto server = std::make_unique<erpServer>(shared);
    if (!server->listen(0, error))
        return nullptr;
    return server;
}

#if __has_include("comm/s3commhandlersocketthread.h")
// The client's half, for the programs that link the client (the server's own
// tests do not): the client's service host, the connection set-up bounded by
// `setUpTimeoutMs`, and the session logging in as the clerk; returns the
// server's state as clerkServerState does. A fixture calls it in SetUp and
// endClerkSession in TearDown.
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"

#include <core/s3session.h>
#include <shared/s3servicehost.h>

inline std::shared_ptr<erpShared> beginClerkSession(const QTemporaryDir& dir, int setUpTimeoutMs, QString* error)
{
    s3InstallClientServiceHost();
    s3CommHandlerSocketThread::setSetUpTimeoutMs(setUpTimeoutMs);
    glob::session()->setLoginName(QStringLiteral("clerk"));
    glob::session()->setPassword(QStringLiteral("Kennwort-1"));
    glob::session()->setUserCode(QString());
    return clerkServerState(dir, error);
}

// The set-up bound as the client has it, and no service host.
inline void endClerkSession()
{
    s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
    s3SetServiceHost(nullptr);
}
#endif
