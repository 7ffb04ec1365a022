#pragma once

// What the tests of a screen talking to the stand-in server share: the server
// plays a scenario on loopback for the user "clerk", and a screen model
// connected to it sends komInterpret calls and takes events again at each answer.
#include "frame_support.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"

#include <erpserver.h>

#include <shared/s3services.h>

#include <core/s3session.h>
#include <core/s3testflagset.h>

#include "../support/erpserver_support.h"
#include "../support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Records the end of every call; the answer to a komInterpret call (request
// 20) is read and switches the window's events on again.
class ServerScreen : public RecordingModel
{
public:
    using RecordingModel::RecordingModel;
    void endServiceUX(int requestCode) override
    {
        ends.append(requestCode);
        if (requestCode == 20) {
            bool ok = false;
            int fnr = 0;
            s3String error;
            R_komInterpret(this, ok, fnr, error);
            startEvents(false);
        }
    }
    QVector<int> ends;
};

// The parameter is the look; `Screen` derives from ServerScreen.
template <class Screen>
class ServerScreenTest : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        s3InstallClientServiceHost();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(5000);
        glob::testFlags()->insert(199);
        glob::session()->setLoginName(s3Literal("clerk"));
        glob::session()->setPassword(s3Literal("Kennwort-1"));
        QString error;
        m_shared = clerkServerState(m_dir, &error);
        ASSERT_TRUE(m_shared) << qPrintable(error);
    }
    // Runs after the test's own windows are gone.
    void TearDown() override
    {
        m_server.reset();
        s3CommHandlerSocketThread::setSetUpTimeoutMs(20000);
        glob::testFlags()->remove(199);
        s3SetServiceHost(nullptr);
    }
    // Starts the server on the scenario and connects a new screen to it.
    void connectScreen(const char* scenario)
    {
        QString error;
        m_server = startScenarioServer(m_shared, QString::fromUtf8(scenario), &error);
        ASSERT_TRUE(m_server) << qPrintable(error);
        m_con = std::make_unique<connection>(7);
        m_screen = new Screen(m_con.get());
        do_send_socket_connect(m_screen, 11, m_server->port(), s3Literal("127.0.0.1"), false, s3Literal("/mandant"));
        ASSERT_TRUE(waitFor([&] { return m_screen->ends.contains(11); }));
        bool ok = false;
        s3String text;
        R_socket_connect(m_screen, ok, text);
        ASSERT_TRUE(ok) << qPrintable(text);
    }
    // Ends the connection; the scenario must have been played to its end.
    void finish()
    {
        do_send_socket_close(m_screen, 13);
        EXPECT_TRUE(waitFor([&] { return m_screen->ends.contains(13); }));
        EXPECT_TRUE(waitFor([&] { return m_shared->pendingScripts().isEmpty(); }));
        EXPECT_TRUE(m_shared->failures().isEmpty()) << qPrintable(m_shared->failures().join("\n"));
    }

    QTemporaryDir m_dir;
    std::shared_ptr<erpShared> m_shared;
    std::unique_ptr<erpServer> m_server;
    std::unique_ptr<connection> m_con;
    Screen* m_screen = nullptr;
};
