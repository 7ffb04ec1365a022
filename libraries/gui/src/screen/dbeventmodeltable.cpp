// The record screen's table commands: sorting and marking rows on the server,
// rows the server moves or reorders, column widths and stored column settings,
// the server's popup menus, and the ends of the screen's modal dialogs.
#include "screen/dbeventmodel.h"

#include "commands/commandovervieweventmodel.h"
#include "commands/s3commandmanager.h"
#include "comm/s3connectionsetup.h"
#include "dialog/s3messagebox.h"
#include "dialog/s3readstringdialog.h"
#include "frame/s3docwindow.h"
#include "layout/s3layouttext.h"
#include "menu/s3popupmenu.h"
#include "model/dialog/screensearcheventmodel.h"
#include "widget/filedialog/s3filefilter.h"
#include "widget/s3servicefunctions.h"
#include "widget/filedialog/s3filedialog.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3columnconfiguration.h"
#include "widget/table/s3table.h"

#include <core/s3columnconfig.h>
#include <core/s3messagedictionary.h>
#include <core/s3pathutil.h>
#include <core/s3stopwatch.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

#include <shared/s3services.h>

#include <QCursor>
#include <QDir>
#include <QFileInfo>

#include <numeric>

namespace {

// Tells the models apart in trace lines. It is local to this file, so the helper of the same name
// in the requests file does not clash with it.
s3String self(const void* p) { return s3String::hex(p); }

// Whether the list names distinct rows of a table of n rows; bad is the first row that does not fit.
bool distinctRowsInside(const QVector<int>& rows, int n, int& bad)
{
    // Of the rows 2, 0, 2 in a table of 3, the second 2 is reported as bad. The range is tested
    // before seen is read, which keeps the index valid; an empty list passes.
    QVector<bool> seen(n, false);
    for (int i : rows) {
        if (i < 0 || i >= n || seen.at(i)) {
            bad = i;
            return false;
        }
        seen[i] = true;
    }
    return true;
}

} // namespace

// The table notes the clicked column and gives back up to three sort keys, which go to the server
// as item ids and types. The request does not use beginRequest, which would clear those very keys.
void dbEventModel::doSort(s3Table* t, int column, bool additional)
{
    // When merkSort returns false nothing is sent.
    if (t == nullptr || !t->merkSort(column, additional))
        return;
    int columns[3];
    bool ascending[3];
    t->sortKeys(columns[0], ascending[0], columns[1], ascending[1], columns[2], ascending[2]);
    // A key without a column or child keeps id 0 and an empty type. It also keeps its place, so
    // the third key does not move up into the second.
    int ids[3] = {0, 0, 0};
    s3String types[3];
    s3String traced;
    for (int i = 0; i < 3; ++i) {
        s3ChildInfo* child = nullptr;
        if (columns[i] >= 0 && findChild_column(columns[i], child)) {
            ids[i] = child->m_s3Item.m_s3ID;
            types[i] = child->m_s3Item.m_s3Type;
            traced += s3Literal(" item%1=%2 itart%1=%3 asc%1=%4").arg(i + 1).arg(ids[i]).arg(types[i]).arg(s3String::fromBool(ascending[i]));
        }
    }
    if (glob::testFlag(139))
        glob::traceLine(s3Literal("dbEventModel::doSort(this=%1) SORTSERVER%2").arg(self(this), traced));
    if (glob::testFlag(170))
        m_sendRecvWatch.start(true);
    stopEvents();
    do_send_maskeSortTable(this, 10104, m_anwKontext, ids[0], types[0], ascending[0], ids[1], types[1], ascending[1],
                           ids[2], types[2], ascending[2]);
}

// Sends the marking of a range of rows. Calls for a table other than the screen's own, or on a
// closing screen, are ignored, and the values remembered from the last marking stay as they were.
void dbEventModel::sendMaskeMarkTableRows(s3Table* t, int first, int last, bool set, bool removeOld)
{
    if (t == nullptr || t != table() || m_closeState == 2)
        return;
    // Remembered as table rows from 0, while the stub below gets server rows from 1: rows 0 to 4
    // are sent as 1 to 5.
    m_markFirst = first;
    m_markLast = last;
    m_markSet = set;
    m_markRemoveOld = removeOld;
    if (glob::testFlag(170))
        m_sendRecvWatch.start(true);
    stopEvents();
    if (s3ServerFunctionAvailable(s3Literal("maskeMarkTableRows_v2")))
        do_send_maskeMarkTableRows_v2(this, 10103, m_anwKontext, first + 1, last + 1, set, removeOld);
    else
        do_send_maskeMarkTableRows(this, 10103, m_anwKontext, first + 1, last + 1, set, removeOld);
}

// The table is checked in sendMaskeMarkTableRows, so null may be passed here.
void dbEventModel::markRows(s3Table* t, int firstRow, int lastRow, bool mark, bool removeOld)
{
    sendMaskeMarkTableRows(t, firstRow, lastRow, mark, removeOld);
}

// Moves rows in the table itself and sends no request. It is all or nothing: one bad row or
// target, and no row is moved.
void dbEventModel::moveTableRows(const QVector<int>& rows, int target)
{
    s3Table* t = table();
    if (t == nullptr || rows.isEmpty())
        return;
    // Rows the table does not have, or a row named twice, would move nothing sensible: the request is traced and ignored.
    if (int row = 0; !distinctRowsInside(rows, t->rowCount(), row)) {
        glob::traceLine(s3Literal("dbEventModel::moveTableRows(this=%1) row %2 outside the table of %3 rows or named twice: ignored")
                            .arg(self(this))
                            .arg(row)
                            .arg(t->rowCount()));
        return;
    }
    // The row count itself is allowed and means behind the last row: with 5 rows the targets run
    // from 0 to 5.
    if (target < 0 || target > t->rowCount()) {
        glob::traceLine(s3Literal("dbEventModel::moveTableRows(this=%1) target %2 outside the table: ignored").arg(self(this)).arg(target));
        return;
    }
    t->moveRows(rows, target);
}

// Puts the rows into the order the server names and then sets the focus to the top. A list that
// fails the check changes neither the rows nor the focus.
void dbEventModel::applyServerRowOrder(const QVector<int>& order)
{
    s3Table* t = table();
    if (t == nullptr || order.isEmpty())
        return;
    // Distinct rows of the table: all of them are a new order, some of them
    // are swapped into the first places in turn.
    if (int row = 0; !distinctRowsInside(order, t->rowCount(), row)) {
        glob::traceLine(s3Literal("dbEventModel::applyServerRowOrder(this=%1) row %2 outside the table of %3 rows or "
                                  "named twice: ignored")
                            .arg(self(this))
                            .arg(row)
                            .arg(t->rowCount()));
        return;
    }
    t->applyRowOrderSteps(order);
    // The focus returns to the first row, in the first visible column if there is one, else in the
    // first column that can take it.
    const int column = t->firstVisibleColumn() >= 0 ? t->firstVisibleColumn() : t->firstFocusColumn();
    t->focusCell(0, column);
}

// Fits the column widths to the contents. force overrides the user's option, but not the other
// conditions: an invisible or dynamic screen, or a table without rows, is left alone.
void dbEventModel::autoAdjustTableColumns(bool force)
{
    s3Table* t = table();
    if (m_invisible || !m_typeOfDynamicScreen.isEmpty() || t == nullptr || t->rowCount() < 1)
        return;
    const s3UserOptions* options = glob::userOptions();
    // Infosystems and the other screens each have an option of their own.
    if (!force && !(isInfosystemScreen() ? options->useAutoAdjustColWidthInfoSys : options->useAutoAdjustColWidthInScreens))
        return;
    bool adjustEditable = options->useAutoAdjustColWidthEditableDoAdjust;
    bool resetEditable = options->useAutoAdjustColWidthEditableDoReset;
    bool newMode = false;
    if (!isInfosystemScreen()) {
        if (screenMode() == 1)
            newMode = true;
        // The user's choices for editable columns count in modes 1 and 4 and in infosystems. In
        // the remaining modes they are replaced: editable columns are adjusted and not reset.
        if (screenMode() != 1 && screenMode() != 4) {
            adjustEditable = true;
            resetEditable = false;
        }
    }
    s3StopWatch watch;
    watch.start();
    t->autoAdjustColumns(adjustEditable, resetEditable, newMode);
    if (glob::testFlag(170))
        glob::traceLine(s3Literal("dbEventModel::autoAdjustTableColumns(this=%1, adjustEditable=%2, resetEditable=%3, newMode=%4) t=%5 ms")
                            .arg(self(this), s3String::fromBool(adjustEditable), s3String::fromBool(resetEditable),
                                 s3String::fromBool(newMode))
                            .arg(watch.elapsed()));
}

// Brings back the stored column order first and the locked columns after it. Without a table or a
// key for the settings nothing is touched.
void dbEventModel::restoreColumnConfiguration()
{
    s3Table* t = table();
    s3String key;
    if (t == nullptr || !columnSettingsKey(key))
        return;
    s3ColumnConfig* config = s3ColumnConfig::instance();
    s3String order;
    // A stored order that no longer fits the table is emptied, so that it is not tried again at
    // the next opening.
    if (config->columnOrder(key, order) && !order.isEmpty() && !s3ColumnConfiguration(t).readFrom(order))
        config->setColumnOrder(key, s3String());
    QList<int> locked;
    if (config->lockedColumns(key, locked)) {
        QVector<int> groups(locked.begin(), locked.end());
        // When the table answers true, its locks are written back to the settings.
        if (t->setLockedColumnGroups(groups))
            saveLockedColumns(t);
    }
    // Comes last because the order and the locks decide which column is the first that can take
    // the focus.
    t->setFirstVisibleColumn(t->firstFocusColumn());
}

// Called by sendMaskeInit, and by beginRequest for senders that ask for it. doSort and the marking
// of rows leave the keys alone.
void dbEventModel::resetSortKeys()
{
    if (s3Table* t = table())
        t->resetSortKeys();
}

QVector<s3String> dbEventModel::tableColumnItemNames(s3Table* t)
{
    QVector<s3String> names;
    if (t == nullptr)
        return names;
    // The position in the list is the column number, so a select button column gets an empty name
    // instead of being left out. Otherwise the names behind it would slip by one.
    for (int column = 0; column < t->columnCount(); ++column)
        names.append(t->isSelectButtonColumn(column) ? s3String() : t->columnName(column));
    return names;
}

void dbEventModel::setColumnMeanings(s3Table* t, const QVector<s3String>& meanings)
{
    if (t == nullptr)
        return;
    // Meanings belong to columns by position, as in tableColumnItemNames. An empty meaning, or a
    // list shorter than the table, leaves the heading tips of those columns unchanged.
    for (int column = 0; column < t->columnCount() && column < meanings.size(); ++column)
        if (!meanings.at(column).isEmpty())
            t->setColumnHeadingTip(column, meanings.at(column));
}

// Shows the menu and waits for the choice. -1 with an empty command means that the menu could not
// be shown: it was invalid or empty, or there was no frame.
int dbEventModel::execPopupMenu(const MI& menu, s3String& command)
{
    command.clear();
    s3DocWindow* frame = aktFrame();
    if (!menu.valid() || menu.menuItemInfoArray().isEmpty() || frame == nullptr)
        return -1;
    s3PopupMenu popup(frame, menu.title());
    for (const MII& item : menu.menuItemInfoArray())
        popup.addItem(item.text(), item.cmd(), s3String(), item.icon(), item.info(), item.disabled(), item.checked());
    // The mouse position is the fallback; if a widget has the focus, the menu opens one pixel
    // below its lower left corner.
    QPoint at = QCursor::pos();
    if (s3IWidget* anchor = frame->newFocus())
        at = anchor->qWidget()->mapToGlobal(QPoint(0, anchor->qWidget()->height() + 1));
    s3String chosen;
    const int index = popup.exec(at, chosen);
    command = chosen;
    return index;
}

// Shows the menu the server sent and runs the chosen command. The command starts after the popup
// has closed.
void dbEventModel::showServerMenu()
{
    s3String command;
    execPopupMenu(m_menuInfo, command);
    if (!command.isEmpty())
        if (s3CommandManager* manager = s3CommandManager::instance())
            manager->doKommandoNoResult(this, command, s3String());
    // Emptied whether or not something was chosen, so that the same menu does not appear twice.
    m_menuInfo = MI();
}

// Sorts out the end of a dialog by its name. On each path the frame is given up once: the search
// deletes it here, the others hand it to s3EventModelHistory::modalEnd. Whatever is needed from
// the dialog must therefore be read before that.
void dbEventModel::modalEnd(s3DocWindow* frame)
{
    const s3String name = frame != nullptr ? frame->dialogName() : s3String();
    if (name == QLatin1String("screenSearchDialog")) {
        if (auto* dialog = qobject_cast<screenSearchEventModel*>(frame->eventModel())) {
            s3ScreenSearchSettings settings;
            int row = -1;
            // The result is copied out before the delete, because the dialog is the event model of
            // that frame. A cancelled search leaves m_findCriterion as it was.
            const bool confirmed = dialog->result(settings, row);
            delete frame;
            startEvents(false);
            if (confirmed) {
                m_findCriterion.what = settings.where;
                m_findCriterion.pattern = settings.pattern;
                m_findCriterion.wholeWord = settings.wholeWord;
                m_findCriterion.matchCase = settings.matchCase;
                findNextInScreen(m_findCriterion, row);
            }
            return;
        }
    }
    if (name == QLatin1String("TabelleZeileGeheZu") && isAktFrameZoomWindow()) {
        s3String text;
        if (s3ReadStringDialogText(frame, text)) {
            // The text has been read, so the dialog can go first; the error box or the row change
            // then follows on the screen itself.
            s3EventModelHistory::modalEnd(frame);
            s3Table* t = table();
            if (t == nullptr)
                return;
            bool isNumber = false;
            // The clerk counts from 1: "5" is row index 4. "0", a number above the row count and
            // text that is no number lead to the message with the allowed count.
            const int row = text.trimmed().toInt(&isNumber) - 1;
            if (!isNumber || row < 0 || row >= t->rowCount())
                s3ErrorBox(this, s3Literal("ErrorTabelleZeileGeheZu"), s3GetMessageText(4573).arg(t->rowCount()), true);
            else
                goToRow(row, true);
            return;
        }
    }
    if (name == QLatin1String("KommandoFavoriten")) {
        s3String entryName;
        // If the name field cannot be read, no entry is made and the dialog is just closed.
        if (s3ReadStringDialogFieldText(frame, s3Literal("EditName"), entryName)) {
            s3String command, help, helpCust;
            s3ReadStringDialogFieldText(frame, s3Literal("EditCmd"), command);
            s3ReadStringDialogFieldText(frame, s3Literal("EditHelp"), help);
            s3ReadStringDialogFieldText(frame, s3Literal("EditHelpCust"), helpCust);
            s3LayoutText item;
            // The entry is written as an ITEM statement with quoted values, the form in which
            // readTreeItems takes it. The frame is closed after this block, since its fields are
            // still being read here.
            item.add(QStringLiteral("ITEM"));
            item.addQuoted(QStringLiteral("TEXT"), entryName);
            item.addQuoted(QStringLiteral("DATA"), command);
            item.addQuoted(QStringLiteral("HELP"), help);
            item.addQuoted(QStringLiteral("HELPCUST"), helpCust);
            item.endStatement(false);
            if (commandOverviewEventModel* overview = commandOverviewEventModel::instance())
                overview->readTreeItems(this, s3Literal("benutzerKommandos"), item, false);
        }
    }
    s3EventModelHistory::modalEnd(frame);
}

// The row's sub-screen is set up before the row itself is updated. Rows count from 0 here.
void dbEventModel::goToRow(int row, bool flag)
{
    initUpdateTableRowSubScreen(row, false);
    updateEineZeile(row, flag);
}

// -1 stands for the current row; unlike goToRow, the sub-screen is not set up again.
void dbEventModel::updateCurrentRow(bool flag) { updateEineZeile(-1, flag); }

// Lets the clerk pick a file, starting from the field's present value. On cancel it returns false
// and text keeps its old content, which doMaskeFeldedit takes as the sign to send nothing.
bool dbEventModel::chooseImageFile(const s3MaskFieldRef& field, s3String& text, bool clientPath)
{
    s3String value;
    s3ChildInfo* child = nullptr;
    s3Item item = field.item();
    item.m_s3Type.clear();
    if (findChildById(item, child)) {
        // A field with a widget is read from there; a table column without one is read from the
        // cell in the field's row.
        if (child->m_win != nullptr)
            value = child->m_win->text();
        else if (table() != nullptr && child->m_columnIndex >= 0)
            value = table()->cellText(s3TableCell(table(), field.row(), child->m_columnIndex));
    }
    const QFileInfo info(clientPath ? s3ClientFilePath(value) : value);
    // A folder opens as it is with nothing preselected. A file such as /pics/logo.png opens /pics
    // with logo.png preselected.
    s3String start = info.isDir() ? info.filePath() : info.path();
    s3String preselected = info.isDir() ? s3String() : info.fileName();
    // Values with these prefixes do not name a file on disk, so there is nothing to preselect.
    if (value.startsWith(QLatin1String("IDI_")) || value.startsWith(QLatin1String("icon:")) ||
        value.startsWith(QLatin1String("toolbar:")))
        preselected.clear();
    s3FileFilterList filters;
    s3String title = s3GetMessageText(4438);
    if (child != nullptr && child->m_name2 == QLatin1String("DV1")) {
        title = s3GetMessageText(4434);
        const QStringList patterns = {"*.bmp", "*.gif", "*.jpg", "*.png", "*.tif;*.tiff", "*.xpm"};
        // These message numbers belong to the patterns by position, so both lists must keep the
        // same length and order. The first filter joins the patterns into one.
        const int names[] = {4435, 6269, 4436, 4437, 6270, 9161};
        filters.append(s3FileFilter(s3GetMessageText(4457), patterns.join(QLatin1Char(';'))));
        for (int i = 0; i < patterns.size(); ++i)
            filters.append(s3FileFilter(s3GetMessageText(names[i]), patterns.at(i)));
    }
    stopEvents();
    const s3String chosen = s3FileDialog::getOpenFileName(aktFrame() ? aktFrame()->qWidget() : nullptr, title, preselected,
                                                          start, s3String(), filters);
    // Comes before the test for an empty choice, so that events run again after a cancel too.
    startEvents(false);
    if (chosen.isEmpty())
        return false;
    text = clientPath ? s3ClientRelativePath(chosen) : chosen;
    return true;
}

// Builds the info text, one "label : value" line at a time, from the arguments and from the event
// that sendDbMaskeInfo stored; that request must come first. Lines that do not suit the kind of
// screen or field are left out.
s3String dbEventModel::screenInfoText(const s3String& aktionStr, const s3String& vtPuffer, const s3String& vtKopf,
                                      const s3String& vtTab, const s3String& refKopfStr, const s3String& refZeileStr,
                                      const s3String& nameHaupteintrag, int laenge, const s3String& feldArt,
                                      const s3String& bezugsArt, const s3String& bedeutung, const s3String& vtSchutz,
                                      const s3String& klassenname, bool isSkip, bool hasMandatory, bool isMandatory)
{
    const s3Event& e = m_uxServiceStartEvent;
    const s3ChildInfo& info = e.fieldChildInfo();
    // Id -1 together with an empty type means that the question was about the screen and not about
    // a field; the lines on row, meaning and id are then missing.
    const bool field = info.m_s3Item.m_s3ID != -1 || !info.m_s3Item.m_s3Type.isEmpty();
    const bool selection = m_typeOfDynamicScreen.toUpper().startsWith(QLatin1String("OBJEKTWAHL"));
    const bool numbered = m_screenNumber >= 0 && m_screenNumber <= 9999;
    // With English variables the second name comes first and the ordinary one becomes the other
    // name. If there is no second name, the ordinary one stays first and the other line is
    // dropped.
    const s3String firstName = m_englishVariables && !info.m_name2.isEmpty() ? info.m_name2 : info.name();
    const s3String otherName = m_englishVariables && !info.m_name2.isEmpty() ? info.name() : info.m_name2;
    s3String text;
    auto line = [&](int label, const s3String& value) { text += s3Literal("%1 : %2\n").arg(s3GetMessageText(label), value); };
    if (m_screenNumber >= 0) {
        // The priority is shown as a letter: 0 is a, 2 is c, and from 25 on it stays at z. A
        // negative priority also shows a.
        const s3String priority = m_priority < 0 ? s3Literal("a") : s3String(QChar(QLatin1Char('a').unicode() + qMin(m_priority, 25)));
        text += s3Literal("%1 : %2 %3\n").arg(s3GetMessageText(1711)).arg(m_screenNumber).arg(priority);
    }
    if (!aktionStr.isEmpty())
        line(1764, aktionStr);
    if (field) {
        line(1009, s3BoolText(!selection && e.itemIndex() >= 0));
        // Rows count from 1, so index 2 shows 3 and a field outside the table (-1) shows 0.
        // Selection screens show 0 in any case.
        line(390, s3String::number(selection ? 0 : e.itemIndex() + 1));
    }
    if (!firstName.isEmpty())
        line(1791, firstName);
    if (!otherName.isEmpty())
        line(7498, otherName);
    // Shown only if it adds something, that is, if it differs from the name already given above.
    if (!nameHaupteintrag.isEmpty() && nameHaupteintrag != (m_englishVariables ? otherName : firstName))
        line(9170, nameHaupteintrag);
    if (field) {
        line(4855, bedeutung);
        line(2668, s3String::number(info.m_s3Item.m_s3ID));
    }
    if (!feldArt.isEmpty())
        text += bezugsArt.isEmpty() ? s3Literal("%1 : %2\n").arg(s3GetMessageText(2667), feldArt)
                                    : s3Literal("%1 : %2 (%3)\n").arg(s3GetMessageText(2667), feldArt, bezugsArt);
    // A length of -1 leaves the line out; for check boxes a length says nothing, so a dash is
    // shown.
    if (laenge != -1) {
        const s3String& type = info.m_s3Item.m_s3Type;
        const bool checkBox = type == QLatin1String("B") || type == QLatin1String("B1") || type == QLatin1String("ZAE") ||
                              type == QLatin1String("ZAE0");
        line(6961, checkBox ? s3Literal("-") : s3String::number(laenge));
    }
    // hasMandatory tells whether isMandatory has a meaning; without it the line is left out rather
    // than showing a no.
    if (field && numbered && screenMode() != 5 && hasMandatory)
        line(273, s3BoolText(isMandatory));
    if (field && numbered && screenMode() != 5)
        line(6651, s3BoolText(isSkip));
    if (numbered)
        line(8570, vtSchutz);
    if (m_screenNumber >= 0)
        line(7185, klassenname);
    if (numbered && !vtPuffer.isEmpty())
        line(3728, vtPuffer);
    // With a table, head and table each get a line; without one, the head appears alone under a
    // different label.
    if (numbered && !vtTab.isEmpty()) {
        line(6339, vtKopf);
        line(2670, vtTab);
    } else if (numbered) {
        line(1843, vtKopf);
    }
    // The same vtPuffer appears under a label that depends on the kind of screen: numbered up to
    // 9999, from 10000 on, or one of the dynamic types below.
    if (m_screenNumber >= 10000 && !vtPuffer.isEmpty())
        line(4328, vtPuffer);
    if ((selection || m_typeOfDynamicScreen == QLatin1String("SML") || m_typeOfDynamicScreen == QLatin1String("RESERVE")) &&
        !vtPuffer.isEmpty())
        line(5268, vtPuffer);
    if (m_typeOfDynamicScreen == QLatin1String("PROMPT") && !vtPuffer.isEmpty())
        line(1468, vtPuffer);
    // The two help lines also appear when they are empty.
    line(6341, helpTextCust());
    line(6342, helpText());
    if (numbered) {
        line(7767, refKopfStr);
        line(7768, refZeileStr);
    }
    return text;
}

// Answers the signal connected in openScreenEditor. Success passes without a word; a failure shows
// the message as it came.
void dbEventModel::screenEditorFinished(bool ok, const s3String& message)
{
    if (!ok)
        s3ErrorBox(this, s3Literal("callScreenEditor"), message, true);
}
