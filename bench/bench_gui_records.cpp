// Record screens and the object selection against the stand-in server
// in-process (SQLite records, loopback socket), each beside a plain client in
// the same run:
// - the object selection of 100,000 customers into its result table (Qt look):
//   the time until the first rows show and until all are loaded, and the heap
//   the loaded rows hold; beside a plain client on the same socket library
//   that sends the same requests, answers the same pushed batches and puts the
//   same rows (with their keys) into a plain QTableView over a minimal model;
// - the round trip of a field change: a key typed and the field left, the
//   server's check, the screen updated and taking input again; beside a plain
//   form of line edits as large as the screen's fields and showing their
//   texts, on the same plain client, where the same key and Tab (to the field
//   the screen's Tab goes to) send the same requests (the change,
//   then the update of the header fields when the answer asks for it) and the
//   answers fill the fields. Two changes: a customer's name (answered alone)
//   and an order's customer (the header follows). The same requests sent bare
//   from the plain client's thread, without keys or fields, are given too;
//   and the processor time of each side, with the main thread's painting
//   clocked apart (the application's paint events), so that the client's own
//   work shows: its main and socket threads less what the plain form's main
//   thread does for the same change, over the bare requests' (goal: 1.5x).
// The closing notes give the figures and ratios (goals: 1.3x and 1.2x).
#include "buildpaths.h"
#include "inprocessserver.h"
#include "ratioreporter.h"
#include "runtimefolder.h"
#include "samples.h"

#include "comm/connection.h"
#include "comm/s3commhandlermainthread.h"
#include "comm/s3connectionlist.h"
#include "comm/s3connectionsetup.h"
#include "frame/s3docwindow.h"
#include "screen/dbobjektwahleventmodel.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tableqt.h"
#include "widget/table/s3tableview.h"

#include <erpdatabase.h>
#include <erprecordkinds.h>
#include <erpserver.h>

#include <network/vyxdclient.h>
#include <shared/s3servicemessages.h>
#include <shared/s3services.h>
#include <socket/so_pak.h>
#include <socket/socket.h>

#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testflagset.h>

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kUser = "clerk";
const char* const kPassword = "Kennwort-1";
constexpr int kCustomers = 100000;
constexpr int kPortion = 256;

// Bytes the heap holds now.
double heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The server stays for the whole run (its sessions may outlive every
// benchmark); its folder with the records goes at the end of main.
InProcessServer* g_server = nullptr;

// The customers are made once, before the server listens.
InProcessServer& server()
{
    static InProcessServer* s = g_server = new InProcessServer(kUser, kPassword, [](erpShared& shared, const QTemporaryDir& dir) {
        QString error;
        shared.databasePath = dir.filePath(QStringLiteral("erp.sqlite"));
        erpDatabase records(shared.databasePath);
        if (!records.open(kCustomers, &error)) {
            std::fprintf(stderr, "records: %s\n", qPrintable(error));
            std::abort();
        }
    });
    return *s;
}

// Sleeps in the event loop until the next event arrives, as a program that
// waits for its server does. (processEvents with a time limit never sleeps:
// it spins, and on one core takes the time of the threads it waits for.)
void waitForEvents()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool waitUntil(const std::function<bool()>& done, int ms = 600000)
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the loop now and then, so that the bound is checked.
    QTimer tick;
    tick.start(50);
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        waitForEvents();
    }
    return true;
}

// --- The client: a command on a connection of its own, as the command overview sends it ---

class Caller : public s3EventModel
{
public:
    using s3EventModel::s3EventModel;
    void endServiceUX(int code) override
    {
        if (code == 11) {
            s3String text;
            R_socket_connect(this, connected, text);
            ++answers;
        } else if (code == 20) {
            bool ok = false;
            int fnr = 0;
            s3String error;
            R_komInterpret(this, ok, fnr, error);
            ++answers;
        }
    }
    bool connected = false;
    int answers = 0;
};

template <class Screen>
Screen* openScreen(const char* command)
{
    connection* con = s3ConnectionList::createConnection();
    auto* caller = new Caller(con);
    do_send_socket_connect(caller, 11, server().server->port(), s3Literal("127.0.0.1"), false, s3Literal("/demo"));
    if (!waitUntil([&] { return caller->answers > 0; }, 20000) || !caller->connected)
        return nullptr;
    QSet<s3EventModel*> before;
    for (s3EventModel* m : s3EventModel::allModels())
        before.insert(m);
    do_send_komInterpret(caller, 20, s3String(command), true);
    Screen* screen = nullptr;
    waitUntil(
        [&] {
            for (s3EventModel* m : s3EventModel::allModels())
                if (!before.contains(m))
                    if (auto* s = qobject_cast<Screen*>(m))
                        if (s->aktFrame() != nullptr && s->aktFrame()->isVisible() && s->isAktFrameEventsOn())
                            screen = s;
            return screen != nullptr;
        },
        20000);
    return screen;
}

// --- The plain client: the same socket library, one thread of its own ---

// Runs jobs one after the other in one thread, so that the plain client's
// socket always lives in the thread that made it.
class Worker
{
public:
    Worker() : m_thread([this] { run(); }) {}
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // Runs the job there while this thread serves its event loop.
    bool run(std::function<bool()> job)
    {
        std::atomic<int> result{-1};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back([&result, job] {
                result = job() ? 1 : 0;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            });
        }
        m_wake.notify_one();
        // The job's end posts an event that wakes the loop.
        while (result < 0)
            waitForEvents();
        return result == 1;
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_stop && m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

class PlainClient
{
public:
    ~PlainClient() { s3SocketDelete(m_socket); }

    // Login, handshakes, communicationInit, then the command; true once the
    // server asked to show the screen (the request stays open).
    bool open(const char* command)
    {
        s3String text;
        m_socket = s3SocketCreate(s3Literal("127.0.0.1"), server().server->port(), false, text);
        if (!m_socket)
            return false;
        vyxdClient daemon(m_socket);
        if (!daemon.loginAndStart(s3String(kUser), s3String(kPassword), s3Literal("/demo"), text) ||
            !initConnection(m_socket, s3Literal("/demo"), text) || !s3CheckServerVersion(m_socket, text))
            return false;
        m_channel.socket = m_socket;
        s3Request_communicationInit init;
        init.maxPaketSize = pak_getMaxPaketSize();
        init.requestAvailableServicesUX = true;
        s3Answer_communicationInit offered;
        if (!call<s3Service_communicationInit>(init, offered))
            return false;
        s3Request_komInterpret request;
        request.kommando = s3String(command);
        request.warten = true;
        s3ServiceCodec<s3Service_komInterpret>::sendRequest(&m_ep, request);
        if (!pak_send(&m_channel, m_ep.serviceName(), &m_ep.packet()) ||
            receive() != s3Service_showScreen::serviceName())
            return false;
        s3Request_showScreen screen;
        if (!s3ServiceCodec<s3Service_showScreen>::recvRequest(&m_ep, screen))
            return false;
        m_context = screen.context.anwContext();
        return true;
    }

    s3String receive()
    {
        if (!pak_init_recv(&m_channel, &m_ep.packet()).done() || !pak_recv(&m_channel, &m_ep.packet()).done())
            return s3String();
        const s3String name = pak_getServiceName(&m_channel);
        m_ep.setServiceName(name);
        return name;
    }

    template <class Svc>
    bool send(const typename Svc::Request& request)
    {
        s3ServiceCodec<Svc>::sendRequest(&m_ep, request);
        return pak_send(&m_channel, m_ep.serviceName(), &m_ep.packet());
    }

    template <class Svc>
    bool call(const typename Svc::Request& request, typename Svc::Answer& answer)
    {
        return send<Svc>(request) && receive() == Svc::serviceName() &&
               s3ServiceCodec<Svc>::recvAnswer(&m_ep, answer);
    }

    // The search for every customer: portions of 256 asked for one after the
    // other, the batches pushed inside each portion answered at once; each
    // batch goes to `rows` as it comes.
    bool searchAll(const std::function<void(QVector<DSR>&&)>& rows)
    {
        QByteArray after;
        bool first = true;
        for (;;) {
            s3Request_dbObjektwahlFillTab2 request;
            request.anwKontext = m_context;
            request.first = first;
            request.schlZeileVorher = after;
            request.maxAnzZeilenInhalte = kPortion;
            if (!send<s3Service_dbObjektwahlFillTab2>(request))
                return false;
            for (;;) {
                const s3String name = receive();
                if (name == s3Service_dbObjektwahlAddSearchResults::serviceName()) {
                    s3Request_dbObjektwahlAddSearchResults pushed;
                    if (!s3ServiceCodec<s3Service_dbObjektwahlAddSearchResults>::recvRequest(&m_ep, pushed))
                        return false;
                    if (!pushed.searchResults.isEmpty())
                        after = pushed.searchResults.last().objectData().dbKey();
                    rows(std::move(pushed.searchResults));
                    s3Answer_dbObjektwahlAddSearchResults goOn;
                    goOn.weitermachen = true;
                    s3ServiceCodec<s3Service_dbObjektwahlAddSearchResults>::sendAnswer(&m_ep, goOn);
                    if (!pak_send(&m_channel, m_ep.serviceName(), &m_ep.packet()))
                        return false;
                } else if (name == s3Service_dbObjektwahlFillTab2::serviceName()) {
                    s3Answer_dbObjektwahlFillTab2 answer;
                    if (!s3ServiceCodec<s3Service_dbObjektwahlFillTab2>::recvAnswer(&m_ep, answer))
                        return false;
                    if (!answer.searchResults.isEmpty())
                        after = answer.searchResults.last().objectData().dbKey();
                    rows(std::move(answer.searchResults));
                    if (!answer.nochWasDa)
                        return true;
                    first = false;
                    break;
                } else {
                    return false;
                }
            }
        }
    }

    const s3String& context() const { return m_context; }

private:
    QTcpSocket* m_socket = nullptr;
    pakChannel m_channel;
    s3ServiceEndpoint m_ep;
    s3String m_context;
};

// What a plain program shows: the cells' texts and each row's key.
class PlainModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return m_rows.at(index.row()).value(index.column());
    }
    void append(const QVector<DSR>& batch)
    {
        if (batch.isEmpty())
            return;
        beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + batch.size() - 1);
        for (const DSR& row : batch) {
            QVector<QString> cells;
            cells.reserve(row.rowData().size());
            for (const ID& cell : row.rowData())
                cells.append(cell.value());
            m_rows.append(cells);
            m_keys.append(row.objectData().dbKey());
        }
        endInsertRows();
    }
    void clear()
    {
        beginResetModel();
        m_rows = {};
        m_keys = {};
        endResetModel();
    }

private:
    QVector<QVector<QString>> m_rows;
    QVector<QByteArray> m_keys;
};

// The plain view's paints held as the client holds its table's while a
// search brings batch after batch: at most one every 100 ms, the first rows
// at once.
class PaintThrottle : public std::enable_shared_from_this<PaintThrottle>
{
public:
    explicit PaintThrottle(QWidget* view) : m_view(view) {}
    ~PaintThrottle() { release(); }
    void beforeBatch(bool firstRows)
    {
        if (m_held)
            return;
        if (!m_last.isValid() || m_last.elapsed() >= kPaintEveryMs || firstRows) {
            m_last.start();
            return;
        }
        m_held = true;
        m_view->setUpdatesEnabled(false);
        std::weak_ptr<PaintThrottle> self = shared_from_this();
        QTimer::singleShot(int(kPaintEveryMs - m_last.elapsed()), m_view, [self] {
            if (auto throttle = self.lock())
                throttle->release();
        });
    }
    void release()
    {
        if (!m_held)
            return;
        m_held = false;
        if (m_view) {
            // Painted now: a busy event loop would serve the low-priority
            // update only once the batches stop.
            m_view->setUpdatesEnabled(true);
            m_view->repaint();
        }
        m_last.start();
    }

private:
    static constexpr int kPaintEveryMs = 100;
    QPointer<QWidget> m_view;
    QElapsedTimer m_last;
    bool m_held = false;
};

// The widgets painted since the list was last cleared, each named by its
// class, its name or its parent's, its size and the time of its paint event:
// which ones a trip paints.
std::vector<std::string> g_painted;

struct Figures
{
    std::vector<double> first, all, heap, paints;
    std::vector<std::string> paintedBeforeFirstRows;
};
Figures g_client, g_plain;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// --- The object selection ---

// The time from `timer`'s start until the view's first paint with rows in
// it: when the clerk sees the first rows. Both selections measure it alike.
class FirstRowsShown : public QObject
{
public:
    FirstRowsShown(QAbstractItemView* view, const QElapsedTimer& timer) : m_view(view), m_timer(timer)
    {
        if (m_view)
            m_view->viewport()->installEventFilter(this);
    }
    ~FirstRowsShown() override
    {
        if (m_view)
            m_view->viewport()->removeEventFilter(this);
    }
    double ms() const { return m_ms; }
    // The view's paints while the rows arrived.
    int paints() const { return m_paints; }
    // The widgets painted from the start until the first rows' paint began.
    const std::vector<std::string>& paintedBefore() const { return m_paintedBefore; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++m_paints;
        if (m_ms == 0 && m_view->model() && m_view->model()->rowCount() > 0) {
            m_ms = double(m_timer.nsecsElapsed()) / 1e6;
            m_paintedBefore = g_painted;
        }
        return false;
    }

private:
    QPointer<QAbstractItemView> m_view;
    const QElapsedTimer& m_timer;
    double m_ms = 0;
    int m_paints = 0;
    std::vector<std::string> m_paintedBefore;
};

void BM_SelectionThroughTheClient(benchmark::State& state)
{
    server();
    static QPointer<dbObjektwahlEventModel> screen = openScreen<dbObjektwahlEventModel>("KUNDE");
    if (screen.isNull() || screen->resultTable() == nullptr) {
        state.SkipWithError("the selection did not open");
        return;
    }
    s3Table* results = screen->resultTable();
    for (auto _ : state) {
        screen->clearResults(false);
        QCoreApplication::processEvents();
        malloc_trim(0);
        const double heap = heapBytes();
        QElapsedTimer timer;
        FirstRowsShown shown(results->toTableQt() ? results->toTableQt()->view() : nullptr, timer);
        g_painted.clear();
        timer.start();
        screen->startSearch(true);
        const bool done = waitUntil([&] { return !screen->isSearching() && results->rowCount() >= kCustomers; });
        const double all = double(timer.nsecsElapsed()) / 1e6;
        const double first = shown.ms();
        if (!done || results->rowCount() != kCustomers) {
            state.SkipWithError("not every customer arrived");
            return;
        }
        g_client.first.push_back(first);
        g_client.all.push_back(all);
        g_client.heap.push_back((heapBytes() - heap) / 1e6);
        g_client.paints.push_back(shown.paints());
        g_client.paintedBeforeFirstRows = shown.paintedBefore();
        state.SetIterationTime(all / 1000.0);
    }
    state.counters["first_ms"] = median(g_client.first);
    state.counters["heap_MB"] = median(g_client.heap);
}
BENCHMARK(BM_SelectionThroughTheClient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SelectionPlainTableView(benchmark::State& state)
{
    server();
    static Worker* worker = new Worker;
    static PlainClient* client = nullptr;
    if (client == nullptr) {
        client = new PlainClient;
        if (!worker->run([] { return client->open("KUNDE"); })) {
            state.SkipWithError("the plain client could not open the selection");
            return;
        }
    }
    static QTableView* view = nullptr;
    static PlainModel* model = nullptr;
    if (view == nullptr) {
        view = new QTableView;
        model = new PlainModel;
        view->setModel(model);
        view->resize(700, 450);
        view->show();
    }
    for (auto _ : state) {
        model->clear();
        QCoreApplication::processEvents();
        malloc_trim(0);
        const double heap = heapBytes();
        QElapsedTimer timer;
        FirstRowsShown shown(view, timer);
        auto throttle = std::make_shared<PaintThrottle>(view);
        g_painted.clear();
        timer.start();
        const bool ok = worker->run([&] {
            return client->searchAll([&](QVector<DSR>&& batch) {
                // Each batch goes to the view in its thread, as a plain program does.
                auto shared = std::make_shared<QVector<DSR>>(std::move(batch));
                QMetaObject::invokeMethod(
                    model, [shared, throttle] {
                        const bool firstRows = model->rowCount() == 0;
                        throttle->beforeBatch(firstRows);
                        model->append(*shared);
                        // The first rows are painted at once, as the client paints its table's.
                        if (firstRows)
                            view->viewport()->repaint();
                    },
                    Qt::QueuedConnection);
            });
        });
        QCoreApplication::processEvents();
        // The search has ended: the view paints again at once, as the client's does.
        throttle->release();
        QCoreApplication::processEvents();
        const double all = double(timer.nsecsElapsed()) / 1e6;
        const double first = shown.ms();
        if (!ok || model->rowCount() != kCustomers) {
            state.SkipWithError("not every customer arrived");
            return;
        }
        g_plain.first.push_back(first);
        g_plain.all.push_back(all);
        g_plain.heap.push_back((heapBytes() - heap) / 1e6);
        g_plain.paints.push_back(shown.paints());
        g_plain.paintedBeforeFirstRows = shown.paintedBefore();
        state.SetIterationTime(all / 1000.0);
    }
    state.counters["first_ms"] = median(g_plain.first);
    state.counters["heap_MB"] = median(g_plain.heap);
}
BENCHMARK(BM_SelectionPlainTableView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// --- A field change ---

// The changes timed: a customer's name, which the server answers alone, and an
// order's customer, whose answer asks for the header fields (the customer's
// name) to be fetched after it.
struct ChangeCase
{
    const char* label;
    const char* clientCommand;
    const char* plainCommand;
    const char* kind;
    const char* field;
    int s3ID;
    const char* type;
    // The field holds `typed`; one of the two keys completes it.
    const char* typed;
    Qt::Key keys[2];
};
const ChangeCase kChanges[] = {
    {"customer name", "KUNDE 10001 AENDERN", "KUNDE 10002 AENDERN", "KUNDE", "NAME", erpIds::CustName, "T", "Keller Bau AG ", {Qt::Key_X, Qt::Key_Y}},
    {"order customer, header fetched after it", "AUFTRAG 50011 AENDERN", "AUFTRAG 50012 AENDERN", "AUFTRAG", "KUNDE", erpIds::OrdCustomer, "I", "1000", {Qt::Key_1, Qt::Key_2}},
};
constexpr int kChangeCases = int(sizeof(kChanges) / sizeof(kChanges[0]));
std::vector<double> g_changeClient[kChangeCases], g_changePlain[kChangeCases], g_changeBare[kChangeCases];
// The plain form's processor time from the key to the painted answer: its
// main thread and its worker's time in the requests.
std::vector<double> g_changePlainCpu[kChangeCases];
// Processor time per round trip: the client's main and socket threads from
// the key to the painted answer (and with the field's focus and text set
// again before it, as each iteration does), and the bare requests' one thread
// (the server's threads in neither).
std::vector<double> g_changeClientCpu[kChangeCases], g_changeClientCpuWithReset[kChangeCases],
    g_changeBareCpu[kChangeCases];
// The main thread's painting from the key to the painted answer (ms, passes,
// widget paints), of the client and of the plain form.
std::vector<double> g_changeClientPaint[kChangeCases], g_changePlainPaint[kChangeCases];
std::vector<double> g_changeClientPasses[kChangeCases], g_changePlainPasses[kChangeCases];
std::vector<double> g_changeClientWidgetPaints[kChangeCases], g_changePlainWidgetPaints[kChangeCases];
// The widgets the last round trip painted, on each side.
std::vector<std::string> g_changeClientPainted[kChangeCases], g_changePlainPainted[kChangeCases];
// The client's socket thread alone, and the plain form's worker in its requests.
std::vector<double> g_changeClientSocketCpu[kChangeCases], g_changePlainWorkerCpu[kChangeCases];

// Processor time of the calling thread, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The main thread's painting, counted as it happens: the processor time from
// the outermost paint event's delivery (a window's update request or expose,
// or a widget's paint sent outside one) to its end, the number of such passes
// and of the widgets' paint events in them. What either form does for the
// clerk's eyes, apart from what it does for the change itself.
struct PaintClock
{
    double ms = 0;
    int passes = 0;
    int widgetPaints = 0;
};
PaintClock g_paint;

std::string describeWidget(QObject* object)
{
    std::string text = object->metaObject()->className();
    QString name = object->objectName();
    if (name.isEmpty() && object->parent() != nullptr)
        name = object->parent()->objectName();
    if (!name.isEmpty())
        text += " " + name.toStdString();
    if (auto* widget = qobject_cast<QWidget*>(object))
        text += " " + std::to_string(widget->width()) + "x" + std::to_string(widget->height());
    return text;
}

class PaintClockApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Paint && type != QEvent::UpdateRequest && type != QEvent::UpdateLater &&
            type != QEvent::Expose)
            return QApplication::notify(receiver, event);
        const bool outermost = m_depth == 0;
        double before = 0;
        if (outermost) {
            ++m_depth;
            ++g_paint.passes;
            before = threadCpuMs();
        }
        // A widget's paint event holds no other's: its time is its own.
        const bool noted = type == QEvent::Paint && g_painted.size() < 64;
        QElapsedTimer own;
        if (type == QEvent::Paint)
            ++g_paint.widgetPaints;
        if (noted)
            own.start();
        const bool result = QApplication::notify(receiver, event);
        if (noted)
            g_painted.push_back(describeWidget(receiver) + " " + std::to_string(own.nsecsElapsed() / 1000) + " us");
        if (outermost) {
            g_paint.ms += threadCpuMs() - before;
            --m_depth;
        }
        return result;
    }

private:
    // Only the main thread paints.
    int m_depth = 0;
};

// Processor time of the client's socket threads (named after their class), in ms.
double socketThreadsCpuMs()
{
    double ns = 0;
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        const QString task = tasks.next();
        QFile comm(task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("s3SocketThread"))
            continue;
        QFile stat(task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// The clerk is in the field with all but the last letter typed, types it and
// leaves with Tab; the milliseconds until `answered` and shown, or -1.
// `atKey` runs just before the key, when the clock starts.
double typeLastLetterAndLeave(QLineEdit* edit, const ChangeCase& c, int n, const std::function<bool()>& answered,
                              const std::function<void()>& atKey = {})
{
    edit->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    edit->setText(QString::fromUtf8(c.typed));
    edit->end(false);
    // The start is shown before the clock runs; the answer counts once it is
    // shown too, in both forms alike (a form that is answered while it still
    // waits in its event loop would otherwise paint within its time, the
    // other after it).
    QCoreApplication::processEvents();
    if (atKey)
        atKey();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(edit, c.keys[n % 2]);
    QTest::keyClick(edit, Qt::Key_Tab);
    if (!waitUntil(answered, 20000))
        return -1;
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

QPointer<dbEventModel> g_changeScreens[kChangeCases];
// The name of the field the screen's Tab went to.
std::string g_tabTarget[kChangeCases];

// The line edit of the screen's field of that name, or null.
QLineEdit* screenField(dbEventModel* screen, const char* name)
{
    if (screen == nullptr || screen->aktFrame() == nullptr)
        return nullptr;
    for (QLineEdit* e : screen->aktFrame()->qObject()->findChildren<QLineEdit*>())
        if (e->objectName() == QLatin1String(name) ||
            (e->parentWidget() && e->parentWidget()->objectName() == QLatin1String(name)))
            return e;
    return nullptr;
}

void BM_FieldChangeThroughTheClient(benchmark::State& state)
{
    server();
    const ChangeCase& c = kChanges[state.range(0)];
    state.SetLabel(c.label);
    QPointer<dbEventModel>& screen = g_changeScreens[state.range(0)];
    if (screen.isNull())
        screen = openScreen<dbEventModel>(c.clientCommand);
    if (screen.isNull()) {
        state.SkipWithError("the screen did not open");
        return;
    }
    QLineEdit* edit = screenField(screen, c.field);
    if (edit == nullptr) {
        state.SkipWithError("no such field");
        return;
    }
    int cycles = 0;
    const QMetaObject::Connection counting =
        QObject::connect(screen, &dbEventModel::cycleEnded, edit, [&cycles] { ++cycles; });
    int n = 0;
    for (auto _ : state) {
        const int before = cycles;
        const double socketBefore = socketThreadsCpuMs();
        const double mainBefore = threadCpuMs();
        double socketAtKey = 0;
        double mainAtKey = 0;
        PaintClock paintAtKey;
        const double ms = typeLastLetterAndLeave(
            edit, c, n++, [&] { return cycles > before && screen->isAktFrameEventsOn(); },
            [&] {
                socketAtKey = socketThreadsCpuMs();
                paintAtKey = g_paint;
                g_painted.clear();
                mainAtKey = threadCpuMs();
            });
        const double mainAfter = threadCpuMs();
        const PaintClock paintAfter = g_paint;
        const double socketAfter = socketThreadsCpuMs();
        if (ms < 0) {
            state.SkipWithError("no answer");
            break;
        }
        g_changeClientCpu[state.range(0)].push_back(mainAfter - mainAtKey + socketAfter - socketAtKey);
        g_changeClientPaint[state.range(0)].push_back(paintAfter.ms - paintAtKey.ms);
        g_changeClientSocketCpu[state.range(0)].push_back(socketAfter - socketAtKey);
        g_changeClientPasses[state.range(0)].push_back(paintAfter.passes - paintAtKey.passes);
        g_changeClientWidgetPaints[state.range(0)].push_back(paintAfter.widgetPaints - paintAtKey.widgetPaints);
        g_changeClientCpuWithReset[state.range(0)].push_back(mainAfter - mainBefore + socketAfter - socketBefore);
        g_changeClientPainted[state.range(0)] = g_painted;
        if (QWidget* next = QApplication::focusWidget())
            g_tabTarget[state.range(0)] = next->objectName().toStdString();
        g_changeClient[state.range(0)].push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    QObject::disconnect(counting);
}
BENCHMARK(BM_FieldChangeThroughTheClient)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);

// The plain client's side of a field change: the change, then the header
// fields if the answer asks for them; their contents in `fields`.
struct PlainChange
{
    PlainClient* client = nullptr;
    const ChangeCase* change = nullptr;
    QVector<IIT> header;
    bool run(const QString& text, ID_2* field, QVector<ID_2>* fields)
    {
        s3Request_maskeFeldedit_v2 edit;
        edit.anwKontext = client->context();
        edit.row = 0;
        edit.s3ID = change->s3ID;
        edit.s3Type = s3String(change->type);
        edit.inhalt = s3String(text);
        s3Answer_maskeFeldedit_v2 checked;
        if (!client->call<s3Service_maskeFeldedit_v2>(edit, checked) || !checked.ok)
            return false;
        if (field)
            *field = checked.inhaltNeu;
        if (checked.updateKopfInhalt || checked.updateKopfSchutz) {
            s3Request_maskeUpdateZeilen_v2 update;
            update.anwKontext = client->context();
            update.updateAktZeile = 0;
            update.updateS3Items = header;
            update.doInhalt = checked.updateKopfInhalt;
            update.doSchutz = checked.updateKopfSchutz;
            s3Answer_maskeUpdateZeilen_v2 answer;
            if (!client->call<s3Service_maskeUpdateZeilen_v2>(update, answer))
                return false;
            if (fields)
                *fields = answer.alleInhalte;
        }
        return true;
    }
};

PlainChange& plainChange(int index, Worker** worker)
{
    static Worker* w = new Worker;
    static PlainChange* changes[kChangeCases] = {};
    *worker = w;
    PlainChange*& change = changes[index];
    if (change == nullptr) {
        change = new PlainChange;
        change->change = &kChanges[index];
        change->client = new PlainClient;
        PlainClient* client = change->client;
        const char* command = kChanges[index].plainCommand;
        if (!w->run([client, command] { return client->open(command); }))
            change->client = nullptr;
        if (const erpKindDef* kind = erpKindByCommand(QString::fromUtf8(kChanges[index].kind)))
            for (const erpFieldDef& f : kind->header) {
                IIT item;
                item.setS3ID(f.s3ID).setS3Type(s3String(f.type));
                change->header.append(item);
            }
    }
    return *change;
}

// A plain form: the field, a field after it, and one line edit per header
// field; leaving the field sends the change and fills the fields from the answer.
struct PlainForm
{
    QWidget* form = nullptr;
    QLineEdit* edit = nullptr;
    QVector<QLineEdit*> fields;
    int applied = 0;
    bool failed = false;
    // Processor time of its worker thread in the requests so far, in ms.
    double workerCpuMs = 0;
};

void BM_FieldChangePlainForm(benchmark::State& state)
{
    server();
    const ChangeCase& c = kChanges[state.range(0)];
    state.SetLabel(c.label);
    Worker* worker = nullptr;
    PlainChange& change = plainChange(int(state.range(0)), &worker);
    if (change.client == nullptr) {
        state.SkipWithError("the plain client could not open the record");
        return;
    }
    static PlainForm forms[kChangeCases];
    PlainForm& f = forms[state.range(0)];
    if (f.form == nullptr) {
        // The fields as large as the screen's and with its texts, so that both
        // paint as much (300 x 24 and empty when the screen was not timed before).
        dbEventModel* screen = g_changeScreens[state.range(0)].data();
        auto sizeOf = [screen](const char* name) {
            const QLineEdit* e = screenField(screen, name);
            return e != nullptr ? e->size() : QSize(300, 24);
        };
        const erpKindDef* kind = erpKindByCommand(QString::fromUtf8(c.kind));
        f.form = new QWidget;
        f.form->resize(screen != nullptr ? screen->aktFrame()->qWidget()->size() : QSize(700, 450));
        int y = 10;
        // Each field shows what the screen's field of its name shows: the Tab
        // selects and paints the next field's text in both forms alike.
        auto place = [&](QLineEdit* line, const char* name) {
            line->setGeometry(QRect(QPoint(10, y), sizeOf(name)));
            if (const QLineEdit* e = screenField(screen, name))
                line->setText(e->text());
            y += line->height() + 6;
        };
        f.edit = new QLineEdit(f.form);
        place(f.edit, c.field);
        // The field the Tab goes to: the one the screen's Tab went to, else
        // the next one the clerk may change.
        const char* nextName = g_tabTarget[state.range(0)].c_str();
        for (int i = 0; kind != nullptr && i < kind->header.size() && *nextName == 0; ++i)
            if (QLatin1String(kind->header.at(i).name) == QLatin1String(c.field))
                for (int j = i + 1; j < kind->header.size() && *nextName == 0; ++j)
                    if (!kind->header.at(j).derived)
                        nextName = kind->header.at(j).name;
        place(new QLineEdit(f.form), nextName);
        for (int i = 0; i < change.header.size(); ++i) {
            auto* line = new QLineEdit(f.form);
            place(line, kind != nullptr && i < kind->header.size() ? kind->header.at(i).name : "");
            f.fields.append(line);
        }
        PlainForm* form = &f;
        PlainChange* plain = &change;
        QObject::connect(f.edit, &QLineEdit::editingFinished, f.edit, [worker, form, plain] {
            const QString text = form->edit->text();
            ID_2 field;
            QVector<ID_2> contents;
            if (!worker->run([&] {
                    const double cpuBefore = threadCpuMs();
                    const bool ok = plain->run(text, &field, &contents);
                    form->workerCpuMs += threadCpuMs() - cpuBefore;
                    return ok;
                })) {
                form->failed = true;
                return;
            }
            form->edit->setText(field.value());
            for (int i = 0; i < contents.size() && i < form->fields.size(); ++i)
                form->fields[i]->setText(contents.at(i).value());
            ++form->applied;
        });
    }
    f.form->show();
    QCoreApplication::processEvents();
    int n = 0;
    for (auto _ : state) {
        const int before = f.applied;
        double mainAtKey = 0;
        double workerAtKey = 0;
        PaintClock paintAtKey;
        const double ms = typeLastLetterAndLeave(
            f.edit, c, n++, [&] { return f.applied > before || f.failed; },
            [&] {
                paintAtKey = g_paint;
                g_painted.clear();
                mainAtKey = threadCpuMs();
                workerAtKey = f.workerCpuMs;
            });
        const double mainAfter = threadCpuMs();
        const PaintClock paintAfter = g_paint;
        if (ms < 0 || f.failed) {
            state.SkipWithError("the plain form got no answer");
            break;
        }
        g_changePlainCpu[state.range(0)].push_back(mainAfter - mainAtKey + f.workerCpuMs - workerAtKey);
        g_changePlainPaint[state.range(0)].push_back(paintAfter.ms - paintAtKey.ms);
        g_changePlainWorkerCpu[state.range(0)].push_back(f.workerCpuMs - workerAtKey);
        g_changePlainPasses[state.range(0)].push_back(paintAfter.passes - paintAtKey.passes);
        g_changePlainWidgetPaints[state.range(0)].push_back(paintAfter.widgetPaints - paintAtKey.widgetPaints);
        g_changePlainPainted[state.range(0)] = g_painted;
        g_changePlain[state.range(0)].push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    f.form->hide();
}
BENCHMARK(BM_FieldChangePlainForm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(600);

void BM_FieldChangeBare(benchmark::State& state)
{
    server();
    const ChangeCase& c = kChanges[state.range(0)];
    state.SetLabel(c.label);
    Worker* worker = nullptr;
    PlainChange& change = plainChange(int(state.range(0)), &worker);
    if (change.client == nullptr) {
        state.SkipWithError("the plain client could not open the record");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const QString text = QString::fromUtf8(c.typed) + QTest::keyToAscii(c.keys[n++ % 2]);
        double ms = 0;
        double cpu = 0;
        const bool ok = worker->run([&] {
            QElapsedTimer timer;
            const double cpuBefore = threadCpuMs();
            timer.start();
            if (!change.run(text, nullptr, nullptr))
                return false;
            ms = double(timer.nsecsElapsed()) / 1e6;
            cpu = threadCpuMs() - cpuBefore;
            return true;
        });
        if (!ok) {
            state.SkipWithError("the bare round trip failed");
            break;
        }
        g_changeBare[state.range(0)].push_back(ms);
        g_changeBareCpu[state.range(0)].push_back(cpu);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_FieldChangeBare)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useOwnRuntimeFolder();
    PaintClockApplication application(argc, argv);
    s3String error;
    // The screens keep their local settings (vozuguilocaln.ini) in a folder of
    // the run's own, never in the folder the program was started from.
    QTemporaryDir local;
    bool fatal = false;
    if (!local.isValid() || !s3Settings::initLocalSettingsDir(s3String(local.path()), &fatal, &error)) {
        std::fprintf(stderr, "no local settings folder: %s\n", qPrintable(error));
        return 1;
    }
    s3TempDirCreate(&error);
    // The status texts come from the message dictionary, as in the program.
    const QString before = QDir::currentPath();
    QDir::setCurrent(buildPath(WINVYX_PROGRAM_DIR "/.."));
    s3LoadMessageDictionary(&error);
    QDir::setCurrent(before);
    glob::testFlags()->insert(491); // the Qt look: its table is the one built so far
    s3Session* session = glob::session();
    session->setClientDir(s3String(sourcePath("data/demo/client")));
    session->setLoginName(s3String(kUser));
    session->setPassword(s3String(kPassword));
    s3InstallClientServiceHost();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto note = [](const char* what, const std::vector<double>& client, const std::vector<double>& plain,
                   double goal) {
        if (client.empty() || plain.empty())
            return;
        std::printf("note: %s: client min %.2f / median %.2f ms, plain min %.2f / median %.2f ms, ratio of medians "
                    "%.2fx (goal <= %.1fx)\n",
                    what, minimum(client), median(client), minimum(plain), median(plain),
                    median(client) / median(plain), goal);
    };
    note("selection of 100,000 customers, first rows shown", g_client.first, g_plain.first, 1.3);
    note("selection of 100,000 customers, all rows loaded", g_client.all, g_plain.all, 1.3);
    if (!g_client.heap.empty() && !g_plain.heap.empty())
        std::printf("note: heap held by the 100,000 loaded rows: client %.1f MB, plain %.1f MB\n",
                    median(g_client.heap), median(g_plain.heap));
    if (!g_client.paints.empty() && !g_plain.paints.empty())
        std::printf("note: paints of the view while the rows arrived: client %.0f, plain %.0f\n",
                    median(g_client.paints), median(g_plain.paints));
    for (const auto& [who, figures] : {std::make_pair("the client", &g_client), std::make_pair("the plain client", &g_plain)}) {
        std::string list;
        for (const std::string& w : figures->paintedBeforeFirstRows)
            list += (list.empty() ? "" : ", ") + w;
        if (!figures->first.empty())
            std::printf("note: widgets %s painted in its last search before the first rows: %s\n", who,
                        list.empty() ? "none" : list.c_str());
    }
    // A round trip is short and the machine's noise shows in it: the spread too.
    auto spread = [](const char* who, const char* label, const std::vector<double>& v) {
        const SampleSummary s = summarize(v);
        if (s.count > 0)
            std::printf("note: %s (%s): min %.3f / median %.3f / mean %.3f / p99 %.3f ms over %zu\n", who, label,
                        minimum(v), s.median, s.mean, s.p99, s.count);
    };
    for (int i = 0; i < kChangeCases; ++i) {
        const std::string what = std::string("field change round trip (") + kChanges[i].label + "), beside a plain form";
        note(what.c_str(), g_changeClient[i], g_changePlain[i], 1.2);
        spread("the client", kChanges[i].label, g_changeClient[i]);
        spread("the plain form", kChanges[i].label, g_changePlain[i]);
        if (!g_changeBare[i].empty())
            std::printf("note: the same requests bare from the plain client's thread (%s): min %.3f / median %.3f ms\n",
                        kChanges[i].label, minimum(g_changeBare[i]), median(g_changeBare[i]));
        if (!g_changeClientCpu[i].empty() && !g_changeBareCpu[i].empty() && median(g_changeBareCpu[i]) > 0)
            std::printf("note: processor time per round trip (%s), the client's main and socket threads from the key to the "
                        "painted answer over the bare "
                        "requests' thread: min %.3f / median %.3f ms over min %.3f / median %.3f ms, ratio of medians "
                        "%.2fx (goal <= 1.5x)\n",
                        kChanges[i].label, minimum(g_changeClientCpu[i]), median(g_changeClientCpu[i]),
                        minimum(g_changeBareCpu[i]), median(g_changeBareCpu[i]),
                        median(g_changeClientCpu[i]) / median(g_changeBareCpu[i]));
        if (!g_changeClientCpu[i].empty() && !g_changePlainCpu[i].empty() && median(g_changePlainCpu[i]) > 0)
            std::printf("note: the same over the plain form's processor time, its main thread and its worker's "
                        "requests (%s): min %.3f / median %.3f ms, ratio of medians %.2fx\n",
                        kChanges[i].label, minimum(g_changePlainCpu[i]), median(g_changePlainCpu[i]),
                        median(g_changeClientCpu[i]) / median(g_changePlainCpu[i]));
        // The client's own work: its processor time less what the plain form's
        // main thread does for the same change (typing, the focus moving on, the
        // answer set into the fields and painted, the hand-off to its worker),
        // which both share, over the bare requests'. Beside it the same less the
        // plain form's painting only, and the plain form's main thread less its
        // painting: the typing alone, which the bare requests do not do.
        if (!g_changeClientCpu[i].empty() && !g_changePlainCpu[i].empty() && !g_changeBareCpu[i].empty() &&
            median(g_changeBareCpu[i]) > 0) {
            const double bare = median(g_changeBareCpu[i]);
            std::vector<double> plainMain, plainTyping;
            for (size_t k = 0; k < g_changePlainCpu[i].size(); ++k) {
                plainMain.push_back(g_changePlainCpu[i][k] - g_changePlainWorkerCpu[i][k]);
                plainTyping.push_back(plainMain.back() - g_changePlainPaint[i][k]);
            }
            const double shared = median(plainMain);
            const double plainPaint = median(g_changePlainPaint[i]);
            std::vector<double> own, ownPainting;
            for (double cpu : g_changeClientCpu[i]) {
                own.push_back(cpu - shared);
                ownPainting.push_back(cpu - plainPaint);
            }
            std::printf("note: painting per round trip (%s), the main thread's paint events from the key to the painted "
                        "answer: client median %.3f ms, paint passes %.0f, widget paints %.0f; plain form median %.3f ms, "
                        "paint passes %.0f, widget paints %.0f\n",
                        kChanges[i].label, median(g_changeClientPaint[i]), median(g_changeClientPasses[i]),
                        median(g_changeClientWidgetPaints[i]), plainPaint, median(g_changePlainPasses[i]),
                        median(g_changePlainWidgetPaints[i]));
            std::printf("note: the client's own work per round trip (%s): its main and socket threads from the key to "
                        "the painted answer, less the plain form's main thread (median %.3f ms: typing, focus, answer "
                        "set and painted, hand-off to its worker): min %.3f / median %.3f ms over the bare requests' "
                        "median %.3f ms, ratio of medians %.2fx (goal <= 1.5x)\n",
                        kChanges[i].label, shared, minimum(own), median(own), bare, median(own) / bare);
            std::printf("note: of it (%s), the socket thread min %.3f / median %.3f ms (the plain form's worker in its "
                        "requests min %.3f / median %.3f ms); less only the plain form's painting the client's is median %.3f ms, %.2fx the bare; "
                        "the plain form's main thread less its painting is median %.3f ms, %.2fx the bare\n",
                        kChanges[i].label, minimum(g_changeClientSocketCpu[i]), median(g_changeClientSocketCpu[i]),
                        minimum(g_changePlainWorkerCpu[i]), median(g_changePlainWorkerCpu[i]),
                        median(ownPainting), median(ownPainting) / bare, median(plainTyping),
                        median(plainTyping) / bare);
        }
        auto painted = [&](const char* who, const std::vector<std::string>& widgets) {
            if (widgets.empty())
                return;
            std::string list;
            for (const std::string& w : widgets)
                list += (list.empty() ? "" : ", ") + w;
            std::printf("note: widgets %s painted in its last round trip (%s): %s\n", who, kChanges[i].label, list.c_str());
        };
        painted("the client", g_changeClientPainted[i]);
        painted("the plain form", g_changePlainPainted[i]);
        if (!g_changeClientCpuWithReset[i].empty() && !g_changeBareCpu[i].empty() && median(g_changeBareCpu[i]) > 0)
            std::printf("note: the same with the field's focus and text set again before the key (%s): min %.3f / "
                        "median %.3f ms, ratio of medians %.2fx\n",
                        kChanges[i].label, minimum(g_changeClientCpuWithReset[i]),
                        median(g_changeClientCpuWithReset[i]),
                        median(g_changeClientCpuWithReset[i]) / median(g_changeBareCpu[i]));
    }
    s3ConnectionList::closeAllConnections();
    s3TempDirRemove();
    // 100,000 customers take some 17 MB: never left behind in the temporary folder.
    if (g_server != nullptr)
        QDir(g_server->dir.path()).removeRecursively();
    return 0;
}
