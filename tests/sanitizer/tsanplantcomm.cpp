// A race planted where the socket thread hands its app messages to the main
// thread: after posting a message, the socket thread writes the connection
// that the main thread reads as it handles the message. Each message must be
// ordered with what was written before it was posted, and with nothing after.

#include "tsanplant.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3commhandlersocketthread.h"
#include "comm/s3socketthread.h"

#include <core/s3handoff.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>

namespace {

PLANTED void plantedLoseThread(connection* con)
{
    con->setThread(nullptr);
}

} // namespace

int plantAppMessage(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The connection never names the thread as its own: each app message
    // finds it without one and ends there.
    connection con;
    auto* thread = new s3SocketThread(&con, s3CommHandlerMainThread::instance());
    QObject* receiver = nullptr;
    while ((receiver = thread->eventReceiver()) == nullptr)
        std::this_thread::yield();
    auto* handler = static_cast<s3CommHandlerSocketThread*>(receiver);
    // Relaxed flags order nothing for the sanitizer. The socket thread begins
    // once the main thread has let go of the call, so that it drops the call's
    // last reference itself (whoever drops it takes what the call did); the
    // main thread takes the messages only once both are posted.
    std::atomic<bool> invoked{false};
    std::atomic<bool> posted{false};
    QMetaObject::invokeMethod(
        handler,
        s3HandOff([handler, &con, &invoked, &posted] {
            while (!invoked.load(std::memory_order_relaxed))
                std::this_thread::yield();
            handler->postAppMessage(&con, APP_CONNECT_END);
            plantedLoseThread(&con);
            handler->postAppMessage(&con, APP_CONNECT_END);
            posted.store(true, std::memory_order_relaxed);
        }),
        Qt::QueuedConnection);
    invoked.store(true, std::memory_order_relaxed);
    while (!posted.load(std::memory_order_relaxed))
        std::this_thread::yield();
    QCoreApplication::sendPostedEvents();
    thread->stopAndJoin();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
