#pragma once

// The menu records and the modal menu loop. Private to the stand-in.
#include "user/window.h"

#include <platform/winmenu.h>

#include <QString>

class QPainter;

#include <vector>

namespace w32 {

struct MenuItem
{
    UINT type = MFT_STRING;
    UINT state = 0; // MFS_GRAYED, MFS_CHECKED
    UINT id = 0;
    HMENU sub = nullptr;
    QString text;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;

    bool separator() const { return type & MFT_SEPARATOR; }
    bool grayed() const { return state & MFS_GRAYED; }
    bool checked() const { return state & MFS_CHECKED; }
    // The text before the tab, and the shortcut part after it.
    QString label() const { return text.section(QLatin1Char('\t'), 0, 0); }
    QString accelerator() const { return text.section(QLatin1Char('\t'), 1).trimmed(); }
    // The character after a single "&", lower case; null when none.
    QChar mnemonic() const;
};

struct MenuRecord
{
    HMENU handle = nullptr;
    bool bar = false;
    std::vector<MenuItem> items;
    HWND window = nullptr; // the window whose menu bar this is
};

MenuRecord* findMenu(HMENU menu);
// The menu's shown widgets are drawn anew.
void menuChanged(HMENU menu);

// Draws an entry's label with its mnemonic underlined.
void drawMenuLabel(QPainter& painter, const QRect& rect, const QString& label, int flags, bool underline);

// The menu loop. `bar` is the owner's menu bar when entered from it, with the
// bar entry to open (-1: only highlight the first entry); `popup` a popup of
// TrackPopupMenu shown at `at`. Returns the chosen command id, 0 for none.
struct MenuLoopStart
{
    HWND owner = nullptr;
    HMENU bar = nullptr;
    int barEntry = -1;
    bool byKey = false;
    HMENU popup = nullptr;
    QPoint at;
    UINT flags = 0;
};
UINT runMenuLoop(const MenuLoopStart& start);
bool menuLoopRunning();
void endMenuLoop();

// WM_SYSCOMMAND SC_MOUSEMENU and SC_KEYMENU of a window with a menu bar.
void menuBarCommand(HWND hwnd, WPARAM command, LPARAM lParam);

} // namespace w32
