// Races planted for the thread sanitizer's check (tsancheck.py). In the first
// three, two threads write the same memory through code of ours, with nothing
// that orders them; the last is one of Qt's own.
//   tsanplant int        a plain int, written by our function itself
//   tsanplant bytearray  a QByteArray's bytes, written by QByteArray::replace
//                        called from our function
//   tsanplant slot       the same, from our functor that a signal's connection
//                        calls (its own frame is missing from the stack)
//   tsanplant queued     a queued call posted by a thread and taken by the main
//                        thread: Qt makes and deletes the call's event itself
// The sanitizer reports each race whichever thread runs first: neither thread
// synchronises with the other before both are joined.

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

// Each race stays in a function of its own: the compiler neither inlines it
// nor turns its last call into a jump.
#if defined(__clang__)
#define PLANTED __attribute__((noinline, disable_tail_calls))
#else
#define PLANTED __attribute__((noipa, optimize("no-optimize-sibling-calls")))
#endif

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
    if (std::strcmp(mode, "queued") == 0) {
        QCoreApplication app(argc, argv);
        QTimer receiver;
        // A relaxed flag orders nothing for the sanitizer: the main thread only
        // waits until the call is posted.
        std::atomic<bool> posted{false};
        std::thread poster([&] {
            QMetaObject::invokeMethod(&receiver, "stop", Qt::QueuedConnection);
            posted.store(true, std::memory_order_relaxed);
        });
        while (!posted.load(std::memory_order_relaxed))
            std::this_thread::yield();
        QCoreApplication::sendPostedEvents();
        poster.join();
        return 0;
    }
    std::fprintf(stderr, "usage: tsanplant int|bytearray|slot|queued\n");
    return 2;
}
