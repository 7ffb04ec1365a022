#pragma once

// One server connection: the packet buffer and turn of the service stubs, its
// socket thread, and the stack of models that wait for an answer.

#include "comm/s3eventmodellist.h"
#include "comm/s3filetransference.h"

#include <shared/s3serviceendpoint.h>

#include <QPointer>
#include <QVector>

#include <atomic>

class s3EventModel;
class s3SocketThread;

class connection : public s3ServiceEndpoint
{
public:
    struct AnswerEntry
    {
        QPointer<s3EventModel> model;
        int requestCode = 0;
        s3String serviceName;
    };

    explicit connection(int connectionId = 0);
    // Stops and joins the socket thread before the buffer it writes goes away.
    ~connection() override;

    int connectionId() const { return m_connectionId; }
    void setConnectionId(int id) { m_connectionId = id; }

    // The caller number: pid, a random number and a running counter; a request
    // may replace it with the number it was started with.
    const s3String& aufruferNummer() const { return m_aufruferNummer; }
    void setAufruferNummer(const s3String& number) { m_aufruferNummer = number; }
    // Screens of this connection may be reused for requests with its caller number.
    bool reuseWindows() const { return m_reuseWindows; }
    void setReuseWindows(bool reuse) { m_reuseWindows = reuse; }
    bool requiresSingleUserMode() const { return m_requiresSingleUserMode; }
    void setRequiresSingleUserMode(bool single) { m_requiresSingleUserMode = single; }
    s3SocketThread* thread() const { return m_thread; }
    void setThread(s3SocketThread* thread) { m_thread = thread; }
    // Ends the socket thread and waits for it; the connection stays.
    void stopThread();

    bool socketError() const { return m_socketError; }
    void setSocketError() { m_socketError = true; }

    // Why the connection ended (empty while it works).
    const s3String& lostText() const { return m_lostText; }
    void setLostText(const s3String& text) { m_lostText = text; }

    QVector<AnswerEntry>& answerStack() { return m_answerStack; }
    s3FileTransference& fileTransference() { return m_fileTransference; }
    s3EventModelList& eventModelList() { return m_eventModelList; }

    // Whether the pointer still names a live connection (app messages may arrive
    // after a connection was deleted).
    static bool isAlive(const connection* con);

private:
    int m_connectionId;
    s3String m_aufruferNummer;
    bool m_reuseWindows = false;
    std::atomic<bool> m_requiresSingleUserMode{false};
    s3SocketThread* m_thread = nullptr;
    std::atomic<bool> m_socketError{false};
    s3String m_lostText;
    QVector<AnswerEntry> m_answerStack;
    s3FileTransference m_fileTransference;
    s3EventModelList m_eventModelList{this};
};

// Connected.
bool connection_is_ok(const connection* con);
// Connected and the socket never failed.
bool connection_is_open(const connection* con);
// A new caller number "<pid>::<random>::<counter modulo 1000>".
s3String s3NewCallerNumber();
