#pragma once

// The client's DDE server: one object per process, made by the program's entry
// right after the DDE core and destroyed before it. Its service names and
// topics are registered once, at the first login of the process (start).
#include <core/s3string.h>

#include <QtGlobal>

class DDEServer
{
public:
    DDEServer();
    virtual ~DDEServer();
    Q_DISABLE_COPY(DDEServer)

    // The one object; asserts when there is none.
    static DDEServer* instance();
    static bool exists() { return s_instance != nullptr; }

    // Registers the session's server names and the topics; the first login
    // calls it once.
    void start();
    bool isStarted() const { return m_started; }
    // Answers the pending asynchronous request of the SYSTEM topic (the
    // one-time password); nothing while no such request is pending.
    void finishSystemRequest(const s3String& item, bool ok, const s3String& answer);

private:
    static DDEServer* s_instance;
    bool m_started = false;
};
