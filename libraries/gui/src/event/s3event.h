#pragma once

// One user action as an event model receives it: a field event (a field lost
// the focus, changed, was clicked ...) or an action event (a menu or
// context-menu choice), with the field's and the action's child records.
// Beside it the free functions through which document windows reach the
// input handlers of their widgets and widgets reach their document window.
#include "model/s3childinfo.h"

#include <core/s3string.h>

#include <QtGlobal>

class s3IWidget;
class s3KeyCombination;
class s3NativeMessage;

enum s3EventType : qint32 {
    s3EventNull = 0,
    s3EventKillFocus = 1,
    s3EventChanged = 2,
    s3EventChangedHasFocus = 3,
    s3EventChangedKillFocusByTab = 4,
    s3EventChangedKillFocusByOther = 5,
    s3EventDblClick = 6,
    s3EventClick = 7,
    s3EventMenu = 8,
    s3EventSelection = 9,
    s3EventChartChanged = 10,
    s3EventChecked = 11,
    s3EventContext = 12,
    s3EventReturn = 13,
    s3EventEscape = 14,
    s3EventReadOnlyEdited = 15,
    s3EventExpandingOrCollapsing = 16,
};

// "Null" ... "ExpandingOrCollapsing"; "unbekannt" outside 0 to 16.
s3String s3EventTypeName(int type);
// The help actions that ask about a field: "HelpField" and "HelpFieldExtern".
bool s3IsFieldHelpAction(const s3String& actionName);
// The help context of a help action ("HELP_CONTEXT_MASK" ...), empty for any
// other name; isExtern: the help shows outside the client.
s3String s3HelpContextOfAction(const s3String& actionName, bool& isExtern);
bool s3IsHelpAction(const s3String& actionName);

class s3Event
{
public:
    s3Event() = default;
    // A field event of the widget: index, column, text and child record come
    // from the widget's input handler. Menu and Context are no field types.
    s3Event(s3EventType type, s3IWidget* widget);
    // An action event (Menu or Context) with the action's child record.
    s3Event(s3EventType type, s3IWidget* widget, const s3ChildInfo& action);
    // A copy with another type.
    s3Event(const s3Event& other, s3EventType type);

    void clear() { *this = s3Event(); }
    bool isActionType() const { return m_type == s3EventMenu || m_type == s3EventContext; }
    // An action event, or an event with a source widget.
    bool isSet() const { return isActionType() || m_widget != nullptr; }

    s3EventType type() const { return m_type; }
    s3IWidget* widget() const { return m_widget; }
    int itemIndex() const { return m_itemIndex; }
    void setItemIndex(int index) { m_itemIndex = index; }
    int columnIndex() const { return m_columnIndex; }
    const s3String& fieldText() const { return m_fieldText; }
    bool isDelayed() const { return m_delayed; }
    void setDelayed(bool delayed) { m_delayed = delayed; }

    const s3ChildInfo& fieldChildInfo() const { return m_field; }
    const s3ChildInfo& actionChildInfo() const { return m_action; }
    s3String widgetName() const;
    qint32 fieldKind() const { return m_field.m_function; }
    s3String fieldName() const { return m_field.name(); }
    qint32 actionKind() const { return m_action.m_function; }
    s3String actionName() const { return m_action.name(); }
    s3String toString() const;

private:
    void fillFromWidget(s3IWidget* widget);

    s3EventType m_type = s3EventNull;
    s3IWidget* m_widget = nullptr;
    int m_itemIndex = -1;
    int m_columnIndex = -1;
    s3String m_fieldText;
    bool m_delayed = false;
    s3ChildInfo m_field;
    s3ChildInfo m_action;
};

// --- From a widget to its input handler (null-safe: a widget without
// handler gives the neutral answer) ---
s3String s3WidgetTraceName(s3IWidget* widget);
bool s3IsGuiCtlChild(s3IWidget* widget);
bool s3IsGuiCtlChildInfo(const s3ChildInfo* info);
s3String s3WidgetText(s3IWidget* widget);
s3String s3WidgetOldText(s3IWidget* widget);
bool s3WidgetIsChanged(s3IWidget* widget);
int s3WidgetItemIndex(s3IWidget* widget);
bool s3WidgetLeftByTab(s3IWidget* widget);
// The widget that events and previous values are reported for: a cell editor
// reports for its table.
s3IWidget* s3EventSourceWidget(s3IWidget* widget);
// The gate's calls on the handler of a widget (see s3InputHandlerBase).
void s3WidgetAcceptValue(s3IWidget* widget);
void s3WidgetStopInput(s3IWidget* widget);
bool s3WidgetEventsRestarted(s3IWidget* widget, bool discard);
void s3WidgetReselect(s3IWidget* widget);
void s3WidgetRestoreValue(s3IWidget* widget);
void s3WidgetReselectOnly(s3IWidget* widget);

// --- From a widget to its document window (nothing without a window) ---
void s3ProcessFocusIn(s3IWidget* widget);
void s3ProcessDoubleClick(s3IWidget* widget);
bool s3ProcessReturnKeyPressed(s3IWidget* widget);
void s3ProcessEscapeKeyPressed(s3IWidget* widget);
bool s3ProcessTabKeyPressed(s3IWidget* widget, bool backward);
bool s3ProcessPageUpDownKeyPressed(s3IWidget* widget, bool pageUp);
void s3ProcessChecked(s3IWidget* widget, bool delayed);
void s3ProcessClick(s3IWidget* widget, bool delayed);
void s3ProcessReadOnlyEdited(s3IWidget* widget, bool delayed);
void s3ProcessTableCellActivated(s3IWidget* widget);
void s3ProcessTableCellChanged(s3IWidget* widget);
void s3ProcessExpandingOrCollapsing(s3IWidget* widget);
void s3ProcessSelection(s3IWidget* widget);
void s3ProcessMenuCommand(s3IWidget* widget, const s3String& actionName);
// The window's shortcuts, then the fixed defaults (Ctrl+A selects all, Ctrl+Z
// undoes); true when the key was used.
bool s3ProcessDefaultShortcut(s3IWidget* widget, const s3KeyCombination& key);
// Alt with a key; the Alt key alone is never a mnemonic.
bool s3ProcessMnemonic(s3IWidget* widget, const s3KeyCombination& key);
// A native key message as a shortcut of the widget's window; true when
// translated.
bool s3TranslateShortcut(s3IWidget* widget, const s3NativeMessage& msg);
