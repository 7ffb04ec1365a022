#pragma once

// The layout's MENU in each look: the first MENU of a window becomes its
// window menu (s3Menu in the Qt look, s3MenuWin in the native look), nested
// MENUs its submenus (TEXT, NAME), ITEMs its items (TEXT, NAME, FUNCTION,
// SHORTCUT, HELP) and HBREAKs its separators. The menu takes no cell: the Qt
// window shows it in its menu bar, the native window in its own bar. Items
// belong to the window's controller, so a window built without one gets no
// menu (a warning), and tool buttons then find no item.
class s3BuildContext;
class s3IWidget;
class s3LayoutElement;

s3IWidget* s3MakeQtMenu(const s3LayoutElement& element, s3BuildContext& ctx);
s3IWidget* s3MakeNativeMenu(const s3LayoutElement& element, s3BuildContext& ctx);
