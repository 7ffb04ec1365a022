/*
 * Maps the tool bar button under the mouse to the child that the window's model holds for its menu
 * item id. childInfo looks under the mouse at each call, while showContextMenu stores the id that
 * activeChildInfo and initContextMenu use afterwards. Where no child is found, both child queries
 * fall back to the bar's own record.
 */
#include "event/s3inputhandlertoolbar.h"

#include "event/s3contextmenurequest.h"
#include "frame/s3docwindow.h"
#include "model/s3childinfo.h"
#include "model/s3eventmodel.h"
#include "s3globaloptions.h"
#include "widget/s3iwidget.h"
#include "widget/toolbar/s3toolbar.h"
#include "widget/toolbar/s3toolbarwin.h"

#include <core/s3assert.h>
#include "gdi/s3reffontdescriptor.h"

#include <QApplication>
#include <QCursor>

namespace {

constexpr qint32 kDoPopup = 28;
constexpr qint32 kDoPopupTab = 30;

s3RefFontDescriptor* toolBarFont()
{
    return s3RefFontDescriptor::find(
        s3String(glob::globalOptions()->useToolBarDlgFont ? "font_dlg" : "font_dlgtoolbar"));
}

} // namespace

s3InputHandlerToolBar::s3InputHandlerToolBar(s3IWidget* widget, s3ChildInfo* childInfo)
    : s3InputHandlerBase(widget, toolBarFont(), false, false, childInfo)
{
    // The control of a native bar is the bar's child; a Qt bar is the widget.
    if (widget && s3IWidget::toToolBarWin(widget->parentIWidget()))
        m_toolBar = widget->parentIWidget();
    else if (s3IWidget::toToolBar(widget))
        m_toolBar = widget;
    ASSERT(1111, m_toolBar != nullptr, s3String("s3InputHandlerToolBar: no tool bar"));
}

s3InputHandlerToolBar::~s3InputHandlerToolBar() = default;

int s3InputHandlerToolBar::itemUnderMouse() const
{
    if (s3ToolBarWin* bar = s3IWidget::toToolBarWin(m_toolBar))
        return bar->commandUnderCursor();
    s3ToolBar* bar = s3IWidget::toToolBar(m_toolBar);
    // The hit may be a widget inside a button, so the walk climbs towards the bar. A button counts
    // only as a direct child of this bar; one nested deeper gives -1.
    for (QWidget* w = bar ? QApplication::widgetAt(QCursor::pos()) : nullptr; w && w != bar; w = w->parentWidget())
        if (const auto* button = qobject_cast<s3ToolButton*>(w))
            return button->parentWidget() == bar ? button->id() : -1;
    return -1;
}

s3ChildInfo* s3InputHandlerToolBar::childOfItem(int itemId) const
{
    // An id of -1 never reaches the model. After a failed search the pointer is reset, whatever
    // the search left in it.
    s3EventModel* model = itemId == -1 ? nullptr : eventModel();
    s3ChildInfo* child = nullptr;
    if (model && !model->findChildByItemId(itemId, child, s3DocWindowOfWidget(m_IWidget)))
        child = nullptr;
    return child;
}

s3ChildInfo* s3InputHandlerToolBar::childInfo() const
{
    if (s3ChildInfo* child = childOfItem(itemUnderMouse()))
        return child;
    return m_childInfo;
}

s3ChildInfo* s3InputHandlerToolBar::activeChildInfo() const
{
    if (s3ChildInfo* child = childOfItem(m_contextItemId))
        return child;
    return m_childInfo;
}

void s3InputHandlerToolBar::showContextMenu(const s3Point& pos)
{
    // Stored before the menu opens, because the mouse may be over another button by the time the
    // id is read.
    m_contextItemId = itemUnderMouse();
    s3InputHandlerBase::showContextMenu(pos);
}

void s3InputHandlerToolBar::initContextMenu(s3ContextMenu* menu)
{
    s3ContextMenuRequest request;
    request.m_screenInfo = true;
    if (const s3ChildInfo* child = childOfItem(m_contextItemId))
        request.m_popupExtras = child->m_function == kDoPopup || child->m_function == kDoPopupTab;
    doInitContextMenu(menu, request);
}
