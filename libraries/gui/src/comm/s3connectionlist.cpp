/*
 * Keeps the program's connections in one list, in the order they were created, and owns them from
 * creation until they are closed. Closing one takes it off the list, stops its socket thread, ends
 * the models still registered with it and then deletes it. The lookups walk the list from the
 * front and pass over connections that are not open. Before an immediate exit the socket threads
 * are cut and waited for, while the connections stay listed. The list has no lock.
 */
#include "comm/s3connectionlist.h"

#include "comm/connection.h"
#include "comm/s3socketthread.h"
#include "model/s3enddialog.h"
#include "model/s3eventmodel.h"

#include <core/s3assert.h>
#include <core/s3testausproxy.h>
#include <core/s3threadbase.h>

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

QList<connection*>& s3ConnectionList::connections()
{
    static QList<connection*> list;
    return list;
}

namespace {
// s3ImmediateExit ends the program from the main thread, often while a login
// or an answer is under way: the socket threads end before the statics go.
bool endSocketThreadsBeforeExit()
{
    return s3ConnectionList::endSocketThreads(QDeadlineTimer(s3ConnectionList::exitWaitMs));
}
} // namespace

connection* s3ConnectionList::createConnection()
{
    // Registers the exit hook once, with the first connection; the comma expression only gives the
    // static a value to hold.
    static const bool hooked = (s3AddBeforeExitHook(endSocketThreadsBeforeExit), true);
    Q_UNUSED(hooked);
    auto* con = new connection(-1);
    connections().append(con);
    return con;
}

namespace {
// Newer models end before older ones; a model that stays registered after its
// end is dropped so that the loop always progresses.
void endRemainingModels(s3EventModelList& models)
{
    while (!models.isEmpty()) {
        s3EventModel* model = models.lastModel();
        if (model == nullptr) {
            models.removeLast();
            continue;
        }
        // Ending a model may take it off the list, leave it there or add another. With 3 models
        // before and still 3 after, the same one last, it is dropped by hand; if a new model is
        // last, the next round ends that one first.
        const int before = models.count();
        s3EndDialog(model);
        if (models.count() >= before && models.lastModel() == model)
            models.removeLast();
    }
}
} // namespace

void s3ConnectionList::closeConnectionAndWindows(connection* con, bool waitEnd)
{
    const int index = connections().indexOf(con);
    if (index < 0)
        ASSERT_FAIL(1111, s3Literal("connection '%1' nicht gefunden").arg(s3String::hex(static_cast<const void*>(con))));
    // Off the list before its models end: a `closeIfUnused` reached from there no longer finds the
    // connection and cannot delete it a second time.
    connections().removeAt(index);
    // The thread fills the connection's packet: it ends before anything goes.
    Q_UNUSED(waitEnd); // every thread is joined: none can hold the join up
    con->stopThread();
    endRemainingModels(con->eventModelList());
    delete con;
}

void s3ConnectionList::closeAllConnections()
{
    // Takes the first anew each round, since each close changes the list and would upset an
    // iterator.
    while (!connections().isEmpty())
        closeConnectionAndWindows(connections().first(), true);
}

bool s3ConnectionList::endSocketThreads(QDeadlineTimer deadline)
{
    // Only the main thread may walk the list; any other cannot tell the threads ended.
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread())
        return false;
    QList<s3SocketThread*> threads;
    for (connection* con : qAsConst(connections()))
        if (s3SocketThread* thread = con->thread()) {
            // All threads are cut before the first wait, so they wind down side by side and share
            // the one deadline.
            thread->cut();
            threads.append(thread);
        }
    bool allEnded = true;
    // The wait stands left of `&&`, so each thread is waited for even after one has missed the
    // deadline.
    for (s3SocketThread* thread : qAsConst(threads))
        allEnded = thread->waitForEnd(deadline) && allEnded;
    return allEnded;
}

bool s3ConnectionList::closeIfUnused(connection* con)
{
    // `contains` compares addresses only, so it must come before `con` is dereferenced: the
    // pointer may be of a connection already deleted. After true, the caller must not use `con`
    // again.
    if (con == nullptr || !contains(con) || !con->eventModelList().isEmpty())
        return false;
    closeConnectionAndWindows(con, false);
    return true;
}

bool s3ConnectionList::contains(const connection* con)
{
    return connections().contains(const_cast<connection*>(con));
}

int s3ConnectionList::count() { return connections().size(); }

int s3ConnectionList::openConnectionCount()
{
    int n = 0;
    for (const connection* con : qAsConst(connections()))
        n += connection_is_open(con) ? 1 : 0;
    return n;
}

connection* s3ConnectionList::mainConnection()
{
    // When the oldest open connection closes, the next open one takes its place.
    for (connection* con : qAsConst(connections()))
        if (connection_is_open(con))
            return con;
    return nullptr;
}

connection* s3ConnectionList::singleUserModeConnection()
{
    for (connection* con : qAsConst(connections()))
        if (connection_is_open(con) && con->requiresSingleUserMode())
            return con;
    return nullptr;
}

connection* s3ConnectionList::findByCallerNumber(const s3String& number)
{
    for (connection* con : qAsConst(connections()))
        if (connection_is_open(con) && con->reuseWindows() && con->aufruferNummer() == number)
            return con;
    return nullptr;
}

s3String s3ConnectionList::callerNumbers()
{
    QStringList numbers;
    for (const connection* con : qAsConst(connections()))
        if (connection_is_open(con) && con->reuseWindows())
            numbers.append(con->aufruferNummer());
    return s3String(numbers.join(QLatin1Char(' ')));
}

s3String s3ConnectionList::connectionLine(const connection* con)
{
    // The widths pad on the left to keep the columns aligned: id 7 becomes three blanks and "7",
    // and a connection that is not open shows two blanks for "OK". Longer values are not cut.
    return s3Literal("%1 Aufrufer-Nummer=%2 connectionID=%3 serviceName=%4")
        .arg(QStringLiteral("%1").arg(connection_is_open(con) ? QStringLiteral("OK") : QString(), 2),
             QStringLiteral("%1").arg(con->aufruferNummer(), 20),
             QStringLiteral("%1").arg(con->connectionId(), 4), con->serviceName());
}

s3String s3ConnectionList::connectionLines()
{
    QStringList lines;
    for (int i = 0; i < connections().size(); ++i)
        lines.append(QStringLiteral("%1: %2").arg(i, 4).arg(connectionLine(connections().at(i))));
    return s3String(lines.join(QLatin1Char('\n')));
}

void s3ConnectionList::dumpConnections()
{
    s3TestausProxy::instance()->write(connectionLines());
    s3TestausProxy::instance()->write(
        s3Literal("s3ConnectionList::dumpConnections() size = %1").arg(QString::number(connections().size())));
}
