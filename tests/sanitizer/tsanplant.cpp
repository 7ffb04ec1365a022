// Races planted for the thread sanitizer's check (tsancheck.py). These modes
// plant a fault of ours, which the check must report as ours:
//   tsanplant int        a plain int, written by our function itself in two threads
//   tsanplant bytearray  a QByteArray's bytes, written by QByteArray::replace
//                        called from our function
//   tsanplant slot       the same, from our functor that a signal's connection
//                        calls (its own frame is missing from the stack)
//   tsanplant run        the same, straight from our QThread::run: below Qt's
//                        operation the stack holds only the thread's start in Qt
//   tsanplant event      the same, from our customEvent on two threads' event loops
//   tsanplant handoff    the same, from a queued s3HandOff lambda on two threads
//   tsanplant copy       a QString copied on one thread while another replaces
//                        it through Qt: the copy's count races with the free
//   tsanplant library    our own shared library's thread writes through a Qt
//                        call what the main thread writes
//   tsanplant buffer     one QBuffer written through QIODevice::write from our
//                        function in two threads: Qt's device copies the bytes
//   tsanplant bufferread the same QBuffer read by one thread, written by another
//   tsanplant stream     two QDataStreams' writeRawData into one QByteArray
//   tsanplant leak       a thread that is never joined
//   tsanplant signal     our signal handler allocates memory
//   tsanplant appmessage the socket thread writes the connection after its app
//                        message is posted, while the main thread handles it
//                        (tsanplantcomm.cpp)
// and two are Qt's own, which the check must count as known:
//   tsanplant queued     a queued call posted by a thread and taken by the main
//                        thread: Qt makes and deletes the call's event itself
//   tsanplant release    a string's copy dropped on one thread before another
//                        replaces the string and frees its text: the count
//                        that orders the two is Qt's own
// The sanitizer reports each race whichever thread runs first: neither thread
// synchronises with the other before both are joined.

#include "tsanplant.h"

#include <core/s3handoff.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

PLANTED void plantedCount(int* counter)
{
    *counter += 1;
}

PLANTED int plantedStamp(QByteArray* bytes)
{
    bytes->replace(0, 8, "stamped!", 8);
    return bytes->size();
}

struct PlantedSlot
{
    QByteArray* bytes;
    PLANTED void operator()() const { bytes->replace(0, 8, "slotted!", 8); }
};

template <typename F>
void inTwoThreads(F f)
{
    std::thread first(f);
    std::thread second(f);
    first.join();
    second.join();
}

// A relaxed flag orders nothing for the sanitizer: a thread only waits with it.
void waitFor(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// Two threads started by Qt write in turn: the second once the first has
// written (at once, the sanitizer might check both before either is noted),
// the first waiting until the second has written, so that nothing a thread
// does after its write (its end, its event loop) can order the two writes.
// Each then hands what it wrote to the main thread, which takes both after
// the joins (Qt's join waits on a futex that the sanitizer does not see), as
// s3ThreadBase does.
struct PlantedMeeting
{
    std::atomic<int> arrived{0};
    std::atomic<int> written{0};
    QByteArray bytes = QByteArray(64, 'a');

    // The first to come writes at once, the second after the first's write.
    void arrive()
    {
        const bool first = arrived.fetch_add(1, std::memory_order_relaxed) == 0;
        while (!first && written.load(std::memory_order_relaxed) == 0)
            std::this_thread::yield();
    }
    void wrote()
    {
        written.fetch_add(1, std::memory_order_relaxed);
        while (written.load(std::memory_order_relaxed) < 2)
            std::this_thread::yield();
        s3HandOffRelease(&bytes);
    }
    bool joined(const char* written)
    {
        s3HandOffAcquire(&bytes);
        return bytes.startsWith(written);
    }
};

class PlantedThread : public QThread
{
public:
    explicit PlantedThread(PlantedMeeting* meeting) : m_meeting(meeting) {}

protected:
    void run() override
    {
        m_meeting->arrive();
        m_meeting->bytes.replace(0, 8, "running!", 8);
        m_meeting->wrote();
    }

private:
    PlantedMeeting* m_meeting;
};

class PlantedReceiver : public QObject
{
public:
    explicit PlantedReceiver(PlantedMeeting* meeting) : m_meeting(meeting) {}

protected:
    void customEvent(QEvent*) override
    {
        m_meeting->arrive();
        m_meeting->bytes.replace(0, 8, "evented!", 8);
        m_meeting->wrote();
        thread()->quit();
    }

private:
    PlantedMeeting* m_meeting;
};

// Two threads with event loops, each with a receiver; `post` hands each
// receiver its work, and each thread's loop ends once its receiver has done it.
void inTwoEventLoops(PlantedMeeting* meeting, const std::function<void(QObject*)>& post)
{
    QThread first, second;
    PlantedReceiver one(meeting), two(meeting);
    one.moveToThread(&first);
    two.moveToThread(&second);
    first.start();
    second.start();
    post(&one);
    post(&two);
    first.wait();
    second.wait();
}

// Copies the string; the copy is cut inside Qt, which drops its reference to
// the shared text where the sanitizer does not see it, and reads none of it.
PLANTED int plantedCopy(const QString* text)
{
    QString copy(*text);
    copy.truncate(0);
    return copy.size();
}

// Drops the last copy of the string in our own code.
PLANTED void plantedDrop(QString* copy)
{
    *copy = QString();
}

PLANTED void plantedReplace(QString* text, const QString* with)
{
    *text = *with;
}

// Two threads, one after the other in time but ordered by nothing the
// sanitizer sees.
void oneAfterTheOther(const std::function<void()>& first, const std::function<void()>& second)
{
    std::atomic<bool> done{false};
    std::thread one([&] {
        first();
        done.store(true, std::memory_order_relaxed);
    });
    std::thread two([&] {
        waitFor(done);
        second();
    });
    one.join();
    two.join();
}

// Writes at the device's start: the second thread's write lands on the
// first's bytes.
PLANTED qint64 plantedWrite(QBuffer* buffer)
{
    buffer->seek(0);
    return buffer->write("written!", 8);
}

PLANTED qint64 plantedRead(QBuffer* buffer)
{
    char read[8];
    buffer->seek(0);
    return buffer->read(read, sizeof read);
}

// A stream of its own on the shared bytes, writing at their start.
PLANTED int plantedStream(QByteArray* bytes)
{
    QDataStream stream(bytes, QIODevice::ReadWrite);
    return stream.writeRawData("streamed", 8);
}

PLANTED void plantedText(char* text)
{
    text[0] = 'P';
}

std::atomic<long> g_leakedThread{0};

void* plantedLeak(void*)
{
    g_leakedThread.store(syscall(SYS_gettid), std::memory_order_relaxed);
    return nullptr;
}

void* volatile g_signalBlock = nullptr;

PLANTED void plantedHandler(int)
{
    g_signalBlock = std::malloc(16);
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "int") == 0) {
        int counter = 0;
        inTwoThreads([&counter] { plantedCount(&counter); });
        return counter > 0 ? 0 : 1;
    }
    if (std::strcmp(mode, "bytearray") == 0) {
        QByteArray bytes(64, 'a');
        inTwoThreads([&bytes] { plantedStamp(&bytes); });
        return bytes.startsWith("stamped!") ? 0 : 1;
    }
    if (std::strcmp(mode, "slot") == 0) {
        // One sender per thread, both connected to the functor directly.
        QByteArray bytes(64, 'a');
        QObject first, second;
        QObject::connect(&first, &QObject::objectNameChanged, PlantedSlot{&bytes});
        QObject::connect(&second, &QObject::objectNameChanged, PlantedSlot{&bytes});
        std::thread one([&first] { first.setObjectName(QStringLiteral("eins")); });
        std::thread two([&second] { second.setObjectName(QStringLiteral("zwei")); });
        one.join();
        two.join();
        return bytes.startsWith("slotted!") ? 0 : 1;
    }
    if (std::strcmp(mode, "run") == 0) {
        PlantedMeeting meeting;
        PlantedThread first(&meeting), second(&meeting);
        first.start();
        second.start();
        first.wait();
        second.wait();
        return meeting.joined("running!") ? 0 : 1;
    }
    if (std::strcmp(mode, "event") == 0) {
        QCoreApplication app(argc, argv);
        PlantedMeeting meeting;
        inTwoEventLoops(&meeting, [](QObject* receiver) {
            QCoreApplication::postEvent(receiver, new QEvent(QEvent::User));
        });
        return meeting.joined("evented!") ? 0 : 1;
    }
    if (std::strcmp(mode, "handoff") == 0) {
        QCoreApplication app(argc, argv);
        PlantedMeeting meeting;
        inTwoEventLoops(&meeting, [&meeting](QObject* receiver) {
            QMetaObject::invokeMethod(
                receiver,
                s3HandOff([&meeting, receiver] {
                    meeting.arrive();
                    meeting.bytes.replace(0, 8, "handoff!", 8);
                    meeting.wrote();
                    receiver->thread()->quit();
                }),
                Qt::QueuedConnection);
        });
        return meeting.joined("handoff!") ? 0 : 1;
    }
    if (std::strcmp(mode, "copy") == 0) {
        QString text = QString::fromLatin1("a text of its own");
        const QString other = QString::fromLatin1("another text");
        oneAfterTheOther([&text] { plantedCopy(&text); }, [&text, &other] { plantedReplace(&text, &other); });
        return text == other ? 0 : 1;
    }
    if (std::strcmp(mode, "release") == 0) {
        // The first thread had its copy from before the threads began.
        QString text = QString::fromLatin1("a text of its own");
        QString copy = text;
        const QString other = QString::fromLatin1("another text");
        oneAfterTheOther([&copy] { plantedDrop(&copy); }, [&text, &other] { plantedReplace(&text, &other); });
        return text == other ? 0 : 1;
    }
    if (std::strcmp(mode, "buffer") == 0 || std::strcmp(mode, "bufferread") == 0) {
        QByteArray bytes(64, 'a');
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::ReadWrite))
            return 1;
        if (std::strcmp(mode, "buffer") == 0)
            oneAfterTheOther([&buffer] { plantedWrite(&buffer); }, [&buffer] { plantedWrite(&buffer); });
        else
            oneAfterTheOther([&buffer] { plantedRead(&buffer); }, [&buffer] { plantedWrite(&buffer); });
        return bytes.startsWith("written!") ? 0 : 1;
    }
    if (std::strcmp(mode, "stream") == 0) {
        QByteArray bytes(64, 'a');
        oneAfterTheOther([&bytes] { plantedStream(&bytes); }, [&bytes] { plantedStream(&bytes); });
        return bytes.startsWith("streamed") ? 0 : 1;
    }
    if (std::strcmp(mode, "library") == 0) {
        char text[16] = {};
        QThread* thread = plantedLibraryThread(text);
        thread->start();
        plantedText(text);
        thread->wait();
        delete thread;
        return 0;
    }
    if (std::strcmp(mode, "leak") == 0) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, plantedLeak, nullptr) != 0)
            return 1;
        // The sanitizer counts a thread as leaked once it has ended unjoined:
        // wait until the system has no such thread any more.
        while (g_leakedThread.load(std::memory_order_relaxed) == 0)
            std::this_thread::yield();
        const QString task = QStringLiteral("/proc/self/task/%1").arg(g_leakedThread.load());
        while (QDir(task).exists())
            std::this_thread::yield();
        return 0;
    }
    if (std::strcmp(mode, "signal") == 0) {
        struct sigaction action = {};
        action.sa_handler = plantedHandler;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGUSR1, &action, nullptr) != 0 || raise(SIGUSR1) != 0)
            return 1;
        while (g_signalBlock == nullptr)
            std::this_thread::yield();
        std::free(g_signalBlock);
        return 0;
    }
    if (std::strcmp(mode, "appmessage") == 0)
        return plantAppMessage(argc, argv);
    if (std::strcmp(mode, "queued") == 0) {
        QCoreApplication app(argc, argv);
        QTimer receiver;
        std::atomic<bool> posted{false};
        std::thread poster([&] {
            QMetaObject::invokeMethod(&receiver, "stop", Qt::QueuedConnection);
            posted.store(true, std::memory_order_relaxed);
        });
        // The main thread only waits until the call is posted.
        waitFor(posted);
        QCoreApplication::sendPostedEvents();
        poster.join();
        return 0;
    }
    std::fprintf(stderr, "usage: tsanplant int|bytearray|slot|run|event|handoff|copy|buffer|bufferread|stream|library|"
                         "leak|signal|appmessage|queued|release\n");
    return 2;
}
