#pragma once

// The Qt side of the menu loop, for tests and tools: the widgets that show a
// menu bar and the open popups, where an entry is drawn, and a hook that runs
// inside the loop once the menu shows, so a test can type and click into it
// as a person would.
#include <platform/windef.h>

#include <QRect>

#include <functional>

class QWidget;

// Called inside the loop each time it starts, once the first popup (or, when
// entered by Alt alone, the highlighted bar) shows. An empty hook removes it.
using MenuLoopHook = std::function<void()>;
void SetMenuLoopHook(MenuLoopHook hook);

// The widget that shows the menu: the popup of an open popup menu, the strip
// of a window's menu bar; null when it is not shown.
QWidget* MenuWidget(HMENU menu);
// The entry's rectangle in that widget's coordinates; empty when not shown.
QRect MenuItemRect(HMENU menu, int position);
// The innermost open popup menu of the running loop, null when none runs.
HMENU OpenPopupMenu();
// The highlighted position of a shown menu, -1 when none.
int MenuHighlight(HMENU menu);
