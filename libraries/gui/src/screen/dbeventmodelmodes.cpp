// Screen modes and rights: the server tells which modes the user may choose;
// the commands of the others become read-only, and a screen without a record
// offers no record-end commands. Titles, the sort permission, the keys of the
// stored column settings and the drag-and-drop rules of a record screen.
#include "screen/dbeventmodel.h"

#include "frame/s3docwindow.h"
#include "menu/s3menu.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3columnconfiguration.h"
#include "widget/table/s3table.h"

#include <core/s3columnconfig.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

namespace {

s3String self(const void* p) { return s3String::hex(p); }
s3String keyValue(const char* key, bool value)
{
    return s3Literal(" %1=%2").arg(QString::fromLatin1(key), value ? QStringLiteral("true") : QStringLiteral("false"));
}
// Separates the parts of a dragged object's data. The methods below read part 0 as the object,
// part 1 as its group and part 3 as the text to display.
const QChar kSeparator(0x18);

} // namespace

bool dbEventModel::usesTestFlag(int number) const { return number == 279; }

// The commands that dispatchByFunction answers in mode 5 by closing the screen. FileSaveNext is
// not among them, although setScreenMode makes it read-only together with these three.
bool dbEventModel::isRecordEndAction(const s3String& action)
{
    static const QStringList names = {QStringLiteral("FileSaveClose"), QStringLiteral("FileCancelNext"),
                                      QStringLiteral("FileAbort")};
    return names.contains(action);
}

// The result has to match the name of the menu command, since it serves to lock, check and find
// that command as well as to request a mode.
s3String dbEventModel::fileActionForMode(int mode) { return s3Literal("File") + s3ScreenModeName(mode); }

// Sets the mode and then locks what the rights forbid. Commands are made read-only here but not
// released again: a right granted in a later call does not reopen a command locked by an earlier
// one.
void dbEventModel::initScreenMode(int mode, const SSP7& rights, const SSF& flags)
{
    if (glob::testFlag(125))
        s3TestausProxy::instance()->write(s3Literal("dbEventModel::initScreenMode(this=%1, screenMode=%2)%3%4%5%6%7%8")
                                              .arg(self(this), s3ScreenModeName(mode))
                                              .arg(keyValue("editAllowed", rights.editAllowed()))
                                              .arg(keyValue("showAllowed", rights.showAllowed()))
                                              .arg(keyValue("copyAllowed", rights.copyAllowed()))
                                              .arg(keyValue("newAllowed", rights.newAllowed()))
                                              .arg(keyValue("emptyState", flags.emptyState()))
                                              .arg(keyValue("switchCommandAllowed", rights.switchCommandAllowed())));
    setScreenMode(mode);
    // Dynamic screens get the mode but none of the locks below, and m_rightsApplied is left
    // unchanged.
    if (!m_typeOfDynamicScreen.isEmpty())
        return;
    QVector<int> forbidden;
    const s3ChildNameKey identField{s3Literal("dbObjectID"), false};
    if (!rights.switchCommandAllowed()) {
        // Without the right to switch, all four modes are locked and the single rights no longer
        // matter. The number field is locked too, because entering an object there would also
        // request a record.
        forbidden = {1, 2, 3, 4};
        setChildReadOnlyByName(identField, true, -1);
    } else {
        if (!rights.newAllowed())
            forbidden.append(1);
        if (!rights.copyAllowed())
            forbidden.append(2);
        if (!rights.showAllowed())
            forbidden.append(3);
        if (!rights.editAllowed())
            forbidden.append(4);
    }
    for (int m : forbidden)
        setChildReadOnlyByName(s3ChildNameKey{fileActionForMode(m), false}, true, -1);
    if (!flags.emptyState()) {
        // FileAbort is removed, not just locked. This comes after setScreenMode, which still
        // addresses that command by name.
        deleteChildren(s3ChildNameKey{s3Literal("FileAbort"), false});
        setChildReadOnlyByName(identField, true, -1);
    }
    m_rightsApplied = true;
}

void dbEventModel::setScreenMode(int mode)
{
    if (glob::testFlag(125))
        s3TestausProxy::instance()->write(
            s3Literal("dbEventModel::setScreenMode(this=%1, screenMode=%2)").arg(self(this), s3ScreenModeName(mode)));
    // Read before the base class stores the new mode at the end; afterwards the change could no
    // longer be detected.
    const int before = screenMode();
    // True just when mode 5 is entered or left. Changing from 3 to 4, for example, leaves the
    // record-end commands as they are.
    if ((mode == 5) != (before == 5) && (mode == 5 || before == 5)) {
        const bool entering = mode == 5;
        for (const char* name : {"FileSaveNext", "FileSaveClose", "FileCancelNext", "FileAbort"})
            setChildReadOnlyByName(s3ChildNameKey{s3String(QString::fromLatin1(name)), false}, entering, -1);
    }
    // Works like a group of radio buttons over modes 1 to 4. In mode 5 none of them is checked.
    for (int m = 1; m <= 4; ++m)
        setMenuItemChecked(fileActionForMode(m), m == mode);
    s3EventModelHistory::setScreenMode(mode);
}

void dbEventModel::setScreenTitle(const s3String& title, bool append)
{
    s3DocWindow* frame = aktFrame();
    // An empty title is ignored, so this method cannot be used to clear one.
    if (frame == nullptr || title.isEmpty())
        return;
    if (append)
        frame->setTitleDetail(s3Literal(" ") + title);
    else
        frame->setTitle(title);
}

s3String dbEventModel::screenTitle(bool withObject)
{
    s3DocWindow* frame = aktFrame();
    s3String title = frame != nullptr ? frame->mainTitle() : s3String();
    // The object is added for screen numbers below 10000 alone, and just when it has text.
    if (withObject && m_screenNumber < 10000 && m_object.hasText())
        title += s3Literal(" ") + m_object.text();
    return title;
}

// A refusal gives a reason only if the screen does not permit sorting at all; the caller shows a
// message just in that case. For a table that is not the screen's own, reason is left untouched.
bool dbEventModel::isSortAllowed(s3Table* t, s3String& reason)
{
    if (t == nullptr || t != table())
        return false;
    reason.clear();
    if (!m_sortErlaubt) {
        reason = s3GetMessageText(4788);
        return false;
    }
    return t->rowCount() > 1 && t->isSortableColumn(t->currentCell().column());
}

// Builds the key under which column settings are stored: the frame's key, a dot and a hash of the
// column names, joined like "a|b". If the names or their order change, the key changes too, and
// settings saved for the former columns are no longer applied.
bool dbEventModel::columnSettingsKey(s3String& key)
{
    s3Table* t = table();
    if (t == nullptr)
        return false;
    key = frameSettingsKey(aktFrame(), true);
    QStringList names;
    for (const s3String& name : tableColumnItemNames(t))
        if (!name.isEmpty())
            names.append(name);
    const s3String joined(names.join(QLatin1Char('|')));
    // Without a single named column there is nothing to tell tables apart by, so the key is
    // emptied and the callers save nothing.
    if (joined.isEmpty()) {
        key.clear();
        return false;
    }
    key += s3Literal(".") + QString::number(joined.hashCode());
    return true;
}

void dbEventModel::saveLockedColumns(s3Table* t)
{
    s3String key;
    if (t == nullptr || t != table() || !columnSettingsKey(key))
        return;
    QVector<int> groups;
    t->lockedColumnGroups(groups);
    QList<int> locked;
    for (int value : groups)
        if (value > 0)
            locked.append(value);
    s3ColumnConfig::instance()->setLockedColumns(key, locked, false);
}

void dbEventModel::saveColumnOrder(s3Table* t)
{
    s3String key;
    if (t == nullptr || t != table() || !columnSettingsKey(key))
        return;
    s3String text;
    s3ColumnConfiguration(t).writeTo(text);
    s3ColumnConfig::instance()->setColumnOrder(key, text);
}

void dbEventModel::notifyColumnShownChanged(s3Table* t)
{
    saveLockedColumns(t);
}

void dbEventModel::notifyColumnMoveDone(s3Table* t)
{
    saveColumnOrder(t);
}

// Decides whether a drop is possible and supplies the text shown for it. dropContent does not
// check the edit permission itself and relies on this decision.
bool dbEventModel::canDrop(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content,
                           s3String& message)
{
    const s3String action = content.dragAction();
    const bool ownTable = cell != nullptr && cell->table() != nullptr && cell->table() == table() &&
                          content.isFromWidget(cell->table());
    if (content.dropPhase() == 1) {
        // In the first phase a column may be dragged even if the table is not editable, since that
        // does not alter its contents.
        if (ownTable)
            return !editTableForbidden() || action == QLatin1String("DRAG_COLUMN");
        return s3EventModelHistory::canDrop(target, cell, content, message);
    }
    if (action == QLatin1String("DRAG_LINES")) {
        if (cell == nullptr)
            return s3EventModelHistory::canDrop(target, cell, content, message);
        // Rows can be moved within one table, not from one to another.
        if (cell->table() == nullptr || !content.isFromWidget(cell->table()))
            return false;
        if (cell->table() == table() && !editTableForbidden()) {
            if (content.dropPhase() == 2)
                return true;
            // Column -5 is accepted along with the normal columns. Dropping a row on itself is
            // allowed with a message of its own; dropContent then sends nothing. The message
            // counts rows from 1, so row 4 is shown as 5.
            if (cell->row() >= 0 && (cell->column() >= 0 || cell->column() == -5)) {
                message = cell->row() == content.rowIndex() ? s3GetMessageText(5177)
                                                            : s3GetMessageText(5178).arg(cell->row() + 1);
                return true;
            }
            // Row -2 is accepted as a target as well; dropContent turns a negative row into the
            // position behind the last one.
            if (cell->row() == -2) {
                message = s3GetMessageText(5179);
                return true;
            }
            return false;
        }
        message = s3GetMessageText(5180);
        return false;
    }
    if (action == QLatin1String("DRAG_OBJECT")) {
        // value() returns an empty string for a missing part, so shorter data is no problem;
        // without a display text the object itself is shown.
        const QStringList parts = QString(content.data()).split(kSeparator);
        const s3String group = parts.value(1);
        s3String display = parts.value(3);
        if (display.isEmpty())
            display = parts.value(0);
        if (cell == nullptr || cell->row() < 0 || cell->column() < 0) {
            // The object's group must be one of the screen's groups, word by word.
            const QStringList groups = QString(m_group).split(QLatin1Char(','), Qt::SkipEmptyParts);
            // The list is compared entry by entry, so group "1" does not match "10,11". The second
            // comparison covers a group whose own text contains commas, which the split would have
            // torn apart.
            if (!group.isEmpty() && (groups.contains(group) || m_group == group)) {
                message = s3GetMessageText(5181).arg(display);
                return true;
            }
            return false;
        }
        if (cell->table() != nullptr && cell->table()->isDbObjectColumn(cell->column()) &&
            !cell->table()->isCellReadOnly(*cell)) {
            message = s3GetMessageText(5182).arg(display);
            return true;
        }
    }
    return s3EventModelHistory::canDrop(target, cell, content, message);
}

bool dbEventModel::dropContent(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content)
{
    const s3String action = content.dragAction();
    if (action == QLatin1String("DRAG_LINES") && cell != nullptr) {
        // A negative row means the end of the table: with 5 rows it becomes 5. Without a table -1
        // remains and nothing is sent.
        const int row = cell->row() >= 0 ? cell->row() : (cell->table() ? cell->table()->rowCount() : -1);
        if (row >= 0 && row != content.rowIndex())
            sendMaskeButton(s3EventMenu, 40, row, s3Item(), s3String(), s3MaskFieldRef::none());
        return true;
    }
    if (action == QLatin1String("DRAG_OBJECT")) {
        const s3String object = QString(content.data()).split(kSeparator).value(0);
        // Dropped outside a cell, the object is opened in the screen; dropped on a cell of an
        // object column, it is entered there.
        if (cell == nullptr || cell->row() < 0 || cell->column() < 0)
            return openDroppedObject(object);
        if (cell->table() != nullptr && cell->table()->isDbObjectColumn(cell->column())) {
            cell->table()->doDrop(*cell, object);
            return true;
        }
        return false;
    }
    if (action == QLatin1String("DRAG_COLUMN") && cell != nullptr && cell->table() != nullptr) {
        cell->table()->moveColumn(cell->column() >= 0 ? cell->column() : -1, content.logicalColumnIndex(), true);
        return true;
    }
    return s3EventModelHistory::dropContent(target, cell, content);
}

// Opens the object through the menu command for mode 3, as if the user had chosen it. If the
// command or the frame is missing, it returns before m_object is changed, so a refused drop leaves
// the screen's object alone.
bool dbEventModel::openDroppedObject(const s3String& objectText)
{
    s3Menu* menu = aktFrameWindowMenu();
    s3Action* view = menu != nullptr ? menu->findAction(fileActionForMode(3)) : nullptr;
    if (view == nullptr || aktFrame() == nullptr)
        return false;
    // The object has to be in place before the command is triggered, so that the command finds the
    // new one and not the previous one.
    m_object = s3DbObjectDescriptor(objectText, s3String());
    showObjectInIdentField();
    aktFrame()->processMenuAction(view, false);
    return true;
}
