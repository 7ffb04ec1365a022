/*
 * Carries the DDEML calls over local sockets, so that programs of one user can hold DDE
 * conversations without window messages. A registered service listens on a socket in a private
 * folder; a client finds it there, connects, and the two sides exchange ddewire frames. On the
 * serving side a frame goes from readFrames through a queue to the instance's callback and back as
 * a result; on the client side the result either ends a nested wait or completes an asynchronous
 * transaction. All handles are keys into one registry, and since a callback or a wait may end a
 * conversation, code looks it up again by handle afterwards. An instance must be initialized
 * first, and all calls belong on one thread, as nothing here locks.
 */
#include <platform/ddeml.h>
#include <platform/ddewire.h>
#include <platform/localpeer.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <functional>
#include <utility>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A connection needs its answer within this time; a partner that takes longer
// is taken as gone, so that no caller hangs on it.
constexpr int connectTimeoutMs = 5000;

// Serving side. A peer that has connected must send its first frame, and a
// begun frame must be whole, within the stall time; else it is ended.
constexpr int stallTimeoutMs = connectTimeoutMs;
// The conversations one instance serves at once, so that no peer can take the
// process's open files. A peer beyond them takes the place of the conversation
// idle longest; only when every one has a transaction in hand is it closed.
constexpr int maxServedConversations = 64;
// Serving side: a conversation that asks nothing for this long is ended, so
// that idle peers do not keep the places from those that come to ask.
constexpr int defaultIdleTimeoutMs = 30000;
int g_idleTimeoutMs = defaultIdleTimeoutMs;
// The most a served conversation held queued since a test last asked.
qint64 g_queuedPeak = 0;

// An asynchronous transaction still waiting for its result. It holds one reference on its item
// string, given back when the transaction completes, is abandoned or goes down with its
// conversation.
struct Pending
{
    UINT type = 0;
    UINT format = 0;
    HSZ item = 0;
};

// What one DdeInitializeW call made. The servers are owned here and deleted when their name is
// unregistered; each registered name holds one string reference for as long as its server exists.
struct Instance
{
    DWORD id = 0;
    PFNCALLBACK callback = nullptr;
    UINT lastError = DMLERR_NO_ERROR;
    QHash<HSZ, QLocalServer*> services;
    // What the conversations of each service say of it (CCF_WINVYXSERVICE).
    QHash<HSZ, UINT> serviceFlags;
};

// One end of a connection, owned by the registry and deleted only in destroyConversation. It
// leaves Connecting for Connected, Refused (client only) or Dead. A pointer to it is good only
// until the next callback or event loop; keep the handle across those.
struct Conversation
{
    HCONV handle = 0;
    DWORD instance = 0;
    bool client = false;
    QLocalSocket* socket = nullptr;
    ddewire::Reader reader;
    HSZ service = 0; // the service asked for (client) or registered (server)
    HSZ topic = 0;
    // Set only on the client, from the name in the Accept frame; it stays 0 on the serving side.
    HSZ partnerService = 0;
    // What this side and the partner said of the conversation when it was made.
    UINT ownFlags = 0;
    UINT partnerFlags = 0;
    enum class State { Connecting,
                       Connected,
                       Refused,
                       Dead } state = State::Connecting;
    // Values set with DdeSetUserHandle, by transaction id; the entry under QID_SYNC belongs to the
    // conversation itself.
    QHash<DWORD, DWORD_PTR> user;
    // Client side.
    QHash<DWORD, Pending> pending;
    // Results that clientFrame leaves here for ids listed in syncWaiting, until the waiting
    // DdeClientTransaction takes them out.
    QHash<DWORD, ddewire::Frame> syncResults;
    QVector<DWORD> syncWaiting;
    // Server side: transactions in arrival order; a blocked head holds the rest.
    QQueue<ddewire::Frame> queue;
    qint64 queuedBytes = 0; // what the queue holds, each frame charged queuedCost
    // The callback is working on the head of the queue. It may run an event loop in which more
    // frames arrive, and this flag keeps them from being delivered inside the running one.
    bool busy = false;
    // The callback answered the head request with CBR_BLOCK. The request stays in the queue, and
    // nothing is delivered until DdeEnableCallback offers it again.
    bool blocked = false;
    bool disabled = false;
    QTimer* stall = nullptr; // serving side: runs while the peer owes a frame
    QTimer* idle = nullptr;  // serving side: restarts with every transaction
    // The activityClock value at the last transaction; the smallest one marks the conversation
    // idle longest.
    quint64 lastActivity = 0;
};

// A string shared by all instances under one handle. The text keeps the spelling of its first
// creation, and the entry goes when the count reaches zero.
struct StringEntry
{
    QString text;
    int references = 0;
};

struct DataEntry
{
    QByteArray bytes;
    UINT format = 0;
    HSZ item = 0;
    DWORD instance = 0;
};

// The state shared by every instance of the process. Handles come from counters that only count
// up, so a stale handle finds nothing instead of reaching a newer object, and 0 stands for no
// handle.
struct Registry
{
    QHash<DWORD, Instance*> instances;
    QHash<HSZ, StringEntry> strings;
    QHash<QString, HSZ> stringsByText;
    QHash<HDDEDATA, DataEntry> data;
    QHash<HCONV, Conversation*> conversations;
    QHash<HCONVLIST, QVector<HCONV>> lists;
    // The event loops of the waits now running, innermost last. They live on the stack of
    // waitUntil, which takes each one out before it goes.
    QVector<QEventLoop*> waiters;
    DWORD nextInstance = 1;
    HSZ nextString = 0x1000;
    // Must start above TRUE: completeTransaction passes either a data handle or plain TRUE in the
    // same argument and tells them apart by size.
    HDDEDATA nextData = 0x10000;
    HCONV nextConversation = 0x100;
    HCONVLIST nextList = 0x100;
    DWORD nextTransaction = 1;
    // Orders the served conversations by their last transaction.
    quint64 activityClock = 0;
};

Registry& registry()
{
    // Left alive at program end: the program may end at once (its statics
    // going) while its instances and conversations are still registered.
    static auto* r = new Registry;
    return *r;
}

Instance* findInstance(DWORD id) { return registry().instances.value(id); }
Conversation* findConversation(HCONV h) { return registry().conversations.value(h); }

// An error for an instance that no longer exists is dropped, so callers need not check after a
// callback.
void setError(DWORD instance, UINT error)
{
    if (Instance* inst = findInstance(instance))
        inst->lastError = error;
}

QString stringOf(HSZ hsz) { return registry().strings.value(hsz).text; }

// Returns the handle of a text, adding one reference for the caller to release. Case does not
// matter: "Sales" and then "SALES" give the same handle, with the text "Sales" and two references.
// An empty text has no handle and gives 0.
HSZ makeString(const QString& text)
{
    if (text.isEmpty())
        return 0;
    Registry& r = registry();
    const QString key = text.toCaseFolded();
    HSZ h = r.stringsByText.value(key);
    if (h == 0) {
        h = r.nextString++;
        r.stringsByText.insert(key, h);
        r.strings.insert(h, StringEntry{text, 0});
    }
    ++r.strings[h].references;
    return h;
}

// An unknown handle, 0 included, is ignored, so optional names can be passed without a test.
void keepString(HSZ hsz)
{
    auto it = registry().strings.find(hsz);
    if (it != registry().strings.end())
        ++it->references;
}

bool releaseString(HSZ hsz)
{
    Registry& r = registry();
    auto it = r.strings.find(hsz);
    if (it == r.strings.end())
        return false;
    if (--it->references <= 0) {
        // The lookup key is made from the entry's text, so this must come before the entry is
        // erased.
        r.stringsByText.remove(it->text.toCaseFolded());
        r.strings.erase(it);
    }
    return true;
}

// Stores the bytes under a new handle. The entry stays until it is freed, sent as the answer to a
// request, or removed with its instance.
HDDEDATA makeData(DWORD instance, const QByteArray& bytes, UINT format, HSZ item)
{
    Registry& r = registry();
    const HDDEDATA h = r.nextData++;
    r.data.insert(h, DataEntry{bytes, format, item, instance});
    return h;
}

// Service names become socket names: case-folded, anything beyond plain letters
// and digits escaped, then the process and instance that serve them.
QString escapedService(const QString& service)
{
    // Works on the UTF-8 bytes, so one character may give several escapes: "My App" becomes
    // "my%20app" and "é" becomes "%c3%a9".
    QString out;
    for (const char c : service.toCaseFolded().toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// Quitting a loop does not end its wait; it only makes waitUntil test its condition again. So
// every loop can be woken without knowing whose condition changed.
void wakeWaiters()
{
    for (QEventLoop* loop : registry().waiters)
        loop->quit();
}

// Runs the thread's events, except user input, until done or the time is up,
// as a Windows program's DDE calls go on answering DDE messages while they wait.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The time left is worked out anew each round, so wake-ups do not stretch the wait: woken
        // after 2000 of 5000 ms, the next loop gets 3000. The condition is tested before the
        // clock, so a result already there counts even with a timeout of 0.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(int(left));
        registry().waiters.append(&loop);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        registry().waiters.removeOne(&loop);
    }
    return true;
}

// Runs the instance's callback, or gives 0 when the instance is gone. The callback may make any
// DDE call, even one that ends this conversation, so callers must not use conv afterwards without
// finding it again.
HDDEDATA call(Conversation* conv, UINT type, UINT format, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR d1,
              ULONG_PTR d2)
{
    Instance* inst = findInstance(conv->instance);
    if (!inst || !inst->callback)
        return 0;
    return inst->callback(type, format, conv->handle, hsz1, hsz2, data, d1, d2);
}

// A frame for a socket that is no longer connected is dropped; the loss itself is dealt with
// through the disconnected signal. The flush hands the bytes on without waiting for the event
// loop.
void send(Conversation* conv, const ddewire::Frame& frame)
{
    if (conv->socket && conv->socket->state() == QLocalSocket::ConnectedState) {
        conv->socket->write(ddewire::encode(frame));
        conv->socket->flush();
    }
}

// Serving side: the conversation asked or was answered; its idle time begins anew.
void touch(Conversation* conv)
{
    if (conv->client)
        return;
    conv->lastActivity = ++registry().activityClock;
    if (conv->idle)
        conv->idle->start(g_idleTimeoutMs);
}

// A served conversation is idle while it has no transaction in hand.
bool isIdle(const Conversation* conv) { return !conv->busy && conv->queue.isEmpty(); }

// Ends a conversation without telling the callback and gives back all it holds. It leaves the
// registry first, so whatever runs from here on no longer finds it. An unknown handle does
// nothing, so ending twice is harmless.
void destroyConversation(HCONV h)
{
    Conversation* conv = registry().conversations.take(h);
    if (!conv)
        return;
    for (const Pending& p : qAsConst(conv->pending))
        releaseString(p.item);
    releaseString(conv->service);
    releaseString(conv->topic);
    releaseString(conv->partnerService);
    if (conv->stall)
        conv->stall->stop();
    if (conv->idle)
        conv->idle->stop();
    if (conv->socket) {
        // The signals must be cut before the abort, which would otherwise report a disconnect for
        // a conversation already being taken apart.
        QObject::disconnect(conv->socket, nullptr, nullptr, nullptr);
        conv->socket->abort();
        // Often reached from a signal of this very socket, so it may only be deleted once control
        // is back in the event loop. The stall and idle timers are its children and go with it.
        conv->socket->deleteLater();
    }
    delete conv;
    wakeWaiters();
}

// Reports an asynchronous transaction to the callback and then forgets it. A null result means the
// partner was lost. An id that is not pending, such as an abandoned one or a synchronous one that
// timed out, is ignored.
void completeTransaction(HCONV h, DWORD id, const ddewire::Frame* result)
{
    Conversation* conv = findConversation(h);
    if (!conv || !conv->pending.contains(id))
        return;
    const Pending p = conv->pending.value(id);
    HDDEDATA data = 0;
    // A server may answer a request in another format than the one asked for.
    const UINT format = result && p.type == XTYP_REQUEST && result->hasData && result->format ? result->format : p.format;
    if (result && p.type == XTYP_REQUEST && result->hasData)
        data = makeData(conv->instance, result->data, format, p.item);
    else if (result && p.type != XTYP_REQUEST && (result->result & DDE_FACK))
        data = TRUE;
    // The transaction is still pending during the callback, so DdeQueryConvInfo can give its item
    // and user value. A data handle passed here is valid only until the callback returns.
    call(conv, XTYP_XACT_COMPLETE, format, conv->topic, p.item, data, id, result ? result->result : 0);
    if (data > TRUE)
        registry().data.remove(data);
    // The callback may have ended the conversation or abandoned this transaction, whose item
    // reference is then already released; hence both are looked up again.
    conv = findConversation(h);
    if (conv && conv->pending.contains(id)) {
        releaseString(conv->pending.take(id).item);
        conv->user.remove(id);
    }
}

// The partner is gone: what it still owed completes without data, so that no
// caller waits for an answer that cannot come, then the conversation ends.
void conversationLost(HCONV h)
{
    Conversation* conv = findConversation(h);
    if (!conv || conv->state == Conversation::State::Dead)
        return;
    const bool wasConnected = conv->state == Conversation::State::Connected;
    // Marked before any callback runs, so that a further loss reported from inside one returns at
    // the top and the partner's end is told only once.
    conv->state = Conversation::State::Dead;
    wakeWaiters();
    if (!wasConnected) {
        // A peer that never made its conversation is closed at once; a
        // connection attempt of our own is cleaned up by DdeConnect.
        if (!conv->client)
            destroyConversation(h);
        return;
    }
    // A copy of the ids, since completing a transaction takes it out of pending and the callback
    // may abandon others.
    const QList<DWORD> ids = conv->pending.keys();
    for (const DWORD id : ids)
        completeTransaction(h, id, nullptr);
    if ((conv = findConversation(h)))
        call(conv, XTYP_DISCONNECT, 0, 0, 0, 0, 0, 0);
    destroyConversation(h);
}

// Turns the callback's answer into a result frame. For a request the answer is a data handle,
// whose contents are sent and which is then removed, so the callback must not use it again; 0 or
// an unknown handle sends a result without data. For execute and poke the answer itself is the
// status, such as DDE_FACK.
void sendResult(Conversation* conv, const ddewire::Frame& request, HDDEDATA answer)
{
    ddewire::Frame result;
    result.kind = ddewire::Kind::Result;
    result.id = request.id;
    if (request.type == XTYP_REQUEST) {
        auto it = registry().data.find(answer);
        if (answer != 0 && it != registry().data.end()) {
            result.hasData = true;
            result.data = it->bytes;
            result.format = it->format;
            result.result = DDE_FACK;
            registry().data.erase(it);
        }
    } else {
        result.result = DWORD(answer);
    }
    send(conv, result);
    touch(conv);
}

// What a queued frame holds in memory: its data, its texts in UTF-16 and the
// frame itself with its queue entry, so that many small frames count too.
qint64 queuedCost(const ddewire::Frame& frame)
{
    // With 100 bytes of data and an item of 10 characters this is 100 + 20 + sizeof(Frame) + 64.
    // The same frame must give the same cost on entering and leaving the queue, or queuedBytes
    // drifts.
    return frame.data.size() + 2 * qint64(frame.service.size() + frame.topic.size() + frame.item.size()) +
           qint64(sizeof(ddewire::Frame)) + 64;
}

// Takes a frame out of the queue together with its cost, which keeps queuedBytes the sum over the
// frames still queued. The queue must not be empty.
ddewire::Frame takeHead(Conversation* conv)
{
    const ddewire::Frame frame = conv->queue.dequeue();
    conv->queuedBytes -= queuedCost(frame);
    return frame;
}

// Hands one transaction to the callback. The item and, for execute and poke, the data handle are
// released right after it, so a callback that needs the item longer must call DdeKeepStringHandle.
// conv is not touched after the call, as it may be gone.
HDDEDATA deliver(Conversation* conv, const ddewire::Frame& frame)
{
    const HSZ item = makeString(frame.item);
    HDDEDATA data = 0;
    if (frame.hasData && (frame.type == XTYP_EXECUTE || frame.type == XTYP_POKE))
        data = makeData(conv->instance, frame.data, frame.format, item);
    const HDDEDATA answer = call(conv, frame.type, frame.format, conv->topic, item, data, 0, 0);
    if (data)
        registry().data.remove(data);
    releaseString(item);
    return answer;
}

// Delivers queued transactions one at a time, in arrival order, until the queue is empty or
// something holds it. Called while a delivery is running it does nothing; the outer loop then
// picks up what was added.
void pump(HCONV h)
{
    Conversation* conv = findConversation(h);
    while (conv && conv->state == Conversation::State::Connected && !conv->busy && !conv->blocked && !conv->disabled && !conv->queue.isEmpty()) {
        // The frame is copied but left at the head during the callback. Its cost stays counted,
        // the conversation does not pass for idle, and a blocked request is still in its place.
        const ddewire::Frame frame = conv->queue.head();
        conv->busy = true;
        const HDDEDATA answer = deliver(conv, frame);
        conv = findConversation(h);
        if (!conv)
            return;
        conv->busy = false;
        // Only a request can be held back; for execute and poke the same value is sent on as an
        // ordinary status.
        if (frame.type == XTYP_REQUEST && answer == CBR_BLOCK) {
            conv->blocked = true;
            return;
        }
        takeHead(conv);
        sendResult(conv, frame, answer);
    }
}

// Handles one frame from a client. The first must be Connect, which the callback accepts or
// refuses; after that only transactions are allowed, and any other kind ends the conversation.
void serverFrame(HCONV h, const ddewire::Frame& frame)
{
    Conversation* conv = findConversation(h);
    if (conv->state == Conversation::State::Connecting) {
        if (frame.kind != ddewire::Kind::Connect) {
            conversationLost(h);
            return;
        }
        const HSZ topic = makeString(frame.topic);
        conv->partnerFlags = frame.flags;
        // Lives on this stack, so the callback may read it only during the call.
        CONVCONTEXT context{};
        context.cb = sizeof(CONVCONTEXT);
        context.wFlags = frame.flags;
        context.iCodePage = int(frame.codePage);
        const HDDEDATA accepted = call(conv, XTYP_CONNECT, 0, topic, conv->service, 0,
                                       reinterpret_cast<ULONG_PTR>(&context), 0);
        if (!(conv = findConversation(h))) {
            releaseString(topic);
            return;
        }
        // A topic that is empty has handle 0 and is refused even when the callback would accept
        // it.
        if (!accepted || topic == 0) {
            releaseString(topic);
            ddewire::Frame refuse;
            refuse.kind = ddewire::Kind::Refuse;
            send(conv, refuse);
            destroyConversation(h);
            return;
        }
        // The reference taken by makeString passes to the conversation here, and
        // destroyConversation gives it back.
        conv->topic = topic;
        conv->state = Conversation::State::Connected;
        ddewire::Frame accept;
        accept.kind = ddewire::Kind::Accept;
        accept.service = stringOf(conv->service);
        accept.flags = conv->ownFlags;
        // The acceptance goes out before the confirm callback, which may itself end the
        // conversation; nothing after that call uses conv.
        send(conv, accept);
        call(conv, XTYP_CONNECT_CONFIRM, 0, conv->topic, conv->service, 0, 0, 0);
        return;
    }
    if (frame.kind != ddewire::Kind::Transaction) {
        conversationLost(h);
        return;
    }
    touch(conv);
    // A peer that sends on while its transactions wait (a request held for
    // the ERP server) would make the queue grow without end: past the bound
    // the conversation ends, its reason told to the instance first.
    const qint64 cost = queuedCost(frame);
    // Tested before the frame is queued, so the bound is never passed; a sum exactly equal to it
    // is still taken.
    if (conv->queuedBytes + cost > DdeMaxQueuedBytes) {
        call(conv, XTYP_ERROR, 0, 0, 0, 0, DMLERR_LOW_MEMORY, 0);
        conversationLost(h);
        return;
    }
    conv->queue.enqueue(frame);
    conv->queuedBytes += cost;
    g_queuedPeak = std::max(g_queuedPeak, conv->queuedBytes);
    pump(h);
}

// Handles one frame from a server. While connecting, Accept makes the conversation and any other
// frame counts as a refusal; connectTo waits for that change of state. Later frames must be
// results.
void clientFrame(HCONV h, const ddewire::Frame& frame)
{
    Conversation* conv = findConversation(h);
    if (conv->state == Conversation::State::Connecting) {
        if (frame.kind == ddewire::Kind::Accept) {
            conv->partnerService = makeString(frame.service);
            conv->partnerFlags = frame.flags;
            conv->state = Conversation::State::Connected;
        } else {
            conv->state = Conversation::State::Refused;
        }
        wakeWaiters();
        return;
    }
    if (frame.kind != ddewire::Kind::Result) {
        conversationLost(h);
        return;
    }
    // Someone waits for this id in DdeClientTransaction, so the result is only stored and the
    // callback is not involved. Other ids are treated as asynchronous.
    if (conv->syncWaiting.contains(frame.id)) {
        conv->syncResults.insert(frame.id, frame);
        wakeWaiters();
    } else {
        completeTransaction(h, frame.id, &frame);
    }
}

// Serving side: the stall clock runs while the peer owes its first frame or
// the rest of a begun one, from the moment it began to owe it.
void watchStall(Conversation* conv)
{
    if (conv->client || !conv->stall)
        return;
    const bool owing = conv->state == Conversation::State::Connecting || conv->reader.hasPartial();
    if (!owing)
        conv->stall->stop();
    else if (!conv->stall->isActive())
        conv->stall->start();
}

// Takes in what the socket has and handles it frame by frame until no whole one is left. The
// conversation is found anew each round because handling a frame may end it, and a frame is out of
// the reader before it is handled, so a nested call carries on with the next.
void readFrames(HCONV h)
{
    for (;;) {
        Conversation* conv = findConversation(h);
        if (!conv || !conv->socket || conv->state == Conversation::State::Dead)
            return;
        conv->reader.append(conv->socket->readAll());
        ddewire::Frame frame;
        const ddewire::Reader::Status status = conv->reader.next(&frame);
        if (status == ddewire::Reader::Status::NeedMore) {
            watchStall(conv);
            return;
        }
        if (status == ddewire::Reader::Status::Error) {
            conversationLost(h);
            return;
        }
        if (conv->client)
            clientFrame(h, frame);
        else
            serverFrame(h, frame);
    }
}

// Registers a new conversation around a socket it takes over. The signal handlers hold the handle
// and not the pointer, so one that fires late finds nothing instead of freed memory.
Conversation* addConversation(DWORD instance, bool client, QLocalSocket* socket)
{
    Registry& r = registry();
    auto* conv = new Conversation;
    conv->handle = r.nextConversation++;
    conv->instance = instance;
    conv->client = client;
    conv->socket = socket;
    r.conversations.insert(conv->handle, conv);
    const HCONV h = conv->handle;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [h] { readFrames(h); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [h] {
        // Frames that came in just before the partner closed are handled first; otherwise a last
        // result would be lost and its transaction reported as failed.
        readFrames(h);
        conversationLost(h);
    });
    return conv;
}

int servedConversations(DWORD instance)
{
    int count = 0;
    for (const Conversation* conv : qAsConst(registry().conversations))
        count += conv->instance == instance && !conv->client ? 1 : 0;
    return count;
}

// Makes room for one more served conversation: ends the one idle longest.
// False when every one has a transaction in hand.
bool makeRoom(DWORD instance)
{
    if (servedConversations(instance) < maxServedConversations)
        return true;
    const Conversation* oldest = nullptr;
    for (const Conversation* conv : qAsConst(registry().conversations)) {
        if (conv->instance == instance && !conv->client && isIdle(conv) && (!oldest || conv->lastActivity < oldest->lastActivity))
            oldest = conv;
    }
    if (!oldest)
        return false;
    // Done only after the loop, since it removes an entry from the hash being walked. With idle
    // conversations last active at 10 and 25, the one at 10 goes. The count is taken again because
    // the disconnect callback may have changed it.
    conversationLost(oldest->handle);
    return servedConversations(instance) < maxServedConversations;
}

// The idle time is up: a conversation with a transaction in hand is not idle
// and waits another round.
void idleTimeout(HCONV h)
{
    Conversation* conv = findConversation(h);
    if (!conv)
        return;
    if (isIdle(conv))
        conversationLost(h);
    else
        touch(conv);
}

void acceptPeers(DWORD instance, HSZ service, QLocalServer* server)
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        // The user check comes first, so a peer of another user is turned away before it can cost
        // an existing conversation its place.
        if (!winvyx::peerIsSameUser(int(socket->socketDescriptor())) || !makeRoom(instance)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Conversation* conv = addConversation(instance, false, socket);
        keepString(service);
        conv->service = service;
        // Copied when the peer arrives; flags added to the service later do not reach this
        // conversation.
        if (const Instance* inst = findInstance(instance))
            conv->ownFlags = inst->serviceFlags.value(service);
        conv->stall = new QTimer(socket);
        conv->stall->setSingleShot(true);
        conv->stall->setInterval(stallTimeoutMs);
        QObject::connect(conv->stall, &QTimer::timeout, socket, [h = conv->handle] { conversationLost(h); });
        // Started at once, as the peer already owes its Connect frame.
        conv->stall->start();
        conv->idle = new QTimer(socket);
        conv->idle->setSingleShot(true);
        QObject::connect(conv->idle, &QTimer::timeout, socket, [h = conv->handle] { idleTimeout(h); });
        touch(conv);
        // Bytes that arrived before the signal was connected may bring no readyRead of their own,
        // so they are read by hand. This waits for the event loop, which keeps callbacks out of
        // the accepting loop.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, socket, [h = conv->handle] { readFrames(h); });
    }
}

// The listening sockets of a service (every service when empty), oldest first.
QStringList serverSockets(const QString& service)
{
    const QString folder = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    const QString prefix = service.isEmpty() ? QString() : escapedService(service) + QLatin1Char('.');
    QStringList out;
    // Sockets are listed only with QDir::System. Sorting by time puts the newest first, which
    // Reversed turns round.
    const QFileInfoList entries = dir.entryInfoList(QDir::System | QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
        // The name is followed by process and instance, as in "sales.4120.1", hence at least two
        // dots. The prefix ends in a dot, so "sales" does not match "salesold"; an empty prefix
        // matches every name.
        if (entry.fileName().startsWith(prefix) && entry.fileName().count(QLatin1Char('.')) >= 2)
            out << entry.absoluteFilePath();
    }
    return out;
}

// Opens one conversation with the server behind a socket, or gives 0 and leaves nothing
// registered. Connecting and waiting for the answer each have their own time limit, so a silent
// server can take twice connectTimeoutMs. Waiting in the event loop also lets a service of this
// same process answer.
HCONV connectTo(DWORD instance, const QString& path, const QString& topic, int codePage, UINT flags)
{
    auto* socket = new QLocalSocket;
    socket->connectToServer(path);
    if (!socket->waitForConnected(connectTimeoutMs)) {
        const auto error = socket->error();
        delete socket;
        // Only a socket with nobody listening is removed. After a timeout the server may just be
        // busy, and its file must stay.
        if (error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError)
            QFile::remove(path); // left behind by a program that ended without unregistering
        return 0;
    }
    if (!winvyx::peerIsSameUser(int(socket->socketDescriptor()))) {
        socket->abort();
        delete socket;
        return 0;
    }
    Conversation* conv = addConversation(instance, true, socket);
    const HCONV h = conv->handle;
    conv->topic = makeString(topic);
    conv->ownFlags = flags;
    ddewire::Frame hello;
    hello.kind = ddewire::Kind::Connect;
    hello.topic = topic;
    hello.codePage = quint32(codePage);
    hello.flags = flags;
    send(conv, hello);
    waitUntil(
        [h] {
            Conversation* c = findConversation(h);
            return !c || c->state != Conversation::State::Connecting;
        },
        connectTimeoutMs);
    conv = findConversation(h);
    if (!conv)
        return 0;
    // Covers a refusal, a timeout and a lost partner. conversationLost leaves a client's failed
    // attempt in the registry for this place to clear.
    if (conv->state != Conversation::State::Connected) {
        destroyConversation(h);
        return 0;
    }
    return h;
}

// Tries each matching socket in turn, oldest first, and returns the conversations made; with
// firstOnly it stops at the first. A service handle of 0 means any service. The last error is set
// only when none was made.
QVector<HCONV> connectAll(DWORD idInst, HSZ hszService, HSZ hszTopic, const CONVCONTEXT* context, bool firstOnly)
{
    QVector<HCONV> out;
    const QString topic = stringOf(hszTopic);
    const int codePage = context && context->iCodePage ? context->iCodePage : CP_WINUNICODE;
    const UINT flags = context ? context->wFlags : 0;
    for (const QString& path : serverSockets(stringOf(hszService))) {
        const HCONV h = connectTo(idInst, path, topic, codePage, flags);
        if (!h)
            continue;
        Conversation* conv = findConversation(h);
        // What is opened on a server's behalf is never made with a winvyx
        // client's service, even one that would take it.
        if ((flags & CCF_ONSERVERSBEHALF) && (conv->partnerFlags & CCF_WINVYXSERVICE)) {
            destroyConversation(h);
            continue;
        }
        // Without a service asked for, the name the partner gave on accepting is used. The extra
        // reference belongs to conv->service, which is released on its own at the end.
        keepString(hszService ? hszService : conv->partnerService);
        conv->service = hszService ? hszService : conv->partnerService;
        out << h;
        if (firstOnly)
            break;
    }
    if (out.isEmpty())
        setError(idInst, DMLERR_NO_CONV_ESTABLISHED);
    return out;
}

} // namespace

// Makes a new instance at every call, whatever id was passed in, and leaves 0 there on failure. It
// fails early when the private folder is not available, since services and clients meet there.
UINT DdeInitializeW(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD, DWORD)
{
    if (!pidInst)
        return DMLERR_INVALIDPARAMETER;
    *pidInst = 0;
    if (!pfnCallback)
        return DMLERR_INVALIDPARAMETER;
    if (winvyx::privateRuntimeFolder(QStringLiteral("dde")).isEmpty())
        return DMLERR_SYS_ERROR;
    Registry& r = registry();
    auto* inst = new Instance;
    inst->id = r.nextInstance++;
    inst->callback = pfnCallback;
    r.instances.insert(inst->id, inst);
    *pidInst = inst->id;
    return DMLERR_NO_ERROR;
}

// Ends everything that belongs to the instance, without callbacks to it. The instance itself must
// go last, because DdeNameService still has to find it to unregister its names.
BOOL DdeUninitialize(DWORD idInst)
{
    Registry& r = registry();
    Instance* inst = r.instances.value(idInst);
    if (!inst)
        return FALSE;
    DdeNameService(idInst, 0, 0, DNS_UNREGISTER);
    // values() gives a copy, which is needed because each destroyConversation removes an entry
    // from the hash.
    for (Conversation* conv : r.conversations.values()) {
        if (conv->instance == idInst)
            destroyConversation(conv->handle);
    }
    for (auto it = r.data.begin(); it != r.data.end();) {
        if (it->instance == idInst)
            it = r.data.erase(it);
        else
            ++it;
    }
    r.instances.remove(idInst);
    delete inst;
    // The last instance's sockets are gone: the short folder may go with them.
    if (r.instances.isEmpty())
        winvyx::releasePrivateRuntimeFolders();
    return TRUE;
}

UINT DdeGetLastError(DWORD idInst)
{
    Instance* inst = findInstance(idInst);
    if (!inst)
        return DMLERR_DLL_NOT_INITIALIZED;
    // Reading the error also clears it, so a second call gives DMLERR_NO_ERROR.
    return std::exchange(inst->lastError, DMLERR_NO_ERROR);
}

// Gives the handle with one reference, which the caller releases through DdeFreeStringHandle. The
// code page argument is not used.
HSZ DdeCreateStringHandleW(DWORD idInst, LPCWSTR psz, int)
{
    if (!findInstance(idInst) || !psz)
        return 0;
    return makeString(QString::fromWCharArray(psz));
}

HSZ DdeCreateStringHandleA(DWORD idInst, LPCSTR psz, int)
{
    if (!findInstance(idInst) || !psz)
        return 0;
    return makeString(QString::fromLocal8Bit(psz));
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz)
{
    return findInstance(idInst) && releaseString(hsz) ? TRUE : FALSE;
}

BOOL DdeKeepStringHandle(DWORD idInst, HSZ hsz)
{
    if (!findInstance(idInst) || !registry().strings.contains(hsz))
        return FALSE;
    keepString(hsz);
    return TRUE;
}

// Without a buffer this gives the length, not counting the ending zero. With one, the text is cut
// to fit and always ended: "Sales" with cchMax 4 writes "Sal" and returns 3.
DWORD DdeQueryStringW(DWORD idInst, HSZ hsz, LPWSTR psz, DWORD cchMax, int)
{
    if (!findInstance(idInst) || !registry().strings.contains(hsz))
        return 0;
    const std::wstring text = stringOf(hsz).toStdWString();
    if (!psz)
        return DWORD(text.size());
    if (cchMax == 0)
        return 0;
    const DWORD n = std::min<DWORD>(DWORD(text.size()), cchMax - 1);
    std::copy_n(text.data(), n, psz);
    psz[n] = L'\0';
    return n;
}

// Works like DdeQueryStringW, but lengths and cchMax count bytes of the local 8-bit encoding, not
// characters.
DWORD DdeQueryStringA(DWORD idInst, HSZ hsz, LPSTR psz, DWORD cchMax, int)
{
    if (!findInstance(idInst) || !registry().strings.contains(hsz))
        return 0;
    const QByteArray text = stringOf(hsz).toLocal8Bit();
    if (!psz)
        return DWORD(text.size());
    if (cchMax == 0)
        return 0;
    const DWORD n = std::min<DWORD>(DWORD(text.size()), cchMax - 1);
    std::memcpy(psz, text.constData(), n);
    psz[n] = '\0';
    return n;
}

// Orders by text and not by handle value, ignoring case. An unknown handle or 0 compares as an
// empty text.
int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2)
{
    const int c = QString::compare(stringOf(hsz1), stringOf(hsz2), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Registers a service name by opening a listening socket for it, or unregisters it by closing that
// socket. Failures to register are left in the instance's last error.
HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd)
{
    Instance* inst = findInstance(idInst);
    if (!inst)
        return 0;
    if (afCmd & DNS_UNREGISTER) {
        // A name of 0 unregisters every service of the instance. The keys are a copy, as the loop
        // takes entries out.
        const QList<HSZ> names = hsz1 ? QList<HSZ>{hsz1} : inst->services.keys();
        bool any = false;
        for (const HSZ name : names) {
            QLocalServer* server = inst->services.take(name);
            if (!server)
                continue;
            server->close();
            delete server;
            inst->serviceFlags.remove(name);
            releaseString(name);
            any = true;
        }
        return any ? TRUE : 0;
    }
    if (!(afCmd & DNS_REGISTER) || !registry().strings.contains(hsz1)) {
        inst->lastError = DMLERR_INVALIDPARAMETER;
        return 0;
    }
    const UINT flags = (afCmd & DNS_WINVYXSERVICE) ? CCF_WINVYXSERVICE : 0;
    if (inst->services.contains(hsz1)) {
        // Registering a name again opens no second socket. It can add the flag but does not take
        // it away.
        inst->serviceFlags[hsz1] |= flags;
        return TRUE;
    }
    const QString folder = winvyx::privateRuntimeFolder(QStringLiteral("dde"));
    const QString path = QStringLiteral("%1/%2.%3.%4")
                             .arg(folder, escapedService(stringOf(hsz1)))
                             .arg(::getpid())
                             .arg(idInst);
    // A file left by an ended process that had the same process id would make listen fail.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer;
    // Has to be set before listen, which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (folder.isEmpty() || !server->listen(path)) {
        delete server;
        inst->lastError = DMLERR_SYS_ERROR;
        return 0;
    }
    keepString(hsz1);
    inst->services.insert(hsz1, server);
    inst->serviceFlags.insert(hsz1, flags);
    QObject::connect(server, &QLocalServer::newConnection, server,
                     [idInst, hsz1, server] { acceptPeers(idInst, hsz1, server); });
    return TRUE;
}

HDDEDATA DdeCreateDataHandle(DWORD idInst, const BYTE* pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt,
                             UINT)
{
    if (!findInstance(idInst))
        return 0;
    // Without a source the handle holds cb zero bytes, which the program can fill through
    // DdeAccessData. With one, cb bytes are copied from cbOff onwards.
    QByteArray bytes(int(cb), '\0');
    if (pSrc)
        std::memcpy(bytes.data(), pSrc + cbOff, cb);
    return makeData(idInst, bytes, wFmt, hszItem);
}

// Gives a pointer to the entry's own bytes, so writing through it changes the data. It is valid
// until the handle is freed or used up as an answer.
BYTE* DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize)
{
    auto it = registry().data.find(hData);
    if (it == registry().data.end())
        return nullptr;
    if (pcbDataSize)
        *pcbDataSize = DWORD(it->bytes.size());
    return reinterpret_cast<BYTE*>(it->bytes.data());
}

// Access takes no lock, so there is nothing to undo; this only tells whether the handle still
// exists.
BOOL DdeUnaccessData(HDDEDATA hData) { return registry().data.contains(hData) ? TRUE : FALSE; }

// Copies what lies after the offset, up to cbMax. With 10 bytes and offset 4, a cbMax of 3 copies
// 3, and a null target returns the 6 available. An offset past the end gives 0.
DWORD DdeGetData(HDDEDATA hData, BYTE* pDst, DWORD cbMax, DWORD cbOff)
{
    auto it = registry().data.find(hData);
    if (it == registry().data.end() || cbOff > DWORD(it->bytes.size()))
        return 0;
    const DWORD available = DWORD(it->bytes.size()) - cbOff;
    if (!pDst)
        return available;
    const DWORD n = std::min(available, cbMax);
    std::memcpy(pDst, it->bytes.constData() + cbOff, n);
    return n;
}

BOOL DdeFreeDataHandle(HDDEDATA hData) { return registry().data.remove(hData) ? TRUE : FALSE; }

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, const CONVCONTEXT* pCC)
{
    if (!findInstance(idInst))
        return 0;
    const QVector<HCONV> found = connectAll(idInst, hszService, hszTopic, pCC, true);
    return found.isEmpty() ? 0 : found.first();
}

BOOL DdeDisconnect(HCONV hConv)
{
    if (!findConversation(hConv))
        return FALSE;
    // This side gets no callback, and its pending transactions are dropped unreported. The partner
    // notices the closed socket and is told by XTYP_DISCONNECT.
    destroyConversation(hConv);
    return TRUE;
}

HCONVLIST DdeConnectList(DWORD idInst, HSZ hszService, HSZ hszTopic, HCONVLIST hConvList, const CONVCONTEXT* pCC)
{
    if (!findInstance(idInst))
        return 0;
    // The old list is closed before the search, so its conversations are not carried over, and it
    // is gone even when nothing new is found.
    if (hConvList)
        DdeDisconnectList(hConvList);
    const QVector<HCONV> found = connectAll(idInst, hszService, hszTopic, pCC, false);
    if (found.isEmpty())
        return 0;
    Registry& r = registry();
    const HCONVLIST h = r.nextList++;
    r.lists.insert(h, found);
    return h;
}

HCONV DdeQueryNextServer(HCONVLIST hConvList, HCONV hConvPrev)
{
    const QVector<HCONV> list = registry().lists.value(hConvList);
    // indexOf gives -1 for a handle that is not in the list, so the sum is 0 and the next test
    // ends the search. With 0x100, 0x101 and 0x102 listed and 0x101 ended, asking after 0x100
    // starts at index 1 and returns 0x102.
    const int at = hConvPrev ? list.indexOf(hConvPrev) + 1 : 0;
    if (hConvPrev && at == 0)
        return 0;
    for (int i = at; i < list.size(); ++i) {
        if (findConversation(list.at(i)))
            return list.at(i);
    }
    return 0;
}

BOOL DdeDisconnectList(HCONVLIST hConvList)
{
    if (!registry().lists.contains(hConvList))
        return FALSE;
    for (const HCONV h : registry().lists.take(hConvList))
        destroyConversation(h);
    return TRUE;
}

// Describes the conversation for QID_SYNC, or one pending transaction by its id. The caller must
// set cb to the size of its structure.
UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, CONVINFO* pConvInfo)
{
    Conversation* conv = findConversation(hConv);
    if (!conv || !pConvInfo || pConvInfo->cb == 0)
        return 0;
    if (idTransaction != QID_SYNC && !conv->pending.contains(idTransaction)) {
        setError(conv->instance, DMLERR_UNFOUND_QUEUE_ID);
        return 0;
    }
    CONVINFO info{};
    info.cb = pConvInfo->cb;
    info.hUser = conv->user.value(idTransaction);
    info.hszSvcPartner = conv->client ? conv->partnerService : 0;
    info.hszServiceReq = conv->service;
    info.hszTopic = conv->topic;
    info.ConvCtxt.cb = sizeof(CONVCONTEXT);
    info.ConvCtxt.wFlags = conv->partnerFlags;
    if (idTransaction != QID_SYNC) {
        const Pending p = conv->pending.value(idTransaction);
        info.hszItem = p.item;
        info.wFmt = p.format;
        info.wType = p.type;
    }
    // Copies no more than the caller's cb, so a caller with a smaller structure gets just its
    // first fields. The return value is the number of bytes written.
    const size_t n = std::min<size_t>(pConvInfo->cb, sizeof(CONVINFO));
    std::memcpy(pConvInfo, &info, n);
    return UINT(n);
}

// A value set for a transaction goes away when that transaction completes or is abandoned; one set
// under QID_SYNC lasts as long as the conversation.
BOOL DdeSetUserHandle(HCONV hConv, DWORD id, DWORD_PTR hUser)
{
    Conversation* conv = findConversation(hConv);
    if (!conv)
        return FALSE;
    if (id != QID_SYNC && !conv->pending.contains(id)) {
        setError(conv->instance, DMLERR_UNFOUND_QUEUE_ID);
        return FALSE;
    }
    conv->user.insert(id, hUser);
    return TRUE;
}

// Sends one transaction on a connected client conversation. With TIMEOUT_ASYNC it returns at once
// and the result comes to the callback; otherwise it waits in an event loop, during which
// callbacks and other DDE calls may run.
HDDEDATA DdeClientTransaction(const BYTE* pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                              DWORD dwTimeout, DWORD* pdwResult)
{
    Conversation* conv = findConversation(hConv);
    if (!conv || !conv->client || conv->state != Conversation::State::Connected) {
        if (conv)
            setError(conv->instance, DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    if (wType == XTYP_ADVSTOP)
        return TRUE; // no advise loops are kept, so there is nothing to stop
    if (wType != XTYP_REQUEST && wType != XTYP_EXECUTE && wType != XTYP_POKE) {
        setError(conv->instance, DMLERR_NOTPROCESSED);
        return 0;
    }
    ddewire::Frame frame;
    frame.kind = ddewire::Kind::Transaction;
    // Ids are counted over all conversations, so no two transactions of the process share one
    // while both are open.
    frame.id = registry().nextTransaction++;
    frame.type = wType;
    frame.format = wFmt;
    frame.item = stringOf(hszItem);
    frame.hasData = pData != nullptr && wType != XTYP_REQUEST;
    if (frame.hasData)
        frame.data = QByteArray(reinterpret_cast<const char*>(pData), int(cbData));
    if (dwTimeout == TIMEOUT_ASYNC) {
        // The caller may free its item handle as soon as this returns, so the pending entry needs
        // its own reference.
        keepString(hszItem);
        conv->pending.insert(frame.id, Pending{wType, wFmt, hszItem});
        send(conv, frame);
        if (pdwResult)
            *pdwResult = frame.id;
        return TRUE;
    }
    // Must be listed before the wait: clientFrame uses this list to tell a result to be kept here
    // from one meant for the callback.
    conv->syncWaiting.append(frame.id);
    send(conv, frame);
    const DWORD id = frame.id;
    const bool answered = waitUntil(
        [hConv, id] {
            Conversation* c = findConversation(hConv);
            return !c || c->state == Conversation::State::Dead || c->syncResults.contains(id);
        },
        int(std::min<DWORD>(dwTimeout, 0x7fffffff)));
    conv = findConversation(hConv);
    if (!conv)
        return 0;
    // Once the id is off the list, a result that comes after the timeout finds neither a waiter
    // nor a pending entry and is dropped.
    conv->syncWaiting.removeOne(id);
    // No answer in time gives the timeout error of the transaction type. A wait that ended without
    // a result means the partner was lost meanwhile, which gives DMLERR_SERVER_DIED.
    if (!answered || !conv->syncResults.contains(id)) {
        const UINT error = !answered ? (wType == XTYP_REQUEST   ? DMLERR_DATAACKTIMEOUT
                                        : wType == XTYP_EXECUTE ? DMLERR_EXECACKTIMEOUT
                                                                : DMLERR_POKEACKTIMEOUT)
                                     : DMLERR_SERVER_DIED;
        setError(conv->instance, error);
        return 0;
    }
    const ddewire::Frame result = conv->syncResults.take(id);
    if (pdwResult)
        *pdwResult = result.result;
    // The new data handle belongs to the caller, who frees it. The server's format is used when it
    // named one.
    if (wType == XTYP_REQUEST && result.hasData)
        return makeData(conv->instance, result.data, result.format ? UINT(result.format) : wFmt, hszItem);
    if (wType != XTYP_REQUEST && (result.result & DDE_FACK))
        return TRUE;
    setError(conv->instance, DMLERR_NOTPROCESSED);
    return 0;
}

// Forgets pending asynchronous transactions without telling the server. An id of 0 means all of
// them, and a conversation of 0 means every one of the instance. A result that still arrives finds
// nothing pending and is ignored.
BOOL DdeAbandonTransaction(DWORD idInst, HCONV hConv, DWORD idTransaction)
{
    Registry& r = registry();
    bool any = false;
    for (Conversation* conv : r.conversations) {
        if (conv->instance != idInst || (hConv && conv->handle != hConv))
            continue;
        const QList<DWORD> ids = idTransaction ? QList<DWORD>{idTransaction} : conv->pending.keys();
        for (const DWORD id : ids) {
            if (!conv->pending.contains(id))
                continue;
            releaseString(conv->pending.take(id).item);
            conv->user.remove(id);
            any = true;
        }
    }
    if (!any && idTransaction) {
        setError(idInst, DMLERR_UNFOUND_QUEUE_ID);
        return FALSE;
    }
    return TRUE;
}

// Holds back or lets go the delivery of transactions on served conversations, on one or, with 0,
// on all of the instance. While disabled, frames are still received and queued, up to the usual
// bound.
BOOL DdeEnableCallback(DWORD idInst, HCONV hConv, UINT wCmd)
{
    if (!findInstance(idInst))
        return FALSE;
    // The handles are collected first, because delivering runs the callback, which may add or end
    // conversations while the hash is being walked.
    QVector<HCONV> handles;
    for (Conversation* conv : registry().conversations) {
        if (conv->instance == idInst && !conv->client && (!hConv || conv->handle == hConv))
            handles << conv->handle;
    }
    for (const HCONV h : handles) {
        Conversation* conv = findConversation(h);
        if (!conv)
            continue;
        if (wCmd == EC_DISABLE) {
            conv->disabled = true;
            continue;
        }
        conv->disabled = false;
        // The blocked request is handed to the callback again while this call
        // runs; its answer then is the request's answer.
        if (conv->blocked && !conv->queue.isEmpty() && !conv->busy) {
            const ddewire::Frame frame = conv->queue.head();
            conv->blocked = false;
            conv->busy = true;
            const HDDEDATA answer = deliver(conv, frame);
            if (!(conv = findConversation(h)))
                continue;
            conv->busy = false;
            if (answer == CBR_BLOCK) {
                conv->blocked = true;
                continue;
            }
            takeHead(conv);
            sendResult(conv, frame, answer);
        }
        // The rest of the queue is delivered from the event loop, not inside this call. The timer
        // is bound to the socket, so it lapses when the socket is deleted.
        if (!conv->queue.isEmpty())
            QTimer::singleShot(0, conv->socket, [h] { pump(h); });
    }
    return TRUE;
}

// Zero or less brings back the default. Timers already running keep their old time until the
// conversation's next transaction or answer.
void DdeSetServedIdleTimeout(int ms) { g_idleTimeoutMs = ms > 0 ? ms : defaultIdleTimeoutMs; }

// Gives the highest queuedBytes seen in any conversation since the last call and starts again from
// 0.
qint64 DdeTakeQueuedBytesPeak() { return std::exchange(g_queuedPeak, 0); }
