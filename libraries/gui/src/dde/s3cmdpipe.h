#pragma once

// The command pipe: other programs of the same user write command lines into a
// local socket of the session, and the client runs each line as a command. A
// wait thread serves up to four writers at once, each as long as it keeps
// sending; lines reach the main thread only through the queued signal
// dataReceived. A line that is a link ("vozuurl:", "vyx:", "vozucmd:") runs
// as a link. A message with a NUL inside is refused whole, never cut.
#include "s3pipemessage.h"

#include <core/s3string.h>

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class s3CmdPipe;

class s3PipeServer
{
public:
    explicit s3PipeServer(s3CmdPipe* owner)
    {
        reset();
        m_owner = owner;
    }
    virtual ~s3PipeServer() = default;
    virtual void reset();
    virtual bool init() = 0;
    virtual void loop() = 0;
    virtual bool isReady() const { return m_ready; }
    virtual s3String errorText() const { return m_errorText; }

    static constexpr int instances = 4;
    static constexpr int maxMessage = 1024;
    // A writer that sends nothing for this long (after connecting or after its
    // last message) is cut off: an idle one would hold its instance from the
    // others. A writer that stays connected sends "CommandPipeNoOperation".
    static constexpr int idleWriterMs = 3000;

protected:
    s3CmdPipe* m_owner = nullptr;
    std::atomic<bool> m_ready{false};
    s3String m_errorText;
};

// The pipe as a local message socket in the user's private runtime folder
// (mode 0600 in a 0700 folder); every writer's user is checked on accept.
class s3PipeServerLocal : public s3PipeServer
{
public:
    explicit s3PipeServerLocal(s3CmdPipe* owner) : s3PipeServer(owner) {}
    ~s3PipeServerLocal() override;
    bool init() override;
    void loop() override;
    // The socket's path for a pipe name.
    static QString socketPath(const s3String& pipeName);

private:
    void dispatch(const QByteArray& message, int instance);
    int m_listener = -1;
    QString m_path;
};

class s3CmdPipe : public QObject
{
    Q_OBJECT
public:
    s3CmdPipe() = default;
    ~s3CmdPipe() override;

    void open();
    void close();
    s3String pipeName() const;
    const s3String& name() const { return m_name; }
    s3PipeServer* server() const { return m_server.get(); }
    bool isReady() const { return m_server && m_server->isReady(); }
    bool isOpen() const { return m_thread.joinable(); }
    // The socket a writer connects to.
    QString socketPath() const { return s3PipeServerLocal::socketPath(m_pipeName); }

    // Called on the wait thread.
    void notifyDataReceived(const s3String& line);
    int stopDescriptor() const { return m_stop[0]; }
    bool isClosing() const { return m_closing; }

signals:
    void dataReceived(const s3String& data);

private:
    void createWaitThread();
    static void fWaitThread(s3CmdPipe* pipe);

    s3String m_name;
    s3String m_pipeName;
    std::thread m_thread;
    int m_stop[2] = {-1, -1};
    std::atomic<bool> m_closing{false};
    std::unique_ptr<s3PipeServer> m_server;
};

// The client's one command pipe, opened by the command overview.
s3CmdPipe* s3TheCmdPipe();
