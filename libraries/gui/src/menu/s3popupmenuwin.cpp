// The native popup menu of an entry list. Until the native menus exist, the
// Qt menu of the same entries stands in for it.
#include "menu/s3popupmenu.h"

int s3PopupMenu::execWin(QPoint globalPos, s3String& chosenActionName)
{
    return execQt(globalPos, chosenActionName);
}
