#pragma once

// The object selection: the server's dynamic screen in which a clerk enters
// search criteria, lets the server search, and sees the hits in a result
// table that fills in portions while the search runs; then takes an object
// over into the field that asked for it, or runs an action on it. The
// criteria table ("vonBisTabelle") and the result table ("objekteTabelle")
// follow each other's columns. A find bar searches inside the results.
//
// dbobjektwahleventmodel.cpp holds the screen and its find bar,
// dbobjektwahlsearch.cpp the search with its portions, batches and status.

#include "screen/dbeventmodel.h"
#include "screen/dbobjektwahlresults.h"
#include "screen/s3searchstatus.h"

#include <core/s3stopwatch.h>

#include <shared/dod.h>
#include <shared/dsr.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QVector>

#include <memory>

class s3ImageLoaderSet;

class dbObjektwahlEventModel : public dbEventModel
{
    Q_OBJECT
public:
    dbObjektwahlEventModel(const s3String& screenKind, const s3String& selectObjectCommand, bool pickMode);
    ~dbObjektwahlEventModel() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void recvEvent(s3Event& event) override;
    void endServiceUX(int requestCode) override;
    bool abgebrochen() const override { return m_stopRequested; }
    void initWidgets() override;
    void setChildText(const s3Item& item, const s3WidgetDataItem& data) override;
    bool isSortAllowed(s3Table* table, s3String& reason) override;
    void modalEnd(s3DocWindow* frame) override;
    void dragContentHook(s3DragContent& content) override;
    bool canDrop(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content,
                 s3String& message) override;
    void sendMaskeMarkTableRows(s3Table* table, int first, int last, bool set, bool removeOld) override;
    bool sendMaskeWerteSetzen(s3CallbackEventModel* callback, const s3String& values, s3String& errorText) override;
    void panesReloaded(bool changed) override;
    s3String newRowLabel(s3Table* table, int row) const override;
    void beforePanesReload() override;
    void setScreenTitle(const s3String& title, bool append) override;
    s3String screenTitle(bool withObject) override;
    void doSort(s3Table* table, int column, bool additional) override;
    void saveLockedColumns(s3Table* table) override;
    bool columnWidthHint(int logicalColumn, int& width, int& limit) override;
    void notifySortReset(s3Table* table) override;
    void notifyColumnMoved(s3Table* table, int movedColumn, int insertAt) override;
    void notifyHorizontalScroll(s3Table* table) override;
    void notifyColumnWidthSet(s3Table* table, int logicalColumn) override;
    void notifyLabelWidthChanged(s3Table* table) override;

    // A pushed batch of the running search (dbObjektwahlAddSearchResults):
    // whether the server goes on. The rows reach the table right after the
    // answer has left, so that the server sends its next batch meanwhile.
    bool addSearchResults(const QVector<DSR>& results);
    // The pushed batches not yet in the table go in now.
    void fillHeldBatches();

    // --- What tests and the status line read ---
    bool isSearching() const { return m_searching; }
    bool moreAvailable() const { return m_moreAvailable; }
    bool listIncomplete() const { return m_listIncomplete; }
    const dbObjektwahlResults& results() const { return m_results; }
    s3Table* criteriaTable() const { return table(); }
    s3Table* resultTable() const { return table2(); }
    const s3String& statusIconName() const { return m_statusIcon; }

    void sendZeileToKommando(const s3String& actionName);
    void updateButtons(bool focusDefault, bool moreAvailable, bool rowsA, bool rowsB);
    void updateWindowTitle();
    void findInResults(bool forward, bool quiet);
    void focusSearchPattern();
    void updateFindBar(bool reset);

    // The search (dbobjektwahlsearch.cpp).
    void sendDoTab2();
    void startSearch(bool all);
    void continueSearch();
    void stopSearch();
    void fetchOnScroll(bool all);
    void sendFillTab2(int count);
    void sendPortionRequest(int size, bool first, const QByteArray& after);
    bool sendNextPortionAhead(const QVector<DSR>& results, int room);
    // `room`: the rows the portion they belong to may still bring (the running
    // request's when null).
    bool doFillTable2(const QVector<DSR>& results, int* room = nullptr);
    void takeResults(QVector<DSR>& results);
    void searchFinished();
    bool finishAfterAnswer();
    void endSearch();
    void noteBatchesTaken();
    void showNewResults();
    void scheduleRefresh();
    void clearResults(bool focusDefault);
    void updateSearchStatus(bool countOnly);
    void adjustColumns(s3Table* table, bool autoAdjust, bool reset);
    void applyNewTable2RowOrder(const QVector<int>& order);

    class searchStatus : public s3SearchStatus
    {
    public:
        explicit searchStatus(dbObjektwahlEventModel* owner) : m_owner(owner) {}

    protected:
        bool patternMatches() override;

    private:
        dbObjektwahlEventModel* m_owner;
    };

private:
    s3Table* partnerOf(s3Table* table, bool option) const;
    void installKeyHooks(s3Table* table);
    void removeKeyHooks();
    void onPatternEdited(const QString& text);
    s3String rangeFieldName(bool forSort) const;
    void lockRangeField();
    bool resultRowsPresent() const;
    void afterScreenAnswer(int code);
    void holdResultPaints();
    void releaseResultPaints();

    int m_lastFilledRow = -1;
    int m_portionStart = 0;
    bool m_fetchAllByKey = false;
    dbObjektwahlResults m_results;
    QVector<DSR> m_portion;
    s3String m_screenKind;
    bool m_moreAvailable = false;
    bool m_listIncomplete = false;
    int m_fnr = 0;
    QPointer<QObject> m_refreshTimer;
    bool m_rangeLocked = false;
    s3String m_title;
    bool m_titleWithMain = true;
    s3String m_selectObjectCommand;
    s3String m_builtTitle;
    bool m_pickMode = false;
    QPointer<QObject> m_patternField;
    s3FindCriterion m_resultCriterion;
    searchStatus m_findStatus{this};
    int m_requestedRows = 0;
    // The rows the portion request under way may still bring.
    int m_portionRoom = 0;
    bool m_searching = false;
    bool m_stopRequested = false;
    bool m_fillFailed = false;
    // The next portion was asked for before a batch that then could not be
    // written: its answer is read and its rows dropped before the search ends.
    bool m_discardPortion = false;
    QVector<QVector<DSR>> m_heldBatches;
    bool m_heldFillPosted = false;
    bool m_syncGuard = false;
    std::unique_ptr<s3ImageLoaderSet> m_icons;
    s3StopWatch m_searchWatch;
    s3StopWatch m_fillWatch;
    bool m_screenReloaded = false;
    s3String m_statusIcon;
    QList<QPointer<QObject>> m_hooked;
    // While rows arrive the result table shows them at most this often.
    QPointer<QWidget> m_paintsHeldOn;
    // The table whose drawing is off as long as m_paintsHeldOn lives.
    s3Table* m_redrawHeldOn = nullptr;
    QElapsedTimer m_lastPaintRelease;
};

inline dbObjektwahlEventModel* s3AsObjektwahlEventModel(s3EventModel* model)
{
    return qobject_cast<dbObjektwahlEventModel*>(model);
}
