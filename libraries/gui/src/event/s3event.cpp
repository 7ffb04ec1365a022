/*
 * Builds the events of a window and links widgets to the two objects that act for them. An event
 * takes a snapshot when it is made: the owning widget, its row and column, the child record of its
 * field and the text, so later changes to the widget do not alter it. The s3Widget functions ask
 * the widget's input handler and fall back to a neutral answer when there is none. The s3Process
 * functions look up the widget's window and pass the call on, doing nothing or answering false
 * without one.
 */
#include "event/s3event.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"
#include "s3shortcut.h"
#include "zapp/system.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"

#include <core/s3assert.h>

#include <platform/winuser.h>

namespace {

constexpr qint32 kGuiCtl = 5;

s3DocWindow* windowOf(s3IWidget* widget)
{
    // Null for a widget outside a window, which is why the callers below test the result before
    // they use it.
    return s3DocWindowOfWidget(widget);
}

// The field of an event on a screen's table is the column's child, so that
// the screen sees which column the cell belongs to; on other widgets it is
// the widget's own child. In a zoom window the row is the model's.
const s3ChildInfo* resolvedChildInfo(const s3InputHandlerBase& handler, s3IWidget* widget, int type, int columnIndex,
                                     int& itemIndex, bool& fromFirstTable)
{
    s3EventModel* model = handler.eventModel();
    if (model == nullptr)
        return nullptr;
    // The row is replaced before any field is looked up, so the caller's index changes even if no
    // record is found afterwards.
    if (model->isAktFrameZoomWindow())
        itemIndex = model->gotoRowIndex();
    s3ChildInfo* column = nullptr;
    if (model->table() != nullptr && widget == static_cast<s3IWidget*>(model->table())) {
        // The flag is set for the first table only, since fillFromWidget uses it to pick names by
        // row. For the second table the column's record is returned without it.
        fromFirstTable = model->findChild_column(columnIndex, column);
        return fromFirstTable ? column : nullptr;
    }
    if (model->table2() != nullptr && widget == static_cast<s3IWidget*>(model->table2()))
        return model->findChild_column(columnIndex, column) ? column : nullptr;
    // A context event takes the handler's active child, which may differ from the handler's own
    // child used for the other types.
    return type == s3EventContext ? handler.activeChildInfo() : handler.childInfo();
}

} // namespace

s3String s3EventTypeName(int type)
{
    // Made once: every event of a window writes its type name into the recent-events ring.
    static const s3String* const names = [] {
        // The position is the number of the event type: 0 gives "Null" and 16
        // "ExpandingOrCollapsing". A new type needs its name at the matching place, and the 17 of
        // array and loop and the 16 of the range check have to grow with it.
        static const char* const latin1[] = {"Null", "KillFocus", "Changed", "ChangedHasFocus", "ChangedKillFocusByTab",
                                             "ChangedKillFocusByOther", "DblClick", "Click", "Menu", "Selection",
                                             "ChartChanged", "Checked", "Context", "Return", "Escape", "ReadOnlyEdited",
                                             "ExpandingOrCollapsing"};
        // Never deleted, so the names can still be read while other static objects are being
        // destroyed.
        auto* made = new s3String[17];
        for (int i = 0; i < 17; ++i)
            made[i] = s3String(QString::fromLatin1(latin1[i]));
        return made;
    }();
    // Guards the array access: -1 or 17 gives the substitute text instead of reading outside the
    // array.
    if (type < 0 || type > 16)
        return s3String("unbekannt");
    return names[type];
}

// For the types without an action; m_type is set in the initializer list, so the assertion can
// already test it. The event keeps the value owner as its widget, while fillFromWidget gets the
// original one, whose text it reads.
s3Event::s3Event(s3EventType type, s3IWidget* widget) : m_type(type), m_widget(s3EventSourceWidget(widget))
{
    ASSERT(1111, !isActionType(), s3String("type=%1").arg(s3EventTypeName(type)));
    fillFromWidget(widget);
}

s3Event::s3Event(s3EventType type, s3IWidget* widget, const s3ChildInfo& action)
    : m_type(type), m_widget(s3EventSourceWidget(widget)), m_action(action)
{
    // The counterpart of the check above: an event type that belongs to an action has to come
    // through this constructor, so that m_action is filled.
    ASSERT(1111, isActionType(), s3String("type=%1").arg(s3EventTypeName(type)));
    fillFromWidget(widget);
}

// Copies the event and changes only its type. Field, row and text stay as they were when the other
// event was made; the widget is not asked again, and the action type is not checked.
s3Event::s3Event(const s3Event& other, s3EventType type) : s3Event(other)
{
    m_type = type;
}

void s3Event::fillFromWidget(s3IWidget* widget)
{
    // Read before the record is resolved, because resolvedChildInfo may replace it with the
    // model's row in a zoom window. Without a handler it is -1, and column and field keep their
    // initial values.
    m_itemIndex = s3WidgetItemIndex(m_widget);
    if (const s3InputHandlerBase* handler = s3GetInputHandler(m_widget)) {
        m_columnIndex = handler->columnIndex();
        bool fromFirstTable = false;
        if (const s3ChildInfo* info =
                resolvedChildInfo(*handler, m_widget, m_type, m_columnIndex, m_itemIndex, fromFirstTable)) {
            // A copy, so that the names set below for one row do not change the record that the
            // table's column shares between its rows.
            m_field = *info;
            // Each of the first three rows of a from/to table carries its own names.
            if (fromFirstTable && s3WidgetTraceName(m_widget) == QLatin1String("vonBisTabelle")) {
                // Uses the row after a possible replacement, so in a zoom window the names follow
                // the model's row and not the one the handler reported.
                m_field.m_name = info->nameOfRow(m_itemIndex);
                m_field.m_name2 = info->name2OfRow(m_itemIndex);
            }
        }
    }
    // Asks the widget that was passed in and not its value owner in m_widget; the two can differ.
    m_fieldText = s3WidgetText(widget);
}

s3String s3Event::widgetName() const
{
    return s3WidgetTraceName(m_widget);
}

s3String s3Event::toString() const
{
    return s3String("%1 fieldName=%2 fieldText=%3 actionName=%4").arg(s3EventTypeName(m_type), fieldName(), m_fieldText, actionName());
}

// --- Widget to handler ---------------------------------------------------------------

s3String s3WidgetTraceName(s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler ? handler->childName() : s3String();
}

bool s3IsGuiCtlChildInfo(const s3ChildInfo* info)
{
    // A null record counts as no, so callers can pass the result of a lookup unchecked.
    return info && info->m_function == kGuiCtl;
}

bool s3IsGuiCtlChild(s3IWidget* widget)
{
    return s3IsGuiCtlChildInfo(s3GetChildInfo(widget));
}

s3String s3WidgetText(s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler ? handler->text() : s3String();
}

s3String s3WidgetOldText(s3IWidget* widget)
{
    // Goes through the value owner first, unlike s3WidgetText, which asks the handler of the given
    // widget itself.
    const s3InputHandlerBase* handler = s3GetInputHandler(s3EventSourceWidget(widget));
    return handler ? handler->oldText() : s3String();
}

bool s3WidgetIsChanged(s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler && handler->changed();
}

int s3WidgetItemIndex(s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    // -1 marks a widget without a handler, as 0 could be a real row.
    return handler ? handler->itemIndex() : -1;
}

bool s3WidgetLeftByTab(s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    return handler && handler->leftByTab();
}

s3IWidget* s3EventSourceWidget(s3IWidget* widget)
{
    const s3InputHandlerBase* handler = s3GetInputHandler(widget);
    // The handler names the widget that owns the value; a widget without a handler stands for
    // itself, so a non-null widget is not lost for want of one.
    return handler ? handler->valueOwner() : widget;
}

void s3WidgetAcceptValue(s3IWidget* widget)
{
    if (s3InputHandlerBase* handler = s3GetInputHandler(widget))
        handler->acceptValue();
}

void s3WidgetStopInput(s3IWidget* widget)
{
    if (s3InputHandlerBase* handler = s3GetInputHandler(widget))
        handler->stopInput();
}

bool s3WidgetEventsRestarted(s3IWidget* widget, bool discard)
{
    s3InputHandlerBase* handler = s3GetInputHandler(widget);
    // False can mean either that there is no handler or that the handler itself answered false.
    return handler && handler->restartInput(discard);
}

void s3WidgetReselect(s3IWidget* widget)
{
    if (s3InputHandlerBase* handler = s3GetInputHandler(widget))
        handler->reselectAndEndQueue();
}

void s3WidgetRestoreValue(s3IWidget* widget)
{
    if (s3InputHandlerBase* handler = s3GetInputHandler(widget))
        handler->restoreAndEndQueue();
}

void s3WidgetReselectOnly(s3IWidget* widget)
{
    if (s3InputHandlerBase* handler = s3GetInputHandler(widget))
        handler->reselectOnly();
}

// --- Widget to window -----------------------------------------------------------------

void s3ProcessFocusIn(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processFocusIn(widget);
}

void s3ProcessDoubleClick(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processDoubleClick(widget);
}

bool s3ProcessReturnKeyPressed(s3IWidget* widget)
{
    s3DocWindow* window = windowOf(widget);
    // The widget serves only to find the window; unlike the tab and page keys, the window is not
    // told where the key was pressed.
    return window && window->processReturnKeyPressed();
}

void s3ProcessEscapeKeyPressed(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processEscapeKeyPressed();
}

bool s3ProcessTabKeyPressed(s3IWidget* widget, bool backward)
{
    s3DocWindow* window = windowOf(widget);
    // False also when there is no window, so the caller cannot take the key as handled.
    return window && window->processTabKeyPressed(widget, backward);
}

bool s3ProcessPageUpDownKeyPressed(s3IWidget* widget, bool pageUp)
{
    s3DocWindow* window = windowOf(widget);
    return window && window->processPageUpDownKeyPressed(widget, pageUp);
}

void s3ProcessChecked(s3IWidget* widget, bool delayed)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processChecked(widget, delayed);
}

void s3ProcessClick(s3IWidget* widget, bool delayed)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processClick(widget, delayed);
}

void s3ProcessReadOnlyEdited(s3IWidget* widget, bool delayed)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processReadOnlyEdited(widget, delayed);
}

void s3ProcessTableCellActivated(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processTableCellActivated(widget);
}

void s3ProcessTableCellChanged(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processTableCellChanged(widget);
}

void s3ProcessExpandingOrCollapsing(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processExpandingOrCollapsing(widget);
}

void s3ProcessSelection(s3IWidget* widget)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processSelection(widget);
}

void s3ProcessMenuCommand(s3IWidget* widget, const s3String& actionName)
{
    if (s3DocWindow* window = windowOf(widget))
        window->processMenuCommand(widget, actionName);
}

bool s3ProcessDefaultShortcut(s3IWidget* widget, const s3KeyCombination& key)
{
    s3DocWindow* window = windowOf(widget);
    if (!window)
        return false;
    // The window's own shortcuts come first, so a window that uses CTRL+A or CTRL+Z itself
    // overrides the defaults below.
    if (window->translateShortcut(widget, key))
        return true;
    static const struct
    {
        const char* text;
        const char* action;
    } defaults[] = {{"CTRL+A", "EditSelectAll"}, {"CTRL+Z", "EditUndo"}};
    for (const auto& entry : defaults) {
        // Both sides are compared as key combinations and not as text. CTRL+Z fails the first
        // entry, matches the second and sends "EditUndo" to the window as a menu command.
        if (s3KeyCombination::fromText(s3String(QString::fromLatin1(entry.text))) == key) {
            s3ProcessMenuCommand(widget, s3String(QString::fromLatin1(entry.action)));
            // A match counts as handled whatever the window does with the command, since
            // s3ProcessMenuCommand reports nothing back.
            return true;
        }
    }
    return false;
}

bool s3ProcessMnemonic(s3IWidget* widget, const s3KeyCombination& key)
{
    // Pressing Alt by itself is not yet a mnemonic; the window is asked only when another key
    // arrives.
    if (key.key() == Qt::Key_Alt)
        return false;
    s3DocWindow* window = windowOf(widget);
    return window && window->translateMnemonic(widget, key);
}

bool s3TranslateShortcut(s3IWidget* widget, const s3NativeMessage& msg)
{
    // The window layer hands a key's characters on at once, as the message
    // loop makes them; none wait in a queue to be taken back.
    return s3ProcessDefaultShortcut(widget, s3KeyCombination::fromWinMsg(&msg));
}

bool s3IsFieldHelpAction(const s3String& actionName)
{
    // Compared in exact case, and both help actions count alike.
    return actionName == QLatin1String("HelpField") || actionName == QLatin1String("HelpFieldExtern");
}
