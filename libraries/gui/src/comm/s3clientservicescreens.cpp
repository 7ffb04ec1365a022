// The server's requests on an open record screen or object selection: fields
// and rows set, rows moved, the screen's update, popup menus, pushed search
// results, status line and charts. Requests whose content does not fit the
// screen that waits (a push while no selection searches, rows that are no
// permutation) are traced and answered as if nothing happened; the screen goes on.
#include "comm/s3callbackeventmodel.h"
#include "comm/s3clientservicehost.h"
#include "comm/connection.h"
#include "comm/s3eventmodellist.h"
#include "screen/dbobjektwahleventmodel.h"

#include <core/s3handoff.h>
#include "widget/chart/s3chart.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3beeperror.h>
#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <shared/s3services.h>

#include <memory>

namespace {

// Copies the value, tip text, both colours and the read-only flag one by one, so that the older
// field request can run through the newer handler. A property not set here keeps the default of
// ID_2.
ID_2 toId2(const ID& id)
{
    ID_2 out;
    out.setValue(id.value()).setTipText(id.tipText()).setTextColor(id.textColor()).setBkgndColor(id.bkgndColor()).setReadOnly(id.readOnly());
    return out;
}

// Looks a model up by the id the request carries, not by who waits for an answer. The cast is
// unchecked, so the endpoint must be a connection or null; null gives null.
s3EventModel* registeredModel(s3ServiceEndpoint* con, int id)
{
    auto* c = static_cast<connection*>(con);
    return c != nullptr ? c->eventModelList().pickModel(id) : nullptr;
}

} // namespace

s3EventModel* s3ClientServiceHost::SERVER_DO_requestScreenUpdate(s3ServiceEndpoint* con, s3EventModel* model,
                                                                 const s3Request_requestScreenUpdate& request)
{
    dbEventModel* screen = s3AsDbEventModel(model);
    if (screen == nullptr)
        return nullptr;
    // The callback must exist before the call, because the screen is given it to report to. If the
    // screen refuses, it is deleted here and null goes back, so a screen that returns false must
    // not keep the pointer. If it accepts, the callback is returned as the model for this request.
    auto* callback = new s3CallbackEventModel(static_cast<connection*>(con));
    if (!screen->requestScreenUpdate(callback, request.updateKopfInhalt, request.updateKopfSchutz,
                                     request.updateTabInhalt, request.updateTabSchutz, request.updateZeilen,
                                     request.updateFelder, request.updateAnzZeilen, request.nextCursorPos)) {
        delete callback;
        return nullptr;
    }
    return callback;
}

void s3ClientServiceHost::SERVER_RETURN_requestScreenUpdate(s3EventModel*, s3Answer_requestScreenUpdate&) {}

void s3ClientServiceHost::SERVER_DO_setScreenField(s3ServiceEndpoint* con, s3EventModel* model,
                                                   const s3Request_setScreenField& request, s3Answer_setScreenField&)
{
    // The older request is rewritten as the newer one and handed on, so both forms follow the same
    // path. The inner answer is a throwaway, since neither form fills one in.
    s3Request_setScreenField_v2 v2;
    v2.s3ID = request.s3ID;
    v2.s3Type = request.s3Type;
    v2.row = request.row;
    v2.data = toId2(request.data);
    s3Answer_setScreenField_v2 none;
    SERVER_DO_setScreenField_v2(con, model, v2, none);
}

void s3ClientServiceHost::SERVER_DO_setScreenField_v2(s3ServiceEndpoint*, s3EventModel* model,
                                                      const s3Request_setScreenField_v2& request,
                                                      s3Answer_setScreenField_v2&)
{
    if (model == nullptr)
        return;
    s3Item item;
    item.m_s3ID = request.s3ID;
    item.m_s3Type = request.s3Type;
    // Request rows count from 1, and anything below 1 means a field outside the table. Row 3 gives
    // a table item with index 2; row 0 gives a plain field with index -1.
    item.m_isTableItem = request.row >= 1;
    const int rowIndex = request.row - 1;
    model->setChildText(item, s3WidgetDataItem::fromRecord(request.data, rowIndex));
    // The flag is passed on whatever its value, so a request that only means to change the text
    // also sets the item's write protection.
    model->setItemReadOnly(item, request.data.readOnly(), rowIndex);
}

void s3ClientServiceHost::SERVER_DO_insertScreenRow(s3ServiceEndpoint*, s3EventModel* model,
                                                    const s3Request_insertScreenRow& request, s3Answer_insertScreenRow&)
{
    // Row 1 becomes index 0. Row 0, a negative row or a model without a table leaves everything as
    // it is.
    if (model != nullptr && model->table() != nullptr && request.row >= 1)
        model->insertRow(model->table(), request.row - 1);
}

void s3ClientServiceHost::SERVER_DO_removeScreenRow(s3ServiceEndpoint*, s3EventModel* model,
                                                    const s3Request_removeScreenRow& request, s3Answer_removeScreenRow&)
{
    if (model != nullptr && model->table() != nullptr && request.row >= 1)
        model->removeRows(model->table(), request.row - 1, 1);
}

void s3ClientServiceHost::SERVER_DO_moveScreenRows(s3ServiceEndpoint*, s3EventModel* model,
                                                   const s3Request_moveScreenRows& request, s3Answer_moveScreenRows&)
{
    dbEventModel* screen = s3AsDbEventModel(model);
    if (request.rowNumbers.isEmpty() || screen == nullptr)
        return;
    QVector<int> rows;
    rows.reserve(request.rowNumbers.size());
    // All numbers are shifted to count from 0 before either use: 3, 1, 2 becomes 2, 0, 1.
    for (int n : request.rowNumbers)
        rows.append(n - 1);
    // With sort set, the list is the new order of the rows and rowInsert is not read. Otherwise
    // the listed rows move to rowInsert, which is shifted by one as well.
    if (request.sort)
        screen->applyServerRowOrder(rows);
    else
        screen->moveTableRows(rows, request.rowInsert - 1);
}

void s3ClientServiceHost::SERVER_DO_popupMenu(s3ServiceEndpoint*, s3EventModel* model,
                                              const s3Request_popupMenu& request, s3Answer_popupMenu& answer)
{
    // These values stand when the model is no database screen: index -1 and no command. Otherwise
    // the screen returns the index and writes the command straight into the answer.
    answer.resultIndex = -1;
    answer.resultCmd.clear();
    if (dbEventModel* screen = s3AsDbEventModel(model))
        answer.resultIndex = screen->execPopupMenu(request.menuInfo, answer.resultCmd);
}

void s3ClientServiceHost::SERVER_DO_dbObjektwahlAddSearchResults(s3ServiceEndpoint*, s3EventModel* model,
                                                                 const s3Request_dbObjektwahlAddSearchResults& request,
                                                                 s3Answer_dbObjektwahlAddSearchResults& answer)
{
    answer.weitermachen = true;
    dbObjektwahlEventModel* selection = s3AsObjektwahlEventModel(model);
    if (selection == nullptr || !selection->isSearching()) {
        // A push while no selection waits for results fits no request: the
        // server is told to stop, and the waiting screen goes on as it was.
        glob::traceLine(s3Literal("SERVER_DO_dbObjektwahlAddSearchResults:\n  parentEventModel = %1: kein suchendes dbObjektwahlEventModel!")
                            .arg(s3String::hex(static_cast<const void*>(model))));
        answer.weitermachen = false;
        return;
    }
    // The selection itself decides whether the server goes on sending, and its return value is the
    // answer.
    answer.weitermachen = selection->addSearchResults(request.searchResults);
}

// Queues a batch of found rows for the thread of the application object and returns at once.
// Unlike the request above, it has no answer, so the selection's wish to stop is not reported from
// here.
void s3PassSearchBatch(connection* con, QVector<DSR>&& rows)
{
    // The serial is taken now because the connection may be deleted before the queued call runs,
    // and a new one may get the same address. The pointer alone could not tell them apart.
    const quint64 serial = con->serial();
    // The shared pointer lets the callable be copied without copying the rows; they are moved in
    // once and freed with the last copy.
    auto batch = std::make_shared<QVector<DSR>>(std::move(rows));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        s3HandOff([con, serial, batch] {
            // The order matters: isAlive() has to pass before the pointer may be used to read the
            // serial.
            if (!connection::isAlive(con) || con->serial() != serial)
                return;
            s3EventModel* waiting = nullptr;
            // Searches from the innermost entry outwards for the first model that still exists.
            // Entries of server requests without a model, or whose model was deleted, are passed
            // over: with a selection at 0 and an empty entry at 1, the selection is found.
            for (int i = con->answerStack().size() - 1; i >= 0 && waiting == nullptr; --i)
                waiting = con->answerStack().at(i).model.data();
            dbObjektwahlEventModel* selection = s3AsObjektwahlEventModel(waiting);
            // Checked only now, when the batch arrives, since the search may have ended while it
            // was queued.
            if (selection == nullptr || !selection->isSearching()) {
                glob::traceLine(s3Literal("s3PassSearchBatch: %1 rows without a searching selection are dropped").arg(batch->size()));
                return;
            }
            selection->addSearchResults(*batch);
        }),
        Qt::QueuedConnection);
}

void s3ClientServiceHost::SERVER_DO_setStatusMsg(s3ServiceEndpoint* con, s3EventModel*,
                                                 const s3Request_setStatusMsg& request, s3Answer_setStatusMsg&)
{
    // The request names its own target, so the status line of a screen other than the waiting one
    // can be set; an unknown id is ignored.
    s3EventModel* model = registeredModel(con, request.evtModelId);
    if (model == nullptr)
        return;
    s3String text = request.text;
    // A leading exclamation mark asks for a beep and is not shown: "!Locked" beeps and shows
    // "Locked". Just one is removed, so "!!Locked" shows "!Locked".
    if (text.startsWith(QLatin1Char('!'))) {
        text.remove(0, 1);
        s3BeepError(false);
    }
    model->setStatusMessageDeferred(text);
}

void s3ClientServiceHost::SERVER_DO_setStatusColor(s3ServiceEndpoint* con, s3EventModel*,
                                                   const s3Request_setStatusColor& request, s3Answer_setStatusColor&)
{
    s3EventModel* model = registeredModel(con, request.evtModelId);
    if (model == nullptr)
        return;
    const QColor text = s3ColorFromColorRef(COLORREF(request.textColor));
    const QColor background = s3ColorFromColorRef(COLORREF(request.bkgndColor));
    // Item id 0 stands for no single item, so the colours then go to the status line as a whole.
    if (request.itemID != 0)
        model->setStatusItemColorsOnAllFrames(request.itemID, text, background);
    else
        model->setStatusColorsOnAllFrames(text, background);
}

void s3ClientServiceHost::SERVER_DO_ChartFromFile(s3ServiceEndpoint*, s3EventModel* model,
                                                  const s3Request_ChartFromFile& request, s3Answer_ChartFromFile& answer)
{
    answer.ok = false;
    answer.errText.clear();
    if (glob::testFlags()->contains(183))
        s3TestausProxy::instance()->write(s3String("SERVER_DO_ChartFromFile") +
                                          s3String("() parentEventModel=%1 itemName=%2 tab=%3\n%4")
                                              .arg(s3String::hex(static_cast<const void*>(model)), request.itemName,
                                                   s3String(request.tab ? "true" : "false"), request.chartData));
    // Our chart control draws in both looks, so Qt-look screens get their charts too.
    if (model == nullptr)
        return;
    // The server names a chart data file or sends its text.
    QString text = request.chartData;
    // A line break marks the text as chart data, so it is never tried as a path. Text on a single
    // line that names no file is taken as data too.
    if (!text.contains(QLatin1Char('\n')) && QFileInfo(text).isFile()) {
        QFile file(text);
        if (file.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(file.readAll());
    }
    // Every chart pane among the children of the name takes the data.
    s3EventModel::NameRange range;
    // An empty range counts as not found. The loop tests this flag before it touches the
    // iterators, which only mean something after a successful lookup.
    const bool found = model->getS3NameChildIterPair(s3ChildNameKey{request.itemName, request.tab}, range) &&
                       range.first != range.second;
    // Keeps apart a name that belongs to no chart and a chart that refused the data; the error
    // text at the end depends on it.
    bool chartFound = false;
    for (auto it = range.first; found && it != range.second; ++it)
        if (auto* chart = dynamic_cast<s3Chart*>(it->second.m_win)) {
            chartFound = true;
            QString error;
            // One pane that takes the data is enough for success. If the first fails and the
            // second succeeds, the first one's error is cleared below; if both fail, the last
            // error is kept.
            if (chart->fillChartFromFile(text, model->gotoRowIndex(), error))
                answer.ok = true;
            else if (!answer.ok)
                answer.errText = error;
        }
    if (answer.ok) {
        answer.errText.clear();
        return;
    }
    // A chart was there but refused, so its own error text stays in the answer.
    if (chartFound)
        return;
    // Message 4377 is for a name that exists without a chart behind it, 4376 for a name not found
    // at all. The bracket tells whether the table or the other fields were searched.
    answer.errText = s3GetMessageText(found ? 4377 : 4376).arg(request.itemName) + s3Literal(" (") +
                     s3GetMessageText(request.tab ? 1009 : 1967) + s3Literal(")");
}
