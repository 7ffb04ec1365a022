/*
 * Drives a selection list from menu actions and from typing. recvEvent turns the actions into
 * moves, searches and selection changes, while typed text goes through the field watch to
 * onPatternChanged and updateSearchState, which searches a new pattern from the top. Matches are
 * made current by goToRow, and updateToggleAction then brings the toggle's text and read-only
 * state into line with the row. initWidgets has to run first, because it looks up the list and the
 * field that the other methods work on.
 */
#include "model/dialog/s3listboxdialogeventmodel.h"

#include "event/s3event.h"
#include "frame/s3docwindow.h"
#include "widget/s3fieldtextwatch.h"
#include "event/s3shortcut.h"
#include "widget/list/s3listbox.h"
#include "widget/s3widget.h"
#include "widget/s3widgetdataitem.h"

#include <core/s3color.h>
#include <core/s3messagedictionary.h>
#include <core/s3testflagset.h>
#include <core/s3themeconfig.h>

#include <QLineEdit>

namespace {
// Each string names a widget of the window as well as the menu action handled in recvEvent.
const char* const SearchFieldName = "FindListBoxItemSearchPattern";
const char* const ToggleName = "ToggleListBoxItemSelection";

s3IWidget* namedChild(s3DocWindow* frame, const char* name)
{
    return s3FrameWidgetNamed(frame, QLatin1String(name));
}
} // namespace

s3ListBoxDialogEventModel::s3ListBoxDialogEventModel() = default;

s3ListBoxDialogEventModel::~s3ListBoxDialogEventModel() = default;

// The QPointer clears itself when the list's QObject is destroyed, so the list is fetched anew for
// each use and callers test it for null.
s3ListBox* s3ListBoxDialogEventModel::listBox() const
{
    return s3IWidget::toListBox(s3IWidgetOf(m_list.data()));
}

s3IWidget* s3ListBoxDialogEventModel::searchField() const
{
    return s3IWidgetOf(m_searchField.data());
}

int s3ListBoxDialogEventModel::rowCount() const
{
    s3ListBox* list = listBox();
    return list != nullptr ? list->rowCount() : 0;
}

void s3ListBoxDialogEventModel::initWidgets()
{
    simpleEventModel::initWidgets();
    s3IWidget* list = namedChild(aktFrame(), "selection");
    // A widget named "selection" that is not a list leaves m_list null, and the list actions then
    // do nothing.
    m_list = s3IWidget::toListBox(list) != nullptr ? list->qObject() : nullptr;
    s3IWidget* field = namedChild(aktFrame(), SearchFieldName);
    m_searchField = field != nullptr ? field->qObject() : nullptr;
    if (field != nullptr)
        s3WatchFieldText(field, this, [this] {
            if (s3IWidget* f = searchField())
                onPatternChanged(f->text());
        });
    if (s3ListBox* box = listBox())
        connect(box, &s3ListBox::currentItemChanged, this, [this] { updateToggleAction(); });
    // The pattern starts out empty, so this makes the next and previous actions read-only until a
    // pattern has been found.
    updateSearchState();
    updateToggleAction();
}

void s3ListBoxDialogEventModel::recvEvent(s3Event& event)
{
    if (glob::testFlags()->contains(125))
        testEvent(s3Literal("s3ListBoxDialogEventModel"), event);
    // The list's own change event stops here and does not reach the base class.
    if (event.type() == s3EventChanged && event.fieldName() == QLatin1String("selection"))
        return;
    if (event.type() == s3EventMenu) {
        const s3String action = event.actionName();
        if (action == QLatin1String(SearchFieldName)) {
            focusSearchField();
            return;
        }
        if (action == QLatin1String("FindListBoxItemPrev")) {
            search(false, false);
            return;
        }
        if (action == QLatin1String("FindListBoxItemNext")) {
            search(true, false);
            return;
        }
        if (action == QLatin1String("FindListBoxItemTop")) {
            goToRow(0);
            return;
        }
        if (action == QLatin1String("FindListBoxItemBottom")) {
            // In an empty list this asks for row -1, which goToRow refuses.
            goToRow(rowCount() - 1);
            return;
        }
        if (action == QLatin1String("FindListBoxSelectedItemNext")) {
            gotoSelectedRow(true);
            return;
        }
        if (action == QLatin1String("FindListBoxSelectedItemPrev")) {
            gotoSelectedRow(false);
            return;
        }
        if (action == QLatin1String(ToggleName)) {
            toggleSelection();
            return;
        }
    }
    simpleEventModel::recvEvent(event);
}

s3String s3ListBoxDialogEventModel::actionForWidget(s3IWidget* widget)
{
    if (widget != nullptr && widget->name() == QLatin1String(ToggleName))
        return m_toggleText;
    return simpleEventModel::actionForWidget(widget);
}

bool s3ListBoxDialogEventModel::goToRow(int row)
{
    s3ListBox* list = listBox();
    if (list == nullptr || row < 0 || row >= list->rowCount())
        return false;
    // Scrolls only for a row that is not visible, so a move among the visible rows leaves the view
    // still.
    if (!list->isRowVisible(row))
        list->scrollToRow(row);
    list->setCurrentRow(row);
    updateToggleAction();
    return true;
}

// Visits each row at most once and wraps at the ends, starting beside the current row or, with
// fromEdge, at the first or last row. The current row comes last: with 5 rows and row 4 current, a
// forward search tries 0, 1, 2, 3, 4, so a sole match is found again. An empty pattern accepts the
// first row tried.
bool s3ListBoxDialogEventModel::search(bool forward, bool fromEdge)
{
    s3ListBox* list = listBox();
    s3IWidget* field = searchField();
    const int n = list != nullptr ? list->rowCount() : 0;
    if (field == nullptr || n <= 0)
        return false;
    int start = 0;
    if (fromEdge) {
        start = forward ? 0 : n - 1;
    } else {
        const int current = list->currentRow();
        if (current < 0)
            start = forward ? 0 : n - 1;
        else
            start = forward ? (current + 1 >= n ? 0 : current + 1) : (current - 1 < 0 ? n - 1 : current - 1);
    }
    start = qBound(0, start, n - 1);
    const s3String pattern = field->text();
    for (int i = 0; i < n; ++i) {
        // Adding n keeps the backward index from going negative: n = 5, start = 1 and i = 3 give
        // (1 - 3 + 5) % 5 = 3.
        const int row = forward ? (start + i) % n : (start - i + n) % n;
        if (pattern.isEmpty() || list->rowContains(row, pattern, Qt::CaseInsensitive))
            return goToRow(row);
    }
    return false;
}

void s3ListBoxDialogEventModel::focusSearchField()
{
    s3IWidget* field = searchField();
    // A field that already has the focus keeps its cursor and selection; otherwise the old pattern
    // is selected below, so that typing replaces it.
    if (field == nullptr || field->hasFocus())
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field->qWidget()))
        line->selectAll();
}

bool s3ListBoxDialogEventModel::gotoSelectedRow(bool forward)
{
    s3ListBox* list = listBox();
    if (list == nullptr || list->nextSelectedRow(-1, forward, true) < 0)
        return false;
    updateToggleAction();
    return true;
}

bool s3ListBoxDialogEventModel::toggleSelection()
{
    s3ListBox* list = listBox();
    // -1 covers both a missing list and a list without a current row.
    const int row = list != nullptr ? list->currentRow() : -1;
    if (row < 0)
        return false;
    list->setRowSelected(row, !list->isRowSelected(row));
    updateToggleAction();
    return true;
}

void s3ListBoxDialogEventModel::onPatternChanged(const QString& text)
{
    // updateSearchState writes the pattern back into the field; should the watch report that
    // write, this test ends the round.
    if (text == m_pattern)
        return;
    m_pattern = text;
    updateSearchState();
}

void s3ListBoxDialogEventModel::updateSearchState()
{
    QColor colour;
    bool found = false;
    if (!m_pattern.isEmpty()) {
        // Only a pattern not seen before moves the current row to its first match.
        auto known = m_patternFound.constFind(m_pattern);
        // Typing "a", then "ab", then deleting the "b" takes the stored answer for "a", and the
        // current row stays where it was.
        found = known != m_patternFound.constEnd() ? known.value() : search(true, true);
        m_patternFound.insert(m_pattern, found);
        if (!found)
            colour = s3ThemeColor(colorSearchPatternNotFound);
    }
    // An empty pattern locks both search actions like a failed one, but leaves the field without
    // the not-found colour.
    const bool off = m_pattern.isEmpty() || !found;
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FindListBoxItemNext"), false}, off, -1);
    setChildReadOnlyByName(s3ChildNameKey{s3Literal("FindListBoxItemPrev"), false}, off, -1);
    if (searchField() != nullptr)
        setChildTextByName(s3ChildNameKey{s3String(QString::fromLatin1(SearchFieldName)), false},
                           s3WidgetDataItem(m_pattern, s3String(), s3TransparentColor(), colour, false, -1));
}

void s3ListBoxDialogEventModel::updateToggleAction()
{
    s3ListBox* list = listBox();
    if (list == nullptr)
        return;
    const int row = list->currentRow();
    // Without a current row the old text stays and only the read-only state below changes.
    if (row >= 0)
        m_toggleText = s3Literal("%1 (%2)").arg(s3GetMessageText(list->isRowSelected(row) ? 7947 : 7946),
                                                s3KeyCombination::fromText(s3Literal("F9")).toText(false));
    setChildReadOnlyByName(s3ChildNameKey{s3String(QString::fromLatin1(ToggleName)), false}, row < 0 || list->rowCount() == 0,
                           -1);
}

// Both outputs are reset before the test, so a false return leaves -1 and no rows. A true return
// with the same values means the dialog ended with OK while nothing was selected.
bool s3ListBoxDialogEventModel::selectedRows(int& first, QList<int>& rows) const
{
    first = -1;
    rows.clear();
    if (!m_hasList || result() != ID_OK)
        return false;
    rows = m_selectedRows;
    if (!rows.isEmpty())
        first = rows.first();
    return true;
}

void s3ListBoxDialogEventModel::setCurrentRow(int row)
{
    if (s3ListBox* list = listBox())
        if (row >= 0 && row < list->rowCount()) {
            list->setCurrentRow(row);
            if (!list->isMultiSelection())
                list->setRowSelected(row, true);
            // A multiple-selection list changes no selection here, so the
            // mark key is made ready for the new row by hand.
            updateToggleAction();
        }
}

bool s3ListBoxDialogEventModel::buttonPressed(const s3String& name)
{
    if (s3ListBox* list = listBox()) {
        QList<int> rows;
        for (int row : list->selectedRows())
            rows.append(row);
        // Copied before the base class acts on the button, so that selectedRows does not depend on
        // the list widget still existing.
        setSelectedRows(rows);
    }
    return simpleEventModel::buttonPressed(name);
}
