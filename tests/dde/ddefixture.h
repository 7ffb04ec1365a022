/*
 * Lets a test and its peer processes meet in one temporary runtime folder and gathers what happens
 * there. DdeTest sets XDG_RUNTIME_DIR before it creates the core, and startPeer gives the same
 * folder to the child's environment. Completions land in a vector the test owns, peer output in a
 * buffer in DdePeer, and library traces in a static list.
 */
#pragma once

// The DDE library on a private runtime folder of the test's own, and peer
// programs (ddepeer) started in it, so that no other run's servers are seen.
#include "buildpaths.h"
#include <dde/ddeconversation.h>

#include <core/s3testausproxy.h>

#include "../support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct DdeCompletion
{
    bool hasData = false;
    s3String data;
};

// Notes each completion of a transaction.
class RecordingCallBack : public s3DdeCallBack
{
public:
    // The vector is not owned and must outlive every completion still to come.
    explicit RecordingCallBack(std::vector<DdeCompletion>* out) : m_out(out) {}
    int call(const DDECompleteDcliEvt& event) override
    {
        m_out->push_back({event.hasData(), event.data()});
        return 0;
    }

private:
    std::vector<DdeCompletion>* m_out;
};

class DdePeer
{
public:
    DdePeer(const QString& runtime, const QStringList& services)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_process.setProcessEnvironment(env);
        m_process.start(buildPath(WINVYX_DDEPEER), services);
        // Blocks until the peer has registered its names, so a test may connect as soon as
        // startPeer returns.
        EXPECT_TRUE(waitFor([this] { return lines().contains(QStringLiteral("ready")); }));
    }
    ~DdePeer()
    {
        m_process.closeWriteChannel();
        m_process.kill();
        // Waits for the real end, so that a later peer can take the same service name without
        // meeting this one.
        m_process.waitForFinished();
    }
    QStringList lines()
    {
        // Reading drains the pipe, so output is collected and each call returns all lines since
        // the start.
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The peer reads its input by lines, so the newline is what completes a command.
    void write(const QString& line) { m_process.write((line + QLatin1Char('\n')).toUtf8()); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QString m_output;
};

class DdeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_core = std::make_unique<DDECore>();
        traceLines().clear();
        s3TestausProxy::instance()->setCallback([](const s3String& text, bool) { traceLines() << text; });
    }
    void TearDown() override
    {
        s3TestausProxy::instance()->setCallback(nullptr);
        // The core ends while the variable still names the temporary folder.
        m_core.reset();
        // As the run began: an unset folder stays unset for the tests after this one.
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    std::unique_ptr<DdePeer> startPeer(const QStringList& services)
    {
        return std::make_unique<DdePeer>(m_runtime.path(), services);
    }
    static QStringList& traceLines()
    {
        // Shared by all tests in the process, hence the clearing in SetUp.
        static QStringList lines;
        return lines;
    }
    QString runtime() const { return m_runtime.path(); }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
    bool m_hadRuntime = false;
    std::unique_ptr<DDECore> m_core;
};
