#pragma once

// The controller of the record screens the server opens with "showScreen": a
// user's field edits, buttons and commands become requests, one request cycle
// at a time; an answer is applied, then the fields and rows it names are
// fetched anew before the screen takes input again. It keeps the screen's mode
// (new, copy, view, edit, empty) with the rights the server gave, the titles,
// the object shown, the table's marks and sort, and the close protocol: the
// first close asks the server ("FileAbort"), only its answer lets the window go.
//
// The operations are spread by topic over the files beside this one:
// dbeventmodel.cpp (the class, close and start), dbeventmodelcommands.cpp
// (user events to requests), dbeventmodelreplies.cpp (answers by request code),
// dbeventmodelupdates.cpp (field and row updates), dbeventmodelmodes.cpp
// (modes, rights, titles, drag and drop), dbeventmodelrequests.cpp (the
// senders and the focus after an answer), dbeventmodeltable.cpp (sort, marks,
// row moves, column widths, popup menus, the ends of modal dialogs).

#include "comm/s3callbackeventmodel.h"
#include "frame/s3findcriteria.h"
#include "model/s3eventmodelhistory.h"
#include "screen/s3maskfieldref.h"

#include <core/s3dbobjectdescriptor.h>
#include <core/s3stopwatch.h>

#include <shared/cp.h>
#include <shared/id.h>
#include <shared/id_2.h>
#include <shared/ii.h>
#include <shared/iit.h>
#include <shared/iri.h>
#include <shared/irit.h>
#include <shared/mi.h>
#include <shared/ssf.h>
#include <shared/ssp7.h>

#include <QHash>
#include <QPointer>
#include <QVector>

#include "event/s3event.h"
#include "event/s3func.h"

class s3CallbackEventModel;
class s3ComboBox;
class s3Table;

// The search-in-screen criterion of the record screens.
using s3FindCriterion = s3FindCriteria;

class dbEventModel : public s3EventModelHistory
{
    Q_OBJECT
public:
    dbEventModel();
    ~dbEventModel() override;

    // --- Filled by the screen factory before the window is built ---
    void setAnwKontext(const s3String& context) { m_anwKontext = context; }
    const s3String& anwKontext() const { return m_anwKontext; }
    void setScreenNumber(int number) { m_screenNumber = number; }
    int screenNumber() const { return m_screenNumber; }
    void setPriority(int priority) { m_priority = priority; }
    void setWorkspace(const s3String& workspace) { m_workspace = workspace; }
    void setSearchWord(const s3String& word) { m_searchWord = word; }
    void setGroup(const s3String& group) { m_group = group; }
    void setNumberOfLines(int lines) { m_updateAnzZeilen = lines; }
    void setTypeOfDynamicScreen(const s3String& kind) { m_typeOfDynamicScreen = kind; }
    const s3String& typeOfDynamicScreen() const { return m_typeOfDynamicScreen; }
    void setShowAsDialog(bool dialog) { m_showAsDialog = dialog; }
    void setScreenTest(bool test) { m_screenTest = test; }
    void setScreenFlags(const SSF& flags);
    bool isInvisible() const { return m_invisible; }
    // The item infos of a dynamic screen's header fields and table columns.
    void takeItemInfos(const QVector<II>& header, const QVector<II>& table);
    // Mode and rights as the server opens the screen; applied once.
    void initScreenMode(int mode, const SSP7& rights, const SSF& flags);

    // --- Virtual operations of the controller ---
    bool acceptsTestFlag(int flag) const override { return usesTestFlag(flag); }
    virtual bool usesTestFlag(int flag) const;
    bool canClose(s3DocWindow* frame) override;
    bool openFrame(s3DocWindow* frame, s3String& errorText) override;
    bool closeAktFrame(bool startEventsOnPrevious) override;
    void recvEvent(s3Event& event) override;
    void endServiceUX(int requestCode) override;
    void initWidgets() override;
    bool connectionKilled() override;
    // A request cycle sends one request after the other with the events off:
    // only the first stop of a cycle switches them off.
    void stopEvents() override;
    // The end of a request cycle: the screen takes input again (signal cycleEnded).
    void startEvents(bool discardSavedEvents) override;
    void startEventsOnError(bool restoreOldFocus) override;
    virtual bool itemInfoForChild(const s3ChildInfo& child, II& out) const;
    bool insertRow(s3Table* table, int rowIndex);
    virtual void saveLockedColumns(s3Table* table);
    virtual void saveColumnOrder(s3Table* table);
    // The user locked or unlocked columns, or moved them: the screen keeps
    // the table's settings for the next time it opens.
    void notifyColumnShownChanged(s3Table* table) override;
    void notifyColumnMoveDone(s3Table* table) override;
    bool isSortAllowed(s3Table* table, s3String& reason) override;
    void setScreenMode(int mode) override;
    void modalEnd(s3DocWindow* frame) override;
    void updateMenuActions() override;
    bool translateShortcut(const s3KeyCombination& key) override;
    bool canDrop(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content,
                 s3String& message) override;
    bool dropContent(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content) override;
    void markRows(s3Table* table, int firstRow, int lastRow, bool mark, bool removeOld) override;
    bool sendMaskeWerteSetzen(s3CallbackEventModel* callback, const s3String& values, s3String& errorText) override;
    bool fieldRefOfChild(const s3ChildInfo& child, s3MaskFieldRef& ref) override;
    void requestHelp(const s3String& key) override;
    // The dynamic panes were read again (changed) or for the first time.
    virtual void panesReloaded(bool changed);
    virtual void beforePanesReload() {}
    virtual void setScreenTitle(const s3String& title, bool append);
    virtual s3String screenTitle(bool withObject);
    virtual void doSort(s3Table* table, int column, bool additional);
    virtual void sendMaskeMarkTableRows(s3Table* table, int first, int last, bool set, bool removeOld);
    // The label of a row the server's update adds; empty: the row has none.
    virtual s3String newRowLabel(s3Table* /*table*/, int /*row*/) const { return s3String(); }

    // --- Queries ---
    bool isFieldReadOnly(const s3MaskFieldRef& field);
    bool isInfosystemScreen() const { return m_screenNumber > 9999; }
    static bool isRecordEndAction(const s3String& action);
    static s3String fileActionForMode(int mode);
    int closeState() const { return m_closeState; }
    const s3DbObjectDescriptor& currentObject() const { return m_object; }
    // The field reference an event names: its row for table items, -1 otherwise.
    static s3MaskFieldRef fieldRefOf(const s3Event& event);
    // What the clerk typed that the running request carries, for the message
    // when the connection breaks before its answer.
    const s3String& pendingInputText() const { return m_pendingInput; }

    // --- The server's own requests on the screen ---
    // requestScreenUpdate: false when nothing was requested (the caller then
    // ends the callback model at once).
    bool requestScreenUpdate(s3CallbackEventModel* callback, bool kopfInhalt, bool kopfSchutz, bool tabInhalt,
                             bool tabSchutz, const QVector<int>& rows, const QVector<IRI>& fields, int rowCount,
                             const CP& nextCursorPos);
    // moveScreenRows with rows counted from 0: a permutation for the order,
    // rows inside the table for a move; anything else is traced and ignored.
    void moveTableRows(const QVector<int>& rows, int target);
    void applyServerRowOrder(const QVector<int>& order);
    int execPopupMenu(const MI& menu, s3String& command);

signals:
    // A request cycle ended and the screen takes input again.
    void cycleEnded();

protected:
    // --- Senders (dbeventmodelrequests.cpp) ---
    void sendMaskeInit();
    void sendMaskeSatzbearbeiten(const s3String& action, bool withObject, const s3MaskFieldRef& cursor, bool stopEvents);
    void reloadRecordInMode();
    void sendMaskeSatzbeenden(int endRow, const s3String& endName, const s3MaskFieldRef& cursor, bool stopEvents);
    void sendMaskeSatzbeendenFromButton(int endRowIndex, const s3String& endName, const s3MaskFieldRef& cursor);
    void sendMaskeButton(int eventType, s3Func action, int row, const s3Item& item, const s3String& fieldName,
                         const s3MaskFieldRef& cursor);
    void doMaskeFeldedit(int eventType, const s3MaskFieldRef& field, const s3String& text, bool popupMenu,
                         bool stopEvents);
    void requestFieldSelection(const s3MaskFieldRef& field);
    void sendDbMaskeInfo(const s3Event& event);
    void sendZubMode(const s3String& mode);
    void sendZubAnAus(const s3String& actionText, int row, int s3ID);
    void showContextHelp(const s3String& helpAction, const s3String& fieldName);
    bool sendGetUserFile();
    void setNextCursorPos(const CP& cp);
    void clearNextCursorPos();
    void setNextFocus(bool serverMayPosition);
    void markReplyArrived();
    void traceRequestTiming(const s3String& caller);
    void openScreenSearch();
    void openScreenEditor();
    // Focuses the first child the criterion matches, from the row on; the
    // row it was found in (-1 outside the table) or -2 when none.
    int focusChild(const s3FindCriterion& criterion, int row);
    void findNextInScreen(const s3FindCriterion& criterion, int startRow);
    void followFoundInZoom(bool wasZoom, int gotoRowBefore, int foundRow);
    void showZoomRowStatus();
    // "Field: "text"" for the clerk's input of a field.
    s3String inputLine(const s3MaskFieldRef& field, const s3String& text);
    // The steps every sender shares before its stub.
    bool beginRequest(bool droppedWhenClosing, bool clearStatus, bool resetSort, bool keepWatchSum, bool stop);

    // --- Commands (dbeventmodelcommands.cpp) ---
    bool dispatchIdentNumberFieldEvent(s3Event& event);
    bool dispatchTreeEvent(s3Event& event);
    bool dispatchNamedAction(s3Event& event);
    bool dispatchRemainingAction(s3Event& event);
    bool dispatchByFunction(s3Event& event);
    void rowCommand(s3Event& event);
    void openDocumentLink(const s3String& text);
    void openSubScreen(int s3ID);
    void openZoomRow(int row, bool reportErrors);
    void placeZoomFrame();
    void requestIdentObject();

    // --- Replies (dbeventmodelreplies.cpp) ---
    void applyFieldAnswer(const ID_2& content, int rowOut, int s3IDOut, const s3String& s3TypeOut, bool setReadOnly);
    void afterFieldAnswer(const CP& next, const s3String& d1, const s3String& d2, const s3String& d3,
                          const s3String& d4, const QVector<II>& header, const QVector<II>& table);
    bool readScreenDescriptions(const s3String& d1, const s3String& d2, const s3String& d3, const s3String& d4,
                                const QVector<II>& header, const QVector<II>& table);
    void takeZubContext(const s3String& text);
    void endWerteSetzen(bool ok, const s3String& text);
    void endScreenUpdate(bool ok, const s3String& text);
    void onRecordAnswer(int code);
    void onButtonAnswer();
    void onFeldeditAnswer(int code);
    void onWerteSetzenAnswer();
    void onUpdateAnswer(int code);
    void onMarkAnswer();
    void onSortAnswer();
    void onInfoAnswer(int code);
    void onCommandAnswer(int code);
    void onFavouriteAnswer(int code);
    // The answer's update block into the pending-update state.
    template <class Answer>
    void takeUpdateBlock(const Answer& answer)
    {
        m_updateKopfInhalt = answer.updateKopfInhalt;
        m_updateKopfSchutz = answer.updateKopfSchutz;
        m_updateTabInhalt = answer.updateTabInhalt;
        m_updateTabSchutz = answer.updateTabSchutz;
        m_updateZeilen = answer.updateZeilen;
        m_updateFelder = answer.updateFelder;
        m_updateAnzZeilen = answer.updateAnzZeilen;
    }

    // --- Updates (dbeventmodelupdates.cpp) ---
    bool requestUpdates(int code);
    // Lets the socket thread send the header update the coming field change's
    // answer may ask for as soon as that answer arrives (the same request
    // updateZeilen sends then).
    void armHeaderUpdate();
    bool sendMaskeUpdateFelder(int code);
    bool updateZeilen(int code, bool nextTableRow);
    void recvMaskeUpdate(s3DbObjectDescriptor& object, QVector<ID>& contents, QVector<ID_2>& contents2,
                         QVector<s3String>& meanings);
    void auswerteUpdateFelder(const QVector<ID>& contents, const QVector<ID_2>& contents2);
    void auswerteUpdateZeilen(bool resetSum, int code, const QVector<ID>& contents, const QVector<ID_2>& contents2);
    void removeAdditionalRows();
    void takeObjectDescriptor(const s3DbObjectDescriptor& object);
    void showObjectInIdentField();
    void updateEineZeile(int rowIndex, bool stopEvents);
    void initUpdateTableRowSubScreen(int rowIndex, bool resetChartsAlways);
    // Resets the charts registered under the header or the table items; a
    // chart that already shows `row` keeps it (-2 resets every one).
    void resetCharts(bool tableItems, int row);
    void gotoNeighbourRow(bool forward);
    void applyRowMarks();
    // The plain server fields of the header or of a table row, as an update
    // request names them.
    QVector<IIT> updateItemsOf(bool table);
    bool isPlainServerField(const s3ChildInfo& child) const;
    void writeUpdateDump(const QVector<ID_2>& contents, bool header);
    void writeTableDump();

    // --- Modes, rights and titles (dbeventmodelmodes.cpp) ---
    bool columnSettingsKey(s3String& key);
    bool openDroppedObject(const s3String& objectText);

    // --- Table commands (dbeventmodeltable.cpp) ---
    void autoAdjustTableColumns(bool force);
    void restoreColumnConfiguration();
    void resetSortKeys();
    QVector<s3String> tableColumnItemNames(s3Table* table);
    void setColumnMeanings(s3Table* table, const QVector<s3String>& meanings);
    void showServerMenu();
    void goToRow(int row, bool flag);
    void updateCurrentRow(bool flag);
    bool chooseImageFile(const s3MaskFieldRef& field, s3String& text, bool clientPath);
    s3String screenInfoText(const s3String& aktionStr, const s3String& vtPuffer, const s3String& vtKopf,
                            const s3String& vtTab, const s3String& refKopfStr, const s3String& refZeileStr,
                            const s3String& nameHaupteintrag, int laenge, const s3String& feldArt,
                            const s3String& bezugsArt, const s3String& bedeutung, const s3String& vtSchutz,
                            const s3String& klassenname, bool isSkip, bool hasMandatory, bool isMandatory);
    void screenEditorFinished(bool ok, const s3String& message);

    // --- Data (the pending-update state and the screen's records) ---
    s3String m_parentPanes[4];
    s3String m_childPanes[4];
    s3StopWatch m_sendRecvWatch;
    qint64 m_recvMs = -1;
    bool m_updateKopfInhalt = false;
    bool m_updateKopfSchutz = false;
    bool m_updateTabInhalt = false;
    bool m_updateTabSchutz = false;
    QVector<int> m_updateZeilen;
    QVector<IRI> m_updateFelder;
    QVector<IIT> m_updateItems;
    QVector<IRIT> m_fieldRequestList;
    QVector<int> m_markedRows;
    MI m_menuInfo;
    int m_updateAktZeile = -1;
    int m_updateAktIndex = -1;
    int m_updateAnzZeilen = 0;
    s3StopWatch m_updateWatch;
    int m_closeState = 0;
    int m_screenNumber = -1;
    s3String m_workspace;
    s3String m_searchWord;
    int m_priority = -1;
    bool m_showAsDialog = false;
    bool m_englishVariables = false;
    QHash<s3String, II> m_headerItemInfos;
    QHash<s3String, II> m_tableItemInfos;
    s3String m_anwKontext;
    s3String m_typeOfDynamicScreen;
    bool m_panesReloaded = true;
    bool m_autoStart = false;
    bool m_invisible = false;
    bool m_screenTest = false;
    bool m_zoomPlaced = false; // the zoom window has had its first place
    s3String m_group;
    bool m_initialUpdate = false;
    // The last row marking: rows counted from 0, the error row, the flags.
    int m_markFirst = -1;
    int m_markLast = -1;
    int m_markErrorRow = -1;
    bool m_markSet = false;
    bool m_markRemoveOld = false;
    bool m_posteditOk = true;
    bool m_answerOk = true;
    bool m_requestOk = true;
    bool m_setForeground = true;
    CP m_nextCursorPos;
    QPointer<QObject> m_identNumberCombo;
    s3DbObjectDescriptor m_object;
    s3Event m_uxServiceStartEvent;
    int m_lastEditType = 0;
    s3MaskFieldRef m_lastEditField;
    s3MaskFieldRef m_lastButtonField;
    s3MaskFieldRef m_lastEndField;
    s3String m_fulltextSearchRef;
    bool m_focusMoving = false;
    s3String m_readOnlyInfoText;
    bool m_sortErlaubt = false;
    s3FindCriterion m_findCriterion;
    QPointer<s3CallbackEventModel> m_screenUpdateModel;
    QPointer<s3CallbackEventModel> m_werteSetzenModel;
    // Whether the frame took events when the server's screen update began.
    bool m_eventsOnBeforeScreenUpdate = false;
    // The clerk's input the running request carries, and the field edits the
    // server took since the record was last saved or fetched.
    s3String m_pendingInput;
    QStringList m_unsavedInputs;
    // Rights as the server gave them when the screen opened.
    bool m_rightsApplied = false;
    bool m_emptyState = true;
};

// The record screen's controller of a model, or null.
inline dbEventModel* s3AsDbEventModel(s3EventModel* model) { return qobject_cast<dbEventModel*>(model); }
