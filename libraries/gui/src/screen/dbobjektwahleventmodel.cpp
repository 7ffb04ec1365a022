// The object selection screen: its commands, buttons, title, the find bar over
// the results, the partner tables that follow each other, and drags of a
// result row as an object.
#include "screen/dbobjektwahleventmodel.h"

#include "comm/connection.h"
#include <core/s3messagedictionary.h>
#include "dialog/s3messagebox.h"
#include "frame/s3docwindow.h"
#include "layout/s3griddata.h"
#include "widget/s3fieldkeywatch.h"
#include "widget/s3fieldtextwatch.h"
#include "widget/s3servicefunctions.h"
#include "event/s3shortcut.h"
#include "widget/button/s3checkbox.h"
#include "widget/button/s3pushbutton.h"
#include "widget/combo/s3combobox.h"
#include "widget/dragdrop/s3dragcontent.h"
#include "widget/s3iwidget.h"
#include "widget/s3widgetdataitem.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablebasewin.h"
#include "widget/table/s3tablewin.h"

#include <core/s3color.h>
#include <core/s3imageloaderset.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <shared/s3services.h>

#include <QEvent>
#include <QKeyEvent>

namespace {

// Renders an object's address as hex, so the trace lines of the constructor and destructor can be
// paired for one instance.
s3String self(const void* p) { return s3String::hex(p); }
// This one name serves both as the key for finding the child widget and as the field and action
// name tested in recvEvent, so the screen and this constant have to agree.
const char* const kPatternField = "FindTextInObjectsTableSearchPattern";

// Accepts the program's own text for true as well as the fixed spellings "true" and "1". The
// comparison is case sensitive, so "TRUE" counts as false unless s3BoolText itself yields it.
bool isTrueText(const s3String& text)
{
    return text == s3BoolText(true) || text == QLatin1String("true") || text == QLatin1String("1");
}

} // namespace

// The three arguments steer the rest of the class: screenKind selects the default button in
// updateButtons, selectObjectCommand is appended to the window title, and pickMode decides whether
// a double click accepts the row or shows the object.
dbObjektwahlEventModel::dbObjektwahlEventModel(const s3String& screenKind, const s3String& selectObjectCommand,
                                               bool pickMode)
    : m_screenKind(screenKind), m_selectObjectCommand(selectObjectCommand), m_pickMode(pickMode),
      m_icons(std::make_unique<s3ImageLoaderSet>())
{
    setTypeOfDynamicScreen(screenKind);
    if (glob::testFlag(123))
        s3TestausProxy::instance()->write(
            s3Literal("dbObjektwahlEventModel::dbObjektwahlEventModel(this=%1)").arg(self(this)));
}

// The search is ended and the hook list cleared here, while the members of this class still exist;
// the base class destructor runs only afterwards.
dbObjektwahlEventModel::~dbObjektwahlEventModel()
{
    m_moreAvailable = false;
    endSearch();
    removeKeyHooks();
    if (glob::testFlag(123))
        s3TestausProxy::instance()->write(
            s3Literal("dbObjektwahlEventModel::~dbObjektwahlEventModel(this=%1)").arg(self(this)));
}

// The English name is returned only when forSort and m_englishVariables both hold. With forSort
// false the answer is "bereich" whatever the language of the variables, and both places that lock
// the field rely on that form.
s3String dbObjektwahlEventModel::rangeFieldName(bool forSort) const
{
    return forSort && m_englishVariables ? s3Literal("range") : s3Literal("bereich");
}

// This only ever locks; nothing here makes the field writable again. Outside pick mode the field
// is locked unconditionally, in pick mode only once m_rangeLocked is set. afterScreenAnswer
// repeats the call after each answer code it handles.
void dbObjektwahlEventModel::lockRangeField()
{
    if (!m_pickMode || m_rangeLocked)
        setChildReadOnlyByName(s3ChildNameKey{rangeFieldName(false), false}, true, -1);
}

bool dbObjektwahlEventModel::resultRowsPresent() const { return resultTable() != nullptr && resultTable()->rowCount() > 0; }

// Maps the criteria table to the result table and back. The answer is null when the option is off,
// when either table is missing, or when t is neither of the two, so the notify methods need to
// test just this one pointer before they copy a layout change.
s3Table* dbObjektwahlEventModel::partnerOf(s3Table* t, bool option) const
{
    if (!option || criteriaTable() == nullptr || resultTable() == nullptr)
        return nullptr;
    if (t == criteriaTable())
        return resultTable();
    if (t == resultTable())
        return criteriaTable();
    return nullptr;
}

// The base class goes first. The buttons then get the state of a screen that has not searched yet,
// with Continue and Stop locked, and the find bar is brought in line before its field is watched.
void dbObjektwahlEventModel::initWidgets()
{
    dbEventModel::initWidgets();
    updateSearchStatus(false);
    updateButtons(true, false, false, false);
    if (!m_pickMode)
        setChildReadOnlyByName(s3ChildNameKey{rangeFieldName(false), false}, true, -1);
    updateFindBar(true);
    s3ChildInfo* child = nullptr;
    if (findChild(s3ChildNameKey{s3String(QString::fromLatin1(kPatternField)), false}, child) && child->m_win != nullptr) {
        // The text watch below captures the plain widget pointer. It reads the field only while
        // m_patternField is not null, so this has to be set before the watch is installed.
        m_patternField = child->m_win->qWidget();
        s3IWidget* field = child->m_win;
        s3WatchFieldText(field, this, [this, field] {
            if (!m_patternField.isNull())
                onPatternEdited(field->text());
        });
        s3WatchWidgetKeys(field, this, [this](const s3KeyCombination& key) {
            // Return with a pattern finds the next hit quietly and is taken.
            if (key.key() == Qt::Key_Return && key.modifiers() == 0 && !m_resultCriterion.pattern.isEmpty()) {
                findInResults(true, true);
                return true;
            }
            return false;
        });
    }
    // The result table may not exist yet, which installKeyHooks tolerates. panesReloaded hooks it
    // again, and the list of hooked widgets keeps one table from being watched twice.
    installKeyHooks(resultTable());
}

void dbObjektwahlEventModel::onPatternEdited(const QString& text)
{
    // updateFindBar writes the pattern back into the field. Should that write arrive here as
    // another edit, this equality test ends the round.
    if (text == m_resultCriterion.pattern)
        return;
    m_resultCriterion.pattern = text;
    updateFindBar(false);
}

// Safe to call repeatedly for the same table: a widget already in m_hooked is skipped. Without
// that, one key press could ask for two portions of rows.
void dbObjektwahlEventModel::installKeyHooks(s3Table* t)
{
    if (t == nullptr)
        return;
    for (const QPointer<QObject>& hooked : m_hooked)
        if (hooked == t->qWidget())
            return;
    // The table's own widget is remembered, even where the watch is placed on the inner grid
    // window below, because the check above compares with the table's widget.
    m_hooked.append(t->qWidget());
    // The native table's keys reach its grid window, not the table around it.
    s3IWidget* keys = t;
    // A table that is no s3TableWin, or has no data table, is watched directly.
    if (s3TableWin* win = t->toTableWin(); win && win->dataTable())
        keys = win->dataTable();
    // The current row is not tested here: fetchOnScroll is called for each plain Down or Page
    // Down. The comparison with resultTable() silences a watch whose table is no longer the
    // current result table.
    s3WatchWidgetKeys(keys, this, [this, t](const s3KeyCombination& key) {
        // Down or Page Down on the last row fetches the next portion, Ctrl+End all of them;
        // the key goes on to the table.
        if (t != resultTable())
            return false;
        if ((key.key() == Qt::Key_Down || key.key() == Qt::Key_PageDown) && key.modifiers() == 0)
            fetchOnScroll(false);
        else if (key.key() == Qt::Key_End && key.hasControl())
            fetchOnScroll(true);
        return false;
    });
}

void dbObjektwahlEventModel::removeKeyHooks()
{
    // The watches live as children of this model and go with it; a table that
    // is rebuilt comes with new widgets, which are hooked afresh.
    m_hooked.clear();
}

bool dbObjektwahlEventModel::eventFilter(QObject* watched, QEvent* event) { return dbEventModel::eventFilter(watched, event); }

// A chain of tests in which the first match wins and returns; what nobody claims reaches the base
// class at the end. The order therefore matters wherever a special case precedes a general one, as
// with the pattern field before the general change event. Some branches do their own part and
// still pass the event on.
void dbObjektwahlEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlag(125))
        testEvent(s3Literal("dbObjektwahlEventModel"), event);
    // Without a working connection the event is dropped entirely; not even the base class sees it.
    if (!connection_is_ok(getConnection()))
        return;
    // A click is identified by the field that was clicked, any other event by its action name. The
    // same branches thus serve buttons and menu or key commands.
    const s3String name = event.type() == s3EventClick ? event.fieldName() : event.actionName();
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    if (is("ObjektNeu") || is("ObjektKopieren") || is("ObjektZeigen") || is("ObjektAendern") ||
        is("ObjektInfoAufrufen") || is("ObjektAktionAusfuehren")) {
        sendZeileToKommando(name);
        return;
    }
    if (is("FindAcceptObject") || is("ID_OK")) {
        sendDoTab2();
        return;
    }
    if (is("FindStartSearch")) {
        startSearch(false);
        return;
    }
    if (is("FindSearchAll")) {
        startSearch(true);
        return;
    }
    if (is("FindContinueSearch")) {
        continueSearch();
        return;
    }
    // The event counts as handled even when the search goes on, so a Return that is ignored here
    // does not travel on to the base class.
    if (is("FindStopSearch")) {
        // A Return that clicks the default button never stops a search.
        if (aktFrame() != nullptr && !aktFrame()->isInReturnKey())
            stopSearch();
        return;
    }
    if (is(kPatternField)) {
        focusSearchPattern();
        return;
    }
    if (is("FindTextInObjectsTableNext")) {
        findInResults(true, false);
        return;
    }
    if (is("FindTextInObjectsTablePrev")) {
        findInResults(false, false);
        return;
    }
    const QColor transparent = s3TransparentColor();
    // An event other than Checked carries no new state, so the flag is flipped and written to the
    // check box. A Checked event means the box has already changed; it is left to the later
    // branch, which reads the state from the event. Flipping there as well could turn the flag
    // against the box.
    if (event.type() != s3EventChecked && is("FindTextInObjectsTableMatchCase")) {
        m_resultCriterion.matchCase = !m_resultCriterion.matchCase;
        setChildTextByName(s3ChildNameKey{name, false}, s3WidgetDataItem(s3BoolText(m_resultCriterion.matchCase),
                                                                         s3String(), transparent, transparent, false, -1));
        updateFindBar(true);
        return;
    }
    if (event.type() != s3EventChecked && is("FindTextInObjectsTableWholeWord")) {
        m_resultCriterion.wholeWord = !m_resultCriterion.wholeWord;
        setChildTextByName(s3ChildNameKey{name, false}, s3WidgetDataItem(s3BoolText(m_resultCriterion.wholeWord),
                                                                         s3String(), transparent, transparent, false, -1));
        // Whole word is part of the find state: the colour is tested anew.
        updateFindBar(true);
        return;
    }
    if (is("ShowSelectionPane") || is("HideSelectionPane")) {
        // One call serves both commands: the flag is true for the Hide name and false for the Show
        // name.
        setChildHidden(s3Literal("SelectionPane"), is("HideSelectionPane"));
        return;
    }
    if (is("ShowSelectionOptionsPane") || is("HideSelectionOptionsPane")) {
        setChildHidden(s3Literal("parentPane4"), is("HideSelectionOptionsPane"));
        return;
    }
    // The screen's own part comes first: the buttons return to the state before a search, the
    // results are cleared and the focus goes to the first criteria row. The event then still goes
    // to the base class.
    if (is("clear")) {
        updateButtons(true, false, false, false);
        if (resultTable() != nullptr)
            clearResults(true);
        if (criteriaTable() != nullptr)
            criteriaTable()->focusCell(0, -1);
        dbEventModel::recvEvent(event);
        return;
    }
    // The last test matters when there is no result table: an event without a widget would
    // otherwise match it, since both pointers are null.
    if (event.type() == s3EventDblClick && event.widget() == resultTable() && resultTable() != nullptr) {
        if (m_pickMode)
            sendDoTab2();
        else
            sendZeileToKommando(s3Literal("ObjektZeigen"));
        return;
    }
    const s3String field = event.fieldName();
    auto fieldIs = [&field](const char* n) { return field == QLatin1String(n); };
    // For these fields a selection or a tick alters what is searched for, without a Changed event
    // being needed. Other selections do not count as a change of the criteria.
    const bool criteriaChange =
        (event.type() == s3EventSelection &&
         (fieldIs("schluessel") || fieldIs("ablageart") || fieldIs("richtung") || fieldIs("verknuepf"))) ||
        (event.type() == s3EventChecked && fieldIs("zeilen"));
    // This must stand before the general Changed branch. Otherwise typing into the find bar, which
    // only looks through rows already fetched, would be treated as a change of the search
    // criteria.
    if (event.type() == s3EventChanged && fieldIs(kPatternField)) {
        m_resultCriterion.pattern = event.fieldText();
        return;
    }
    if (criteriaChange || event.type() == s3EventChanged) {
        updateSearchStatus(true);
        // Continue is locked, because the rest of the old search no longer fits the changed
        // criteria. The focus stays where it is, so that typing is not interrupted.
        updateButtons(false, false, resultRowsPresent(), false);
        dbEventModel::recvEvent(event);
        return;
    }
    if (s3IsFieldHelpAction(name) && event.itemIndex() >= 0) {
        // In the criteria table item index 2 asks for the operator help and other indexes for the
        // search value help. The result table has one help screen for each of the two kinds of
        // help action instead.
        if (event.widget() == criteriaTable() && criteriaTable() != nullptr)
            showContextHelp(s3Literal("HelpField"), event.itemIndex() == 2 ? s3Literal("OPERATOR") : s3Literal("SUCHERW"));
        else if (event.widget() == resultTable() && resultTable() != nullptr)
            showContextHelp(name == QLatin1String("HelpFieldExtern") ? s3Literal("HelpScreenExtern") : s3Literal("HelpScreen"),
                            s3String());
        return;
    }
    if (is("TableColWidthAutoAdjustAll")) {
        s3Table* t = event.widget() != nullptr ? event.widget()->toTable() : nullptr;
        // The table that sent the event is preferred, then the result table, then the criteria
        // table.
        adjustColumns(t != nullptr ? t : resultTable() != nullptr ? resultTable()
                                                                  : criteriaTable(),
                      true, false);
        return;
    }
    // The suffix names the table, 1 for criteria and 2 for results. For example
    // "TableColWidthResetAll_2" matches in the second pass and calls adjustColumns(resultTable(),
    // false, true). The name without a suffix was dealt with above.
    for (int which = 1; which <= 2; ++which) {
        s3Table* t = which == 1 ? criteriaTable() : resultTable();
        const s3String suffix = s3Literal("_%1").arg(which);
        if (name == s3Literal("TableColWidthMinimizeAll") + suffix) {
            adjustColumns(t, false, false);
            return;
        }
        if (name == s3Literal("TableColWidthResetAll") + suffix) {
            adjustColumns(t, false, true);
            return;
        }
        if (name == s3Literal("TableColWidthAutoAdjustAll") + suffix) {
            adjustColumns(t, true, false);
            return;
        }
    }
    // Here the check box already shows its new state, so the flag is taken from the event's text
    // rather than flipped.
    if (event.type() == s3EventChecked && fieldIs("FindTextInObjectsTableMatchCase")) {
        m_resultCriterion.matchCase = isTrueText(event.fieldText());
        updateFindBar(true);
        return;
    }
    if (event.type() == s3EventChecked && fieldIs("FindTextInObjectsTableWholeWord")) {
        m_resultCriterion.wholeWord = isTrueText(event.fieldText());
        updateFindBar(true);
        return;
    }
    dbEventModel::recvEvent(event);
}

// Sends the selected result row, as its database key, together with the command name. ObjektNeu is
// the one command that works without a row; it then goes out with an empty key.
void dbObjektwahlEventModel::sendZeileToKommando(const s3String& actionName)
{
    const int row = resultTable() != nullptr ? resultTable()->rowSelection() : -1;
    if (row < 0 && actionName != QLatin1String("ObjektNeu")) {
        s3MessageBox(this, s3Literal("Objektwahl-doKommando"), s3String(), s3GetMessageText(3669), 1,
                     s3IconForButtonSet(1), true, nullptr);
        return;
    }
    // A selected table row without an entry in m_results has no key to send, so nothing happens.
    // The -1 of an ObjektNeu without selection passes this test.
    if (row >= m_results.size())
        return;
    stopEvents();
    do_send_objektwahlZeileToKommando(this, 10112, m_anwKontext, row >= 0 ? m_results.dbKey(row) : QByteArray(),
                                      actionName);
}

// The state follows from m_searching first: during a search only Stop is usable and the arguments
// are not looked at. Otherwise the buttons are released according to mode and screen kind, then
// the default button is chosen, and last the focus is set if asked for.
void dbObjektwahlEventModel::updateButtons(bool focusDefault, bool moreAvailable, bool, bool rowsB)
{
    auto readOnly = [this](const char* name, bool on) {
        setChildReadOnlyByName(s3ChildNameKey{s3String(QString::fromLatin1(name)), false}, on, -1);
    };
    s3DocWindow* frame = aktFrame();
    if (m_searching) {
        for (const char* name : {"FindAcceptObject", "ID_OK", "FindStartSearch", "FindContinueSearch", "FindSearchAll"})
            readOnly(name, true);
        readOnly("FindStopSearch", false);
        if (frame != nullptr) {
            // The stop button takes the focus; Return keeps its old meaning.
            s3IWidget* previous = frame->dialogDefaultButton();
            // Stop is made the default button for a moment, because dialogDefaultButton is the way
            // its widget is obtained for the focus. The button remembered before is then made the
            // default again; if there was none, Stop remains it.
            setDefaultButtonByName(s3Literal("FindStopSearch"));
            if (s3IWidget* stop = frame->dialogDefaultButton())
                stop->setFocus(Qt::OtherFocusReason);
            if (previous != nullptr)
                s3SetDefaultPushButton(previous->toPushButton());
        }
        return;
    }
    // Accepting is possible only in pick mode, and even there not on the OBJEKTWAHL_NURSEL screen.
    readOnly("FindAcceptObject", !(m_pickMode && m_screenKind != QLatin1String("OBJEKTWAHL_NURSEL")));
    readOnly("ID_OK", false);
    readOnly("FindStartSearch", false);
    readOnly("FindSearchAll", false);
    readOnly("FindContinueSearch", !moreAvailable);
    readOnly("FindStopSearch", true);
    if (m_screenKind == QLatin1String("OBJEKTWAHL_NURSEL")) {
        if (moreAvailable) {
            setDefaultButtonByName(s3Literal("FindContinueSearch"));
        } else {
            setDefaultButtonByName(s3Literal("ID_OK"));
            setDefaultButtonByName(s3Literal("FindAcceptObject"));
        }
    } else if (m_pickMode && rowsB) {
        setDefaultButtonByName(s3Literal("FindAcceptObject"));
    } else if (m_screenKind == QLatin1String("OBJEKTWAHL")) {
        // While more rows are waiting, the default button fetches them; otherwise it starts a
        // search. With moreAvailable true on this screen, Return thus continues instead of
        // searching from the beginning.
        setDefaultButtonByName(moreAvailable ? s3Literal("FindContinueSearch") : s3Literal("FindStartSearch"));
    } else {
        setDefaultButtonByName(s3Literal("ID_OK"));
        setDefaultButtonByName(s3Literal("FindAcceptObject"));
    }
    // This has to follow the choice of the default button, since it focuses whichever button is
    // the default now. Callers reacting to typed input pass false to keep the focus in the field.
    if (focusDefault && frame != nullptr)
        if (s3IWidget* button = frame->dialogDefaultButton())
            button->setFocus(Qt::OtherFocusReason);
}

// The text is taken from the first source that is not empty: the title given to setScreenTitle,
// then the group field, then the file field.
void dbObjektwahlEventModel::updateWindowTitle()
{
    s3DocWindow* frame = aktFrame();
    if (frame == nullptr)
        return;
    s3String text = m_title;
    s3ChildInfo* child = nullptr;
    if (text.isEmpty() && findChild(s3ChildNameKey{m_englishVariables ? s3Literal("group") : s3Literal("gr"), false}, child) &&
        child->m_win != nullptr) {
        // A group field showing message 2388 counts as empty, so the file field gets its turn.
        text = child->m_win->text();
        if (text == s3GetMessageText(2388))
            text.clear();
    }
    if (text.isEmpty() && findChild(s3ChildNameKey{m_englishVariables ? s3Literal("file") : s3Literal("dn"), false}, child) &&
        child->m_win != nullptr)
        text = child->m_win->text();
    // Kept before the command is appended, because screenTitle adds the command itself. With main
    // title "M", text "A" and command "C", m_builtTitle becomes "M - A" while the window gets the
    // detail " - A C".
    m_builtTitle = m_titleWithMain ? frame->mainTitle() + s3Literal(" - ") + text : text;
    if (!m_selectObjectCommand.isEmpty() && m_selectObjectCommand != s3GetMessageText(6268))
        text += (text.isEmpty() ? s3String() : s3Literal(" ")) + m_selectObjectCommand;
    // With nothing to show the window keeps its present title, though m_builtTitle has been
    // renewed above.
    if (text.isEmpty())
        return;
    if (m_titleWithMain)
        frame->setTitleDetail(s3Literal(" - ") + text);
    else
        frame->setTitle(text);
}

// Only stores the title; it shows with the next updateWindowTitle. An empty title is ignored and
// leaves both the earlier title and the append setting in force.
void dbObjektwahlEventModel::setScreenTitle(const s3String& title, bool append)
{
    if (title.isEmpty())
        return;
    m_title = title;
    m_titleWithMain = append;
}

// The command is added only when it equals one of the three messages; any other command is left
// out here, although updateWindowTitle shows it in the window.
s3String dbObjektwahlEventModel::screenTitle(bool)
{
    for (int message : {681, 682, 683})
        if (m_selectObjectCommand == s3GetMessageText(message))
            return s3Literal("%1 %2").arg(m_builtTitle, m_selectObjectCommand);
    return m_builtTitle;
}

// Tests the owner's current find criterion against the result table. A missing owner, a missing
// table or a table without rows counts as no match.
bool dbObjektwahlEventModel::searchStatus::patternMatches()
{
    if (m_owner == nullptr || m_owner->resultTable() == nullptr || m_owner->resultTable()->rowCount() < 1)
        return false;
    return m_owner->resultTable()->findCellFrom(m_owner->m_resultCriterion).isValid();
}

// Brings the field's text and colour and the two step buttons in line with m_resultCriterion. Pass
// true when the pattern is unchanged but its outcome may differ, as after a change of match case,
// so that the remembered status is dropped.
void dbObjektwahlEventModel::updateFindBar(bool reset)
{
    bool noRows = !resultRowsPresent();
    if (reset)
        m_findStatus.reset();
    m_findStatus.setPattern(m_resultCriterion.pattern, m_resultCriterion.matchCase, m_resultCriterion.wholeWord);
    bool notFound = false;
    QColor colour;
    if (!m_resultCriterion.pattern.isEmpty())
        notFound = !m_findStatus.matchColor(colour);
    else
        noRows = true;
    setChildTextByName(s3ChildNameKey{s3String(QString::fromLatin1(kPatternField)), false},
                       s3WidgetDataItem(m_resultCriterion.pattern, s3String(), s3TransparentColor(), colour, false, -1));
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FindTextInObjectsTableNext"), false}, noRows || notFound, -1);
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FindTextInObjectsTablePrev"), false}, noRows || notFound, -1);
}

void dbObjektwahlEventModel::findInResults(bool forward, bool quiet)
{
    if (m_resultCriterion.pattern.isEmpty()) {
        focusSearchPattern();
        return;
    }
    s3Table* t = resultTable();
    if (t == nullptr || t->rowCount() == 0)
        return;
    const s3TableCell current = t->currentCell();
    // Without a current cell the position can be negative; it is raised to 0, so the search then
    // begins at the first cell.
    const int row = qMax(current.row(), 0);
    const int column = qMax(current.visualColumn(), 0);
    const s3TableCell hit = t->findCell(row, column, row, column, m_resultCriterion, forward, true);
    if (hit.isValid()) {
        t->setCurrentCell(hit.row(), hit.column());
        // The row selection moves along with the cell, because the object commands and the object
        // drag go by the selected row.
        t->setRowSelection(hit.row());
        return;
    }
    if (!quiet)
        s3ErrorBox(this, s3Literal("findContentError"),
                   s3Literal("%1\n\n\"%2\"\n%3").arg(s3GetMessageText(9738), m_resultCriterion.pattern, s3GetMessageText(4859)),
                   true);
}

void dbObjektwahlEventModel::focusSearchPattern()
{
    s3ChildInfo* child = nullptr;
    if (!findChild(s3ChildNameKey{s3String(QString::fromLatin1(kPatternField)), false}, child) || child->m_win == nullptr)
        return;
    child->m_win->setFocus(Qt::OtherFocusReason);
    child->m_win->performEditOperation(5);
}

void dbObjektwahlEventModel::modalEnd(s3DocWindow* frame)
{
    // The name is read before the base class handles the end of the dialog, so the frame is not
    // touched afterwards.
    const bool findError = frame != nullptr && frame->dialogName() == QLatin1String("findContentError");
    dbEventModel::modalEnd(frame);
    if (findError)
        focusSearchPattern();
}

s3String dbObjektwahlEventModel::newRowLabel(s3Table* table, int row) const
{
    // The criteria rows hold the lower and the upper bound of each column, in turn.
    if (table == nullptr || table != criteriaTable())
        return s3String();
    // Even rows are lower bounds and odd rows upper ones: row 2 gives 2 % 2 = 0 and so message
    // 11108, row 3 gives message 11109.
    return s3GetMessageText(row % 2 == 0 ? 11108 : 11109);
}

// Counterpart of beforePanesReload: the tables may be new objects now, so their layout settings,
// row colours and key hooks are applied again on each reload.
void dbObjektwahlEventModel::panesReloaded(bool changed)
{
    dbEventModel::panesReloaded(changed);
    if (s3Table* criteria = criteriaTable()) {
        criteria->setRowsAppendable(false);
        // A label column as wide as the result table's keeps the columns of
        // both tables one above the other.
        criteria->showLabelColumn(false, true);
        // Its bounds are few rows, all shown whole, also beside a horizontal
        // scroll bar: the result table below gives up the room.
        // The rows come with the first update, after the window is laid out.
        const int rows = qMax(criteria->rowCount(), m_updateAnzZeilen);
        if (s3GridData* data = criteria->layoutData(); data && rows > 0)
            data->heightHint = qMax(data->heightHint, criteria->heightForRows(rows));
    }
    if (s3Table* results = resultTable()) {
        results->showLabelColumn(true, true);
        // It scrolls its rows: in a window smaller than the layout it gives
        // up height first, so the find bar below stays above the status line.
        if (s3GridData* data = results->layoutData())
            data->shrinks = true;
        if (glob::userOptions()->useTableBkgndColor2InObjSel)
            results->useEvenRowColors();
        installKeyHooks(results);
    }
    // The focus moves to the criteria only when the panes really changed; a reload that changed
    // nothing leaves it alone.
    if (changed && criteriaTable() != nullptr && aktFrame() != nullptr)
        criteriaTable()->setFocus(Qt::OtherFocusReason);
    // These fields lose their text and get a button type instead. A name that is missing on this
    // screen, or is no push button, is skipped.
    for (const char* name : {"anpass", "customize", "sshow"}) {
        s3ChildInfo* child = nullptr;
        if (findChild(s3ChildNameKey{s3String(QString::fromLatin1(name)), false}, child) && child->m_win != nullptr)
            if (s3PushButton* button = child->m_win->toPushButton()) {
                button->setText(s3String());
                button->setButtonType(QLatin1String(name) == QLatin1String("sshow") ? s3PushButton::ShowSearchKey
                                                                                    : s3PushButton::DynamicSelection);
            }
    }
}

// Runs while the old tables are still there. Forgetting the hooks now lets installKeyHooks accept
// the tables that panesReloaded finds.
void dbObjektwahlEventModel::beforePanesReload()
{
    updateButtons(true, false, false, false);
    removeKeyHooks();
    if (resultTable() != nullptr)
        clearResults(false);
}

void dbObjektwahlEventModel::setChildText(const s3Item& item, const s3WidgetDataItem& data)
{
    if (data.row() < 0) {
        s3ChildInfo* child = nullptr;
        // The combo box gets its descriptor columns before the base class passes the data on. The
        // comparison of the items limits this to data meant for that very field.
        if (findChild(s3ChildNameKey{s3Literal("leiste"), false}, child) && child->m_win != nullptr &&
            child->m_win->toComboBox() != nullptr && child->m_s3Item == item)
            child->m_win->toComboBox()->setDescriptorColumns();
    }
    dbEventModel::setChildText(item, data);
}

// A reason is given only when the range check box is ticked. The other refusals, for a missing or
// foreign table or for fewer than two rows, leave it untouched.
bool dbObjektwahlEventModel::isSortAllowed(s3Table* t, s3String& reason)
{
    if (resultTable() == nullptr)
        return false;
    s3ChildInfo* child = nullptr;
    // The text is judged only if the field really is a check box, in either of its two widget
    // forms; another kind of field holding "1" does not forbid sorting.
    if (findChild(s3ChildNameKey{rangeFieldName(true), false}, child) && child->m_win != nullptr &&
        (dynamic_cast<s3CheckBox*>(child->m_win) != nullptr || child->m_win->toCheckBoxWin() != nullptr) &&
        isTrueText(child->m_win->text())) {
        reason = s3GetMessageText(4791);
        return false;
    }
    return t == resultTable() && t->rowCount() > 1;
}

// Turns the drag of a cell into the drag of its object. This needs the dragged row to be the
// selected one and to have an entry in m_results; otherwise the content is left as a plain cell
// drag.
void dbObjektwahlEventModel::dragContentHook(s3DragContent& content)
{
    s3Table* t = resultTable();
    if (t == nullptr || content.dragAction() != QLatin1String("DRAG_CELL") || !content.isFromWidget(t))
        return;
    const int row = content.rowIndex();
    if (row != t->rowSelection() || row < 0 || row >= m_results.size())
        return;
    const DOD object = m_results.at(row);
    content.setDragAction(s3Literal("DRAG_OBJECT"));
    content.setStatusText(s3GetMessageText(5184));
    // The reference comes first and the search word, if there is one, follows after the character
    // 0x18. For reference "R" and word "W" the data is R, 0x18, W; without a word it is just "R",
    // with no separator.
    s3String data = object.reference();
    if (!object.identNumberSearchWord().isEmpty())
        data += QChar(0x18) + object.identNumberSearchWord();
    content.setData(data);
}

bool dbObjektwahlEventModel::canDrop(const s3ChildInfo* target, const s3TableCell* cell, const s3DragContent& content,
                                     s3String& message)
{
    // A drag that stays within the result table is decided here in drop phase 1: column drags
    // always pass, others only if editing the table is not forbidden. Every other case is left to
    // the base class.
    if (content.dropPhase() == 1 && cell != nullptr && cell->table() == resultTable() && resultTable() != nullptr &&
        content.isFromWidget(resultTable()))
        return !editTableForbidden() || content.dragAction() == QLatin1String("DRAG_COLUMN");
    return dbEventModel::canDrop(target, cell, content, message);
}

void dbObjektwahlEventModel::sendMaskeMarkTableRows(s3Table* t, int first, int last, bool set, bool removeOld)
{
    if (t != nullptr)
        t->setRowMarks(first, last, set, removeOld, false);
}

// Setting values is refused on this screen in all cases; the caller gets message 1272 as the
// reason.
bool dbObjektwahlEventModel::sendMaskeWerteSetzen(s3CallbackEventModel*, const s3String&, s3String& errorText)
{
    errorText = s3GetMessageText(1272);
    return false;
}

void dbObjektwahlEventModel::saveLockedColumns(s3Table* t)
{
    // The partner takes over the locked groups before the base class handles t, and only if the
    // user keeps the column order in step.
    if (s3Table* partner = partnerOf(t, glob::userOptions()->useSyncObjSelColumnOrder)) {
        QVector<int> groups;
        t->lockedColumnGroups(groups);
        partner->setLockedColumnGroups(groups);
    }
    dbEventModel::saveLockedColumns(t);
}

// Gives both tables a common width for a column. If they compute widths 80 and 120 with limits 200
// and 150, the result is width 120 and limit 200, each maximum being taken by itself. On false
// neither output has been written.
bool dbObjektwahlEventModel::columnWidthHint(int logicalColumn, int& width, int& limit)
{
    if (!glob::userOptions()->useSyncObjSelColumnWidth || criteriaTable() == nullptr || resultTable() == nullptr)
        return false;
    int w1 = 0, l1 = 0, w2 = 0, l2 = 0;
    criteriaTable()->computeColumnWidths(logicalColumn, w1, l1);
    resultTable()->computeColumnWidths(logicalColumn, w2, l2);
    width = qMax(w1, w2);
    limit = qMax(l1, l2);
    return true;
}

void dbObjektwahlEventModel::notifySortReset(s3Table* t)
{
    // A bound typed into the criteria makes a new search, not the rest of the
    // old one, what Return runs.
    if (t != nullptr && t == criteriaTable())
        updateButtons(false, false, resultRowsPresent(), false);
}

void dbObjektwahlEventModel::notifyColumnMoved(s3Table* t, int movedColumn, int insertAt)
{
    // Moved columns are passed on whenever both tables exist; no user option is asked here, unlike
    // for widths and scrolling.
    if (s3Table* partner = partnerOf(t, true))
        partner->moveColumn(insertAt, movedColumn, false);
}

void dbObjektwahlEventModel::notifyHorizontalScroll(s3Table* t)
{
    const s3UserOptions* o = glob::userOptions();
    if (s3Table* partner = partnerOf(t, o->useSyncObjSelColumnOrder && o->useSyncObjSelTableHScroll))
        partner->setFirstVisibleColumn(t->firstVisibleColumn());
}

void dbObjektwahlEventModel::notifyColumnWidthSet(s3Table* t, int logicalColumn)
{
    // Setting the partner's width may be reported back through this method. The guard stops that
    // report, which would otherwise set the first table again and could go back and forth.
    // notifyLabelWidthChanged shares the same flag.
    if (m_syncGuard)
        return;
    if (s3Table* partner = partnerOf(t, glob::userOptions()->useSyncObjSelColumnWidth)) {
        m_syncGuard = true;
        partner->setColumnWidth(logicalColumn, t->columnWidth(logicalColumn));
        m_syncGuard = false;
    }
}

void dbObjektwahlEventModel::notifyLabelWidthChanged(s3Table* t)
{
    if (m_syncGuard)
        return;
    if (s3Table* partner = partnerOf(t, glob::userOptions()->useSyncObjSelColumnWidth)) {
        m_syncGuard = true;
        partner->setLabelWidth(t->labelWidth());
        m_syncGuard = false;
    }
}

// Completes the screen after an answer, by its code; unknown codes change nothing.
void dbObjektwahlEventModel::afterScreenAnswer(int code)
{
    switch (code) {
    case 10001:
        updateWindowTitle();
        lockRangeField();
        // Only code 10001 can start a search by itself, and it runs the same call as
        // FindSearchAll. Test flag 199 suppresses it. The title and the range lock are settled
        // first.
        if (!glob::testFlag(199) && m_autoStart)
            startSearch(true);
        break;
    case 10013:
        lockRangeField();
        break;
    case 10015:
    case 10016:
        updateWindowTitle();
        lockRangeField();
        m_screenReloaded = true;
        break;
    default:
        break;
    }
}
