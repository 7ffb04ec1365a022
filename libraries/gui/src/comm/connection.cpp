/*
 * Holds the state of one server connection and joins its two threads: the main thread arms
 * follow-ups and consumes their replies, and the socket thread is stopped here before the buffers
 * it writes to are destroyed. A process-wide set of live objects under one mutex lets a late
 * message test its pointer before using it. DDE conversations sit in numbered slots that are
 * reused once emptied, and search rows circulate between the threads through a small pool with a
 * mutex of its own.
 */
#include "comm/connection.h"

#include "comm/s3socketthread.h"
#include "dde/ddeconversation.h"

#include <core/s3assert.h>
#include <core/s3threadbase.h>
#include <core/s3messagedictionary.h>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>

#include <socket/so_vpk.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_liveLock;
// The set is built on first use, so it exists however early a connection is created. It has no
// locking itself: callers hold g_liveLock.
QSet<const connection*>& live()
{
    static QSet<const connection*> set;
    return set;
}

std::atomic<quint64> g_serials{0};
} // namespace

connection::connection(int connectionId)
    : m_serial(++g_serials), m_connectionId(connectionId), m_aufruferNummer(s3NewCallerNumber()),
      m_fileTransference(new s3FileTransference), m_eventModelList(new s3EventModelList(this))
{
    // Runs after the member initialisers, so isAlive() reports the object only once its members
    // exist.
    std::lock_guard<std::mutex> lock(g_liveLock);
    live().insert(this);
}

connection::~connection()
{
    {
        // The lock ends with this block, before the join below: a socket thread waiting for it in
        // isAlive() could otherwise not finish.
        std::lock_guard<std::mutex> lock(g_liveLock);
        live().remove(this);
    }
    // The thread fills the packet and the flags: it ends before anything goes.
    stopThread();
    // The conversations end while the file transfer and the model list still exist; plain member
    // destruction would run in the opposite order.
    removeDDEConversation(-1);
    m_fileTransference.reset();
    m_eventModelList.reset();
    closeServerFile();
}

void connection::setZubModes(bool eventTrace, bool trace, bool selectionProtocol, bool debug, bool disabled)
{
    m_zubEventTrace = eventTrace;
    m_zubTrace = trace;
    m_selectionProtocol = selectionProtocol;
    m_zubDebug = debug;
    m_zubDisabled = disabled;
}

void connection::closeServerFile()
{
    // The stream buffers text of its own, so it is flushed while the file is still open and then
    // detached, so that it keeps no closed device.
    if (m_serverStream.device() != nullptr) {
        m_serverStream.flush();
        m_serverStream.setDevice(nullptr);
    }
    if (m_serverFile.isOpen())
        m_serverFile.close();
}

int connection::addDDEConversation(std::unique_ptr<DDEConversation> conversation)
{
    if (conversation == nullptr)
        return -1;
    // A hole is filled before the table grows: with slots 0 and 2 taken and 1 empty, the new
    // conversation gets 1. With 64 slots and no hole the result is -1, and the conversation is
    // destroyed with the parameter.
    const auto empty = std::find(m_ddeConversations.begin(), m_ddeConversations.end(), nullptr);
    if (empty != m_ddeConversations.end()) {
        *empty = std::move(conversation);
        return int(empty - m_ddeConversations.begin());
    }
    if (!hasDDEConversationRoom())
        return -1;
    m_ddeConversations.push_back(std::move(conversation));
    return int(m_ddeConversations.size()) - 1;
}

bool connection::hasDDEConversationRoom() const
{
    return m_ddeConversations.size() < size_t(maxDDEConversations) ||
           std::find(m_ddeConversations.begin(), m_ddeConversations.end(), nullptr) != m_ddeConversations.end();
}

void connection::removeDDEConversation(int slot)
{
    if (slot == -1) {
        // Taken out first: the table is empty while the conversations end.
        const std::vector<std::unique_ptr<DDEConversation>> all = std::move(m_ddeConversations);
        m_ddeConversations.clear();
        return;
    }
    if (slot < 0 || slot >= ddeConversationSlots())
        return;
    // The slot is already null when the conversation is destroyed at the end of this function. The
    // vector does not shrink, since that would shift the numbers of higher slots the server may
    // still use.
    const std::unique_ptr<DDEConversation> ended = std::move(m_ddeConversations[size_t(slot)]);
}

DDEConversation* connection::ddeConversation(int slot) const
{
    if (slot < 0 || slot >= ddeConversationSlots())
        return nullptr;
    DDEConversation* conversation = m_ddeConversations[size_t(slot)].get();
    // A conversation whose handle has died reads as none here, yet it still occupies its slot,
    // because only null slots count as empty.
    return conversation != nullptr && conversation->hasLiveHandle() ? conversation : nullptr;
}

s3FileTransference& connection::getFileTransference()
{
    ASSERT(1111, m_fileTransference != nullptr);
    return *m_fileTransference;
}

s3EventModelList& connection::eventModelList()
{
    ASSERT(1111, m_eventModelList != nullptr);
    return *m_eventModelList;
}

void connection::stopThread()
{
    if (m_thread == nullptr)
        return;
    s3SocketThread* thread = m_thread;
    // Cleared before the join, so a second call made meanwhile returns at once.
    m_thread = nullptr;
    // A read the thread waits in and a connect in progress are both cut.
    thread->stopAndJoin();
}

s3String connection::takeFollowUpReply(bool sending)
{
    const s3PacketBuffer& sent = m_followUpRequest.packet();
    // Name, size and the bytes after the header must agree; a difference within the header does
    // not count. The size tests stand before memcmp, so a packet shorter than a header cannot
    // produce a negative length.
    if (sending) {
        // The socket thread sent it on the answer alone: a request of the main
        // thread's own that differs from it is this program's fault.
        const bool same = serviceName() == m_followUpRequest.serviceName() && packet().size() == sent.size() &&
                          sent.size() >= SIZE_PAKET_HEADER &&
                          std::memcmp(packet().constData() + SIZE_PAKET_HEADER, sent.constData() + SIZE_PAKET_HEADER,
                                      size_t(sent.size() - SIZE_PAKET_HEADER)) == 0;
        ASSERT(867, same,
               s3Literal("sent ahead: %1, sending: %2").arg(m_followUpRequest.serviceName(), serviceName()));
    } else {
        // Nobody sends it: it counts as sent, so that its reply is read in turn.
        assertSendRecvOrder(m_followUpRequest.serviceName(), true);
    }
    // Copied before the member is cleared, as it is still needed below. Resetting the state makes
    // sure the reply is taken only once.
    const s3String name = m_followUpReplyName;
    m_followUpState = NoFollowUp;
    m_followUpReplyName.clear();
    dropUnpacked();
    packet().resize(m_followUpReply.size());
    // memcpy must not get null pointers even for zero bytes, so an empty reply just leaves the
    // packet at size 0.
    if (m_followUpReply.size() > 0)
        std::memcpy(packet().data(), m_followUpReply.constData(), size_t(m_followUpReply.size()));
    setServiceName(name);
    return name;
}

s3String connection::lossReasonText() const
{
    // A protocol failure found by the main thread takes precedence over the socket thread's
    // reason.
    const int reason = protocolFailed() ? protocolFailReason() : int(m_lossReason);
    return reason != s3LossNone ? s3GetMessageText(reason) : s3String();
}

bool connection::isAlive(const connection* con)
{
    std::lock_guard<std::mutex> lock(g_liveLock);
    // Only the address is compared, so a dangling pointer may be passed. A newer connection at the
    // same address also counts as alive; serial() tells the two apart.
    return live().contains(con);
}

bool connection_is_ok(const connection* con) { return con != nullptr && con->isConnected(); }

bool connection_is_open(const connection* con) { return connection_is_ok(con) && !con->socketError(); }

s3String s3NewCallerNumber()
{
    static std::atomic<quint32> counter{0};
    // The counter part repeats after 1000 calls and has no padding: count 1002 gives "2", for
    // example "4711::99::2". Beyond that, numbers within one process differ by their random part.
    const quint32 n = counter++;
    s3String number = s3Literal("%1::%2::%3")
                          .arg(QString::number(QCoreApplication::applicationPid()),
                               QString::number(QRandomGenerator::global()->generate()), QString::number(n % 1000));
    number.remove(QLatin1Char('-'));
    return number;
}

void connection::armFollowUp(s3FollowUp followUp)
{
    s3ThreadBase::assertInMainThread();
    m_armedFollowUp = std::move(followUp);
}

s3FollowUp connection::takeArmedFollowUp()
{
    s3ThreadBase::assertInMainThread();
    // Leaves an empty follow-up behind, so a second call cannot send the same one again.
    return std::exchange(m_armedFollowUp, s3FollowUp());
}

void connection::giveBackSearchRows(QVector<DSR>&& rows)
{
    constexpr size_t kSparePortions = 2;
    // Taken over and trimmed before the lock, which keeps the socket thread's wait short. A third
    // portion is not stored; `spare` then frees it after the lock is released, as locals are
    // destroyed in reverse order.
    QVector<DSR> spare = std::move(rows);
    vpk_drop_shared(spare);
    if (spare.capacity() == 0)
        return;
    std::lock_guard<std::mutex> lock(m_spareRowsMutex);
    if (m_spareRows.size() < kSparePortions)
        m_spareRows.push_back(std::move(spare));
}

QVector<DSR> connection::takeSpareSearchRows()
{
    std::lock_guard<std::mutex> lock(m_spareRowsMutex);
    if (m_spareRows.empty())
        return QVector<DSR>();
    QVector<DSR> rows = std::move(m_spareRows.back());
    m_spareRows.pop_back();
    return rows;
}
