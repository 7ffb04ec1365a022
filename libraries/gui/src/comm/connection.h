#pragma once

// One server connection: the packet buffer and turn of the service stubs, its
// socket thread, and the stack of models that wait for an answer.

#include "comm/s3eventmodellist.h"
#include "comm/s3filetransference.h"

#include <shared/dsr.h>
#include <shared/s3serviceendpoint.h>

#include <core/s3file.h>

#include <QPointer>
#include <QDeadlineTimer>
#include <QTextStream>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DDEConversation;
class s3EventModel;
class s3SocketThread;

// A request the socket thread sends on its own as soon as the answer of the
// request before it arrives, when that answer asks for it: the answer and the
// follow-up's reply then reach the main thread in one hand-off instead of two.
// The wire keeps its strict turn (the follow-up leaves after the answer); the
// main thread still sends the follow-up as always, and the connection finds
// it already sent (`connection::takeFollowUpReply`).
struct s3FollowUp
{
    // The request whose answer may bring the follow-up.
    s3String after;
    // Socket thread, with the answer in `packet`: unpacks it into `answer` (the
    // main thread takes it from there) and packs the follow-up into `request`.
    // False when the answer asks for none. Works on copies only.
    std::function<bool(s3PacketBuffer& packet, s3ServiceEndpoint::Unpacked& answer, s3ServiceEndpoint& request)> make;
};

class connection : public s3ServiceEndpoint
{
public:
    // What became of a follow-up the socket thread sent.
    enum FollowUpState { NoFollowUp,
                         FollowUpAnswered,
                         FollowUpFailed };

    struct AnswerEntry
    {
        QPointer<s3EventModel> model;
        int requestCode = 0;
        s3String serviceName;
        // A server request whose model ended while a call nested in it was still
        // open: answered as soon as it is the innermost entry again.
        bool ended = false;
    };

    explicit connection(int connectionId = 0);
    // Stops and joins the socket thread before the buffer it writes goes away,
    // then frees the DDE conversations, the file transfer, the model list and
    // the server file. The list ends the remaining models before it deletes one.
    ~connection() override;

    // Unique for the process, unlike the address a later connection may reuse.
    quint64 serial() const { return m_serial; }
    int connectionId() const { return m_connectionId; }
    void setConnectionId(int id) { m_connectionId = id; }

    // The caller number: pid, a random number and a running counter; a request
    // may replace it with the number it was started with.
    const s3String& aufruferNummer() const { return m_aufruferNummer; }
    void setAufruferNummer(const s3String& number) { m_aufruferNummer = number; }
    // Screens of this connection may be reused for requests with its caller number.
    bool reuseWindows() const { return m_reuseWindows; }
    void setReuseWindows(bool reuse) { m_reuseWindows = reuse; }
    // The screen the server last named in a button answer of this connection.
    const s3String& currentScreenId() const { return m_currentScreenId; }
    void setCurrentScreenId(const s3String& id) { m_currentScreenId = id; }
    bool requiresSingleUserMode() const { return m_requiresSingleUserMode; }
    void setRequiresSingleUserMode(bool single) { m_requiresSingleUserMode = single; }
    s3SocketThread* thread() const { return m_thread; }
    void setThread(s3SocketThread* thread) { m_thread = thread; }
    // Ends the socket thread, cutting whatever it waits for, and joins it; the
    // connection stays.
    void stopThread();

    bool socketError() const { return m_socketError; }
    void setSocketError() { m_socketError = true; }

    // Why the connection ended (empty while it works).
    const s3String& lostText() const { return m_lostText; }
    void setLostText(const s3String& text) { m_lostText = text; }

    // The server scripting facility's modes as its last zubMode answer told them.
    bool zubEventTrace() const { return m_zubEventTrace; }
    bool zubTrace() const { return m_zubTrace; }
    bool zubDebug() const { return m_zubDebug; }
    bool zubDisabled() const { return m_zubDisabled; }
    bool selectionProtocol() const { return m_selectionProtocol; }
    void setZubModes(bool eventTrace, bool trace, bool selectionProtocol, bool debug, bool disabled);

    // The one file the server's file services keep open on this computer.
    s3File& serverFile() { return m_serverFile; }
    QTextStream& serverStream() { return m_serverStream; }
    // Flushes and closes the server file; nothing when it is not open.
    void closeServerFile();

    // Conversations held for the server; a slot number is an index, a slot may
    // be empty. Takes the conversation into the first empty slot or a new one
    // and returns the slot; -1 for none, or when the table is full.
    int addDDEConversation(std::unique_ptr<DDEConversation> conversation);
    // -1 ends every conversation; a slot in range ends that one and stays empty;
    // any other number does nothing.
    void removeDDEConversation(int slot);
    // The conversation of a slot while its handle lives, else null.
    DDEConversation* ddeConversation(int slot) const;
    int ddeConversationSlots() const { return int(m_ddeConversations.size()); }
    // Whether another conversation fits: each holds a socket, so the server's
    // requests may open only so many at once.
    bool hasDDEConversationRoom() const;
    static constexpr int maxDDEConversations = 64;

    QVector<AnswerEntry>& answerStack() { return m_answerStack; }
    // Whether the object selection waiting on this connection takes every batch
    // of results the server pushes: the socket thread then answers the pushes
    // itself and hands the rows on (set and cleared by the selection).
    bool takesSearchBatches() const { return m_takesSearchBatches; }
    void setTakesSearchBatches(bool on) { m_takesSearchBatches = on; }
    // The rows of a search portion the main thread has written go back to the
    // socket thread, which reads a later portion into them: their rows, cells
    // and texts are used again on the thread that allocated them, rather than
    // freed on the main thread into the socket thread's heap under its lock.
    // Main thread: keeps what the rows hold alone (`dropShared`), at most two
    // portions. Socket thread: one given back, or an empty list.
    void giveBackSearchRows(QVector<DSR>&& rows);
    QVector<DSR> takeSpareSearchRows();
    // Main thread, right before it sends `followUp.after`: the socket thread may
    // send the follow-up on the answer's arrival. It stays the main thread's
    // until the request goes out with it, so it may be armed at any moment.
    void armFollowUp(s3FollowUp followUp);
    // Main thread, as it sends a request: the follow-up armed for it, if any,
    // which goes to the socket thread with the request (an armed follow-up
    // lives for one send).
    s3FollowUp takeArmedFollowUp();
    // Socket thread: the follow-up it sent and its reply (the reply's name and
    // bytes), or that the connection failed on it; the main thread reads them.
    s3ServiceEndpoint& followUpRequest() { return m_followUpRequest; }
    s3PacketBuffer& followUpReply() { return m_followUpReply; }
    void setFollowUpState(FollowUpState state, const s3String& replyName = s3String())
    {
        m_followUpState = state;
        m_followUpReplyName = replyName;
    }
    // Main thread: whether a follow-up was sent that no request of its own took yet.
    FollowUpState followUpState() const { return m_followUpState; }
    // Main thread, as it sends the follow-up (`sending`: the request it packed
    // must be the one sent ahead; false: nobody sends it) or as a failed one
    // ends the connection: the reply goes into the packet and counts as
    // received; returns its name.
    s3String takeFollowUpReply(bool sending);
    s3FileTransference& fileTransference() { return getFileTransference(); }
    s3FileTransference& getFileTransference();
    s3EventModelList& eventModelList();

    // Whether the pointer still names a live connection (app messages may arrive
    // after a connection was deleted).
    static bool isAlive(const connection* con);

    // The set-up and the login as a whole end within the stall time: the socket
    // thread sets the bound when the set-up begins, and keeps every wait of the
    // calls within it while the main thread says the login runs.
    void setSetUpDeadline(const QDeadlineTimer& deadline) { m_setUpDeadlineMs = deadline.deadline(); }
    QDeadlineTimer setUpDeadline() const
    {
        QDeadlineTimer deadline;
        deadline.setDeadline(m_setUpDeadlineMs);
        return deadline;
    }
    void setLoginRunning(bool running) { m_loginRunning = running; }
    bool loginRunning() const { return m_loginRunning; }

    // Why the socket thread lost the connection (s3LossReason; 0: the socket's
    // own error); a protocol failure of the main thread has its reason apart.
    void setLossReason(int reason) { m_lossReason = reason; }
    // The plain reason the user hears for the loss, or an empty text.
    s3String lossReasonText() const;

private:
    std::atomic<bool> m_takesSearchBatches{false};
    // Portions given back, under their mutex.
    std::mutex m_spareRowsMutex;
    std::vector<QVector<DSR>> m_spareRows;
    s3FollowUp m_armedFollowUp; // main thread only
    s3ServiceEndpoint m_followUpRequest;
    s3PacketBuffer m_followUpReply;
    s3String m_followUpReplyName;
    FollowUpState m_followUpState = NoFollowUp;
    quint64 m_serial;
    int m_connectionId;
    s3String m_aufruferNummer;
    bool m_reuseWindows = false;
    s3String m_currentScreenId;
    std::atomic<bool> m_requiresSingleUserMode{false};
    s3SocketThread* m_thread = nullptr;
    std::atomic<bool> m_socketError{false};
    std::atomic<qint64> m_setUpDeadlineMs{0};
    std::atomic<bool> m_loginRunning{false};
    std::atomic<int> m_lossReason{0};
    s3String m_lostText;
    bool m_zubEventTrace = false;
    bool m_zubTrace = false;
    bool m_zubDebug = false;
    bool m_zubDisabled = false;
    bool m_selectionProtocol = false;
    s3File m_serverFile{QString()};
    QTextStream m_serverStream;
    std::vector<std::unique_ptr<DDEConversation>> m_ddeConversations;
    QVector<AnswerEntry> m_answerStack;
    std::unique_ptr<s3FileTransference> m_fileTransference;
    std::unique_ptr<s3EventModelList> m_eventModelList;
};

// Connected.
bool connection_is_ok(const connection* con);
// Connected and the socket never failed.
bool connection_is_open(const connection* con);
// A new caller number "<pid>::<random>::<counter modulo 1000>".
s3String s3NewCallerNumber();
