#pragma once

// The controller of a screen or dialog: the connection it talks over, the answer
// of its server calls, and the end it announces to its parent.

#include "event/s3screencontext.h"
#include "model/s3childinfo.h"

#include <core/s3stopwatch.h>
#include <core/s3string.h>

#include <QCursor>
#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <utility>

class connection;
class s3CallbackEventModel;
class s3DocWindow;
class s3LocalConfig;
class s3Event;
class s3EventModelList;
class s3KeyCombination;
class s3IWidget;
class s3Table;
class s3Tree;
class s3TreeImageInfo;
class s3TreeItem;
struct s3MaskFieldRef;
class s3WidgetDataItem;
class s3Menu;
class s3Action;
class s3Timer;
class s3DragContent;
struct s3TableCell;
class QColor;
class QRect;

class s3EventModel : public QObject
{
    Q_OBJECT
public:
    explicit s3EventModel(connection* con = nullptr, QObject* parent = nullptr);
    ~s3EventModel() override;

    connection* getConnection() const { return m_connection; }
    // Registers the model in the connection's model list (and leaves the old one's).
    void setConnection(connection* con);
    int evtModelId() const { return m_evtModelId; }
    void setEvtModelId(int id, s3EventModelList* list)
    {
        m_evtModelId = id;
        m_modelList = list;
    }

    // The reply of a request this model sent (or the end of a connect or close)
    // has arrived; the model reads it with the R_ wrapper of the request.
    virtual void endServiceUX(int requestCode);
    // The connection broke while this model waited on it. The base ends the
    // wait cursor however often it was entered and answers false, so that the
    // communication handler reports the loss; a model that deals with the loss
    // itself answers true.
    virtual bool connectionKilled();
    // User events stop on the current frame while a request of this model runs;
    // the phase ends normally or after a failed round trip (with
    // restoreOldFocus, the focus goes back to the field the server refused).
    virtual void stopEvents();
    virtual void startEvents(bool discardSavedEvents);
    virtual void startEventsOnError(bool restoreOldFocus);
    // Whether the current frame takes user events (false without a frame).
    bool isAktFrameEventsOn() const;

    // The server's "pause": a model that takes it keeps the connection until the
    // user goes on or aborts. The base does not pause.
    virtual bool startPause(connection* con, const s3String& title, const s3String& text);
    virtual void endPause();
    virtual bool abgebrochen() const { return false; }
    connection* pauseConnection() const { return m_conPause; }

    // In autotest mode a dialog's hook runs after its builder has returned.
    void queueAutotestHook();
    virtual void autotestHook() {}

    // Announces the end of the model; the parent or the communication handler
    // takes it queued.
    void finish() { emit finished(QPointer<s3EventModel>(this)); }

    // The destructor ends the application's event loop (queued) when set.
    void setQuitOnDelete(bool quit) { m_quitOnDelete = quit; }
    bool quitOnDelete() const { return m_quitOnDelete; }
    // Must come before any frame is current.
    void setAlwaysQt();
    virtual bool useNativeWindows() const;
    static bool s3UseQtDialog(s3IWidget* widget);
    virtual bool acceptsTestFlag(int) const { return false; }
    virtual bool canClose(s3DocWindow*) { return m_canClose; }
    void setCanClose(bool canClose) { m_canClose = canClose; }
    // Closes the current frame; false without one. Callback models emit their
    // end instead.
    virtual bool endModel();
    virtual void frameClosing() {}
    // Runs after the frame's widgets were built.
    virtual void initWidgets();

    // Frames: all of them in registration order and the stack of active ones.
    void registerFrame(s3DocWindow* frame);
    void unregisterFrame(s3DocWindow* frame);
    virtual s3DocWindow* aktFrame() const { return m_aktFrame.isEmpty() ? nullptr : m_aktFrame.last(); }
    virtual s3DocWindow* modalParentFrame() const { return aktFrame(); }
    // Hides the current zoom or sub-window (it stays registered); false for
    // the screen's own window.
    virtual bool closeAktFrame(bool startEventsOnPrevious);
    // Shows a registered zoom or sub-window modally over the screen's window.
    virtual bool openFrame(s3DocWindow* frame, s3String& errorText);
    bool openZoomFrame(s3String& errorText);
    bool openSubFrame(int number, s3String& errorText);
    const QList<s3DocWindow*>& allFrames() const { return m_allFrames; }
    int frameCount() const { return m_allFrames.size(); }
    s3DocWindow* findNormalFrame() const;
    s3DocWindow* findZoomFrame() const;
    s3DocWindow* findSubFrame(int number) const;
    bool isAktFrameNormalWindow() const;
    bool isAktFrameSubWindow() const;
    s3String aktFrameTitle() const;
    s3Menu* aktFrameWindowMenu() const;
    void copyTitleToAllFrames(s3DocWindow* from);
    void setTitleSuffixOnAllFrames(const s3String& suffix);
    // Moves a window about to be shown off the top-left corners of other
    // models' windows, one caption height at a time.
    void placeNewFrame(s3DocWindow* frame, QRect& rect) const;
    // Moves a window that opens beside the listed windows off the top-left
    // corners of their current windows (and the modal windows over them);
    // the size stays.
    void cascadeWindowRect(s3DocWindow* frame, QRect& rect) const;

    // Stores the layout name; true when window positions are stored for it (the
    // global switch "useMaskPos" is on and a name is set).
    bool setLayoutFile(const s3String& fileName, bool withLanguageDir);
    // The global switch "useMaskPos" of the options (group "options" of the local
    // file): window positions are stored and restored. On until set.
    static bool useMaskPos();
    static void setUseMaskPos(bool on);
    s3String layoutFile() const { return m_layoutFile; }
    bool storePositions() const { return m_storePositions; }
    s3String frameSettingsKey(s3DocWindow* frame, bool stripDirectory) const;
    // A widget's setting per user and screen in the local settings file: the
    // group and the widget's window's settings key + "." + key. Nothing is
    // kept while the model stores no positions.
    void writeWidgetSetting(s3IWidget* widget, const s3String& group, const s3String& key, const s3String& value);
    s3String readWidgetSetting(s3IWidget* widget, const s3String& group, const s3String& key);
    // The settings file the widget settings and frame positions go to (a
    // test's own); null: the process's local settings.
    static void setWidgetSettingsStore(s3LocalConfig* store);
    static s3LocalConfig* widgetSettingsStore();
    // Places a frame where it stood last time, kept within the work area;
    // whether a stored position on the screen was found.
    bool restoreFramePosition(s3DocWindow* frame);
    // Stores where the frame stands (not when minimized).
    void saveFramePosition(s3DocWindow* frame);
    s3String lastSentFieldName() const { return m_lastSentFieldName; }
    void setLastSentFieldName(const s3String& name) { m_lastSentFieldName = name; }
    s3String servicePCName() const { return m_servicePCName; }
    void setServicePCName(const s3String& name) { m_servicePCName = name; }
    s3String pendingErrorText() const { return m_pendingErrorText; }
    void setPendingErrorText(const s3String& text) { m_pendingErrorText = text; }
    s3String busyMarker() const { return m_busyMarker; }
    void initBusyMarker();
    const QCursor* waitCursor() const { return m_waitCursorCount != 0 ? &m_cursor : nullptr; }
    virtual void setScreenMode(int mode) { m_screenMode = mode; }
    virtual int screenMode() const { return m_screenMode; }
    static s3String s3ScreenModeName(int mode);
    void setEditHeaderForbidden(bool forbidden) { m_editHeaderForbidden = forbidden; }
    // Also lets the screen's table take appended rows only while allowed.
    void setEditTableForbidden(bool forbidden);
    void setReadOnlyEnforced(bool enforced) { m_readOnlyEnforced = enforced; }
    void setHelpText(const s3String& text) { m_helpText = text; }
    void setHelpTextCust(const s3String& text) { m_helpTextCust = text; }
    // The current frame's help text when it has one, else the model's own.
    s3String helpText() const;
    s3String helpTextCust() const;
    // 1: one more wait, 2: one wait less, 3: the wait ends however deep it was.
    void updateWaitCursor(int mode);
    int waitCursorCount() const { return m_waitCursorCount; }
    bool editHeaderForbidden() const { return m_editHeaderForbidden; }
    bool editTableForbidden() const { return m_editTableForbidden; }
    // Whether the current frame is a zoom window.
    bool isAktFrameZoomWindow() const;
    // Whether every field takes the number sign "#" (the database screens
    // take it from the session; every other model lets it through).
    bool anyCharInNumberFields() const { return m_anyCharInNumberFields; }
    bool readOnlyEnforced() const { return m_readOnlyEnforced && !(m_editHeaderForbidden && m_editTableForbidden); }

    static const QList<s3EventModel*>& allModels() { return s_allModels; }
    // Program end: every model still alive is ended.
    static void endAllModels();

    // Modal dialogs: this model's frame runs modally over the parent's.
    void startModal(s3EventModel* parent, bool stopParentEvents);
    virtual void s3Modal(s3EventModel* parent);
    // True when the end was announced or queued.
    bool emitFinished();
    void closeFrameIfCurrent(s3IWidget* frame);
    virtual void modalEnd(s3DocWindow* frame);

    // The screen context: the union of what the configuration, the user and the
    // server's scripting set.
    void setScreenContextConfig(const s3ScreenContext& context);
    void setScreenContextUser(const s3ScreenContext& context);
    void setScreenContextZUB(const s3ScreenContext& context);
    s3ScreenContext screenContext() const;
    s3ScreenContext screenContextUser() const;
    void updateScreenContext();

    // --- Base hooks that screens and dialogs override, and the tables, tree and
    // message boxes of the model ---
    // Every user event of the model's windows arrives here. The base closes the
    // screen on "FileCancelClose" and resets the window on "AnsichtDefaultSize".
    virtual void recvEvent(s3Event& event);
    // Whether fields take the number sign; the database screens set it from the
    // session's application start.
    bool numberCharAllowed() const { return m_numberCharAllowed; }
    void setNumberCharAllowed(bool allowed) { m_numberCharAllowed = allowed; }
    // The model's own use of a shortcut key; the base uses none.
    virtual bool translateShortcut(const s3KeyCombination&) { return false; }
    // Every frame's check for mnemonics used twice, to the trace; the findings.
    int checkMnemonics();
    virtual s3String actionForWidget(s3IWidget* widget);
    // The table actions of the window menu and the window list; runs on every
    // focus change, so it only sets what the menu holds.
    virtual void updateMenuActions();
    // Rebuilds the window list entries of the menu child "Fenster".
    void updateWindowListMenu();
    virtual bool fieldRefOfChild(const s3ChildInfo& child, s3MaskFieldRef& ref);
    // Hands the value record to the table widget, when there is one.
    virtual void setTableData(s3IWidget* table, const s3WidgetDataItem& data);
    // Asked by a table before it measures a column; false lets the table do it.
    virtual bool columnWidthHint(int logicalColumn, int& width, int& limit);
    virtual void notifySortReset(s3Table* table);
    virtual void notifyColumnShownChanged(s3Table* table);
    virtual void notifyColumnMoveDone(s3Table* table);
    virtual void notifyColumnMoved(s3Table* table, int movedColumn, int insertAt);
    virtual void notifyHorizontalScroll(s3Table* table);
    virtual void notifyColumnWidthSet(s3Table* table, int logicalColumn);
    virtual void notifyLabelWidthChanged(s3Table* table);
    virtual bool isSortAllowed(s3Table* table, s3String& message);
    // Help on this model from the server, through the command manager.
    virtual void requestHelp(const s3String& key);
    // Gives a screen the first chance at a menu command; false: not handled.
    virtual bool handleMenuCommand(int id);
    // Activates the model of a row of the last window list.
    virtual void activateListedWindow(int row);

    // The window menu: every main window lists the others of one process-wide
    // list, the model registered or activated last first.
    void registerWindowMenu(bool isHome);
    void unregisterWindowMenu();
    static bool activateModel(s3EventModel* model);
    // Ids 9990 to 9999 activate a listed window, 10000 opens the full list.
    virtual bool windowMenuCommand(int id);
    void activateWindowMenuEntry(int id);
    void showMoreWindowsDialog();
    static s3String windowMenuModelsText();
    static const QList<s3EventModel*>& windowMenuModels() { return s_windowMenuModels; }
    static s3EventModel* homeModel() { return s_homeModel; }

    // The trace line of an event under test flag 125.
    static void testEvent(const s3String& className, const s3Event& event);
    // The about box over this model; null when it could not be built.
    s3DocWindow* showAboutBox();
    // Opens a file or address through the shell with the model's events off.
    bool shellOpen(const s3String& fileOrUrl, const s3String& parameters);
    // A command for this screen from the server's execVYXKommandoFenster; a
    // model that cannot take commands answers false with message 1272.
    virtual bool sendMaskeWerteSetzen(s3CallbackEventModel* callback, const s3String& command, s3String& errorText);

    // Content sent while the screen is open. A pane described in layout text
    // replaces the pane registered as oldPaneName, inside the widget registered
    // as targetName; tree items (a file or text) go into the named tree.
    // Failures show an error box over errorModel named after the operation.
    bool readPane(s3EventModel* errorModel, const s3String& targetName, const s3String& oldPaneName,
                  const s3String& text);
    bool readTreeItems(s3EventModel* errorModel, const s3String& treeName, const s3String& source, bool isFile);
    bool readIntoChild(s3EventModel* errorModel, const s3String& kind, const s3String& name, const s3String& source,
                       bool isFile, bool isTree);
    bool parseIntoWidget(const s3String& kind, s3IWidget* widget, const s3String& source, bool isFile, bool isTree,
                         s3String& error);

    // Drag and drop onto the model's windows. The database screens override
    // these; the base takes text into fields and editable cells, and moves of a
    // table's own columns. The message goes to the status line during the drag.
    virtual void dragContentHook(s3DragContent&) {}
    virtual bool canDrop(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content,
                         s3String& message);
    // True when the model took the drop itself; the base takes dragged lines
    // (and does nothing more with them) and moves a table's own dragged column.
    virtual bool dropContent(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content);
    virtual void markRows(s3Table* table, int firstRow, int lastRow, bool mark, bool flag);
    void setTableRowMarks(s3Table* table, int firstRow, int lastRow, bool mark, bool flag, bool update);
    void clearRowMarks(s3Table* table);

    // Whether a registered child is hidden by the stash pass at the moment.
    bool isHiddenChild(const s3ChildInfo& child) const;

    // The children of the model's windows, by server item and by name. Widgets
    // register in their constructors and leave in their destructors. Children
    // under equal keys keep their order of registration. A pointer handed out
    // by a lookup is valid until the next registration or removal.
    // A record as the registry holds it; a menu item's record also holds its
    // action (null once the action is gone), so that the item's state is set
    // without a lookup by id on every focus move.
    struct RegisteredChild : s3ChildInfo
    {
        RegisteredChild(const s3ChildInfo& child) : s3ChildInfo(child) {}
        QPointer<s3Action> m_action;
    };
    using ItemChildMap = std::multimap<s3Item, RegisteredChild>;
    using NameChildMap = std::multimap<s3ChildNameKey, RegisteredChild>;
    using ItemRange = std::pair<ItemChildMap::iterator, ItemChildMap::iterator>;
    using NameRange = std::pair<NameChildMap::iterator, NameChildMap::iterator>;
    void registerChildInfo(const s3ChildInfo& child, const s3String& kind, s3Action* action = nullptr);
    // The record of a menu item's action, registered with the action itself.
    void registerMenuAction(s3Action* action);
    void unregisterChildInfo(const s3ChildInfo& child, const s3String& kind);
    void registerWidget(s3IWidget* widget, const s3ChildInfo& child);
    void unregisterWidget(s3IWidget* widget, const s3ChildInfo& child);
    void registerMenuChild(const s3ChildInfo& child);
    void unregisterMenuChild(const s3ChildInfo& child);
    void registerTable(s3Table* table, const s3ChildInfo& child);
    void unregisterTable(s3Table* table, const s3ChildInfo& child);
    void unregisterColumnChild(const s3ChildInfo& child);
    // The children under an item (an empty type spans every type of the id,
    // a negative id every id) or a name (an empty name every name of its flag).
    bool getS3ItemChildIterPair(const s3Item& item, ItemRange& range);
    bool getS3NameChildIterPair(const s3ChildNameKey& key, NameRange& range);
    // The first registered record of a widget; false when it has none.
    bool findChildByWidget(const s3IWidget* widget, s3ChildInfo*& out);
    bool findChild(const s3ChildNameKey& key, s3ChildInfo*& out, s3DocWindow* frame = nullptr,
                   bool skipMenuItems = false, bool skipHidden = false, bool skipFlagged = false);
    bool findChildById(const s3Item& item, s3ChildInfo*& out, s3DocWindow* frame = nullptr,
                       bool skipMenuItems = false, bool skipHidden = false, bool skipFlagged = false);
    bool findChildByItemId(int itemId, s3ChildInfo*& out, s3DocWindow* frame = nullptr);
    bool findChild_column(int columnIndex, s3ChildInfo*& out);
    // Removes the menu items and submenus registered under the name.
    void deleteChildren(const s3ChildNameKey& key);
    // The record goes to every child of the item; item id 0 with a row goes to
    // the screen's table.
    virtual void setChildText(const s3Item& item, const s3WidgetDataItem& data);
    void setChildTextByName(const s3ChildNameKey& key, const s3WidgetDataItem& data);
    // A row record reaches only the row sub-screen's table items of that row;
    // a record without row only the children that are no table items.
    void setChildData(const s3ChildInfo& child, const s3WidgetDataItem& data);
    void setItemReadOnly(const s3Item& item, bool readOnly, int rowIndex);
    void setChildReadOnlyByName(const s3ChildNameKey& key, bool readOnly, int rowIndex);
    void setChildReadOnly(const s3Item& item, const s3ChildNameKey& key, bool readOnly, int rowIndex);
    void setChildInfoReadOnly(const s3ChildInfo& child, bool readOnly, int rowIndex);
    void setDefaultButtonByName(const s3String& name);
    bool setChildHidden(const s3String& name, bool hidden);
    bool isChildHidden(const s3String& name);
    // The row sub-screen: the row shown, kept within the table.
    void setGotoRowIndex(int row) { m_gotoRowIndex = row; }
    int gotoRowIndex();
    void setGotoRowActive(bool active) { m_gotoRowActive = active; }
    bool gotoRowActive() const { return m_gotoRowActive; }
    // Fills the table up to the row, then inserts an empty row there.
    bool insertRow(s3Table* table, int rowIndex);
    // Count -1 removes every row from rowIndex on.
    void removeRows(s3Table* table, int rowIndex, int count);
    static s3String traceChildInfo(const s3String& function, const s3String& kind, const s3ChildInfo& child);
    // Menu actions and their tool buttons, by name or id.
    void setMenuActionReadOnly(s3Menu* menu, const s3String& actionName, bool readOnly);
    void setMenuIdReadOnly(s3Menu* menu, int id, bool readOnly);
    void setMenuItemChecked(const s3String& name, bool checked);
    void setMenuIdChecked(s3Menu* menu, int id, bool checked);
    // A tree registers as a child of its own kind; the first one becomes the
    // screen's tree. Leaving takes its column children along.
    void registerTree(s3Tree* tree, const s3ChildInfo& child);
    void unregisterTree(s3Tree* tree, const s3ChildInfo& child);
    // A column of the screen's tree (or a table column) as a child of its own.
    void registerColumnChild(int columnIndex, const s3ChildInfo& child);
    // A message in the status line of all the model's frames; remembered, it
    // is kept as the model's status text.
    void setStatusMessage(const s3String& text, bool remember);
    void clearStatusMessage() { setStatusMessage(s3String(), true); }
    s3String statusMessage() const { return m_statusMessage; }
    // The server's status messages: a burst is shown at most once per 200 ms,
    // the latest text winning.
    void setStatusMessageDeferred(const s3String& text);
    void setStatusTextOnAllFrames(int itemId, const s3String& text);
    void setStatusColorsOnAllFrames(const QColor& text, const QColor& background);
    void setStatusItemColorsOnAllFrames(int itemId, const QColor& text, const QColor& background);
    // The picture of a tree entry; the base names none (an empty name).
    virtual s3TreeImageInfo treeImageInfo(s3TreeItem* item);

    // The screen's first and second registered table and its first tree.
    s3Table* table() const { return m_table.m_widget; }
    s3Table* table2() const { return m_table2.m_widget; }
    s3Tree* tree() const { return m_tree.m_widget; }

    // Boxes over this model, modal, without a dialog name of their own.
    void showInfoBox(const s3String& text);
    void showErrorBox(const s3String& text);

public slots:
    // An error box over this model, named "slotErrorString".
    virtual void slotErrorString(s3String text);
    // --- end of the base hooks ---
    virtual void slotModelFinished(QPointer<s3EventModel> child);

signals:
    void finished(QPointer<s3EventModel> model);

protected:
    // A registered pane with the keys under which the registry holds it.
    template <class Pane>
    struct s3RegisteredPane
    {
        Pane* m_widget = nullptr;
        s3Item m_item;
        s3ChildNameKey m_nameKey;
    };
    s3RegisteredPane<s3Table> m_table;
    s3RegisteredPane<s3Table> m_table2;
    s3RegisteredPane<s3Tree> m_tree;

    connection* m_conPause = nullptr;

    bool m_anyCharInNumberFields = true;
    int m_gotoRowIndex = -1;
    bool m_gotoRowActive = false;
    s3String m_statusMessage;
    s3String m_pendingStatusMessage;
    bool m_editHeaderForbidden = false;
    bool m_editTableForbidden = false;
    bool m_readOnlyEnforced = false;
    s3String m_helpText;
    s3String m_helpTextCust;
    int m_waitCursorCount = 0;
    QCursor m_cursor;

private:
    bool lookupAccepts(const s3ChildInfo& child, s3DocWindow* frame, bool skipMenuItems, bool skipHidden,
                       bool skipFlagged) const;
    s3DocWindow* frameOfChild(const s3ChildInfo& child) const;
    // The go-to-row dialog's end; true when it moved the focus itself.
    bool gotoRowEnd(s3DocWindow*& frame);
    void traceElapsed(const char* function);
    void setScreenContextPart(s3ScreenContext& part, const s3ScreenContext& context, const char* function);

    static QList<s3EventModel*> s_allModels;
    static QList<s3EventModel*> s_windowMenuModels;
    static s3EventModel* s_homeModel;
    QList<QPointer<s3EventModel>> m_windowListModels;
    ItemChildMap m_s3ItemChildMap;
    NameChildMap m_s3NameChildMap;
    // The first child of every name and the number of children of that name,
    // so that a lookup by name is one hash probe and its range needs no key
    // compared; kept in step with every insertion and removal of the map.
    struct NameGroup
    {
        NameChildMap::iterator first;
        int count;
    };
    QHash<s3ChildNameKey, NameGroup> m_nameIndex;
    void reindexName(const s3ChildNameKey& key);
    // Counts every registration and removal of a child: what the menu update
    // found through the registry holds while the count stands.
    quint64 m_childGeneration = 0;
    // What the last menu update found and wrote, so that an update of an
    // unchanged screen only compares (see updateMenuActions).
    struct MenuCache;
    // What making a child read-only uses of its record.
    struct ReadOnlyTarget;
    void applyReadOnly(const ReadOnlyTarget& target, bool readOnly, int rowIndex);
    struct MenuCacheDeleter
    {
        void operator()(MenuCache* cache) const;
    };
    std::unique_ptr<MenuCache, MenuCacheDeleter> m_menuCache;
    s3Timer* m_statusTimer = nullptr;
    bool m_quitOnDelete = false;
    QList<s3DocWindow*> m_allFrames;
    QList<s3DocWindow*> m_aktFrame;
    bool m_canClose = true;
    s3String m_busyMarker;
    bool m_alwaysQt = false;
    s3String m_servicePCName;
    int m_screenMode = 0;
    s3String m_pendingErrorText;
    bool m_storePositions = false;
    s3String m_layoutFile;
    s3String m_lastSentFieldName;
    s3ScreenContext m_screenContext;
    s3ScreenContext m_screenContextConfig;
    s3ScreenContext m_screenContextUser;
    s3ScreenContext m_screenContextZub;

    connection* m_connection = nullptr;
    int m_evtModelId = -1;
    s3EventModelList* m_modelList = nullptr;
    s3StopWatch m_roundTripWatch;
    // The parent's frame whose events were already off when this dialog began:
    // the dialog holds them off until its end instead of stopping them.
    QPointer<s3DocWindow> m_heldParentFrame;
    bool m_numberCharAllowed = true;
};
