// Where the document window's last menu event came from: the tool button of
// its menu item, or the element of the last field event, so that a popup
// menu the server asks for opens there; and the tool bar under the mouse,
// which the help keys ask about.
#include "frame/s3docwindow.h"

#include "event/s3inputhandlerbase.h"
#include "widget/toolbar/s3toolbar.h"

#include <QApplication>
#include <QCursor>

void s3DocWindow::findMenuToolButton(int menuItemId)
{
    m_menuToolButton = nullptr;
    if (menuItemId == 0)
        return;
    for (s3ToolBar* bar : findChildren<s3ToolBar*>()) {
        if (!bar->isVisible())
            continue;
        if (s3ToolButton* button = bar->findButton(menuItemId)) {
            m_menuToolButton = button;
            return;
        }
    }
}

s3ToolButton* s3DocWindow::menuToolButton() const
{
    return qobject_cast<s3ToolButton*>(m_menuToolButton.data());
}

bool s3DocWindow::lastSourceElementRect(QRect& out) const
{
    const s3InputHandlerBase* handler = s3GetInputHandler(m_lastSourceWidget.get());
    return handler && handler->elementRect(out);
}

s3IWidget* s3DocWindow::toolBarUnderMouse() const
{
    auto* button = qobject_cast<s3ToolButton*>(QApplication::widgetAt(QCursor::pos()));
    if (!button || button->id() < 0 || button->window() != window())
        return nullptr;
    for (QWidget* p = button->parentWidget(); p; p = p->parentWidget())
        if (auto* bar = qobject_cast<s3ToolBar*>(p))
            return bar;
    return nullptr;
}
