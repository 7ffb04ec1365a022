/*
 * Offers commands in a window's menu and hands the chosen one to the command manager. Menu events
 * arrive in recvEvent by action name, while history items arrive in windowMenuCommand by id. The
 * expert command takes a longer way: recvEvent opens a dialog, and modalEnd reads its text and
 * runs it. updateMenuActions rebuilds the history items, whose ids are mere positions in the
 * shared command history, and windowMenuCommand looks the position up again in the list as it is
 * then.
 */
#include "model/s3eventmodelhistory.h"

#include "comm/connection.h"
#include "commands/s3commandmanager.h"
#include "dialog/s3readstringdialog.h"
#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "model/login/verbindereventmodel.h"

#include <core/s3commandhistory.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include <atomic>

namespace {
// Shared by all models and false at the start, so expert entries are removed from windows set up
// before the right is granted.
std::atomic<bool> g_expertModeAllowed{false};

const int kFirstHistoryId = 9890;
const int kMaxHistoryItems = 100;

// Pads to eight hex digits, so 0x1a2b is written as 0x00001a2b; longer addresses keep all their
// digits.
s3String addressText(const void* p) { return s3Literal("0x") + QString::number(quintptr(p), 16).rightJustified(8, QLatin1Char('0')); }

// Without a command manager the command is dropped silently.
void runCommand(s3EventModel* model, const s3String& command, const s3String& text)
{
    if (s3CommandManager* manager = s3CommandManager::instance())
        manager->doKommandoNoResult(model, command, text);
}
} // namespace

void s3SetExpertModeAllowed(bool allowed) { g_expertModeAllowed = allowed; }
bool s3ExpertModeAllowed() { return g_expertModeAllowed; }

s3EventModelHistory::s3EventModelHistory(connection* con, QObject* parent) : s3EventModel(con, parent)
{
    if (glob::testFlag(123))
        s3TestausProxy::instance()->write(s3Literal("s3EventModelHistory::s3EventModelHistory(this=%1)").arg(addressText(this)));
}

s3EventModelHistory::~s3EventModelHistory()
{
    if (glob::testFlag(123))
        s3TestausProxy::instance()->write(s3Literal("s3EventModelHistory::~s3EventModelHistory(this=%1)").arg(addressText(this)));
}

// Actions known here end here, even when their conditions fail and nothing is done; only other
// actions reach the base class.
void s3EventModelHistory::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        testEvent(s3Literal("s3EventModelHistory"), event);
    const s3String action = event.actionName();
    if (action == QLatin1String("KommandoExperte")) {
        // Asked again although initWidgets removes the entries, since the right can change after
        // the window was set up.
        if (s3ExpertModeAllowed())
            s3ReadStringDialog(this, s3Literal("KommandoExperte"), s3GetMessageText(3570), s3GetMessageText(1764),
                               m_lastExpertCommand, 1, 0, 2999, false, true, false, anyCharInNumberFields(), false,
                               nullptr);
    } else if (action == QLatin1String("KommandoWiederholen")) {
        const s3CommandEntry last = s3CommandHistory::instance()->size();
        // The entry holds the command first and its text second; with an empty command nothing
        // runs.
        if (!last.first.isEmpty())
            runCommand(this, last.first, last.second);
    } else if (action == QLatin1String("EinstellungenSpeichern")) {
        s3User* user = s3User::instance();
        // The save is requested only if the flag could be set. updateHistoryMenu merely tries the
        // flag and takes it back.
        if (user->hasHistory() && user->setSaveSettingsFlag(true))
            if (s3CommandManager* manager = s3CommandManager::instance())
                manager->requestUserFileAction(this, s3Literal("winvyx::saveSettingsWaitForLock"));
    } else {
        if (glob::testFlag(128))
            s3TestausProxy::instance()->write(s3Literal("s3EventModelHistory: unbekannte Message"));
        s3EventModel::recvEvent(event);
    }
}

void s3EventModelHistory::initWidgets()
{
    // The base class goes first, so that the entries to be removed below are already there. Each
    // is removed under both keys, the one for normal windows and the one for zoom windows.
    s3EventModel::initWidgets();
    if (!s3ExpertModeAllowed()) {
        deleteChildren(s3ChildNameKey{s3Literal("KommandoExperte"), false});
        deleteChildren(s3ChildNameKey{s3Literal("KommandoExperte"), true});
    }
    // The external help entries stay only if there is external help and server flag 349 is not
    // set.
    if (!(s3HasExternHelp() && !glob::serverFlags()->contains(349))) {
        deleteChildren(s3ChildNameKey{s3Literal("HelpExtern"), false});
        deleteChildren(s3ChildNameKey{s3Literal("HelpExtern"), true});
        deleteChildren(s3ChildNameKey{s3Literal("HelpFieldExtern"), false});
    }
}

void s3EventModelHistory::modalEnd(s3DocWindow* frame)
{
    s3String text;
    if (frame != nullptr && frame->dialogName() == QLatin1String("KommandoExperte") &&
        s3ReadStringDialogText(frame, text)) {
        // Kept so that recvEvent can pass it to the next expert dialog. The text is read before
        // the base class handles the dialog's end, and the command runs after that; the text
        // serves as both command and description.
        m_lastExpertCommand = text;
        s3EventModel::modalEnd(frame);
        runCommand(this, text, text);
        return;
    }
    s3EventModel::modalEnd(frame);
}

void s3EventModelHistory::updateMenuActions()
{
    // Without a window menu the base class's update is skipped too.
    if (aktFrameWindowMenu() == nullptr)
        return;
    updateHistoryMenu();
    updateReuseWindowItem();
    s3EventModel::updateMenuActions();
}

bool s3EventModelHistory::windowMenuCommand(int id)
{
    // Id 9893 gives index 3, the fourth entry. Ids outside the range, positions past the end of
    // the list and empty commands go on to the base class.
    const int index = id - kFirstHistoryId;
    if (index >= 0 && index < kMaxHistoryItems) {
        const QList<s3CommandEntry> entries = s3CommandHistory::instance()->entries();
        if (index < entries.size() && !entries.at(index).first.isEmpty()) {
            runCommand(this, entries.at(index).first, entries.at(index).second);
            return true;
        }
    }
    return s3EventModel::windowMenuCommand(id);
}

void s3EventModelHistory::updateHistoryMenu()
{
    const bool zoom = isAktFrameZoomWindow();
    s3ChildInfo* child = nullptr;
    if (!findChild(s3ChildNameKey{s3Literal("Kommando"), zoom}, child, aktFrame()) || child->m_menu == nullptr)
        return;
    s3Menu* menu = child->m_menu;
    s3User* user = s3User::instance();
    // The user file stands loaded while the user has a history.
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("KommandoExperte"), zoom}, !user->hasHistory(), -1);
    bool canSave = false;
    if (user->hasHistory()) {
        // A trial: if the flag can be set, saving is possible, and the flag is cleared again at
        // once. It is really set when the user chooses to save.
        canSave = user->setSaveSettingsFlag(true);
        if (canSave)
            user->setSaveSettingsFlag(false);
    } else
        user->setSaveSettingsFlag(false);
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("EinstellungenSpeichern"), zoom}, !canSave, -1);
    // Uses the count from the last rebuild, so it must run before m_historyItemCount is set anew;
    // otherwise items of a longer old list would remain.
    for (int i = 0; i < m_historyItemCount; ++i)
        menu->deleteItem(kFirstHistoryId + i);
    const QList<s3CommandEntry> entries = s3CommandHistory::instance()->entries();
    m_historyItemCount = qMin(int(entries.size()), kMaxHistoryItems);
    for (int i = 0; i < m_historyItemCount; ++i) {
        s3ChildInfo item;
        item.m_name = s3Literal("cmdHistory%1").arg(i + 1);
        item.m_itemId = kFirstHistoryId + i;
        item.m_eventModel = this;
        // The first ten items get a digit as shortcut: 1 to 9, then 0 for the tenth, as (9 + 1) %
        // 10 is 0. Later ones are only indented.
        const s3String text = i < 10 ? s3Literal("&%1  %2").arg(QString::number((i + 1) % 10), entries.at(i).second)
                                     : s3Literal("     %1").arg(entries.at(i).second);
        menu->addItem(item, text, QStringList(), s3String());
    }
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("KommandoWiederholen"), zoom},
                           s3CommandHistory::instance()->size().first.isEmpty(), -1);
}

void s3EventModelHistory::updateReuseWindowItem()
{
    const bool zoom = isAktFrameZoomWindow();
    // No connection counts as no reuse, which leaves the item unchecked and read-only.
    const bool reuse = getConnection() != nullptr && getConnection()->reuseWindows();
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FensterWiederverwenden"), zoom}, !reuse, -1);
    setMenuItemChecked(s3Literal("FensterWiederverwenden"), reuse);
}
