#pragma once

// The stand-in server in the benchmark's own process, on a free loopback port,
// with the demo's answers and one user. A benchmark that needs records gives
// `prepare`, which runs on the server's shared state before it listens.
#include "buildpaths.h"
#include <erpserver.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <memory>

struct InProcessServer
{
    InProcessServer(const char* user, const char* password,
                    const std::function<void(erpShared&, const QTemporaryDir&)>& prepare = {})
    {
        QString error;
        const QString users = dir.filePath(QStringLiteral("users"));
        erpUsersFile::addUser(users, QString::fromLatin1(user), QString::fromLatin1(password), &error);
        shared = std::make_shared<erpShared>();
        shared->users.load(users, &error);
        shared->config.load(sourcePath("data/demo/server.ini"), &error);
        // The users' own files go to the run's folder, never into the demo's.
        shared->config.userFilesFolder = dir.filePath(QStringLiteral("userfiles"));
        if (prepare)
            prepare(*shared, dir);
        server = std::make_unique<erpServer>(shared);
        if (!server->listen(0, &error))
            std::abort();
    }
    QTemporaryDir dir;
    std::shared_ptr<erpShared> shared;
    std::unique_ptr<erpServer> server;
};
