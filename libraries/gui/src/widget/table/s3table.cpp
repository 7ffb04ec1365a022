// The table's columns with their groups, locks, marks and stash, its sort
// keys, its read-only rules, its fonts and its edit operations.
#include "widget/table/s3table.h"

#include "event/s3contenthelpers.h"
#include "event/s3event.h"
#include "event/s3screencontext.h"
#include "frame/s3stash.h"
#include "gdi/s3reffont.h"
#include "gdi/s3reffontdescriptor.h"
#include "model/s3eventmodel.h"
#include "widget/s3servicefunctions.h"
#include "widget/button/s3pushbutton.h"
#include "widget/s3imagenamecheck.h"
#include "widget/table/s3inputhandlertable.h"

#include <core/s3assert.h>
#include <core/s3imageloaderset.h>
#include <core/s3messagedictionary.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>
#include <core/s3useroptions.h>

#include <QFontMetrics>

namespace {

// Icons of button cells by the button kinds of the push buttons.
enum ButtonIcon { IconNone = 0,
                  // cellIcon hands these numbers unchanged to s3PushButton::buttonTypeIcon, so
                  // they cannot be renumbered here alone.
                  IconDbObject = 1,
                  IconDbObjectLine = 2,
                  IconDate = 3,
                  IconFileName = 4,
                  IconDocumentNew = 5,
                  IconDocumentOpen = 6,
                  IconLink = 7 };

} // namespace

s3Table::s3Table(s3IWidget* parent, bool editable)
    : s3Pane(parent), m_imageLoaderSet(std::make_unique<s3ImageLoaderSet>()),
      m_boldHeadings(s3ThemeNumber(boldTableHeadings) != 0), m_boldLabels(s3ThemeNumber(boldTableLabels) != 0),
      m_editable(editable)
{
    // The policy lets the Tab key reach the table, while a mouse click gives it no focus through
    // this setting.
    setFocusPolicy(Qt::TabFocus);
}

s3Table::~s3Table()
{
    s3ChildInfo& info = childInfoRef();
    // A window may outlive its controller: only a live controller is told.
    s3EventModel* model = info.m_eventModel;
    // The pointer is looked up in the list before it is used; the lookup compares it and does not
    // need the model to exist.
    if (model != nullptr && s3EventModel::allModels().contains(model))
        model->unregisterTable(this, info);
    // The base classes are destroyed after this body, and with the pointer cleared they find no
    // model in the child info.
    info.m_eventModel = nullptr;
}

s3EventModel* s3Table::eventModel() const
{
    return m_eventModel.data();
}

void s3Table::setEventModel(s3EventModel* model)
{
    m_eventModel = model;
}

void s3Table::setChildInfo(const s3ChildInfo& info)
{
    // The info is adopted first because the model is given childInfo(), not the caller's argument.
    // m_eventModel is set before registerTable, so a model that calls back during registration
    // already gets itself from eventModel().
    adoptChildInfo(info);
    m_eventModel = info.m_eventModel;
    if (s3EventModel* model = childInfo()->m_eventModel)
        model->registerTable(this, *childInfo());
}

s3InputHandlerTable* s3Table::tableInputHandler() const
{
    // Null when there is no handler or one of another kind, so callers have to test the result.
    return dynamic_cast<s3InputHandlerTable*>(inputHandler());
}

void s3Table::traceCall(int flag, const s3String& text) const
{
    // The text is complete before the flag is tested. A caller whose text is costly to build tests
    // the flag itself, as merkSort does for its list of keys.
    if (glob::testFlag(flag))
        s3TestausProxy::instance()->write(text);
}

// --- Columns ---

int s3Table::appendColumn(const s3TableColumnDescription& description)
{
    // Returns the new logical index, or a negative number if the column was refused. The type may
    // be replaced twice below, so everything derived from it has to use the local cellType and not
    // description.cellType.
    int cellType = description.cellType;
    int width = description.width;
    const s3String& title = description.title;
    // A layout with more columns is refused here rather than ending the program.
    if (columnCount() >= kMaxColumns) {
        s3TestausProxy::instance()->write(s3String("s3Table::appendColumn") + s3String("() ") +
                                          s3GetMessageText(3670) + s3FormatKeyValue("columnCount()", columnCount()));
        return -1;
    }
    // A type no table knows shows its texts and takes no input.
    if (s3TableCellTypeName(cellType).isEmpty()) {
        s3TestausProxy::instance()->write(s3String("s3Table::appendColumn") + s3String("() unknown cell type") +
                                          s3FormatKeyValue("type", cellType) + s3FormatKeyValue("title", QString(title)));
        cellType = s3CellNone;
    }
    // Replaced before the column is built, so the flags, the alignment and the width all follow
    // the text type, and no room for a combo box button is added.
    if (cellType == s3CellComboBox && !supportsComboBoxCells())
        cellType = s3CellEditText;
    s3TableColumn column(cellType, title, description.maxChar, description.childInfo);
    column.m_scope = description.scope;
    column.m_readOnly = description.readOnly;
    column.m_readOnlyOutsideEditModes = description.editableOnlyWhenNew;
    column.m_valueColor = description.valueColour && glob::userOptions()->useValueColor;
    if (description.noText) {
        // exportText returns an empty text for text mode 2, so a single cell of such a column is
        // not copied to the clipboard.
        column.m_textMode = 2;
        column.m_echoMode = 2;
    }
    // A select button takes no number, because it belongs to the column before it. With the
    // counter at 4, a date column gets 5, its select button none and a following check box 6.
    // Saved locks are kept by these numbers, so the order in which columns are appended matters to
    // them.
    if (cellType != s3CellSelectButton)
        column.m_dataIndex = ++m_columnGroupCount;
    column.m_alignment = description.alignment | Qt::AlignVCenter;
    column.m_headingAlignment = description.alignment | Qt::AlignVCenter;
    column.m_adjustable = cellType == s3CellSelection || s3IsTextEditableCellType(cellType);
    column.m_textual = s3IsValueCellType(cellType) && cellType != s3CellImage && cellType != s3CellIcon;
    switch (cellType) {
    case s3CellCheckBox:
    case s3CellButton:
    case s3CellReserve:
    case s3CellDocument:
    case s3CellIconButton:
    case s3CellLink:
    case s3CellSelectButton:
    case s3CellIcon: {
        const QFontMetrics metrics(headingFont());
        // For these types the width of the description is ignored and the heading decides. With a
        // default width of 20, a title 50 wide and a padding of 8, the result is max(20, 58) = 58.
        // An empty title is measured as one space.
        width = qMax(m_defaultLabelWidth, metrics.horizontalAdvance(title.isEmpty() ? s3String(" ") : title) + cellPadding());
        break;
    }
    case s3CellComboBox: column.m_extraWidth = m_comboBoxButtonWidth; break;
    default: break;
    }
    // m_width includes the extra width, so stash can hand it to setColumnWidth as it is when it
    // shows the column again.
    column.m_width = width + column.m_extraWidth;
    traceCall(160, s3String("s3Table::appendColumn") + s3String("()") + s3FormatKeyValue("maxChar", column.m_maxChar) +
                       s3FormatKeyValue("title", QString(title)) + s3FormatKeyValue("type", QString(column.cellTypeName())) +
                       s3FormatKeyValue("logicalColumnIndex", columnCount()));
    m_columns.push_back(column);
    // The column is already in m_columns when the implementation is called, so column() and
    // columnCount() include it there. A negative result takes it out again, which keeps the
    // logical indexes without gaps.
    const int index = appendColumnImpl(m_columns.back());
    if (index < 0)
        m_columns.pop_back();
    return index;
}

void s3Table::registerColumn(const s3ChildInfo& childInfo, int index)
{
    s3EventModel* model = eventModel();
    // Columns are registered only while the model names this table as its table(); for another
    // table with the same model the call does nothing.
    if (model && model->table() == this)
        model->registerColumnChild(index, childInfo);
}

const s3TableColumn* s3Table::column(int logicalColumn) const
{
    // The range is tested before the cast: an index of -1, as appendColumn returns on refusal,
    // gives null instead of a huge size_t.
    return logicalColumn >= 0 && logicalColumn < columnCount() ? &m_columns[size_t(logicalColumn)] : nullptr;
}

s3TableColumn* s3Table::mutableColumn(int logicalColumn)
{
    return logicalColumn >= 0 && logicalColumn < columnCount() ? &m_columns[size_t(logicalColumn)] : nullptr;
}

int s3Table::columnCellType(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    // An unknown column counts as s3CellNone. cellIcon relies on this when it asks for the column
    // to the left of column 0.
    return c ? c->cellType() : s3CellNone;
}

int s3Table::columnGroupNumber(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c ? c->m_dataIndex : 0;
}

s3Range s3Table::columnGroup(int logicalColumn) const
{
    // An unknown column comes back as a range of itself. A caller that indexes m_columns with the
    // range has to test the column first, as setColumnMarked does.
    if (!column(logicalColumn))
        return s3Range(logicalColumn, logicalColumn);
    // A group is a column with the select buttons directly after it. If column 3 is a date, 4 its
    // select button and 5 a text, then 3 and 4 both give 3 to 4, and 5 gives 5 to 5.
    int first = logicalColumn;
    while (first > 0 && isSelectButtonColumn(first))
        --first;
    int last = logicalColumn;
    while (last + 1 < columnCount() && isSelectButtonColumn(last + 1))
        ++last;
    return s3Range(first, last);
}

s3String s3Table::columnName(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c ? c->name() : s3String();
}

s3String s3Table::columnTitle(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c ? c->title() : s3String();
}

void s3Table::setColumnHeadingTip(int logicalColumn, const s3String& tip)
{
    if (s3TableColumn* c = mutableColumn(logicalColumn))
        c->m_headingTip = tip;
}

bool s3Table::isColumnHidden(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c && c->m_hidden;
}

bool s3Table::isColumnLocked(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c && c->m_locked;
}

bool s3Table::isButtonColumn(int logicalColumn) const { return s3IsButtonLikeCellType(columnCellType(logicalColumn)); }
bool s3Table::isCheckBoxColumn(int logicalColumn) const { return columnCellType(logicalColumn) == s3CellCheckBox; }
bool s3Table::isComboBoxColumn(int logicalColumn) const { return columnCellType(logicalColumn) == s3CellComboBox; }
bool s3Table::isTextColumn(int logicalColumn) const { return s3IsTextEditableCellType(columnCellType(logicalColumn)); }
bool s3Table::isValueColumn(int logicalColumn) const { return s3IsValueCellType(columnCellType(logicalColumn)); }
bool s3Table::isInputColumn(int logicalColumn) const { return s3IsValueOrCheckBoxCellType(columnCellType(logicalColumn)); }
bool s3Table::isDbObjectColumn(int logicalColumn) const { return columnCellType(logicalColumn) == s3CellDbObject; }
bool s3Table::isFileNameColumn(int logicalColumn) const { return columnCellType(logicalColumn) == s3CellFileName; }
bool s3Table::isIconColumn(int logicalColumn) const { return columnCellType(logicalColumn) == s3CellIcon; }
bool s3Table::isSelectionColumn(int logicalColumn) const { return columnCellType(logicalColumn) == s3CellSelection; }

bool s3Table::isSelectButtonColumn(int logicalColumn) const
{
    return columnCellType(logicalColumn) == s3CellSelectButton;
}

bool s3Table::isPasswordColumn(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c && c->isPassword();
}

bool s3Table::isSortableColumn(int logicalColumn) const
{
    const bool sortable = column(logicalColumn) && !isButtonColumn(logicalColumn);
    traceCall(139, s3String("s3Table::isSortableColumn") +
                       s3String("(%1) --> %2").arg(QString::number(logicalColumn), s3String::fromBool(sortable)));
    return sortable;
}

// --- Stash ---

bool s3Table::stash(const s3String& context)
{
    // The base class result is kept, so true can come from it even if no column was switched.
    bool changed = s3Pane::stash(context);
    const s3ScreenContext words(context);
    for (int c = 0; c < columnCount(); ++c) {
        s3TableColumn& col = m_columns[size_t(c)];
        const bool matches = s3ScopeMatches(col.m_scope, words);
        if (!matches && !col.m_hidden) {
            // m_hidden changes only after setColumnHidden has agreed. A refused column keeps its
            // old state and is tried again at the next stash.
            if (!setColumnHidden(c, true))
                continue;
            col.m_hidden = true;
        } else if (matches && col.m_hidden) {
            if (!setColumnHidden(c, false))
                continue;
            // Hiding leaves m_width alone, so the column comes back with the width stored there.
            setColumnWidth(c, col.m_width);
            col.m_hidden = false;
        } else {
            continue;
        }
        changed = true;
        traceCall(377, s3String("stash %1 s3Table text='%2' name='%3' scope='%4'")
                           .arg(col.m_hidden ? QStringLiteral("HIDE") : QStringLiteral("SHOW"), col.title(), col.name(),
                                col.m_scope));
    }
    return changed;
}

// --- Locks and marks ---

bool s3Table::setColumnLocked(int logicalColumn, bool lock)
{
    if (!column(logicalColumn))
        return false;
    // The whole group is locked or unlocked, so a select button stays with its column whichever of
    // the two was named.
    const s3Range group = columnGroup(logicalColumn);
    bool changed = false;
    setRedraw(false);
    for (int c = group.min(); c <= group.max(); ++c) {
        s3TableColumn* col = mutableColumn(c);
        if (!col)
            continue;
        bool unmarked = false;
        // A locked column carries no mark, and markColumn refuses locked ones. The mark goes
        // before the implementation is called and comes back below if the lock is refused.
        if (lock && col->m_marked) {
            col->m_marked = false;
            unmarked = true;
        }
        if (setColumnLockedImpl(c, lock)) {
            col->m_locked = lock;
            changed = true;
        } else if (unmarked) {
            col->m_marked = true;
        }
    }
    // Has to be reached on every path after setRedraw(false), which is why the loop skips columns
    // with continue and does not return.
    setRedraw(true);
    if (changed)
        columnMarksChanged();
    return changed;
}

bool s3Table::toggleColumnLock(int logicalColumn)
{
    const bool changed = setColumnLocked(logicalColumn, !isColumnLocked(logicalColumn));
    // The model is told here and not in setColumnLocked, so locks set through
    // setLockedColumnGroups send no such notice.
    if (changed)
        if (s3EventModel* model = eventModel())
            model->notifyColumnShownChanged(this);
    return changed;
}

void s3Table::lockedColumnGroups(QVector<int>& groups) const
{
    groups.clear();
    for (const s3TableColumn& c : m_columns)
        if (c.m_dataIndex > 0 && c.m_locked)
            groups.append(c.m_dataIndex);
}

bool s3Table::setLockedColumnGroups(const QVector<int>& groups)
{
    bool changed = false;
    for (int c = 0; c < columnCount(); ++c) {
        const int group = m_columns[size_t(c)].m_dataIndex;
        if (group <= 0)
            continue;
        // The list is the complete wanted state: a group missing from it is unlocked. With groups
        // 1 and 3 locked and a list of 3 and 4, group 1 is unlocked, 4 is locked and 3 is not
        // touched.
        const bool lock = groups.contains(group);
        if (lock != isColumnLocked(c) && setColumnLocked(c, lock))
            changed = true;
    }
    if (changed)
        updateHeadings();
    return changed;
}

bool s3Table::isColumnAtItsPlace(int logicalColumn) const
{
    return visualColumnIndex(logicalColumn) == logicalColumn;
}

bool s3Table::hasLockedOrMovedColumn() const
{
    for (int c = 0; c < columnCount(); ++c)
        if (isColumnLocked(c) || !isColumnAtItsPlace(c))
            return true;
    return false;
}

void s3Table::markColumn(int logicalColumn)
{
    if (!eventsOn() || !column(logicalColumn) || isColumnLocked(logicalColumn))
        return;
    // The old state is read before unmarkAllColumns wipes it; read afterwards, a second call on a
    // marked column would mark it again instead of taking the mark away. Afterwards at most the
    // group of this column is marked.
    const bool mark = !isColumnMarked(logicalColumn);
    unmarkAllColumns();
    setColumnMarked(logicalColumn, mark);
}

void s3Table::unmarkAllColumns()
{
    bool changed = false;
    for (s3TableColumn& c : m_columns) {
        changed = changed || c.m_marked;
        c.m_marked = false;
    }
    if (changed)
        columnMarksChanged();
}

void s3Table::setColumnMarked(int logicalColumn, bool marked)
{
    if (!column(logicalColumn))
        return;
    const s3Range group = columnGroup(logicalColumn);
    bool changed = false;
    for (int c = group.min(); c <= group.max(); ++c) {
        s3TableColumn& col = m_columns[size_t(c)];
        changed = changed || col.m_marked != marked;
        col.m_marked = marked;
    }
    if (changed)
        columnMarksChanged();
}

bool s3Table::isColumnMarked(int logicalColumn) const
{
    const s3TableColumn* c = column(logicalColumn);
    return c && c->m_marked;
}

// --- Sort keys ---

bool s3Table::merkSort(int logicalColumn, bool zusatz)
{
    // Without zusatz the column becomes the sole sort key; with it, the column takes the next free
    // place of three or, if it is a key already, changes its direction. From no keys, (4, false)
    // gives 4 ascending and the same call again 4 descending. Then (7, true) adds 7 ascending as
    // second key, and a further (7, true) turns it to descending while 4 stays as it is.
    SortKey* k = m_sortKeys;
    if (glob::testFlag(139)) {
        traceCall(139, s3String("s3Table::merkSort") + s3String("(this=%1, logicalColumnIndex=%2, zusatz=%3)")
                                                           .arg(s3String::hex(this), QString::number(logicalColumn),
                                                                s3String::fromBool(zusatz)));
        s3String keys;
        for (int i = 0; i < 3; ++i)
            if (k[i].column >= 0)
                keys += s3String(" col%1=%2 asc%1=%3").arg(QString::number(i + 1), QString::number(k[i].column), s3String::fromBool(k[i].ascending));
        traceCall(139, s3String("s3Table::merkSort") + s3String("() BISHER%1").arg(keys));
    }
    // The old places are noted before the keys are overwritten, because the directions further
    // down depend on where the column stood before this call.
    const bool is1 = k[0].column >= 0 && k[0].column == logicalColumn;
    const bool is2 = k[1].column >= 0 && k[1].column == logicalColumn;
    const bool is3 = k[2].column >= 0 && k[2].column == logicalColumn;
    // Three places are taken and the column holds none of them: a fourth key is refused and the
    // keys stay unchanged.
    if (zusatz && k[2].column >= 0 && !is1 && !is2 && !is3)
        return false;
    if (!zusatz || k[0].column < 0 || is1) {
        const bool wasFree = k[0].column < 0;
        k[0].column = logicalColumn;
        if (!zusatz || wasFree) {
            // A freed key goes back to ascending, so that a later additional
            // key starts ascending as the user expects.
            k[1] = SortKey();
            k[2] = SortKey();
        }
    } else if (k[1].column < 0 || is2) {
        const bool wasFree = k[1].column < 0;
        k[1].column = logicalColumn;
        if (wasFree)
            k[2] = SortKey();
    } else {
        k[2].column = logicalColumn;
    }
    bool d1 = true, d2 = true, d3 = true;
    // The direction turns only for a column that was a key already; a new one keeps the starting
    // value true.
    if (is1)
        d1 = !k[0].ascending;
    else if (is2)
        d2 = !k[1].ascending;
    else if (is3)
        d3 = !k[2].ascending;
    // With zusatz only the direction of the named key is written, so the other keys keep theirs.
    if (!zusatz || is1)
        k[0].ascending = d1;
    if (!zusatz || is2)
        k[1].ascending = d2;
    if (!zusatz || is3)
        k[2].ascending = d3;
    // Needed when a call without zusatz names the former second key: it has moved to the first
    // place, but is2 still makes d2 false, and that was just written to the emptied second place.
    // The same holds for the third key and d3.
    if (k[1].column < 0)
        k[1].ascending = true;
    if (k[2].column < 0)
        k[2].ascending = true;
    updateHeadings();
    return true;
}

void s3Table::sortKeys(int& col1, bool& asc1, int& col2, bool& asc2, int& col3, bool& asc3) const
{
    // A negative column means that the place is unused; its direction then says nothing.
    col1 = m_sortKeys[0].column;
    asc1 = m_sortKeys[0].ascending;
    col2 = m_sortKeys[1].column;
    asc2 = m_sortKeys[1].ascending;
    col3 = m_sortKeys[2].column;
    asc3 = m_sortKeys[2].ascending;
}

void s3Table::resetSortKeys()
{
    // Every request of a record screen resets the keys: the headings are
    // drawn again only when an arrow goes.
    bool shown = false;
    for (SortKey& k : m_sortKeys) {
        shown = shown || k.column >= 0;
        k = SortKey();
    }
    if (shown)
        updateHeadings();
}

void s3Table::editStarted()
{
    // The model is told below even if no key was set, while the headings are redrawn only if one
    // was.
    resetSortKeys();
    if (s3InputHandlerBase* handler = inputHandler())
        handler->setChanged();
    if (s3EventModel* model = eventModel())
        model->notifySortReset(this);
}

// --- Cell state ---

bool s3Table::isColumnReadOnly(const s3TableCell& cell) const
{
    const s3TableColumn* c = column(cell.column());
    // An unknown column counts as read-only, so a cell outside the table takes no input.
    if (!c || c->m_readOnly)
        return true;
    if (c->m_readOnlyOutsideEditModes) {
        const s3EventModel* model = eventModel();
        // Without a model the mode is 0, and such a column stays read-only, since only modes 1 and
        // 2 open it.
        const int mode = model ? model->screenMode() : 0;
        return mode != 1 && mode != 2;
    }
    return false;
}

bool s3Table::isCellReadOnly(const s3TableCell& cell) const
{
    if (!m_editable)
        return true;
    const int type = columnCellType(cell.column());
    // Tested before the column's rules: these cells are read-only only if the whole table is,
    // whatever m_readOnly of the column says.
    if (type == s3CellDocument || type == s3CellReserve)
        return false;
    if (isColumnReadOnly(cell))
        return true;
    return isCellReadOnlyImpl(cell);
}

bool s3Table::isReadOnlyByData(const s3TableCell& cell) const
{
    // False also when the table or the column already forbids input; true means that the data of
    // this one cell is the reason.
    if (!m_editable || isColumnReadOnly(cell))
        return false;
    return isCellDataReadOnly(cell);
}

bool s3Table::isCellMandatoryEditable(const s3TableCell& cell) const
{
    if (!m_editable || isColumnReadOnly(cell))
        return false;
    return isCellMandatory(cell);
}

bool s3Table::enterCellText(const s3TableCell& cell, const s3String& text, bool sendChange)
{
    // Nothing to enter is not a failure: an invalid cell or a column without text input gives
    // true, and false is left for the case that events are off.
    if (!cell.isValid() || !isTextColumn(cell.column()))
        return true;
    focusCell(cell);
    // Tested after focusCell, because moving the focus can itself start an event; in that case the
    // text is not written.
    if (!eventsOn())
        return false;
    s3InputHandlerBase* handler = inputHandler();
    if (handler)
        handler->setChanged();
    setCellText(cell, text);
    s3ProcessFocusIn(this);
    if (sendChange) {
        // Set before the change is processed, so that the event finds the cell as left by the Tab
        // key.
        if (handler)
            handler->setLeftByTab(true);
        s3ProcessTableCellChanged(this);
    }
    return true;
}

s3String s3Table::exportText(const s3TableCell& cell) const
{
    const s3TableColumn* c = column(cell.column());
    if (!c || !cell.isValid())
        return s3String();
    if (c->isPassword() || c->m_textMode == 2)
        return s3String();
    return cellText(cell);
}

QPixmap s3Table::cellImage(const s3TableCell& cell)
{
    const int type = columnCellType(cell.column());
    // Other cell types hold ordinary text, which must not be taken for the name of an image.
    if (type != s3CellImage && type != s3CellIcon && type != s3CellIconButton)
        return QPixmap();
    const s3String name = cellText(cell).trimmed();
    // Cell texts come from the server: only resource and theme names load.
    if (name.isEmpty() || !s3IsSafeImageName(name))
        return QPixmap();
    return m_imageLoaderSet->pixmap(name, type != s3CellImage);
}

QIcon s3Table::cellIcon(const s3TableCell& cell)
{
    int kind = IconNone;
    switch (columnCellType(cell.column())) {
    case s3CellReserve:
    case s3CellDocument: kind = cellText(cell).isEmpty() ? IconDocumentNew : IconDocumentOpen; break;
    case s3CellLink: kind = IconLink; break;
    case s3CellSelectButton:
        // A select button has no icon of its own; the type of the column to its left decides. In
        // column 0 the neighbour is unknown, counts as s3CellNone, and the icon stays empty.
        switch (columnCellType(cell.column() - 1)) {
        case s3CellDbObject: kind = IconDbObject; break;
        case s3CellDbObjectLine: kind = IconDbObjectLine; break;
        case s3CellDate: kind = IconDate; break;
        case s3CellFileName: kind = IconFileName; break;
        default: break;
        }
        break;
    // Returns at once because this icon comes from the cell's text and not from a button kind.
    case s3CellIconButton: return QIcon(cellImage(cell));
    default: break;
    }
    return kind == IconNone ? QIcon() : s3PushButton::buttonTypeIcon(kind, QSize(16, 16));
}

// --- Fonts ---

void s3Table::useEvenRowColors()
{
    m_colourSet.initEvenRowColors(!isNativeWindows());
}

QFont s3Table::cellFont() const
{
    const s3RefFont* ref = refFont(false);
    // Without a valid reference font the widget's own font is used, so callers get a usable font
    // in either case.
    return s3IsValidRefFont(ref) ? s3QFontOfRefFont(ref) : font();
}

QFont s3Table::headingFont() const
{
    QFont f = cellFont();
    // Written in both directions: with m_boldHeadings false, even a bold cell font gives plain
    // headings. appendColumn measures titles with this font.
    f.setBold(m_boldHeadings);
    return f;
}

QFont s3Table::labelFont() const
{
    QFont f = cellFont();
    f.setBold(m_boldLabels);
    return f;
}

// --- Edit operations on the current cell ---

void s3Table::clipboardKey(int op, bool autoRepeat)
{
    // Copying is let through in read-only cells, since it changes nothing.
    if (op != s3EditCopy && isCellReadOnly(currentCell())) {
        // A key held down reports the read-only cell once and not at every repeat.
        if (!autoRepeat)
            s3ProcessReadOnlyEdited(this, false);
    } else if (isEditOperationEnabled(op)) {
        performEditOperation(op);
    }
}

bool s3Table::isEditOperationEnabled(int op)
{
    const s3InputHandlerBase* handler = inputHandler();
    const s3TableCell current = currentCell();
    // The handler has to stand on the current cell, because the old text that undo compares and
    // puts back is the handler's. While the two differ, every operation is disabled, copying
    // included.
    if (!handler || !current.isValid() || handler->itemIndex() != current.row() ||
        handler->columnIndex() != current.column())
        return false;
    const bool modifying = op == s3EditCut || op == s3EditPaste || op == s3EditDelete || op == s3EditUndo ||
                           op == s3EditRedo;
    if (modifying && isCellReadOnly(current))
        return false;
    switch (op) {
    case s3EditCut:
    case s3EditCopy:
    case s3EditPaste:
    case s3EditDelete:
    case s3EditSelectAll: return true;
    // There is something to undo only while the text differs from the old one.
    case s3EditUndo: return cellText(current) != s3WidgetOldText(this);
    default: return false;
    }
}

void s3Table::performEditOperation(int op)
{
    const s3TableCell current = currentCell();
    if (!current.isValid())
        return;
    switch (op) {
    case s3EditCut:
        // A password cell gives nothing away, and so is not emptied either.
        if (isPasswordColumn(current.column()))
            return;
        // The text has to be in the clipboard before the next call empties the cell. The false
        // there means that no change event is sent yet.
        s3SetClipboardText(exportText(current));
        enterCellText(current, s3String(), false);
        break;
    case s3EditCopy:
        // Marked rows are what the clerk means to copy; else the cell.
        if (isLabelRowMarking() && !markedRows().isEmpty())
            s3SetClipboardText(markedRowsContent(nullptr));
        else
            s3SetClipboardText(exportText(current));
        break;
    case s3EditPaste: {
        const s3String text = s3GetClipboardText(s3NumberCharAllowed(this, true, current.column()));
        resetSortKeys();
        enterCellText(current, text.withSemicolons(), false);
        break;
    }
    case s3EditDelete: enterCellText(current, s3String(), false); break;
    case s3EditUndo:
        // Written directly and not through enterCellText, which would mark the handler as changed
        // although the old text is back.
        setCellText(current, s3WidgetOldText(this));
        s3WidgetAcceptValue(this);
        break;
    default: break;
    }
}

bool s3Table::setAccessPosition(int visualColumn, int row)
{
    // Counted before the move and whatever its result, so a number noted earlier differs after
    // each call, even a refused one.
    ++m_accessGeneration;
    return setAccessPositionImpl(visualColumn, row);
}
