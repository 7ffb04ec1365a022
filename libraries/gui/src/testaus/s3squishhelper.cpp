/*
 * Resolves plain QWidget pointers to the client's own objects and reads their state for a test
 * tool. The helpers in the anonymous namespace do the resolving: to a frame, to a table with a
 * logical column, or to the child info behind an input handler. The query methods build on them
 * and turn a failed lookup into false or an empty string, so a caller cannot tell "no" from "not
 * that kind of widget". Attaching keeps a single helper object, which lives under the login window
 * given last.
 */
#include "testaus/s3squishhelper.h"

#include "event/s3inputhandlerbase.h"
#include "frame/s3docwindow.h"
#include "model/s3childinfo.h"
#include "widget/s3iwidget.h"
#include "widget/table/s3table.h"
#include "widget/table/s3tablecell.h"
#include "widget/table/s3tablecolumn.h"
#include "widget/table/s3tableview.h"

#include <core/s3session.h>

#include <QHeaderView>
#include <QPointer>
#include <QWidget>

namespace {

// The frame the widget itself is, never a frame around it.
s3DocWindow* asDocWindow(QWidget* widget)
{
    try {
        return qobject_cast<s3DocWindow*>(widget);
    } catch (...) {
        return nullptr;
    }
}

// The Qt table the widget itself is, with its table and the logical column of a visual one.
s3Table* tableOf(QWidget* widget, int visualColumn, int* logicalColumn)
{
    auto* view = qobject_cast<s3TableView*>(widget);
    if (view == nullptr || view->table() == nullptr)
        return nullptr;
    // The caller counts columns as they stand on screen, the table by logical index. If logical
    // column 2 has been dragged to the front, visual 0 gives 2; a visual position without a column
    // gives -1.
    if (logicalColumn != nullptr)
        *logicalColumn = view->horizontalHeader()->logicalIndex(visualColumn);
    return view->table();
}

const s3ChildInfo* childOf(QWidget* widget)
{
    // The chain runs from widget to interface to input handler to child info, and a null at any
    // link ends it with null.
    s3IWidget* w = s3IWidgetOf(widget);
    s3InputHandlerBase* handler = w != nullptr ? w->inputHandler() : nullptr;
    return handler != nullptr ? handler->childInfo() : nullptr;
}

} // namespace

s3SquishHelper* s3AttachSquishHelper(QWidget* loginWindow)
{
    // The helper dies with the login window that is its parent. QPointer then reads null, so the
    // next call makes a new object instead of reparenting a deleted one.
    static QPointer<s3SquishHelper> helper;
    if (helper == nullptr)
        helper = new s3SquishHelper(loginWindow);
    else
        helper->setParent(loginWindow);
    return helper;
}

s3SquishHelper::s3SquishHelper(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("squishHelper"));
}

QString s3SquishHelper::serverVersion() { return glob::session()->version(); }

bool s3SquishHelper::isReadOnly(QWidget* widget)
{
    s3IWidget* w = s3IWidgetOf(widget);
    return w != nullptr && w->isReadOnly();
}

bool s3SquishHelper::isMandatory(QWidget* widget)
{
    const s3ChildInfo* child = childOf(widget);
    return child != nullptr && child->m_mandatory;
}

bool s3SquishHelper::isTableCellMandatory(QWidget* widget, int rowIndex, int visualColumnIndex)
{
    int logical = -1;
    s3Table* table = tableOf(widget, visualColumnIndex, &logical);
    if (table == nullptr || logical < 0)
        return false;
    return table->isCellMandatoryEditable(s3TableCell(table, rowIndex, logical));
}

QString s3SquishHelper::itemType(QWidget* widget)
{
    const s3ChildInfo* child = childOf(widget);
    return child != nullptr ? QString(child->m_s3Item.m_s3Type) : QString();
}

QString s3SquishHelper::columnType(QWidget* widget, int visualColumnIndex)
{
    int logical = -1;
    s3Table* table = tableOf(widget, visualColumnIndex, &logical);
    // The upper bound keeps at() inside the column list, and the test for negatives catches the -1
    // of an unknown visual column.
    if (table == nullptr || logical < 0 || logical >= int(table->columns().size()))
        return QString();
    return table->columns().at(size_t(logical)).serverName();
}

bool s3SquishHelper::eventsOn(QWidget* widget)
{
    if (widget == nullptr)
        return false;
    // window() climbs to the top-level widget, so a control deep inside a frame answers for that
    // frame. The screen-kind queries below accept only the frame itself.
    auto* frame = qobject_cast<s3DocWindow*>(widget->window());
    return frame != nullptr && frame->eventsOn();
}

bool s3SquishHelper::isMainScreen(QWidget* widget)
{
    s3DocWindow* frame = asDocWindow(widget);
    return frame != nullptr && frame->isNormalWindow();
}

bool s3SquishHelper::isSubScreen(QWidget* widget)
{
    s3DocWindow* frame = asDocWindow(widget);
    return frame != nullptr && frame->isSubWindow();
}

bool s3SquishHelper::isTableRowSubScreen(QWidget* widget)
{
    s3DocWindow* frame = asDocWindow(widget);
    return frame != nullptr && frame->isZoomWindow();
}

bool s3SquishHelper::isTableRowMarked(QWidget* widget, int rowIndex)
{
    // Only the table is needed here: with a null output pointer the visual column 0 is not used.
    s3Table* table = tableOf(widget, 0, nullptr);
    return table != nullptr && table->isRowMarked(rowIndex);
}
