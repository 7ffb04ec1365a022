// The update cycles of a record screen: an answer names what changed (the
// header switches, table rows, single fields, the row count); the screen
// fetches them row by row or field by field and applies each answer before
// it takes input again.
#include "screen/dbeventmodel.h"

#include "comm/connection.h"
#include "comm/s3answerreader.h"
#include "comm/s3connectionsetup.h"
#include "dialog/s3messagebox.h"
#include "event/s3func.h"
#include "frame/s3docwindow.h"
#include "screen/dbanswersteps.h"
#include "widget/chart/s3chart.h"
#include "widget/combo/s3combobox.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/tree/s3tree.h"

#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3objecthistory.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <shared/s3services.h>

#include <QFile>
#include <QTextStream>

namespace {

s3String self(const void* p) { return s3String::hex(p); }
bool offers(const char* service) { return s3ServerFunctionAvailable(s3String(QString::fromLatin1(service))); }

// Lifts a record of the older service to the newer type, so the code that applies an answer deals
// with ID_2 alone, whichever service sent it. Value, tip, both colours and the read-only flag are
// carried over; anything else in ID_2 keeps its default.
ID_2 toId2(const ID& id)
{
    ID_2 out;
    out.setValue(id.value()).setTipText(id.tipText()).setTextColor(id.textColor()).setBkgndColor(id.bkgndColor()).setReadOnly(id.readOnly());
    return out;
}

// A list holding just -1 stands for every row of the table. An empty list is not the same: it
// names no row at all, and updateZeilen then has no table work. Otherwise the entries are row
// numbers counted from 1.
bool allRows(const QVector<int>& rows) { return rows.size() == 1 && rows.first() == -1; }

// Appends to a dump file in UTF-16LE, each write with its byte-order mark.
void appendDump(const char* fileName, const QString& text)
{
    // The file is opened without the Text flag, so Qt does not translate line ends; that would put
    // single bytes between the two-byte characters. If it cannot be opened, the dump is dropped
    // without a message.
    QFile file(QString::fromLatin1(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString withMark = QChar(0xFEFF) + text;
    file.write(reinterpret_cast<const char*>(withMark.utf16()), withMark.size() * 2);
}

// The header update that follows a field change: `request` holds what the
// screen knows when it sends the change, the answer adds the rest.
template <class Edit, class Update>
s3FollowUp headerFollowUp(const typename Update::Request& request)
{
    s3FollowUp followUp;
    followUp.after = Edit::serviceName();
    // The lambda captures the request by value because it runs only after this function has
    // returned. It returns false, with nothing packed, when the answer cannot be unpacked or does
    // not ask for the header first.
    followUp.make = [request](s3PacketBuffer& packet, s3ServiceEndpoint::Unpacked& unpacked, s3ServiceEndpoint& out) {
        using Answer = typename Edit::Answer;
        unpacked = s3ServiceCodec<Edit>::template unpackBytes<Answer>(packet);
        if (!unpacked.ok)
            return false;
        const Answer& answer = *static_cast<const Answer*>(unpacked.message.get());
        if (!dbAnswerSteps::asksForHeaderFirst(answer))
            return false;
        // The captured request is const inside the lambda, so the flags and row list from the
        // answer go into a copy. The stored request therefore stays as it was built.
        typename Update::Request update = request;
        update.doInhalt = answer.updateKopfInhalt;
        update.doSchutz = answer.updateKopfSchutz;
        update.updateZeilen = answer.updateZeilen;
        s3ServiceCodec<Update>::pack(&out, update);
        return true;
    };
    return followUp;
}

// Fills in the parts of the request that are fixed for a header: row 0, no step to a next table
// row and no combo box items. The content and protection flags are left to the answer.
template <class Edit, class Update>
s3FollowUp headerFollowUp(const s3String& context, const QVector<IIT>& items, const QVector<s3String>& columnNames)
{
    typename Update::Request request;
    request.anwKontext = context;
    request.updateAktZeile = 0;
    request.updateS3Items = items;
    request.isNextTableRow = false;
    request.doTableComboBoxItems = false;
    request.tableColumnItemNames = columnNames;
    return headerFollowUp<Edit, Update>(request);
}

} // namespace

// Hands the connection a follow-up that can turn the answer to a field edit directly into the
// request for the header. It has to be built before that answer is there, so it holds copies of
// the context, the header's items and the column names.
void dbEventModel::armHeaderUpdate()
{
    connection* con = getConnection();
    // A zoom window may close on the answer: the screen decides that itself.
    if (con == nullptr || (isAktFrameZoomWindow() && table() != nullptr))
        return;
    // The request as updateZeilen builds it for the header.
    const QVector<IIT> items = updateItemsOf(false);
    QVector<s3String> columnNames;
    // The names go along only after the panes were reloaded. m_panesReloaded stays set here,
    // because the answer may not call for the follow-up; updateZeilen clears it once it takes the
    // names for a request of its own.
    if (m_panesReloaded && table() != nullptr)
        columnNames = tableColumnItemNames(table());
    // The server may offer the newer form of either service without the other. Request and answer
    // types are fixed at compile time, so each of the four pairs needs its own instantiation.
    const bool editV2 = offers("maskeFeldedit_v2");
    const bool updateV2 = offers("maskeUpdateZeilen_v2");
    if (editV2 && updateV2)
        con->armFollowUp(headerFollowUp<s3Service_maskeFeldedit_v2, s3Service_maskeUpdateZeilen_v2>(m_anwKontext, items, columnNames));
    else if (editV2)
        con->armFollowUp(headerFollowUp<s3Service_maskeFeldedit_v2, s3Service_maskeUpdateZeilen>(m_anwKontext, items, columnNames));
    else if (updateV2)
        con->armFollowUp(headerFollowUp<s3Service_maskeFeldedit, s3Service_maskeUpdateZeilen_v2>(m_anwKontext, items, columnNames));
    else
        con->armFollowUp(headerFollowUp<s3Service_maskeFeldedit, s3Service_maskeUpdateZeilen>(m_anwKontext, items, columnNames));
}

// Stores what an answer said has changed and starts the cycle that fetches it. The members set
// here are read again for each following request and answer, so they must stay unchanged until the
// cycle ends. Returns false if there was nothing to send.
bool dbEventModel::requestScreenUpdate(s3CallbackEventModel* callback, bool kopfInhalt, bool kopfSchutz,
                                       bool tabInhalt, bool tabSchutz, const QVector<int>& rows,
                                       const QVector<IRI>& fields, int rowCount, const CP& nextCursorPos)
{
    m_updateKopfInhalt = kopfInhalt;
    m_updateKopfSchutz = kopfSchutz;
    m_updateTabInhalt = tabInhalt;
    m_updateTabSchutz = tabSchutz;
    m_updateAnzZeilen = rowCount;
    m_updateZeilen = rows;
    m_updateFelder = fields;
    setNextCursorPos(nextCursorPos);
    // The update of a screen that waited for no answer gives it its events back at the end.
    m_eventsOnBeforeScreenUpdate = isAktFrameEventsOn();
    // Sending stops the events, so their state had to be read before this call. The callback is
    // stored only when a request went out; without one no answer will come that could serve it.
    const bool requested = requestUpdates(10021);
    if (requested)
        m_screenUpdateModel = callback;
    return requested;
}

// Puts the cycle at its starting point. m_updateAktZeile is -1 while single fields are fetched, 0
// for the header and 1 or more for table rows; m_updateAktIndex is the position in m_updateZeilen,
// with -1 for no entry reached yet.
bool dbEventModel::requestUpdates(int code)
{
    using dbAnswerSteps::UpdateStart;
    m_updateAktIndex = -1;
    switch (dbAnswerSteps::updateStart(m_updateFelder, m_updateKopfInhalt, m_updateKopfSchutz)) {
    case UpdateStart::Fields:
        m_updateAktZeile = -1;
        return sendMaskeUpdateFelder(code);
    case UpdateStart::Header:
        m_updateAktZeile = 0;
        break;
    case UpdateStart::Rows:
        m_updateAktZeile = 1;
        break;
    }
    return updateZeilen(code, false);
}

// Decides which children take part in an update. Both request builders use it, so a change here
// alters what is asked for in field updates as well as in header and row updates.
bool dbEventModel::isPlainServerField(const s3ChildInfo& child) const
{
    const s3Item& item = child.m_s3Item;
    // The server addresses a field by its ID and type, so a child without a positive ID or without
    // a type cannot be asked for.
    if (item.m_s3ID < 1 || item.m_s3Type.isEmpty())
        return false;
    const s3DocWindow* frame = aktFrame();
    // In a normal window a table item with a window of its own is left out; in other frames the
    // same kind of child is kept.
    if (item.m_isTableItem && child.m_win != nullptr && frame != nullptr && frame->isNormalWindow())
        return false;
    return !(s3IsTableItemKind(child.m_function) && child.m_parentMenu != nullptr);
}

// Builds m_fieldRequestList from the pending fields and sends it. The list must stay as it was
// sent until the answer is applied, because auswerteUpdateFelder matches entries to fields by
// position alone.
bool dbEventModel::sendMaskeUpdateFelder(int code)
{
    m_fieldRequestList.clear();
    for (const IRI& pending : m_updateFelder) {
        s3Item item;
        item.m_s3ID = pending.s3ID();
        // Row 0 means a field of the header, any other number a row of the table. The lookup item
        // has no type, so one pending ID can yield several entries, one for each type found under
        // it.
        item.m_isTableItem = pending.row() != 0;
        ItemRange range;
        if (!getS3ItemChildIterPair(item, range))
            continue;
        s3Item last;
        for (auto it = range.first; it != range.second; ++it) {
            const s3ChildInfo& child = it->second;
            // Only the child just before is compared, so equal items are sent once as long as they
            // follow each other in the range. A second entry for the same item would make the
            // answer one longer without adding a field.
            if (!isPlainServerField(child) || child.m_s3Item == last)
                continue;
            last = child.m_s3Item;
            IRIT entry;
            entry.setRow(pending.row()).setS3ID(child.m_s3Item.m_s3ID).setS3Type(child.m_s3Item.m_s3Type);
            m_fieldRequestList.append(entry);
        }
    }
    // With nothing to ask for, the pending list is emptied as well. recvMaskeUpdate looks at this
    // list to tell a field answer from a row answer, so a leftover would make the next row answer
    // be read as the wrong type.
    if (m_fieldRequestList.isEmpty()) {
        m_updateFelder.clear();
        return false;
    }
    if (glob::testFlag(170))
        m_sendRecvWatch.start(false);
    stopEvents();
    if (offers("maskeUpdateFelder_v2"))
        do_send_maskeUpdateFelder_v2(this, code, m_anwKontext, m_fieldRequestList);
    else
        do_send_maskeUpdateFelder(this, code, m_anwKontext, m_fieldRequestList);
    return true;
}

// Lists the fields of the header or of one table row in the order in which they are requested. The
// server's entries come back without IDs, so this order is what links each value to its field.
QVector<IIT> dbEventModel::updateItemsOf(bool forTable)
{
    QVector<IIT> items;
    // A table row starts with an entry of ID 0 that belongs to no single field.
    // auswerteUpdateZeilen applies its content but not its read-only flag. It also means that the
    // list for a table is never empty, while that for a header can be.
    if (forTable) {
        IIT row;
        row.setS3ID(0);
        items.append(row);
    }
    ItemRange range;
    s3Item all;
    all.m_isTableItem = forTable;
    if (!getS3ItemChildIterPair(all, range))
        return items;
    for (auto it = range.first; it != range.second; ++it) {
        const s3ChildInfo& child = it->second;
        if (!isPlainServerField(child))
            continue;
        IIT entry;
        entry.setS3ID(child.m_s3Item.m_s3ID).setS3Type(child.m_s3Item.m_s3Type);
        if (!items.isEmpty() && items.last() == entry)
            continue;
        items.append(entry);
    }
    return items;
}

// Finds the next step of the cycle, the header or one table row, and sends its request. Returns
// true while an answer is awaited and false once nothing is left, after tidying up the table or
// tree. The caller must then turn the events on again, since no answer will follow.
bool dbEventModel::updateZeilen(int code, bool nextTableRow)
{
    bool doInhalt = false, doSchutz = false;
    bool send = false;
    if (m_updateAktZeile == 0) {
        if (m_updateKopfInhalt || m_updateKopfSchutz) {
            doInhalt = m_updateKopfInhalt;
            doSchutz = m_updateKopfSchutz;
            m_updateItems = updateItemsOf(false);
            send = true;
        } else {
            // A header with neither content nor protection to fetch is passed over, and the same
            // call goes on with the first table row.
            m_updateAktZeile = 1;
        }
    }
    s3Table* t = table();
    if (!send) {
        if (m_updateZeilen.isEmpty())
            return false;
        if (t == nullptr && tree() == nullptr) {
            if (glob::testFlag(126))
                glob::traceLine(s3Literal("dbEventModel::updateZeilen(this=%1) keine Tabelle/Baumansicht vorhanden").arg(self(this)));
            m_updateZeilen.clear();
            m_updateAktZeile = -1;
            return false;
        }
        // When every row comes anew, the tree is emptied before the first one and stays undrawn
        // until the last. Drawing is turned on again in the branch below that finds no further
        // row.
        if (m_updateAktZeile == 1 && allRows(m_updateZeilen) && tree() != nullptr) {
            tree()->setRedraw(false);
            tree()->resetData();
        }
        if (m_updateAktZeile == 1 && glob::testFlag(171) && t != nullptr)
            t->setRedraw(false);
        // Missing rows are added before the first one is fetched, so the answers find their rows
        // in place. Surplus rows are left alone here and go at the end, in removeAdditionalRows.
        if (t != nullptr && t->rowCount() < m_updateAnzZeilen) {
            if (glob::testFlag(160))
                glob::traceLine(s3Literal("dbEventModel::updateZeilen(this=%1) vorher: m_updateAnzZeilen=%2 numRows=%3")
                                    .arg(self(this))
                                    .arg(m_updateAnzZeilen)
                                    .arg(t->rowCount()));
            s3StopWatch watch;
            watch.start();
            const int before = t->rowCount();
            // Rows with a label of their own come one by one, each with its label.
            if (newRowLabel(t, before).isEmpty())
                t->setRowCount(m_updateAnzZeilen, true);
            else
                while (t->rowCount() < m_updateAnzZeilen && t->insertRow(-1, newRowLabel(t, t->rowCount()), true)) {
                }
            if (glob::testFlag(170))
                glob::traceLine(s3Literal("dbEventModel::updateZeilen(this=%1) setRowCount(%2 --> %3) t=%4")
                                    .arg(self(this))
                                    .arg(before)
                                    .arg(m_updateAnzZeilen)
                                    .arg(watch.elapsed()));
            if (glob::testFlag(160))
                glob::traceLine(s3Literal("dbEventModel::updateZeilen(this=%1) nachher: numRows=%2").arg(self(this)).arg(t->rowCount()));
        }
        // The next row to fetch.
        bool taken = false;
        // Walks upwards to the next row that is named. With m_updateZeilen {2, 5} and a start at
        // row 1, row 1 is passed over, row 2 matches and m_updateAktIndex becomes 0. When the walk
        // goes on from row 3, it stops at 5 with index 1. A repeated number is skipped once the
        // row has moved past it.
        while (m_updateAktZeile <= m_updateAnzZeilen) {
            bool named = false;
            if (allRows(m_updateZeilen)) {
                named = true;
            } else if (m_updateAktIndex + 1 < m_updateZeilen.size() &&
                       m_updateZeilen.at(m_updateAktIndex + 1) == m_updateAktZeile) {
                named = true;
                ++m_updateAktIndex;
            } else if (m_updateAktIndex + 1 < m_updateZeilen.size() &&
                       m_updateZeilen.at(m_updateAktIndex + 1) < m_updateAktZeile) {
                // A row order that is not ascending is not followed backwards.
                ++m_updateAktIndex;
                continue;
            }
            // A named row is still passed over if neither its content nor its protection is
            // wanted. The first fill of a screen asks for both, whatever the flags say.
            if (named) {
                doInhalt = m_updateTabInhalt;
                doSchutz = m_updateTabSchutz;
                if (m_initialUpdate)
                    doInhalt = doSchutz = true;
                if (doInhalt || doSchutz) {
                    taken = true;
                    break;
                }
            }
            ++m_updateAktZeile;
        }
        if (m_initialUpdate && taken) {
            doInhalt = doSchutz = true;
            m_initialUpdate = false;
        }
        // No row is left, so the cycle ends here: the progress message is cleared, surplus rows
        // are removed, drawing is turned on again and the state is reset. Column widths are
        // adjusted only when all rows were fetched.
        if (!taken) {
            const bool manyRows = m_updateAnzZeilen > 20 && (allRows(m_updateZeilen) || m_updateZeilen.size() > 20);
            if (manyRows)
                setStatusMessage(s3String(), false);
            removeAdditionalRows();
            if (glob::testFlag(171) && t != nullptr)
                t->setRedraw(true);
            if (allRows(m_updateZeilen)) {
                if (t != nullptr)
                    autoAdjustTableColumns(false);
                else if (tree() != nullptr)
                    tree()->setRedraw(true);
            }
            // With the list empty and the row at -1, a further call finds no table work and
            // returns false at once.
            m_updateZeilen.clear();
            m_updateAktZeile = -1;
            if (glob::testFlag(204))
                writeTableDump();
            return false;
        }
        // The field list is built for the first table row and kept for those after it. On the step
        // from the header to the table nextTableRow must be false, otherwise the header's fields
        // would be requested for the row.
        if (!nextTableRow)
            m_updateItems = updateItemsOf(true);
    }
    const bool manyRows = m_updateAnzZeilen > 20 && (allRows(m_updateZeilen) || m_updateZeilen.size() > 20);
    // Shows progress for long updates only: row 30 of 120 gives 30 * 100 / 120 = 25 percent.
    // manyRows requires more than 20 rows, so the division never meets a zero.
    if (manyRows && m_updateAktZeile > 0)
        setStatusMessage(s3Literal("%1: %2% (%3 %4 %5)")
                             .arg(s3GetMessageText(t != nullptr ? 3639 : 9709))
                             .arg(m_updateAktZeile * 100 / m_updateAnzZeilen)
                             .arg(m_updateAktZeile)
                             .arg(s3GetMessageText(2735))
                             .arg(m_updateAnzZeilen),
                         false);
    QVector<s3String> columnNames;
    // The column names are sent once after the panes were reloaded; clearing the flag keeps them
    // out of the requests for the rows that follow.
    if (m_panesReloaded && t != nullptr) {
        columnNames = tableColumnItemNames(t);
        m_panesReloaded = false;
    }
    if (glob::testFlag(170))
        m_sendRecvWatch.start(false);
    // Combo box items are asked for only along with the content of a table row, and only if the
    // table can show such cells.
    const bool comboItems = m_updateAktZeile > 0 && doInhalt && t != nullptr && t->supportsComboBoxCells();
    stopEvents();
    // recvMaskeUpdate makes the same check to choose the answer type, so both places must come to
    // the same result for one request.
    if (offers("maskeUpdateZeilen_v2"))
        do_send_maskeUpdateZeilen_v2(this, code, m_anwKontext, m_updateAktZeile, m_updateItems, doInhalt, doSchutz,
                                     m_updateZeilen, nextTableRow, comboItems, columnNames);
    else
        do_send_maskeUpdateZeilen(this, code, m_anwKontext, m_updateAktZeile, m_updateItems, doInhalt, doSchutz,
                                  m_updateZeilen, nextTableRow, comboItems, columnNames);
    return true;
}

// Reads the answer to whichever request the cycle sent last and passes its parts on in a common
// form. Only one of contents and contents2 is filled, depending on the service. The caller must
// hand in both empty, because the functions that apply them take contents2 whenever it has
// entries.
void dbEventModel::recvMaskeUpdate(s3DbObjectDescriptor& object, QVector<ID>& contents, QVector<ID_2>& contents2,
                                   QVector<s3String>& meanings)
{
    markReplyArrived();
    s3String text, reference;
    // An empty field list means that a row or header request is under way. Only those answers
    // carry column meanings; for a field update the caller's list is left untouched.
    if (m_updateFelder.isEmpty()) {
        if (offers("maskeUpdateZeilen_v2")) {
            s3Answer_maskeUpdateZeilen_v2 a;
            s3RecvAnswer<s3Service_maskeUpdateZeilen_v2>(this, a);
            text = a.objectExternalRepresentation, reference = a.objectReference;
            contents2 = a.alleInhalte;
            meanings = a.tableColumnMeanings;
        } else {
            s3Answer_maskeUpdateZeilen a;
            s3RecvAnswer<s3Service_maskeUpdateZeilen>(this, a);
            text = a.objectExternalRepresentation, reference = a.objectReference;
            contents = a.alleInhalte;
            meanings = a.tableColumnMeanings;
        }
        traceRequestTiming(s3Literal("dbEventModel::send/recv maskeUpdateZeilen"));
    } else {
        if (offers("maskeUpdateFelder_v2")) {
            s3Answer_maskeUpdateFelder_v2 a;
            s3RecvAnswer<s3Service_maskeUpdateFelder_v2>(this, a);
            text = a.objectExternalRepresentation, reference = a.objectReference;
            contents2 = a.alleInhalte;
        } else {
            s3Answer_maskeUpdateFelder a;
            s3RecvAnswer<s3Service_maskeUpdateFelder>(this, a);
            text = a.objectExternalRepresentation, reference = a.objectReference;
            contents = a.alleInhalte;
        }
        traceRequestTiming(s3Literal("dbEventModel::send/recv maskeUpdateFelder"));
    }
    object = s3DbObjectDescriptor(text, reference);
}

// Applies the answer to a field update by pairing entry i with field i of m_fieldRequestList. A
// shorter answer leaves the remaining fields as they are, and entries beyond the list are traced
// and ignored.
void dbEventModel::auswerteUpdateFelder(const QVector<ID>& contents, const QVector<ID_2>& contents2)
{
    if (glob::testFlag(170))
        m_updateWatch.start(true);
    const int count = contents2.isEmpty() ? contents.size() : contents2.size();
    if (count > m_fieldRequestList.size())
        glob::traceLine(s3Literal("dbEventModel::auswerteUpdateFelder(this=%1) %2 entries for %3 fields: the rest is ignored")
                            .arg(self(this))
                            .arg(count)
                            .arg(m_fieldRequestList.size()));
    for (int i = 0; i < count && i < m_fieldRequestList.size(); ++i) {
        const ID_2 entry = contents2.isEmpty() ? toId2(contents.at(i)) : contents2.at(i);
        const IRIT& field = m_fieldRequestList.at(i);
        // Requests count rows from 1 and widgets from 0, so row 3 becomes index 2. A header field
        // has row 0 and gets -1, which also marks it as not belonging to the table.
        const int rowIndex = field.row() - 1;
        s3Item item;
        item.m_s3ID = field.s3ID();
        item.m_s3Type = field.s3Type();
        item.m_isTableItem = rowIndex >= 0;
        setChildText(item, s3WidgetDataItem::fromRecord(entry, rowIndex));
        setItemReadOnly(item, entry.readOnly(), rowIndex);
    }
    removeAdditionalRows();
    // Emptying the list ends the field update, so the next answer is taken for a row answer.
    m_updateFelder.clear();
    if (glob::testFlag(170))
        glob::traceLine(s3Literal("dbEventModel::auswerteUpdateFelder(this=%1) %2 size=%3 sumUpdateFelder=%4")
                            .arg(self(this), aktFrameTitle())
                            .arg(count)
                            .arg(m_updateWatch.elapsed(true)));
}

// Applies an answer that may hold more than one row. The entries run through m_updateItems again
// and again, and each new pass moves m_updateAktZeile on. With 3 items, 9 entries, all rows wanted
// and a start at row 4, rows 4, 5 and 6 are filled, and m_updateAktZeile ends at 6 if the table
// has that many rows.
void dbEventModel::auswerteUpdateZeilen(bool resetSum, int, const QVector<ID>& contents, const QVector<ID_2>& contents2)
{
    if (glob::testFlag(203) || glob::testFlag(170))
        m_updateWatch.start(resetSum);
    s3Table* t = table();
    if (m_updateAktZeile > 0 && t == nullptr && tree() == nullptr) {
        if (glob::testFlag(126))
            glob::traceLine(s3Literal("dbEventModel::auswerteUpdateZeilen(this=%1) keine Tabelle/Baumansicht vorhanden").arg(self(this)));
        return;
    }
    const bool header = m_updateAktZeile == 0;
    bool doInhalt = header ? m_updateKopfInhalt : m_updateTabInhalt;
    bool doSchutz = header ? m_updateKopfSchutz : m_updateTabSchutz;
    // When single rows were named, the current row must be the one that m_updateAktIndex points
    // to. If it is not, the entries are walked through but neither content nor protection is
    // applied.
    if (!header && !allRows(m_updateZeilen) &&
        !(m_updateAktIndex >= 0 && m_updateAktIndex < m_updateZeilen.size() &&
          m_updateZeilen.at(m_updateAktIndex) == m_updateAktZeile))
        doInhalt = doSchutz = false;
    if (!header && m_initialUpdate)
        doInhalt = doSchutz = true;
    const int count = contents2.isEmpty() ? contents.size() : contents2.size();
    if (glob::testFlag(204)) {
        QVector<ID_2> dump = contents2;
        if (dump.isEmpty())
            for (const ID& id : contents)
                dump.append(toId2(id));
        // The dump must be written before the loop below, since it numbers its lines from
        // m_updateAktZeile and the loop moves that on.
        writeUpdateDump(dump, header);
    }
    // Without items there is nothing to match the entries to, and the access by position in the
    // loop would reach into an empty list.
    const int items = m_updateItems.size();
    if (items == 0)
        return;
    const int startRow = m_updateAktZeile;
    for (int i = 0, position = 0; i < count; ++i, ++position) {
        if (position == items) {
            position = 0;
            // The next row of the answer: only as far as the rows asked for go.
            if (header || m_updateAktZeile >= m_updateAnzZeilen) {
                glob::traceLine(s3Literal("dbEventModel::auswerteUpdateZeilen(this=%1) m_updateAktIndex + 1 = %2 m_updateZeilen.size = %3: "
                                          "entries past the rows asked for are ignored")
                                    .arg(self(this))
                                    .arg(m_updateAktIndex + 1)
                                    .arg(m_updateZeilen.size()));
                break;
            }
            // If all rows are wanted, the next pass belongs to the following row; otherwise it
            // belongs to the next number in the list. With {2, 5} and index 0, the second pass
            // therefore goes to row 5, not row 3.
            if (m_updateAktIndex == -1 || allRows(m_updateZeilen)) {
                ++m_updateAktZeile;
            } else if (m_updateAktIndex + 1 < m_updateZeilen.size()) {
                ++m_updateAktIndex;
                m_updateAktZeile = m_updateZeilen.at(m_updateAktIndex);
            } else {
                glob::traceLine(s3Literal("dbEventModel::auswerteUpdateZeilen(this=%1) m_updateAktIndex + 1 = %2 m_updateZeilen.size = %3: "
                                          "entries past the rows asked for are ignored")
                                    .arg(self(this))
                                    .arg(m_updateAktIndex + 1)
                                    .arg(m_updateZeilen.size()));
                break;
            }
        }
        const ID_2 entry = contents2.isEmpty() ? toId2(contents.at(i)) : contents2.at(i);
        const IIT& updateItem = m_updateItems.at(position);
        const int rowIndex = m_updateAktZeile - 1;
        s3Item item;
        item.m_s3ID = updateItem.s3ID();
        item.m_s3Type = updateItem.s3Type();
        item.m_isTableItem = rowIndex >= 0;
        if (doInhalt) {
            s3WidgetDataItem data = s3WidgetDataItem::fromRecord(entry, rowIndex);
            if ((m_updateAktZeile > 0 || rowIndex >= 0) && m_posteditOk)
                data.dropTransparentColors();
            setChildText(item, data);
        }
        // The leading entry of a table row has ID 0 and stands for no field that could be locked,
        // so its flag is not applied.
        if (doSchutz && item.m_s3ID > 0)
            setItemReadOnly(item, entry.readOnly(), rowIndex);
    }
    if (glob::testFlag(170))
        glob::traceLine(s3Literal("dbEventModel::auswerteUpdateZeilen(this=%1, znr=[%2;%3]) t = %4 sumUpdateZeilen = %5")
                            .arg(self(this))
                            .arg(QString::number(startRow).rightJustified(5, QLatin1Char(' ')))
                            .arg(QString::number(m_updateAktZeile).rightJustified(5, QLatin1Char(' ')))
                            .arg(QString::number(m_updateWatch.elapsed(true)).leftJustified(18, QLatin1Char(' ')))
                            .arg(QString::number(m_updateWatch.total()).leftJustified(4, QLatin1Char(' '))));
}

// Cuts the table down to the row count of the last answer; updateZeilen does the opposite when
// rows are missing. A tree is not touched.
void dbEventModel::removeAdditionalRows()
{
    s3Table* t = table();
    if (t == nullptr)
        return;
    if (glob::testFlag(160))
        glob::traceLine(s3Literal("dbEventModel::removeAdditionalRows(this=%1) vorher: m_updateAnzZeilen=%2 numRows=%3")
                            .arg(self(this))
                            .arg(m_updateAnzZeilen)
                            .arg(t->rowCount()));
    // The count is also the index of the first surplus row: with a count of 10 and 12 rows in the
    // table, removal starts at index 10. A negative count is treated as 0, so the start is always
    // a valid index.
    if (t->rowCount() > m_updateAnzZeilen)
        removeRows(t, qMax(m_updateAnzZeilen, 0), -1);
    if (glob::testFlag(160))
        glob::traceLine(s3Literal("dbEventModel::removeAdditionalRows(this=%1) nachher: numRows=%2").arg(self(this)).arg(t->rowCount()));
}

// Takes over the object an answer names. A descriptor without text leaves the object, the history
// and the ident field as they were, but the title is still worked out anew from the object already
// known.
void dbEventModel::takeObjectDescriptor(const s3DbObjectDescriptor& object)
{
    if (object.hasText()) {
        m_object = object;
        if (auto* combo = qobject_cast<s3ComboBox*>(m_identNumberCombo.data()))
            combo->insertDbObjectDescriptorItem(object);
        showObjectInIdentField();
        s3ObjectHistory::instance()->addToObjectHistory(m_screenNumber, object, false);
    }
    // If one of the conditions fails, an empty suffix is set, which takes an earlier object text
    // out of the titles.
    const bool withObject = glob::userOptions()->useObjectInfoInTitle && !m_screenTest && screenMode() != 1 &&
                            m_object.hasText();
    setTitleSuffixOnAllFrames(withObject ? s3Literal("  [") + m_object.text() + s3Literal("]") : s3String());
}

void dbEventModel::showObjectInIdentField()
{
    const QColor transparent = s3TransparentColor();
    setChildTextByName(s3ChildNameKey{s3Literal("dbObjectID"), false},
                       s3WidgetDataItem(m_object.key(), s3String(), transparent, transparent, false, -1));
}

// Fetches a single row, or the header for an index of -1. Index 4 becomes row 5 with the list {5};
// -1 becomes row 0 and sets only the header flags. The table's own row count is used as the
// target, so no rows are added or removed.
void dbEventModel::updateEineZeile(int rowIndex, bool stop)
{
    m_updateKopfInhalt = m_updateKopfSchutz = rowIndex == -1;
    m_updateTabInhalt = m_updateTabSchutz = rowIndex >= 0;
    m_updateZeilen = {rowIndex + 1};
    m_updateAktZeile = rowIndex + 1;
    m_updateAktIndex = -1;
    m_updateAnzZeilen = table() != nullptr ? table()->rowCount() : 0;
    if (stop)
        stopEvents();
    // If nothing was sent, no answer will arrive to turn the events on again, so it is done here.
    if (!updateZeilen(10020, false))
        startEvents(false);
}

// Makes a table row the one shown in the sub screen and selects it in the table too, so both stay
// on the same row. A negative index changes nothing.
void dbEventModel::initUpdateTableRowSubScreen(int rowIndex, bool resetChartsAlways)
{
    if (rowIndex < 0)
        return;
    setGotoRowIndex(rowIndex);
    setGotoRowActive(true);
    // A chart of another row must not stand beside this row's fields; the
    // server fills it again for the row. Our chart draws in both looks.
    resetCharts(true, resetChartsAlways ? -2 : rowIndex);
    if (s3Table* t = table())
        t->setCurrentRow(rowIndex);
}

// Moves to the next or previous row and wraps at both ends. With 5 rows, forward from index 4
// gives 5 and so 0, and backward from 0 gives -1 and so 4.
void dbEventModel::gotoNeighbourRow(bool forward)
{
    s3Table* t = table();
    if (t == nullptr)
        return;
    // An empty table has the last index -1; the wrapping below would then arrive at row 0, which
    // does not exist.
    if (t->lastRowIndex() < 0) {
        s3ErrorBox(this, s3String(), s3GetMessageText(3641), true);
        return;
    }
    int row = gotoRowIndex() + (forward ? 1 : -1);
    if (row > t->lastRowIndex())
        row = 0;
    if (row < 0)
        row = t->lastRowIndex();
    goToRow(row, true);
}

// Carries out the row marks collected in m_markedRows, as one range if the rows follow each other
// without a gap and m_markLast is set, otherwise row by row. The list is emptied even if there is
// no table, so marks are never applied twice.
void dbEventModel::applyRowMarks()
{
    s3Table* t = table();
    bool block = m_markLast >= 0;
    for (int i = 1; block && i < m_markedRows.size(); ++i)
        block = m_markedRows.at(i) == m_markedRows.at(i - 1) + 1;
    int remembered = -1;
    if (t != nullptr) {
        if (block && !m_markedRows.isEmpty()) {
            // The range keeps the direction in which it was marked. For rows 3 to 6 with
            // m_markFirst 6 and m_markLast 3, the range starts at 6 and ends at 3, and row 3 is
            // the one scrolled into view.
            const bool reversed = m_markFirst >= m_markLast;
            int from = reversed ? m_markedRows.last() : m_markedRows.first();
            int to = reversed ? m_markedRows.first() : m_markedRows.last();
            if (m_markErrorRow >= 0)
                to = reversed ? m_markErrorRow + 1 : m_markErrorRow - 1;
            t->setRowMarks(qMin(from, to), qMax(from, to), m_markSet, m_markRemoveOld, false);
            if (m_markSet)
                remembered = to;
        } else if (!block) {
            bool first = true;
            for (int row : m_markedRows) {
                // The loop ends at the first row that reaches the error row, so entries behind it
                // in the list stay unmarked, whatever their number.
                if (m_markErrorRow >= 0 && row >= m_markErrorRow)
                    break;
                // Old marks may be removed only with the first call; later calls would otherwise
                // wipe the marks just set by the ones before.
                t->setRowMarks(row, row, m_markSet, first && m_markRemoveOld, false);
                first = false;
                if (m_markSet)
                    remembered = row;
            }
        }
    }
    m_markedRows.clear();
    if (t != nullptr && remembered >= 0)
        t->makeRowVisible(remembered);
}

void dbEventModel::writeUpdateDump(const QVector<ID_2>& contents, bool header)
{
    QString text;
    if (header)
        text += QStringLiteral("\n*** auswerteUpdateZeilen() ***\n\n");
    // At least 1, because a header without fields gives an empty item list and the divisions below
    // need a divisor. With 3 items and a start at row 4, entry 7 is written as row 6, column 2.
    const int items = qMax(1, m_updateItems.size());
    for (int i = 0; i < contents.size(); ++i) {
        const ID_2& e = contents.at(i);
        text += QStringLiteral("(%1,%2)").arg(m_updateAktZeile + i / items, 3).arg(i % items + 1, 3);
        text += (header ? m_updateKopfSchutz : m_updateTabSchutz) ? (e.readOnly() ? QStringLiteral(" RO") : QStringLiteral(" RW"))
                                                                  : QStringLiteral("  ");
        // Tip and value are filled in by one arg call, so a percent sign with a digit inside the
        // tip is not taken for a placeholder of the value.
        if (header ? m_updateKopfInhalt : m_updateTabInhalt)
            text += QStringLiteral(" (%1,%2) '%3' '%4'").arg(e.bkgndColor()).arg(e.textColor()).arg(e.tipText(), e.value());
        text += QLatin1Char('\n');
    }
    appendDump("vozugui-update.txt", text);
}

// Writes what the cells hold once the update has ended. The columns come from m_updateItems, which
// still has the fields of the last request; the entry with ID 0 and items without a column are
// left out.
void dbEventModel::writeTableDump()
{
    s3Table* t = table();
    if (t == nullptr)
        return;
    QString text = QStringLiteral("\n*** Tabelleninhalt ***\n\n");
    for (int row = 0; row < t->rowCount(); ++row)
        for (const IIT& item : m_updateItems) {
            s3Item key;
            key.m_s3ID = item.s3ID();
            key.m_isTableItem = true;
            s3ChildInfo* child = nullptr;
            if (item.s3ID() <= 0 || !findChildById(key, child) || child->m_columnIndex < 0)
                continue;
            const s3TableCell cell(t, row, child->m_columnIndex);
            text += QStringLiteral("(%1,%2)").arg(row, 3).arg(child->m_columnIndex, 3);
            text += QStringLiteral(" %1 '%2'\n").arg(t->isCellReadOnly(cell) ? QStringLiteral("RO") : QStringLiteral("RW"), t->cellText(cell));
        }
    appendDump("vozugui-table.txt", text);
}

// Collects the charts first and resets them afterwards, so a chart that serves several items is
// reset only once. Children without a window drop out, as the cast of a null pointer gives null.
void dbEventModel::resetCharts(bool tableItems, int row)
{
    ItemRange range;
    s3Item all;
    all.m_isTableItem = tableItems;
    if (!getS3ItemChildIterPair(all, range))
        return;
    QVector<s3Chart*> charts;
    for (auto it = range.first; it != range.second; ++it)
        if (auto* chart = dynamic_cast<s3Chart*>(it->second.m_win))
            if (!charts.contains(chart))
                charts << chart;
    for (s3Chart* chart : charts)
        chart->resetChart(row);
}
