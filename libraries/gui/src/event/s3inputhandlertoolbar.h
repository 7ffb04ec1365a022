#pragma once

// The input handler of tool bars in both looks. A bar stands for many menu
// items: what the window asks of the handler (the child of a user event, the
// child a context menu addresses) follows the button under the mouse, and a
// context menu keeps addressing the button it was opened over.
#include "event/s3inputhandlerbase.h"

class s3InputHandlerToolBar : public s3InputHandlerBase
{
    Q_OBJECT
public:
    // widget: the control of a native bar, or a Qt-look bar itself. Any other
    // widget fails the assertion.
    s3InputHandlerToolBar(s3IWidget* widget, s3ChildInfo* childInfo);
    ~s3InputHandlerToolBar() override;

    s3ChildInfo* childInfo() const override;
    s3ChildInfo* activeChildInfo() const override;
    void showContextMenu(const s3Point& pos) override;
    void initContextMenu(s3ContextMenu* menu) override;

    // The menu item id of the button under the mouse; -1 over anything else.
    int itemUnderMouse() const;
    int contextItemId() const { return m_contextItemId; }

private:
    // The child the window's model registered with that menu item id.
    s3ChildInfo* childOfItem(int itemId) const;

    // The native bar (the control's parent) or the Qt bar.
    s3IWidget* m_toolBar = nullptr;
    int m_contextItemId = -1;
};
