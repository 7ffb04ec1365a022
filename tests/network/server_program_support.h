#pragma once

// What the tests of windows the stand-in server opens share: a screen that
// waits in its anwendungFinish call while the server's scripted steps run,
// logged in over loopback in the look the test is run for.
#include "comm/connection.h"
#include "comm/s3connectionlist.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "widget/s3windowclasses.h"
#include "widget/s3iwidget.h"

#include <erpserver.h>

#include <shared/s3services.h>

#include <core/s3session.h>
#include <core/s3testflagset.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include "../support/dialog_support.h"
#include "server_call_support.h"
#include "../support/erpserver_support.h"
#include "../support/testsupport.h"

#include <gtest/gtest.h>

#include <memory>

template <class Model>
Model* liveModel()
{
    for (s3EventModel* model : s3EventModel::allModels())
        if (auto* found = qobject_cast<Model*>(model))
            return found;
    return nullptr;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parameter: true for the native look.
class ServerProgramTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The program registers the control classes at start; the native editor is one.
        s3RegisterWindowClasses();
        m_lookFlag = GetParam() ? 492 : 491;
        glob::testFlags()->insert(m_lookFlag);
        QString error;
        m_shared = beginClerkSession(m_dir, kServerSetUpTestMs, &error);
        ASSERT_TRUE(m_shared) << qPrintable(error);
    }
    void TearDown() override
    {
        delete m_screenFrame.data();
        m_server.reset();
        glob::testFlags()->remove(m_lookFlag);
        endClerkSession();
    }
    // Starts the server; the scenario's steps run inside the client's anwendungFinish call.
    void startServer(const QString& steps)
    {
        QString error;
        m_server = startScenarioServer(m_shared,
                                       QStringLiteral("expect anwendungFinish\n") + steps +
                                           QStringLiteral("send anwendungFinish\nexpect close\n"),
                                       &error);
        ASSERT_TRUE(m_server) << qPrintable(error);
    }
    // Logs in; the scenario's steps run inside the screen's anwendungFinish call.
    void run(const QString& steps)
    {
        startServer(steps);
        if (HasFatalFailure())
            return;
        m_screen = new WaitingScreen(&m_con);
        m_screenFrame = new s3DocWindow(m_screen, s3DocWindow::NormalWindow, 0, GetParam());
        m_screenFrame->show();
        do_send_socket_connect(m_screen, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return m_screen->ends.contains(11); }));
        ASSERT_TRUE(m_screen->connected);
        do_send_anwendungFinish(m_screen, 12);
    }
    // For scenarios that drop the line: the server plays `script` as it is
    // (from "expect anwendungFinish" on) for a screen logged in on a
    // connection of the connection list.
    struct OwnConnection
    {
        connection* con = nullptr;
        QPointer<WaitingScreen> screen;
        QPointer<s3DocWindow> frame;
    };
    OwnConnection runOnOwnConnection(const QString& script)
    {
        OwnConnection own;
        QString error;
        auto scenario = std::make_shared<erpScenario>();
        EXPECT_TRUE(scenario->parse(script, &error)) << qPrintable(error);
        m_shared->setScenario(std::move(scenario));
        m_server = std::make_unique<erpServer>(m_shared);
        EXPECT_TRUE(m_server->listen(0, &error)) << qPrintable(error);
        own.con = s3ConnectionList::createConnection();
        own.screen = new WaitingScreen(own.con);
        own.frame = new s3DocWindow(own.screen, s3DocWindow::NormalWindow, 0, GetParam());
        own.frame->show();
        do_send_socket_connect(own.screen, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        EXPECT_TRUE(waitFor([&] { return own.screen->ends.contains(11); }));
        do_send_anwendungFinish(own.screen, 12);
        return own;
    }
    void expectServerSatisfied(int ms = 20000)
    {
        EXPECT_TRUE(waitFor([&] { return m_screen->ends.contains(12); }, ms)) << "the program ended";
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    }

    int m_lookFlag = 0;
    QTemporaryDir m_dir;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    connection m_con{7};
    WaitingScreen* m_screen = nullptr;
    QPointer<s3DocWindow> m_screenFrame;
};

inline std::string serverProgramLookName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "native" : "Qt";
}
